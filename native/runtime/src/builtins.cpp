/*
 * Implements the builtin commands for paths, images and application event listeners, plus the
 * lookup of user and application directories. The *_call functions share one contract: an empty
 * optional means the command name is not theirs, and anything else, error included, is the answer.
 * They read their arguments through the args helpers, so bad input fails before any table is
 * touched. Images and listeners live in tables that guard their state with a mutex and hand out
 * numeric ids.
 */
#include "runtime/builtins.hpp"

#include <cstdlib>
#include <fstream>

namespace runtime::builtins {

// The two exact names must be tested before the "menu." prefix, which would match them as well.
// The returned views point to string literals and stay valid.
std::optional<std::string_view> unavailable_reason(std::string_view name) {
  if (name == "menu.set_as_help_menu_for_nsapp" || name == "menu.set_as_windows_menu_for_nsapp") {
    return "a macOS application menu role; Linux has no such menus";
  }
  if (name.starts_with("menu.")) {
    return "the application defines no menu of its own and handles no menu events";
  }
  if (name.starts_with("tray.")) return "this shell shows no tray icon";
  return std::nullopt;
}

// --- path ---------------------------------------------------------------------

namespace path {
namespace {

// Drops "." and empty segments and folds "..": above the start only when
// the path is relative.
std::string normalize_segments(std::string_view p, bool allow_above_root) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  // Using <= lets an empty input or the end after a trailing slash pass through as one more empty
  // segment, which is skipped. at then lies beyond the size and ends the loop.
  while (at <= p.size()) {
    std::size_t slash = p.find('/', at);
    if (slash == std::string_view::npos) slash = p.size();
    std::string_view seg = p.substr(at, slash - at);
    at = slash + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      // A ".." that was kept cannot be cancelled by the next one, so "../.." stays whole. The
      // relative path "a/../../b" becomes "../b"; the same segments under a root give "b".
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (allow_above_root) {
        out.push_back(seg);
      }
      continue;
    }
    out.push_back(seg);
  }
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i) joined += '/';
    joined += out[i];
  }
  return joined;
}

}  // namespace

bool is_absolute(std::string_view p) { return !p.empty() && p.front() == '/'; }

// Keeps a trailing slash and the difference between absolute and relative: "/a//b/../c/" becomes
// "/a/c/", "a/.." becomes "." and "a/../" becomes "./". An empty path gives ".".
std::string normalize(std::string_view p) {
  if (p.empty()) return ".";
  const bool absolute = is_absolute(p);
  const bool trailing = p.back() == '/';
  std::string out = normalize_segments(p, !absolute);
  if (out.empty()) {
    if (absolute) return "/";
    return trailing ? "./" : ".";
  }
  if (trailing) out += '/';
  return absolute ? "/" + out : out;
}

// A later absolute part does not start afresh, unlike in resolve: "/a" and "/b" give "/a/b". Empty
// parts are skipped, so they add no slash.
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined.empty() ? "." : normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, const std::string& cwd) {
  std::string resolved;
  bool absolute = false;
  // Walks from the last part to the first, with cwd standing at index 0, and stops at the first
  // absolute one. For "/a" and "b" the text grows from "b/" to "/a/b/" and cwd is not used.
  for (std::size_t i = parts.size() + 1; i-- > 0 && !absolute;) {
    const std::string& part = i == 0 ? cwd : parts[i - 1];
    if (part.empty()) continue;
    resolved = part + "/" + resolved;
    absolute = is_absolute(part);
  }
  // Normalizing the segments also removes the slash that the loop leaves at the end, so the result
  // has no trailing slash except for the root itself.
  std::string out = normalize_segments(resolved, !absolute);
  if (absolute) return "/" + out;
  return out.empty() ? "." : out;
}

std::string basename(std::string_view p, std::string_view ext) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  if (p == "/") return "";
  if (auto slash = p.rfind('/'); slash != std::string_view::npos) p.remove_prefix(slash + 1);
  // The extension is compared after the directories are gone, and a name that equals it is kept:
  // ".txt" with ext ".txt" stays ".txt", while "a.txt" becomes "a".
  if (!ext.empty() && p != ext && p.ends_with(ext)) p.remove_suffix(ext.size());
  return std::string(p);
}

