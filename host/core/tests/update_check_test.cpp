// The update check and the package download against a real HTTPS server on loopback.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <ostrel/host/update_check.hpp>
#include "test_files.hpp"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using namespace ostrel::host::testing;
using namespace std::chrono_literals;

std::string package_bytes() {
  std::string body(300 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i % 253);
  return body;
}

class UpdateServer {
 public:
  explicit UpdateServer(const fs::path& dir) {
    const fs::path cert = dir / "cert.pem";
    const fs::path key = dir / "key.pem";
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout '" +
        key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    certificate_ = read_file(cert);
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    routes();
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(5ms);
  }
  ~UpdateServer() {
    if (!server_) return;
    server_->stop();
    thread_.join();
  }
  bool ready() const { return server_ && port_ > 0; }
  std::string url(std::string_view path) const {
    return "https://localhost:" + std::to_string(port_) + std::string(path);
  }
  const std::string& certificate() const { return certificate_; }
  std::string last_accept() {
    std::lock_guard lock(mutex_);
    return accept_;
  }
  std::string last_user_agent() {
    std::lock_guard lock(mutex_);
    return user_agent_;
  }

 private:
  void seen(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    accept_ = req.get_header_value("Accept");
    user_agent_ = req.get_header_value("User-Agent");
  }
  void routes() {
    auto& s = *server_;
    s.Get("/none", [this](const httplib::Request& req, httplib::Response& res) {
      seen(req);
      res.status = 204;
    });
    s.Get(R"(/manifest/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      seen(req);
      res.set_content(R"({"version": ")" + std::string(req.matches[1]) +
                          R"(", "notes": "Notes", "platforms": {"linux-x86_64":
                          {"url": "https://x/p.tar.gz", "signature": "c2ln"}}})",
                      "application/json");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"version\": ", "application/json");
    });
    s.Get("/failing", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    s.Get("/package", [this](const httplib::Request& req, httplib::Response& res) {
      seen(req);
      res.set_content(package_bytes(), "application/octet-stream");
    });
    s.Get("/package-unsized", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](std::size_t offset, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                           sink.done();
                                           return true;
                                         }
                                         return sink.write("0123456789", 10);
                                       });
    });
    s.Get("/redirect-to-http", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://localhost/package", 302);
    });
    s.Get("/stalls", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](std::size_t offset, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                           std::this_thread::sleep_for(4s);
                                           return false;
                                         }
                                         return sink.write("first", 5);
                                       });
    });
  }

  std::unique_ptr<httplib::SSLServer> server_;
  std::string certificate_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string accept_;
  std::string user_agent_;
};

class UpdateCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(make_temp_dir("ostrel-update-check"));
    ASSERT_FALSE(dir_->empty());
    server_ = new UpdateServer(*dir_);
  }
  static void TearDownTestSuite() {
    delete server_;
    remove_temp_dir(*dir_);
    delete dir_;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->ready()) << "the test server did not start (is openssl installed?)";
    auto fetcher = UpdateFetcher::create({server_->certificate(), "Ostrel-Updater/0.2.12"});
    ASSERT_TRUE(fetcher.ok()) << fetcher.error().message;
    fetcher_ = std::move(*fetcher);
  }
  Result<std::optional<UpdateFound>> check(std::vector<std::string> paths) {
    UpdateCheckRequest request;
    for (const auto& path : paths) request.endpoints.push_back(server_->url(path));
    request.current_version = "0.2.12";
    request.target = {"linux", "x86_64", "deb"};
    return check_for_update(request, *fetcher_,
                            [this](const std::string& line) { log_.push_back(line); });
  }

  static fs::path* dir_;
  static UpdateServer* server_;
  std::unique_ptr<UpdateFetcher> fetcher_;
  std::vector<std::string> log_;
};

fs::path* UpdateCheckTest::dir_ = nullptr;
UpdateServer* UpdateCheckTest::server_ = nullptr;

TEST_F(UpdateCheckTest, FindsANewerReleaseAndItsPackage) {
  auto found = check({"/manifest/v0.2.13"});
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->manifest.version.text(), "0.2.13");
  EXPECT_EQ((*found)->current_version, "0.2.12");
  EXPECT_EQ((*found)->package.url, "https://x/p.tar.gz");
  EXPECT_EQ(server_->last_accept(), "application/json");
  EXPECT_EQ(server_->last_user_agent(), "Ostrel-Updater/0.2.12");
}

