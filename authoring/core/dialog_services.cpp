/*
 * Looks up the application's open deck on each call, turning standard exceptions into nullptr.
 */
#include "authoring/core/dialog_services.h"

#include <exception>

namespace authoring {

ppt::Presentation* DialogServices::ActivePresentation() const {
  try {
    return app ? app->ActivePresentation().get() : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace authoring
