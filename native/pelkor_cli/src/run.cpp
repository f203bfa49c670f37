/*
 * Carries out one parsed command line and returns its exit code: signing in and out, showing the
 * session, printing a token, calling the platform API, and driving the running console through its
 * local control port. Control goes from main_with to run and on to one command, which writes
 * results and errors to separate streams. The commands share a session store that other processes
 * also change. They therefore take tokens from valid_token, and pass one the platform rejected to
 * renew_rejected; both allow for a refresh token that another process has already spent.
 */
#include "pelkor_cli/run.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "pelkor_cli/format.hpp"
#include "pelkor_cli/http.hpp"
#include "pelkor_cmd/engine/api_http.hpp"
#include "pelkor_cmd/paths.hpp"
#include "pelkor_session/ipc.hpp"
#include "pelkor_session/lock.hpp"
#include "pelkor_session/refresh.hpp"
#include "pelkor_session/store.hpp"
#include "prompt.hpp"

#ifndef PELKOR_CLI_VERSION
#define PELKOR_CLI_VERSION "0.0.0"
#endif
#ifndef PELKOR_CLI_DEFAULT_API_BASE
// The last resort of resolve_api_base; a build may define its own value.
#define PELKOR_CLI_DEFAULT_API_BASE "http://127.0.0.1:4200/api/v1"
#endif