// Finds the slash before the last name, ignoring trailing slashes: "/a/b/" gives "/a". The loop
// stops at index 1 because a slash at index 0 is the root, handled after it; this also keeps the
// unsigned index from running below zero.
std::string dirname(std::string_view p) {
  if (p.empty()) return ".";
  const bool root = p.front() == '/';
  std::ptrdiff_t end = -1;
  bool matched_slash = true;
  for (std::size_t i = p.size() - 1; i >= 1; --i) {
    if (p[i] == '/') {
      if (!matched_slash) {
        end = static_cast<std::ptrdiff_t>(i);
        break;
      }
    } else {
      matched_slash = false;
    }
  }
  if (end == -1) return root ? "/" : ".";
  // The slash found is the second of two leading ones, as in "//a"; both are kept.
  if (root && end == 1) return "//";
  return std::string(p.substr(0, static_cast<std::size_t>(end)));
}

// Scans the last name from right to left, noting its end, its last dot and what stands before that
// dot. "a.tar.gz" gives ".gz", "a." gives ".", and "x/a.txt/" gives ".txt" because trailing
// slashes are passed over.
std::string extname(std::string_view p) {
  std::ptrdiff_t start_dot = -1, start_part = 0, end = -1;
  bool matched_slash = true;
  int pre_dot_state = 0;  // 0: nothing before the dot, 1: another dot, -1: a name character
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(p.size()) - 1; i >= 0; --i) {
    const char c = p[static_cast<std::size_t>(i)];
    if (c == '/') {
      if (!matched_slash) {
        start_part = i + 1;
        break;
      }
      continue;
    }
    if (end == -1) {
      matched_slash = false;
      end = i + 1;
    }
    if (c == '.') {
      if (start_dot == -1) {
        start_dot = i;
      } else if (pre_dot_state != 1) {
        pre_dot_state = 1;
      }
    } else if (start_dot != -1) {
      pre_dot_state = -1;
    }
  }
  // No extension when there is no dot, when the dot opens the name as in ".bashrc", or when the
  // name is exactly "..". For ".." the values are start_dot 1, end 2 and start_part 0, which meets
  // the last condition.
  if (start_dot == -1 || end == -1 || pre_dot_state == 0 ||
      (pre_dot_state == 1 && start_dot == end - 1 && start_dot == start_part + 1)) {
    return "";
  }
  return std::string(p.substr(static_cast<std::size_t>(start_dot), static_cast<std::size_t>(end - start_dot)));
}

}  // namespace path

// resource_dir may hold an error; it is stored as it is and surfaces only when the "resource"
// directory is asked for. The variables are read at the time of a lookup, not here.
DirectoryEnv process_directory_env(std::string identifier, std::expected<std::string, std::string> resource_dir) {
  return DirectoryEnv{[](const char* name) -> std::optional<std::string> {
                        const char* v = std::getenv(name);
                        if (!v) return std::nullopt;
                        // Copied at once, since the buffer getenv returns may change when the
                        // environment does.
                        return std::string(v);
                      },
                      std::move(identifier), std::move(resource_dir)};
}

