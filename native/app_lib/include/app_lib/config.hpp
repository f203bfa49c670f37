#pragma once
// The application's fixed configuration: identity, the one window and where
// the web console comes from. Compiled in; nothing is read at run time.

#include "runtime/app.hpp"

namespace app_lib {

inline constexpr const char* kProductName = "pelkor-quorin-console";
inline constexpr const char* kVersion = "0.1.1";
inline constexpr const char* kIdentifier = "com.pelkor.quorin";
inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kWindowTitle = "Pelkor 启衡 控制台";
inline constexpr int kDevServerPort = 5113;

runtime::AppConfig app_config();

// Configuration plus the compiled-in web build.
runtime::Context make_context();

}  // namespace app_lib
