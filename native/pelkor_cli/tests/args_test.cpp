// What each command line decodes to, and which ones are refused as usage
// errors (exit 2) with a pointer to the right help.
#include <gtest/gtest.h>

#include <functional>

#include "pelkor_cli/args.hpp"
#include "pelkor_cli/run.hpp"

namespace pelkor_cli {
namespace {

using Json = nlohmann::json;

// Starts from a default Invocation and lets fill change only what the case is about, so fields
// left alone are expected to keep their defaults. The check before the call is needed because
// calling an empty std::function throws.
Invocation make(Command c, const std::function<void(Invocation&)>& fill = {}) {
  Invocation inv;
  inv.command = c;
  if (fill) fill(inv);
  return inv;
}

// One command line and the complete Invocation it must decode to.
struct Accepted {
  std::vector<std::string> args;
  Invocation want;
};

// Compares whole Invocations, so a case also fails when parsing sets a field it should have left
// alone. To cover a new option, add a row and name just the fields it changes.
TEST(ParseArgs, AcceptedCommandLines) {
  const std::vector<Accepted> cases = {
      {{"--version"}, make(Command::Version)},
      {{"-V", "--json"}, make(Command::Version, [](Invocation& i) { i.json = true; })},
      {{"--help"}, make(Command::Help)},
      {{"help"}, make(Command::Help)},
      {{"help", "console", "emit"}, make(Command::Help, [](Invocation& i) { i.help_topic = "console emit"; })},
      // --help wins over everything else on the line, also over bad arity.
      {{"api", "--help"}, make(Command::Help, [](Invocation& i) { i.help_topic = "api"; })},
      {{"-h", "console", "panel"}, make(Command::Help, [](Invocation& i) { i.help_topic = "console panel"; })},
      {{"console", "-h"}, make(Command::Help, [](Invocation& i) { i.help_topic = "console"; })},
      {{"login", "--version"}, make(Command::Version)},
      {{"status"}, make(Command::Status)},
      {{"status", "--json"}, make(Command::Status, [](Invocation& i) { i.json = true; })},
      {{"--json", "token"}, make(Command::Token, [](Invocation& i) { i.json = true; })},
      {{"logout", "--api-base", "http://h:1"}, make(Command::Logout, [](Invocation& i) { i.api_base = "http://h:1"; })},
      {{"--api-base=http://h:1/api/v1/", "token"},
       make(Command::Token, [](Invocation& i) { i.api_base = "http://h:1/api/v1/"; })},
      {{"login"}, make(Command::Login)},
      {{"login", "--company", " demo ", "--user=admin", "--password-stdin"},
       make(Command::Login,
            [](Invocation& i) {
              // The argument is " demo " with spaces; the parser trims it, as the interactive
              // prompt does.
              i.company = "demo";
              i.user = "admin";
              i.password_stdin = true;
            })},
      {{"api", "GET", "/users/me"},
       make(Command::Api,
            [](Invocation& i) {
              i.method = "GET";
              // The parser keeps the leading slash; it is cmd_api that strips it when building the
              // URL.
              i.path = "/users/me";
            })},
      {{"api", "POST", "x", "--data", R"({"a":[1,2]})"},
       make(Command::Api,
            [](Invocation& i) {
              i.method = "POST";
              i.path = "x";
              // Inline data is stored as parsed JSON, so the comparison is by value and not by
              // spelling.
              i.data = Json::parse(R"({"a":[1,2]})");
            })},
      {{"api", "-d", "@body.json", "PUT", "x"},
       make(Command::Api,
            [](Invocation& i) {
              i.method = "PUT";
              i.path = "x";
              // The "@" marks a file and is not part of the stored name. Parsing does not open the
              // file, so body.json need not exist for this test.
              i.data_file = "body.json";
            })},
      {{"api", "PATCH", "x", "-d@-"},
       make(Command::Api,
            [](Invocation& i) {
              i.method = "PATCH";
              i.path = "x";
              // Here the value is attached to the short option, and "-" is the name that cmd_api
              // takes as standard input.
              i.data_file = "-";
            })},
      {{"console", "emit", "peer:ping"}, make(Command::ConsoleEmit, [](Invocation& i) { i.event = "peer:ping"; })},
      {{"console", "emit", "peer:ping", R"({"n":1})"},
       make(Command::ConsoleEmit,
            [](Invocation& i) {
              i.event = "peer:ping";
              i.payload = Json{{"n", 1}};
            })},
      // After "--" nothing is an option: a negative number is a payload.
      {{"console", "emit", "e", "--", "-1"},
       make(Command::ConsoleEmit,
            [](Invocation& i) {
              i.event = "e";
              // A JSON number and not the string "-1": the payload is parsed as JSON after "--"
              // too.
              i.payload = -1;
            })},
      {{"console", "panel", "codes"}, make(Command::ConsolePanel, [](Invocation& i) { i.panel = "codes"; })},
  };
  for (const auto& c : cases) {
    auto got = parse_args(c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    // An assertion that ends the test is needed, because the next line dereferences got. The text
    // after the macro is evaluated only on failure, so error() is not called on a successful
    // result.
    ASSERT_TRUE(got.has_value()) << line << "→ " << got.error().message;
    EXPECT_EQ(*got, c.want) << line;
  }
}

// A line that must be refused: message_part need only occur somewhere in the message, while topic
// must match exactly, with an empty one standing for the general help.
struct Refused {
  std::vector<std::string> args;
  std::string message_part;
  std::string topic;
};

// The topic matters as much as the message, since main_with builds its help hint from it. Some
// rows with a command, such as "token --json=yes", still expect an empty topic: a malformed option
// is reported without naming the command.
TEST(ParseArgs, UsageErrorsNameTheProblemAndTheHelpTopic) {
  const std::vector<Refused> cases = {
      {{}, "缺少命令", ""},
      {{"frobnicate"}, "未知命令: frobnicate", ""},
      {{"--frob"}, "未知选项: --frob", ""},
      {{"-x"}, "未知选项: -x", ""},
      {{"status", "extra"}, "多余的参数: extra", "status"},
      {{"token", "--json=yes"}, "不接受值", ""},
      {{"--api-base"}, "需要一个值", ""},
      // A password on the command line would be visible to every process.
      {{"login", "--password", "secret"}, "--password-stdin", "login"},
      {{"login", "--password=secret"}, "--password-stdin", "login"},
      {{"login", "--company", "  "}, "公司名称为空", "login"},
      {{"status", "--company", "demo"}, "只能用于 pelkor login", "status"},
      {{"token", "--data", "{}"}, "只能用于 pelkor api", "token"},
      {{"api", "GET"}, "缺少参数", "api"},
      {{"api", "GET", "/a", "/b"}, "多余的参数: /b", "api"},
      {{"api", "POST", "/a", "--data", "{nope"}, "不是合法的 JSON", "api"},
      {{"api", "POST", "/a", "-d", "{}", "-d", "{}"}, "只能给一次", "api"},
      {{"api", "POST", "/a", "--data", "@"}, "缺少文件名", "api"},
      {{"console"}, "缺少子命令", "console"},
      {{"console", "reload"}, "未知子命令: console reload", "console"},
      {{"console", "emit"}, "缺少参数", "console emit"},
      {{"console", "emit", "e", "{bad"}, "不是合法的 JSON", "console emit"},
      {{"console", "panel"}, "缺少参数", "console panel"},
      {{"help", "nothing"}, "没有这个命令的帮助", ""},
  };
  for (const auto& c : cases) {
    auto got = parse_args(c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    // Stops here if the line was accepted, since error() may not be called on a result that holds
    // a value.
    ASSERT_FALSE(got.has_value()) << line;
    EXPECT_NE(got.error().message.find(c.message_part), std::string::npos) << line << "→ " << got.error().message;
    EXPECT_EQ(got.error().topic, c.topic) << line;
  }
}

// Help must exist for each topic listed, including the empty one, which run dereferences without a
// check. A new command needs its topic added here by hand, as the list is not derived from the
// Command type.
TEST(ParseArgs, EveryCommandHasHelp) {
  for (const char* topic :
       {"", "login", "logout", "status", "token", "api", "console", "console emit", "console panel", "help"}) {
    auto text = help_text(topic);
    ASSERT_TRUE(text.has_value()) << topic;
    EXPECT_NE(text->find("pelkor"), std::string::npos) << topic;
  }
  // An unknown topic gives no text rather than the general help; the fallback is made in run.
  EXPECT_FALSE(help_text("nothing").has_value());
}

// Scripts can use the exit code to decide whether to sign in again. Only a missing session or a
// renewal refused with 401 gives the signed-out code; a server failure, a lost connection, a busy
// lock or a disk error gives the general one, because the stored login may still be good.
TEST(ExitCodes, SessionErrorsMapToSignedOutOnlyWhenThereIsNoUsableLogin) {
  using pelkor_session::SessionError;
  EXPECT_EQ(exit_code_of(SessionError::no_session()), kExitSignedOut);
  EXPECT_EQ(exit_code_of(SessionError::refresh_failed("refresh HTTP 401 Unauthorized")), kExitSignedOut);
  EXPECT_EQ(exit_code_of(SessionError::refresh_failed("refresh HTTP 503 Service Unavailable")), kExitFailure);
  EXPECT_EQ(exit_code_of(SessionError::refresh_failed("refresh 请求失败: Connection refused")), kExitFailure);
  EXPECT_EQ(exit_code_of(SessionError::refresh_busy()), kExitFailure);
  EXPECT_EQ(exit_code_of(SessionError::io("disk full")), kExitFailure);
}

// Changes the process-wide environment, so the steps depend on their order, and the variable is
// removed at the end to keep it from reaching other tests.
TEST(ApiBase, FlagThenEnvironmentThenBuildDefaultAllNormalised) {
  ::unsetenv(kApiBaseEnv);
  // Holds only for a build that leaves the default API base unchanged.
  EXPECT_EQ(resolve_api_base(std::nullopt), "http://127.0.0.1:4200/api/v1");
  ::setenv(kApiBaseEnv, "http://env:1/", 1);
  // The trailing slash is dropped and the API path added, which gives one slash and not two.
  EXPECT_EQ(resolve_api_base(std::nullopt), "http://env:1/api/v1");
  // The variable is still set, so this shows the flag winning; a path already present is not added
  // twice.
  EXPECT_EQ(resolve_api_base(std::string("http://flag:2/api/v1/")), "http://flag:2/api/v1");
  // An empty flag counts as not given and falls through to the environment.
  EXPECT_EQ(resolve_api_base(std::string("")), "http://env:1/api/v1");
  ::unsetenv(kApiBaseEnv);
}

}  // namespace
}  // namespace pelkor_cli
