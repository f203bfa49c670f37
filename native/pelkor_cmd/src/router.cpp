// The control route as plain values: request in, response out. The socket
// layer (server.cpp) only moves bytes.

#include <cctype>

#include "pelkor_cmd/daemon.hpp"
#include "pelkor_cmd/engine/api_http.hpp"

namespace pelkor_cmd::daemon {

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain; charset=utf-8";

HttpResponse text_reply(unsigned status, std::string body) { return HttpResponse{status, kText, std::move(body), {}}; }

HttpResponse json_reply(unsigned status, const Json& value) {
  // Strings that are not valid UTF-8 get U+FFFD here; with the default error handler dump would
  // throw instead and no reply would be made.
  return HttpResponse{status, kJson, value.dump(-1, ' ', false, Json::error_handler_t::replace), {}};
}

HttpResponse error_reply(unsigned status, const std::string& text) { return json_reply(status, Json{{"error", text}}); }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Judges a request by its head alone: a response ends it, nullopt lets it go on to handle_control.
// The order of the checks fixes which error wins, so a GET to a wrong path gets 404 and not 405.
std::optional<HttpResponse> route_head(std::string_view method, std::string_view target,
                                       std::optional<std::string_view> content_type,
                                       std::optional<std::uint64_t> content_length) {
  // With no `?`, find gives npos and substr keeps the whole target; `/control?x=1` is cut to
  // `/control`.
  std::string_view path = target.substr(0, target.find('?'));
  if (path != "/control") return HttpResponse{404, "", "", {}};
  if (method != "POST") return HttpResponse{405, "", "", {{"Allow", "POST"}}};
  if (!content_type || !is_json_content_type(*content_type)) {
    return text_reply(415, "Expected request with `Content-Type: application/json`");
  }
  // A body of exactly kMaxBodyBytes passes. An absent length passes too, so a reader of chunked
  // bodies has to enforce the limit itself while reading.
  if (content_length && *content_length > kMaxBodyBytes) return body_too_large();
  return std::nullopt;
}

HttpResponse body_too_large() { return text_reply(413, "Failed to buffer the request body: length limit exceeded"); }

HttpResponse bodies_over_budget() {
  auto r = text_reply(503, "Failed to buffer the request body: too many request bodies in flight");
  r.headers.emplace_back("Retry-After", "1");
  return r;
}

HttpResponse body_read_failed(std::string_view reason) {
  return text_reply(400, "Failed to buffer the request body: " + std::string(reason));
}

// The body is taken by value and lives in the coroutine frame, but state is only a reference, so
// the caller must keep it alive until the reply is ready.
boost::asio::awaitable<HttpResponse> handle_control(const DaemonState& state, std::string body) {
  auto decoded = decode_control_req(body);
  if (auto* err = std::get_if<DecodeError>(&decoded)) {
    if (err->kind == DecodeErrorKind::Syntax) {
      co_return text_reply(400, "Failed to parse the request body as JSON: " + err->detail);
    }
    co_return text_reply(422, "Failed to deserialize the JSON body into the target type: " + err->detail);
  }
  ControlReq req = std::move(std::get<ControlReq>(decoded));

  // Before anything else: a wrong token touches neither the store nor the handler.
  if (!token_equals(req.token, state.token)) co_return error_reply(401, "bad token");

  if (req.kind == "api") {
    // Copy and let go of the lock at once; it is never held across the call.
    std::optional<UserAuth> user = state.auth ? state.auth->read() : std::nullopt;
    if (!user) co_return error_reply(400, "桌面端未登录(无当前用户凭证)");
    registry::CommandCtx ctx;
    ctx.api_base = std::move(user->api_base);
    ctx.token = std::move(user->token);
    ctx.daemon = state.name;
    std::expected<Json, std::string> result;
    try {
      result = co_await engine::api_http::http(std::move(ctx), std::move(req.method), std::move(req.path),
                                               std::move(req.body));
    } catch (...) {
      // The exception's own text is dropped; the client sees only this fixed message, as a 400
      // like an error the call returns.
      result = std::unexpected(std::string("platform call failed"));
    }
    if (result) co_return json_reply(200, *result);
    co_return error_reply(400, result.error());
  }

  if (!state.handler) co_return error_reply(400, "no control handler");
  HandleResult result;
  bool failed = false;
  try {
    // The request fields are moved out, so req must not be read after this. The failed flag keeps
    // a throw (500) apart from an error the handler returns (400).
    result = co_await state.handler->handle(std::move(req.kind), std::move(req.target), std::move(req.args));
  } catch (...) {
    failed = true;
  }
  if (failed) co_return error_reply(500, "control handler failed");
  if (result) co_return json_reply(200, *result);
  co_return error_reply(400, result.error());
}

// Runs a request that is already whole in memory through the same two steps. Passing the real body
// size as the length means the size limit always applies here.
boost::asio::awaitable<HttpResponse> route(const DaemonState& state, HttpRequest request) {
  std::optional<std::string_view> content_type;
  for (const auto& [name, value] : request.headers) {
    if (iequals(name, "content-type")) {
      content_type = value;
      // The first Content-Type header counts; later duplicates are ignored.
      break;
    }
  }
  if (auto early = route_head(request.method, request.target, content_type, request.body.size())) co_return *early;
  co_return co_await handle_control(state, std::move(request.body));
}

}  // namespace pelkor_cmd::daemon
