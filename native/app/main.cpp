// The executable's entry: everything happens in app_lib::run.

#include <cstring>

#include "app_lib/run.hpp"

int main(int argc, char** argv) {
  app_lib::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
  app_lib::run(options);
  return 0;
}
