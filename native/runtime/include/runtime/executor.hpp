#pragma once
// The application's executors: a multi-threaded io_context for asynchronous
// work (the control server and its requests) and a separate pool for work that
// blocks (lock waits, token renewal, file I/O), so blocking never starves the
// asynchronous side.

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include <future>
#include <thread>
#include <type_traits>
#include <vector>

namespace runtime {

// Runs io until it is stopped. A handler that throws ends only itself: the
// exception is logged and the loop goes on (Asio allows run() again), so one
// bad task never takes the process down with it.
void run_until_stopped(boost::asio::io_context& io);

class Executor {
 public:
  Executor(unsigned async_threads, unsigned blocking_threads);
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  boost::asio::io_context& io() { return io_; }
  boost::asio::io_context::executor_type async_executor() { return io_.get_executor(); }
  boost::asio::thread_pool& blocking_pool() { return blocking_; }

  // Runs f on the blocking pool; the future carries its result.
  template <class F>
  auto spawn_blocking(F f) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
    auto fut = task->get_future();
    boost::asio::post(blocking_, [task] { (*task)(); });
    return fut;
  }

  // The process-wide executor, created on first use (threads: hardware
  // concurrency for async, at least 2; 8 for blocking work).
  static Executor& global();

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
  boost::asio::thread_pool blocking_;
};

}  // namespace runtime
