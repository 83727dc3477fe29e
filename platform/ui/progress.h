// The progress sink long work reports to: named bars ("prgOverAll",
// "prgMinor") with a maximum and a value, named labels ("lblOverall",
// "lblMinor") with a text, a "let messages run" hook called between steps, and
// a cancel flag the user's Cancel sets and the work polls.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // A bar starts at 0 of 100. Values are kept within 0..max; lowering the
  // maximum below the value lowers the value.
  virtual void SetMax(std::string_view bar, long long max) = 0;
  virtual void SetValue(std::string_view bar, long long value) = 0;
  virtual long long Max(std::string_view bar) const = 0;
  virtual long long Value(std::string_view bar) const = 0;
  virtual void SetText(std::string_view label, std::string_view text) = 0;
  virtual std::string Text(std::string_view label) const = 0;
  // Lets pending user-interface messages run (a Cancel click among them).
  virtual void DoEvents() = 0;
  virtual bool Cancelled() const = 0;
  virtual void Cancel() = 0;

  void Step(std::string_view bar, long long by = 1) { SetValue(bar, Value(bar) + by); }
};

// Keeps the bars, labels and cancel flag; derived sinks show changes through
// the hooks. The "let messages run" hook is installed by whoever owns the
// message loop.
class BasicProgress : public ProgressSink {
 public:
  void SetMax(std::string_view bar, long long max) override;
  void SetValue(std::string_view bar, long long value) override;
  long long Max(std::string_view bar) const override;
  long long Value(std::string_view bar) const override;
  void SetText(std::string_view label, std::string_view text) override;
  std::string Text(std::string_view label) const override;
  void DoEvents() override;
  bool Cancelled() const override { return cancelled_.load(); }
  void Cancel() override { cancelled_.store(true); }

  void SetDoEventsHook(std::function<void()> hook);
  void ResetCancel() { cancelled_.store(false); }

 protected:
  virtual void OnBar(std::string_view /*bar*/, long long /*value*/, long long /*max*/) {}
  virtual void OnText(std::string_view /*label*/, std::string_view /*text*/) {}

 private:
  struct Bar {
    long long max = 100;
    long long value = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Bar, std::less<>> bars_;
  std::map<std::string, std::string, std::less<>> labels_;
  std::function<void()> doEvents_;
  std::atomic<bool> cancelled_{false};
};

// Without a screen: prints every label change to standard error as
// "[progress] label: text". Bars are kept, not printed.
class HeadlessProgress final : public BasicProgress {
 protected:
  void OnText(std::string_view label, std::string_view text) override;
};

// Test double: records every change in order and can press Cancel at the n-th
// DoEvents call.
class RecordingProgress final : public BasicProgress {
 public:
  // "bar=value/max" and "label: text", in order.
  std::vector<std::string> Events() const;
  int DoEventsCalls() const { return doEventsCalls_.load(); }
  // Cancel() happens during the n-th DoEvents call (1-based); 0 never.
  void CancelAtDoEvents(int n) { cancelAt_ = n; }
  void DoEvents() override;

 protected:
  void OnBar(std::string_view bar, long long value, long long max) override;
  void OnText(std::string_view label, std::string_view text) override;

 private:
  mutable std::mutex eventsMutex_;
  std::vector<std::string> events_;
  std::atomic<int> doEventsCalls_{0};
  std::atomic<int> cancelAt_{0};
};

}  // namespace plx
