/*
 * Raises the soft limit on open files to the hard one, capped at OPEN_MAX on macOS, and returns
 * the limits in force or the failed call with its errno text.
 */
#include "runtime/process.hpp"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#if defined(__APPLE__)
#include <sys/syslimits.h>
#endif

namespace runtime {

std::expected<OpenFileLimit, std::string> raise_open_file_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return std::unexpected(std::string("getrlimit: ") + std::strerror(errno));
  rlim_t target = lim.rlim_max;
#if defined(__APPLE__)
  // macOS reports an unlimited hard limit but refuses more than OPEN_MAX.
  if (target == RLIM_INFINITY || target > OPEN_MAX) target = OPEN_MAX;
#endif
  // Only ever raises: a soft limit that is unlimited or already at the target stays as it is.
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < target) {
    rlimit raised = lim;
    raised.rlim_cur = target;
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
      return std::unexpected(std::string("setrlimit: ") + std::strerror(errno));
    }
    lim = raised;
  }
  return OpenFileLimit{static_cast<std::uint64_t>(lim.rlim_cur), static_cast<std::uint64_t>(lim.rlim_max)};
}

}  // namespace runtime
