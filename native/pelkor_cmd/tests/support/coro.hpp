#pragma once
// Runs one awaitable to completion on a private io_context.

#include "pelkor_cmd/asio.hpp"

namespace testsupport {

template <class T>
T run_awaitable(boost::asio::awaitable<T> aw) {
  boost::asio::io_context io;
  auto fut = boost::asio::co_spawn(io, std::move(aw), boost::asio::use_future);
  io.run();
  return fut.get();
}

}  // namespace testsupport
