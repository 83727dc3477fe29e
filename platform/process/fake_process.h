// Test double for the process runner: records every call and answers with
// scripted results instead of running anything.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/process/process.h"

namespace plx {

class FakeProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    ProcessRequest request;
    bool started = false;  // true for Start, false for Run
  };
  using Handler = std::function<ProcessResult(const ProcessRequest&)>;

  // Answers, in order of precedence: the next queued result; the handler;
  // otherwise exit code 0 with no output (Started for Start).
  void QueueResult(ProcessResult result);
  void SetHandler(Handler handler);

  ProcessResult Run(const ProcessRequest& request) override;
  ProcessResult Start(const ProcessRequest& request) override;

  std::vector<Call> Calls() const;
  // argv of every call, for compact assertions.
  std::vector<std::vector<std::string>> CommandLines() const;

 private:
  ProcessResult Answer(const ProcessRequest& request, bool started);

  mutable std::mutex mutex_;
  std::deque<ProcessResult> queue_;
  Handler handler_;
  std::vector<Call> calls_;
};

// Convenience results for scripts.
ProcessResult ExitedWith(int exitCode, std::string out = {}, std::string err = {});
ProcessResult NotFoundResult(const std::string& program);

}  // namespace plx
