/*
 * Turns each call on the SWF writer's interface into one line of text in a shared log and, when
 * asked to, passes it on to the real conversion module. While a scoped override lives, creating
 * the writer by its program id yields such a recorder, or nothing when creation is meant to fail.
 * The movie world points the process-wide engine state and the trace tap at its own members and
 * empties both again when it ends, so only one such world should live at a time. The shape drawer
 * at the end needs an active conversion module in the state and adds one picture sprite per drawn
 * master shape.
 */
#include "engine/slidemovie/tests/movie_doubles.h"

#include <mutex>

#include "engine/support/folders.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "platform/base/text.h"

namespace tsy::testing {

namespace fs = std::filesystem;
using rendivex::S_OK;

namespace {

std::string Text(const std::string& v) { return v; }
// A long argument would be ambiguous between int and double and would not compile.
std::string Text(int v) { return std::to_string(v); }
std::string Text(double v) { return plx::NumberToText(v); }

// The fold runs left to right and puts a separator before each value but the first: "Animate" with
// "A", 1 and 0 gives "Animate(A, 1, 0)", and no values give "Animate()".
template <class... A>
std::string Call(std::string_view member, const A&... values) {
  std::string out(member);
  out += '(';
  bool first = true;
  ((out += (first ? "" : ", ") + Text(values), first = false), ...);
  out += ')';
  return out;
}

// Keeps temporary folders out of the log, so expected lines do not depend on where a test runs.
std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// The trace lines of the process while a world lives.
std::mutex g_traceMutex;
// One list for the whole process, guarded by the mutex above. It keeps its lines after a world
// ends, until the next collecting world clears it.
std::vector<std::string> g_traces;

}  // namespace

std::vector<std::string> CallLog::Starting(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.starts_with(prefix)) out.push_back(c);
  return out;
}

// Compares the whole call with all its values, whereas Starting needs only the beginning.
bool CallLog::Has(std::string_view call) const {
  for (const auto& c : calls)
    if (c == call) return true;
  return false;
}

// ---- RecordingWriter -------------------------------------------------------------------

RecordingWriter::RecordingWriter(std::shared_ptr<CallLog> log, bool forward, bool failOpen)
    : log_(std::move(log)),
      real_(forward ? std::make_unique<rendivex::ConversionModule>() : nullptr),
      failOpen_(failOpen) {}

// Both arguments are evaluated before the body runs, so a forwarded call has already been made
// when its line is added. The result is handed back unchanged.
HRESULT RecordingWriter::Log(std::string call, HRESULT result) {
  log_->calls.push_back(std::move(call));
  return result;
}

