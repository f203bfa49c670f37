/*
 * Unit tests for the runtime's parts that need no window: asset lookup, permission checks, bridge
 * messages, path, image and listener calls, links, downloads, the executor and the open file
 * limit. Most are tables of inputs and expected results, with the input streamed into the failure
 * message. Collaborators are passed in as lambdas or a recording sink, so dispatch and decoding
 * run without a real backend. A few tests touch the real system: they write under the temp
 * directory or change the process's own file limit, and put it back.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/acl.hpp"
#include "runtime/app_handle.hpp"
#include "runtime/assets.hpp"
#include "runtime/bridge.hpp"
#include "runtime/builtins.hpp"
#include "runtime/command.hpp"
#include "runtime/downloads.hpp"
#include "runtime/executor.hpp"
#include "runtime/links.hpp"
#include "runtime/process.hpp"

using runtime::Json;

namespace {

// Builds an asset table from plain path and body pairs by compressing the bodies at run time. The
// entries in list point into blobs, so the vectors must outlive the table's use, and a copied
// OwnedAssets would still point at the original's bytes.
struct OwnedAssets {
  std::vector<std::string> paths, blobs;
  std::vector<runtime::EmbeddedAsset> list;
  runtime::AssetTable table;

  explicit OwnedAssets(std::vector<std::pair<std::string, std::string>> files) {
    // With the capacity reserved, no push_back moves the strings. Moving a short string changes
    // the address of its characters, because they are stored inside the object.
    paths.reserve(files.size());
    blobs.reserve(files.size());
    for (auto& [path, body] : files) {
      // The variable plays two parts: the encoder reads it as the capacity of out and overwrites
      // it with the number of bytes written, to which out is then cut.
      size_t size = BrotliEncoderMaxCompressedSize(body.size()) + 16;
      std::string out(size, '\0');
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                            reinterpret_cast<const uint8_t*>(body.data()), &size,
                            reinterpret_cast<uint8_t*>(out.data()));
      out.resize(size);
      paths.push_back(path);
      blobs.push_back(out);
    }
    // Pointers are taken in a second pass, once both vectors have their final contents.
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

// Each body is unique, so the text served shows which file was chosen. The flag is needed as well:
// "//index.html" gets the same body as "/index.html", but through the fallback, because
// "/index.html" with its remaining slash matches no stored path.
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
    // Reset for each case, so a true left by one request cannot leak into the next.
    bool fell_back = false;
    EXPECT_EQ(assets.serve(c.request, &fell_back), c.body) << c.request;
    EXPECT_EQ(fell_back, c.fell_back) << c.request;
  }
}

// With no index.html there is nothing to fall back to: unknown paths resolve to null, and so does
// the root of an empty table.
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
  // A name without an extension gets the generic binary type.
  EXPECT_EQ(runtime::mime_for("LICENSE"), "application/octet-stream");
}

// The count pins the size of the table, so adding or removing a grant also means changing this
// number. Names are compared with case: "window.inner_size" is granted and "window.INNER_SIZE" is
// not.
TEST(Acl, GrantsExactlyTheReadOnlyTable) {
  EXPECT_EQ(runtime::acl::allowed().size(), 89u);
  for (const char* ok : {"event.listen", "event.unlisten", "window.inner_size", "window.current_monitor", "app.version",
                         "path.join", "menu.set_as_windows_menu_for_nsapp", "tray.set_visible"}) {
    EXPECT_TRUE(runtime::acl::check(ok).has_value()) << ok;
  }
  for (const char* denied :
       {"window.set_size", "window.set_position", "window.set_title", "window.show", "window.hide", "window.close",
        "window.set_fullscreen", "webview.set_webview_size", "app.exit", "window.INNER_SIZE"}) {
    auto r = runtime::acl::check(denied);
    // ASSERT and not EXPECT, because reading error() from a result that holds a value is
    // undefined.
    ASSERT_FALSE(r.has_value()) << denied;
    EXPECT_EQ(r.error(), std::string("Command ") + denied + " not allowed by ACL");
  }
}

// Names are judged by Unicode character class, not by byte, and the allowed punctuation is "-",
// "/", ":" and "_". The empty name passes, while bytes that are not UTF-8 fail. The NUL case
// passes an explicit length of 4; without it the string would end at "nul" and be valid.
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
      {"x²", true},    // other number
      {"Ⅻ", true},     // letter number
      {"हिंदी", true},  // vowel signs are alphabetic
      {"٣٤", true},    // Arabic-Indic digits
      {"has space", false},
      {"dot.name", false},
      {"semi;colon", false},
      {"quote\"", false},
      {"\xff\xfe", false},
      {"emoji😀", false},
      {"a\u0301", false},  // a combining accent is a mark, not a letter
      {"हिन्दी", false},    // nor is the virama
      {"tab\t", false},
      {"nbsp\u00a0", false},
      {"dash\u2013", false},  // only the ASCII hyphen
      {"a\u200bb", false},    // zero-width space
      {std::string("nul\0", 4), false},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime::is_valid_event_name(c.name), c.valid) << c.name;
}

// A refused name must not reach the sink either, which is why the recorded events are counted
// after both calls.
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

// The accessors check type and range strictly, and their errors name both the key and the command.
// "big" is 9223372036854775808, one more than INT64_MAX, so it is refused, while "max" is exactly
// the limit and passes. 1.5 is refused too, not truncated.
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
  // One element of the wrong type, the number 1, refuses the whole array; an empty array is fine.
  EXPECT_FALSE(runtime::args::required_string_array(cmd, args, "scopes").has_value());
  EXPECT_TRUE(runtime::args::required_string_array(cmd, args, "empty")->empty());
  auto missing = runtime::args::required_string_array(cmd, args, "absent");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("absent"), std::string::npos);
  // Two layers: the outer result says whether the argument was acceptable, the inner optional
  // whether it was there. Null and absent both give an empty optional, but a number is an error.
  EXPECT_FALSE(runtime::args::optional_string(cmd, args, "orgId")->has_value());
  EXPECT_FALSE(runtime::args::optional_string(cmd, args, "nope")->has_value());
  EXPECT_FALSE(runtime::args::optional_string(cmd, args, "expiresAt").has_value());
}

// Checks which messages parse_call accepts when the expected key is "k", and which complaint wins
// when several apply. Arguments may be absent or null, but not an array. A wrong key hides even a
// duplicate argument, and a duplicate deep inside an argument is reported under the name of the
// top-level argument that holds it.
TEST(Bridge, ParseCallRefusesBadMessages) {
  struct Case {
    std::string message;
    std::string error;  // empty: accepted
  } cases[] = {
      {R"({"key":"k","cmd":"x","args":{}})", ""},
      {R"({"key":"k","cmd":"x"})", ""},
      {R"({"key":"k","cmd":"x","args":null})", ""},
      {R"({"key":"k","cmd":"x","args":{"a":{"u":1},"b":{"u":2}}})", ""},  // same name, different objects
      {R"({"key":"wrong","cmd":"x","args":{}})", "bridge call refused: untrusted caller"},
      {R"({"cmd":"x","args":{}})", "bridge call refused: untrusted caller"},
      {R"({"key":"k","cmd":7})", "invalid bridge message: `cmd` must be a string"},
      {R"({"key":"k","cmd":"x","args":[1]})", "invalid args for command `x`: expected an object"},
      // A duplicate in the arguments names the command and the argument, even
      // when the command comes later in the message.
      {R"({"key":"k","cmd":"set_daemon_user_token","args":{"token":"a","token":"b"}})",
       "invalid args `token` for command `set_daemon_user_token`: duplicate member `token`"},
      {R"({"key":"k","args":{"expectedSession":{"userKey":1,"userKey":1}},"cmd":"write_session_credential"})",
       "invalid args `expectedSession` for command `write_session_credential`: duplicate member `userKey`"},
      {R"({"key":"k","cmd":"x","args":{"g":[{"u":1,"u":1}]}})",
       "invalid args `g` for command `x`: duplicate member `u`"},
      // Untrusted callers learn nothing more.
      {R"({"key":"wrong","cmd":"x","args":{"a":1,"a":2}})", "bridge call refused: untrusted caller"},
      // Outside the arguments the message itself is broken.
      {R"({"key":"k","cmd":"x","cmd":"y"})", "invalid bridge message: duplicate member `cmd`"},
      {R"({"key":"k","key":"k","cmd":"x"})", "invalid bridge message: duplicate member `key`"},
      {R"({"key":"k","cmd":"x","args":{)", "invalid bridge message: "},
      {"", "invalid bridge message: "},
      {"[]", "invalid bridge message: not an object"},
  };
  for (const auto& c : cases) {
    auto r = runtime::bridge::parse_call(c.message, "k");
    // Accepted cases need their own branch, since every string starts with an empty prefix. The
    // streamed r.error() is evaluated only if the check fails, so it is not read from a value.
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << c.message << " -> " << r.error();
    } else {
      ASSERT_FALSE(r.has_value()) << c.message;
      // Compared by prefix because the text that follows, for example after a syntax error, is not
      // pinned here.
      EXPECT_TRUE(r.error().starts_with(c.error)) << c.message << " -> " << r.error();
    }
  }
}

// Follows a call from the command handler to the builtin handler and then through the different
// refusals. A handler returns nullopt for a name it does not know, which is distinct from an
// error: the error of "fail" reaches the caller unchanged.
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
  // Neither handler knows these names, yet the refusals differ: the window operation is reported
  // as not allowed, the plain names as not found. "Echo" shows that command names are
  // case-sensitive.
  EXPECT_EQ(run("window.set_size").error(), "Command window.set_size not allowed by ACL");
  EXPECT_EQ(run("start_openclaw_gateway").error(), "Command start_openclaw_gateway not found");
  EXPECT_EQ(run("Echo").error(), "Command Echo not found");
  // Granted, but this backend answers nothing for it.
  EXPECT_EQ(run("window.is_minimized").error(), "Command window.is_minimized is not available in this runtime");
}

// Replies with nothing to say about key order are parsed before comparing. The two width and
// height replies are compared as text, because there the order of the keys is the point.
TEST(Bridge, RepliesAndEventScriptsAreSafeJson) {
  EXPECT_EQ(Json::parse(runtime::bridge::reply_ok(nullptr)), (Json{{"ok", true}, {"value", nullptr}}));
  // A plain Json value goes out with sorted keys, an ordered one as built.
  EXPECT_EQ(runtime::bridge::reply_ok(Json{{"width", 1}, {"height", 2}}),
            R"({"ok":true,"value":{"height":2,"width":1}})");
  EXPECT_EQ(runtime::bridge::reply_ok(runtime::OrderedJson{{"width", 1}, {"height", 2}}),
            R"({"ok":true,"value":{"width":1,"height":2}})");
  EXPECT_EQ(Json::parse(runtime::bridge::reply_error("session changed")),
            (Json{{"ok", false}, {"error", "session changed"}}));
  // Line separators end a statement in older engines; they go out escaped.
  auto script = runtime::bridge::event_script("x", Json("a\u2028'\"b"));
  // These three bytes are U+2028 in UTF-8. The raw form must be gone and the escape must be there;
  // either check alone would miss a character that was simply dropped or sent twice.
  EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos);
  EXPECT_NE(script.find("\\u2028"), std::string::npos);
}

namespace builtins = runtime::builtins;

// The operations work on the text alone and never look at the disk. Normalizing keeps a trailing
// slash, cannot climb above the root ("/a/b/../../.." gives "/") and keeps leading ".." in a
// relative path. dirname does not normalize: "/a//b/./c/" gives "/a//b/.". A leading dot starts a
// name, not an extension.
TEST(PathBuiltins, LexicalOperations) {
  namespace path = builtins::path;
  struct Case {
    const char* in;
    const char* normalized;
    const char* dir;
    const char* base;
    const char* ext;
  } cases[] = {
      {"", ".", ".", "", ""},
      {"/", "/", "/", "", ""},
      {"a/b/c.txt", "a/b/c.txt", "a/b", "c.txt", ".txt"},
      {"/a//b/./c/", "/a/b/c/", "/a//b/.", "c", ""},
      {"/a/b/../../..", "/", "/a/b/../..", "..", ""},
      {"../x/../../y", "../../y", "../x/../..", "y", ""},
      {"./", "./", ".", ".", ""},
      {".bashrc", ".bashrc", ".", ".bashrc", ""},
      {"archive.tar.gz", "archive.tar.gz", ".", "archive.tar.gz", ".gz"},
      {"dots.", "dots.", ".", "dots.", "."},
      {"/中文/目录.json", "/中文/目录.json", "/中文", "目录.json", ".json"},
  };
  for (const auto& c : cases) {
    // Adds the input to every failure of the four checks below.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(path::normalize(c.in), c.normalized);
    EXPECT_EQ(path::dirname(c.in), c.dir);
    EXPECT_EQ(path::basename(c.in), c.base);
    EXPECT_EQ(path::extname(c.in), c.ext);
  }
  EXPECT_EQ(path::basename("/a/report.csv", ".csv"), "report");
  EXPECT_EQ(path::basename("/a/.csv", ".csv"), ".csv");  // never the whole name
  // The empty element is skipped and the rest is joined and normalized: "/a/b/../c/./d" becomes
  // "/a/c/d".
  EXPECT_EQ(path::join({"/a", "b/", "", "../c", "./d"}), "/a/c/d");
  EXPECT_EQ(path::join({}), ".");
  EXPECT_EQ(path::join({"", ""}), ".");
  // An absolute element discards what came before it, so "x" and the working directory play no
  // part. resolve also drops a trailing slash, unlike normalize.
  EXPECT_EQ(path::resolve({"x", "/root", "y/../z"}, "/cwd"), "/root/z");
  EXPECT_EQ(path::resolve({"x/"}, "/cwd"), "/cwd/x");
  EXPECT_EQ(path::resolve({}, "/cwd/"), "/cwd");
  EXPECT_TRUE(path::is_absolute("/x"));
  EXPECT_FALSE(path::is_absolute("x/"));
}

// Resolves each directory name against a made-up environment and a real user-dirs.dirs file, so
// the result does not depend on the account that runs the test. Absolute settings win, relative
// ones are ignored, and trailing slashes are removed: HOME is "/home/u/" but "home" gives
// "/home/u".
TEST(PathBuiltins, DirectoriesFollowTheXdgRules) {
  // The process id keeps concurrent test runs out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("runtime-dirs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "conf");
  {
    std::ofstream out(dir / "conf" / "user-dirs.dirs");
    // One entry of each kind: a path under $HOME, an absolute path and a relative one. The
    // relative entry does not count, so "video" below is an error, while "desktop", which has no
    // entry, still gets its default under the home directory.
    out << "# written by a test\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\nXDG_MUSIC_DIR=\"/srv/music\"\n"
        << "XDG_VIDEOS_DIR=\"relative/ignored\"\n";
  }
  std::map<std::string, std::string> vars{
      {"HOME", "/home/u/"}, {"XDG_CONFIG_HOME", (dir / "conf").string()}, {"XDG_CACHE_HOME", "not/absolute"}};
  // The lambda holds vars by reference, so the changes made to the map further down are seen by
  // the same env.
  builtins::DirectoryEnv env{[&](const char* k) -> std::optional<std::string> {
                               auto it = vars.find(k);
                               if (it == vars.end()) return std::nullopt;
                               return it->second;
                             },
                             "com.pelkor.quorin", std::unexpected(std::string("no resource directory at /x"))};
  using R = std::expected<std::string, std::string>;
  auto err = [](const char* t) { return R(std::unexpected(std::string(t))); };
  const std::pair<const char*, R> cases[] = {
      {"home", "/home/u"},
      {"config", (dir / "conf").string()},
      {"data", "/home/u/.local/share"},
      {"localData", "/home/u/.local/share"},
      {"cache", "/home/u/.cache"},  // a relative XDG value does not count
      {"executable", "/home/u/.local/bin"},
      {"font", "/home/u/.local/share/fonts"},
      {"temp", "/tmp"},
      {"runtime", err("no runtime directory (XDG_RUNTIME_DIR is not set)")},
      {"download", "/home/u/下载"},
      {"audio", "/srv/music"},
      {"video", err("no video directory is configured")},
      {"desktop", "/home/u/Desktop"},
      {"resource", err("no resource directory at /x")},
      {"appConfig", (dir / "conf" / "com.pelkor.quorin").string()},
      {"appData", "/home/u/.local/share/com.pelkor.quorin"},
      {"appCache", "/home/u/.cache/com.pelkor.quorin"},
      {"appLog", "/home/u/.local/share/com.pelkor.quorin/logs"},
      {"Home", err("unknown directory `Home`")},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(builtins::resolve_directory(name, env), want) << name;

  // The application directories are built on the home directory, so without HOME and without an
  // XDG value the call fails and does not invent a path.
  vars.erase("HOME");
  EXPECT_EQ(builtins::resolve_directory("appData", env), err("the home directory is unknown (HOME is not set)"));
  vars["HOME"] = "/h";
  vars["XDG_RUNTIME_DIR"] = "/run/user/7";
  vars["TMPDIR"] = "/var/tmp/";
  EXPECT_EQ(builtins::resolve_directory("runtime", env), R("/run/user/7"));
  EXPECT_EQ(builtins::resolve_directory("temp", env), R("/var/tmp"));

  // Through the call with its arguments.
  EXPECT_EQ(*builtins::path_call("path.resolve_directory", Json{{"directory", "appLog"}, {"path", "a/../b.log"}}, env),
            Json("/h/.local/share/com.pelkor.quorin/logs/b.log"));
  // The outer optional says whether the name is a path call at all, and the dereference yields its
  // result. Bad arguments give a result with an error; the unknown "path.nothing" further down
  // gives an empty optional.
  auto missing = *builtins::path_call("path.resolve_directory", Json::object(), env);
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("`directory` for command `path.resolve_directory`"), std::string::npos);
  EXPECT_EQ(*builtins::path_call("path.join", Json{{"paths", {"a", "b"}}}, env), Json("a/b"));
  EXPECT_FALSE(builtins::path_call("path.join", Json{{"paths", "a"}}, env)->has_value());
  EXPECT_FALSE(builtins::path_call("path.nothing", Json::object(), env).has_value());
  std::filesystem::remove_all(dir);
}

// Images are kept in a table and addressed by id until "resources.close" removes them. After that,
// using or closing the id again gives the same error, and other ids are unaffected.
TEST(ImageBuiltins, ResourcesLiveUntilClosed) {
  builtins::ResourceTable table;
  builtins::ImageDecoder decoder{
      [](const std::vector<std::uint8_t>& bytes) -> std::expected<builtins::Image, std::string> {
        if (bytes.empty()) return std::unexpected(std::string("cannot decode the image: empty"));
        return builtins::Image{1, 1, {bytes[0], 0, 0, 255}};
      },
      [](const std::string& p) -> std::expected<builtins::Image, std::string> {
        return std::unexpected("cannot read the image: " + p);
      }};
  // Dereferences without a check, so use it only for names that image_call handles. The unknown
  // name at the end of the test calls image_call directly.
  auto call = [&](const std::string& name, const Json& args) {
    return *builtins::image_call(name, args, table, decoder);
  };

  // Four bytes per pixel: 2 x 1 pixels need exactly the 8 values given.
  auto rid = call("image.new", Json{{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(rid.has_value()) << rid.error();
  EXPECT_EQ(*call("image.size", Json{{"rid", *rid}}), (Json{{"width", 2}, {"height", 1}}));
  EXPECT_EQ(*call("image.rgba", Json{{"rid", *rid}}), Json::parse("[1,2,3,4,5,6,7,8]"));
  auto other = call("image.from_bytes", Json{{"bytes", {9}}});
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(*other, *rid);
  EXPECT_EQ(*call("resources.close", Json{{"rid", *rid}}), Json(nullptr));
  const std::string gone = "no resource with id " + rid->dump();
  EXPECT_EQ(call("image.size", Json{{"rid", *rid}}).error(), gone);
  EXPECT_EQ(call("resources.close", Json{{"rid", *rid}}).error(), gone);
  EXPECT_TRUE(call("image.size", Json{{"rid", *other}}).has_value());  // the other one is still there

  // Each case breaks one rule. In the third the lengths agree, since -1 x 0 pixels need 0 bytes
  // and none are given, so the negative width itself has to be refused. In the last the id is a
  // string, which does not count as a number.
  const std::pair<const char*, Json> refused[] = {
      {"image.new", Json{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}},       // wrong length
      {"image.new", Json{{"rgba", {1, 2, 3, 256}}, {"width", 1}, {"height", 1}}},  // not a byte
      {"image.new", Json{{"rgba", Json::array()}, {"width", -1}, {"height", 0}}},
      {"image.from_bytes", Json{{"bytes", Json::array()}}},
      {"image.from_path", Json{{"path", "/no/such.png"}}},
      {"image.rgba", Json{{"rid", "1"}}},
  };
  for (const auto& [name, args] : refused) EXPECT_FALSE(call(name, args).has_value()) << name << " " << args;
  EXPECT_FALSE(builtins::image_call("image.other", Json::object(), table, decoder).has_value());
}

// Registering twice for one event gives two ids, each removed on its own. Removal needs the id
// together with its event: b is still registered, but not under "other". A second removal of the
// same id is an error.
TEST(AppListeners, RegisteredUntilRemoved) {
  builtins::ListenerTable table;
  auto call = [&](const std::string& name, const Json& args) { return *builtins::listener_call(name, args, table); };
  auto a = call("app.register_listener", Json{{"event", "back-button"}});
  auto b = call("app.register_listener", Json{{"event", "back-button"}});
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(*call("app.remove_listener", Json{{"event", "back-button"}, {"id", *a}}), Json(nullptr));
  EXPECT_EQ(call("app.remove_listener", Json{{"event", "back-button"}, {"id", *a}}).error(),
            "no listener " + a->dump() + " for app event `back-button`");
  EXPECT_FALSE(call("app.remove_listener", Json{{"event", "other"}, {"id", *b}}).has_value());
  EXPECT_EQ(call("app.register_listener", Json{{"event", "bad name"}}).error(), "invalid event name: bad name");
  EXPECT_FALSE(call("app.register_listener", Json::object()).has_value());
}

// Walks the granted names and requires a reason for being unavailable for exactly those under
// "menu." and "tray."; a new grant in another group must not have one.
TEST(Builtins, EveryGrantedOperationIsImplementedOrSaysWhyNot) {
  std::size_t unavailable = 0;
  for (auto name : runtime::acl::allowed()) {
    auto why = builtins::unavailable_reason(name);
    const bool menu_or_tray = name.starts_with("menu.") || name.starts_with("tray.");
    EXPECT_EQ(why.has_value(), menu_or_tray) << name;
    // A bool adds as 0 or 1, so this counts the names that have a reason.
    unavailable += why.has_value();
  }
  EXPECT_EQ(unavailable, 33u);
  auto app = runtime::AppHandle(std::make_shared<runtime::RecordingSink>(), nullptr);
  // Both handlers are empty here, so the refusal and its reason have to come from dispatch itself.
  auto r = runtime::bridge::dispatch({"tray.new", Json::object()}, nullptr, nullptr, app);
  EXPECT_EQ(r.error(), "Command tray.new is not available in this runtime: this shell shows no tray icon");
}

// The throwing task is posted first, and the second can run only if the exception did not end the
// thread.
TEST(Executor, AThrowingTaskEndsOnlyItself) {
  runtime::Executor ex(1, 1);  // one thread: it must survive to run the next task
  boost::asio::post(ex.io(), [] { throw std::runtime_error("boom"); });
  std::promise<void> ran;
  boost::asio::post(ex.io(), [&] { ran.set_value(); });
  // The time limit turns a dead thread into a failed test, where a plain get() would wait forever.
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// Lowers the soft limit first, so that there is something to raise whatever limits the test was
// started with.
TEST(Process, RaisesTheSoftOpenFileLimitToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // A soft limit may not exceed the hard one, so setting 64 below would fail.
  if (before.rlim_max < 64) GTEST_SKIP() << "hard limit too small to lower";
  rlimit lowered = before;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  auto got = runtime::raise_open_file_limit();
  rlimit after{};
  ::getrlimit(RLIMIT_NOFILE, &after);
  ::setrlimit(RLIMIT_NOFILE, &before);
  // The original limits are restored before the first check, because a failing ASSERT leaves the
  // function and would skip any later restore.
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_EQ(got->soft, static_cast<std::uint64_t>(before.rlim_max));
  EXPECT_EQ(got->hard, static_cast<std::uint64_t>(before.rlim_max));
}

// Sorts addresses into those that stay in the window, those handed to the system and those
// refused. The app's own origin and the development origin stay, other http, https and mailto
// addresses are handed off, and remaining schemes are refused. Scheme and host are compared
// without regard to case.
TEST(Links, OwnOriginsStayWebAndMailGoOutOthersNowhere) {
  using runtime::LinkAction;
  const std::string trusted = "quorin://localhost", dev = "http://127.0.0.1:5113";
  struct Case {
    const char* uri;
    std::string dev;
    LinkAction want;
  };
  const Case cases[] = {
      {"quorin://localhost/dashboard", "", LinkAction::stay},
      {"QUORIN://LOCALHOST/issue?x=1", "", LinkAction::stay},
      {"quorin://localhost", "", LinkAction::stay},
      {"about:blank", "", LinkAction::stay},
      {"http://127.0.0.1:5113/trace", dev, LinkAction::stay},
      {"http://127.0.0.1:5113/trace", "", LinkAction::hand_off},
      {"https://releases.example.com/notes", "", LinkAction::hand_off},
      {"http://example.com", "", LinkAction::hand_off},
      {"mailto:ops@example.com", "", LinkAction::hand_off},
      // A look-alike host is another origin.
      {"quorin://localhost.evil.example/", "", LinkAction::refuse},
      {"https://localhost@evil.example/", "", LinkAction::hand_off},
      {"file:///etc/passwd", "", LinkAction::refuse},
      {"javascript:alert(1)", "", LinkAction::refuse},
      {"ftp://files.example.com/x", "", LinkAction::refuse},
      {"no scheme at all", "", LinkAction::refuse},
      // Single sign-on starts at the platform's own pages and stays in the window.
      {"http://127.0.0.1:4200/api/v1/auth/sso/feishu/authorize?returnTo=x", "", LinkAction::stay},
      {"https://api.example.com/auth/sso/wecom/authorize", "", LinkAction::stay},
      {"https://api.example.com/docs/auth/sso/", "", LinkAction::hand_off},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime::link_action(c.uri, trusted, c.dev), c.want) << c.uri;
  // Once on the journey, its provider's pages stay too; a mail address still goes out, a file nowhere.
  EXPECT_EQ(runtime::link_action("https://idp.example.com/login", trusted, "", true), LinkAction::stay);
  // The last argument widens only what may stay: web pages do, but mail and file addresses are
  // treated as they are without it.
  EXPECT_EQ(runtime::link_action("mailto:a@example.com", trusted, "", true), LinkAction::hand_off);
  EXPECT_EQ(runtime::link_action("file:///etc/passwd", trusted, "", true), LinkAction::refuse);
}

// Reduces a suggested name to a single file name. Both slash and backslash count as separators,
// control characters are dropped, and dots and spaces at the start are trimmed, so "../../.bashrc"
// ends as "bashrc". When nothing is left, as with "..", the name becomes "download".
TEST(Downloads, SuggestedNamesAreMadeSafe) {
  const std::pair<std::string, std::string> cases[] = {
      {"quorin-batch-B1.csv", "quorin-batch-B1.csv"},
      {"quorin-一物一码导入模板.csv", "quorin-一物一码导入模板.csv"},
      // Only the last element of a path: the page picks a name, never a place.
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\\b\\c.csv", "c.csv"},
      {"..", "download"},
      {"", "download"},
      {"  .hidden.csv ", "hidden.csv"},
      {"tab\tand\nnewline.csv", "tabandnewline.csv"},
      {"trailing dots...", "trailing dots"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(runtime::downloads::safe_file_name(in), want) << in;
  // A long name is cut on a character boundary.
  std::string long_name;
  // Each of these characters takes 3 bytes in UTF-8, 300 in all. The limit of 200 bytes has room
  // for 66 whole ones, or 198 bytes; a cut at exactly 200 would leave 2 bytes of the next, which
  // the remainder check catches.
  for (int i = 0; i < 100; ++i) long_name += "码";
  auto cut = runtime::downloads::safe_file_name(long_name);
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut.size() % 3, 0u);
}

TEST(Downloads, NumberedNamesAndTheDirectory) {
  using runtime::downloads::download_dir;
  using runtime::downloads::numbered_name;
  // The number goes before the last extension only, so "archive.tar.gz" becomes "archive.tar
  // (2).gz"; a name without an extension gets it at the end.
  EXPECT_EQ(numbered_name("quorin-trend.csv", 1), "quorin-trend (1).csv");
  EXPECT_EQ(numbered_name("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(numbered_name("README", 3), "README (3)");
  EXPECT_EQ(download_dir(std::string("/home/u/下载"), "/home/u"), "/home/u/下载");
  // GLib reports the home directory for an unset XDG directory.
  EXPECT_EQ(download_dir(std::string("/home/u"), "/home/u"), "/home/u/Downloads");
  EXPECT_EQ(download_dir(std::nullopt, "/home/u"), "/home/u/Downloads");
}

// reserve creates the directory if needed and claims a free name by creating an empty file there,
// counting upwards while names are taken. Here the plain name is a file and "(1)" is a link, so
// the second call ends at "(2)".
TEST(Downloads, ReservingNeverReplacesAnExistingFile) {
  auto root = std::filesystem::temp_directory_path() / ("dl-test-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left, since an old file would
  // shift the numbers expected below.
  std::filesystem::remove_all(root);
  auto dir = root / "Downloads";
  auto first = runtime::downloads::reserve(dir, "quorin-trend.csv");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, dir / "quorin-trend.csv");
  { std::ofstream(*first) << "kept"; }
  // A dangling link under the next name is skipped, not followed.
  std::filesystem::create_symlink(root / "elsewhere.csv", dir / "quorin-trend (1).csv");
  auto second = runtime::downloads::reserve(dir, "quorin-trend.csv");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, dir / "quorin-trend (2).csv");
  // file_size throws for a missing file, so this also shows that the reserved file exists.
  EXPECT_EQ(std::filesystem::file_size(*second), 0u);
  // Creating a file through the dangling link would have made its target appear here.
  EXPECT_FALSE(std::filesystem::exists(root / "elsewhere.csv"));
  std::ifstream kept(*first);
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  // The first file still has its text, so the second reservation neither truncated nor replaced
  // it.
  EXPECT_EQ(text, "kept");
  // A directory that cannot be made is an error, not a crash.
  { std::ofstream(root / "file") << "x"; }
  // "file" is a regular file, so no directory can be created beneath it.
  EXPECT_FALSE(runtime::downloads::reserve(root / "file" / "sub", "a.csv"));
  std::filesystem::remove_all(root);
}
