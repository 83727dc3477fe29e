// Numbered errors that a class raises to its caller, with a source and a
// description (for example 26001, "cRegistry", "Failed to create registry Key:
// 'x'"). The method returns the number as its HRESULT and leaves the details
// here, per thread, for the caller to take:
//
//   return RaiseError(26001, "cRegistry", "Failed to create registry Key: '" + key);
//   ...
//   if (FAILED(hr)) { ErrorInfo e = TakeErrorInfo(); ... }
#pragma once

#include <string>

#include "platform/com/hresult.h"

namespace plx {

struct ErrorInfo {
  HRESULT number = S_OK;
  std::string source;
  std::string description;
  bool operator==(const ErrorInfo&) const = default;
};

// Keeps the error for this thread (replacing one not yet taken) and returns
// its number. A number of 0 counts as E_FAIL: a raised error is never success.
HRESULT RaiseError(HRESULT number, std::string source, std::string description);
// The last raised error of this thread, which is then cleared; number S_OK
// when there is none.
ErrorInfo TakeErrorInfo();
void ClearErrorInfo();

}  // namespace plx
