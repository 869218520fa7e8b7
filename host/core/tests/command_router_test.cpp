/*
 * Sends commands through a CommandRouter and checks which of them reach a service and what the
 * page hears back. A call has to pass the permissions first, then its service must be registered
 * and know the command. ProbeService counts its runs in the fixture's counter, and Replies counts
 * the answers, so a test can see a refusal that never reached a service. The router must also turn
 * misbehaving services into exactly one reply.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include <ostrel/host/command_router.hpp>

namespace ostrel::host {
namespace {

// A service whose commands record that they ran; `mode` picks how it answers.
class ProbeService : public HostService {
 public:
  enum class Mode { reply, reply_twice, drop, throw_error };
  // The counter belongs to the caller and is shared by several probes, so it has to outlive them.
  ProbeService(std::string name, Mode mode, int* runs)
      : name_(std::move(name)), mode_(mode), runs_(runs) {}
  std::string_view name() const override { return name_; }
  // `destroy` is known here on purpose: when it is refused, that comes from the permissions and
  // not from a missing command. `show` is absent for the opposite case.
  bool has_command(std::string_view command) const override {
    return command == "hide" || command == "destroy" || command == "fetch";
  }
  void invoke(const CommandCall& call, Reply reply) override {
    // Counted before the mode is looked at, so a run that drops its reply or throws is counted as
    // well.
    ++*runs_;
    switch (mode_) {
      case Mode::reply:
        reply(nlohmann::json{{"ran", call.command}, {"args", call.args}});
        break;
      case Mode::reply_twice:
        reply(nlohmann::json("first"));
        reply(nlohmann::json("second"));
        break;
      case Mode::drop:
        // The reply is destroyed without having been called, as with a service that forgets to
        // answer.
        break;
      case Mode::throw_error:
        throw std::runtime_error("bad arguments");
    }
  }

 private:
  std::string name_;
  Mode mode_;
  int* runs_;
};

struct Replies {
  int count = 0;
  // Empty until the first reply arrives; a test checks count before it looks inside.
  std::optional<Result<nlohmann::json>> last;
  // The callback points at this object, so it must stay in place while an answer may still come.
  Reply sink() {
    return [this](Result<nlohmann::json> r) {
      ++count;
      last.emplace(std::move(r));
    };
  }
};

class CommandRouterTest : public testing::Test {
 protected:
  CommandRouterTest() : permissions_("https://localhost:8443") {}
  // Puts one probe in each registry, `window` among the built-ins and `http` among the services,
  // so both lookups can be tested with the same behaviour.
  void use(ProbeService::Mode mode) {
    builtins_.add(std::make_unique<ProbeService>("window", mode, &runs_));
    services_.add(std::make_unique<ProbeService>("http", mode, &runs_));
  }
  // The defaults describe a call that the permissions accept, the main window showing the app's
  // own page, so a test changes just the part it is about.
  static CommandCall call(std::string service, std::string command, std::string label = "main",
                          std::string page = "ostrel-app://localhost/") {
    return {std::move(service), std::move(command), nlohmann::json{{"x", 1}}, std::move(label),
            std::move(page)};
  }

  Permissions permissions_;
  ServiceRegistry builtins_;
  ServiceRegistry services_;
  int runs_ = 0;
  Replies replies_;
};

TEST_F(CommandRouterTest, AllowedCommandRunsAndReplies) {
  use(ProbeService::Mode::reply);
  const CommandRouter router(builtins_, services_, permissions_);
  // The label is not `main`, so this also shows that a numbered window may use the command.
  router.dispatch(call("window", "hide", "window-3-1712345678901"), replies_.sink());
  router.dispatch(call("http", "fetch"), replies_.sink());
  EXPECT_EQ(runs_, 2);
  ASSERT_EQ(replies_.count, 2);
  ASSERT_TRUE(replies_.last->ok());
  EXPECT_EQ(replies_.last->value(), (nlohmann::json{{"ran", "fetch"}, {"args", {{"x", 1}}}}));
}

TEST_F(CommandRouterTest, RefusedCommandDoesNotRun) {
  use(ProbeService::Mode::reply);
  const CommandRouter router(builtins_, services_, permissions_);
  // The refusals differ in cause: a command that isn't permitted, an unknown window label, a
  // foreign page, and a separator hidden in the service or command, which could otherwise shift
  // the border between the two parts.
  for (const CommandCall& refused : {call("window", "destroy"), call("window", "hide", "other"),
                                     call("window", "hide", "main", "https://evil.com/"),
                                     call("window|hide", ""), call("window", "hide|")}) {
    replies_ = {};
    router.dispatch(refused, replies_.sink());
    ASSERT_EQ(replies_.count, 1);
    EXPECT_FALSE(replies_.last->ok());
  }
  EXPECT_EQ(runs_, 0);
}

TEST_F(CommandRouterTest, PermittedButMissingServiceOrCommandIsAnError) {
  builtins_.add(std::make_unique<ProbeService>("window", ProbeService::Mode::reply, &runs_));
  const CommandRouter router(builtins_, services_, permissions_);
  router.dispatch(call("shell", "open"), replies_.sink());  // permitted, nobody registered it
  ASSERT_EQ(replies_.count, 1);
  EXPECT_NE(replies_.last->error().message.find("unknown service"), std::string::npos);
  router.dispatch(call("window", "show"), replies_.sink());  // permitted, the service lacks it
  ASSERT_EQ(replies_.count, 2);
  EXPECT_NE(replies_.last->error().message.find("unknown command"), std::string::npos);
  EXPECT_EQ(runs_, 0);
}

TEST_F(CommandRouterTest, PageHearsBackExactlyOnceWhateverTheServiceDoes) {
  for (const auto mode : {ProbeService::Mode::reply_twice, ProbeService::Mode::drop,
                          ProbeService::Mode::throw_error}) {
    // Fresh registries drop the probes of the previous mode; the new ones must be added after this
    // reset.
    builtins_ = {};
    services_ = {};
    replies_ = {};
    use(mode);
    const CommandRouter router(builtins_, services_, permissions_);
    router.dispatch(call("window", "hide"), replies_.sink());
    EXPECT_EQ(replies_.count, 1);
    // Answering twice still counts as success, while a dropped reply or an exception reaches the
    // page as an error.
    EXPECT_EQ(replies_.last->ok(), mode == ProbeService::Mode::reply_twice);
  }
}

TEST_F(CommandRouterTest, ReplyMayComeFromAnotherThread) {
  class Async : public HostService {
   public:
    std::string_view name() const override { return "http"; }
    bool has_command(std::string_view) const override { return true; }
    void invoke(const CommandCall&, Reply reply) override {
      // The thread gets its own copy of the reply, since the parameter is gone once invoke
      // returns.
      worker = std::thread([reply] { reply(nlohmann::json("done")); });
    }
    std::thread worker;
  };
  auto owned = std::make_unique<Async>();
  // The registry takes over ownership, so a plain pointer is kept to reach the thread later.
  Async* async = owned.get();
  services_.add(std::move(owned));
  const CommandRouter router(builtins_, services_, permissions_);
  router.dispatch(call("http", "fetch"), replies_.sink());
  // Joining comes before the checks: it makes the other thread's write to the replies visible
  // here, and a thread still joinable when destroyed would end the program.
  async->worker.join();
  ASSERT_EQ(replies_.count, 1);
  EXPECT_EQ(replies_.last->value(), "done");
}

}  // namespace
}  // namespace ostrel::host
