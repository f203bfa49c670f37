/*
 * Turns the argument list into an Invocation or a UsageError in two passes. The first pass in
 * parse_args splits the arguments into positionals and options, checking option spelling and
 * values against kOptions, so options may stand before or after the command. The second works out
 * the command path, settles help and version, then checks option ownership and argument counts
 * while filling in that command's fields. kTopics serves help_text and doubles as the list of
 * known command paths, so the tables and the branches in parse_args have to change together.
 */
#include "pelkor_cli/args.hpp"

#include <array>
#include <vector>

namespace pelkor_cli {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kOverview = R"TXT(pelkor: Pelkor 平台命令行工具,与桌面端控制台共用一个登录会话。

用法: pelkor [--json] [--api-base URL] <命令> [参数]

命令:
  login            登录平台(公司名称、用户名、密码),写入共享会话
  logout           退出登录(删除共享会话并通知平台)
  status           显示当前登录的用户、组织、到期时间和权限
  token            输出一个有效的 access token(临近到期时自动续期)
  api              以当前会话调用平台 API
  console emit     向正在运行的桌面端控制台发送事件
  console panel    让桌面端控制台切换面板
  help [命令]      显示命令的帮助

全局选项:
  --json           机器可读的 JSON 输出
  --api-base URL   平台 API 地址(默认取环境变量 PELKOR_API_BASE,否则为内置地址)
  -h, --help       显示帮助
  -V, --version    显示版本

退出码: 0 成功, 1 失败, 2 用法错误, 4 未登录。
)TXT";

constexpr std::string_view kLogin = R"TXT(用法: pelkor login [--company 公司] [--user 用户名] [--password-stdin]

通过平台的 headless 登录接口登录,并在会话锁下写入共享会话(updatedBy "cli");
正在运行的桌面端控制台随即采用这个会话。

缺少的公司名称和用户名在终端上询问;密码在终端上不回显地读取。

选项:
  --company 公司      公司名称
  --user 用户名       用户名
  --password-stdin    从标准输入读取密码(供脚本使用;末尾换行被去掉)

出于安全考虑不接受命令行上的密码:它会出现在进程列表里。
)TXT";

constexpr std::string_view kLogout = R"TXT(用法: pelkor logout

退出登录: 在会话锁下写入退出标记、删除共享会话、记一行审计日志,然后通知平台。
桌面端控制台随即回到登录页。
)TXT";

constexpr std::string_view kStatus = R"TXT(用法: pelkor status [--json]

显示当前登录的用户、组织、到期时间和权限。不输出任何令牌。
未登录时退出码为 4。
)TXT";

constexpr std::string_view kToken = R"TXT(用法: pelkor token [--json]

在标准输出打印一个有效的 access token,可作为脚本的凭证来源:
  curl -H "Authorization: Bearer $(pelkor token)" ...
令牌剩余不足 30 秒时,先在会话锁下续期并写回共享会话。
未登录时退出码为 4。
)TXT";

constexpr std::string_view kApi = R"TXT(用法: pelkor api METHOD PATH [--data JSON | --data @文件]

以当前会话的令牌和组织(X-Enterprise-Id)调用平台,PATH 相对于 API 地址,
例如: pelkor api GET /users/me
平台回答 401 时续期一次再重试。回答打印在标准输出;非 2xx 时退出码为 1。

选项:
  -d, --data JSON     JSON 请求体
  -d, --data @文件    从文件读取 JSON 请求体(@- 为标准输入)
)TXT";

constexpr std::string_view kConsole = R"TXT(用法: pelkor console emit EVENT [JSON]
      pelkor console panel NAME

通过控制端点(~/.pelkor/runtime 下的 port 和 token 文件)驱动正在运行的桌面端控制台。
没有控制台运行时退出码为 1。
)TXT";

constexpr std::string_view kConsoleEmit = R"TXT(用法: pelkor console emit EVENT [JSON]