namespace pelkor_cli {

namespace {

using pelkor_session::Session;
using pelkor_session::SessionError;
namespace store = pelkor_session::store;
namespace refresh = pelkor_session::refresh;
namespace api_http = pelkor_cmd::engine::api_http;
using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// The console's own texts for a refused sign-in and a missing product grant.
constexpr const char* kLoginFailed = "登录失败，请检查公司名称、用户名和密码";
constexpr const char* kNotAuthorised = "当前账号未获授权使用此应用，请联系管理员单独授权。";
constexpr const char* kNoConsole = "桌面端控制台未运行";
// How long to wait for the process that won a renewal race to store its
// result: its write may queue behind the lock for up to 5 s.
constexpr auto kAdoptWait = std::chrono::milliseconds(5500);
constexpr auto kAdoptPoll = std::chrono::milliseconds(100);

// Writing by length keeps NUL bytes in an answer, and the flush keeps results and errors in order
// when both streams go to the same place.
void print(std::FILE* f, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

int fail(Streams io, const std::string& message, int code = kExitFailure) {
  print(io.err, "pelkor: " + message + "\n");
  return code;
}

// Adds the sign-in hint only for errors that a new sign-in would cure; a busy lock or a network
// failure gets its message alone.
int fail_session(Streams io, const SessionError& e) {
  int code = exit_code_of(e);
  std::string text = "pelkor: " + e.display() + "\n";
  if (code == kExitSignedOut) text += "运行 pelkor login 登录\n";
  print(io.err, text);
  return code;
}

// Goes by the start of the error text: "refresh HTTP 401 Unauthorized" matches, "refresh HTTP 503
// Service Unavailable" does not. If that wording changes, both the signed-out exit code and the
// handling of renewal races stop working.
bool refused(const SessionError& e) {
  return e.kind() == SessionError::Kind::RefreshFailed && e.text().starts_with("refresh HTTP 401");
}

// Header values may not carry control characters (no header splitting from
// a tampered session file).
bool header_safe(std::string_view v) {
  // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
  // and fail the test against 0x20.
  for (unsigned char c : v) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Parses without exceptions, so a body that is not a JSON object simply gives an empty string and
// the caller falls back to its own text. A non-empty "message" wins over "error":
// {"message":"","error":"denied"} gives "denied".
std::string message_of(const std::string& body) {
  auto v = Json::parse(body, nullptr, false);
  if (v.is_object()) {
    for (const char* key : {"message", "error"}) {
      if (auto it = v.find(key); it != v.end() && it->is_string() && !it->get<std::string>().empty()) {
        return it->get<std::string>();
      }
    }
  }
  return {};
}

// Waits until the stored refresh token is no longer `spent`; false when the
// session disappears or nothing changes in time.
bool wait_for_other_renewal(const std::string& spent) {
  // The steady clock keeps the wait at its full length even if the system time is changed
  // meanwhile.
  auto deadline = std::chrono::steady_clock::now() + kAdoptWait;
  while (std::chrono::steady_clock::now() < deadline) {
    auto s = store::read();
    if (!s) return false;
    if (s->refresh_token != spent) return true;
    std::this_thread::sleep_for(kAdoptPoll);
  }
  return false;
}

std::optional<std::string> read_text_file(const std::filesystem::path& p) {
  // Only a file that cannot be opened gives nullopt; an empty file gives an empty string, which
  // the callers must reject themselves.
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- commands ----

int cmd_login(const Invocation& inv, Streams io, const std::string& base) {
  std::string company = inv.company.value_or("");
  std::string user = inv.user.value_or("");
  std::string password;

  // The terminal is opened only if something is missing from the flags, so a script that gives all
  // three runs without one.
  if (!inv.company || !inv.user || !inv.password_stdin) {
    auto tty = prompt::Terminal::open();
    if (!tty) {
      return fail(io, tty.error() + ";非交互使用时请给出 --company、--user 和 --password-stdin", kExitUsage);
    }
    auto ask = [&](const char* label, std::string& into, bool echo) -> std::optional<int> {
      // A value already given by flag skips the loop, and an empty answer asks again. Visible
      // answers are trimmed, so " demo " becomes "demo" and a line of blanks is asked for once
      // more. The password is taken as typed, because spaces may belong to it.
      while (into.empty()) {
        auto answer = tty->ask(label, echo);
        if (!answer) return fail(io, answer.error());
        into = *answer;
        if (echo) {
          auto b = into.find_first_not_of(" \t");
          auto e = into.find_last_not_of(" \t");
          into = b == std::string::npos ? "" : into.substr(b, e - b + 1);
        }
      }
      return std::nullopt;
    };
    if (auto r = ask("公司名称: ", company, true)) return *r;
    if (auto r = ask("用户名: ", user, true)) return *r;
    if (!inv.password_stdin) {
      if (auto r = ask("密码: ", password, false)) return *r;
    }
  }
  if (inv.password_stdin) {
    auto secret = prompt::read_stdin_secret();
    if (!secret) return fail(io, secret.error());
    password = std::move(*secret);
  }
  if (password.empty()) return fail(io, "密码为空", kExitUsage);

  Json body = {{"companyName", company}, {"username", user}, {"password", password}, {"productId", kProductId}};
  http::Request req;
  req.method = "POST";
  req.url = base + "/auth/headless-login";
  req.headers = {"Content-Type: application/json", "Accept: application/json"};
  // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
  // would throw.
  req.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  req.timeout = std::chrono::seconds(30);
  auto reply = http::send(req);
  // The password is not needed any more; do not keep copies around.
  std::fill(password.begin(), password.end(), '\0');
  std::fill(req.body->begin(), req.body->end(), '\0');
  if (!reply) return fail(io, "HTTP 失败 [" + req.url + "]: " + reply.error());
  if (reply->status < 200 || reply->status > 299) {
    std::string msg = message_of(reply->body);
    return fail(io, msg.empty() ? kLoginFailed : msg);
  }

  auto answer = Json::parse(reply->body, nullptr, false);
  // Gives nullopt for a missing key and also for a value of another type, so a null org_id counts
  // as absent instead of throwing.
  auto str = [&](const char* key) -> std::optional<std::string> {
    if (!answer.is_object()) return std::nullopt;
    auto it = answer.find(key);
    if (it == answer.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto access = str("access_token");
  if (!access || access->empty()) return fail(io, "登录响应无 access_token");

  std::vector<std::string> scopes;
  // A missing scopes list, or one that is not an array, leaves scopes empty, and the grant check
  // below then refuses the sign-in.
  if (auto it = answer.find("scopes"); it != answer.end() && it->is_array()) {
    for (const auto& s : *it) {
      if (s.is_string()) scopes.push_back(s.get<std::string>());
    }
  }
  // The same product check as the console's sign-in: a session the console
  // would refuse is not stored for it either.
  std::string grant = std::string("launcher:") + kProductId + ":read";
  // Either scope is enough: administrators pass without the product's own grant.
  if (std::find(scopes.begin(), scopes.end(), "platform:admin") == scopes.end() &&
      std::find(scopes.begin(), scopes.end(), grant) == scopes.end()) {
    return fail(io, kNotAuthorised);
  }

  // Used when the answer gives no integer lifetime. The value is in seconds while the stored
  // expiry is in milliseconds, so 3600 puts the expiry 3600000 ms from now.
  std::int64_t expires_in = 3600;
  if (auto it = answer.find("expires_in"); it != answer.end() && it->is_number_integer()) {
    expires_in = it->get<std::int64_t>();
  }
  pelkor_session::ipc::WriteCredentialArgs args;
  args.access_token = *access;
  args.refresh_token = str("refresh_token").value_or("");
  if (auto id = str("id_token"); id && !id->empty()) args.id_token = *id;
  args.expires_at = pelkor_session::now_ms() + expires_in * 1000;
  args.org_id = str("org_id");
  args.user_key = console_user_key(*access, args.org_id.value_or(""));
  args.scopes = std::move(scopes);
  args.updated_by = kWriterLabel;
  // Unguarded, as a fresh sign-in in the console: it always reaches the
  // store (still under the lock and the no-regression rule) and clears the
  // logout marker.
  if (auto w = pelkor_session::ipc::write_session_credential(args, std::nullopt); !w) return fail(io, w.error());

  // Reads the session back so that the printed status shows what the store now holds, not what was
  // handed to it.
  auto stored = store::read();
  if (!stored) return fail(io, "会话写入后读不到会话文件");
  if (inv.json) {
    print(io.out, json_line(status_json(stored, false, pelkor_session::now_ms())));
  } else {
    print(io.out, status_text(*stored, pelkor_session::now_ms()));
  }
  return kExitOk;
}

// The order matters: the session is read before it is cleared because the request needs its
// tokens, and it is cleared before the request so that an unreachable platform cannot keep the
// user signed in here. Without a stored session the clearing still runs, nothing is sent, and the
// command succeeds.
int cmd_logout(const Invocation& inv, Streams io, const std::string& base) {
  auto stored = store::read();
  if (auto r = pelkor_session::ipc::clear_session_credential(); !r) return fail(io, r.error());
  if (stored) {
    // Tell the platform which session ended, so its tokens stop working
    // there too; a failure changes nothing locally.
    http::Request req;
    req.method = "POST";
    req.url = base + "/auth/logout";
    req.headers = {"Content-Type: application/json"};
    // A token with control characters is left out of the headers; the request still goes, carrying
    // the refresh token in its body.
    if (header_safe(stored->access_token)) req.headers.push_back("Authorization: Bearer " + stored->access_token);
    req.body = Json{{"refreshToken", stored->refresh_token}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    req.timeout = std::chrono::seconds(10);
    req.connect_timeout = std::chrono::seconds(5);
    (void)http::send(req);
  }
  if (inv.json) {
    print(io.out, json_line(status_json(std::nullopt, true, pelkor_session::now_ms())));
  } else {
    print(io.out, "已退出登录\n");
  }
  return kExitOk;
}

// Looks at local state only and neither contacts the platform nor renews anything. The exit code
// tells signed in from signed out in both output forms, but the signed-out text goes to the error
// stream while JSON always goes to standard output.
int cmd_status(const Invocation& inv, Streams io) {
  auto s = store::read();
  bool marker = !s && store::logout_marker_exists();
  std::int64_t now = pelkor_session::now_ms();
  if (inv.json) {
    print(io.out, json_line(status_json(s, marker, now)));
  } else if (s) {
    print(io.out, status_text(*s, now));
  } else {
    print(io.err, signed_out_text(marker));
  }
  return s ? kExitOk : kExitSignedOut;
}

int cmd_token(const Invocation& inv, Streams io, const std::string& base) {
  auto token = valid_token(base);
  if (!token) return fail_session(io, token.error());
  if (inv.json) {
    OJson out;
    out["accessToken"] = *token;
    auto s = store::read();
    // This is a second read of the store, and another process may have replaced the session since
    // the token was fetched. The expiry is added only if it belongs to the token being printed.
    if (s && s->access_token == *token) out["expiresAt"] = s->expires_at;
    print(io.out, json_line(out));
  } else {
    print(io.out, *token + "\n");
  }
  return kExitOk;
}

int cmd_api(const Invocation& inv, Streams io, const std::string& base) {
  if (!api_http::is_valid_method(inv.method)) return fail(io, "非法 HTTP method: " + inv.method, kExitUsage);

  // The body is settled before a token is fetched, so an unreadable file or bad JSON ends the
  // command without any network traffic or renewal.
  std::optional<std::string> body;
  if (inv.data) body = inv.data->dump(-1, ' ', false, Json::error_handler_t::replace);
  if (inv.data_file) {
    std::optional<std::string> text;
    if (*inv.data_file == "-") {
      std::ostringstream s;
      s << std::cin.rdbuf();
      text = s.str();
    } else {
      text = read_text_file(*inv.data_file);
    }
    if (!text) return fail(io, "读取 " + *inv.data_file + " 失败: " + std::strerror(errno));
    auto v = Json::parse(*text, nullptr, false);
    if (v.is_discarded()) return fail(io, *inv.data_file + " 不是合法的 JSON", kExitUsage);
    // The file is sent as parsed and written out again: whitespace between tokens is gone and
    // object keys come out sorted.
    body = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  auto token = valid_token(base);
  if (!token) return fail_session(io, token.error());

  std::string path = inv.path;
  // Drops all leading slashes so that the join below adds exactly one: "/users/me" and "users/me"
  // give the same URL. For a path made only of slashes the search returns npos, and the erase
  // empties it.
  path.erase(0, path.find_first_not_of('/'));
  std::string url = base + "/" + path;
  std::optional<std::string> org;
  // Read after valid_token, which may have replaced the stored session. An id that is missing,
  // empty or has control characters means no organisation header.
  if (auto s = store::read(); s && s->org_id && !s->org_id->empty() && header_safe(*s->org_id)) org = s->org_id;

  // Builds a new request each time, so the retry after a 401 repeats the same method, URL, body
  // and organisation with only the token changed.
  auto call = [&](const std::string& bearer) {
    http::Request req;
    req.method = inv.method;
    req.url = url;
    req.headers = {"Accept: application/json"};
    if (header_safe(bearer)) req.headers.push_back("Authorization: Bearer " + bearer);
    if (org) req.headers.push_back("X-Enterprise-Id: " + *org);
    if (body) {
      req.headers.push_back("Content-Type: application/json");
      req.body = body;
    }
    return http::send(req);
  };

  auto reply = call(*token);
  // One renewal and one retry at most: a second 401 is reported below like any other failing
  // status.
  if (reply && reply->status == 401) {
    auto renewed = renew_rejected(base, *token);
    if (!renewed) return fail_session(io, renewed.error());
    reply = call(*renewed);
  }
  if (!reply) return fail(io, "HTTP 失败 [" + url + "]: " + reply.error());

  std::string text = api_http::decode_body_text(reply->body, reply->content_type);
  // The answer is printed whatever the status, so scripts can read error bodies too. A 404 with
  // {"message":"gone"} puts the body on standard output, then a line ending in ": gone" on the
  // error stream, and the command fails.
  print(io.out, answer_text(text, inv.json));
  if (reply->status < 200 || reply->status > 299) {
    std::string msg = message_of(text);
    return fail(io, "HTTP " + api_http::status_text(reply->status) + (msg.empty() ? "" : ": " + msg));
  }
  return kExitOk;
}

int cmd_console(const Invocation& inv, Streams io) {
  auto dir = pelkor_cmd::paths::runtime_dir();
  if (!dir) return fail(io, dir.error());
  std::string name = kDaemonName;
  auto port_text = read_text_file(*dir / (name + "-app.port"));
  auto token = read_text_file(*dir / (name + "-app.token"));
  // The emptiness test is needed because all_of is true for an empty range, which would let an
  // empty file through.
  auto all = [](const std::string& s, auto pred) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return pred(static_cast<unsigned char>(c)); });
  };
  long port = 0;
  // Five digits at most keeps strtol far from overflow; "99999" passes here and is refused by the
  // range check below. Nothing is trimmed, so a port file ending in a newline counts as unusable
  // and port stays 0.
  if (port_text && all(*port_text, [](unsigned char c) { return c >= '0' && c <= '9'; }) && port_text->size() <= 5) {
    port = std::strtol(port_text->c_str(), nullptr, 10);
  }
  // Exactly 64 lowercase hex digits; a trailing newline would make the size 65 and fail.
  bool token_ok = token && token->size() == 64 &&
                  all(*token, [](unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (port <= 0 || port > 65535 || !token_ok) {
    return fail(io, std::string(kNoConsole) + "(" + (*dir).string() + " 下没有可用的 control endpoint)");
  }

  Json request = {{"token", *token}};
  if (inv.command == Command::ConsoleEmit) {
    request["kind"] = "emit";
    request["target"] = inv.event;
    request["args"] = inv.payload;
  } else {
    request["kind"] = "invoke";
    request["target"] = "switch_panel";
    request["args"] = {{"panel", inv.panel}};
  }
  http::Request req;
  req.method = "POST";
  req.url = "http://127.0.0.1:" + std::to_string(port) + "/control";
  req.headers = {"Content-Type: application/json"};
  req.body = request.dump(-1, ' ', false, Json::error_handler_t::replace);
  req.timeout = std::chrono::seconds(10);
  req.connect_timeout = std::chrono::seconds(3);
  // Keeps this loopback request, which carries the control token, away from a proxy set in the
  // environment.
  req.direct = true;
  auto reply = http::send(req);
  if (!reply) return fail(io, std::string(kNoConsole) + "(无法连接 127.0.0.1:" + std::to_string(port) + ")");
  // This 401 is about the control token, not the login session, so no renewal is tried.
  if (reply->status == 401) return fail(io, std::string(kNoConsole) + "(control token 已失效)");
  // Only 200 is success here, unlike the platform calls, which accept the whole 2xx range.
  if (reply->status != 200) {
    std::string msg = message_of(reply->body);
    return fail(io, msg.empty() ? "控制台回答 HTTP " + api_http::status_text(reply->status) : msg);
  }
  if (inv.json) {
    print(io.out, answer_text(reply->body, true));
  } else if (inv.command == Command::ConsoleEmit) {
    print(io.out, "已发送事件 " + inv.event + "\n");
  } else {
    print(io.out, "已切换面板 " + inv.panel + "\n");
  }
  return kExitOk;
}

}  // namespace

// The flag wins over the environment, and the environment over the build default. An empty flag or
// variable counts as not set. Whichever is chosen is normalised, so callers can append
// "/auth/logout" and the like directly.
std::string resolve_api_base(const std::optional<std::string>& flag) {
  std::string base;
  if (flag && !flag->empty()) {
    base = *flag;
  } else if (const char* env = std::getenv(kApiBaseEnv); env != nullptr && *env != '\0') {
    base = env;
  } else {
    base = PELKOR_CLI_DEFAULT_API_BASE;
  }
  return api_http::normalize_base(base);
}

int exit_code_of(const SessionError& e) {
  if (e.kind() == SessionError::Kind::NoSession || refused(e)) return kExitSignedOut;
  return kExitFailure;
}

// A 401 on renewal can mean that another process spent the same refresh token first. The renew
// wrapper notes which token was sent; after a 401 this waits for the store to hold a different one
// and then asks again. If nothing changes in time the first error is returned, and the second
// attempt's result is final.
std::expected<std::string, SessionError> valid_token(const std::string& api_base) {
  std::string spent;
  auto renew = [&spent](const std::string& base, const Session& stored) {
    spent = stored.refresh_token;
    return refresh::refresh_via_core(base, stored);
  };
  auto token = refresh::get_valid_token(kWriterLabel, api_base, renew);
  if (token || !refused(token.error())) return token;
  if (!wait_for_other_renewal(spent)) return token;
  return refresh::get_valid_token(kWriterLabel, api_base, refresh::refresh_via_core);
}

// Replaces an access token that the platform answered with 401. The read, the renewal and the
// write happen under the session lock, so processes that honour the lock do not spend the same
// refresh token twice.
std::expected<std::string, SessionError> renew_rejected(const std::string& api_base, const std::string& used) {
  auto held = pelkor_session::lock::acquire_default();
  if (!held) {
    // Whoever holds the lock may be renewing already, so this rereads the store for a fresh token
    // other than the rejected one and reports busy if none shows up.
    for (int i = 0; i < refresh::kBusyRereads; ++i) {
      std::this_thread::sleep_for(refresh::kBusyRereadInterval);
      if (auto s = store::read(); s && s->access_token != used && pelkor_session::is_fresh(*s)) return s->access_token;
    }
    return std::unexpected(SessionError::refresh_busy());
  }
  auto stored = store::read();
  if (!stored) return std::unexpected(SessionError::no_session());
  // Another process replaced the token before the lock was gained; using its result saves spending
  // a refresh token.
  if (stored->access_token != used) return stored->access_token;

  auto renewed = refresh::refresh_via_core(api_base, *stored);
  if (!renewed) {
    SessionError e = SessionError::refresh_failed(renewed.error());
    // Only a 401 hints at a lost race; other failures go back at once.
    if (!refused(e)) return std::unexpected(e);
    // Someone without the lock (the console) may have spent it first.
    std::string spent = stored->refresh_token;
    // Must come before the wait: the other process may need this lock to store the very change
    // being waited for.
    held.reset();
    if (!wait_for_other_renewal(spent)) return std::unexpected(e);
    return refresh::get_valid_token(kWriterLabel, api_base, refresh::refresh_via_core);
  }
  // The platform refused a token whose stored expiry lay ahead, so that
  // expiry was wrong; the renewed record must still replace it, or the file
  // would keep a refresh token that was just spent.
  if (store::would_regress(*stored, *renewed)) renewed->expires_at = stored->expires_at + 1;
  // The lock taken at the top is still held and covers this write, so held must not be reset on
  // this path.
  if (auto w = store::write_unlocked(*renewed); !w) return std::unexpected(w.error());
  return renewed->access_token;
}

int run(const Invocation& inv, Streams io) {
  switch (inv.command) {
    case Command::Help:
      // An unknown topic shows the general help. The inner dereference relies on help for the
      // empty topic always existing.
      print(io.out, help_text(inv.help_topic).value_or(*help_text("")));
      return kExitOk;
    case Command::Version:
      if (inv.json) {
        print(io.out, json_line(OJson{{"version", PELKOR_CLI_VERSION}}));
      } else {
        print(io.out, std::string("pelkor ") + PELKOR_CLI_VERSION + "\n");
      }
      return kExitOk;
    case Command::Login:
      // The API base is resolved only for commands that contact the platform; status and the
      // console commands do without it.
      return cmd_login(inv, io, resolve_api_base(inv.api_base));
    case Command::Logout:
      return cmd_logout(inv, io, resolve_api_base(inv.api_base));
    case Command::Status:
      return cmd_status(inv, io);
    case Command::Token:
      return cmd_token(inv, io, resolve_api_base(inv.api_base));
    case Command::Api:
      return cmd_api(inv, io, resolve_api_base(inv.api_base));
    case Command::ConsoleEmit:
    case Command::ConsolePanel:
      return cmd_console(inv, io);
  }
  // Reached only if the command holds a value outside the cases above.
  return kExitFailure;
}

int main_with(std::span<const std::string> args, Streams io) {
  auto inv = parse_args(args);
  if (!inv) {
    // The hint follows the command that was misused: topic "console emit" gives "pelkor console
    // emit --help", an empty topic the general help.
    std::string hint = inv.error().topic.empty() ? "pelkor --help" : "pelkor " + inv.error().topic + " --help";
    print(io.err, "pelkor: " + inv.error().message + "\n运行 '" + hint + "' 查看用法。\n");
    return kExitUsage;
  }
  return run(*inv, io);
}

}  // namespace pelkor_cli
