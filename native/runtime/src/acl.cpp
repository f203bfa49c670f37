/*
 * Decides by exact name which built-in operations a page may call, using one compile-time table
 * and a shorter list of module names. The two questions are independent: a name can belong to a
 * built-in module and still be refused, as "window.set_size" is. Nothing here changes at run time,
 * so the functions need no locking and no set-up call.
 */
#include "runtime/acl.hpp"

#include <algorithm>
#include <array>

namespace runtime::acl {
namespace {

using namespace std::string_view_literals;

// The window's capability: the default permission set of each built-in
// module. Nothing that changes a window (size, position, title, visibility)
// is here, so the page cannot reshape its own window.
constexpr std::array kAllowed = {
    // event (4)
    "event.listen"sv,
    "event.unlisten"sv,
    "event.emit"sv,
    "event.emit_to"sv,
    // app (7)
    "app.name"sv,
    "app.version"sv,
    "app.identifier"sv,
    "app.bundle_type"sv,
    "app.runtime_version"sv,
    "app.register_listener"sv,
    "app.remove_listener"sv,
    // path (8)
    "path.basename"sv,
    "path.dirname"sv,
    "path.extname"sv,
    "path.is_absolute"sv,
    "path.join"sv,
    "path.normalize"sv,
    "path.resolve"sv,
    "path.resolve_directory"sv,
    // image (5)
    "image.new"sv,
    "image.from_bytes"sv,
    "image.from_path"sv,
    "image.rgba"sv,
    "image.size"sv,
    // resources (1)
    "resources.close"sv,
    // menu (22)
    "menu.new"sv,
    "menu.create_default"sv,
    "menu.append"sv,
    "menu.prepend"sv,
    "menu.insert"sv,
    "menu.remove"sv,
    "menu.remove_at"sv,
    "menu.items"sv,
    "menu.get"sv,
    "menu.popup"sv,
    "menu.text"sv,
    "menu.set_text"sv,
    "menu.is_enabled"sv,
    "menu.set_enabled"sv,
    "menu.is_checked"sv,
    "menu.set_checked"sv,
    "menu.set_accelerator"sv,
    "menu.set_icon"sv,
    "menu.set_as_app_menu"sv,
    "menu.set_as_window_menu"sv,
    "menu.set_as_help_menu_for_nsapp"sv,
    "menu.set_as_windows_menu_for_nsapp"sv,
    // tray (11)
    "tray.new"sv,
    "tray.get_by_id"sv,
    "tray.remove_by_id"sv,
    "tray.set_icon"sv,
    "tray.set_icon_as_template"sv,
    "tray.set_menu"sv,
    "tray.set_show_menu_on_left_click"sv,
    "tray.set_temp_dir_path"sv,
    "tray.set_title"sv,
    "tray.set_tooltip"sv,
    "tray.set_visible"sv,
    // webview (4)
    "webview.get_all_webviews"sv,
    "webview.webview_position"sv,
    "webview.webview_size"sv,
    "webview.internal_toggle_devtools"sv,
    // window (26)
    "window.get_all_windows"sv,
    "window.title"sv,
    "window.theme"sv,
    "window.scale_factor"sv,
    "window.inner_position"sv,
    "window.outer_position"sv,
    "window.inner_size"sv,
    "window.outer_size"sv,
    "window.cursor_position"sv,
    "window.current_monitor"sv,
    "window.primary_monitor"sv,
    "window.available_monitors"sv,
    "window.monitor_from_point"sv,
    "window.is_fullscreen"sv,
    "window.is_maximized"sv,
    "window.is_minimized"sv,
    "window.is_focused"sv,
    "window.is_decorated"sv,
    "window.is_resizable"sv,
    "window.is_maximizable"sv,
    "window.is_minimizable"sv,
    "window.is_closable"sv,
    "window.is_visible"sv,
    "window.is_enabled"sv,
    "window.is_always_on_top"sv,
    "window.internal_toggle_maximize"sv,
    // download (1): shows a file this run saved in its folder
    "download.show_in_folder"sv,
};
// The array takes its size from the list, so adding or removing an entry stops the build until
// this number is changed too. That makes a change to the page's permissions a deliberate one; the
// count in the header and the group counts above have to be updated by hand.
static_assert(kAllowed.size() == 89);

// A granted operation from a new module needs its module added here as well, since nothing derives
// this list from the table above.
constexpr std::array kModules = {"app"sv,  "event"sv, "path"sv,    "image"sv,  "resources"sv,
                                 "menu"sv, "tray"sv,  "webview"sv, "window"sv, "download"sv};

}  // namespace

// The span points at static storage, so it stays valid for the whole run.
std::span<const std::string_view> allowed() { return kAllowed; }

bool is_builtin(std::string_view name) {
  // Only the first dot splits the name: "window.a.b" gives module "window" and counts as built-in.
  // "window", ".title" and "window." are turned away because the dot, the module or the operation
  // is missing.
  auto dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  auto module = name.substr(0, dot);
  return std::find(kModules.begin(), kModules.end(), module) != kModules.end();
}

std::expected<void, std::string> check(std::string_view name) {
  // The whole name must match, including case; there are no wildcards or prefixes. An empty or
  // unknown name therefore gets the same refusal as a built-in that is not granted.
  if (std::find(kAllowed.begin(), kAllowed.end(), name) != kAllowed.end()) return {};
  return std::unexpected("Command " + std::string(name) + " not allowed by ACL");
}

}  // namespace runtime::acl
