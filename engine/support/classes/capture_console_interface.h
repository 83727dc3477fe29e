// The interface of cCaptureConsole ("TsyPPTConvXP.cCaptureConsole"), for
// programs that create it late bound through the class registry without
// linking the engine (plx::CreateObject<tsy::ICaptureConsole>): they run the
// command themselves when the class is not there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsy {

class ICaptureConsole {
 public:
  virtual ~ICaptureConsole() = default;
  virtual bool StdOut() const = 0;
  virtual void StdOut(bool value) = 0;
  virtual bool StdErr() const = 0;
  virtual void StdErr(bool value) = 0;
  // Runs the program to its end; the text of the captured streams.
  virtual std::string ExecuteCommand(const std::vector<std::string>& argv) = 0;
  // The last command's exit code; -1 when it did not run to its end.
  virtual int LastExitCode() const = 0;

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cCaptureConsole";
};

}  // namespace tsy
