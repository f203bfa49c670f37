#pragma once
// The permission table of the built-in runtime operations the page may call.
// Built-ins are addressed as "module.operation" (e.g. "window.inner_size").

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace runtime::acl {

// The 89 granted operations, "module.operation".
std::span<const std::string_view> allowed();

// True when the name belongs to one of the runtime's built-in modules
// (app, event, path, image, resources, menu, tray, webview, window, download).
bool is_builtin(std::string_view name);

// Ok when granted; otherwise "Command <name> not allowed by ACL".
std::expected<void, std::string> check(std::string_view name);

}  // namespace runtime::acl
