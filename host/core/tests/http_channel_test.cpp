// The HTTP channel against a real HTTPS server on loopback, with a certificate made for the run.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <ostrel/host/http_channel.hpp>

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Bounds each wait for a reply or for the dropped stream, so a callback that does not come fails
// the test instead of hanging the run.
constexpr auto kPatience = 20s;

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes as they are
// on disk.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One HTTPS server for the whole suite, answering as a service would.
class TestServer {
 public:
  // When openssl fails, the constructor returns with server_ still null; ready() then reports
  // false and the destructor has nothing to stop.
  explicit TestServer(const fs::path& dir) {
    cert_ = dir / "cert.pem";
    key_ = dir / "key.pem";
    // The certificate names only the DNS name localhost, which is why origin() uses that name
    // although the socket is bound to 127.0.0.1. The key is written without a passphrase, so the
    // server can load it unattended.
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout '" +
        key_.string() + "' -out '" + cert_.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    server_ = std::make_unique<httplib::SSLServer>(cert_.c_str(), key_.c_str());
    // The routes are registered before the thread starts to serve, so no request can meet a
    // half-filled table.
    routes();
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Binding came first, so port_ has its final value before a handler on the server's threads
    // can read it. Listening blocks, hence the separate thread and the wait until it runs.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(5ms);
  }
  ~TestServer() {
    if (!server_) return;
    // stop() makes the blocking listen call return; without it the join below would wait forever.
    server_->stop();
    thread_.join();
  }

  bool ready() const { return server_ && port_ > 0; }
  std::string origin() const { return "https://localhost:" + std::to_string(port_); }
  std::string url(std::string_view path) const { return origin() + std::string(path); }
  std::string certificate() const { return read_file(cert_); }

  // True once the server saw a client drop an endless response.
  bool wait_for_abandoned_stream() {
    std::unique_lock lock(mutex_);
    // The predicate is tested before the first wait, so a stream dropped before this call counts
    // too. False means that the time ran out.
    return changed_.wait_for(lock, kPatience, [&] { return abandoned_streams_ > 0; });
  }

 private:
  void routes() {
    auto& s = *server_;
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Test", "yes");
      res.set_content("hello world", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // The body is 3,145,745 bytes long, and the 17 odd bytes keep it from ending on a round
      // buffer size. The pattern repeats every 251 bytes, which does not divide any power of two:
      // a lost block of 65,536 bytes would shift it by 25 and show up in the comparison.
      std::string body(3 * 1024 * 1024 + 17, '\0');
      for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i % 251);
      res.set_content(body, "application/octet-stream");
    });
    s.Get("/redirect-in",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello", 302); });
    s.Get(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // Reaching /hello from /chain/n takes n + 1 redirects: /chain/3 goes to 2, 1, 0 and then
      // /hello, which makes four.
      const int left = std::stoi(req.matches[1]);
      res.set_redirect(left == 0 ? "/hello" : "/chain/" + std::to_string(left - 1), 302);
    });
    s.Get("/redirect-out", [this](const httplib::Request&, httplib::Response& res) {
      // The target is this same server under its IP address. It could answer, so a failure here
      // comes from the host being different and not from a dead address.
      res.set_redirect("https://127.0.0.1:" + std::to_string(port_) + "/hello", 302);
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Sends back what arrived as JSON, so the test can compare the request as the server saw it.
      res.set_content(json{{"method", req.method},
                           {"body", req.body},
                           {"contentType", req.get_header_value("Content-Type")},
                           {"custom", req.get_header_value("X-Custom")}}
                          .dump(),
                      "application/json");
    });
    s.Get("/login", [](const httplib::Request&, httplib::Response& res) {
      // The cookie has neither Expires nor Max-Age, which makes it a session cookie: a jar that
      // stored only cookies with a lifetime would lose it on restart.
      res.set_header("Set-Cookie", "sid=abc123; Path=/; Secure; HttpOnly; SameSite=Lax");
      res.status = 204;
    });
    s.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
      // A request without a Cookie header gets an empty body, so the reply shows just what the
      // channel sent.
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      // An event stream, as the assistant's replies are: never compressed, so every write shows.
      res.set_chunked_content_provider(
          "text/event-stream",
          [](std::size_t, httplib::DataSink& sink) {
            // The pause keeps the stream slow but steady. Once the client is gone the write fails,
            // and returning that result ends the provider.
            std::this_thread::sleep_for(10ms);
            return sink.write("tick\n", 5);
          },
          [this](bool success) {
            // The provider never declares itself done, so the count goes up when the transfer is
            // broken off.
            if (success) return;
            std::lock_guard lock(mutex_);
            ++abandoned_streams_;
            changed_.notify_all();
          });
    });
  }

  fs::path cert_;
  fs::path key_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: a server thread raises it and the test thread waits on it.
  int abandoned_streams_ = 0;
};

