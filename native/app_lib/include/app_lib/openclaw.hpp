#pragma once
// The agent runtime commands of the operations assistant. They exist only
// when a setting names the runtime's gateway (the environment variable
// QUORIN_OPENCLAW_GATEWAY, a ws:// URL); without it they stay unregistered
// and the page shows its start-failure view.
//
//   get_openclaw_status    {status}: "idle", a phase while starting, "running" or "failed"
//   start_openclaw_runtime {jwt, coreBaseUrl, enterpriseId}: manifest → download (progress
//                          events) → SHA-256 check → unpack → gateway token → gateway reachable
//   get_openclaw_endpoint  {ws_url, token, version} or null
//   refresh_openclaw_jwt   {jwt, enterpriseId}, or nothing (then from the shared session):
//                          a new gateway token with the new rights; emits openclaw-restarted
//   install_openclaw_skill {slug, jwt, enterpriseId}: the granted skill's manifest and package,
//                          SHA-256 check, unpack under skills/<slug>, the runtime loads it
//   uninstall_openclaw_skill {slug}: removes it from the runtime
//   resync_openclaw_agents {jwt, enterpriseId}: the organisation's added agents for the runtime
//
// The runtime package is published by the platform (GET
// /api/v1/quorin/agent/runtime/manifest, then its `url`); it is used only
// when its digest matches the manifest's.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/command.hpp"

namespace app_lib::openclaw {

inline constexpr const char* kGetStatus = "get_openclaw_status";
inline constexpr const char* kStart = "start_openclaw_runtime";
inline constexpr const char* kGetEndpoint = "get_openclaw_endpoint";
inline constexpr const char* kRefreshJwt = "refresh_openclaw_jwt";
inline constexpr const char* kInstallSkill = "install_openclaw_skill";
inline constexpr const char* kUninstallSkill = "uninstall_openclaw_skill";
inline constexpr const char* kResyncAgents = "resync_openclaw_agents";
inline constexpr const char* kProgressEvent = "openclaw-download-progress";
inline constexpr const char* kRestartedEvent = "openclaw-restarted";
inline constexpr const char* kGatewayEnv = "QUORIN_OPENCLAW_GATEWAY";
inline constexpr const char* kInstallDirEnv = "QUORIN_OPENCLAW_DIR";

struct Settings {
  std::string gateway_url;             // ws://host:port/path
  std::filesystem::path install_root;  // where packages are unpacked
};

// The settings from the environment, or nullopt when no gateway is named.
std::optional<Settings> settings_from_env();

// Lower-case hex SHA-256.
std::string sha256_hex(std::string_view bytes);

struct TarEntry {
  std::string name;
  std::string data;
};
// Regular files of a ustar archive. Refuses absolute names, "..", a bad
// checksum or a truncated archive (an archive must not write outside its folder).
std::expected<std::vector<TarEntry>, std::string> read_ustar(std::string_view bytes);

// A skill slug that may name a folder: letters, digits, ".", "_" and "-",
// at most 64 characters, not starting with a dot and without "..".
bool is_safe_slug(std::string_view slug);

// Host and port of a ws:// or wss:// URL.
std::expected<std::pair<std::string, std::uint16_t>, std::string> ws_host_port(const std::string& url);

class Runtime {
 public:
  explicit Runtime(Settings settings) : settings_(std::move(settings)) {}

  runtime::Json status() const;
  runtime::Json endpoint() const;
  runtime::CommandResult start(const std::string& jwt, const std::string& core_base,
                               const std::optional<std::string>& enterprise_id, const runtime::AppHandle& app);
  runtime::CommandResult refresh(std::optional<std::string> jwt, std::optional<std::string> enterprise_id,
                                 const runtime::AppHandle& app);
  // A granted skill from the platform into the runtime: manifest, package,
  // SHA-256 check, unpack under skills/<slug>, then the runtime loads it.
  runtime::CommandResult install_skill(const std::string& slug, const std::string& jwt,
                                       const std::optional<std::string>& enterprise_id);
  runtime::CommandResult uninstall_skill(const std::string& slug);
  // The platform's added agents for the organisation, written for the runtime.
  runtime::CommandResult resync_agents(const std::string& jwt, const std::optional<std::string>& enterprise_id);

 private:
  std::expected<void, std::string> start_steps(const std::string& jwt, const std::string& core_base,
                                               const std::optional<std::string>& enterprise_id,
                                               const runtime::AppHandle& app);
  void set_status(std::string status);

  Settings settings_;
  mutable std::mutex mu_;
  std::mutex start_mu_;  // one start at a time
  std::string status_ = "idle";
  std::optional<runtime::Json> endpoint_;
  std::string core_base_;
  std::string jwt_;
  std::optional<std::string> enterprise_id_;
  std::string version_;
};

// The runtime's commands over one runtime.
runtime::CommandHandler command_handler(std::shared_ptr<Runtime> runtime);

}  // namespace app_lib::openclaw
