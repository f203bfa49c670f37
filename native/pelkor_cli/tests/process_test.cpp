// The built `pelkor` as a real process against the real platform simulator
// and a real control server: the session file it leaves behind byte for
// byte, its modes, its exit codes, and what it prints (never a secret but
// the one `pelkor token` is for).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "pelkor_cli/http.hpp"
#include "pelkor_cmd/daemon.hpp"
#include "pelkor_session/lock.hpp"
#include "pelkor_session/session.hpp"
#include "pelkor_session/store.hpp"
#include "support/proc.hpp"

namespace {

namespace fs = std::filesystem;
using clitest::Env;
using clitest::Result;
using clitest::Simulator;
using clitest::TempDir;
using Json = nlohmann::json;

// Also the text that the leak checks search for in output, so it should not be a word the tool
// could print for another reason.
const std::string kPassword = "demo1234";

std::string describe(const Result& r) {
  return "exit " + std::to_string(r.exit) + "\nout: " + r.out + "\nerr: " + r.err;
}

// One user's machine: a home, a session directory and the platform.
class Machine {
 public:
  // Each Machine has its own temporary home, which is deleted with it, so tests can share a
  // simulator without sharing a session.
  explicit Machine(const Simulator& sim) : api_(sim.api()) {}
  // The directory is not created here. A test that puts a file in it before the first login has to
  // create it first.
  fs::path rt() const { return home_.path() / "session-rt"; }
  fs::path home() const { return home_.path(); }
  fs::path session_file() const { return rt() / "pelkor-session.json"; }
  // These are laid over the test's own environment. HOME and the runtime directory keep the tool
  // away from the session of whoever runs the tests, and TZ and LANG keep its text the same on
  // each machine.
  Env env() const {
    return {{"HOME", home().string()},
            {"PELKOR_SESSION_RUNTIME_DIR", rt().string()},
            {"PELKOR_API_BASE", api_},
            {"TZ", "UTC"},
            {"LANG", "C.UTF-8"}};
  }

  // Runs the tool and keeps its stdout followed by its stderr in outputs_ for the leak check. The
  // list has no lock, so threads must not call this; the concurrent test uses clitest::run
  // directly.
  Result pelkor(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) {
    args.insert(args.begin(), PELKOR_EXE);
    clitest::RunOptions o;
    o.env = env();
    o.stdin_ = std::move(input);
    Result r = clitest::run(args, o);
    outputs_.push_back(r.out + r.err);
    return r;
  }

  // The password travels on stdin with a newline, as if piped from echo, and stays out of the
  // argument list.
  Result login(const std::string& user = "admin", const std::string& password = kPassword) {
    return pelkor({"login", "--company", "demo", "--user", user, "--password-stdin"}, password + "\n");
  }

  // Reads the file afresh on each call, so a value taken before a command can be compared with one
  // taken after it.
  std::optional<pelkor_session::Session> stored() const {
    auto s = pelkor_session::parse_session(clitest::slurp(session_file()));
    if (!s) return std::nullopt;
    return *s;
  }

  // Writes the session file as another process would, under the lock.
  void rewrite(const std::function<void(pelkor_session::Session&)>& change) {
    ::setenv("PELKOR_SESSION_RUNTIME_DIR", rt().c_str(), 1);
    // The variable is set first because acquire_default takes no path. The lock is held until the
    // method returns and so covers the read, the change and the write; a tool process cannot renew
    // the session in between and have its result overwritten.
    auto held = pelkor_session::lock::acquire_default();
    ASSERT_TRUE(held.has_value());
    auto s = stored();
    // A failed assertion leaves only this method, not the test that called it, so the test goes on
    // with the file unchanged.
    ASSERT_TRUE(s.has_value());
    change(*s);
    auto text = pelkor_session::to_json_text(*s);
    ASSERT_TRUE(text.has_value());
    std::ofstream(session_file(), std::ios::binary | std::ios::trunc) << *text;
  }

  // Everything any command printed, for the no-secrets check.
  const std::vector<std::string>& outputs() const { return outputs_; }

