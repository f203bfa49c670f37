/*
 * Sends one authenticated request to the platform API and turns the reply into JSON or an error
 * string. The entry coroutine settles the base URL and bearer token, then hands the blocking
 * libcurl work to a thread pool so its own executor stays free. There a loop follows redirects,
 * with one fresh curl handle per hop and a single deadline for the whole chain. Inside, failures
 * travel as a Reply whose ok is false; at the outer edge they become the unexpected side of the
 * result.
 */
#include "pelkor_cmd/engine/api_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "pelkor_cmd/json_read.hpp"

namespace pelkor_cmd::engine::api_http {

namespace asio = boost::asio;

namespace {

// Runs f on the platform pool and resumes the caller with its result; an
// exception inside f is rethrown here.
// (Callables are named locals, never temporaries inside a co_await
// expression: GCC 12 may destroy such temporaries twice.)
template <class F>
asio::awaitable<std::invoke_result_t<F&>> run_blocking(F f) {
  using R = std::invoke_result_t<F&>;
  // The task occupies a pool thread while this coroutine is suspended, and use_awaitable resumes
  // it on its own executor. f has to return a value, because the result is held in an R before it
  // is returned.
  auto& pool = platform_pool();
  auto task = [f = std::move(f)]() mutable -> asio::awaitable<R> { co_return f(); };
  R result = co_await asio::co_spawn(pool.get_executor(), std::move(task), asio::use_awaitable);
  co_return result;
}

// libcurl's global setup has to finish before the first handle is used. Several pool threads may
// arrive here together; call_once lets one run it and makes the others wait.
void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Accepts the characters HTTP allows in a token, the grammar of method names. The parameter is
// unsigned because std::isalnum is undefined for negative values, which a plain char above 0x7f
// could give.
bool is_tchar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

// Header values may not carry control characters (no request splitting).
bool is_header_safe(std::string_view v) {
  // Read as unsigned, bytes from 0x80 up are not mistaken for values below 0x20, so UTF-8 text
  // passes. CR, LF and NUL are refused, tab is allowed, and an empty value passes.
  for (unsigned char c : v) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

// Outcome of one hop, and of the whole chain once perform returns it. ok says only that a response
// arrived: a 404 has ok true, and the other response fields mean something only then.
struct Reply {
  bool ok = false;    // a response (status line and headers) arrived
  std::string error;  // when !ok
  long status = 0;
  std::string content_type;
  std::string body;
  std::string location;  // absolute target of a redirect status, when given
};

// Filled by the two callbacks below while curl_easy_perform runs. curl keeps a raw pointer to it,
// so it must outlive the transfer.
struct Transfer {
  std::string body;
  // True once the blank line after the headers was seen; it decides whether a transfer that broke
  // off still counts as a reply.
  bool head_complete = false;
};

// Called once per received piece, so it appends. Returning anything but the full byte count would
// make curl abort the transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * count);
  return size * count;
}

// curl passes one header line per call, status line and closing blank line included. The data is
// not null-terminated, so the view carries the length.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // One transfer can deliver several header blocks: with 100 followed by 200, the flag goes
    // true, back to false at the second status line, and true again when the real headers end.
    t->head_complete = false;
    t->body.clear();  // an interim response's body is not ours
  } else if (line == "\r\n" || line == "\n") {
    t->head_complete = true;
  }
  return size * count;
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// No scheme guessing ("host/api/v1" is not a URL); spaces and non-ASCII text
// in the path are percent-encoded rather than refused.
std::expected<UrlHandle, std::string> parse_url(const std::string& url) {
  // Owned from the start, so the error return below frees it. If curl_url fails, curl_url_set
  // rejects the null handle and the same error path is taken.
  UrlHandle parsed(curl_url(), curl_url_cleanup);
  if (CURLUcode uc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_ALLOW_SPACE | CURLU_URLENCODE);
      uc != CURLUE_OK) {
    return std::unexpected(std::string("invalid URL: ") + curl_url_strerror(uc));
  }
  return parsed;
}

// Scheme, host and port (the scheme's default when none is given).
std::string origin_of(CURLU* url) {
  // Builds a comparable key, not a URL: an https address on "host" gives "https|host|443|",
  // whether or not :443 was written. A part that cannot be read leaves its slot empty, so the
  // others keep their places.
  std::string out;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* text = nullptr;
    // curl allocates the text for each part, and it has to go back through curl_free.
    if (curl_url_get(url, part, &text, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK && text) {
      out += text;
      curl_free(text);
    }
    out += '|';
  }
  return out;
}

