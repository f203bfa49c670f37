#pragma once
// The services the setup hook starts, and the state shared with commands.

#include "app_lib/run.hpp"
#include "runtime/app.hpp"

namespace app_lib {

class Services {
 public:
  void manage(runtime::Builder& builder);
  SetupSteps setup_steps() const;
  // Waits for work the setup hook left running (the tool installation), so
  // the process never ends halfway through replacing the installed tool.
  void finish();

  struct Impl;
  std::shared_ptr<Impl> impl;
};

Services make_services();

}  // namespace app_lib
