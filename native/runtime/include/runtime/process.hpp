#pragma once
// Process-wide settings the application makes once at start.

#include <cstdint>
#include <expected>
#include <string>

namespace runtime {

struct OpenFileLimit {
  std::uint64_t soft = 0;
  std::uint64_t hard = 0;
};

// Raises the soft open-file limit to the hard one: the usual soft limit
// (1,024) is small next to what a desktop process may hold, and running out
// of descriptors makes session files unreadable. Returns the limit in force
// afterwards, or the system's error.
std::expected<OpenFileLimit, std::string> raise_open_file_limit();

}  // namespace runtime
