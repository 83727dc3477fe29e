/*
 * Runs one command through the process runner and builds a single text from the streams that are
 * switched on. Both ExecuteCommand forms record the command line and pass an argument vector to
 * Run, which stores status and exit code before it collects output, so these can be asked for
 * afterwards.
 */
#include "engine/support/classes/capture_console.h"

#include "platform/base/trace.h"

namespace tsy {
namespace {

plx::ClassRegistrar registrar{cCaptureConsole::kProgId, cCaptureConsole::kClsid,
                              [] { return std::make_shared<cCaptureConsole>(); }};

}  // namespace

std::string cCaptureConsole::ExecuteCommand(const std::string& cmd) {
  command_line_ = cmd;
  std::vector<std::string> argv;
  // A text that cannot be split leaves argv empty, which Run treats as a command not found.
  try {
    argv = plx::SplitCommandLine(cmd);
  } catch (...) {
  }
  return Run(argv);
}

std::string cCaptureConsole::ExecuteCommand(const std::vector<std::string>& argv) {
  command_line_.clear();
  for (const std::string& a : argv) command_line_ += (command_line_.empty() ? "" : " ") + a;
  return Run(argv);
}

std::string cCaptureConsole::Run(const std::vector<std::string>& argv) {
  // Reset first, so that an exception from the runner cannot leave the previous command's results
  // standing.
  output_.clear();
  last_status_ = plx::ProcessStatus::StartFailed;
  last_exit_code_ = -1;
  try {
    plx::ProcessResult result;
    if (argv.empty() || argv.front().empty()) {
      result.status = plx::ProcessStatus::NotFound;
    } else {
      plx::ProcessRequest request;
      request.argv = argv;
      request.timeLimit = time_limit_;
      result = (runner_ ? *runner_ : plx::DefaultProcessRunner()).Run(request);
    }
    last_status_ = result.status;
    last_exit_code_ = result.exitCode;
    // The program only: its arguments may carry passwords.
    std::string_view program = argv.empty() ? std::string_view() : std::string_view(argv.front());
    if (result.status == plx::ProcessStatus::NotFound || result.status == plx::ProcessStatus::StartFailed) {
      plx::Trace("cCaptureConsole: ", program, result.error);
      plx::MessageBoxRequest box;
      box.text = "File or command not found";
      box.icon = plx::MessageIcon::Critical;
      (prompter_ ? *prompter_ : plx::DefaultPrompter()).MessageBox(box);
      return {};
    }
    // A timeout does not return early: the captured streams in the result are still handed back.
    if (result.status == plx::ProcessStatus::TimedOut)
      plx::Trace("cCaptureConsole: ", "time limit reached", program);
    if (std_out_) output_ += result.out;
    if (std_err_) output_ += result.err;
  } catch (...) {
    output_.clear();
  }
  return output_;
}

}  // namespace tsy
