#pragma once
// Running a decoded command: the shared session through pelkor_session, the
// platform over HTTP, the console through its control endpoint.

#include <cstdio>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "pelkor_cli/args.hpp"
#include "pelkor_session/session.hpp"

namespace pelkor_cli {

inline constexpr const char* kApiBaseEnv = "PELKOR_API_BASE";
inline constexpr const char* kProductId = "quorin";
inline constexpr const char* kDaemonName = "quorin";
inline constexpr const char* kWriterLabel = "cli";

struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// --api-base, else $PELKOR_API_BASE, else the build's default; normalised to
// end in "/api/v1".
std::string resolve_api_base(const std::optional<std::string>& flag);

// Exit code for a session library error (4 when there is no usable login).
int exit_code_of(const pelkor_session::SessionError& e);

// A valid access token, renewed under the session lock when near expiry. If
// the renewal is refused because another process (the console renews
// without the lock) spent the refresh token first, waits briefly for that
// process to store its result and uses it.
std::expected<std::string, pelkor_session::SessionError> valid_token(const std::string& api_base);

// After the platform refused `used`: the stored token when someone renewed
// meanwhile, otherwise one renewal under the lock, written back.
std::expected<std::string, pelkor_session::SessionError> renew_rejected(const std::string& api_base,
                                                                        const std::string& used);

int run(const Invocation& inv, Streams io);

// parse_args + run, with usage errors reported on io.err.
int main_with(std::span<const std::string> args, Streams io);

}  // namespace pelkor_cli