namespace {

using DirResult = std::expected<std::string, std::string>;

// An XDG variable counts only when it holds an absolute path.
std::optional<std::string> absolute_env(const DirectoryEnv& env, const char* name) {
  auto v = env.getenv(name);
  if (!v || !path::is_absolute(*v)) return std::nullopt;
  // The value is absolute, so "/" is not used as a base; the call serves to clean the path,
  // turning "/home/u/" into "/home/u".
  return path::resolve({*v}, "/");
}

DirResult home(const DirectoryEnv& env) {
  if (auto h = absolute_env(env, "HOME")) return *h;
  return std::unexpected(std::string("the home directory is unknown (HOME is not set)"));
}

// The variable is tried first, so a directory can be found even when HOME is unknown.
DirResult base_dir(const DirectoryEnv& env, const char* variable, const char* under_home) {
  if (auto v = absolute_env(env, variable)) return *v;
  auto h = home(env);
  if (!h) return h;
  return path::join({*h, under_home});
}

// A user directory from user-dirs.dirs: lines like XDG_DOWNLOAD_DIR="$HOME/Downloads".
DirResult user_dir(const DirectoryEnv& env, const char* key, std::string_view name) {
  auto config = base_dir(env, "XDG_CONFIG_HOME", ".config");
  auto h = home(env);
  // HOME is needed even for absolute entries: without it the file is not read and the error from
  // home is returned. A file that cannot be opened simply yields no lines.
  if (config && h) {
    std::ifstream in(path::join({*config, "user-dirs.dirs"}));
    const std::string prefix = std::string("XDG_") + key + "_DIR=\"";
    std::string line, found;
    while (std::getline(in, line)) {
      if (!line.starts_with(prefix) || !line.ends_with('"')) continue;
      // Cuts the prefix, which includes the opening quote, and the closing quote. The five
      // characters of $HOME are then dropped, so "$HOME/Downloads" with home "/home/u" becomes
      // "/home/u/Downloads".
      std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
      if (value == "$HOME" || value.starts_with("$HOME/")) {
        // A later matching line overwrites an earlier one, so the last usable entry wins. Values
        // that are neither absolute nor under $HOME are ignored.
        found = path::join({*h, value.substr(5)});
      } else if (path::is_absolute(value)) {
        found = path::resolve({value}, "/");
      }
    }
    if (!found.empty()) return found;
  }
  // Only the desktop has a default; the other user directories fail when they are not configured.
  if (std::string_view(key) == "DESKTOP" && h) return path::join({*h, "Desktop"});
  if (!h) return h;
  return std::unexpected("no " + std::string(name) + " directory is configured");
}

DirResult app_dir(DirResult base, const DirectoryEnv& env, const char* below = nullptr) {
  if (!base) return base;
  // join skips empty parts, so without this test an empty identifier would yield the base
  // directory shared by all applications.
  if (env.identifier.empty()) return std::unexpected(std::string("the application has no identifier"));
  std::vector<std::string> parts{*base, env.identifier};
  if (below) parts.emplace_back(below);
  return path::join(parts);
}

}  // namespace

// Names are case-sensitive, and several share a directory: "data" and "localData", "appData" and
// "appLocalData". With HOME "/home/u", no XDG_DATA_HOME and the identifier "demo", "appLog" gives
// "/home/u/.local/share/demo/logs".
std::expected<std::string, std::string> resolve_directory(std::string_view name, const DirectoryEnv& env) {
  if (name == "home") return home(env);
  if (name == "config") return base_dir(env, "XDG_CONFIG_HOME", ".config");
  if (name == "data" || name == "localData") return base_dir(env, "XDG_DATA_HOME", ".local/share");
  if (name == "cache") return base_dir(env, "XDG_CACHE_HOME", ".cache");
  if (name == "executable") return base_dir(env, "XDG_BIN_HOME", ".local/bin");
  if (name == "font") {
    auto data = base_dir(env, "XDG_DATA_HOME", ".local/share");
    if (!data) return data;
    return path::join({*data, "fonts"});
  }
  if (name == "runtime") {
    // Unlike the base directories above, this one has no default under the home directory.
    if (auto v = absolute_env(env, "XDG_RUNTIME_DIR")) return *v;
    return std::unexpected(std::string("no runtime directory (XDG_RUNTIME_DIR is not set)"));
  }
  // Cannot fail: an unset or relative TMPDIR falls back to /tmp.
  if (name == "temp") return absolute_env(env, "TMPDIR").value_or("/tmp");
  if (name == "desktop") return user_dir(env, "DESKTOP", name);
  if (name == "document") return user_dir(env, "DOCUMENTS", name);
  if (name == "download") return user_dir(env, "DOWNLOAD", name);
  if (name == "picture") return user_dir(env, "PICTURES", name);
  if (name == "public") return user_dir(env, "PUBLICSHARE", name);
  if (name == "video") return user_dir(env, "VIDEOS", name);
  if (name == "audio") return user_dir(env, "MUSIC", name);
  if (name == "template") return user_dir(env, "TEMPLATES", name);
  if (name == "resource") return env.resource_dir;
  if (name == "appConfig") return app_dir(base_dir(env, "XDG_CONFIG_HOME", ".config"), env);
  if (name == "appData" || name == "appLocalData") return app_dir(base_dir(env, "XDG_DATA_HOME", ".local/share"), env);
  if (name == "appCache") return app_dir(base_dir(env, "XDG_CACHE_HOME", ".cache"), env);
  if (name == "appLog") return app_dir(base_dir(env, "XDG_DATA_HOME", ".local/share"), env, "logs");
  return std::unexpected("unknown directory `" + std::string(name) + "`");
}

