/*
 * Converts between a Session and the JSON text of the session file. Encoding fills an ordered
 * document and dumps it. Decoding runs the library's event reader over the text, and SessionSax
 * checks each event against the current key and nesting while it fills `out`. The first event that
 * fails records its message and returns false, which stops the reader. After a complete parse
 * finish() looks for the required keys, and only then does the caller get the result.
 */
#include "session_codec.hpp"

#include <array>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

namespace pelkor_session::codec {

bool encode_session(const Session& s, std::string& out, std::string& error) {
  // ordered_json keeps insertion order, so the order of the assignments below is the order of the
  // fields in the file.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["version"] = s.version;
  j["accessToken"] = s.access_token;
  j["refreshToken"] = s.refresh_token;
  if (s.id_token) j["idToken"] = *s.id_token;
  j["expiresAt"] = s.expires_at;
  if (s.org_id) j["orgId"] = *s.org_id;
  if (s.user_key) j["userKey"] = *s.user_key;
  // Starting from an empty array makes a session without scopes write [] and not null, which the
  // decoder would refuse.
  j["scopes"] = nlohmann::ordered_json::array();
  for (const auto& sc : s.scopes) j["scopes"].push_back(sc);
  j["updatedAt"] = s.updated_at;
  j["updatedBy"] = s.updated_by;
  try {
    // dump throws on invalid UTF-8 before `out` is assigned, so a failure leaves `out` as it was.
    out = j.dump(2);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

namespace {

using Json = nlohmann::json;

// Builds a Session straight from the reader's events, so no document is
// materialised for unknown keys and nesting depth costs nothing but a
// counter.
class SessionSax : public nlohmann::json_sax<Json> {
 public:
  std::string error;
  Session out;

  // idToken, orgId, userKey and scopes may be missing and then keep their defaults. A key counts
  // as seen whatever its value, but a null or wrongly typed required field has already failed by
  // this point.
  bool finish() {
    static constexpr std::array<std::string_view, 6> required = {"version",   "accessToken", "refreshToken",
                                                                 "expiresAt", "updatedAt",   "updatedBy"};
    for (auto k : required) {
      if (!seen_.contains(std::string(k))) return fail("missing field `" + std::string(k) + "`");
    }
    return true;
  }

  // Only the three optional strings accept null. Unknown keys may hold it too, since their values
  // are ignored.
  bool null() override {
    if (skipping()) return true;
    if (depth_ == 0) return fail("invalid type: null, expected a session object");
    if (in_scopes()) return fail("invalid type: null, expected a string in `scopes`");
    if (key_ == "idToken" || key_ == "orgId" || key_ == "userKey") return true;  // none
    if (key_ == "scopes") return fail("invalid type: null, expected a sequence for `scopes`");
    if (known()) return fail(type_msg("null"));
    return true;
  }
  bool boolean(bool) override { return scalar("boolean"); }
  bool number_integer(std::int64_t v) override {
    if (skipping()) return true;
    // The cast wraps for a negative value; integer() does not use mag when `negative` is set.
    return integer(v < 0, static_cast<std::uint64_t>(v), v);
  }
  bool number_unsigned(std::uint64_t v) override {
    if (skipping()) return true;
    // A value too large for int64 passes 0 as the signed form. integer() refuses it by mag before
    // that 0 could be stored as a timestamp.
    return integer(
        false, v,
        v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(v) : 0);
  }
  // The library also reports integers beyond 64 bits as floating point, so for `version` both 1.0
  // and 99999999999999999999 are refused here.
  bool number_float(double, const std::string&) override { return scalar("floating point"); }
  bool binary(Json::binary_t&) override { return scalar("binary"); }
  bool string(std::string& v) override {
    if (skipping()) return true;
    if (depth_ == 0) return fail("invalid type: string, expected a session object");
    if (in_scopes()) {
      out.scopes.push_back(std::move(v));
      return true;
    }
    if (key_ == "accessToken")
      out.access_token = std::move(v);
    else if (key_ == "refreshToken")
      out.refresh_token = std::move(v);
    else if (key_ == "idToken")
      out.id_token = std::move(v);
    else if (key_ == "orgId")
      out.org_id = std::move(v);
    else if (key_ == "userKey")
      out.user_key = std::move(v);
    else if (key_ == "updatedBy")
      out.updated_by = std::move(v);
    else if (known())
      return fail(type_msg("string"));
    return true;
  }
  bool start_object(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    // The skip test comes first because key_ still names the outer key inside an ignored value.
    // For an unknown "x" holding [{"y":1}] skip_depth_ goes to 1 and 2, and the two closing events
    // bring it back to 0. Objects and arrays can share the counter since the reader guarantees
    // that they nest properly.
    if (skipping() || !known()) return enter_skip();
    if (in_scopes()) return fail("invalid type: map, expected a string in `scopes`");
    return fail(type_msg("map"));
  }
  bool end_object() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    // With nothing being skipped, the only object that can close here is the top-level one; nested
    // objects are either skipped or refused.
    depth_ = 0;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return fail("invalid type: sequence, expected a session object");
    if (skipping() || !known()) return enter_skip();
    if (in_scopes()) return fail("invalid type: sequence, expected a string in `scopes`");
    if (key_ == "scopes") {
      scopes_open_ = true;
      return true;
    }
    return fail(type_msg("sequence"));
  }
  bool end_array() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    scopes_open_ = false;
    return true;
  }
  // Unknown top-level keys are recorded as well, so repeating one fails too. Keys inside ignored
  // values are not checked. insert copies k, which leaves it intact for the message and the move.
  bool key(std::string& k) override {
    if (skipping()) return true;
    if (!seen_.insert(k).second) return fail("duplicate field `" + k + "`");
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error.empty()) error = ex.what();
    return false;
  }

 private:
  bool skipping() const { return skip_depth_ > 0; }
  bool in_scopes() const { return scopes_open_; }
  // Has to name each key that the handlers treat specially. A field left out here would have a
  // wrongly typed value ignored instead of refused.
  bool known() const {
    return key_ == "version" || key_ == "accessToken" || key_ == "refreshToken" || key_ == "idToken" ||
           key_ == "expiresAt" || key_ == "orgId" || key_ == "userKey" || key_ == "scopes" || key_ == "updatedAt" ||
           key_ == "updatedBy";
  }
  bool enter_skip() {
    ++skip_depth_;
    return true;
  }
  // Keeps the first message only. Handlers return this false directly to the reader, which ends
  // the parse.
  bool fail(std::string msg) {
    if (error.empty()) error = std::move(msg);
    return false;
  }
  std::string type_msg(std::string_view got) const {
    return "invalid type: " + std::string(got) + " for field `" + key_ + "`";
  }
  bool scalar(std::string_view what) {
    if (skipping()) return true;
    if (depth_ == 0) return fail("invalid type: " + std::string(what) + ", expected a session object");
    if (in_scopes()) return fail("invalid type: " + std::string(what) + ", expected a string in `scopes`");
    if (known()) return fail(type_msg(what));
    return true;
  }
  // negative: the value is below zero; mag: the value when not negative;
  // s: the value as a signed integer when it fits.
  bool integer(bool negative, std::uint64_t mag, std::int64_t s) {
    if (depth_ == 0) return fail("invalid type: integer, expected a session object");
    if (in_scopes()) return fail("invalid type: integer, expected a string in `scopes`");
    bool fits_i64 = negative || mag <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (key_ == "version") {
      if (negative || mag > std::numeric_limits<std::uint32_t>::max()) {
        return fail("invalid value for field `version`: expected u32");
      }
      out.version = static_cast<std::uint32_t>(mag);
    } else if (key_ == "expiresAt" || key_ == "updatedAt") {
      if (!fits_i64) return fail("invalid value for field `" + key_ + "`: expected i64");
      (key_ == "expiresAt" ? out.expires_at : out.updated_at) = s;
    } else if (known()) {
      return fail(type_msg("integer"));
    }
    return true;
  }

  int depth_ = 0;       // 1 while inside the top-level object
  int skip_depth_ = 0;  // nesting inside an ignored value
  bool scopes_open_ = false;
  // The latest top-level key; it stays set while its value is read, including the elements of
  // `scopes`.
  std::string key_;
  std::set<std::string> seen_;
};

}  // namespace

bool decode_session(std::string_view text, Session& result, std::string& error) {
  // The reader would quietly skip a byte-order mark; JSON does not allow one.
  if (text.starts_with("\xEF\xBB\xBF")) {
    error = "expected a JSON object, found a byte-order mark at the start";
    return false;
  }
  SessionSax sax;
  bool ok = false;
  try {
    // The last argument asks for strict parsing, so text after the closing brace is an error.
    ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!ok || !sax.finish()) {
    error = sax.error.empty() ? std::string("invalid session JSON") : sax.error;
    return false;
  }
  // Assigned only on full success, so a failed decode never leaves a half-filled result with the
  // caller.
  result = std::move(sax.out);
  return true;
}

}  // namespace pelkor_session::codec