 private:
  TempDir home_;
  std::string api_;
  std::vector<std::string> outputs_;
};

// POST to the platform directly, as a second client would.
std::pair<long, Json> platform_post(const std::string& url, const Json& body, const std::string& bearer = "") {
  pelkor_cli::http::Request req;
  req.method = "POST";
  req.url = url;
  req.headers = {"Content-Type: application/json"};
  if (!bearer.empty()) req.headers.push_back("Authorization: Bearer " + bearer);
  req.body = body.dump();
  auto r = pelkor_cli::http::send(req);
  // A transport failure comes back as status 0 with the error text as the body, so the caller's
  // check of the code fails and prints the reason.
  if (!r) return {0, Json(r.error())};
  // Parsing does not throw: an empty answer, such as that of a 204, becomes a discarded value that
  // callers can still dump into a message.
  return {r->status, Json::parse(r->body, nullptr, false)};
}

// Parses the file and writes it out again through the shared library; the bytes must match, so a
// difference in spacing or key order alone fails. It also checks that only the owner can read the
// file (0600) and enter its directory (0700).
void expect_exact_library_form(const fs::path& file) {
  std::string bytes = clitest::slurp(file);
  auto parsed = pelkor_session::parse_session(bytes);
  ASSERT_TRUE(parsed.has_value()) << bytes;
  EXPECT_EQ(pelkor_session::to_json_text(*parsed).value(), bytes) << "not the shared pretty form";
  EXPECT_EQ(clitest::mode_of(file), 0600u);
  EXPECT_EQ(clitest::mode_of(file.parent_path()), 0700u);
}

// ---------------------------------------------------------------------------

class CliAgainstPlatform : public ::testing::Test {
 protected:
  // One simulator serves the whole suite, because starting one means launching a process and
  // waiting for its port. Tests therefore share the platform's state and keep apart through their
  // own Machine.
  static void SetUpTestSuite() { sim_ = new Simulator(); }
  static void TearDownTestSuite() {
    // The destructor ends the simulator process, so leaving out this delete would leave it running
    // after the suite.
    delete sim_;
    sim_ = nullptr;
  }
  static Simulator* sim_;
};
Simulator* CliAgainstPlatform::sim_ = nullptr;

// Walks one session through its whole life. The steps depend on their order: the session read
// after login is the reference for each later comparison, and the leak check at the end covers the
// output of all commands before it.
TEST_F(CliAgainstPlatform, LoginStatusTokenApiLogout) {
  Machine m(*sim_);
  // A previous explicit sign-out: login must lift it.
  fs::create_directories(m.rt());
  // The temporary stream closes at the end of the statement, so the marker is on disk before login
  // starts.
  std::ofstream(m.rt() / "pelkor-session.logout") << "1";

  Result login = m.login();
  ASSERT_EQ(login.exit, 0) << describe(login);
  expect_exact_library_form(m.session_file());
  auto s = m.stored().value();
  EXPECT_EQ(s.version, 1u);
  EXPECT_EQ(s.updated_by, "cli");
  EXPECT_EQ(s.user_key, "usr_admin01:org_demo01");
  EXPECT_EQ(s.org_id, "org_demo01");
  EXPECT_TRUE(s.id_token.has_value());
  EXPECT_FALSE(s.refresh_token.empty());
  // The token step below needs this: a session that was not fresh would be renewed and its file
  // rewritten.
  EXPECT_TRUE(pelkor_session::is_fresh(s));
  EXPECT_NE(std::find(s.scopes.begin(), s.scopes.end(), "launcher:quorin:read"), s.scopes.end());
  EXPECT_FALSE(fs::exists(m.rt() / "pelkor-session.logout"));
  EXPECT_NE(login.out.find("admin"), std::string::npos) << login.out;

  Result status = m.pelkor({"status", "--json"});
  ASSERT_EQ(status.exit, 0) << describe(status);
  auto st = Json::parse(status.out);
  EXPECT_EQ(st["signedIn"], true);
  EXPECT_EQ(st["username"], "admin");
  EXPECT_EQ(st["orgId"], "org_demo01");
  EXPECT_EQ(st["expiresAt"], s.expires_at);
  EXPECT_EQ(m.pelkor({"status"}).exit, 0);

  // A fresh token is handed out as stored; nothing is written.
  std::string before = clitest::slurp(m.session_file());
  Result token = m.pelkor({"token"});
  ASSERT_EQ(token.exit, 0) << describe(token);
  EXPECT_EQ(token.out, s.access_token + "\n");
  EXPECT_EQ(token.err, "");
  EXPECT_EQ(clitest::slurp(m.session_file()), before);
  Result token_json = m.pelkor({"token", "--json"});
  // Compared as parsed JSON, so key order does not matter, but an additional field would fail.
  EXPECT_EQ(Json::parse(token_json.out), (Json{{"accessToken", s.access_token}, {"expiresAt", s.expires_at}}));

  Result me = m.pelkor({"api", "GET", "/users/me"});
  ASSERT_EQ(me.exit, 0) << describe(me);
  EXPECT_EQ(Json::parse(me.out)["username"], "admin");
  // A line break and two spaces before the key occur only in the indented form.
  EXPECT_NE(me.out.find("\n  \"username\""), std::string::npos) << "pretty for people";
  // Also shows that --json may stand before the command and that the path may lack its leading
  // slash.
  Result me_json = m.pelkor({"--json", "api", "GET", "users/me"});
  EXPECT_EQ(std::count(me_json.out.begin(), me_json.out.end(), '\n'), 1) << "one line with --json";

  Result missing = m.pelkor({"api", "GET", "/no/such/path"});
  EXPECT_EQ(missing.exit, 1);
  EXPECT_NE(missing.err.find("HTTP 404 Not Found"), std::string::npos) << missing.err;
  // The default "" makes a missing message fail the check just as an empty one does.
  EXPECT_NE(Json::parse(missing.out, nullptr, false).value("message", ""), "") << "the answer is still printed";

  Result logout = m.pelkor({"logout"});
  ASSERT_EQ(logout.exit, 0) << describe(logout);
  EXPECT_FALSE(fs::exists(m.session_file()));
  std::string marker = clitest::slurp(m.rt() / "pelkor-session.logout");
  EXPECT_FALSE(marker.empty());
  // Only digits are allowed. An empty marker would pass this search too, which is why it is ruled
  // out first.
  EXPECT_EQ(marker.find_first_not_of("0123456789"), std::string::npos) << marker;
  std::string audit = clitest::slurp(m.rt() / "pelkor-session.audit.jsonl");
  ASSERT_TRUE(audit.ends_with("\n")) << audit;
  // After removing the final newline the rest must parse as a single JSON value, so a second audit
  // line would fail here.
  auto line = Json::parse(audit.substr(0, audit.size() - 1));
  EXPECT_EQ(line["event"], "explicit_logout");
  EXPECT_EQ(line["process"], "pelkor");
  EXPECT_EQ(clitest::mode_of(m.rt() / "pelkor-session.audit.jsonl"), 0600u);
  // The platform ended the session too: its refresh token is spent.
  auto [code, body] = platform_post(sim_->api() + "/auth/refresh", {{"refreshToken", s.refresh_token}});
  EXPECT_EQ(code, 401) << body.dump();

  Result after = m.pelkor({"status", "--json"});
  EXPECT_EQ(after.exit, 4);
  // Exit code 4 stands for signed out. With --json the answer still goes to stdout, while the text
  // form below puts its hint on stderr.
  EXPECT_EQ(Json::parse(after.out), (Json{{"signedIn", false}, {"loggedOut", true}}));
  Result after_text = m.pelkor({"status"});
  EXPECT_EQ(after_text.exit, 4);
  EXPECT_NE(after_text.err.find("pelkor login"), std::string::npos);
  for (const auto& args : std::vector<std::vector<std::string>>{{"token"}, {"api", "GET", "/users/me"}}) {
    Result r = m.pelkor(args);
    EXPECT_EQ(r.exit, 4) << args[0] << describe(r);
    // An empty stdout matters to scripts that capture the token: they get nothing rather than a
    // message in its place.
    EXPECT_EQ(r.out, "") << args[0];
  }
  // Signing out twice is fine and leaves a second audit line.
  EXPECT_EQ(m.pelkor({"logout"}).exit, 0);
  std::string audit2 = clitest::slurp(m.rt() / "pelkor-session.audit.jsonl");
  EXPECT_EQ(std::count(audit2.begin(), audit2.end(), '\n'), 2);

  // No output but `pelkor token`'s stdout carries a secret.
  for (std::size_t i = 0; i < m.outputs().size(); ++i) {
    const std::string& out = m.outputs()[i];
    EXPECT_EQ(out.find(kPassword), std::string::npos) << i;
    EXPECT_EQ(out.find(s.refresh_token), std::string::npos) << i;
    EXPECT_EQ(out.find(*s.id_token), std::string::npos) << i;
    // Outputs are told apart by content, so both sides must join stdout and stderr in the same
    // order as pelkor() does. Even these two outputs must not hold the password, the refresh token
    // or the ID token.
    bool token_output = out == token.out + token.err || out == token_json.out + token_json.err;
    if (!token_output) {
      EXPECT_EQ(out.find(s.access_token), std::string::npos) << i << ": " << out;
    }
  }
}

TEST_F(CliAgainstPlatform, ApiSendsTheBodyAndTheOrganisation) {
  Machine m(*sim_);
  ASSERT_EQ(m.login().exit, 0);
  const std::string url = "https://img.example/a.png";
  fs::path body = m.home() / "body.json";
  std::ofstream(body) << Json{{"presetUrl", url}}.dump();
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> input;
  };
  // The same body goes in three ways: inline, from a file with @path, and from stdin with @-. The
  // answer repeats the URL, which shows that the body arrived.
  for (const auto& c : std::vector<Case>{
           {{"api", "POST", "/users/me/avatar/preset", "--data", Json{{"presetUrl", url}}.dump()}, std::nullopt},
           {{"api", "POST", "/users/me/avatar/preset", "--data", "@" + body.string()}, std::nullopt},
           {{"api", "POST", "/users/me/avatar/preset", "-d", "@-"}, Json{{"presetUrl", url}}.dump()},
       }) {
    Result r = m.pelkor(c.args, c.input);
    ASSERT_EQ(r.exit, 0) << c.args.back() << describe(r);
    EXPECT_EQ(Json::parse(r.out)["avatarUrl"], url) << c.args.back();
  }

