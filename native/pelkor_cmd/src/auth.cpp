/*
 * Keeps an optional user login behind a shared mutex, and makes random tokens.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "pelkor_cmd/daemon.hpp"

namespace pelkor_cmd::daemon {

std::optional<UserAuth> AuthStore::read() const {
  std::shared_lock lock(mu_);
  // A poisoned store reads as if nobody were logged in; poisoned() tells the two cases apart.
  if (poisoned_) return std::nullopt;
  return value_;
}

std::expected<void, std::string> AuthStore::replace(std::optional<UserAuth> value) {
  return write([&](std::optional<UserAuth>& slot) { slot = std::move(value); });
}

bool AuthStore::poisoned() const {
  std::shared_lock lock(mu_);
  return poisoned_;
}

SharedAuthStore new_auth_store() { return std::make_shared<AuthStore>(); }

// Draws 32 bytes from the kernel and writes each as two hex digits, giving 64 characters.
std::string gen_token() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // No secure randomness means no safe token; there is nothing sound to fall back to.
      std::abort();
    }
    // getrandom may return fewer bytes than asked, so the loop continues after those already
    // filled.
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : bytes) {
    // High half first: 0xa7 becomes "a7".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

}  // namespace pelkor_cmd::daemon