TEST_F(UpdateCheckTest, NoContentOrNoHigherVersionIsNoUpdate) {
  for (const char* path : {"/none", "/manifest/0.2.12", "/manifest/0.2.11", "/manifest/v0.2.12"}) {
    auto found = check({path});
    ASSERT_TRUE(found.ok()) << path << ": " << found.error().message;
    EXPECT_FALSE(found->has_value()) << path;
  }
}

TEST_F(UpdateCheckTest, TriesTheNextEndpointAfterAFailure) {
  auto found = check({"/failing", "/broken", "/manifest/0.3.0"});
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_TRUE(found->has_value());
  ASSERT_EQ(log_.size(), 2U);
  EXPECT_NE(log_[0].find("update endpoint did not respond with a successful status code"),
            std::string::npos);
  EXPECT_TRUE(log_[1].starts_with("failed to deserialize update response: "));
}

TEST_F(UpdateCheckTest, FailsWithTheLastErrorOrTheGeneralText) {
  auto failing = check({"/failing"});
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(failing.error().message, "Could not fetch a valid release JSON from the remote");

  auto broken = check({"/broken", "/failing"});
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().message.starts_with("failed to deserialize update response: "));

  UpdateCheckRequest closed;
  closed.endpoints = {"https://localhost:1/latest.json"};
  closed.current_version = "0.2.12";
  auto unreachable = check_for_update(closed, *fetcher_, {});
  ASSERT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error().message.starts_with("error sending request for url"));

  closed.endpoints = {"http://localhost/latest.json"};
  auto plain = check_for_update(closed, *fetcher_, {});
  ASSERT_FALSE(plain.ok());
  EXPECT_NE(plain.error().message.find("must use https"), std::string::npos);
}

TEST_F(UpdateCheckTest, DownloadsThePackageWithProgressInOrder) {
  std::vector<std::string> events;
  std::uint64_t received = 0;
  PackageProgress progress{
      [&](std::optional<std::uint64_t> length) {
        events.push_back("Started " + (length ? std::to_string(*length) : "unknown"));
      },
      [&](std::size_t piece) {
        if (events.back() != "Progress") events.push_back("Progress");
        received += piece;
      },
      [&] { events.push_back("Finished"); }};
  auto package = download_package({server_->url("/package")}, *fetcher_, progress);
  ASSERT_TRUE(package.ok()) << package.error().message;
  EXPECT_EQ(*package, package_bytes());
  EXPECT_EQ(received, package_bytes().size());
  EXPECT_EQ(events, (std::vector<std::string>{"Started " + std::to_string(package_bytes().size()),
                                              "Progress", "Finished"}));
  EXPECT_EQ(server_->last_accept(), "application/octet-stream");

  events.clear();
  auto unsized = download_package({server_->url("/package-unsized")}, *fetcher_, progress);
  ASSERT_TRUE(unsized.ok()) << unsized.error().message;
  EXPECT_EQ(events.front(), "Started unknown");
}

TEST_F(UpdateCheckTest, RefusesDownloadsThatFailAreTooLargeOrStall) {
  const PackageProgress quiet;
  auto missing = download_package({server_->url("/nothing-here")}, *fetcher_, quiet);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Download request failed with status: 404");

  PackageRequest small{server_->url("/package")};
  small.max_bytes = 1000;
  auto big = download_package(small, *fetcher_, quiet);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().message, "the update package is larger than 1000 bytes");

  auto insecure = download_package({server_->url("/redirect-to-http")}, *fetcher_, quiet);
  ASSERT_FALSE(insecure.ok());

  PackageRequest stalling{server_->url("/stalls")};
  stalling.stall_timeout = 1s;
  auto stalled = download_package(stalling, *fetcher_, quiet);
  ASSERT_FALSE(stalled.ok());
  EXPECT_EQ(stalled.error().message,
            "the update package download stalled: nothing arrived for 1 second");
}

}  // namespace
}  // namespace ostrel::host
