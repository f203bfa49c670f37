// libFuzzer entry for the control request decoder: whatever arrives as a
// body must decode or be refused, never crash, and whatever decodes must be
// safe to serialise again (the handler forwards args to the page).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pelkor_cmd/daemon/control_req.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto result = pelkor_cmd::daemon::decode_control_req(body);
  if (auto* req = std::get_if<pelkor_cmd::daemon::ControlReq>(&result)) {
    (void)req->args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)req->body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)pelkor_cmd::daemon::token_equals(req->token, req->kind);
  } else {
    auto& err = std::get<pelkor_cmd::daemon::DecodeError>(result);
    if (err.detail.empty()) __builtin_trap();
  }
  // The header check sees the same bytes as a content type.
  (void)pelkor_cmd::daemon::is_json_content_type(body.substr(0, 256));
  return 0;
}
