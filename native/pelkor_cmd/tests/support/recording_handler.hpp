#pragma once
// A ControlHandler for server tests: records each call; "fail" kinds fail,
// "throw" throws, everything else answers {"handled": kind}.

#include <mutex>
#include <stdexcept>
#include <vector>

#include "pelkor_cmd/daemon.hpp"

namespace testsupport {

struct Call {
  std::string kind;
  std::string target;
  nlohmann::json args;
};

class RecordingHandler : public pelkor_cmd::daemon::ControlHandler {
 public:
  boost::asio::awaitable<pelkor_cmd::daemon::HandleResult> handle(std::string kind, std::string target,
                                                                  nlohmann::json args) override {
    {
      std::lock_guard lock(mu_);
      calls_.push_back({kind, target, args});
    }
    if (kind == "fail") co_return std::unexpected("refused " + target);
    if (kind == "throw") throw std::runtime_error("handler blew up");
    co_return nlohmann::json{{"handled", kind}};
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<Call> calls_;
};

}  // namespace testsupport