  Result bad_file = m.pelkor({"api", "POST", "/x", "--data", "@" + (m.home() / "none.json").string()});
  // A body file that cannot be read is a runtime failure, exit 1. Content that is not JSON and a
  // method with a space in it are usage errors, exit 2.
  EXPECT_EQ(bad_file.exit, 1) << describe(bad_file);
  std::ofstream(m.home() / "broken.json") << "{oops";
  EXPECT_EQ(m.pelkor({"api", "POST", "/x", "--data", "@" + (m.home() / "broken.json").string()}).exit, 2);
  EXPECT_EQ(m.pelkor({"api", "GE T", "/users/me"}).exit, 2);

  // The organisation travels as X-Enterprise-Id: the platform refuses one
  // that is not the token's own.
  m.rewrite([](pelkor_session::Session& s) { s.org_id = "org_other"; });
  // Only org_id was changed, so the token still belongs to org_demo01 and the two disagree. The
  // refusal shows that the header is filled from the stored record.
  Result foreign = m.pelkor({"api", "GET", "/users/me"});
  EXPECT_EQ(foreign.exit, 1) << describe(foreign);
  EXPECT_NE(foreign.err.find("HTTP 403 Forbidden: X-Enterprise-Id"), std::string::npos) << foreign.err;
}

TEST_F(CliAgainstPlatform, RefusedSignInsStoreNothing) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> input;
    int exit;
    std::string err_part;
  };
  // Exit 1 means the sign-in was refused, exit 2 that the command line or its input was unusable.
  // A lone newline counts as an empty password, not as a password of one character.
  const std::vector<Case> cases = {
      {{"login", "--company", "demo", "--user", "admin", "--password-stdin"},
       "wrong\n",
       1,
       "公司名称、用户名或密码错误"},
      {{"login", "--company", "demo", "--user", "outsider", "--password-stdin"},
       kPassword + "\n",
       1,
       "当前账号未获授权使用此应用，请联系管理员单独授权。"},
      {{"login", "--company", "northstar", "--user", "sso.user", "--password-stdin"}, kPassword, 1, "SSO"},
      {{"login", "--company", "demo", "--user", "admin", "--password-stdin"}, "\n", 2, "密码为空"},
      // No terminal to ask on and not everything given: a usage error.
      {{"login", "--company", "demo", "--password-stdin"}, kPassword, 2, "--user"},
      {{"login", "--password", kPassword}, std::nullopt, 2, "--password-stdin"},
  };
  for (const auto& c : cases) {
    // A new Machine for each case, so a session file stored by one case cannot be blamed on
    // another.
    Machine m(*sim_);
    Result r = m.pelkor(c.args, c.input);
    EXPECT_EQ(r.exit, c.exit) << c.err_part << describe(r);
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(m.session_file())) << c.err_part;
    // This matters most for the last case, where the password stood on the command line: the error
    // must name the right option without quoting what was typed.
    EXPECT_EQ(r.err.find(kPassword), std::string::npos);
  }
}

