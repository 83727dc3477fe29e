/*
 * Most overrides turn their arguments into a call text, wrap the same call in a lambda, and give
 * both to RecordingWriter::Log. Log records the text, then returns a planned failure or keeps the
 * lambda for replay and runs it on the real module, if there is one. The CallLog is shared, so a
 * test can set failures and options on it and read the calls of every writer that uses it. The
 * geometry and picture lists are filled before Log runs, so they also hold calls that fail or
 * raise.
 */
#include "engine/testing/recording_writer.h"

#include "platform/base/numbers.h"
#include "platform/ppt/ppt.h"

namespace tsy::testing {

namespace fs = std::filesystem;

// Values are joined as they are, without quotes: "EndSprite" with none gives "EndSprite()", and
// "AddEffect" with a and 5 starts "AddEffect(a, 5".
std::string CallText(std::string_view member, const std::vector<std::string>& values) {
  std::string out(member);
  out += '(';
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i];
  out += ')';
  return out;
}
std::string LogValue(const std::string& v) { return v; }
std::string LogValue(std::string_view v) { return std::string(v); }
// Without this overload a string literal would go to the bool one, because pointer to bool is a
// standard conversion and ranks above building a std::string.
std::string LogValue(const char* v) { return v; }
std::string LogValue(bool v) { return v ? "True" : "False"; }
std::string LogValue(int v) { return std::to_string(v); }
// Needed beside int: a long argument would otherwise be ambiguous between the int, bool and
// floating-point overloads.
std::string LogValue(long v) { return std::to_string(v); }
std::string LogValue(float v) { return plx::SingleToText(v); }
std::string LogValue(double v) { return plx::NumberToText(v); }

// ---- CallLog --------------------------------------------------------------------

void CallLog::Add(std::string call) {
  // The name is copied out first because the next line may move call away, and the raise check
  // still needs it.
  const std::string member = call.substr(0, call.find('('));
  if (keepCalls) calls.push_back(std::move(call));
  // Raising comes after logging, so the failing call is still in the list. It also works with
  // keepCalls off.
  if (raise.contains(member)) throw ppt::ComError(ppt::kErrFail, member + " failed");
}

// The match is on plain text, so "AddGraphic" also finds AddGraphicDiff calls; "AddGraphic(" keeps
// them apart. Count relies on this too.
std::vector<std::string> CallLog::Starting(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.starts_with(prefix)) out.push_back(c);
  return out;
}

// Passing the last position plus one finds the next equal call. A from past the end gives npos.
size_t CallLog::Find(std::string_view call, size_t from) const {
  for (size_t i = from; i < calls.size(); ++i)
    if (calls[i] == call) return i;
  return std::string::npos;
}

// By default only the last path component is logged, so expected calls do not depend on the folder
// a test writes to.
std::string CallLog::FileText(const std::string& path) const {
  return fileText ? fileText(path) : fs::path(path).filename().string();
}

std::ostream& operator<<(std::ostream& out, const LineCall& c) {
  return out << c.name << " (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2
             << ") depth " << c.depth << " color " << c.color << " width " << c.width << " style "
             << c.style << " arrow " << c.arrowWidth << " " << c.arrowStart << "/" << c.arrowEnd;
}

// ---- RecordingWriter -------------------------------------------------------------

RecordingWriter::RecordingWriter(std::shared_ptr<CallLog> log, bool forward)
    : log_(std::move(log)),
      real_(forward ? std::make_unique<rendivex::ConversionModule>() : nullptr) {}

// The order matters: a planned failure is logged but neither kept for replay nor forwarded, and a
// raise inside Add leaves before both steps as well.
template <class F>
HRESULT RecordingWriter::Log(std::string call, F&& call_on) {
  if (!log_->fail.empty()) {
    const auto it = log_->fail.find(std::string_view(call).substr(0, call.find('(')));
    if (it != log_->fail.end()) {
      log_->Add(std::move(call));
      return it->second;
    }
  }
  log_->Add(std::move(call));
  // Replays run after the original call has returned, so call_on must own its arguments. The
  // overrides therefore capture by value.
  if (log_->keepReplay) log_->replay.emplace_back(call_on);
  return real_ ? call_on(*real_) : rendivex::S_OK;
}

using M = rendivex::IConversionModule;

