#pragma once
// A libcurl client for tests: one request per call, no reuse.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ClientReply {
  long status = 0;
  std::string content_type;
  std::string body;
  std::string error;  // curl's text when the transfer failed
};

ClientReply request(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                    const std::string& body, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// POST with "Content-Type: application/json".
ClientReply post_json(const std::string& url, const std::string& body);

}  // namespace testsupport