// The pattern of the members below: log, then return the real module's result, or S_OK when there
// is none.
HRESULT RecordingWriter::SetImageOversizePercent(int v) {
  return Log(Call("SetImageOversizePercent", v), real_ ? real_->SetImageOversizePercent(v) : S_OK);
}
HRESULT RecordingWriter::SetJpegQualityFactor(int v) {
  return Log(Call("SetJpegQualityFactor", v), real_ ? real_->SetJpegQualityFactor(v) : S_OK);
}
// Only the logged name is cut; the real module gets the full path. A planned failure is still
// logged but never reaches the real module. It returns S_FALSE, which COM's SUCCEEDED accepts, so
// a caller has to compare with S_OK to notice it.
HRESULT RecordingWriter::OpenSwf(const std::string& f, int w, int h, double r, int32_t c) {
  const std::string call = Call("OpenSwf", FileName(f), w, h, r, static_cast<int>(c));
  if (failOpen_) {
    lastError_ = "Could not open output file";
    return Log(call, rendivex::S_FALSE);
  }
  return Log(call, real_ ? real_->OpenSwf(f, w, h, r, c) : S_OK);
}
// After a planned open failure there is no real movie to close.
HRESULT RecordingWriter::CloseSwf() {
  if (failOpen_) return Log("CloseSwf()", rendivex::S_FALSE);
  return Log("CloseSwf()", real_ ? real_->CloseSwf() : S_OK);
}
HRESULT RecordingWriter::BeginSprite(const std::string& n, int x, int y, int w, int h, int d, int r) {
  return Log(Call("BeginSprite", n, x, y, w, h, d, r),
             real_ ? real_->BeginSprite(n, x, y, w, h, d, r) : S_OK);
}
HRESULT RecordingWriter::EndSprite() { return Log("EndSprite()", real_ ? real_->EndSprite() : S_OK); }
// The last four arguments are passed on but not logged, so a test cannot check them here.
// AddGraphicDiff, AddText, AddButton, SetTimelineAudio and AddEffect below shorten their lines
// too.
HRESULT RecordingWriter::AddLine(const std::string& n, int x1, int y1, int x2, int y2, int d,
                                 int color, int width, int style, int aw, int as, int ae) {
  return Log(Call("AddLine", n, x1, y1, x2, y2, d, color, width),
             real_ ? real_->AddLine(n, x1, y1, x2, y2, d, color, width, style, aw, as, ae) : S_OK);
}
HRESULT RecordingWriter::AddGraphic(const std::string& n, const std::string& f, int x, int y,
                                    int d, int w, int h, int c) {
  return Log(Call("AddGraphic", n, FileName(f), x, y, d, w, h, c),
             real_ ? real_->AddGraphic(n, f, x, y, d, w, h, c) : S_OK);
}
HRESULT RecordingWriter::AddGraphicDiff(const std::string& n, const std::string& p,
                                        const std::string& c, int x, int y, int d, int w, int h,
                                        int t) {
  return Log(Call("AddGraphicDiff", n),
             real_ ? real_->AddGraphicDiff(n, p, c, x, y, d, w, h, t) : S_OK);
}
HRESULT RecordingWriter::AddText(const std::string& n, const std::string& t, const std::string& f,
                                 int x, int y, int d, int r, int g, int b, int a, int s, int32_t bo,
                                 int32_t it, int32_t u) {
  return Log(Call("AddText", n, t),
             real_ ? real_->AddText(n, t, f, x, y, d, r, g, b, a, s, bo, it, u) : S_OK);
}
HRESULT RecordingWriter::AddButton(const std::string& n, int x, int y, int d, int w, int h,
                                   const std::string& s) {
  return Log(Call("AddButton", n, s), real_ ? real_->AddButton(n, x, y, d, w, h, s) : S_OK);
}
HRESULT RecordingWriter::SetTimelineAudio(int f, const std::string& p, int32_t l) {
  return Log(Call("SetTimelineAudio", f, FileName(p)), real_ ? real_->SetTimelineAudio(f, p, l) : S_OK);
}
HRESULT RecordingWriter::Animate(const std::string& n, int p, int s, int e, int f, int d, int32_t r) {
  return Log(Call("Animate", n, p, s, e, f, d, static_cast<int>(r)),
             real_ ? real_->Animate(n, p, s, e, f, d, r) : S_OK);
}
HRESULT RecordingWriter::AddEffect(const std::string& n, int id, int p, int f, int d, int x, int y) {
  return Log(Call("AddEffect", n, id, p, f, d), real_ ? real_->AddEffect(n, id, p, f, d, x, y) : S_OK);
}
HRESULT RecordingWriter::AddTimelineScript(int f, const std::string& s) {
  return Log(Call("AddTimelineScript", f, s), real_ ? real_->AddTimelineScript(f, s) : S_OK);
}
// A planned open failure is unknown to the real module, so the stored text wins even when
// forwarding. Without a failure or a real module the text is empty. The pointer must not be null.
HRESULT RecordingWriter::GetLastError(std::string* error) {
  if (real_ && !failOpen_) return real_->GetLastError(error);
  *error = lastError_;
  return S_OK;
}

