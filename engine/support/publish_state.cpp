/*
 * Holds the engine's one process-wide state, built on first use.
 */
#include "engine/support/publish_state.h"

namespace tsy {

EngineState& Engine() {
  static EngineState state;
  return state;
}

}  // namespace tsy
