#include "runtime/app_handle.hpp"

#include <glib.h>
#include <unicode/uchar.h>

namespace runtime {

namespace {

// "Letter" is the Unicode Alphabetic property, which also takes the vowel
// signs of scripts such as Devanagari ("हिंदी"); "digit" is any number
// category: decimal (1), letter (Ⅻ) and other (²).
bool is_letter_or_number(gunichar c) {
  const auto cp = static_cast<UChar32>(c);
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
  const char* p = name.data();
  const char* end = p + name.size();
  while (p < end) {
    gunichar c = g_utf8_get_char(p);
    bool ok = c == '-' || c == '/' || c == ':' || c == '_' || is_letter_or_number(c);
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
