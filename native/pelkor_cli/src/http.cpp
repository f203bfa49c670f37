/*
 * Performs one HTTP exchange with libcurl and returns the status, body and content type, or an
 * error text. Each call builds its own handle and header list, which their deleters free on every
 * return path, while curl's global setup runs once per process. Body bytes are appended straight
 * into the reply as they arrive. An HTTP error status still counts as a reply, so callers must
 * check the status themselves.
 */
#include "pelkor_cli/http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace pelkor_cli::http {

namespace {

// Returns the full byte count, since any other number makes curl abort the transfer.
size_t on_body(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

std::expected<Reply, std::string> send(const Request& request) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return std::unexpected(std::string("curl 初始化失败"));
  CURL* c = curl.get();

  std::unique_ptr<curl_slist, SlistFree> headers;
  for (const auto& h : request.headers) {
    curl_slist* next = curl_slist_append(headers.get(), h.c_str());
    if (next == nullptr) return std::unexpected(std::string("curl 头部分配失败"));
    (void)headers.release();
    // The old head had to be released first: append extends the same list, so freeing it here
    // would destroy the nodes just linked.
    headers.reset(next);
  }

  Reply reply;
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (request.body) {
    // curl keeps only this pointer, so the request body must stay unchanged until perform returns.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  if (request.direct) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");

  CURLcode rc = curl_easy_perform(c);
  // curl may fail without filling the buffer.
  if (rc != CURLE_OK) return std::unexpected(std::string(error[0] != 0 ? error : curl_easy_strerror(rc)));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  char* ct = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct != nullptr) reply.content_type = ct;
  return reply;
}

}  // namespace pelkor_cli::http