// The server and its directory are made once for the suite, because creating a certificate and
// starting to listen need doing only once. Each test gets a channel and a cookie file of its own,
// so cookies and open resources do not leak from one test into the next.
class HttpChannelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps two runs on one machine out of each other's directory.
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("ostrel-http-channel-" + std::to_string(::getpid())));
    fs::create_directories(*dir_);
    server_ = new TestServer(*dir_);
  }
  static void TearDownTestSuite() {
    // Deleting the server joins its thread before the certificate and key are removed.
    delete server_;
    fs::remove_all(*dir_);
    delete dir_;
  }

  void SetUp() override {
    ASSERT_TRUE(server_->ready()) << "the test server did not start (is openssl installed?)";
    // The test's name is part of the path, which gives each test its own jar. The fixture does not
    // create that subdirectory; the cookie test expects the file to appear there all the same.
    cookie_file_ =
        *dir_ / testing::UnitTest::GetInstance()->current_test_info()->name() / ".cookies";
    channel_ = open_channel();
  }

  // Calling this again within a test opens a second channel on the same cookie file, which is how
  // a restart is simulated.
  std::unique_ptr<HttpChannel> open_channel() {
    HttpChannelOptions options;
    options.cookie_file = cookie_file_;
    // The certificate is self-signed, so the channel can accept it only when it is handed over as
    // an extra authority.
    options.extra_ca_pem = server_->certificate();
    options.user_agent = "Ostrel-test";
    auto channel = HttpChannel::create(HttpScope(server_->origin()), std::move(options));
    EXPECT_TRUE(channel.ok()) << channel.error().message;
    return channel ? std::move(*channel) : nullptr;
  }

  // Turns a callback call into a blocking one: it starts the operation, then waits for the reply
  // or gives up with an error after kPatience.
  static Result<json> await(const std::function<void(Reply)>& start) {
    // The promise is shared because std::function needs a copyable callable and a promise can only
    // be moved. It also keeps the promise alive for a reply that comes after the wait has timed
    // out.
    auto promise = std::make_shared<std::promise<Result<json>>>();
    auto future = promise->get_future();
    start([promise](Result<json> answer) { promise->set_value(std::move(answer)); });
    if (future.wait_for(kPatience) != std::future_status::ready) {
      return make_error("no reply");
    }
    return future.get();
  }

  json request(std::string url, std::string method = "GET") {
    return {{"method", std::move(method)},
            {"url", std::move(url)},
            {"headers", json::array()},
            {"data", nullptr}};
  }

  // fetch + fetch_send; the send reply.
  Result<json> send(const json& client_config, std::string_view owner = "main") {
    // This id names the prepared request. The reply to send carries another "rid", the one for
    // reading or closing the response.
    auto rid = channel_->fetch(owner, client_config);
    if (!rid) return rid.error();
    return await([&](Reply reply) { channel_->send(owner, *rid, std::move(reply)); });
  }

  // Reads the body to its end; the bytes, or the first error.
  Result<std::string> read_all(std::uint64_t rid, std::string_view owner = "main") {
    std::string body;
    for (;;) {
      auto piece = await([&](Reply reply) { channel_->read_body(owner, rid, std::move(reply)); });
      if (!piece) return piece.error();
      const auto& bytes = piece.value();
      if (bytes.empty()) return make_error("empty reply");
      // The last number of each reply is a flag and not data: [104, 105, 0] appends "hi", and [1]
      // ends the body. A final reply is expected to hold no bytes, since none would be appended.
      if (bytes.back() == 1) return body;
      for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        body.push_back(static_cast<char>(bytes[i].get<int>()));
      }
    }
  }

  static std::string header(const json& response, std::string_view name) {
    for (const auto& pair : response["headers"]) {
      // The name is compared exactly, including case, and the first match wins. A missing header
      // gives an empty string.
      if (pair[0].get<std::string>() == name) return pair[1].get<std::string>();
    }
    return {};
  }

  // Static, because the suite's set-up and tear-down run without a test object.
  static fs::path* dir_;
  static TestServer* server_;
  fs::path cookie_file_;
  std::unique_ptr<HttpChannel> channel_;
};

fs::path* HttpChannelTest::dir_ = nullptr;
TestServer* HttpChannelTest::server_ = nullptr;

