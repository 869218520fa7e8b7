#include <gtest/gtest.h>

#include <ostrel/host/registry.hpp>

namespace ostrel::host {
namespace {

class NamedService : public HostService {
 public:
  NamedService(std::string name, int generation)
      : name_(std::move(name)), generation_(generation) {}
  std::string_view name() const override { return name_; }
  bool has_command(std::string_view) const override { return false; }
  void invoke(const CommandCall&, Reply reply) override { reply(nlohmann::json(generation_)); }
  int generation() const { return generation_; }

 private:
  std::string name_;
  int generation_;
};

TEST(ServiceRegistry, KeepsRegistrationOrder) {
  ServiceRegistry registry;
  for (const char* name : {"http", "shell", "window-state", "notification"}) {
    registry.add(std::make_unique<NamedService>(name, 1));
  }
  EXPECT_EQ(registry.names(),
            (std::vector<std::string>{"http", "shell", "window-state", "notification"}));
  EXPECT_EQ(registry.find("nope"), nullptr);
}

TEST(ServiceRegistry, SecondRegistrationReplacesTheFirstAndMovesToTheEnd) {
  ServiceRegistry registry;
  registry.add(std::make_unique<NamedService>("http", 1));
  registry.add(std::make_unique<NamedService>("shell", 1));
  registry.add(std::make_unique<NamedService>("process", 1));
  registry.add(std::make_unique<NamedService>("http", 2));

  EXPECT_EQ(registry.names(), (std::vector<std::string>{"shell", "process", "http"}));
  auto* http = dynamic_cast<NamedService*>(registry.find("http"));
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->generation(), 2);
}

}  // namespace
}  // namespace ostrel::host