TEST_F(CliAgainstPlatform, InteractiveLoginAsksOnTheTerminalWithoutEchoingThePassword) {
  Machine m(*sim_);
  bool checked_process_list = false;
  std::size_t answered = 0;
  // The callback sees the whole transcript so far, not just the newest piece, so a prompt that
  // arrives in two reads is still recognised.
  auto r = clitest::run_in_pty({PELKOR_EXE, "login"}, m.env(),
                               [&](const std::string& shown, pid_t pid) -> std::optional<std::string> {
                                 const std::vector<std::pair<std::string, std::string>> script = {
                                     {"公司名称: ", "demo\n"}, {"用户名: ", "admin\n"}, {"密码: ", kPassword + "\n"}};
                                 // Answers only when the output ends with the next prompt in
                                 // order; nullopt means wait for more output.
                                 if (answered >= script.size() || !shown.ends_with(script[answered].first))
                                   return std::nullopt;
                                 // Looks at the process's arguments at the point where the
                                 // password is about to be typed.
                                 if (answered == 2) {
                                   std::string cmdline = clitest::slurp("/proc/" + std::to_string(pid) + "/cmdline");
                                   EXPECT_EQ(cmdline.find(kPassword), std::string::npos);
                                   checked_process_list = true;
                                 }
                                 // Moving on by one also ends the inner loop of run_in_pty: the
                                 // same transcript ends with the old prompt, not the next one, so
                                 // the second call returns nullopt.
                                 return script[answered++].second;
                               });
  EXPECT_EQ(r.exit, 0) << r.transcript;
  EXPECT_EQ(answered, 3u) << r.transcript;
  EXPECT_TRUE(checked_process_list);
  // The terminal echoed what was typed for company and user, not the password.
  EXPECT_NE(r.transcript.find("demo\r\n"), std::string::npos) << r.transcript;
  EXPECT_EQ(r.transcript.find(kPassword), std::string::npos) << r.transcript;
  ASSERT_TRUE(m.stored().has_value());
  EXPECT_EQ(m.stored()->updated_by, "cli");
}

