#pragma once
// Where a navigation of the console's web view may go: the console's own
// origins stay in the window; web and mail addresses go to the desktop's
// default handler and the page stays; anything else goes nowhere. Single
// sign-on is the one web journey inside the window: it starts at the
// platform's "/auth/sso/" pages and runs on its provider's pages until it
// returns to the console.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace runtime {

enum class LinkAction { stay, hand_off, refuse };

/** "scheme://host[:port]" of an address; "" when it has no "://". */
inline std::string link_origin(std::string_view uri) {
  auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return {};
  auto host_end = uri.find_first_of("/?#", scheme_end + 3);
  std::string origin(uri.substr(0, host_end));
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

inline LinkAction link_action(std::string_view uri, std::string_view trusted_origin, std::string_view dev_origin,
                              bool in_sign_on = false) {
  std::string origin = link_origin(uri);
  if (!origin.empty() && (origin == trusted_origin || (!dev_origin.empty() && origin == dev_origin)))
    return LinkAction::stay;
  // The page's own blank frames and data it builds stay inside the view.
  if (uri == "about:blank" || uri.starts_with("about:srcdoc") || uri.starts_with("blob:" + std::string(trusted_origin)))
    return LinkAction::stay;
  std::string scheme(uri.substr(0, uri.find(':')));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (uri.find(':') == std::string_view::npos) return LinkAction::refuse;
  bool web = scheme == "http" || scheme == "https";
  if (web) {
    std::string_view rest = uri.substr(origin.size());
    if (in_sign_on || rest.starts_with("/auth/sso/") || rest.starts_with("/api/v1/auth/sso/")) return LinkAction::stay;
  }
  if (web || scheme == "mailto") return LinkAction::hand_off;
  return LinkAction::refuse;
}

}  // namespace runtime
