/*
 * Checks how a control request body is decoded, along with the content-type and token checks that
 * go with it. Decoding returns a variant holding either a ControlReq or a DecodeError, so the
 * tests first assert which alternative they got and then read it. Errors are sorted into Syntax,
 * for text that does not parse, and Data, for valid JSON of the wrong shape. The last test applies
 * the same expectations to a directory of corpus files, using their name prefixes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pelkor_cmd/daemon/control_req.hpp"
#include "pelkor_cmd/json_read.hpp"

using namespace pelkor_cmd::daemon;

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Token and kind are the two required members. Absent strings decode as empty, and absent args and
// body as JSON null.
TEST(ControlReqDecode, MinimalBodyFillsDefaults) {
  auto r = decode_control_req(R"({"token":"t","kind":"emit"})");
  ASSERT_TRUE(std::holds_alternative<ControlReq>(r));
  const auto& req = std::get<ControlReq>(r);
  EXPECT_EQ(req.token, "t");
  EXPECT_EQ(req.kind, "emit");
  EXPECT_EQ(req.target, "");
  EXPECT_EQ(req.method, "");
  EXPECT_EQ(req.path, "");
  EXPECT_TRUE(req.args.is_null());
  EXPECT_TRUE(req.body.is_null());
}

TEST(ControlReqDecode, AllMembersAndUnknownOnesIgnored) {
  auto r = decode_control_req(
      R"({"foo":1,"token":"t","kind":"api","target":"x","args":{"a":[1]},"method":"get","path":"/p","body":{}})");
  ASSERT_TRUE(std::holds_alternative<ControlReq>(r));
  const auto& req = std::get<ControlReq>(r);
  EXPECT_EQ(req.kind, "api");
  EXPECT_EQ(req.target, "x");
  EXPECT_EQ(req.args, Json::parse(R"({"a":[1]})"));
  EXPECT_EQ(req.method, "get");
  EXPECT_EQ(req.path, "/p");
  // An empty object must stay distinct from the null that stands for an absent body.
  EXPECT_TRUE(req.body.is_object());
  EXPECT_TRUE(req.body.empty());
}

// Two rows are easy to misread: an explicit null target is refused, not treated as absent, and a
// repeated member is refused even when its name is unknown and would be ignored if given once.
TEST(ControlReqDecode, RefusalsAreClassifiedAndExplained) {
  struct Case {
    const char* body;
    DecodeErrorKind kind;
    const char* detail_part;
  };
  const Case cases[] = {
      {"", DecodeErrorKind::Syntax, "parse error"},
      {"{", DecodeErrorKind::Syntax, "parse error"},
      {R"({"token":"t","kind":"emit"} x)", DecodeErrorKind::Syntax, "parse error"},
      {"{\"token\":\"\xff\",\"kind\":\"emit\"}", DecodeErrorKind::Syntax, "UTF-8"},
      {R"([1])", DecodeErrorKind::Data, "expected struct ControlReq"},
      {R"({"kind":"emit"})", DecodeErrorKind::Data, "missing field `token`"},
      {R"({"token":"t"})", DecodeErrorKind::Data, "missing field `kind`"},
      {R"({"token":"t","kind":1})", DecodeErrorKind::Data, "expected a string at `kind`"},
      {R"({"token":5,"kind":"x"})", DecodeErrorKind::Data, "expected a string at `token`"},
      {R"({"token":"t","kind":"x","target":null})", DecodeErrorKind::Data, "`target`"},
      {R"({"token":"t","kind":"x","path":[]})", DecodeErrorKind::Data, "`path`"},
      {R"({"token":"t","kind":"emit","kind":"api"})", DecodeErrorKind::Data, "duplicate field `kind`"},
      {R"({"token":"t","kind":"emit","foo":1,"foo":2})", DecodeErrorKind::Data, "duplicate field `foo`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = decode_control_req(c.body);
    ASSERT_TRUE(std::holds_alternative<DecodeError>(r));
    const auto& e = std::get<DecodeError>(r);
    EXPECT_EQ(e.kind, c.kind);
    // Matching a fragment leaves the rest of the wording free to change.
    EXPECT_NE(e.detail.find(c.detail_part), std::string::npos) << e.detail;
    // nlohmann::json starts its exception messages with this prefix; it must not reach the caller.
    EXPECT_EQ(e.detail.find("[json.exception"), std::string::npos) << e.detail;
  }
}

TEST(ControlReqDecode, NestingIsBounded) {
  // The outer object counts as one level, so args gets levels - 1 arrays: nested(3) puts [[]] in
  // args.
  auto nested = [](int levels) {
    return std::string(R"({"token":"t","kind":"emit","args":)") + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  // Exactly kMaxDepth levels are accepted and one more is refused, which pins the limit from both
  // sides.
  EXPECT_TRUE(std::holds_alternative<ControlReq>(decode_control_req(nested(pelkor_cmd::json_read::kMaxDepth))));
  auto deep = decode_control_req(nested(pelkor_cmd::json_read::kMaxDepth + 1));
  ASSERT_TRUE(std::holds_alternative<DecodeError>(deep));
  EXPECT_EQ(std::get<DecodeError>(deep).kind, DecodeErrorKind::Syntax);
  EXPECT_NE(std::get<DecodeError>(deep).detail.find("recursion limit"), std::string::npos);
}

TEST(ControlReqDecode, ContentTypes) {
  // Accepted forms cover parameters, mixed case, surrounding blanks, a bare trailing semicolon and
  // the "+json" suffix.
  for (const char* ok : {"application/json", "application/json; charset=utf-8", "Application/JSON",
                         " application/json ", "application/vnd.api+json", "application/json;"}) {
    EXPECT_TRUE(is_json_content_type(ok)) << ok;
  }
  // Near misses: a longer subtype, a suffix with nothing before the plus, another top-level type,
  // and "json" inside a parameter.
  for (const char* bad : {"", "text/plain", "application/jsonx", "application/+json", "text/json", "json",
                          "application/x-www-form-urlencoded", "multipart/form-data; boundary=json"}) {
    EXPECT_FALSE(is_json_content_type(bad)) << bad;
  }
}

TEST(ControlReqDecode, TokenComparison) {
  EXPECT_TRUE(token_equals("abc", "abc"));
  EXPECT_TRUE(token_equals("", ""));
  EXPECT_FALSE(token_equals("abc", "abd"));
  EXPECT_FALSE(token_equals("abc", "abcd"));
  EXPECT_FALSE(token_equals("abc", ""));
  // The explicit length 3 keeps the bytes after the NUL in the view; a comparison stopping at the
  // NUL would call these equal.
  EXPECT_FALSE(token_equals(std::string_view("a\0c", 3), std::string_view("a\0d", 3)));
}

// Replays the fuzzing corpus: every input decodes without crashing, and the
// file name's prefix says how it must come out.
TEST(ControlReqDecode, CorpusReplay) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PELKOR_FUZZ_CORPUS_DIR)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    // Files with any other prefix still go through the decoder, but their outcome is not checked.
    auto r = decode_control_req(slurp(entry.path()));
    ++count;
    if (name.starts_with("ok-")) {
      EXPECT_TRUE(std::holds_alternative<ControlReq>(r));
    } else if (name.starts_with("syntax-") || name.starts_with("data-")) {
      ASSERT_TRUE(std::holds_alternative<DecodeError>(r));
      EXPECT_EQ(std::get<DecodeError>(r).kind,
                name.starts_with("syntax-") ? DecodeErrorKind::Syntax : DecodeErrorKind::Data);
      EXPECT_FALSE(std::get<DecodeError>(r).detail.empty());
    }
  }
  // Guards against passing on an empty or nearly empty corpus directory, where the loop would
  // check little or nothing.
  EXPECT_GE(count, 10);
}
