/*
 * Keeps a queue of attempt times, oldest first, for each e-mail and each client address. admit
 * drops aged entries, tests both queues and records the attempt in both or in neither; succeeded
 * takes entries back. The two public methods hold the mutex, and the private helpers rely on that.
 */
#include "auth/attempt_throttle.hpp"

namespace ostrel::service {

namespace {

// Past this many keys, keys without attempts in the window are dropped, so addresses and
// e-mails that stopped trying do not pile up.
constexpr std::size_t kSweepAt = 4096;

// The prefixes keep e-mails and addresses apart in the one map.
std::string email_key(std::string_view email) { return "email:" + std::string(email); }
std::string address_key(std::string_view address) { return "address:" + std::string(address); }

}  // namespace

AttemptThrottle::Attempts& AttemptThrottle::attempts_of(const std::string& key, Instant now) {
  Attempts& attempts = attempts_[key];
  while (!attempts.empty() && now - attempts.front() >= limits_.window) {
    attempts.pop_front();
  }
  return attempts;
}

// Must run before admit takes its references, since erasing an entry would leave them dangling.
void AttemptThrottle::forget_idle(Instant now) {
  for (auto it = attempts_.begin(); it != attempts_.end();) {
    if (it->second.empty() || now - it->second.back() >= limits_.window) {
      it = attempts_.erase(it);
    } else {
      ++it;
    }
  }
}

Admission AttemptThrottle::admit(std::string_view email, std::string_view address, Instant now) {
  std::lock_guard lock(mutex_);
  if (attempts_.size() >= kSweepAt) {
    forget_idle(now);
  }
  Attempts& by_email = attempts_of(email_key(email), now);
  // This may insert and rehash, but unordered_map keeps references to its elements valid, so
  // by_email still holds.
  Attempts& by_address = attempts_of(address_key(address), now);

  Admission admission;
  auto refuse_when_full = [&](const Attempts& attempts, int limit) {
    if (limit <= 0 || static_cast<int>(attempts.size()) < limit) {
      return;
    }
    admission.allowed = false;
    // Rounded up so that a client never returns too early: with 0.5 s left it is told 1 s.
    const auto wait =
        std::chrono::ceil<std::chrono::seconds>(attempts.front() + limits_.window - now);
    admission.retry_after = std::max(admission.retry_after, wait);
  };
  refuse_when_full(by_email, limits_.per_email);
  refuse_when_full(by_address, limits_.per_address);
  if (admission.allowed) {
    by_email.push_back(now);
    by_address.push_back(now);
  }
  return admission;
}

void AttemptThrottle::succeeded(std::string_view email, std::string_view address) {
  std::lock_guard lock(mutex_);
  attempts_.erase(email_key(email));
  if (auto found = attempts_.find(address_key(address));
      found != attempts_.end() && !found->second.empty()) {
    found->second.pop_back();
  }
}

}  // namespace ostrel::service
