#include "runtime/app_handle.hpp"

#include <glib.h>

namespace runtime {

bool is_valid_event_name(std::string_view name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
  const char* p = name.data();
  const char* end = p + name.size();
  while (p < end) {
    gunichar c = g_utf8_get_char(p);
    bool ok = c == '-' || c == '/' || c == ':' || c == '_' || g_unichar_isalpha(c) || g_unichar_isdigit(c);
    if (!ok) return false;
    p = g_utf8_next_char(p);
  }
  return true;
}

std::expected<void, std::string> AppHandle::emit(const std::string& event, const Json& payload) const {
  if (!is_valid_event_name(event)) {
    return std::unexpected("invalid event name: " + event);
  }
  if (!sink_) return std::unexpected(std::string("application is not running"));
  sink_->deliver(event, payload);
  return {};
}

}  // namespace runtime