// One request and its reply; redirects are the caller's business.
Reply perform_once(CURLU* url, const std::string& method, const std::string& token, const std::string* payload,
                   std::chrono::milliseconds timeout) {
  // Starts with ok false, so an early return only needs to set the error.
  Reply reply;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) {
    reply.error = "could not create HTTP client";
    return reply;
  }
  CURL* h = easy.get();
  char errbuf[CURL_ERROR_SIZE] = {0};
  Transfer transfer;
  struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  };
  // curl does not copy the list given to CURLOPT_HTTPHEADER; it must stay alive until the transfer
  // is over.
  std::unique_ptr<curl_slist, SlistFree> headers;
  auto add_header = [&](const std::string& line) {
    if (curl_slist* next = curl_slist_append(headers.get(), line.c_str())) {
      (void)headers.release();
      // Appending normally returns the same head pointer. Without the release above, reset would
      // free the very list it is about to hold.
      headers.reset(next);
    }
  };

  // The URL handle is borrowed, not copied; the caller keeps it alive and unchanged during the
  // transfer.
  curl_easy_setopt(h, CURLOPT_CURLU, url);
  // parse_url accepts other schemes too. As each hop passes here, a redirect to file: or ftp: ends
  // as a transfer error.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // perform must see each redirect itself, to choose the method, body and token for the next hop.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for timeouts, which does not work reliably with several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Zero would mean no time limit to curl, so the value never drops below 1 ms.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, timeout.count())));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);

  if (payload) {
    // With an explicit size curl does not measure the text with strlen. The payload is not copied
    // either, so it must outlive the transfer.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload->c_str());
    // Setting POSTFIELDS already makes this a POST. Another verb replaces only the method name: a
    // PUT or DELETE still sends the same body.
    if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    add_header("Content-Type: application/json");
  } else if (method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    // Sends HEAD and also tells curl not to wait for a body. A custom "HEAD" verb alone would
    // leave it waiting for the announced length.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    // A POST without payload still needs an explicit empty body; otherwise curl would ask its read
    // callback, by default standard input, for data.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
    add_header("Content-Type:");  // no body, so no content type
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // A name with nothing after the colon removes a header curl would add itself. Without Expect,
  // curl does not hold back a larger body to wait for a 100 Continue.
  add_header("Expect:");
  if (!token.empty()) add_header("Authorization: Bearer " + token);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // These failures can strike after the headers arrived, when the status is already known. If a
  // 500 announces 100 bytes and the connection closes after 40, the result is ok with status 500
  // and an empty body. A timeout before the headers end stays an error.
  const bool body_phase_failure = rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR ||
                                  rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_BAD_CONTENT_ENCODING;
  if (rc != CURLE_OK && !(body_phase_failure && transfer.head_complete && status != 0)) {
    // The buffer holds the more specific message, but curl does not fill it for every failure.
    reply.error = errbuf[0] != '\0' ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    return reply;
  }
  reply.ok = true;
  reply.status = status;
  char* ct = nullptr;
  // curl owns this string and the redirect URL below, and frees them with the handle; both are
  // copied into the reply.
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct != nullptr) reply.content_type = ct;
  char* location = nullptr;
  // curl resolves a relative Location against the current URL, so the next hop can parse the
  // result by itself.
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
    reply.location = location;
  // A body that could not be read in full counts as empty.
  if (rc == CURLE_OK) reply.body = std::move(transfer.body);
  return reply;
}

// Counts redirects followed, so a chain may send up to 11 requests.
constexpr int kMaxRedirects = 10;

