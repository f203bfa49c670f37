#pragma once
// The services the setup hook starts, and the state shared with commands.

#include "app_lib/run.hpp"
#include "runtime/app.hpp"

namespace app_lib {

class Services {
 public:
  void manage(runtime::Builder& builder);
  SetupSteps setup_steps() const;

  struct Impl;
  std::shared_ptr<Impl> impl;
};

Services make_services();

}  // namespace app_lib