TEST_F(HttpChannelTest, SendsAndStreamsTheBodyToItsEnd) {
  auto response = send(request(server_->url("/hello")));
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response.value()["status"], 200);
  EXPECT_EQ(response.value()["statusText"], "OK");
  EXPECT_EQ(response.value()["url"], server_->url("/hello"));
  EXPECT_EQ(header(response.value(), "X-Test"), "yes");
  auto body = read_all(response.value()["rid"].get<std::uint64_t>());
  ASSERT_TRUE(body.ok()) << body.error().message;
  EXPECT_EQ(*body, "hello world");
  EXPECT_EQ(channel_->resource_count(), 0u) << "the end of the body releases both resources";
}

TEST_F(HttpChannelTest, ALargeBodyArrivesWholeThroughTheHeldBackBuffer) {
  auto response = send(request(server_->url("/big")));
  ASSERT_TRUE(response.ok()) << response.error().message;
  auto body = read_all(response.value()["rid"].get<std::uint64_t>());
  ASSERT_TRUE(body.ok()) << body.error().message;
  ASSERT_EQ(body->size(), 3u * 1024 * 1024 + 17);
  bool intact = true;
  for (std::size_t i = 0; i < body->size() && intact; ++i) {
    // The loop stops at the first wrong byte, so damage gives one failure and not millions.
    intact = (*body)[i] == static_cast<char>(i % 251);
  }
  EXPECT_TRUE(intact);
}

TEST_F(HttpChannelTest, PostsTheBodyAndTheHeadersAsGiven) {
  json config = request(server_->url("/echo"), "POST");
  config["headers"] = json::array(
      {json::array({"Content-Type", "application/json"}), json::array({"X-Custom", "1"})});
  // Character literals become the numbers 123 and 125 in JSON, the list of byte values in which a
  // body is passed.
  config["data"] = json::array({'{', '}'});
  auto response = send(config);
  ASSERT_TRUE(response.ok()) << response.error().message;
  auto body = read_all(response.value()["rid"].get<std::uint64_t>());
  ASSERT_TRUE(body.ok());
  const json echo = json::parse(*body);
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["body"], "{}");
  EXPECT_EQ(echo["contentType"], "application/json");
  EXPECT_EQ(echo["custom"], "1");
}

TEST_F(HttpChannelTest, FollowsRedirectsInsideTheScope) {
  auto response = send(request(server_->url("/redirect-in")));
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response.value()["status"], 200);
  // The reported address is that of the last response, not the one asked for.
  EXPECT_EQ(response.value()["url"], server_->url("/hello"));
}

TEST_F(HttpChannelTest, RefusesARedirectOutOfTheScope) {
  auto response = send(request(server_->url("/redirect-out")));
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().message, "url not allowed on the configured scope: " +
                                          server_->url("/hello").replace(8, 9, "127.0.0.1"));
  EXPECT_EQ(channel_->resource_count(), 0u);
}

TEST_F(HttpChannelTest, LimitsTheNumberOfRedirects) {
  json config = request(server_->url("/chain/3"));
  // /chain/3 needs four redirects, so a limit of three is one short and a limit of four just
  // suffices.
  config["maxRedirections"] = 3;
  auto refused = send(config);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("too many redirects"), std::string::npos);

  config["maxRedirections"] = 4;
  EXPECT_TRUE(send(config).ok());

  // Zero is not a limit that can be exceeded: the 302 itself comes back as a normal response.
  config["maxRedirections"] = 0;
  auto manual = send(config);
  ASSERT_TRUE(manual.ok()) << manual.error().message;
  EXPECT_EQ(manual.value()["status"], 302) << "no redirections: the redirect is the response";
}

TEST_F(HttpChannelTest, ANoContentReplyNeedsNoBodyRead) {
  auto response = send(request(server_->url("/empty")));
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response.value()["status"], 204);
  // Closing the response is enough to release it; its body need not be read to the end first.
  EXPECT_TRUE(channel_->close("main", response.value()["rid"].get<std::uint64_t>()));
  EXPECT_EQ(channel_->resource_count(), 0u);
}

TEST_F(HttpChannelTest, CancellingDuringTheBodyAbortsTheTransfer) {
  auto response = send(request(server_->url("/endless")));
  ASSERT_TRUE(response.ok()) << response.error().message;
  const auto rid = response.value()["rid"].get<std::uint64_t>();
  // One completed read proves that the body is flowing, so the cancel below hits a transfer in
  // progress.
  auto first = await([&](Reply reply) { channel_->read_body("main", rid, std::move(reply)); });
  ASSERT_TRUE(first.ok());

  // A read waiting for the next bytes when the page gives up.
  auto promise = std::make_shared<std::promise<Result<json>>>();
  auto waiting = promise->get_future();
  channel_->read_body("main", rid, [promise](Result<json> r) { promise->set_value(std::move(r)); });
  channel_->cancel_body("main", rid);
  ASSERT_EQ(waiting.wait_for(kPatience), std::future_status::ready);
  // Either the pending read saw the cancel, or it took a last piece before it.
  auto answer = waiting.get();
  if (!answer.ok()) {
    EXPECT_EQ(answer.error().message, kRequestCancelled);
  }
  EXPECT_TRUE(server_->wait_for_abandoned_stream()) << "the connection was not dropped";
  EXPECT_EQ(channel_->resource_count(), 0u);
  // The id is no longer valid after the cancel, so a further read must answer with an error and
  // not stay silent.
  auto after = await([&](Reply reply) { channel_->read_body("main", rid, std::move(reply)); });
  EXPECT_FALSE(after.ok());
}

