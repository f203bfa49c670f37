// The desktop's control server and credential commands in a process of
// their own, under an open-file limit the test chooses:
//   control_flood_helper <open-file limit>
// It starts the server as the setup hook does (the start line goes to
// standard output), then answers each line on standard input:
//   read            -> "ok <reply>" or "err <text>"
//   write <access>  -> "ok <reply>" or "err <text>"

#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app_lib/daemon_control/daemon_control.hpp"
#include "pelkor_session/ipc.hpp"
#include "runtime/process.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const rlim_t limit = std::strtoul(argv[1], nullptr, 10);
  rlimit lim{limit, limit};
  if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return 65;
  (void)runtime::raise_open_file_limit();  // as at start-up; the hard limit is the limit here

  app_lib::daemon_control::spawn_control_server(runtime::AppHandle{}, pelkor_cmd::daemon::new_auth_store());

  std::string line;
  while (std::getline(std::cin, line)) {
    std::expected<nlohmann::json, std::string> r;
    if (line == "read") {
      r = pelkor_session::ipc::read_session_credential();
    } else if (line.starts_with("write ")) {
      pelkor_session::ipc::WriteCredentialArgs a;
      a.access_token = line.substr(6);
      a.refresh_token = "r";
      a.expires_at = pelkor_session::now_ms() + 3'600'000;
      a.org_id = "org-1";
      a.user_key = "u:org-1";
      a.updated_by = "desktop";
      r = pelkor_session::ipc::write_session_credential(a, std::nullopt);
    } else {
      r = std::unexpected("unknown command " + line);
    }
    std::cout << (r ? "ok " + r->dump() : "err " + r.error()) << std::endl;
  }
  return 0;
}
