/*
 * Process entry point that hands its arguments straight to run_host.
 */
#include "startup.hpp"

int main(int argc, char** argv) { return ostrel::host::run_host(argc, argv); }
