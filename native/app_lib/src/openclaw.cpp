/*
 * Installs and connects the agent runtime: it downloads a package, checks its digest, writes its
 * files, obtains a gateway token and waits for the gateway's port. Runtime keeps the result
 * (endpoint, platform base, credentials, version) under mu_, and the refresh, skill and agent
 * methods work from that state once start has reached "running". Those methods copy what they need
 * under the lock and make their HTTP requests after releasing it, so status and endpoint stay
 * responsive. command_handler at the end decodes arguments and maps names to these methods.
 */
#include "app_lib/openclaw.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>

#include "pelkor_session/store.hpp"

namespace app_lib::openclaw {
namespace {

using runtime::CommandResult;
using runtime::Json;

// Limits a whole request including its body, so it also bounds the time a package download may
// take.
constexpr long kRequestTimeoutSec = 60;
// Applies to each resolved address separately: a host with two addresses that both stay silent can
// take 10 seconds.
constexpr int kGatewayWaitMs = 5000;

struct HttpAnswer {
  long status = 0;
  std::string body;
};

using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// libcurl may deliver a body in many pieces, so they are appended; returning a count other than
// size * n would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// libcurl passes the total before the amount done, while Progress takes them the other way round.
// The total is 0 while the length is unknown, and a non-zero return would abort the transfer.
int on_progress(void* p, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* cb = static_cast<Progress*>(p);
  if (cb && *cb) (*cb)(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
  return 0;
}

// One request with the user's bearer token and enterprise header.
std::expected<HttpAnswer, std::string> http(const std::string& method, const std::string& url, const std::string& jwt,
                                            const std::optional<std::string>& enterprise_id, Progress progress = {}) {
  // An answer with an error status such as 404 still counts as success here; callers check status
  // themselves. The error branch is for requests that got no complete answer.
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected(std::string("curl 初始化失败"));
  HttpAnswer answer;
  curl_slist* headers = nullptr;
  // An empty token sends no Authorization header at all, which is how a command without a jwt
  // argument goes out.
  if (!jwt.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + jwt).c_str());
  if (enterprise_id && !enterprise_id->empty())
    headers = curl_slist_append(headers, ("X-Enterprise-Id: " + *enterprise_id).c_str());
  if (method == "POST") {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    // Setting the post fields is what makes this a POST. libcurl keeps the pointer without
    // copying, which a string literal outlives.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "{}");
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestTimeoutSec);
  // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a process with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The url can come from a manifest, so schemes other than these two end in an error.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // The callback receives a pointer to the local progress object, which stays valid because the
  // transfer finishes inside curl_easy_perform. Without a callback libcurl's progress reporting
  // stays off.
  if (progress) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  }
  CURLcode rc = curl_easy_perform(curl);
  // The status has to be read before the handle is cleaned up, and the header list must live until
  // the transfer is over because libcurl does not copy it.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc == CURLE_COULDNT_CONNECT) {
    return std::unexpected("连接平台失败: connection refused (" + url + ")");
  }
  if (rc != CURLE_OK) return std::unexpected(std::string("请求平台失败: ") + curl_easy_strerror(rc));
  return answer;
}

// Keeps at most 200 bytes of the body so a long error page does not fill the message. A 500 with
// an empty body gives just "HTTP 500".
std::string status_text(const HttpAnswer& a) {
  std::string body = a.body.substr(0, 200);
  return "HTTP " + std::to_string(a.status) + (a.status == 404 ? " Not Found" : "") + (body.empty() ? "" : ": " + body);
}

// Leaves exactly one slash at the seam when the path has at most one: base "b//" with path "x"
// gives "b/x". A path that is already an http or https URL is returned unchanged and the base is
// ignored.
std::string join_url(const std::string& base, const std::string& path) {
  if (path.starts_with("http://") || path.starts_with("https://")) return path;
  std::string b = base;
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b + (path.starts_with("/") ? "" : "/") + path;
}

