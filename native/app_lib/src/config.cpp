/*
 * Fills in the fixed application settings and pairs them with the embedded web assets to form the
 * context.
 */
#include "app_lib/config.hpp"

#include <span>

// Provided by the generated source of the embedded web build.
std::span<const runtime::EmbeddedAsset> quorin_web_assets();

namespace app_lib {

runtime::AppConfig app_config() {
  runtime::AppConfig cfg;
  cfg.product_name = kProductName;
  cfg.version = kVersion;
  cfg.identifier = kIdentifier;
  cfg.scheme = "quorin";
#ifdef QUORIN_DEV_SERVER
  // With QUORIN_DEV_SERVER defined at build time, the page address is localhost on port 5113;
  // otherwise dev_url keeps its default.
  cfg.dev_url = "http://localhost:" + std::to_string(kDevServerPort) + "/";
#endif
  runtime::WindowConfig main;
  main.label = kMainWindow;
  main.url = "index.html";
  main.title = kWindowTitle;
  main.width = 1280;
  main.height = 800;
  main.min_size = std::pair{960.0, 600.0};
  cfg.windows.push_back(main);
  return cfg;
}

runtime::Context make_context() { return runtime::Context{app_config(), runtime::AssetTable(quorin_web_assets())}; }

}  // namespace app_lib
