#pragma once
// Waiting for something that happens on another thread, without fixed sleeps.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Polls until pred() holds or the limit passes; returns pred().
inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace testsupport
