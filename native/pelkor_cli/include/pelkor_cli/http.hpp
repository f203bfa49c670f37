#pragma once
// One blocking HTTP exchange for the tool (platform calls and the console's
// control endpoint). Nothing here logs: bodies carry passwords and tokens.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace pelkor_cli::http {

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::optional<std::string> body;   // sent as given
  std::chrono::milliseconds timeout{std::chrono::seconds(120)};
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
  // Loopback control requests carry the console's token: never via a proxy.
  bool direct = false;
};

struct Reply {
  long status = 0;
  std::string content_type;
  std::string body;
};

// A reply of any status, or the transport's error text.
std::expected<Reply, std::string> send(const Request& request);

}  // namespace pelkor_cli::http
