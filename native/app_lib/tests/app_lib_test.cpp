/*
 * Tests start-up, the application config and the credential commands without opening a real
 * window. FakeApp and Recorder let run_setup be checked for order and early exit, while the
 * context test looks at the helper thread from inside its own callback. The command tests call the
 * handler directly and read its result in two layers: the outer one says whether the name is
 * known, the inner one whether the command succeeded. Tests that touch the disk point an
 * environment variable at a temporary directory before any command or install step runs.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "app_lib/commands.hpp"
#include "app_lib/config.hpp"
#include "app_lib/run.hpp"
#include "app_lib/services.hpp"
#include "runtime/bridge.hpp"
#include "runtime/fake_window.hpp"
#include "support/temp_dir.hpp"

using runtime::Json;

namespace {

// Gives run_setup just the window and resource directory it asks for. Leaving main null imitates
// an app whose main window does not exist.
class FakeApp : public runtime::App {
 public:
  std::shared_ptr<runtime::Window> main;
  // When false, resource_dir() returns an error, which run_setup turns into nullopt for the
  // install step.
  bool has_resource_dir = true;
  runtime::AppHandle handle() const override { return {}; }
  std::shared_ptr<runtime::Window> get_webview_window(const std::string& label) override {
    return label == "main" ? main : nullptr;
  }
  std::expected<std::filesystem::path, std::string> resource_dir() const override {
    if (!has_resource_dir) return std::unexpected(std::string("unresolvable"));
    return std::filesystem::path("/opt/res");
  }
};

// Logs which steps ran and in what order. The callbacks made here capture this, so the Recorder
// must outlive the SetupSteps built from it.
struct Recorder {
  std::vector<std::string> steps;
  std::optional<std::string> resource_dir;
  app_lib::SetupSteps make(std::expected<void, std::string> fit_result) {
    // Filled by position, so the order must follow the fields of SetupSteps. The watcher and
    // control callbacks take the same argument, so swapping them would still compile and only show
    // up as a wrong order in the log.
    return {
        [this, fit_result](std::shared_ptr<runtime::Window>) {
          // Logged before the result is returned, so a failing fit still appears in steps.
          steps.push_back("fit");
          return fit_result;
        },
        [this](const runtime::AppHandle&) { steps.push_back("watcher"); },
        [this](const runtime::AppHandle&) { steps.push_back("control"); },
        [this](const std::optional<std::string>& dir) {
          steps.push_back("cli");
          resource_dir = dir;
        },
    };
  }
};

}  // namespace

TEST(Setup, RunsTheStepsInOrder) {
  FakeApp app;
  app.main = std::make_shared<runtime::FakeWindow>();
  Recorder rec;
  // The empty braces become a successful expected<void>, so the fit step passes and the rest must
  // follow.
  ASSERT_TRUE(app_lib::run_setup(app, rec.make({})).has_value());
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"fit", "watcher", "control", "cli"}));
  EXPECT_EQ(rec.resource_dir, "/opt/res");
}

TEST(Setup, FailedFitStopsEverythingElse) {
  FakeApp app;
  app.main = std::make_shared<runtime::FakeWindow>();
  Recorder rec;
  auto r = app_lib::run_setup(app, rec.make(std::unexpected(std::string("no monitor answer"))));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "no monitor answer");
  // run_setup returns the fit error at once, so neither the watcher, the control server nor the
  // install is reached.
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"fit"}));
}

// Two absences at once: the null window skips the fit callback without an error, and the
// unresolved resource directory reaches the install step as nullopt instead of cancelling it.
TEST(Setup, NoMainWindowSkipsFittingOnly) {
  FakeApp app;
  app.has_resource_dir = false;
  Recorder rec;
  ASSERT_TRUE(app_lib::run_setup(app, rec.make({})).has_value());
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"watcher", "control", "cli"}));
  EXPECT_EQ(rec.resource_dir, std::nullopt);
}

// The tool is in place when the setup step returns (it runs before the hook
// is done, so a tool started right after the window finds it).
TEST(Setup, ToolIsInstalledWhenTheStepReturns) {
  testsupport::TempDir home;
  // Must be set before the install step runs, because the target checked below lies under HOME.
  testsupport::ScopedEnv env("HOME", home.path().string());
  const auto resources = home.path() / "resources";
  std::filesystem::create_directories(resources);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the install reads it.
  std::ofstream(resources / "pelkor", std::ios::binary) << "the tool";
  auto services = app_lib::make_services();
  services.setup_steps().install_cli(resources.string());
  const auto target = home.path() / ".local" / "bin" / "pelkor";
  EXPECT_EQ(testsupport::slurp(target), "the tool");
  // A file created by ofstream has no execute bits, so 0755 shows that the install sets the mode
  // itself and does not just copy the contents.
  EXPECT_EQ(testsupport::mode_of(target), 0755u);
}

// The callback runs on the helper thread but writes seen and name by reference. Reading them
// afterwards is sound because build_context_on_thread joins that thread before it returns.
TEST(Context, BuiltOnAThreadWithAnEightMebibyteStack) {
  size_t seen = 0;
  std::string name;
  auto ctx = app_lib::build_context_on_thread([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &seen);
    pthread_attr_destroy(&attr);
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
    return app_lib::make_context();
  });
  ASSERT_TRUE(ctx.has_value());
  // At least, not exactly: the system may report a larger stack than the 8388608 bytes requested.
  EXPECT_GE(seen, 8u * 1024 * 1024);
  // Linux limits a thread name to 15 characters plus the terminator; this one has 14, so it comes
  // back whole.
  EXPECT_EQ(name, "quorin-context");
  EXPECT_NE(ctx->assets.resolve("/"), nullptr);
}

TEST(Config, TheOneMainWindow) {
  auto cfg = app_lib::app_config();
  EXPECT_EQ(cfg.product_name, "pelkor-quorin-console");
  EXPECT_EQ(cfg.version, "0.1.1");
  EXPECT_EQ(cfg.identifier, "com.pelkor.quorin");
  ASSERT_EQ(cfg.windows.size(), 1u);
  const auto& w = cfg.windows[0];
  // run_setup looks the window up by this label; with another one the lookup would find nothing
  // and fitting would be skipped without an error.
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Pelkor 启衡 控制台");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_size, (std::pair{960.0, 600.0}));
}

TEST(Commands, DecodeArgumentsInOrderBeforeRunning) {
  auto handler = app_lib::command_handler();
  auto call = [&](const std::string& name, const Json& args) { return handler(name, args, runtime::AppHandle{}); };
  // A complete set of arguments; each case but one copies it and spoils a single key, so the error
  // can have one cause.
  Json base = {
      {"accessToken", "a"}, {"refreshToken", "r"}, {"expiresAt", 1}, {"scopes", Json::array()}, {"updatedBy", "web"}};
  struct Case {
    std::string what;
    Json args;
    std::string key;  // the key the error must name
  } cases[] = {
      {"no scopes",
       [&] {
         Json a = base;
         a.erase("scopes");
         return a;
       }(),
       "scopes"},
      {"fractional expiry",
       [&] {
         Json a = base;
         a["expiresAt"] = 1.5;
         return a;
       }(),
       "expiresAt"},
      {"first missing wins", Json{{"expiresAt", 1.5}}, "accessToken"},
      {"token of wrong type",
       [&] {
         Json a = base;
         a["refreshToken"] = 5;
         return a;
       }(),
       "refreshToken"},
      {"guard of wrong type",
       [&] {
         Json a = base;
         a["expectedSession"] = "x";
         return a;
       }(),
       "expectedSession"},
  };
  // The case with only a fractional expiresAt has two faults, a missing accessToken and a bad
  // expiry. The error must name accessToken, which proves the decoding order.
  for (const auto& c : cases) {
    auto r = call(app_lib::kWriteSessionCredential, c.args);
    ASSERT_TRUE(r.has_value()) << c.what;
    ASSERT_FALSE(r->has_value()) << c.what;
    // The key is searched together with its backquotes, so a longer word that contains it does not
    // count as a match.
    EXPECT_NE(r->error().find("`" + c.key + "`"), std::string::npos) << c.what << ": " << r->error();
    EXPECT_NE(r->error().find(app_lib::kWriteSessionCredential), std::string::npos) << c.what;
  }
  // Names are matched whole and by case: a known name with a suffix, or in other capitals, gives
  // an empty outer result rather than an error.
  EXPECT_FALSE(call("read_session_credential_x", Json::object()).has_value());
  EXPECT_FALSE(call("Read_Session_Credential", Json::object()).has_value());
}

TEST(Commands, SessionRoundTripThroughTheHandler) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/quorin-cmd-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  setenv("PELKOR_SESSION_RUNTIME_DIR", (dir + "/rt").c_str(), 1);
  auto handler = app_lib::command_handler();
  // Dereferences the outer result without a check, so use it with known command names only.
  auto call = [&](const std::string& name, const Json& args) { return *handler(name, args, runtime::AppHandle{}); };

  // With nothing stored yet, a read succeeds and yields JSON null.
  EXPECT_EQ(*call("read_session_credential", Json::object()), nullptr);
  Json write = {{"accessToken", "a1"},
                {"refreshToken", "r1"},
                {"idToken", nullptr},
                {"expiresAt", 4102444800000},
                {"orgId", "org-1"},
                {"userKey", "u:org-1"},
                {"scopes", {"quorin:code:read"}},
                {"updatedBy", "localhost"}};
  ASSERT_TRUE(call("write_session_credential", write).has_value());
  auto view = *call("read_session_credential", Json::object());
  EXPECT_EQ(view["loggedOut"], false);
  EXPECT_EQ(view["userKey"], "u:org-1");
  EXPECT_EQ(view["idToken"], nullptr);
  // What the page receives keeps the view's own key order, not sorted keys.
  const std::string updated_at = std::to_string(view["updatedAt"].get<std::int64_t>());
  // The write sends no updatedAt, so its value is taken from the view; the other members are
  // compared literally.
  EXPECT_EQ(runtime::bridge::reply_ok(view),
            R"({"ok":true,"value":{"loggedOut":false,"accessToken":"a1","refreshToken":"r1","idToken":null,)"
            R"("expiresAt":4102444800000,"orgId":"org-1","userKey":"u:org-1","scopes":["quorin:code:read"],)"
            R"("updatedBy":"localhost","updatedAt":)" +
                updated_at + "}}");

  // A guard that does not match the stored session is refused.
  Json guarded = write;
  guarded["accessToken"] = "a2";
  guarded["expectedSession"] = {
      {"accessToken", "other"}, {"refreshToken", "r1"}, {"userKey", "u:org-1"}, {"updatedAt", view["updatedAt"]}};
  // The stored token is a1 while the guard expects other, so the write is refused. The retry
  // passes with the same updatedAt, so the refusal did not restamp the session.
  EXPECT_EQ(call("write_session_credential", guarded).error(), "session changed");
  guarded["expectedSession"]["accessToken"] = "a1";
  guarded["expiresAt"] = 4102444900000;
  EXPECT_TRUE(call("write_session_credential", guarded).has_value());
  EXPECT_EQ((*call("read_session_credential", Json::object()))["accessToken"], "a2");
  // A read after any writer holding the lock gives the same view; its flag must be a boolean.
  EXPECT_EQ((*call("read_session_credential", Json{{"afterWriter", true}}))["accessToken"], "a2");
  EXPECT_NE(call("read_session_credential", Json{{"afterWriter", "yes"}}).error().find("afterWriter"),
            std::string::npos);

  // A guard member of the wrong type is an argument error naming the key.
  guarded["expectedSession"] = {{"updatedAt", "yesterday"}};
  // The bad member is updatedAt, yet the error has to name the top-level argument that holds it.
  EXPECT_NE(call("write_session_credential", guarded).error().find("expectedSession"), std::string::npos);

  ASSERT_TRUE(call("clear_session_credential", Json::object()).has_value());
  // Clearing does not return to the null of a fresh directory: a logged-out view remains, with
  // empty tokens and updatedAt 0.
  EXPECT_EQ(runtime::bridge::reply_ok(*call("read_session_credential", Json::object())),
            R"({"ok":true,"value":{"loggedOut":true,"accessToken":"","refreshToken":"","idToken":null,"expiresAt":0,)"
            R"("orgId":null,"userKey":"","scopes":[],"updatedBy":"logout","updatedAt":0}})");
  // Later tests in this process would otherwise inherit a path that is about to be deleted.
  unsetenv("PELKOR_SESSION_RUNTIME_DIR");
  std::filesystem::remove_all(dir);
}
