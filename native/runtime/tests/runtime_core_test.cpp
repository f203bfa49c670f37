#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/acl.hpp"
#include "runtime/app_handle.hpp"
#include "runtime/assets.hpp"
#include "runtime/bridge.hpp"
#include "runtime/command.hpp"
#include "runtime/executor.hpp"
#include "runtime/process.hpp"

using runtime::Json;

namespace {

struct OwnedAssets {
  std::vector<std::string> paths, blobs;
  std::vector<runtime::EmbeddedAsset> list;
  runtime::AssetTable table;

  explicit OwnedAssets(std::vector<std::pair<std::string, std::string>> files) {
    paths.reserve(files.size());
    blobs.reserve(files.size());
    for (auto& [path, body] : files) {
      size_t size = BrotliEncoderMaxCompressedSize(body.size()) + 16;
      std::string out(size, '\0');
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                            reinterpret_cast<const uint8_t*>(body.data()), &size,
                            reinterpret_cast<uint8_t*>(out.data()));
      out.resize(size);
      paths.push_back(path);
      blobs.push_back(out);
    }
    for (size_t i = 0; i < files.size(); ++i) {
      list.push_back({paths[i], runtime::mime_for(paths[i]), reinterpret_cast<const uint8_t*>(blobs[i].data()),
                      blobs[i].size(), files[i].second.size()});
    }
    table = runtime::AssetTable(list);
  }

  std::string serve(const std::string& request, bool* fell_back = nullptr) const {
    auto* a = table.resolve(request, fell_back);
    if (!a) return "<none>";
    return *runtime::decompress(*a);
  }
};

}  // namespace

TEST(AssetLookup, FollowsTheFallbackOrder) {
  OwnedAssets assets({{"index.html", "INDEX"},
                      {"about.html", "ABOUT"},
                      {"docs/index.html", "DOCS"},
                      {"assets/app.js", "JS"},
                      {"report", "REPORT-FILE"},
                      {"report.html", "REPORT-HTML"}});
  struct Case {
    std::string request, body;
    bool fell_back;
  } cases[] = {
      {"/", "INDEX", false},
      {"", "INDEX", false},
      {"/index.html", "INDEX", false},
      {"/assets/app.js", "JS", false},
      {"/about", "ABOUT", false},         // path + ".html"
      {"/docs", "DOCS", false},           // path + "/index.html"
      {"/report", "REPORT-FILE", false},  // exact match wins over ".html"
      {"/codes/ABC", "INDEX", true},      // client-side route
      {"/assets/missing.js", "INDEX", true},
      {"//index.html", "INDEX", true},  // only one leading slash is stripped
  };
  for (const auto& c : cases) {
    bool fell_back = false;
    EXPECT_EQ(assets.serve(c.request, &fell_back), c.body) << c.request;
    EXPECT_EQ(fell_back, c.fell_back) << c.request;
  }
}

TEST(AssetLookup, FailsOnlyWithoutAnIndex) {
  OwnedAssets assets({{std::string("app.js"), std::string("JS")}});
  EXPECT_EQ(assets.serve("/app.js"), "JS");
  EXPECT_EQ(assets.serve("/anything"), "<none>");
  EXPECT_EQ(runtime::AssetTable().resolve("/"), nullptr);
}

TEST(AssetLookup, MimeTypes) {
  EXPECT_EQ(runtime::mime_for("index.html"), "text/html");
  EXPECT_EQ(runtime::mime_for("assets/x.js"), "text/javascript");
  EXPECT_EQ(runtime::mime_for("locales/zh-CN/nav.json"), "application/json");
  EXPECT_EQ(runtime::mime_for("a.woff2"), "font/woff2");
  EXPECT_EQ(runtime::mime_for("LICENSE"), "application/octet-stream");
}

TEST(Acl, GrantsExactlyTheReadOnlyTable) {
  EXPECT_EQ(runtime::acl::allowed().size(), 88u);
  for (const char* ok : {"event.listen", "event.unlisten", "window.inner_size", "window.current_monitor", "app.version",
                         "path.join", "menu.set_as_windows_menu_for_nsapp", "tray.set_visible"}) {
    EXPECT_TRUE(runtime::acl::check(ok).has_value()) << ok;
  }
  for (const char* denied :
       {"window.set_size", "window.set_position", "window.set_title", "window.show", "window.hide", "window.close",
        "window.set_fullscreen", "webview.set_webview_size", "app.exit", "window.INNER_SIZE"}) {
    auto r = runtime::acl::check(denied);
    ASSERT_FALSE(r.has_value()) << denied;
    EXPECT_EQ(r.error(), std::string("Command ") + denied + " not allowed by ACL");
  }
}

TEST(EventNames, LettersDigitsAndFourPunctuationMarks) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"pelkor-session-changed", true},
      {"app:switch-panel", true},
      {"a/b_c:d-e", true},
      {"", true},
      {"事件1", true},
      {"Ünïcode", true},
      {"has space", false},
      {"dot.name", false},
      {"semi;colon", false},
      {"quote\"", false},
      {"\xff\xfe", false},
      {"emoji😀", false},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime::is_valid_event_name(c.name), c.valid) << c.name;
}

TEST(AppHandle, EmitDeliversValidNamesOnly) {
  auto sink = std::make_shared<runtime::RecordingSink>();
  runtime::AppHandle app(sink, std::make_shared<runtime::StateRegistry>());
  EXPECT_TRUE(app.emit("app:custom", Json{{"a", 1}}).has_value());
  EXPECT_FALSE(app.emit("bad name", nullptr).has_value());
  auto events = sink->snapshot();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "app:custom");
  EXPECT_EQ(events[0].payload, (Json{{"a", 1}}));
}