// ---------------------------------------------------------------------------
// Tokens that are always near expiry (the platform hands out 20 s).

class CliShortTokens : public ::testing::Test {
 protected:
  // The short lifetime applies to each token this simulator issues, which is why these tests
  // cannot share one with the suite above.
  static void SetUpTestSuite() { sim_ = new Simulator(Env{{"SIM_ACCESS_TTL", "20"}}); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  static Simulator* sim_;
};
Simulator* CliShortTokens::sim_ = nullptr;

TEST_F(CliShortTokens, TokenRenewsNearExpiryAndWritesTheRenewalBack) {
  Machine m(*sim_);
  ASSERT_EQ(m.login().exit, 0);
  auto before = m.stored().value();
  // The whole test rests on this: were 20 seconds still counted as fresh, the tool would hand out
  // the stored token and renew nothing.
  ASSERT_FALSE(pelkor_session::is_fresh(before));

  Result token = m.pelkor({"token"});
  ASSERT_EQ(token.exit, 0) << describe(token);
  expect_exact_library_form(m.session_file());
  auto after = m.stored().value();
  // What is printed must be the token that was stored, so the next command continues from the same
  // renewal.
  EXPECT_EQ(token.out, after.access_token + "\n");
  EXPECT_NE(after.access_token, before.access_token);
  // Renewal replaces the refresh token as well, so printing a new access token without writing the
  // file back would leave an outdated one behind.
  EXPECT_NE(after.refresh_token, before.refresh_token);
  EXPECT_GT(after.expires_at, before.expires_at);
  EXPECT_EQ(after.user_key, before.user_key);
  EXPECT_EQ(after.updated_by, "cli");

  // The renewed token works against the platform.
  Result me = m.pelkor({"api", "GET", "/users/me"});
  EXPECT_EQ(me.exit, 0) << describe(me);
}

// Four processes start from the same nearly expired session. A refused refresh ends with exit 4,
// as the next test shows, so four zeros mean that no process had its refresh token turned down.
TEST_F(CliShortTokens, ConcurrentRenewalsNeverSpendTheSameRefreshToken) {
  Machine m(*sim_);
  ASSERT_EQ(m.login().exit, 0);
  // Sized before the threads start, so each reference stays valid and each thread writes only its
  // own element.
  std::vector<Result> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) {
    threads.emplace_back([&m, &r] {
      clitest::RunOptions o;
      o.env = m.env();
      r = clitest::run({PELKOR_EXE, "token"}, o);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r.exit, 0) << describe(r);
  // Whatever the order, the file ends with a live refresh token.
  auto last = m.stored().value();
  // Uses the stored token up, so it has to be the last step.
  auto [code, body] = platform_post(sim_->api() + "/auth/refresh", {{"refreshToken", last.refresh_token}});
  EXPECT_EQ(code, 200) << body.dump();
}

// Ends the session on the platform directly, without the tool knowing. The file still looks
// usable, and only the refused refresh reveals the sign-out.
TEST_F(CliShortTokens, ARefusedRefreshTokenMeansSignedOut) {
  Machine m(*sim_);
  ASSERT_EQ(m.login().exit, 0);
  auto s = m.stored().value();
  auto [code, body] = platform_post(sim_->api() + "/auth/logout", {{"refreshToken", s.refresh_token}});
  ASSERT_EQ(code, 204) << body.dump();

  Result token = m.pelkor({"token"});
  EXPECT_EQ(token.exit, 4) << describe(token);
  EXPECT_EQ(token.out, "");
  EXPECT_NE(token.err.find("续期失败: refresh HTTP 401 Unauthorized"), std::string::npos) << token.err;
  // The stored session is left for the user to replace.
  EXPECT_EQ(m.stored()->refresh_token, s.refresh_token);
}

// ---------------------------------------------------------------------------
// The platform's clock runs ahead: a token that is fresh here is expired there.

class CliClockSkew : public ::testing::Test {
 protected:
  // This suite has its own simulator because moving the clock affects each session on it and is
  // not undone.
  static void SetUpTestSuite() { sim_ = new Simulator(); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  static Simulator* sim_;
};
Simulator* CliClockSkew::sim_ = nullptr;

TEST_F(CliClockSkew, ApiRenewsOnceWhenThePlatformRefusesTheToken) {
  Machine m(*sim_);
  ASSERT_EQ(m.login().exit, 0);
  auto before = m.stored().value();
  // Moves the platform 3'700 seconds ahead, 1 h 1 min 40 s, while the local clock stays where it
  // was. The control path hangs off root(), not off the API base.
  auto [code, body] = platform_post(sim_->root() + "/__sim/clock", {{"advanceMs", 3'700'000}});
  ASSERT_EQ(code, 200) << body.dump();
  // By the local clock there is no reason to renew, so the changed tokens below can only come from
  // the platform's refusal.
  ASSERT_TRUE(pelkor_session::is_fresh(before));

  Result me = m.pelkor({"api", "GET", "/users/me"});
  // Success here means that the request was sent again with the new token, since the first attempt
  // was refused.
  ASSERT_EQ(me.exit, 0) << describe(me);
  EXPECT_EQ(Json::parse(me.out)["username"], "admin");
  expect_exact_library_form(m.session_file());
  auto after = m.stored().value();
  EXPECT_NE(after.access_token, before.access_token);
  EXPECT_NE(after.refresh_token, before.refresh_token);
  EXPECT_EQ(after.updated_by, "cli");
  EXPECT_EQ(after.user_key, before.user_key);
}

// ---------------------------------------------------------------------------
// `pelkor console` against the control server the console runs.

class Recorder : public pelkor_cmd::daemon::ControlHandler {
 public:
  struct Seen {
    std::string kind, target;
    Json args;
    bool operator==(const Seen&) const = default;
  };
  boost::asio::awaitable<pelkor_cmd::daemon::HandleResult> handle(std::string kind, std::string target,
                                                                  Json args) override {
    {
      // The inner block releases the mutex before the coroutine returns.
      std::lock_guard lock(mu_);
      seen_.push_back({kind, target, args});
    }
    // Recorded first and refused afterwards, so a refused request still shows up in seen(). The
    // error text travels back to the tool, which prints it on stderr and exits with 1.
    if (target == "refuse") co_return std::unexpected(std::string("quorin daemon 不支持 emit refuse(白名单外)"));
    co_return Json{{"ok", true}};
  }
  std::vector<Seen> seen() {
    std::lock_guard lock(mu_);
    // Returns a copy made under the lock, so the caller can compare it while the server goes on.
    return seen_;
  }

 private:
  std::mutex mu_;
  std::vector<Seen> seen_;
};

TEST(CliConsole, EmitAndPanelReachTheControlServer) {
  TempDir home;
  // No platform address and no session are set: console commands need only HOME, where they look
  // for the endpoint files.
  Env env = {{"HOME", home.path().string()}};
  auto pelkor = [&](std::vector<std::string> args) {
    args.insert(args.begin(), PELKOR_EXE);
    clitest::RunOptions o;
    o.env = env;
    return clitest::run(args, o);
  };

  // Runs before the server starts, so no endpoint files exist yet.
  Result none = pelkor({"console", "emit", "peer:ping"});
  EXPECT_EQ(none.exit, 1);
  EXPECT_NE(none.err.find("桌面端控制台未运行"), std::string::npos) << none.err;

  auto recorder = std::make_shared<Recorder>();
  pelkor_cmd::daemon::ServeOptions options;
  // Must be the place where the tool looks under its HOME; with another directory the commands
  // below would report that no console is running.
  options.endpoint_dir = home.path() / ".pelkor" / "runtime";
  auto port = pelkor_cmd::daemon::serve("quorin", recorder, pelkor_cmd::daemon::new_auth_store(), options);
  ASSERT_TRUE(port.has_value()) << port.error();

  Result emit = pelkor({"console", "emit", "peer:ping", R"({"n":1})"});
  EXPECT_EQ(emit.exit, 0) << describe(emit);
  Result bare = pelkor({"--json", "console", "emit", "app:custom"});
  EXPECT_EQ(bare.exit, 0) << describe(bare);
  EXPECT_EQ(bare.out, "{\"ok\":true}\n");
  Result panel = pelkor({"console", "panel", "codes"});
  EXPECT_EQ(panel.exit, 0) << describe(panel);
  Result refused = pelkor({"console", "emit", "refuse"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("白名单外"), std::string::npos) << refused.err;
  // Checks content and order together. An emit without a payload arrives as null, and `panel
  // codes` arrives as an invoke of switch_panel with the name in its arguments. The first call,
  // made without a server, is absent.
  EXPECT_EQ(recorder->seen(), (std::vector<Recorder::Seen>{{"emit", "peer:ping", Json{{"n", 1}}},
                                                           {"emit", "app:custom", nullptr},
                                                           {"invoke", "switch_panel", Json{{"panel", "codes"}}},
                                                           {"emit", "refuse", nullptr}}));
  for (const auto& r : {emit, bare, panel, refused}) {
    // If the token file were missing, slurp would return empty text, which is found at position 0,
    // so the check would fail rather than pass for nothing.
    EXPECT_EQ((r.out + r.err).find(clitest::slurp(*options.endpoint_dir / "quorin-app.token")), std::string::npos);
  }

  // Endpoint files of a console that has gone: a clear message, exit 1.
  { std::ofstream(*options.endpoint_dir / "quorin-app.port", std::ios::trunc) << "1"; }
  // The port file now names port 1 instead of the recorder's port, while the token file is still
  // there. The user gets the same message as when no endpoint files exist.
  Result stale = pelkor({"console", "panel", "codes"});
  EXPECT_EQ(stale.exit, 1);
  EXPECT_NE(stale.err.find("桌面端控制台未运行"), std::string::npos) << stale.err;
}

TEST(CliProcess, VersionAndHelpGoToStandardOutput) {
  // The options stay empty: version and help must work without a session or a platform.
  clitest::RunOptions o;
  Result v = clitest::run({PELKOR_EXE, "--version"}, o);
  EXPECT_EQ(v.exit, 0);
  EXPECT_EQ(v.out, std::string("pelkor ") + PELKOR_VERSION + "\n");
  for (const char* command : {"login", "logout", "status", "token", "api", "console"}) {
    Result h = clitest::run({PELKOR_EXE, command, "--help"}, o);
    EXPECT_EQ(h.exit, 0) << command;
    EXPECT_NE(h.out.find("用法: pelkor " + std::string(command)), std::string::npos) << command << h.out;
    // Help that was asked for is a result, so it goes to stdout with exit 0. An unknown command is
    // an error: exit 2, nothing on stdout, and a pointer to --help on stderr.
    EXPECT_EQ(h.err, "");
  }
  Result bad = clitest::run({PELKOR_EXE, "frobnicate"}, o);
  EXPECT_EQ(bad.exit, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("pelkor --help"), std::string::npos);
}

}  // namespace
