/*
 * Holds one error record per thread: raising overwrites it, and taking moves it out and leaves a
 * fresh S_OK record behind.
 */
#include "platform/com/error_info.h"

#include <utility>

namespace plx {
namespace {
thread_local ErrorInfo tCurrent;
}

HRESULT RaiseError(HRESULT number, std::string source, std::string description) {
  if (number == S_OK) number = E_FAIL;
  tCurrent = ErrorInfo{number, std::move(source), std::move(description)};
  return number;
}

ErrorInfo TakeErrorInfo() { return std::exchange(tCurrent, ErrorInfo{}); }

void ClearErrorInfo() { tCurrent = ErrorInfo{}; }

}  // namespace plx