// Compares whole path components, so "a/../b" is refused while "a..b" is an ordinary name.
bool safe_name(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  std::filesystem::path p(name);
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// Skips blanks and NULs in front of the number and stops at the first one after a non-zero value:
// "0000644 " gives 6*64 + 4*8 + 4 = 420. Another character gives UINT64_MAX as the mark of a
// malformed field.
std::uint64_t octal(std::string_view field) {
  std::uint64_t v = 0;
  for (char c : field) {
    if (c == '\0' || c == ' ') {
      if (v) break;
      continue;
    }
    if (c < '0' || c > '7') return UINT64_MAX;
    v = v * 8 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// Waits until the gateway's port accepts a TCP connection.
std::expected<void, std::string> wait_for_gateway(const std::string& url) {
  // This only probes the port: the socket is closed right after connecting, and no WebSocket
  // handshake takes place.
  auto hp = ws_host_port(url);
  if (!hp) return std::unexpected(hp.error());
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (int rc = getaddrinfo(hp->first.c_str(), std::to_string(hp->second).c_str(), &hints, &res); rc != 0)
    return std::unexpected(std::string("解析 gateway 地址失败: ") + gai_strerror(rc));
  std::string last = "connection refused";
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    // Non-blocking, so connect returns at once and the poll below bounds the wait instead of the
    // system's much longer connect timeout.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    bool ok = rc == 0;
    if (!ok && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      // A socket becomes writable on failure as well as on success, so SO_ERROR is read to tell
      // the two apart.
      if (::poll(&p, 1, kGatewayWaitMs) == 1) {
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        ok = err == 0;
        if (!ok) last = std::strerror(err);
      } else {
        last = "timed out";
      }
    } else if (!ok) {
      last = std::strerror(errno);
    }
    ::close(fd);
    // One accepting address is enough; the others are not tried. The address list is freed on this
    // exit and on the one after the loop.
    if (ok) {
      freeaddrinfo(res);
      return {};
    }
  }
  freeaddrinfo(res);
  return std::unexpected("gateway 未接受连接: " + last);
}

}  // namespace

std::optional<Settings> settings_from_env() {
  const char* gw = std::getenv(kGatewayEnv);
  // An empty variable counts as unset, here and for the directories below. The install folder
  // comes from its own variable first, then HOME, then the system's temporary directory.
  if (!gw || !*gw) return std::nullopt;
  Settings s;
  s.gateway_url = gw;
  if (const char* dir = std::getenv(kInstallDirEnv); dir && *dir) {
    s.install_root = dir;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    s.install_root = std::filesystem::path(home) / ".pelkor" / "openclaw";
  } else {
    s.install_root = std::filesystem::temp_directory_path() / "pelkor-openclaw";
  }
  return s;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Two digits per byte, high half first: 0xaf becomes "af", and the 32-byte digest 64 characters.
  // Callers compare this text exactly, so the manifest's digest must be lower case too.
  for (unsigned int i = 0; i < len; i++) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

std::expected<std::vector<TarEntry>, std::string> read_ustar(std::string_view bytes) {
  std::vector<TarEntry> out;
  std::size_t at = 0;
  // Leaving the loop means no zero block was found, so an empty input or an archive cut off
  // between two entries ends in the error at the bottom.
  while (at + 512 <= bytes.size()) {
    std::string_view h = bytes.substr(at, 512);
    if (h.find_first_not_of('\0') == std::string_view::npos) return out;  // end of archive
    std::uint64_t sum = 0;
    // The checksum field counts as eight spaces, since the sum was made before it was filled in.
    // The sum is at most 504*255 + 8*32 = 128776, so the UINT64_MAX of a malformed field cannot
    // match it.
    for (std::size_t i = 0; i < 512; i++) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
    if (octal(h.substr(148, 8)) != sum) return std::unexpected(std::string("安装包损坏: tar 头校验和不符"));
    // A name may fill its 100 bytes with no NUL at the end, so the length is bounded by the field.
    std::string name(h.substr(0, 100).data(), strnlen(h.substr(0, 100).data(), 100));
    // Longer paths are split over two fields: prefix "a/b" and name "c.txt" give "a/b/c.txt". The
    // joined name is what safe_name checks.
    if (h.substr(257, 5) == "ustar") {
      std::string prefix(h.substr(345, 155).data(), strnlen(h.substr(345, 155).data(), 155));
      if (!prefix.empty()) name = prefix + "/" + name;
    }
    std::uint64_t size = octal(h.substr(124, 12));
    if (size == UINT64_MAX) return std::unexpected(std::string("安装包损坏: tar 大小字段非法"));
    char type = h[156];
    at += 512;
    // Compared with what is left rather than by adding size to at, which could overflow for a huge
    // size field. The header block was complete, so at is not past the end and the subtraction
    // cannot wrap.
    if (size > bytes.size() - at) return std::unexpected(std::string("安装包损坏: 文件被截断"));
    // Type '0' and the older NUL are regular files. Folders ('5') are skipped, because start_steps
    // creates the parents of each file; links and other types are refused.
    if (type == '0' || type == '\0') {
      if (!safe_name(name)) return std::unexpected("安装包含非法路径: " + name);
      out.push_back({name, std::string(bytes.substr(at, size))});
    } else if (type != '5') {
      return std::unexpected("安装包含不支持的条目类型: " + name);
    }
    // Data is padded to whole blocks: 513 bytes advance by (513 + 511) / 512 * 512 = 1024, and an
    // empty file by 0.
    at += (size + 511) / 512 * 512;
  }
  return std::unexpected(std::string("安装包损坏: 缺少结尾"));
}

std::expected<std::pair<std::string, std::uint16_t>, std::string> ws_host_port(const std::string& url) {
  std::string rest;
  std::uint16_t port = 0;
  if (url.starts_with("ws://")) {
    rest = url.substr(5);
    port = 80;
  } else if (url.starts_with("wss://")) {
    rest = url.substr(6);
    port = 443;
  } else {
    return std::unexpected("gateway 地址必须是 ws:// 或 wss://: " + url);
  }
  std::string authority = rest.substr(0, rest.find('/'));
  std::string host = authority;
  // Taken when the last colon follows a bracket: "[::1]:8080" splits into "[::1]" and 8080.
  // Without a bracket find gives npos, which is not below colon, so "host:8080" goes to the next
  // branch, and a bare "[::1]" keeps the scheme's default port.
  if (auto colon = authority.rfind(':'); colon != std::string::npos && authority.find(']') < colon) {
    host = authority.substr(0, colon);
    // atoi gives 0 for missing or non-numeric text, so those fail the same range check as 70000.
    int p = std::atoi(authority.c_str() + colon + 1);
    if (p <= 0 || p > 65535) return std::unexpected("gateway 端口非法: " + url);
    port = static_cast<std::uint16_t>(p);
  } else if (auto c2 = authority.find(':'); c2 != std::string::npos && authority.front() != '[') {
    host = authority.substr(0, c2);
    int p = std::atoi(authority.c_str() + c2 + 1);
    if (p <= 0 || p > 65535) return std::unexpected("gateway 端口非法: " + url);
    port = static_cast<std::uint16_t>(p);
  }
  // The brackets belong to the URL syntax; getaddrinfo wants the bare IPv6 address.
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  if (host.empty()) return std::unexpected("gateway 地址缺少主机: " + url);
  return std::make_pair(host, port);
}

Json Runtime::status() const {
  std::lock_guard lock(mu_);
  return Json{{"status", status_}};
}

Json Runtime::endpoint() const {
  // endpoint_ is replaced as a whole under this lock, so a reader gets the old or the new token
  // with its matching url, not a mixture.
  std::lock_guard lock(mu_);
  return endpoint_ ? *endpoint_ : Json(nullptr);
}

void Runtime::set_status(std::string status) {
  std::lock_guard lock(mu_);
  status_ = std::move(status);
}

CommandResult Runtime::start(const std::string& jwt, const std::string& core_base,
                             const std::optional<std::string>& enterprise_id, const runtime::AppHandle& app) {
  // Held for the entire start, so a second caller waits, then finds "running" and returns without
  // another download. It is separate from mu_ so that status can report the phases meanwhile.
  // After a failure the next call begins again from the manifest.
  std::lock_guard one(start_mu_);
  if (status().value("status", "") == "running") return Json(nullptr);
  auto r = start_steps(jwt, core_base, enterprise_id, app);
  if (!r) {
    set_status("failed");
    std::cerr << "[openclaw] start failed: " << r.error() << std::endl;
    return std::unexpected(r.error());
  }
  // Set after start_steps has stored the endpoint, so whoever sees "running" also finds an
  // endpoint.
  set_status("running");
  return Json(nullptr);
}

std::expected<void, std::string> Runtime::start_steps(const std::string& jwt, const std::string& core_base,
                                                      const std::optional<std::string>& enterprise_id,
                                                      const runtime::AppHandle& app) {
  auto emit = [&](const char* phase, std::uint64_t done, std::uint64_t total) {
    (void)app.emit(kProgressEvent, Json{{"phase", phase}, {"downloaded", done}, {"total", total}});
  };
  // Each phase is stored for polling and sent as an event for the progress display. set_status
  // takes mu_ itself, so this method must not hold it while phases change.
  set_status("manifest");
  emit("manifest", 0, 0);
  auto m = http("GET", join_url(core_base, "/api/v1/quorin/agent/runtime/manifest"), jwt, enterprise_id);
  if (!m) return std::unexpected("拉取版本清单失败: " + m.error());
  if (m->status != 200) return std::unexpected("拉取版本清单失败: " + status_text(*m));
  // With exceptions off, invalid JSON gives a discarded value, which is_object rejects. A missing
  // key reads as null below and fails is_string.
  Json manifest = Json::parse(m->body, nullptr, false);
  if (!manifest.is_object() || !manifest.value("version", Json()).is_string() ||
      !manifest.value("url", Json()).is_string() || !manifest.value("sha256", Json()).is_string())
    return std::unexpected(std::string("版本清单格式不符"));
  // The prefix compared below ends in a slash, so a host name that merely begins with the
  // platform's does not match. A url without a scheme is joined to the platform base.
  const std::string package_path = manifest["url"];
  // The bearer token goes with the download: only to the platform itself.
  if (package_path.find("://") != std::string::npos && !package_path.starts_with(join_url(core_base, "/")))
    return std::unexpected("版本清单的 url 不在平台地址下: " + package_path);
  const std::string version = manifest["version"];
  const std::string want = manifest["sha256"];
  // Used for the progress display when the server sends no length; the digest, not this number,
  // decides whether the package is accepted.
  const std::uint64_t size = manifest.value("size", 0ULL);

  set_status("downloading");
  auto last = std::chrono::steady_clock::time_point{};
  emit("downloading", 0, size);
  auto pkg =
      http("GET", join_url(core_base, package_path), jwt, enterprise_id, [&](std::uint64_t done, std::uint64_t total) {
        auto now = std::chrono::steady_clock::now();
        // At most about one event per 100 ms, except that done == total gets through so the last
        // step is not swallowed.
        if (now - last < std::chrono::milliseconds(100) && done != total) return;
        last = now;
        emit("downloading", done, total ? total : size);
      });
  if (!pkg) return std::unexpected("下载 runtime 失败: " + pkg.error());
  if (pkg->status != 200) return std::unexpected("下载 runtime 失败: " + status_text(*pkg));
  emit("downloading", pkg->body.size(), pkg->body.size());

  // Nothing of the package is used before its digest matches the manifest's.
  set_status("verifying");
  emit("verifying", pkg->body.size(), pkg->body.size());
  const std::string got = sha256_hex(pkg->body);
  if (got != want) return std::unexpected("runtime 安装包校验失败: sha256 不符(期望 " + want + ",实际 " + got + ")");

  set_status("extracting");
  emit("extracting", pkg->body.size(), pkg->body.size());
  // The archive is read to its end before the first file is written, so a damaged one leaves
  // nothing in the install folder.
  auto entries = read_ustar(pkg->body);
  if (!entries) return std::unexpected(entries.error());
  std::error_code ec;
  const auto dir = settings_.install_root / version;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("创建 runtime 目录失败: " + ec.message());
  Json runtime_json;
  for (const auto& e : *entries) {
    auto target = dir / e.name;
    // An error here is not tested by itself: without the folder the file cannot be opened, and the
    // stream check after the write reports it.
    std::filesystem::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(e.data.data(), static_cast<std::streamsize>(e.data.size()));
    if (!out) return std::unexpected("写入 runtime 文件失败: " + target.string());
    // Matches by ending, so the file may sit in a subfolder of the archive; with several matches
    // the last one counts. Text that is not a JSON object fails the check after the loop.
    if (e.name.ends_with("runtime.json")) runtime_json = Json::parse(e.data, nullptr, false);
  }
  if (!runtime_json.is_object()) return std::unexpected(std::string("安装包缺少 runtime.json"));

  // Start for this user and organisation: a gateway token with their rights.
  auto s = http("POST", join_url(core_base, "/api/v1/quorin/agent/runtime/sessions"), jwt, enterprise_id);
  if (!s) return std::unexpected("启动 runtime 失败: " + s.error());
  if (s->status != 200) return std::unexpected("启动 runtime 失败: " + status_text(*s));
  Json session = Json::parse(s->body, nullptr, false);
  if (!session.is_object() || !session.value("token", Json()).is_string())
    return std::unexpected(std::string("启动 runtime 失败: 未返回 gateway token"));

  // The endpoint is published after the gateway accepts connections, so the page is not given an
  // address that refused it.
  if (auto w = wait_for_gateway(settings_.gateway_url); !w) return std::unexpected(w.error());
  emit("done", pkg->body.size(), pkg->body.size());
  // mu_ is not recursive and stays held until return, so set_status must not be called below this
  // line; start does it afterwards.
  std::lock_guard lock(mu_);
  core_base_ = core_base;
  jwt_ = jwt;
  enterprise_id_ = enterprise_id;
  version_ = runtime_json.value("version", version);
  endpoint_ = Json{{"ws_url", settings_.gateway_url}, {"token", session["token"]}, {"version", version_}};
  return {};
}

CommandResult Runtime::refresh(std::optional<std::string> jwt, std::optional<std::string> enterprise_id,
                               const runtime::AppHandle& app) {
  std::string base;
  {
    std::lock_guard lock(mu_);
    if (status_ != "running") return Json(nullptr);  // nothing started yet: the next start uses the new token
    base = core_base_;
    // Both values come from the session in this case, so an enterpriseId passed without a jwt is
    // replaced.
    if (!jwt) {
      // No arguments: the shared session holds the current credentials.
      auto session = pelkor_session::store::read();
      if (!session) return std::unexpected(std::string("共享会话不存在,无法刷新 runtime 凭证"));
      jwt = session->access_token;
      enterprise_id = session->org_id;
    }
    // Remembered for uninstall_skill, which gets no credentials of its own from the page.
    jwt_ = *jwt;
    enterprise_id_ = enterprise_id;
  }
  // Sent without holding mu_, so status and endpoint are answered while the platform is slow. If
  // it fails, endpoint_ keeps its former token and no event is sent.
  auto s = http("POST", join_url(base, "/api/v1/quorin/agent/runtime/sessions"), *jwt, enterprise_id);
  if (!s) return std::unexpected("刷新 runtime 凭证失败: " + s.error());
  if (s->status != 200) return std::unexpected("刷新 runtime 凭证失败: " + status_text(*s));
  Json session = Json::parse(s->body, nullptr, false);
  if (!session.is_object() || !session.value("token", Json()).is_string())
    return std::unexpected(std::string("刷新 runtime 凭证失败: 未返回 gateway token"));
  {
    std::lock_guard lock(mu_);
    endpoint_ = Json{{"ws_url", settings_.gateway_url}, {"token", session["token"]}, {"version", version_}};
  }
  // The runtime now runs with new rights: the page reconnects to the new endpoint.
  (void)app.emit(kRestartedEvent, nullptr);
  return Json(nullptr);
}

bool is_safe_slug(std::string_view slug) {
  // The slug becomes both a folder name and part of a request path, so it must not climb out of
  // the folder or need escaping. "pdf.tools-2" passes; ".x", "a..b", "a/b" and 65 letters do not.
  if (slug.empty() || slug.size() > 64 || slug.front() == '.' || slug.find("..") != std::string_view::npos)
    return false;
  for (char c : slug) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

CommandResult Runtime::install_skill(const std::string& slug, const std::string& jwt,
                                     const std::optional<std::string>& enterprise_id) {
  if (!is_safe_slug(slug)) return std::unexpected("技能标识不合法: " + slug);
  std::string base;
  std::filesystem::path dir;
  {
    // The base and folder are copied together, so the rest of the call works with one consistent
    // pair without the lock.
    std::lock_guard lock(mu_);
    if (status_ != "running") return std::unexpected(std::string("runtime 未启动,无法安装技能"));
    base = core_base_;
    dir = settings_.install_root / version_ / "skills" / slug;
  }
  const std::string skill_path = "/api/v1/market/openclaw/store/skills/" + slug;
  auto m = http("GET", join_url(base, skill_path + "/manifest"), jwt, enterprise_id);
  if (!m) return std::unexpected("获取技能清单失败: " + m.error());
  if (m->status != 200) return std::unexpected("获取技能清单失败: " + status_text(*m));
  Json manifest = Json::parse(m->body, nullptr, false);
  if (!manifest.is_object() || !manifest.value("url", Json()).is_string() ||
      !manifest.value("sha256", Json()).is_string())
    return std::unexpected(std::string("技能清单格式不符"));
  const std::string package_path = manifest["url"];
  // Stricter than the check in start_steps: an absolute URL is refused even under the platform's
  // address, so join_url puts the platform base in front.
  if (!package_path.starts_with("/")) return std::unexpected("技能包的 url 不在平台地址下: " + package_path);
  auto pkg = http("GET", join_url(base, package_path), jwt, enterprise_id);
  if (!pkg) return std::unexpected("下载技能包失败: " + pkg.error());
  if (pkg->status != 200) return std::unexpected("下载技能包失败: " + status_text(*pkg));
  const std::string want = manifest["sha256"];
  // Checked before the folder is created, so a package with the wrong digest leaves no trace on
  // disk.
  if (const std::string got = sha256_hex(pkg->body); got != want)
    return std::unexpected("技能包校验失败: sha256 不符(期望 " + want + ",实际 " + got + ")");

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("创建技能目录失败: " + ec.message());
  {
    // The package is stored as a single file, replacing that of an earlier install. The inner
    // block closes the stream, so the content is flushed before the runtime is told to load the
    // skill.
    std::ofstream out(dir / "skill.json", std::ios::binary | std::ios::trunc);
    out.write(pkg->body.data(), static_cast<std::streamsize>(pkg->body.size()));
    if (!out) return std::unexpected("写入技能文件失败: " + (dir / "skill.json").string());
  }
  auto loaded = http("POST", join_url(base, "/api/v1/quorin/agent/runtime/skills/" + slug), jwt, enterprise_id);
  if (!loaded) return std::unexpected("runtime 加载技能失败: " + loaded.error());
  if (loaded->status != 200) return std::unexpected("runtime 加载技能失败: " + status_text(*loaded));
  return Json(nullptr);
}

CommandResult Runtime::uninstall_skill(const std::string& slug) {
  if (!is_safe_slug(slug)) return std::unexpected("技能标识不合法: " + slug);
  std::string base, jwt;
  std::optional<std::string> org;
  std::filesystem::path dir;
  {
    std::lock_guard lock(mu_);
    // Before a successful start there is no base or version to work with, so the call succeeds
    // without removing anything.
    if (status_ != "running") return Json(nullptr);
    base = core_base_;
    jwt = jwt_;
    org = enterprise_id_;
    dir = settings_.install_root / version_ / "skills" / slug;
  }
  std::error_code ec;
  // A folder that is already gone is no error, so the command can be repeated when the request
  // below failed after the files were removed.
  std::filesystem::remove_all(dir, ec);
  auto r = http("POST", join_url(base, "/api/v1/quorin/agent/runtime/skills/" + slug + "/remove"), jwt, org);
  if (!r) return std::unexpected("runtime 卸载技能失败: " + r.error());
  if (r->status != 200) return std::unexpected("runtime 卸载技能失败: " + status_text(*r));
  return Json(nullptr);
}

CommandResult Runtime::resync_agents(const std::string& jwt, const std::optional<std::string>& enterprise_id) {
  std::string base;
  std::filesystem::path file;
  {
    std::lock_guard lock(mu_);
    if (status_ != "running") return Json(nullptr);
    base = core_base_;
    file = settings_.install_root / version_ / "agents.json";
  }
  auto r = http("GET", join_url(base, "/api/v1/market/openclaw/agents"), jwt, enterprise_id);
  if (!r) return std::unexpected("同步 Agent 失败: " + r.error());
  if (r->status != 200) return std::unexpected("同步 Agent 失败: " + status_text(*r));
  // Everything is checked before the file is opened for truncation, so a failed request or a
  // malformed answer leaves the previous agent list in place.
  Json listings = Json::parse(r->body, nullptr, false);
  if (!listings.is_array()) return std::unexpected(std::string("同步 Agent 失败: 答复格式不符"));
  Json added = Json::array();
  // Keeps the ids of entries marked installed: [{"id":"a","installed":true},{"id":"b"}] becomes
  // ["a"]. An empty answer writes an empty list, which clears the earlier one.
  for (const auto& l : listings)
    if (l.is_object() && l.value("installed", false)) added.push_back(l.value("id", std::string()));
  std::ofstream out(file, std::ios::trunc);
  out << added.dump(2) << '\n';
  if (!out) return std::unexpected("写入 Agent 列表失败: " + file.string());
  return Json(nullptr);
}

runtime::CommandHandler command_handler(std::shared_ptr<Runtime> rt) {
  // The closure holds a shared pointer, so the Runtime lives as long as some copy of the handler
  // does.
  return
      [rt](const std::string& name, const Json& args, const runtime::AppHandle& app) -> std::optional<CommandResult> {
        if (name == kGetStatus) return rt->status();
        if (name == kGetEndpoint) return rt->endpoint();
        if (name == kStart) {
          const std::string cmd = kStart;
          auto jwt = runtime::args::required_string(cmd, args, "jwt");
          if (!jwt) return CommandResult(std::unexpected(jwt.error()));
          auto base = runtime::args::required_string(cmd, args, "coreBaseUrl");
          if (!base) return CommandResult(std::unexpected(base.error()));
          auto org = runtime::args::optional_string(cmd, args, "enterpriseId");
          if (!org) return CommandResult(std::unexpected(org.error()));
          return rt->start(*jwt, *base, *org, app);
        }
        if (name == kRefreshJwt) {
          const std::string cmd = kRefreshJwt;
          // Two layers: the outer one fails on a mistyped argument, the inner one is empty when it
          // was left out. The inner one is handed to refresh, which then turns to the shared
          // session.
          auto jwt = runtime::args::optional_string(cmd, args, "jwt");
          if (!jwt) return CommandResult(std::unexpected(jwt.error()));
          auto org = runtime::args::optional_string(cmd, args, "enterpriseId");
          if (!org) return CommandResult(std::unexpected(org.error()));
          return rt->refresh(*jwt, *org, app);
        }
        if (name == kInstallSkill || name == kResyncAgents) {
          auto jwt = runtime::args::optional_string(name, args, "jwt");
          if (!jwt) return CommandResult(std::unexpected(jwt.error()));
          auto org = runtime::args::optional_string(name, args, "enterpriseId");
          if (!org) return CommandResult(std::unexpected(org.error()));
          // Returns before slug is decoded, because resync has none. A missing jwt becomes an
          // empty string here, and http then sends no bearer header.
          if (name == kResyncAgents) return rt->resync_agents(jwt->value_or(""), *org);
          auto slug = runtime::args::required_string(name, args, "slug");
          if (!slug) return CommandResult(std::unexpected(slug.error()));
          return rt->install_skill(*slug, jwt->value_or(""), *org);
        }
        if (name == kUninstallSkill) {
          auto slug = runtime::args::required_string(name, args, "slug");
          if (!slug) return CommandResult(std::unexpected(slug.error()));
          return rt->uninstall_skill(*slug);
        }
        // nullopt says the name is not one of these commands, which differs from a command that
        // ran and returned a JSON null.
        return std::nullopt;
      };
}

}  // namespace app_lib::openclaw
