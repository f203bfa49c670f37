/*
 * Tests the agent runtime's download, unpacking, session and skill commands against a local HTTP
 * server, along with the helpers for hashing, tar reading, gateway URLs and slugs. Platform
 * answers the requests and reads its fields at the time of each one, so a test changes a field to
 * provoke a particular failure. Fixture adds a listening gateway port, an event sink and a Runtime
 * that works in a folder of its own. Tests then compare returned errors, emitted phases, received
 * requests and files on disk.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app_lib/openclaw.hpp"
#include "support/raw_server.hpp"

using runtime::Json;
namespace oc = app_lib::openclaw;

namespace {

// Builds one ustar entry: a 512-byte header, the data, then zeros up to the next 512-byte
// boundary. The name field is 100 bytes wide, so names must fit in that. A type of '0' is a
// regular file, '2' a symbolic link and '5' a directory.
std::string tar_entry(const std::string& name, const std::string& data, char type = '0') {
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  // The explicit length keeps the trailing NUL, which a plain literal conversion would drop.
  h.replace(100, 8, std::string("0000644\0", 8));
  char size[13];
  // Tar stores sizes as octal text: 300000 bytes become 00001111740. The twelfth byte of the field
  // stays NUL from the initial fill.
  std::snprintf(size, sizeof size, "%011o", static_cast<unsigned>(data.size()));
  h.replace(124, 11, size);
  // The checksum is defined with its own field read as eight spaces, so they go in before summing.
  // A header field set after the sum would make the checksum wrong.
  h.replace(148, 8, "        ");
  h[156] = type;
  h.replace(257, 5, "ustar");
  unsigned sum = 0;
  // Summed as unsigned char, since a signed char would subtract bytes above 127.
  for (unsigned char c : h) sum += c;
  char chk[8];
  std::snprintf(chk, sizeof chk, "%06o", sum);
  // Writes six octal digits and a NUL over the first seven spaces; the eighth space stays, which
  // is the usual layout of this field.
  h.replace(148, 7, std::string(chk, 6) + '\0');
  // The outer modulo makes exact multiples need no padding: 2 bytes of data get 510 zeros, 300000
  // get 32, and 0 or 512 get none.
  std::string pad((512 - data.size() % 512) % 512, '\0');
  return h + data + pad;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins entries and adds the two zero blocks that end a tar archive. A bare tar_entry without them
// serves as the case with no end.
std::string archive(std::initializer_list<std::string> entries) {
  std::string out;
  for (const auto& e : entries) out += e;
  return out + std::string(1024, '\0');
}

const std::string kRuntimeJson = R"({"name":"openclaw","version":"1.2.3-test","gatewayPath":"/openclaw/gateway"})";

// A listening socket that is never accepted from: the kernel completes connects to it.
struct Listener {
  int fd = -1;
  std::uint16_t port = 0;
  // The port is left at 0, so the kernel picks a free one; getsockname then reads it back, in
  // network byte order.
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
};

// Member order matters: the digests are computed from package and skill, and server comes last so
// its handler finds the other fields built and is torn down before them. The handler captures
// this, so a Platform must stay where it was created.
struct Platform {
  std::string package = archive(
      {tar_entry("openclaw/runtime.json", kRuntimeJson), tar_entry("openclaw/README", std::string(300000, 'x'))});
  std::string digest = oc::sha256_hex(package);
  // Any value other than 200 makes the manifest request answer 404; the number itself is not sent.
  int manifest_status = 200;
  // A path without a host, so the client has to resolve it against the platform's base address.
  std::string package_url = "/api/v1/quorin/agent/runtime/package/1.2.3-test";
  std::string skill = R"({"slug":"report"})";
  std::string skill_digest = oc::sha256_hex(skill);
  testsupport::RawServer server{[this](const testsupport::Received& r) {
    using testsupport::RawServer;
    if (r.target == "/api/v1/quorin/agent/runtime/manifest") {
      if (manifest_status != 200) return RawServer::reply(404, "Not Found", "application/json", R"({"message":"no"})");
      Json m{{"version", "1.2.3-test"}, {"url", package_url}, {"sha256", digest}, {"size", package.size()}};
      return RawServer::reply(200, "OK", "application/json", m.dump());
    }
    if (r.target == "/api/v1/quorin/agent/runtime/package/1.2.3-test")
      return RawServer::reply(200, "OK", "application/x-tar", package);
    // The method is part of the match: a GET to this path falls through to the final 404.
    if (r.target == "/api/v1/quorin/agent/runtime/sessions" && r.method == "POST")
      return RawServer::reply(200, "OK", "application/json", R"({"token":"gw.tok.en","expiresAt":1})");
    if (r.target == "/api/v1/market/openclaw/store/skills/report/manifest") {
      Json m{{"slug", "report"}, {"version", "1.0.0"}, {"url", "/api/v1/skill-files/report"}, {"sha256", skill_digest}};
      return RawServer::reply(200, "OK", "application/json", m.dump());
    }
    if (r.target == "/api/v1/skill-files/report") return RawServer::reply(200, "OK", "application/octet-stream", skill);
    if (r.target.starts_with("/api/v1/quorin/agent/runtime/skills/") && r.method == "POST")
      return RawServer::reply(200, "OK", "application/json", "{}");
    if (r.target == "/api/v1/market/openclaw/agents")
      return RawServer::reply(200, "OK", "application/json",
                              R"([{"id":"lst_a","installed":true},{"id":"lst_b","installed":false}])");
    return RawServer::reply(404, "Not Found", "text/plain", "");
  }};
};

// gateway is declared before rt because the Runtime's URL is built from its port.
struct Fixture : ::testing::Test {
  // Process id plus test name keep parallel runs and neighbouring tests out of each other's files.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("openclaw-test-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Listener gateway;
  std::shared_ptr<runtime::RecordingSink> sink = std::make_shared<runtime::RecordingSink>();
  runtime::AppHandle app{sink, std::make_shared<runtime::StateRegistry>()};
  oc::Runtime rt{{"ws://127.0.0.1:" + std::to_string(gateway.port) + "/openclaw/gateway", dir}};
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Collapses runs of the same phase, since one phase may emit several progress events:
  // downloading, downloading, verifying becomes downloading, verifying. A phase that returns later
  // would be listed again.
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& e : sink->snapshot())
      if (e.name == oc::kProgressEvent && (out.empty() || out.back() != e.payload["phase"]))
        out.push_back(e.payload["phase"]);
    return out;
  }
};

}  // namespace

TEST(OpenclawPure, Sha256OfKnownTexts) {
  EXPECT_EQ(oc::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(oc::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(OpenclawPure, ReadsUstarAndRefusesArchivesThatEscapeOrAreBroken) {
  auto good = oc::read_ustar(archive({tar_entry("a/b.json", "{}"), tar_entry("a/", "", '5'), tar_entry("c", "xyz")}));
  ASSERT_TRUE(good) << good.error();
  // Three entries give two files: the directory entry is dropped, so index 1 is c.
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[0].name, "a/b.json");
  EXPECT_EQ((*good)[1].data, "xyz");

  // Byte 10 lies in the unused part of the name field. Flipping it from 0 to 1 raises the header
  // sum by one while the stored checksum stays the same.
  std::string flipped = archive({tar_entry("ok", "data")});
  flipped[10] ^= 1;
  // Keeps the header and 512 of the 2000 bytes that the header announces.
  std::string truncated = archive({tar_entry("ok", std::string(2000, 'x'))}).substr(0, 1024);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"parent directory", archive({tar_entry("../evil", "x")}), "非法路径"},
      {"nested parent", archive({tar_entry("a/../../evil", "x")}), "非法路径"},
      {"absolute name", archive({tar_entry("/etc/evil", "x")}), "非法路径"},
      {"symbolic link", archive({tar_entry("link", "", '2')}), "不支持"},
      {"bad checksum", flipped, "校验和"},
      {"truncated file", truncated, "截断"},
      {"no end", tar_entry("ok", "x"), "缺少结尾"},
  };
  // Each case must fail for its own reason, so a fragment of the message is checked as well as the
  // refusal.
  for (const auto& c : cases) {
    auto r = oc::read_ustar(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.name << ": " << r.error();
  }
}

TEST(OpenclawPure, GatewayHostAndPort) {
  struct Case {
    std::string url;
    std::string host;
    int port;  // 0: refused
  } cases[] = {
      {"ws://127.0.0.1:4200/openclaw/gateway", "127.0.0.1", 4200},
      {"ws://localhost/x", "localhost", 80},
      {"wss://gw.example", "gw.example", 443},
      {"ws://[::1]:9000/g", "::1", 9000},
      {"http://127.0.0.1:4200/", "", 0},
      {"ws://:4200/", "", 0},
      {"ws://h:99999/", "", 0},
  };
  // The table covers the default ports, 80 for ws and 443 for wss, and IPv6 brackets, which are
  // stripped from the host. Refused are another scheme, an empty host and 99999, which is above
  // the port limit of 65535.
  for (const auto& c : cases) {
    auto r = oc::ws_host_port(c.url);
    if (c.port == 0) {
      EXPECT_FALSE(r) << c.url;
      continue;
    }
    ASSERT_TRUE(r) << c.url << ": " << r.error();
    EXPECT_EQ(r->first, c.host) << c.url;
    EXPECT_EQ(r->second, c.port) << c.url;
  }
}

TEST_F(Fixture, StartsThroughThePhasesAndReportsTheEndpoint) {
  Platform platform;
  EXPECT_EQ(rt.status()["status"], "idle");
  EXPECT_TRUE(rt.endpoint().is_null());
  auto r = rt.start("jwt-1", platform.server.base(), std::string("org_1"), app);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(rt.status()["status"], "running");
  // Order matters here: verifying has to come before extracting, so the digest is checked before
  // anything is unpacked.
  EXPECT_EQ(phases(), (std::vector<std::string>{"manifest", "downloading", "verifying", "extracting", "done"}));
  Json ep = rt.endpoint();
  EXPECT_EQ(ep["token"], "gw.tok.en");
  EXPECT_EQ(ep["version"], "1.2.3-test");
  EXPECT_EQ(ep["ws_url"], "ws://127.0.0.1:" + std::to_string(gateway.port) + "/openclaw/gateway");
  EXPECT_TRUE(std::filesystem::exists(dir / "1.2.3-test" / "openclaw" / "runtime.json"));
  // Covers each request the start made, the package download included, so none may leave out the
  // token or the enterprise header.
  for (const auto& req : platform.server.received()) {
    EXPECT_EQ(req.header("authorization"), "Bearer jwt-1") << req.target;
    EXPECT_EQ(req.header("x-enterprise-id"), "org_1") << req.target;
  }
  // The last download progress covers the whole package.
  for (const auto& e : sink->snapshot())
    if (e.payload["phase"] == "done") {
      // The size comes from the archive layout: three blocks for two headers and the padded JSON,
      // 300032 bytes of padded README and 1024 of ending, 302592 in total.
      EXPECT_EQ(e.payload["total"], platform.package.size());
    }
}

// The manifest announces the hash of other data, so the download completes but the check fails.
// The phases stop at verifying, no version folder appears and endpoint() stays null.
TEST_F(Fixture, APackageThatFailsItsDigestIsNeverUnpacked) {
  Platform platform;
  platform.digest = oc::sha256_hex("something else");
  auto r = rt.start("jwt-1", platform.server.base(), std::nullopt, app);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("校验失败"), std::string::npos) << r.error();
  EXPECT_EQ(rt.status()["status"], "failed");
  EXPECT_TRUE(rt.endpoint().is_null());
  EXPECT_FALSE(std::filesystem::exists(dir / "1.2.3-test"));
  EXPECT_EQ(phases().back(), "verifying");
}

TEST_F(Fixture, APackageElsewhereThanThePlatformIsNotFetchedWithTheToken) {
  Platform platform;
  platform.package_url = "http://attacker.example/pkg.tar";
  auto r = rt.start("jwt-1", platform.server.base(), std::nullopt, app);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("不在平台地址下"), std::string::npos) << r.error();
  // The single request is the manifest; the package address was rejected before a second one went
  // out.
  EXPECT_EQ(platform.server.received().size(), 1u);
}

TEST_F(Fixture, FailuresCarryTheTextsThePageHintsOn) {
  Platform platform;
  platform.manifest_status = 404;
  auto missing = rt.start("jwt-1", platform.server.base(), std::nullopt, app);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("404 Not Found"), std::string::npos) << missing.error();

  // Opened just to learn a free port number; closing it makes a connection there fail at once.
  Listener closed;  // a port nobody listens on once closed
  std::string base = "http://127.0.0.1:" + std::to_string(closed.port);
  ::close(closed.fd);
  // Stops the destructor from closing that number again, which by then could belong to another
  // descriptor.
  closed.fd = -1;
  auto refused = rt.start("jwt-1", base, std::nullopt, app);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("connection refused"), std::string::npos) << refused.error();
}

TEST_F(Fixture, CommandsDecodeTheirArgumentsAndRefreshEmitsRestarted) {
  Platform platform;
  // The empty deleter lets the handler share rt, a fixture member, without freeing it; the handler
  // must not outlive the fixture.
  auto handler = oc::command_handler(std::shared_ptr<oc::Runtime>(&rt, [](oc::Runtime*) {}));
  auto no_jwt = handler(oc::kStart, Json{{"coreBaseUrl", platform.server.base()}}, app);
  // A known command with bad arguments gives a filled outer result holding an error, while an
  // unknown name below gives an empty one.
  ASSERT_TRUE(no_jwt.has_value());
  ASSERT_FALSE(*no_jwt);
  EXPECT_NE(no_jwt->error().find("jwt"), std::string::npos);
  EXPECT_FALSE(handler("unknown_command", Json::object(), app).has_value());

  auto started =
      handler(oc::kStart, Json{{"jwt", "j"}, {"coreBaseUrl", platform.server.base()}, {"enterpriseId", nullptr}}, app);
  ASSERT_TRUE(started && *started) << started->error();
  auto refreshed = handler(oc::kRefreshJwt, Json{{"jwt", "j2"}, {"enterpriseId", "org_2"}}, app);
  ASSERT_TRUE(refreshed && *refreshed) << refreshed->error();
  auto events = sink->snapshot();
  EXPECT_EQ(events.back().name, oc::kRestartedEvent);
  // The refresh passes no coreBaseUrl, yet its request reaches the same server, so the address
  // from the start is kept while the token is replaced.
  EXPECT_EQ(platform.server.received().back().header("authorization"), "Bearer j2");
}

// A slug becomes a folder name, so separators, a leading dot, double dots, spaces and percent
// signs are refused, as is a length of 65.
TEST(OpenclawPure, SkillSlugsThatMayNameAFolder) {
  for (const char* ok : {"report", "batch-daily_report.v2", "A1"}) EXPECT_TRUE(oc::is_safe_slug(ok)) << ok;
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", ".hidden", "a..b", "sp ace", "%2e%2e"})
    EXPECT_FALSE(oc::is_safe_slug(bad)) << bad;
  EXPECT_FALSE(oc::is_safe_slug(std::string(65, 'a')));
}

TEST_F(Fixture, InstallsASkillOnlyWhenItsPackageMatchesItsDigest) {
  Platform platform;
  auto handler = oc::command_handler(std::shared_ptr<oc::Runtime>(&rt, [](oc::Runtime*) {}));
  const Json args{{"slug", "report"}, {"jwt", "jwt-1"}, {"enterpriseId", "org_1"}};
  // Skills go inside the version folder of a started runtime, so an install before start must
  // fail.
  auto before = handler(oc::kInstallSkill, args, app);
  ASSERT_TRUE(before.has_value());
  EXPECT_FALSE(*before) << "no runtime yet";
  ASSERT_TRUE(rt.start("jwt-1", platform.server.base(), std::string("org_1"), app));
  const auto skill_file = dir / "1.2.3-test" / "skills" / "report" / "skill.json";
  // Counts the requests that announce the skill to the platform; a failed digest must leave this
  // at 0.
  const auto loaded = [&] {
    int n = 0;
    for (const auto& req : platform.server.received())
      if (req.target == "/api/v1/quorin/agent/runtime/skills/report") ++n;
    return n;
  };

  platform.skill_digest = oc::sha256_hex("another package");
  auto bad = *handler(oc::kInstallSkill, args, app);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("校验失败"), std::string::npos) << bad.error();
  EXPECT_FALSE(std::filesystem::exists(skill_file));
  EXPECT_EQ(loaded(), 0);

  platform.skill_digest = oc::sha256_hex(platform.skill);
  auto good = *handler(oc::kInstallSkill, args, app);
  ASSERT_TRUE(good) << good.error();
  EXPECT_TRUE(std::filesystem::exists(skill_file));
  EXPECT_EQ(loaded(), 1);

  // Taken just before the call, so an equal count afterwards proves that the bad slug caused no
  // traffic.
  const auto requests = platform.server.received().size();
  auto unsafe = *handler(oc::kInstallSkill, Json{{"slug", "../../etc"}, {"jwt", "j"}}, app);
  ASSERT_FALSE(unsafe);
  EXPECT_EQ(platform.server.received().size(), requests) << "an unsafe slug is refused before any request";

  ASSERT_TRUE(*handler(oc::kResyncAgents, Json{{"jwt", "jwt-1"}, {"enterpriseId", "org_1"}}, app));
  // The server lists two agents, but lst_b has installed set to false, so the file holds lst_a
  // alone.
  EXPECT_EQ(Json::parse(read_file(dir / "1.2.3-test" / "agents.json")), Json::array({"lst_a"}));
  ASSERT_TRUE(*handler(oc::kUninstallSkill, Json{{"slug", "report"}}, app));
  // The whole skill folder has to go, not just skill.json.
  EXPECT_FALSE(std::filesystem::exists(skill_file.parent_path()));
}
