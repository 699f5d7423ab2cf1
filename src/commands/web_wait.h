#pragma once
// How a web command waits for an answer: the context polls (its window stays
// alive) at the rate the request calls back, and a confirmed "中断" or the
// program closing abandons the transfer, so the row stays empty, nothing is
// stored, and the frame ends the command after that row.

#include "grid/command_context.h"
#include "services/http_client.h"

namespace velmora::commands {

/// The request's keepWaiting for a command running in `context`.
inline services::KeepWaiting WaitWhileRunning(grid::CommandContext& context) {
  return [&context] { return context.poll() == grid::RunState::Run; };
}

}  // namespace velmora::commands
