// libFuzzer target for the session file's codec: any bytes must either fail
// cleanly or give a record that survives a write/read round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  pelkor_session::Session parsed;
  std::string error;
  if (!pelkor_session::codec::decode_session(text, parsed, error)) {
    if (error.empty()) std::abort();  // every failure explains itself
    return 0;
  }
  std::string written;
  // The reader accepts only valid UTF-8 strings, so writing cannot fail.
  if (!pelkor_session::codec::encode_session(parsed, written, error)) std::abort();
  pelkor_session::Session again;
  if (!pelkor_session::codec::decode_session(written, again, error) || !(again == parsed)) std::abort();
  return 0;
}