// Follows redirects the way HTTP clients do: 301, 302 and 303 continue as
// GET without a body (HEAD stays HEAD), so a POST, PUT or DELETE is never
// repeated at another address; 307 and 308 repeat the same method and body.
// The bearer token goes only to the origin it was meant for.
Reply perform(const std::string& method, const std::string& url, const std::string& token, const Json& body,
              std::chrono::milliseconds timeout) {
  curl_init_once();
  Reply reply;
  // Checked before anything is sent, since the token is pasted into a header line: a line break in
  // it would start another header.
  if (!is_header_safe(token)) {
    reply.error = "invalid Authorization header value";
    return reply;
  }
  auto parsed = parse_url(url);
  if (!parsed) {
    reply.error = parsed.error();
    return reply;
  }
  const std::string origin = origin_of(parsed->get());
  // One deadline covers all hops. With a 30 s timeout and a first hop of 12 s, the second gets at
  // most 18 s.
  const auto deadline = std::chrono::steady_clock::now() + timeout;

  std::string hop_method = method;
  std::optional<std::string> payload;
  // Only a null body means no payload; an empty object is sent as "{}". The replace handler
  // substitutes invalid UTF-8, where the default would throw.
  if (!body.is_null()) payload = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  UrlHandle target = std::move(*parsed);
  for (int redirects = 0;; ++redirects) {
    // The cast drops fractions, so less than a whole millisecond left counts as timed out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      reply = Reply{};
      reply.error = "Operation timed out after " + std::to_string(timeout.count()) + " milliseconds";
      return reply;
    }
    // Compared with the first URL, not the previous hop. In a chain A, B, A the token is sent,
    // withheld, then sent again.
    const bool same_origin = origin_of(target.get()) == origin;
    reply = perform_once(target.get(), hop_method, same_origin ? token : std::string(), payload ? &*payload : nullptr,
                         left);
    if (!reply.ok) return reply;
    const long s = reply.status;
    const bool redirect = s == 301 || s == 302 || s == 303 || s == 307 || s == 308;
    if (!redirect || reply.location.empty()) return reply;
    // Tested after the reply arrived: the tenth redirect is still followed, and only an eleventh
    // fails.
    if (redirects == kMaxRedirects) {
      // Starts afresh so the error does not carry the status, body or location of the last
      // redirect.
      reply = Reply{};
      reply.error = "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed";
      return reply;
    }
    auto next = parse_url(reply.location);
    if (!next) {
      reply = Reply{};
      reply.error = "redirect to an invalid URL: " + next.error();
      return reply;
    }
    target = std::move(*next);
    // A POST answered with 302 goes on as GET, and dropping the payload also drops its
    // Content-Type. After 307 or 308 both method and payload stay as they are.
    if (s != 307 && s != 308) {
      if (hop_method != "HEAD") hop_method = "GET";
      payload.reset();
    }
  }
}

}  // namespace

// Built on the first call, which C++ makes safe among threads. Token lookups and transfers share
// its fixed number of threads; further work queues until one is free.
asio::thread_pool& platform_pool() {
  // Never destroyed: detached control requests may still hold work at exit.
  static auto* pool = new asio::thread_pool(kPlatformThreads);
  return *pool;
}

// "host", "host/" and "host/api/v1/" all become "host/api/v1", so applying it twice changes
// nothing. Trailing slashes must go first, or the suffix test would miss the last form.
std::string normalize_base(std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string out(base);
  if (!base.ends_with("/api/v1")) out += "/api/v1";
  return out;
}

// Refuses an empty name, spaces and line breaks, which would garble the request line. Case is not
// changed: "get" passes and goes out as written.
bool is_valid_method(std::string_view method) {
  if (method.empty()) return false;
  for (unsigned char c : method) {
    if (!is_tchar(c)) return false;
  }
  return true;
}

// Gives "404 Not Found"; a code not listed, such as 299, gives "299 <unknown status code>".
std::string status_text(long status) {
  const char* reason = nullptr;
  switch (status) {
    case 100:
      reason = "Continue";
      break;
    case 101:
      reason = "Switching Protocols";
      break;
    case 102:
      reason = "Processing";
      break;
    case 200:
      reason = "OK";
      break;
    case 201:
      reason = "Created";
      break;
    case 202:
      reason = "Accepted";
      break;
    case 203:
      reason = "Non Authoritative Information";
      break;
    case 204:
      reason = "No Content";
      break;
    case 205:
      reason = "Reset Content";
      break;
    case 206:
      reason = "Partial Content";
      break;
    case 207:
      reason = "Multi-Status";
      break;
    case 208:
      reason = "Already Reported";
      break;
    case 226:
      reason = "IM Used";
      break;
    case 300:
      reason = "Multiple Choices";
      break;
    case 301:
      reason = "Moved Permanently";
      break;
    case 302:
      reason = "Found";
      break;
    case 303:
      reason = "See Other";
      break;
    case 304:
      reason = "Not Modified";
      break;
    case 305:
      reason = "Use Proxy";
      break;
    case 307:
      reason = "Temporary Redirect";
      break;
    case 308:
      reason = "Permanent Redirect";
      break;
    case 400:
      reason = "Bad Request";
      break;
    case 401:
      reason = "Unauthorized";
      break;
    case 402:
      reason = "Payment Required";
      break;
    case 403:
      reason = "Forbidden";
      break;
    case 404:
      reason = "Not Found";
      break;
    case 405:
      reason = "Method Not Allowed";
      break;
    case 406:
      reason = "Not Acceptable";
      break;
    case 407:
      reason = "Proxy Authentication Required";
      break;
    case 408:
      reason = "Request Timeout";
      break;
    case 409:
      reason = "Conflict";
      break;
    case 410:
      reason = "Gone";
      break;
    case 411:
      reason = "Length Required";
      break;
    case 412:
      reason = "Precondition Failed";
      break;
    case 413:
      reason = "Payload Too Large";
      break;
    case 414:
      reason = "URI Too Long";
      break;
    case 415:
      reason = "Unsupported Media Type";
      break;
    case 416:
      reason = "Range Not Satisfiable";
      break;
    case 417:
      reason = "Expectation Failed";
      break;
    case 418:
      reason = "I'm a teapot";
      break;
    case 421:
      reason = "Misdirected Request";
      break;
    case 422:
      reason = "Unprocessable Entity";
      break;
    case 423:
      reason = "Locked";
      break;
    case 424:
      reason = "Failed Dependency";
      break;
    case 426:
      reason = "Upgrade Required";
      break;
    case 428:
      reason = "Precondition Required";
      break;
    case 429:
      reason = "Too Many Requests";
      break;
    case 431:
      reason = "Request Header Fields Too Large";
      break;
    case 451:
      reason = "Unavailable For Legal Reasons";
      break;
    case 500:
      reason = "Internal Server Error";
      break;
    case 501:
      reason = "Not Implemented";
      break;
    case 502:
      reason = "Bad Gateway";
      break;
    case 503:
      reason = "Service Unavailable";
      break;
    case 504:
      reason = "Gateway Timeout";
      break;
    case 505:
      reason = "HTTP Version Not Supported";
      break;
    case 506:
      reason = "Variant Also Negotiates";
      break;
    case 507:
      reason = "Insufficient Storage";
      break;
    case 508:
      reason = "Loop Detected";
      break;
    case 510:
      reason = "Not Extended";
      break;
    case 511:
      reason = "Network Authentication Required";
      break;
    default:
      reason = "<unknown status code>";
      break;
  }
  return std::to_string(status) + " " + reason;
}

