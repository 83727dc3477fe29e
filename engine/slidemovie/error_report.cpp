/*
 * Turns a caught exception into one trace line, rethrowing it inside a noexcept function to learn
 * its type and choose the number and text.
 */
#include "engine/slidemovie/error_report.h"

#include <filesystem>
#include <string>

#include "platform/base/trace.h"
#include "platform/ppt/errors.h"

namespace tsy {

void ReportCreateError(std::int32_t number, std::string_view description) {
  plx::Trace("Create Error# " + std::to_string(number) + " Description:" + std::string(description),
             false);
}

void ReportCurrentException() noexcept {
  try {
    // With no exception in flight, this bare throw would end the program.
    throw;
  } catch (const ppt::ComError& e) {
    ReportCreateError(e.number(), e.description());
  } catch (const std::filesystem::filesystem_error& e) {
    ReportCreateError(e.code().value(), e.what());
  } catch (const std::exception& e) {
    ReportCreateError(ppt::kErrFail, e.what());
  } catch (...) {
    ReportCreateError(ppt::kErrFail, "Unknown error");
  }
}

}  // namespace tsy
