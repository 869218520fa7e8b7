#pragma once

// Limits guessing and mail flooding: attempts (sign-ins, code checks, mails sent) are counted
// per e-mail address and per client address over a sliding window. The counts live in memory,
// so a restart forgets them; one process serves one data directory, so nothing else needs to
// see them.

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/clock.hpp"

namespace ostrel::service {

struct ThrottleLimits {
  int per_email = 10;
  // Every browser of this machine reaches the service from the loopback address, so the
  // address limit is set higher than one account's: one mistyping user must not lock out all.
  // Zero: no limit per address.
  int per_address = 50;
  std::chrono::seconds window = std::chrono::minutes(15);
};

struct Admission {
  bool allowed = true;
  std::chrono::seconds retry_after{0};  // when refused: until the oldest counted attempt ages out
};

class AttemptThrottle {
 public:
  explicit AttemptThrottle(ThrottleLimits limits = {}) : limits_(limits) {}

  // Counts an attempt for the e-mail and the address, unless either has used up its attempts in
  // the window: then it is refused and nothing is counted. Counting before the password is
  // checked keeps a burst of parallel guesses within the limit too.
  Admission admit(std::string_view email, std::string_view address, Instant now);
  // The attempt was right: it does not count against the address, and the e-mail's earlier
  // failures are forgiven.
  void succeeded(std::string_view email, std::string_view address);

 private:
  using Attempts = std::deque<Instant>;

  Attempts& attempts_of(const std::string& key, Instant now);
  void forget_idle(Instant now);

  ThrottleLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Attempts> attempts_;
};

}  // namespace ostrel::service
