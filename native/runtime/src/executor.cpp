/*
 * Runs asio tasks on a group of threads, with a separate pool for work that blocks, and keeps a
 * thread running when a task throws.
 */
#include "runtime/executor.hpp"

#include <algorithm>
#include <exception>
#include <iostream>

namespace runtime {

void run_until_stopped(boost::asio::io_context& io) {
  // A handler's exception leaves io.run(), which may be entered again without a restart.
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& e) {
      std::cerr << "[runtime] a task failed: " << e.what() << std::endl;
    } catch (...) {
      std::cerr << "[runtime] a task failed" << std::endl;
    }
  }
}

// The work guard keeps run() from returning while the queue is empty.
Executor::Executor(unsigned async_threads, unsigned blocking_threads)
    : guard_(boost::asio::make_work_guard(io_)), blocking_(std::max(1u, blocking_threads)) {
  for (unsigned i = 0; i < std::max(1u, async_threads); ++i) {
    threads_.emplace_back([this] { run_until_stopped(io_); });
  }
}

Executor::~Executor() {
  guard_.reset();
  // Handlers still queued are not run after this.
  io_.stop();
  for (auto& t : threads_) t.join();
  blocking_.join();
}

Executor& Executor::global() {
  // Never destroyed: detached background tasks may still hold work at exit.
  static Executor* instance = new Executor(std::max(2u, std::min(8u, std::thread::hardware_concurrency())), 8);
  return *instance;
}

}  // namespace runtime
