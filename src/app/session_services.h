#pragma once
// What the photo and update commands of the main window work with: the
// session's folders and service configuration and the window's command
// context (all owned by the session and the window, which outlive them).

#include "common/folders.h"
#include "grid/command_context.h"
#include "services/service_config.h"

namespace velmora::app {

struct SessionServices {
  const Folders* folders = nullptr;
  const services::ServiceConfig* services = nullptr;
  grid::CommandContext* context = nullptr;
};

}  // namespace velmora::app
