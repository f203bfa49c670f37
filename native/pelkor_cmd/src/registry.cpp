/*
 * Holds one process-wide token source behind a mutex; readers get a copy, usable after the lock is
 * released.
 */
#include "pelkor_cmd/registry.hpp"

#include <mutex>

namespace pelkor_cmd::registry {

namespace {
std::mutex g_mu;
TokenSource g_source;
}  // namespace

void set_token_source(TokenSource source) {
  std::lock_guard lock(g_mu);
  g_source = std::move(source);
}

TokenSource token_source() {
  std::lock_guard lock(g_mu);
  return g_source;
}

}  // namespace pelkor_cmd::registry
