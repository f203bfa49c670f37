// libFuzzer target for the session parser: any bytes must either fail
// cleanly or give a record that survives a write/read round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pelkor_session/session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = pelkor_session::parse_session(text);
  if (parsed) {
    auto written = pelkor_session::to_json_text(*parsed);
    // The parser accepts only valid UTF-8 strings, so writing cannot fail.
    if (!written) std::abort();
    auto again = pelkor_session::parse_session(*written);
    if (!again || !(*again == *parsed)) std::abort();
  }
  (void)pelkor_session::parse_json_no_duplicates(text);
  return 0;
}