ScopedRecordingWriter::ScopedRecordingWriter(std::shared_ptr<CallLog> log, WriterOptions options)
    : override_(rendivex::registration::kVersionIndependentProgId, "",
                [log, options]() -> std::shared_ptr<plx::ComObject> {
                  // Log and options are captured by value: each creation makes a new recorder, and
                  // all of them write to the one log. A null result stands for a writer that
                  // cannot be created.
                  if (options.failCreate) return nullptr;
                  return std::make_shared<RecordingWriter>(log, options.forward, options.failOpen);
                }) {}

// ---- MovieWorld --------------------------------------------------------------------------

MovieWorld::MovieWorld(bool collectTraces) {
  // The state gets plain pointers to this world's members, so it must not be used after the world
  // is gone.
  state.settings = &settings;
  state.prompter = &prompter;
  state.progress = &progress;
  Engine().application = app;
  Engine().rememberedPublishFolder = PublishFolder();
  if (!collectTraces) return;
  {
    std::lock_guard lock(g_traceMutex);
    // Drops the lines of an earlier world before the tap starts.
    g_traces.clear();
  }
  plx::SetTraceTap([](std::string_view, std::string_view fields) {
    std::lock_guard lock(g_traceMutex);
    std::string line(fields);
    // Removes one tab only: "a\tb\t" becomes "a\tb", while an empty last field still leaves its
    // tab behind.
    if (line.ends_with('\t')) line.pop_back();
    g_traces.push_back(std::move(line));
  });
}

MovieWorld::~MovieWorld() {
  // The tap goes first, so no later trace is collected. The engine's values are emptied, not set
  // back to what they were before the world.
  plx::SetTraceTap({});
  Engine().application.reset();
  Engine().rememberedPublishFolder.clear();
}

void MovieWorld::Adopt(const ppt::PresentationPtr& p) { p->SetFullName(dir.path() / "deck.pptx"); }

std::vector<std::string> MovieWorld::Traces() const {
  // Returns a copy, so callers can walk the lines without holding the lock.
  std::lock_guard lock(g_traceMutex);
  return g_traces;
}

bool MovieWorld::Traced(std::string_view line) const {
  for (const std::string& t : Traces())
    if (t == line) return true;
  return false;
}

// ---- The masters' shapes -------------------------------------------------------------------

void PictureMasterShapes(PublishState& state, ppt::Master& master,
                         const ImageQualitySettings& quality, std::vector<std::string>& names) {
  // The caller must have set the active module; it is used without a check.
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  int n = 0;
  for (const ppt::ShapePtr& shape : master.Shapes().list()) {
    if (shape->Type() == ppt::msoPlaceholder) continue;
    // Counts drawn shapes only, so a placeholder leaves no gap: placeholder, box, oval give
    // Master_1 at depth 2 and Master_2 at depth 3.
    const std::string name = "Master_" + std::to_string(++n);
    const fs::path picture = GetTempFolder() / (name + ".png");
    // The file has to exist before AddGraphic names it. It is not removed here.
    shape->Export(picture);
    const double w = shape->Width(), h = shape->Height();
    // The sprite sits on the shape's centre in sixteenths of a point: left 36 and width 100 give
    // (36 + 50) * 16 = 1376.
    m.BeginSprite(name, plx::CInt((shape->Left() + w / 2) * 16), plx::CInt((shape->Top() + h / 2) * 16),
                  plx::CInt(w * 16), plx::CInt(h * 16), 1 + n, 0);
    // Shifts the picture back by half its size, as w * 8 is half of w * 16. A width of 100 gives
    // an offset of -800 and a picture width of 80.
    m.AddGraphic("image0", picture.string(), plx::CInt(-w * 8), plx::CInt(-h * 8), 0,
                 plx::CInt(w * 0.8), plx::CInt(h * 0.8), quality.NonImgCType);
    m.EndSprite();
    // Appended in drawing order; names already in the list stay.
    names.push_back(name);
  }
}

}  // namespace tsy::testing