TEST_F(HttpChannelTest, CancellingBeforeSendingNeverSends) {
  auto rid = channel_->fetch("main", request(server_->url("/hello")));
  ASSERT_TRUE(rid.ok());
  // Cancelling releases the prepared request, so the send below finds nothing under that id and
  // still has to reply.
  channel_->cancel("main", *rid);
  auto response = await([&](Reply reply) { channel_->send("main", *rid, std::move(reply)); });
  EXPECT_FALSE(response.ok());
  EXPECT_EQ(channel_->resource_count(), 0u);
}

TEST_F(HttpChannelTest, ResourcesBelongToThePageThatMadeThem) {
  auto rid = channel_->fetch("main", request(server_->url("/hello")));
  ASSERT_TRUE(rid.ok());
  // The id is a valid one; only the owner's name differs, and that alone must make both send and
  // close fail.
  auto stolen = await([&](Reply reply) { channel_->send("window-2", *rid, std::move(reply)); });
  EXPECT_FALSE(stolen.ok());
  EXPECT_FALSE(channel_->close("window-2", *rid));
  // The request was neither sent nor closed by its own page, so dropping the owner is what has to
  // release it.
  channel_->drop_owner("main");
  EXPECT_EQ(channel_->resource_count(), 0u);
}

TEST_F(HttpChannelTest, RefusesUrlsOutsideTheScope) {
  // The scope is checked in fetch already, so a refused request gets no id and there is nothing to
  // close.
  auto refused = channel_->fetch("main", request("https://example.com/"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "url not allowed on the configured scope: https://example.com/");
  auto http = channel_->fetch("main", request("http://localhost:1/"));
  EXPECT_FALSE(http.ok());
}

TEST_F(HttpChannelTest, CookiesAreKeptAndSurviveANewChannel) {
  auto login = send(request(server_->url("/login")));
  ASSERT_TRUE(login.ok()) << login.error().message;
  // header() gives an empty string for a missing name, so this asserts that the header was left
  // out of the reply.
  EXPECT_EQ(header(login.value(), "Set-Cookie"), "") << "page scripts never see the session cookie";
  ASSERT_TRUE(channel_->close("main", login.value()["rid"].get<std::uint64_t>()));
  ASSERT_TRUE(fs::exists(cookie_file_)) << "the jar is written when a response sets a cookie";
  // Name and value are neighbouring fields in the jar, separated by a tab.
  EXPECT_NE(read_file(cookie_file_).find("sid\tabc123"), std::string::npos);

  // Errors are returned as text, so a failed request shows its message in the comparison with the
  // expected cookie.
  auto whoami = [&] {
    auto response = send(request(server_->url("/whoami")));
    if (!response) return std::string("error: ") + response.error().message;
    auto body = read_all(response.value()["rid"].get<std::uint64_t>());
    return body ? *body : std::string("error: ") + body.error().message;
  };
  EXPECT_EQ(whoami(), "sid=abc123");
  // The old channel is destroyed before the new one opens. Assigning directly would build the
  // second while the first still held the jar.
  channel_.reset();
  channel_ = open_channel();
  EXPECT_EQ(whoami(), "sid=abc123") << "the session cookie survives a restart";
}

TEST_F(HttpChannelTest, AnUntrustedCertificateFails) {
  // No extra authority is set here, unlike in open_channel(). The fetch still succeeds, because it
  // checks the scope and does not connect; the failure has to come from send.
  HttpChannelOptions options;
  auto strict = HttpChannel::create(HttpScope(server_->origin()), std::move(options));
  ASSERT_TRUE(strict.ok());
  auto rid = (*strict)->fetch("main", request(server_->url("/hello")));
  ASSERT_TRUE(rid.ok());
  auto response = await([&](Reply reply) { (*strict)->send("main", *rid, std::move(reply)); });
  EXPECT_FALSE(response.ok());
}

}  // namespace
}  // namespace ostrel::host