TEST(Args, DecodesAndNamesCommandAndKey) {
  const std::string cmd = "write_session_credential";
  Json args = Json::parse(R"({"accessToken":"a","expiresAt":1.5,"big":9223372036854775808,
                              "max":9223372036854775807,"neg":-5,"scopes":["x",1],"empty":[],"orgId":null})");
  EXPECT_EQ(*runtime::args::required_string(cmd, args, "accessToken"), "a");
  for (const char* key : {"expiresAt", "big"}) {
    auto r = runtime::args::required_i64(cmd, args, key);
    ASSERT_FALSE(r.has_value()) << key;
    EXPECT_NE(r.error().find(key), std::string::npos);
    EXPECT_NE(r.error().find(cmd), std::string::npos);
  }
  EXPECT_EQ(*runtime::args::required_i64(cmd, args, "max"), INT64_MAX);
  EXPECT_EQ(*runtime::args::required_i64(cmd, args, "neg"), -5);
  EXPECT_FALSE(runtime::args::required_string_array(cmd, args, "scopes").has_value());
  EXPECT_TRUE(runtime::args::required_string_array(cmd, args, "empty")->empty());
  auto missing = runtime::args::required_string_array(cmd, args, "absent");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("absent"), std::string::npos);
  EXPECT_FALSE(runtime::args::optional_string(cmd, args, "orgId")->has_value());
  EXPECT_FALSE(runtime::args::optional_string(cmd, args, "nope")->has_value());
  EXPECT_FALSE(runtime::args::optional_string(cmd, args, "expiresAt").has_value());
}

TEST(Bridge, ParseCallRefusesBadMessages) {
  struct Case {
    std::string message;
    bool ok;
  } cases[] = {
      {R"({"key":"k","cmd":"x","args":{}})", true},
      {R"({"key":"k","cmd":"x"})", true},
      {R"({"key":"k","cmd":"x","args":null})", true},
      {R"({"key":"wrong","cmd":"x","args":{}})", false},
      {R"({"cmd":"x","args":{}})", false},
      {R"({"key":"k","cmd":7})", false},
      {R"({"key":"k","cmd":"x","args":[1]})", false},
      {R"({"key":"k","cmd":"x","args":{"a":1,"a":2}})", false},
      {R"({"key":"k","cmd":"x","args":{"g":{"u":1,"u":1}}})", false},
      {R"({"key":"k","cmd":"x","args":{)", false},
      {"", false},
      {"[]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime::bridge::parse_call(c.message, "k").has_value(), c.ok) << c.message;
}

TEST(Bridge, DispatchOrderAndRefusals) {
  auto sink = std::make_shared<runtime::RecordingSink>();
  runtime::AppHandle app(sink, std::make_shared<runtime::StateRegistry>());
  runtime::CommandHandler commands = [](const std::string& name, const Json& args,
                                        const runtime::AppHandle&) -> std::optional<runtime::CommandResult> {
    if (name == "echo") return Json(args);
    if (name == "fail") return std::unexpected(std::string("session lock busy"));
    return std::nullopt;
  };
  runtime::bridge::BuiltinHandler builtins = [](const std::string& name,
                                                const Json&) -> std::optional<runtime::CommandResult> {
    if (name == "window.inner_size") return Json{{"width", 1}, {"height", 2}};
    return std::nullopt;
  };
  auto run = [&](const std::string& cmd) {
    return runtime::bridge::dispatch({cmd, Json{{"v", 1}}}, commands, builtins, app);
  };
  EXPECT_EQ(*run("echo"), (Json{{"v", 1}}));
  EXPECT_EQ(run("fail").error(), "session lock busy");
  EXPECT_EQ(run("window.inner_size")->at("height"), 2);
  EXPECT_EQ(run("window.set_size").error(), "Command window.set_size not allowed by ACL");
  EXPECT_EQ(run("start_openclaw_gateway").error(), "Command start_openclaw_gateway not found");
  EXPECT_EQ(run("Echo").error(), "Command Echo not found");
  EXPECT_EQ(run("window.is_minimized").error(), "Command window.is_minimized is not available in this runtime");
}

TEST(Bridge, RepliesAndEventScriptsAreSafeJson) {
  EXPECT_EQ(Json::parse(runtime::bridge::reply_ok(nullptr)), (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(Json::parse(runtime::bridge::reply_error("session changed")),
            (Json{{"ok", false}, {"error", "session changed"}}));
  // Line separators end a statement in older engines; they go out escaped.
  auto script = runtime::bridge::event_script("x", Json("a\u2028'\"b"));
  EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos);
  EXPECT_NE(script.find("\\u2028"), std::string::npos);
}

TEST(Executor, AThrowingTaskEndsOnlyItself) {
  runtime::Executor ex(1, 1);  // one thread: it must survive to run the next task
  boost::asio::post(ex.io(), [] { throw std::runtime_error("boom"); });
  std::promise<void> ran;
  boost::asio::post(ex.io(), [&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(Process, RaisesTheSoftOpenFileLimitToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  if (before.rlim_max < 64) GTEST_SKIP() << "hard limit too small to lower";
  rlimit lowered = before;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  auto got = runtime::raise_open_file_limit();
  rlimit after{};
  ::getrlimit(RLIMIT_NOFILE, &after);
  ::setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_EQ(got->soft, static_cast<std::uint64_t>(before.rlim_max));
  EXPECT_EQ(got->hard, static_cast<std::uint64_t>(before.rlim_max));
}
