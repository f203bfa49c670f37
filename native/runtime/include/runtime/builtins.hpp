#pragma once
// Built-in operations the runtime answers itself (the granted ones of
// acl.hpp), the parts of them that need no display, and the ones this shell
// deliberately leaves out.
//
// Granted but deliberately unavailable; the page is answered
// "Command <name> is not available in this runtime: <why>":
//
// | built-ins                              | why                                                      |
// |----------------------------------------|----------------------------------------------------------|
// | menu.* (20 of 22)                      | the application defines no menu of its own and handles   |
// |                                        | no menu events, so a menu a page built could report no   |
// |                                        | choice back; GTK has no application menu bar to set      |
// | menu.set_as_help_menu_for_nsapp,       | macOS application menu roles; Linux has no such menus    |
// | menu.set_as_windows_menu_for_nsapp     |                                                          |
// | tray.* (11)                            | the shell shows no tray icon: GTK 3's status icon is     |
// |                                        | deprecated and many Linux desktops have no tray at all   |
//
// Everything else granted is implemented: event (4), app (7), path (8),
// image (5), resources (1), webview (4), window (26).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/command.hpp"

namespace runtime::builtins {

// Why a granted built-in is deliberately unavailable; nullopt for the others.
std::optional<std::string_view> unavailable_reason(std::string_view name);

// --- path ---------------------------------------------------------------------
// Lexical POSIX path operations with the semantics of Node's path.posix:
// nothing touches the file system except resolve's use of the working
// directory and resolve_directory's reading of the user's directory settings.
namespace path {
bool is_absolute(std::string_view p);
std::string normalize(std::string_view p);                // "" -> "."; keeps one trailing "/"
std::string join(const std::vector<std::string>& parts);  // no parts -> "."
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd);
std::string basename(std::string_view p, std::string_view ext = {});  // ext is cut when it ends the name
std::string dirname(std::string_view p);
std::string extname(std::string_view p);  // with the dot; "" for none (".bashrc" has none)
}  // namespace path

// Where resolve_directory looks. getenv answers environment variables.
struct DirectoryEnv {
  std::function<std::optional<std::string>(const char*)> getenv;
  std::string identifier;                                // the application's, for the app* directories
  std::expected<std::string, std::string> resource_dir;  // the application's resource directory
};

// The environment of this process.
DirectoryEnv process_directory_env(std::string identifier, std::expected<std::string, std::string> resource_dir);

// One of the user's or the application's directories by name ("home",
// "config", "data", "localData", "cache", "runtime", "temp", "executable",
// "font", "desktop", "document", "download", "picture", "public", "video",
// "audio", "template", "resource", "appConfig", "appData", "appLocalData",
// "appCache", "appLog"), following the XDG base and user directory rules.
std::expected<std::string, std::string> resolve_directory(std::string_view name, const DirectoryEnv& env);

// The path.* built-ins with their arguments decoded: {"path"}, {"path",
// "ext"}, {"paths"}, {"directory", "path"}.
std::optional<CommandResult> path_call(const std::string& name, const Json& args, const DirectoryEnv& env);

// --- images and resources -------------------------------------------------------------

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row
};

// Resources a page created (images), by id, until it closes them.
class ResourceTable {
 public:
  std::uint32_t add(Image image);
  std::expected<std::shared_ptr<const Image>, std::string> image(std::uint32_t rid) const;
  std::expected<void, std::string> close(std::uint32_t rid);

 private:
  mutable std::mutex mu_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<const Image>> items_;
};

// Decodes an encoded image (PNG, JPEG, ICO, ...) or a file holding one;
// supplied by the backend, which has the codecs.
struct ImageDecoder {
  std::function<std::expected<Image, std::string>(const std::vector<std::uint8_t>&)> from_bytes;
  std::function<std::expected<Image, std::string>(const std::string&)> from_path;
};

// image.new {"rgba", "width", "height"}, image.from_bytes {"bytes"},
// image.from_path {"path"} answer a resource id; image.rgba and image.size
// {"rid"} read one; resources.close {"rid"} drops one.
std::optional<CommandResult> image_call(const std::string& name, const Json& args, ResourceTable& table,
                                        const ImageDecoder& decoder);

// --- app-level listeners ----------------------------------------------------------

// Registrations made with app.register_listener. This shell emits no
// app-level events on Linux (the only one such runtimes define is a mobile
// back button), so a registration is kept until removed and never fires.
class ListenerTable {
 public:
  std::int64_t add(const std::string& event);
  std::expected<void, std::string> remove(const std::string& event, std::int64_t id);

 private:
  std::mutex mu_;
  std::int64_t next_ = 1;
  std::map<std::int64_t, std::string> items_;
};

// app.register_listener {"event"} -> id; app.remove_listener {"event", "id"}.
std::optional<CommandResult> listener_call(const std::string& name, const Json& args, ListenerTable& table);

}  // namespace runtime::builtins