向桌面端控制台的页面发送事件 EVENT,负载为 JSON(省略时为 null)。
)TXT";

constexpr std::string_view kConsolePanel = R"TXT(用法: pelkor console panel NAME

让桌面端控制台切换到面板 NAME(事件 app:switch-panel)。
)TXT";

constexpr std::string_view kHelp = R"TXT(用法: pelkor help [命令]

显示命令的帮助,例如: pelkor help api
)TXT";

// Both views refer to string literals, so a topic owns nothing; help_text copies the text out.
struct Topic {
  std::string_view name;
  std::string_view text;
};

// parse_args looks command paths up here, so a name missing from this table is reported as unknown
// even if it has a branch below. The bare "console" entry exists for its help; run without a
// subcommand it ends in a usage error.
constexpr std::array kTopics = {
    Topic{""sv, kOverview},
    Topic{"login"sv, kLogin},
    Topic{"logout"sv, kLogout},
    Topic{"status"sv, kStatus},
    Topic{"token"sv, kToken},
    Topic{"api"sv, kApi},
    Topic{"console"sv, kConsole},
    Topic{"console emit"sv, kConsoleEmit},
    Topic{"console panel"sv, kConsolePanel},
    Topic{"help"sv, kHelp},
};

// Which command an option belongs to ("" for every command).
struct Option {
  std::string_view long_name;
  // 0 means there is no short form.
  char short_name;
  bool takes_value;
  // Compared with the first word of the command path, so an option owned by "console" would apply
  // to both emit and panel.
  std::string_view command;
};

constexpr std::array kOptions = {
    Option{"json"sv, 0, false, ""sv},
    Option{"api-base"sv, 0, true, ""sv},
    Option{"help"sv, 'h', false, ""sv},
    Option{"version"sv, 'V', false, ""sv},
    Option{"company"sv, 0, true, "login"sv},
    Option{"user"sv, 0, true, "login"sv},
    Option{"password-stdin"sv, 0, false, "login"sv},
    Option{"data"sv, 'd', true, "api"sv},
};

const Option* find_long(std::string_view name) {
  for (const auto& o : kOptions) {
    if (o.long_name == name) return &o;
  }
  return nullptr;
}

const Option* find_short(char c) {
  for (const auto& o : kOptions) {
    // The test for 0 keeps a NUL character in an argument from matching the options that have no
    // short form.
    if (o.short_name != 0 && o.short_name == c) return &o;
  }
  return nullptr;
}

struct Given {
  // Points into kOptions, which has static storage, so it stays valid after the lookup.
  const Option* option;
  std::string spelled;  // as written, for messages
  // Set whenever the option takes a value: the first pass refuses such an option without one,
  // which is why *g.value is read unchecked later.
  std::optional<std::string> value;
};

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n");
  // Blank input gives an empty string, which lets login refuse a name made of spaces.
  if (b == s.npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// The error is a bare phrase; callers put "--data" or the event wording in front of it.
std::expected<nlohmann::json, std::string> parse_json_arg(const std::string& text) {
  // The false turns off exceptions, so bad text comes back as a discarded value instead.
  auto v = nlohmann::json::parse(text, nullptr, false);
  if (v.is_discarded()) return std::unexpected(std::string("不是合法的 JSON"));
  return v;
}

}  // namespace

std::optional<std::string> help_text(std::string_view topic) {
  for (const auto& t : kTopics) {
    if (t.name == topic) return std::string(t.text);
  }
  return std::nullopt;
}

