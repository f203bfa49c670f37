// The renewal request over libcurl.
#include <curl/curl.h>

#include <mutex>

#include "pelkor_session/refresh.hpp"

namespace pelkor_session::refresh::detail {

namespace {

// libcurl's global set-up must be finished before any handle is used, and it is not thread-safe in
// every build, so concurrent first callers wait here for one initialisation.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Reply {
  std::string body;
  std::string reason;  // the status line's phrase, for codes we do not know
};

// libcurl may deliver the body in several pieces, so each one is appended. Returning a count other
// than size * n would make it abort the transfer.
size_t on_body(char* data, size_t size, size_t n, void* user) {
  static_cast<Reply*>(user)->body.append(data, size * n);
  return size * n;
}

// Called for each header line, status lines included. An interim reply such as 100 brings a status
// line of its own, so the reason is cleared at each one and the last reply's phrase remains.
size_t on_header(char* data, size_t size, size_t n, void* user) {
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    auto* r = static_cast<Reply*>(user);
    r->reason.clear();
    // "HTTP/1.1 401 Unauthorized\r\n"
    auto sp1 = line.find(' ');
    // In "HTTP/1.1 499 Custom Text\r\n" sp1 is 8 and sp2 is 12, which leaves "Custom Text" after
    // trimming. Without a second space the reason stays empty.
    auto sp2 = sp1 == line.npos ? line.npos : line.find(' ', sp1 + 1);
    if (sp2 != line.npos) {
      auto phrase = line.substr(sp2 + 1);
      while (!phrase.empty() && (phrase.back() == '\r' || phrase.back() == '\n')) phrase.remove_suffix(1);
      r->reason = std::string(phrase);
    }
  }
  return size * n;
}

// Null for an unlisted code is what makes status_text fall back to the server's own phrase.
const char* canonical_reason(long code) {
  switch (code) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return nullptr;
  }
}

}  // namespace

// A listed code gets the table's phrase whatever the server sent, so 401 is always "401
// Unauthorized". For 499 the result is "499 Custom Text" if the server sent that phrase, and "499
// <unknown status code>" if it sent none.
std::string status_text(long code, const std::string& server_reason) {
  std::string out = std::to_string(code);
  if (const char* r = canonical_reason(code)) return out + " " + r;
  return out + " " + (server_reason.empty() ? std::string("<unknown status code>") : server_reason);
}

// Performs one blocking POST and reports every failure as text. libcurl does not follow redirects
// unless told to, so a 302 ends up as "refresh HTTP 302 Found" and its body is not parsed.
std::expected<Session, std::string> refresh_via_core(const std::string& api_base, const Session& stored,
                                                     std::chrono::milliseconds timeout) {
  global_init_once();
  const std::string url = api_base + "/auth/refresh";
  const std::string body = refresh_body(stored);

  CURL* h = curl_easy_init();
  if (!h) return std::unexpected(std::string("refresh 请求失败: curl_easy_init failed"));
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  // curl would otherwise announce "Expect: 100-continue" for larger bodies.
  headers = curl_slist_append(headers, "Expect:");
  Reply reply;
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // libcurl keeps this pointer and does not copy the data, so `body` must outlive
  // curl_easy_perform. The size is given separately, so nothing depends on a terminating zero.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // The list is not copied either; it may be freed only once the transfer is over.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  // The limit covers the whole request, including name lookup and connecting. libcurl takes 0 as
  // no limit.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  // Keeps libcurl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // An api_base with another scheme, such as file:, fails in curl_easy_perform and is reported
  // like a network error.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");

  CURLcode rc = curl_easy_perform(h);
  long status = 0;
  if (rc == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);

  if (rc != CURLE_OK) {
    // libcurl does not fill the buffer for every error. Since it starts zeroed, an empty first
    // byte means that only the generic text for rc is available.
    std::string why = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    return std::unexpected("refresh 请求失败: " + why);
  }
  if (status < 200 || status > 299) return std::unexpected("refresh HTTP " + status_text(status, reply.reason));

  nlohmann::json parsed;
  try {
    // An empty or malformed body makes parse throw; callers expect an error value, so the
    // exception is turned into text here.
    parsed = nlohmann::json::parse(reply.body);
  } catch (const std::exception& e) {
    return std::unexpected("refresh 解析失败: " + std::string(e.what()));
  }
  // The clock is read after the reply has arrived, so the new lifetime counts from receipt and not
  // from sending.
  return renewed_session(parsed, stored, now_ms());
}

}  // namespace pelkor_session::refresh::detail
