// The `pelkor` command-line tool.
#include <string>
#include <vector>

#include "pelkor_cli/run.hpp"

int main(int argc, char** argv) {
  // Skips the program name, unless argc is 0 and there is none.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return pelkor_cli::main_with(args, {});
}
