#pragma once
// The session file's JSON codec without std::expected (see record.hpp).

#include <string>
#include <string_view>

#include "pelkor_session/record.hpp"

namespace pelkor_session::codec {

// Pretty form of the session file; false (with the writer's message) only
// for strings that are not valid UTF-8.
bool encode_session(const Session& s, std::string& out, std::string& error);
// The session file's parsing rules; false with the reader's message.
bool decode_session(std::string_view text, Session& out, std::string& error);

}  // namespace pelkor_session::codec
