// The ostrel-service executable as make run starts it: the listening line, the certificate the
// desktop host's libcurl trusts, the demo seed, signals, and a restart after a kill.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include <httplib.h>

#include <atomic>
#include <thread>

#include "core/passwords.hpp"
#include "http/url.hpp"
#include "support/accounts.hpp"
#include "support/temp_dir.hpp"

// Runs the built service as a child process and judges it from outside, by its output, exit
// status, HTTPS replies and database. ServiceProcess spawns the binary with both output streams on
// pipes. A test that needs the service waits for the listening line, because the arguments ask for
// port 0 and the real port is known only from that line. It then sends requests, ends the child
// with stop_with and reads what it wrote to stderr. Restart tests start a second child with the
// same arguments, so that it finds the data directory the first one left.
extern char** environ;

namespace ostrel::service::testing {
namespace {

// The service binary running as a child, its stdout read line by line.
class ServiceProcess {
 public:
  // Starts the child and returns without waiting for it to be ready. Failures are thrown, since a
  // constructor has no result for a test to check.
  explicit ServiceProcess(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write ends take the place of stdout and stderr. The read ends are closed
    // there because they belong to the parent: a child that held one would not notice when the
    // parent stopped reading.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> all = {OSTREL_SERVICE_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // posix_spawn wants writable char pointers with a null at the end. They point into the strings
    // of `all`, so that vector must not change between here and the spawn.
    std::vector<char*> argv;
    for (std::string& argument : all) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // argv[0] is both the path to run and the program's own name. The child gets the environment
    // of the test program.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start the service binary");
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copies of the write ends. While one stays open, a read does not
    // report the end of output after the child exits, and next_line would sit out its full
    // timeout.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  // A copy would signal the same process and close the same descriptors a second time.
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;
  ~ServiceProcess() {
    // stop_with sets pid_ to -1 once the child is gone. The check matters, because kill with -1
    // signals every process the caller is allowed to signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }

  // The next line of stdout, or nothing after the timeout or at the end of output.
  std::optional<std::string> next_line(std::chrono::seconds timeout = std::chrono::seconds(15)) {
    // One deadline for the whole call, so output that arrives in small pieces does not extend the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Lines left from an earlier read are handed out first, without waiting. One read can bring
      // several lines, and the rest stay in buffered_ for the next call.
      const auto newline = buffered_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffered_.substr(0, newline);
        buffered_.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd descriptor{out_, POLLIN, 0};
      // The time left is tested before poll runs, because a negative timeout makes poll wait
      // without limit.
      if (left.count() <= 0 || poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) {
        return std::nullopt;
      }
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      // At the end of output, text without a final newline is not returned as a line.
      if (n <= 0) {
        return std::nullopt;
      }
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Reads until the listening line and returns the port (0 if it never came).
  int wait_until_listening(std::vector<std::string>* before = nullptr) {
    // The whole line has to match. The captured digits are the port, so a line ending in ":54321"
    // gives 54321.
    static const std::regex listening(R"(ostrel-service listening on https://127\.0\.0\.1:(\d+))");
    // The timeout of next_line applies to one line at a time and starts again after a line that
    // does not match.
    while (auto line = next_line()) {
      std::smatch match;
      if (std::regex_match(*line, match, listening)) {
        return std::stoi(match[1]);
      }
      // Collects what was printed ahead of the listening line, which itself is not added.
      if (before != nullptr) {
        before->push_back(*line);
      }
    }
    return 0;
  }

  // Sends the signal and waits for the exit; the exit status, or -1 if it died of a signal.
  int stop_with(int signal_number) {
    kill(pid_, signal_number);
    int status = 0;
    // Waits without a timeout. With signal 0 nothing is delivered, so the call just waits for the
    // child to exit by itself.
    waitpid(pid_, &status, 0);
    // The child has been reaped and its number may be given to another process, so the destructor
    // must not signal it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Takes what is in the pipe at this moment and does not wait for more, so the text may be
  // incomplete while the child runs. Once stop_with has returned, what the child wrote is waiting
  // here. Reading uses it up: a second call does not repeat it.
  std::string stderr_text() {
    std::string text;
    char chunk[512];
    pollfd descriptor{err_, POLLIN, 0};
    // After the child exits, poll keeps reporting the closed pipe as ready. The read of 0 bytes is
    // what ends the loop.
    while (poll(&descriptor, 1, 0) > 0) {
      const ssize_t n = read(err_, chunk, sizeof chunk);
      if (n <= 0) {
        break;
      }
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string buffered_;
};

// status stays 0 when no HTTP response arrived, for instance after a failed TLS handshake.
struct CurlResult {
  CURLcode code = CURLE_OK;
  long status = 0;
};

// What the desktop host does: libcurl with CURLOPT_CAINFO pointing at the service's
// certificate, and the host name `localhost` verified.
CurlResult curl_get(const std::string& url, const std::optional<std::string>& ca_file) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  // With a file given, it is the one source of trust, as the certificate directory is switched
  // off. Without one, libcurl keeps its default trust store.
  if (ca_file) {
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca_file->c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 asks for a certificate that names the host in the URL.
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
  // Drops the body but reports it as taken, since a smaller count makes libcurl abort the
  // transfer. The plus sign turns the lambda into a plain function pointer, which a variadic call
  // needs.
  curl_easy_setopt(
      curl.get(), CURLOPT_WRITEFUNCTION,
      +[](char*, size_t size, size_t count, void*) { return size * count; });
  CurlResult result;
  result.code = curl_easy_perform(curl.get());
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  return result;
}

TEST(ServiceProcess, ServesOverTlsThatLibcurlVerifiesAndStopsCleanlyOnSigterm) {
  TempDir dir;
  // Port 0 lets the system pick a free port, so tests do not collide on a fixed one.
  ServiceProcess service({"--data-dir", (dir / "data").string(), "--listen", "127.0.0.1:0",
                          "--client-dir", (dir / "none").string()});
  const int port = service.wait_until_listening();
  ASSERT_GT(port, 0) << service.stderr_text();
  const std::string cert = (dir / "data/tls/cert.pem").string();

  // The one certificate has to be valid for both the name and the address.
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    const auto trusted =
        curl_get("https://" + host + ":" + std::to_string(port) + "/api/health", cert);
    EXPECT_EQ(trusted.code, CURLE_OK) << curl_easy_strerror(trusted.code);
    EXPECT_EQ(trusted.status, 200);
  }
  // Without the certificate the usual trust store does not know it.
  const auto untrusted =
      curl_get("https://localhost:" + std::to_string(port) + "/api/health", std::nullopt);
  EXPECT_EQ(untrusted.code, CURLE_PEER_FAILED_VERIFICATION);

  EXPECT_EQ(service.stop_with(SIGTERM), 0);
  EXPECT_NE(service.stderr_text().find("stopped"), std::string::npos);
}

TEST(ServiceProcess, DemoPasswordIsPrintedOnceAndTheDatabaseSurvivesAKill) {
  TempDir dir;
  // Both runs use the same list, --seed-demo included, so the second start meets a database that
  // already has the account.
  const std::vector<std::string> arguments = {
      "--data-dir",   (dir / "data").string(), "--listen", "127.0.0.1:0", "--seed-demo",
      "--client-dir", (dir / "none").string()};
  std::string password;
  {
    ServiceProcess first(arguments);
    std::vector<std::string> lines;
    ASSERT_GT(first.wait_until_listening(&lines), 0) << first.stderr_text();
    // Exactly one line may come before the listening line. The pattern below captures the password
    // as the run of non-blank characters after the slash.
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match,
                                 std::regex(R"(Demo account: demo@ostrel\.local / (\S+))")))
        << lines[0];
    password = match[1];
    EXPECT_GE(password.size(), 16u);
    EXPECT_EQ(first.stop_with(SIGKILL), -1);  // no chance to close anything
  }
  {
    ServiceProcess second(arguments);
    std::vector<std::string> lines;
    ASSERT_GT(second.wait_until_listening(&lines), 0) << second.stderr_text();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Demo account already exists", 0), 0u) << lines[0];
    // The second start must not show the password again, whatever else the line says.
    EXPECT_EQ(lines[0].find(password), std::string::npos);
    EXPECT_EQ(second.stop_with(SIGINT), 0);
  }
  // The printed password is the account's, and the account belongs to its host organisation.
  auto storage = Storage::open(dir / "data/ostrel.db", 1);
  ASSERT_TRUE(storage);
  auto demo = (*storage)->find_user_by_email("demo@ostrel.local");
  // Two checks in one: the lookup itself worked, and it found a user. The lookups below follow the
  // same pattern.
  ASSERT_TRUE(demo && *demo);
  auto hash = (*storage)->password_hash_of((*demo)->id);
  ASSERT_TRUE(hash && *hash);
  EXPECT_TRUE(verify_password(**hash, password));
  ASSERT_TRUE((*demo)->organisation_id);
  auto membership = (*storage)->find_organisation_member(*(*demo)->organisation_id, (*demo)->id);
  ASSERT_TRUE(membership && *membership);
  EXPECT_TRUE(holds_permission((*membership)->permissions, "settings", "can_create_projects"));
}

TEST(ServiceProcess, AKillDuringUploadsLosesNothingThatWasAnsweredAndLeavesNoHalfFile) {
  // Writing to the killed service must fail the upload, not end the test program.
  signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  const std::vector<std::string> arguments = {"--data-dir",   (dir / "data").string(),
                                              "--listen",     "127.0.0.1:0",
                                              "--client-dir", (dir / "none").string()};
  // Held by pointer so that a new process can take the killed one's place.
  auto service = std::make_unique<ServiceProcess>(arguments);
  int port = service->wait_until_listening();
  ASSERT_GT(port, 0);

  // The account is made beside the running service, through the same database.
  std::string cookie;
  {
    auto storage = Storage::open(dir / "data/ostrel.db", 1);
    ASSERT_TRUE(storage);
    Sessions sessions(**storage);
    cookie = make_account(**storage, sessions, "kill@example.com").cookie();
  }
  // Size and letter both follow from the number: upload 3 is 20000 + 3 * 97 = 20291 bytes of 'd'.
  // A shortened file or one with another upload's content therefore does not compare equal.
  auto content_of = [](int i) {
    return std::string(20000 + i * 97, static_cast<char>('a' + i % 26));
  };
  auto client_for = [&](int to_port) {
    auto client = std::make_unique<httplib::SSLClient>("localhost", to_port);
    client->set_ca_cert_path((dir / "data/tls/cert.pem").string());
    client->enable_server_certificate_verification(true);
    client->set_hostname_addr_map({{"localhost", "127.0.0.1"}});
    client->set_url_encode(false);
    client->set_tcp_nodelay(true);
    return client;
  };

  // Atomic because the main thread reads it while the uploader writes. `answered` needs no lock:
  // the main thread does not touch it before the join.
  std::atomic<int> attempted{0};
  std::vector<int> answered;
  std::thread uploader([&] {
    auto client = client_for(port);
    for (int i = 0; i < 10000; ++i) {
      // Counted before the request goes out, so the upload that the kill interrupts is among those
      // checked afterwards.
      attempted = i + 1;
      httplib::MultipartFormDataItems items = {{"file", content_of(i), "f.bin", ""}};
      auto result = client->Post("/api/files/storage?key=uploads%2Ff" + std::to_string(i),
                                 {{"Cookie", cookie}}, items);
      if (!result) {
        return;  // the service is gone
      }
      if (result->status == 200) {
        answered.push_back(i);
      }
    }
  });
  // Once the eighth upload has begun, the seven before it have come back, so the kill lands in the
  // middle of a running series.
  while (attempted < 8) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(service->stop_with(SIGKILL), -1);
  // The uploader stops at its first failed request. `answered` may be read from here on.
  uploader.join();
  ASSERT_GE(answered.size(), 4u);

  // The new process starts before the old object is destroyed. That does no harm: the old child is
  // already reaped, so its destructor just closes the pipes.
  service = std::make_unique<ServiceProcess>(arguments);
  port = service->wait_until_listening();
  ASSERT_GT(port, 0) << service->stderr_text();
  auto client = client_for(port);
  for (int i = 0; i < attempted; ++i) {
    SCOPED_TRACE("upload " + std::to_string(i));
    auto result =
        client->Get("/api/files/storage/uploads%2Ff" + std::to_string(i), {{"Cookie", cookie}});
    ASSERT_TRUE(result);
    const bool was_answered = std::find(answered.begin(), answered.end(), i) != answered.end();
    // An upload that was answered with 200 must be there in full. One that got no answer may have
    // been stored or not, but if it can be read it has to be complete, and otherwise it must be a
    // plain 404.
    if (was_answered || result->status == 200) {
      EXPECT_EQ(result->status, 200);
      EXPECT_EQ(result->body, content_of(i));
    } else {
      EXPECT_EQ(result->status, 404);
    }
  }
}

TEST(ServiceProcess, RefusesASecondServiceOnTheSameDataDirectory) {
  TempDir dir;
  const std::vector<std::string> arguments = {"--data-dir",   (dir / "data").string(),
                                              "--listen",     "127.0.0.1:0",
                                              "--client-dir", (dir / "none").string()};
  ServiceProcess first(arguments);
  // The second service starts after the first is listening, so there is no race over which of them
  // gets the directory.
  ASSERT_GT(first.wait_until_listening(), 0);
  ServiceProcess second(arguments);
  EXPECT_EQ(second.stop_with(0), 1);  // signal 0 only waits: it exits by itself
  EXPECT_NE(second.stderr_text().find("already using"), std::string::npos);
}

// The command lines are, in turn: empty, an option without its value, a listening address that is
// not loopback, and an unknown option. Exit status 2 sets these apart from the 1 given for a
// directory already in use.
TEST(ServiceProcess, BadCommandLinesAreRefusedWithUsage) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"--data-dir"},
                                             {"--data-dir", "/tmp/x", "--listen", "0.0.0.0:8443"},
                                             {"--data-dir", "/tmp/x", "--bogus"}}) {
    ServiceProcess service(arguments);
    EXPECT_EQ(service.stop_with(0), 2);
    EXPECT_NE(service.stderr_text().find("Usage:"), std::string::npos);
  }
}

}  // namespace
}  // namespace ostrel::service::testing