// The helper lambdas read the argument, pass its error on, or wrap the result of op in Json, so op
// may return a bool or a string.
std::optional<CommandResult> path_call(const std::string& name, const Json& args, const DirectoryEnv& env) {
  auto with_path = [&](auto op) -> CommandResult {
    auto p = args::required_string(name, args, "path");
    if (!p) return std::unexpected(p.error());
    return Json(op(*p));
  };
  auto with_paths = [&](auto op) -> CommandResult {
    auto parts = args::required_string_array(name, args, "paths");
    if (!parts) return std::unexpected(parts.error());
    return Json(op(*parts));
  };
  if (name == "path.is_absolute") return with_path([](const std::string& p) { return path::is_absolute(p); });
  if (name == "path.normalize") return with_path([](const std::string& p) { return path::normalize(p); });
  if (name == "path.dirname") return with_path([](const std::string& p) { return path::dirname(p); });
  if (name == "path.extname") return with_path([](const std::string& p) { return path::extname(p); });
  if (name == "path.basename") {
    // Read before the path, so a wrong ext is the error reported when both are bad. An absent ext
    // becomes an empty string, which basename takes as nothing to strip.
    auto ext = args::optional_string(name, args, "ext");
    if (!ext) return std::unexpected(ext.error());
    return with_path([&](const std::string& p) { return path::basename(p, ext->value_or("")); });
  }
  if (name == "path.join") return with_paths([](const std::vector<std::string>& v) { return path::join(v); });
  if (name == "path.resolve") {
    std::error_code ec;
    // Read on every call, so a working directory that cannot be determined fails the command even
    // when the paths contain an absolute one.
    std::string cwd = std::filesystem::current_path(ec).string();
    if (ec) return std::unexpected("cannot read the working directory: " + ec.message());
    return with_paths([&](const std::vector<std::string>& v) { return path::resolve(v, cwd); });
  }
  if (name == "path.resolve_directory") {
    auto directory = args::required_string(name, args, "directory");
    if (!directory) return std::unexpected(directory.error());
    auto below = args::optional_string(name, args, "path");
    if (!below) return std::unexpected(below.error());
    auto dir = resolve_directory(*directory, env);
    if (!dir) return std::unexpected(dir.error());
    // Without a path the directory is returned unchanged. With one it is joined below, even if it
    // starts with a slash: "/x" under "/home/u" gives "/home/u/x".
    return Json(below->has_value() ? path::join({*dir, **below}) : *dir);
  }
  return std::nullopt;
}

// --- images and resources -------------------------------------------------------------

std::uint32_t ResourceTable::add(Image image) {
  std::lock_guard lock(mu_);
  std::uint32_t rid = next_++;
  items_[rid] = std::make_shared<const Image>(std::move(image));
  return rid;
}

std::expected<std::shared_ptr<const Image>, std::string> ResourceTable::image(std::uint32_t rid) const {
  std::lock_guard lock(mu_);
  auto it = items_.find(rid);
  if (it == items_.end()) return std::unexpected("no resource with id " + std::to_string(rid));
  // The caller gets its own share of the image, so the pixels stay alive after the lock is
  // released, even if another thread closes the id meanwhile. The image is const, so reading it
  // needs no lock.
  return it->second;
}

// Drops only the table's share. A second close of the same id is an error.
std::expected<void, std::string> ResourceTable::close(std::uint32_t rid) {
  std::lock_guard lock(mu_);
  if (items_.erase(rid) == 0) return std::unexpected("no resource with id " + std::to_string(rid));
  return {};
}

