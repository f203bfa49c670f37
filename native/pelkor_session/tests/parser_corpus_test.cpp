// Replays the fuzz seeds and a few generated nasty inputs through the
// parser and the store's read path.

#include <gtest/gtest.h>

#include <random>

#include "pelkor_session/store.hpp"
#include "test_support.hpp"

using namespace pelkor_session;

namespace {

// Accepts either outcome but holds each to a rule: a rejection must carry a message, and an
// accepted session must come back equal after being written and parsed again. Sessions are
// compared, not text. Whether an input ought to parse is for the callers to check.
void check_round_trip(const std::string& text, const std::string& label) {
  auto parsed = parse_session(text);
  if (!parsed) {
    EXPECT_FALSE(parsed.error().empty()) << label;
    return;
  }
  auto written = to_json_text(*parsed);
  ASSERT_TRUE(written) << label;
  auto again = parse_session(*written);
  ASSERT_TRUE(again) << label;
  EXPECT_EQ(*again, *parsed) << label;
}

}  // namespace

TEST(ParserCorpus, SeedsBehaveAsNamed) {
  testsupport::TempDir tmp;
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PELKOR_SESSION_FUZZ_CORPUS)) {
    const auto name = entry.path().filename().string();
    const auto text = testsupport::read_file(entry.path());
    // The file name is the expectation. A new seed that should parse needs the valid_ prefix or an
    // entry here.
    const bool should_parse = name.starts_with("valid_") || name == "negative_zero.json" || name == "deep_nesting.json";
    EXPECT_EQ(parse_session(text).has_value(), should_parse) << name;
    check_round_trip(text, name);
    // The store reads the same bytes from disk without complaint.
    auto file = tmp.path() / name;
    testsupport::write_file(file, text);
    EXPECT_EQ(store::read_from(file).has_value(), should_parse) << name;
    ++seen;
  }
  // Keeps an empty or wrong corpus directory from passing without a check.
  EXPECT_GE(seen, 10u);
}

TEST(ParserCorpus, GeneratedNastyInputs) {
  // Holds enough fields for a session and ends in a comma, so the member appended to it decides
  // the outcome.
  const std::string head =
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"updatedAt":2,"updatedBy":"c",)";
  std::vector<std::pair<std::string, std::string>> inputs = {
      {"deep arrays", head + "\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}"},
      {"deep objects", head +
                           [] {
                             std::string s;
                             for (int i = 0; i < 100000; ++i) s += "{\"k\":";
                             s += "1";
                             s += std::string(100000, '}');
                             return "\"x\":" + s + "}";
                           }()},
      {"unclosed deep", std::string(100000, '[')},
      {"long string", head + "\"x\":\"" + std::string(1 << 20, 'a') + "\"}"},
      {"huge number", head + "\"x\":" + std::string(5000, '9') + "}"},
      {"huge exponent", head + "\"x\":1e999999}"},
      {"many keys",
       [&] {
         std::string s = head;
         for (int i = 0; i < 20000; ++i) s += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
         s += "\"z\":0}";
         return s;
       }()},
      {"escaped nul", head + "\"accessToken2\":\"\\u0000\"}"},
      {"all bytes",
       [] {
         std::string s;
         for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
         return s;
       }()},
  };
  // The fixed seed makes the mutations the same on each run, so a failing label such as "mutation
  // 12" can be reproduced.
  std::mt19937 rng(7);
  const std::string valid =
      R"({"version":1,"accessToken":"a","refreshToken":"r","idToken":null,"expiresAt":1,"scopes":["s"],"updatedAt":2,"updatedBy":"c"})";
  for (int i = 0; i < 2000; ++i) {
    std::string m = valid;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const auto pos = rng() % m.size();
      switch (rng() % 3) {
        case 0:
          m[pos] = static_cast<char>(rng() % 256);
          break;
        case 1:
          // erase stops at the end of the string, so a position near the end is fine.
          m.erase(pos, 1 + rng() % 3);
          break;
        default:
          // The literal has eleven characters, matching the modulo; change both together.
          m.insert(pos, 1, "{}[]\",:0-e\\"[rng() % 11]);
          break;
      }
      // The next edit takes a remainder by the size, which must not be zero. Four edits remove at
      // most twelve characters, so this matters only for a much shorter starting text.
      if (m.empty()) m = "x";
    }
    inputs.emplace_back("mutation " + std::to_string(i), m);
  }
  for (const auto& [label, text] : inputs) check_round_trip(text, label);
  // Indexes 0, 1 and 6 are deep arrays, deep objects and many keys. Reordering the list above
  // would silently check other inputs; the mutations are appended and don't shift them.
  EXPECT_TRUE(parse_session(inputs[0].second).has_value());
  EXPECT_TRUE(parse_session(inputs[1].second).has_value());
  EXPECT_TRUE(parse_session(inputs[6].second).has_value());
}
