/*
 * Performs one HTTP exchange through a fresh libcurl easy handle and gathers the outcome in a
 * ClientReply. The body arrives through collect, piece by piece; status and content type are read
 * from the handle after the transfer. A failed transfer is reported as text in the reply's error,
 * not thrown.
 */
#include "support/http_client.hpp"

#include <curl/curl.h>

#include <memory>

namespace testsupport {

namespace {
size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}
}  // namespace

ClientReply request(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                    const std::string& body, std::chrono::milliseconds timeout) {
  ClientReply reply;
  CURL* h = curl_easy_init();
  curl_slist* list = nullptr;
  for (const auto& line : headers) list = curl_slist_append(list, line.c_str());
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // The "*" bypasses proxies for every host, so a proxy set in the environment cannot capture
  // loopback requests.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  // An empty POST still sets the fields, so it is sent with a zero-length body.
  if (!body.empty() || method == "POST") {
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // curl keeps this pointer without copying; body outlives the transfer.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
  CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) reply.error = curl_easy_strerror(rc);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  char* ct = nullptr;
  // The string belongs to the handle, so copy it before cleanup.
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) reply.content_type = ct;
  curl_slist_free_all(list);
  curl_easy_cleanup(h);
  return reply;
}

ClientReply post_json(const std::string& url, const std::string& body) {
  return request("POST", url, {"Content-Type: application/json"}, body);
}

}  // namespace testsupport