std::optional<CommandResult> image_call(const std::string& name, const Json& args, ResourceTable& table,
                                        const ImageDecoder& decoder) {
  // Takes both outcomes of a decoder and also a plain Image, which converts to a successful
  // result. Nothing is added to the table on an error, and on success the answer is the new id.
  auto added = [&](std::expected<Image, std::string> image) -> CommandResult {
    if (!image) return std::unexpected(image.error());
    return Json(table.add(std::move(*image)));
  };
  auto with_image = [&](auto read) -> CommandResult {
    auto rid = args::required_u32(name, args, "rid");
    if (!rid) return std::unexpected(rid.error());
    auto image = table.image(*rid);
    if (!image) return std::unexpected(image.error());
    // The local shared pointer keeps the image alive while read runs.
    return read(**image);
  };
  if (name == "image.new") {
    auto rgba = args::required_bytes(name, args, "rgba");
    if (!rgba) return std::unexpected(rgba.error());
    auto width = args::required_u32(name, args, "width");
    if (!width) return std::unexpected(width.error());
    auto height = args::required_u32(name, args, "height");
    if (!height) return std::unexpected(height.error());
    if (rgba->size() != std::uint64_t{*width} * *height * 4) {
      return std::unexpected("invalid args `rgba` for command `image.new`: expected " +
                             std::to_string(std::uint64_t{*width} * *height * 4) + " bytes for " +
                             std::to_string(*width) + "x" + std::to_string(*height) + ", got " +
                             std::to_string(rgba->size()));
    }
    return added(Image{*width, *height, std::move(*rgba)});
  }
  if (name == "image.from_bytes") {
    auto bytes = args::required_bytes(name, args, "bytes");
    if (!bytes) return std::unexpected(bytes.error());
    return added(decoder.from_bytes(*bytes));
  }
  if (name == "image.from_path") {
    auto p = args::required_string(name, args, "path");
    if (!p) return std::unexpected(p.error());
    return added(decoder.from_path(*p));
  }
  // The bytes are written as an array of numbers, the same form that image.new reads.
  if (name == "image.rgba") return with_image([](const Image& i) -> CommandResult { return Json(i.rgba); });
  if (name == "image.size") {
    return with_image([](const Image& i) -> CommandResult { return Json{{"width", i.width}, {"height", i.height}}; });
  }
  if (name == "resources.close") {
    auto rid = args::required_u32(name, args, "rid");
    if (!rid) return std::unexpected(rid.error());
    if (auto closed = table.close(*rid); !closed) return std::unexpected(closed.error());
    // A JSON null is a successful answer without a value; an empty optional would mean that the
    // command is unknown here.
    return Json(nullptr);
  }
  return std::nullopt;
}

// --- app-level listeners ----------------------------------------------------------

std::int64_t ListenerTable::add(const std::string& event) {
  std::lock_guard lock(mu_);
  std::int64_t id = next_++;
  items_[id] = event;
  return id;
}

std::expected<void, std::string> ListenerTable::remove(const std::string& event, std::int64_t id) {
  std::lock_guard lock(mu_);
  auto it = items_.find(id);
  // The id must belong to the named event. With id 3 registered for "a", removing 3 for "b" fails
  // and leaves the entry in place.
  if (it == items_.end() || it->second != event) {
    return std::unexpected("no listener " + std::to_string(id) + " for app event `" + event + "`");
  }
  items_.erase(it);
  return {};
}

// The event is read and checked for both commands before they part, so a removal with a bad name
// fails before its id is looked at.
std::optional<CommandResult> listener_call(const std::string& name, const Json& args, ListenerTable& table) {
  if (name != "app.register_listener" && name != "app.remove_listener") return std::nullopt;
  auto event = args::required_string(name, args, "event");
  if (!event) return std::unexpected(event.error());
  if (!is_valid_event_name(*event)) return std::unexpected("invalid event name: " + *event);
  if (name == "app.register_listener") return Json(table.add(*event));
  auto id = args::required_i64(name, args, "id");
  if (!id) return std::unexpected(id.error());
  if (auto removed = table.remove(*event, *id); !removed) return std::unexpected(removed.error());
  return Json(nullptr);
}

}  // namespace runtime::builtins
