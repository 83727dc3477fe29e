// cCaptureConsole: runs one command and hands back what it wrote to its error
// stream (and, on request, to its output stream) as one text.
//
// The command runs through the process runner: an argument vector, never a
// shell, the caller's working folder, no input, and a time limit (ten minutes
// unless set). A command given as one text is split by the usual command-line
// rules (plx::SplitCommandLine), so quoted program paths and arguments keep
// working. The output is the program's bytes as written (UTF-8 on this
// system); with both streams captured, the output stream's text comes first.
// A program that cannot be started shows "File or command not found" through
// the prompter and gives an empty text. A program that cannot be started or
// runs out of time is traced by its name only, never with its arguments.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/support/classes/capture_console_interface.h"
#include "platform/com/com.h"
#include "platform/process/process.h"
#include "platform/ui/prompter.h"

namespace tsy {

class cCaptureConsole : public plx::ComObject, public ICaptureConsole {
 public:
  // runner and prompter: the defaults unless handed others (tests).
  explicit cCaptureConsole(plx::ProcessRunner* runner = nullptr, plx::Prompter* prompter = nullptr)
      : runner_(runner), prompter_(prompter) {}

  bool StdOut() const override { return std_out_; }
  void StdOut(bool value) override { std_out_ = value; }
  bool StdErr() const override { return std_err_; }
  void StdErr(bool value) override { std_err_ = value; }

  std::string ExecuteCommand(const std::string& cmd);
  std::string ExecuteCommand(const std::vector<std::string>& argv) override;

  std::chrono::milliseconds TimeLimit() const { return time_limit_; }
  void TimeLimit(std::chrono::milliseconds limit) { time_limit_ = limit; }
  // What happened to the last command: how it ended and its exit code.
  plx::ProcessStatus LastStatus() const { return last_status_; }
  int LastExitCode() const override { return last_exit_code_; }
  const std::string& CommandLine() const { return command_line_; }

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cCaptureConsole";
  static constexpr std::string_view kClsid = "{BD8DBA20-FF9B-4D5D-94C4-966D85C64CCC}";

 private:
  std::string Run(const std::vector<std::string>& argv);

  plx::ProcessRunner* runner_;
  plx::Prompter* prompter_;
  bool std_out_ = false;
  bool std_err_ = true;
  std::chrono::milliseconds time_limit_{std::chrono::minutes(10)};
  std::string command_line_;
  std::string output_;
  plx::ProcessStatus last_status_ = plx::ProcessStatus::StartFailed;
  int last_exit_code_ = -1;
};

}  // namespace tsy