std::expected<Invocation, UsageError> parse_args(std::span<const std::string> args) {
  std::vector<std::string> positional;
  std::vector<Given> given;

  auto usage = [](std::string message, std::string topic = {}) {
    return std::unexpected(UsageError{std::move(message), std::move(topic)});
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Whatever follows "--" is positional, even words that start with a dash.
    if (a == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (a.starts_with("--")) {
      std::string_view body = std::string_view(a).substr(2);
      std::optional<std::string> value;
      // Split at the first "=", so a later one stays in the value: --user=a=b gives "a=b". An
      // empty value, as in --user=, still counts as given.
      if (auto eq = body.find('='); eq != body.npos) {
        value = std::string(body.substr(eq + 1));
        body = body.substr(0, eq);
      }
      // Tested before the table lookup so that both --password and --password=x get this
      // explanation rather than the unknown option message.
      if (body == "password") {
        // Anything on the command line shows up in the process list.
        return usage("不接受命令行上的密码(会出现在进程列表中),请使用 --password-stdin 或在终端输入", "login");
      }
      const Option* o = find_long(body);
      if (o == nullptr) return usage("未知选项: --" + std::string(body));
      if (!o->takes_value && value) return usage("选项 --" + std::string(body) + " 不接受值");
      if (o->takes_value && !value) {
        if (i + 1 >= args.size()) return usage("选项 --" + std::string(body) + " 需要一个值");
        // The next argument is taken whatever it looks like: --user --json makes "--json" the user
        // name. Advancing i keeps it from being parsed a second time.
        value = args[++i];
      }
      given.push_back({o, "--" + std::string(body), std::move(value)});
      continue;
    }
    // A lone "-" is too short to be an option and falls through to the positionals.
    if (a.size() > 1 && a[0] == '-') {
      // Short options may be grouped ("-hV"); one that takes a value ends the group.
      for (std::size_t k = 1; k < a.size(); ++k) {
        const Option* o = find_short(a[k]);
        if (o == nullptr) return usage("未知选项: -" + std::string(1, a[k]));
        std::optional<std::string> value;
        if (o->takes_value) {
          // The rest of the group is the value, so -d@f gives "@f"; with nothing left, the next
          // argument is used.
          if (k + 1 < a.size()) {
            value = a.substr(k + 1);
          } else if (i + 1 < args.size()) {
            value = args[++i];
          } else {
            return usage("选项 -" + std::string(1, a[k]) + " 需要一个值");
          }
          given.push_back({o, "-" + std::string(1, a[k]), std::move(value)});
          break;
        }
        given.push_back({o, "-" + std::string(1, a[k]), std::nullopt});
      }
      continue;
    }
    positional.push_back(a);
  }

  Invocation inv;
  bool want_help = false;
  bool want_version = false;
  // given keeps the order of the command line, so the last --api-base wins.
  for (const auto& g : given) {
    if (g.option->long_name == "json") inv.json = true;
    if (g.option->long_name == "api-base") inv.api_base = *g.value;
    if (g.option->long_name == "help") want_help = true;
    if (g.option->long_name == "version") want_version = true;
  }

  // The command path: "console" takes a subcommand.
  std::string command = positional.empty() ? "" : positional[0];
  // Number of positionals that form the command path; the others are its arguments. For "console
  // emit ready {}" it becomes 2, leaving "ready" and "{}".
  std::size_t consumed = positional.empty() ? 0 : 1;
  if (command == "console" && positional.size() > 1 && (positional[1] == "emit" || positional[1] == "panel")) {
    command += " " + positional[1];
    consumed = 2;
  }
  std::vector<std::string> rest(positional.begin() + static_cast<std::ptrdiff_t>(consumed), positional.end());

  if (!command.empty() && command != "help" && !help_text(command)) {
    return usage("未知命令: " + command);
  }
  // Help is settled before the version, a missing command and the checks on option ownership and
  // argument counts, so "login --data x --help" still prints the login help. An unknown command
  // has already been refused.
  if (want_help || command == "help") {
    inv.command = Command::Help;
    if (command == "help") {
      std::string topic;
      // "help console emit" joins back to "console emit"; no words at all give "", the overview.
      for (const auto& r : rest) topic += (topic.empty() ? "" : " ") + r;
      if (!help_text(topic)) return usage("没有这个命令的帮助: " + topic);
      inv.help_topic = topic;
    } else {
      inv.help_topic = command;
    }
    return inv;
  }
  if (want_version) {
    inv.command = Command::Version;
    return inv;
  }
  if (command.empty()) return usage("缺少命令");
  // A bare "console" at this point means the second word was absent or neither emit nor panel.
  if (command == "console") {
    if (rest.empty()) return usage("缺少子命令: emit 或 panel", "console");
    return usage("未知子命令: console " + rest[0], "console");
  }

  // Options that belong to one command only.
  std::string base_command = command.substr(0, command.find(' '));
  for (const auto& g : given) {
    // The base command of "console emit" is "console"; a name without a space is kept whole,
    // because find then returns npos. The error points to the help of the command that was typed,
    // not of the one that owns the option.
    if (!g.option->command.empty() && g.option->command != base_command) {
      return usage("选项 " + g.spelled + " 只能用于 pelkor " + std::string(g.option->command), command);
    }
  }

  // Both bounds are inclusive. With too many arguments, rest[max] is the first surplus one, so
  // "login foo" names foo.
  auto arity = [&](std::size_t min, std::size_t max, const char* shape) -> std::optional<UsageError> {
    if (rest.size() < min) return UsageError{"缺少参数: pelkor " + command + " " + shape, command};
    if (rest.size() > max) return UsageError{"多余的参数: " + rest[max], command};
    return std::nullopt;
  };

  if (command == "login") {
    if (auto e = arity(0, 0, "")) return std::unexpected(*e);
    inv.command = Command::Login;
    for (const auto& g : given) {
      if (g.option->long_name == "company") inv.company = trim(*g.value);
      if (g.option->long_name == "user") inv.user = trim(*g.value);
      if (g.option->long_name == "password-stdin") inv.password_stdin = true;
    }
    // Absent differs from blank: a name that was not given stays unset, while one that is empty
    // after trimming is refused.
    if (inv.company && inv.company->empty()) return usage("公司名称为空", command);
    if (inv.user && inv.user->empty()) return usage("用户名为空", command);
    return inv;
  }
  if (command == "logout" || command == "status" || command == "token") {
    if (auto e = arity(0, 0, "")) return std::unexpected(*e);
    inv.command = command == "logout" ? Command::Logout : command == "status" ? Command::Status : Command::Token;
    return inv;
  }
  if (command == "api") {
    if (auto e = arity(2, 2, "METHOD PATH")) return std::unexpected(*e);
    inv.command = Command::Api;
    inv.method = rest[0];
    inv.path = rest[1];
    for (const auto& g : given) {
      if (g.option->long_name != "data") continue;
      // Covers both forms, so an inline body and an @file cannot be combined either.
      if (inv.data || inv.data_file) return usage("--data 只能给一次", command);
      if (g.value->starts_with("@")) {
        // "@body.json" is stored as "body.json" and "@-" as "-".
        inv.data_file = g.value->substr(1);
        if (inv.data_file->empty()) return usage("--data @ 后缺少文件名", command);
      } else {
        auto v = parse_json_arg(*g.value);
        if (!v) return usage("--data " + v.error(), command);
        inv.data = *v;
      }
    }
    return inv;
  }
  if (command == "console emit") {
    if (auto e = arity(1, 2, "EVENT [JSON]")) return std::unexpected(*e);
    inv.command = Command::ConsoleEmit;
    inv.event = rest[0];
    // Without a second argument the payload keeps its default, JSON null.
    if (rest.size() == 2) {
      auto v = parse_json_arg(rest[1]);
      if (!v) return usage("事件负载" + v.error(), command);
      inv.payload = *v;
    }
    return inv;
  }
  // console panel
  if (auto e = arity(1, 1, "NAME")) return std::unexpected(*e);
  // Reached by elimination, since the other known paths have returned by now. A new entry in
  // kTopics needs its own branch above, or it would be handled as a panel command.
  inv.command = Command::ConsolePanel;
  inv.panel = rest[0];
  return inv;
}

}  // namespace pelkor_cli