// Parameters are taken by value because the coroutine can be suspended after the caller's own
// objects are gone. A token in the context is used as it is; otherwise a token source is asked, on
// the pool because it may block.
asio::awaitable<std::expected<Json, std::string>> http(registry::CommandCtx ctx, std::string method, std::string path,
                                                       Json body) {
  const std::string base = normalize_base(ctx.api_base.empty() ? std::string_view(kDefaultBase) : ctx.api_base);

  std::string token = ctx.token;
  if (token.empty()) {
    registry::TokenSource source = ctx.token_source ? ctx.token_source : registry::token_source();
    if (!source) co_return std::unexpected(std::string("token 任务失败: no token source is configured"));
    std::expected<std::string, std::string> got;
    std::string task_failure;
    try {
      // Kept in a named local as run_blocking's note requires, and capturing copies so the pool
      // thread does not refer to this frame.
      auto acquire = [source, base] { return source("cli", base); };
      got = co_await run_blocking(std::move(acquire));
    } catch (const std::exception& e) {
      task_failure = e.what();
    } catch (...) {
      task_failure = "task failed";
    }
    if (!task_failure.empty()) co_return std::unexpected("token 任务失败: " + task_failure);
    // An error returned by the source is passed on unchanged; only a thrown one gets the prefix
    // above.
    if (!got) co_return std::unexpected(got.error());
    token = std::move(*got);
  }

  // Leading slashes go so that exactly one separates base and path: "//jobs" and "jobs" give the
  // same URL.
  std::string_view rel = path;
  while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
  const std::string url = base + "/" + std::string(rel);

  if (!is_valid_method(method)) co_return std::unexpected("非法 HTTP method: " + method);

  Reply reply;
  try {
    // body can be moved because it is not read again here; url is copied because the error message
    // below needs it.
    auto send = [method, url, token, body = std::move(body), timeout = ctx.platform_timeout] {
      return perform(method, url, token, body, timeout);
    };
    reply = co_await run_blocking(std::move(send));
  } catch (const std::exception& e) {
    reply.ok = false;
    reply.error = e.what();
  }
  // Only failures without a usable response end here; a 404 or 500 goes on to be decoded.
  if (!reply.ok) co_return std::unexpected("HTTP 失败 [" + url + "]: " + reply.error);

  const std::string text = decode_body_text(reply.body, reply.content_type);
  auto parsed = json_read::parse(text);
  // Text that is not valid JSON, empty text included, is wrapped as {"raw": text}, so callers get
  // a JSON value either way.
  Json value = parsed.value ? std::move(*parsed.value) : Json{{"raw", text}};
  // Anything outside 200 to 299 is an error carrying the decoded body, including a redirect status
  // that came without a target: a 404 reads "HTTP 404 Not Found: {...}".
  if (reply.status >= 200 && reply.status <= 299) co_return value;
  co_return std::unexpected("HTTP " + status_text(reply.status) + ": " +
                            value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace pelkor_cmd::engine::api_http
