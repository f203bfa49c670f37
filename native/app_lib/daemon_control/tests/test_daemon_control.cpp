/*
 * Checks the control handler, the token hand-over and the server start-up task. The handler tests
 * run its coroutine directly and read the emitted events back from a recording sink, so no server
 * or window is needed. The token tests go through the shared auth store, including a poisoned one.
 * The last two tests start the server task on an executor of their own with HOME set to a
 * temporary directory, wait for a marker posted behind it, then look at its printed line and, when
 * it started, talk to it over HTTP.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app_lib/daemon_control/daemon_control.hpp"
#include "support/coro.hpp"
#include "support/http_client.hpp"
#include "support/raw_server.hpp"
#include "support/temp_dir.hpp"

using namespace app_lib::daemon_control;
using pelkor_cmd::daemon::HandleResult;
using pelkor_cmd::daemon::UserAuth;
using runtime::RecordingSink;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A handler wired to a sink that records instead of showing. The member order matters: app is
// built from sink, and handler from app.
struct Page {
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  runtime::AppHandle app{sink, std::make_shared<runtime::StateRegistry>()};
  QuorinControlHandler handler{app};

  // Runs the coroutine to its result, so events() can be read straight after.
  HandleResult handle(std::string kind, std::string target, Json args) {
    return testsupport::run_awaitable(handler.handle(std::move(kind), std::move(target), std::move(args)));
  }
  std::vector<RecordingSink::Event> events() const { return sink->snapshot(); }
};

const Json kOk = {{"ok", true}};

// A file that cannot be opened reads as an empty string, so a missing endpoint file shows up as a
// failed comparison later on.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Covers the three accepted forms, and the fallbacks of `invoke emit`: an event that is missing or
// not text becomes "app:custom", a missing payload becomes null, and args that are not an object
// give both.
TEST(QuorinControlHandler, AllowListEmits) {
  struct Case {
    const char* kind;
    const char* target;
    Json args;
    const char* event;
    Json payload;
  };
  const Case cases[] = {
      {"emit", "app:switch-panel", Json{{"panel", "codes"}}, "app:switch-panel", Json{{"panel", "codes"}}},
      {"invoke", "switch_panel", Json{{"panel", "codes"}}, "app:switch-panel", Json{{"panel", "codes"}}},
      {"emit", "custom/thing_1", Json::array({1, 2}), "custom/thing_1", Json::array({1, 2})},
      {"emit", "", nullptr, "", nullptr},  // the empty name is a valid name
      {"invoke", "emit", Json{{"event", "my-ev"}, {"payload", {{"x", 1}}}}, "my-ev", Json{{"x", 1}}},
      {"invoke", "emit", Json{{"event", 42}, {"payload", 1}}, "app:custom", 1},
      {"invoke", "emit", Json{{"event", nullptr}}, "app:custom", nullptr},
      {"invoke", "emit", Json{{"event", "only-name"}}, "only-name", nullptr},
      {"invoke", "emit", nullptr, "app:custom", nullptr},
      {"invoke", "emit", Json::array({"event", "x"}), "app:custom", nullptr},
      {"invoke", "emit", Json{{"payload", "p"}}, "app:custom", "p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.target + " " + c.args.dump());
    // A new page for each case, so the count of one below covers this case alone.
    Page page;
    // Wrapping kOk makes the comparison cover success too: a refusal would not equal it.
    EXPECT_EQ(page.handle(c.kind, c.target, c.args), HandleResult(kOk));
    auto events = page.events();
    // Stops the test before events[0] is touched if nothing was recorded.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, c.event);
    EXPECT_EQ(events[0].payload, c.payload);
  }
}

// The direct emit and the switch_panel command must be indistinguishable to the page, in name and
// payload alike.
TEST(QuorinControlHandler, SameEventBothWays) {
  Page a, b;
  const Json args = {{"panel", "x"}, {"n", 3}};
  ASSERT_TRUE(a.handle("emit", "app:switch-panel", args));
  ASSERT_TRUE(b.handle("invoke", "switch_panel", args));
  ASSERT_EQ(a.events().size(), 1u);
  ASSERT_EQ(b.events().size(), 1u);
  EXPECT_EQ(a.events()[0].name, b.events()[0].name);
  EXPECT_EQ(a.events()[0].payload, b.events()[0].payload);
}

// Near misses of the allowed forms: other letter case, a trailing space, an empty target, unknown
// kinds. Each must fall through to the final refusal and emit nothing.
TEST(QuorinControlHandler, RefusalsOutsideTheAllowList) {
  const std::pair<const char*, const char*> cases[] = {
      {"invoke", "Switch_Panel"},
      {"invoke", "SWITCH_PANEL"},
      {"Emit", "x"},
      {"API", ""},
      {"invoke", ""},
      {"other", "thing"},
      {"", ""},
      {"invoke", "emit "},
  };
  for (auto [kind, target] : cases) {
    Page page;
    auto r = page.handle(kind, target, Json{{"a", 1}});
    ASSERT_FALSE(r);
    // The refusal repeats kind and target exactly as received, which keeps the trailing space of
    // "emit " visible.
    EXPECT_EQ(r.error(), std::string("quorin daemon 不支持 ") + kind + " " + target + "(白名单外)");
    EXPECT_TRUE(page.events().empty());
  }
  Page page;
  // An empty target still leaves the separating space, so the text has one blank between API and
  // the bracket.
  EXPECT_EQ(page.handle("API", "", nullptr).error(), "quorin daemon 不支持 API (白名单外)");
}

// The handler drops the result of emit, so a name that the application rejects still gets an ok
// answer; the empty sink shows that nothing was delivered.
TEST(QuorinControlHandler, FailedEmissionStillAnswersOk) {
  Page page;
  EXPECT_EQ(page.handle("emit", "bad name!", 1), HandleResult(kOk));
  EXPECT_EQ(page.handle("invoke", "emit", Json{{"event", "sp ace"}}), HandleResult(kOk));
  EXPECT_TRUE(page.events().empty());
  // A handle without a running application (no sink) fails to emit, silently.
  QuorinControlHandler detached{runtime::AppHandle{}};
  EXPECT_EQ(testsupport::run_awaitable(detached.handle("emit", "x", nullptr)), HandleResult(kOk));
}

TEST(QuorinControlHandler, WorkHappensWhenAwaited) {
  Page page;
  // Creating the awaitable runs none of the handler's body, hence no event yet. The arguments are
  // taken by value, so they live in the coroutine until it is run.
  auto pending = page.handler.handle("emit", "later", nullptr);
  EXPECT_TRUE(page.events().empty());
  EXPECT_TRUE(testsupport::run_awaitable(std::move(pending)));
  EXPECT_EQ(page.events().size(), 1u);
}

TEST(SetDaemonUserToken, ReplacesWholeAndClears) {
  QuorinDaemonAuth auth{pelkor_cmd::daemon::new_auth_store()};
  ASSERT_TRUE(set_daemon_user_token(auth, "t1", "http://h:4200/api/v1/", std::string("org")));
  EXPECT_EQ(auth.store->read(), (UserAuth{"t1", "http://h:4200/api/v1/", std::string("org")}));  // base unchanged
  // Without an org the stored one must vanish: the whole value is replaced, not updated field by
  // field.
  ASSERT_TRUE(set_daemon_user_token(auth, "t2", "b2", std::nullopt));
  EXPECT_EQ(auth.store->read(), (UserAuth{"t2", "b2", std::nullopt}));  // no merging: org gone
  // An empty token clears the user, and the base and org passed along with it are ignored.
  ASSERT_TRUE(set_daemon_user_token(auth, "", "anything", std::string("org")));
  EXPECT_FALSE(auth.store->read());
}

// An exception thrown inside write poisons the store's lock. Setting and clearing both go through
// replace, so both must report the same error from then on.
TEST(SetDaemonUserToken, PoisonedLockKeepsTheOldValue) {
  QuorinDaemonAuth auth{pelkor_cmd::daemon::new_auth_store()};
  ASSERT_TRUE(set_daemon_user_token(auth, "t1", "b1", std::nullopt));
  EXPECT_THROW((void)auth.store->write([](auto&) { throw std::runtime_error("holder died"); }), std::runtime_error);
  auto r = set_daemon_user_token(auth, "t2", "b2", std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "poisoned lock: another task failed inside");
  auto again = set_daemon_user_token(auth, "", "", std::nullopt);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
}

// The setup hook's task end to end: real server, real HTTP, events in the sink.
TEST(ControlServerTask, ServesTheDesktopHandler) {
  testsupport::TempDir home;
  // Set before the server starts, because the endpoint files are looked up under HOME. Declared
  // after the directory, it is also undone before the directory goes away.
  testsupport::ScopedEnv env("HOME", home.path().string());
  auto sink = std::make_shared<RecordingSink>();
  runtime::AppHandle app{sink, std::make_shared<runtime::StateRegistry>()};
  QuorinDaemonAuth auth{pelkor_cmd::daemon::new_auth_store()};
  runtime::Executor executor(1, 1);

  // Capturing begins before the task is posted and ends after the marker has run, so the start
  // line falls in between.
  testing::internal::CaptureStdout();
  spawn_control_server(app, auth.store, executor);
  // One async thread runs tasks in order: once this marker ran, so did the task.
  std::promise<void> marker;
  boost::asio::post(executor.io(), [&] { marker.set_value(); });
  // The limit turns a stuck task into a failed test instead of a hang.
  ASSERT_EQ(marker.get_future().wait_for(10s), std::future_status::ready);
  const std::string out = testing::internal::GetCapturedStdout();

  const fs::path rt = home.path() / ".pelkor" / "runtime";
  const std::string port = slurp(rt / "quorin-app.port");
  const std::string token = slurp(rt / "quorin-app.token");
  // An exact match: the port file holds the bare number with no line end, and the task prints
  // nothing else to standard output.
  EXPECT_EQ(out, "[daemon] quorin control server on 127.0.0.1:" + port + "\n");
  // The token must not leak into the printed line. An empty token would fail here too, since an
  // empty string is found at position 0.
  EXPECT_EQ(out.find(token), std::string::npos);
  const std::string url = "http://127.0.0.1:" + port + "/control";
  // Puts the token in front of the given fields, so a token T and "kind":"emit" become
  // {"token":"T","kind":"emit"}.
  auto body = [&](const std::string& rest) { return R"({"token":")" + token + "\"," + rest + "}"; };

  auto emitted = testsupport::post_json(url, body(R"("kind":"emit","target":"app:x","args":{"v":1})"));
  EXPECT_EQ(emitted.status, 200);
  EXPECT_EQ(emitted.body, R"({"ok":true})");
  ASSERT_EQ(sink->snapshot().size(), 1u);
  EXPECT_EQ(sink->snapshot()[0].payload, Json({{"v", 1}}));

  auto refused = testsupport::post_json(url, body(R"("kind":"invoke","target":"Switch_Panel")"));
  // A refusal by the handler reaches the client as status 400 with the text in "error".
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(Json::parse(refused.body), Json({{"error", "quorin daemon 不支持 invoke Switch_Panel(白名单外)"}}));

  // Platform calls follow the page's hand-over.
  testsupport::RawServer platform([](const testsupport::Received& r) {
    // Echoes the Authorization header, so the reply shows which credential the control server sent
    // on.
    return testsupport::RawServer::reply(200, "OK", "application/json",
                                         R"({"auth":")" + r.header("authorization") + "\"}");
  });
  // The same request is sent three times: before a user is set, with one, and after clearing.
  const std::string api = body(R"("kind":"api","method":"GET","path":"/users/me")");
  EXPECT_EQ(testsupport::post_json(url, api).body, R"j({"error":"桌面端未登录(无当前用户凭证)"})j");
  // The running server shares this store, so the new user counts from the next request on, without
  // a restart.
  ASSERT_TRUE(set_daemon_user_token(auth, "user-tok", platform.base(), std::nullopt));
  auto me = testsupport::post_json(url, api);
  EXPECT_EQ(me.status, 200);
  EXPECT_EQ(me.body, R"({"auth":"Bearer user-tok"})");
  ASSERT_TRUE(set_daemon_user_token(auth, "", platform.base(), std::nullopt));
  EXPECT_EQ(testsupport::post_json(url, api).status, 400);
}

// With a plain file where the .pelkor directory belongs, the endpoint files cannot be written, and
// the task must report that on standard error.
TEST(ControlServerTask, ReportsAFailedStart) {
  testsupport::TempDir home;
  // The temporary stream closes at the end of this statement, so the file is in place before the
  // server starts.
  std::ofstream(home.path() / ".pelkor") << "not a directory";
  testsupport::ScopedEnv env("HOME", home.path().string());
  runtime::Executor executor(1, 1);
  testing::internal::CaptureStderr();
  // An empty handle is enough, as no request is ever handled here.
  spawn_control_server(runtime::AppHandle{}, pelkor_cmd::daemon::new_auth_store(), executor);
  std::promise<void> marker;
  boost::asio::post(executor.io(), [&] { marker.set_value(); });
  ASSERT_EQ(marker.get_future().wait_for(10s), std::future_status::ready);
  const std::string err = testing::internal::GetCapturedStderr();
  // Checks the prefix alone, leaving the detail after it open.
  EXPECT_TRUE(err.starts_with("[daemon] quorin control server 启动失败: 写 endpoint 失败: ")) << err;
  EXPECT_TRUE(err.ends_with("\n"));
}
