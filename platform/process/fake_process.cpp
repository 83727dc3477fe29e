/*
 * Answers Run and Start without starting any process: both go through Answer, which records the
 * request and then picks a queued result, the handler's or a default. One mutex guards the queue,
 * the handler and the record, so calls may come from several threads.
 */
#include "platform/process/fake_process.h"

namespace plx {

void FakeProcessRunner::QueueResult(ProcessResult result) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(result));
}

void FakeProcessRunner::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

ProcessResult FakeProcessRunner::Answer(const ProcessRequest& request, bool started) {
  // Copied under the lock and called after its release, so a handler may itself call Calls or
  // QueueResult; the mutex is not recursive.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back({request, started});
    if (!queue_.empty()) {
      // Returned unchanged, even to Start: the status is set to Started only in the default answer
      // below.
      ProcessResult r = std::move(queue_.front());
      queue_.pop_front();
      return r;
    }
    handler = handler_;
  }
  if (handler) return handler(request);
  ProcessResult r = ExitedWith(0);
  if (started) r.status = ProcessStatus::Started;
  return r;
}

ProcessResult FakeProcessRunner::Run(const ProcessRequest& request) { return Answer(request, false); }

ProcessResult FakeProcessRunner::Start(const ProcessRequest& request) { return Answer(request, true); }

std::vector<FakeProcessRunner::Call> FakeProcessRunner::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::vector<std::string>> FakeProcessRunner::CommandLines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::vector<std::string>> lines;
  for (const auto& c : calls_) lines.push_back(c.request.argv);
  return lines;
}

ProcessResult ExitedWith(int exitCode, std::string out, std::string err) {
  ProcessResult r;
  r.status = ProcessStatus::Exited;
  r.exitCode = exitCode;
  r.out = std::move(out);
  r.err = std::move(err);
  return r;
}

ProcessResult NotFoundResult(const std::string& program) {
  ProcessResult r;
  r.status = ProcessStatus::NotFound;
  r.error = "program not found: " + program;
  return r;
}

}  // namespace plx