HRESULT RecordingWriter::SetImageOversizePercent(int v) {
  return Log(Call("SetImageOversizePercent", v),
             [=](M& m) { return m.SetImageOversizePercent(v); });
}
HRESULT RecordingWriter::SetJpegQualityFactor(int v) {
  return Log(Call("SetJpegQualityFactor", v), [=](M& m) { return m.SetJpegQualityFactor(v); });
}
HRESULT RecordingWriter::OpenSwf(const std::string& f, int w, int h, double r, int32_t c) {
  return Log(Call("OpenSwf", log_->FileText(f), w, h, r, static_cast<int>(c)),
             [=](M& m) { return m.OpenSwf(f, w, h, r, c); });
}
HRESULT RecordingWriter::CloseSwf() {
  return Log("CloseSwf()", [](M& m) { return m.CloseSwf(); });
}
HRESULT RecordingWriter::BeginSprite(const std::string& n, int x, int y, int w, int h, int d,
                                     int r) {
  return Log(Call("BeginSprite", n, x, y, w, h, d, r),
             [=](M& m) { return m.BeginSprite(n, x, y, w, h, d, r); });
}
HRESULT RecordingWriter::EndSprite() {
  return Log("EndSprite()", [](M& m) { return m.EndSprite(); });
}
HRESULT RecordingWriter::AddLine(const std::string& n, int x1, int y1, int x2, int y2, int d,
                                 int color, int width, int style, int aw, int as, int ae) {
  // Stored before Log so the geometry is kept even when the call is set to fail or raise.
  lines.push_back({n, x1, y1, x2, y2, d, color, width, style, aw, as, ae});
  return Log(Call("AddLine", n, x1, y1, x2, y2, d, color, width, style, aw, as, ae), [=](M& m) {
    return m.AddLine(n, x1, y1, x2, y2, d, color, width, style, aw, as, ae);
  });
}
HRESULT RecordingWriter::AddGraphic(const std::string& n, const std::string& f, int x, int y, int d,
                                    int w, int h, int c) {
  // The error code keeps a missing file from throwing. The check is made now because the file may
  // be gone by the time a test looks.
  std::error_code ec;
  pictures.emplace_back(f, fs::is_regular_file(f, ec) && fs::file_size(f, ec) > 0);
  return Log(Call("AddGraphic", n, log_->FileText(f), x, y, d, w, h, c),
             [=](M& m) { return m.AddGraphic(n, f, x, y, d, w, h, c); });
}
HRESULT RecordingWriter::AddGraphicPixels(const std::string& n, rendivex::RgbaImage p,
                                          const std::string& l, int x, int y, int d, int w, int h,
                                          int c) {
  // Whether there are pixels has to be read before p is moved from below.
  pictures.emplace_back(l, !p.rgba.empty());
  images.push_back(p);
  // The pixels go on to the writer; a replay gets its own copy each time.
  auto shared = std::make_shared<rendivex::RgbaImage>(std::move(p));
  // A shared_ptr captured here would make the log own itself through its replay list, and it would
  // never be freed.
  const CallLog* log = log_.get();  // the replays live in the log
  return Log(Call("AddGraphic", n, log_->FileText(l), x, y, d, w, h, c), [=](M& m) {
    // keepReplay is read when the lambda runs, so it must stay set while replaying; otherwise the
    // first replay moves the pixels out and later ones get none.
    rendivex::RgbaImage pixels = log->keepReplay ? *shared : std::move(*shared);
    return m.AddGraphicPixels(n, std::move(pixels), l, x, y, d, w, h, c);
  });
}
HRESULT RecordingWriter::AddGraphicDiff(const std::string& n, const std::string& p,
                                        const std::string& c, int x, int y, int d, int w, int h,
                                        int t) {
  return Log(Call("AddGraphicDiff", n, log_->FileText(p), log_->FileText(c), x, y, d, w, h, t),
             [=](M& m) { return m.AddGraphicDiff(n, p, c, x, y, d, w, h, t); });
}
HRESULT RecordingWriter::AddText(const std::string& n, const std::string& t, const std::string& f,
                                 int x, int y, int d, int r, int g, int b, int a, int s, int32_t bo,
                                 int32_t it, int32_t u) {
  // The casts select the int overload of LogValue whatever type int32_t stands for.
  return Log(Call("AddText", n, t, f, x, y, d, r, g, b, a, s, static_cast<int>(bo),
                  static_cast<int>(it), static_cast<int>(u)),
             [=](M& m) { return m.AddText(n, t, f, x, y, d, r, g, b, a, s, bo, it, u); });
}
HRESULT RecordingWriter::AddButton(const std::string& n, int x, int y, int d, int w, int h,
                                   const std::string& s) {
  return Log(Call("AddButton", n, x, y, d, w, h, s),
             [=](M& m) { return m.AddButton(n, x, y, d, w, h, s); });
}
HRESULT RecordingWriter::SetTimelineAudio(int f, const std::string& p, int32_t l) {
  return Log(Call("SetTimelineAudio", f, log_->FileText(p), static_cast<int>(l)),
             [=](M& m) { return m.SetTimelineAudio(f, p, l); });
}
HRESULT RecordingWriter::Animate(const std::string& n, int p, int s, int e, int f, int d,
                                 int32_t r) {
  return Log(Call("Animate", n, p, s, e, f, d, static_cast<int>(r)),
             [=](M& m) { return m.Animate(n, p, s, e, f, d, r); });
}
HRESULT RecordingWriter::AddEffect(const std::string& n, int id, int p, int f, int d, int x,
                                   int y) {
  return Log(Call("AddEffect", n, id, p, f, d, x, y),
             [=](M& m) { return m.AddEffect(n, id, p, f, d, x, y); });
}
HRESULT RecordingWriter::AddTimelineScript(int f, const std::string& s) {
  return Log(Call("AddTimelineScript", f, s), [=](M& m) { return m.AddTimelineScript(f, s); });
}
// Not logged, so asking for the error leaves the call list unchanged. Without a real writer the
// text is cleared, and a null pointer is accepted.
HRESULT RecordingWriter::GetLastError(std::string* error) {
  if (real_) return real_->GetLastError(error);
  if (error) error->clear();
  return rendivex::S_OK;
}
HRESULT RecordingWriter::SetWriteOptions(const rendivex::WriteOptions& options) {
  return real_ ? real_->SetWriteOptions(options) : rendivex::S_OK;
}
HRESULT RecordingWriter::WaitForMovie() { return real_ ? real_->WaitForMovie() : rendivex::S_OK; }

// The factory holds its own reference to the log and makes a new writer for each creation. Calls
// from all of them land in one log, while lines, pictures and images stay with each writer.
ScopedRecordingWriter::ScopedRecordingWriter(std::shared_ptr<CallLog> log, bool forward, bool fail)
    : override_(rendivex::registration::kVersionIndependentProgId, "",
                [log, forward, fail]() -> std::shared_ptr<plx::ComObject> {
                  if (fail) return nullptr;
                  return std::make_shared<RecordingWriter>(log, forward);
                }) {}

}  // namespace tsy::testing
