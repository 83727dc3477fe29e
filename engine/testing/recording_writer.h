// The one recording writer of the engine's tests: an IConversionModule that
// logs every call, in the order made, as "Member(value, value, …)", and hands
// it to a real writer (so movies are written) or answers S_OK.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/com.h"
#include "swfwriter/conversion_module.h"

namespace tsy::testing {

using plx::HRESULT;

// A call as the logs write it: "Member(value, value, …)"; booleans as
// "True"/"False", numbers as the system writes them.
std::string CallText(std::string_view member, const std::vector<std::string>& values);
std::string LogValue(const std::string& v);
std::string LogValue(std::string_view v);
std::string LogValue(const char* v);
std::string LogValue(bool v);
std::string LogValue(int v);
std::string LogValue(long v);
std::string LogValue(float v);
std::string LogValue(double v);
template <class... A>
std::string Call(std::string_view member, const A&... values) {
  return CallText(member, {LogValue(values)...});
}

struct CallLog {
  std::vector<std::string> calls;
  // With keepReplay, the writer calls as they can be made again on another writer.
  bool keepReplay = false;
  std::vector<std::function<plx::HRESULT(rendivex::IConversionModule&)>> replay;
  // Without keepCalls nothing is logged (a long run that only measures).
  bool keepCalls = true;
  // Members (as logged: "GetTotalTiming", "AddGraphic" …) that raise a
  // ppt::ComError once logged.
  std::set<std::string, std::less<>> raise;
  // Members (as logged) that answer this error result, logged but not forwarded.
  std::map<std::string, plx::HRESULT, std::less<>> fail;
  // How a file argument is logged; its file name unless set (tests whose
  // files have made-up names log the extension).
  std::function<std::string(const std::string& path)> fileText;

  void Add(std::string call);
  // The calls that start with prefix, in order.
  std::vector<std::string> Starting(std::string_view prefix) const;
  int Count(std::string_view prefix) const { return static_cast<int>(Starting(prefix).size()); }
  // Position of the first call equal to call at or after from; npos when none.
  size_t Find(std::string_view call, size_t from = 0) const;
  bool Has(std::string_view call) const { return Find(call) != std::string::npos; }
  std::string FileText(const std::string& path) const;
};

// An AddLine call with every argument, for tests that compare geometry.
struct LineCall {
  std::string name;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int depth = 0, color = 0, width = 0, style = 0, arrowWidth = 0;
  int arrowStart = 0, arrowEnd = 0;
  bool operator==(const LineCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LineCall& c);

class RecordingWriter final : public rendivex::IConversionModule {
 public:
  // A log of its own, nothing written.
  RecordingWriter() : RecordingWriter(std::make_shared<CallLog>(), false) {}
  RecordingWriter(std::shared_ptr<CallLog> log, bool forward);

  HRESULT SetImageOversizePercent(int value) override;
  HRESULT SetJpegQualityFactor(int value) override;
  HRESULT OpenSwf(const std::string& filename, int width, int height, double frameRate,
                  int32_t compress) override;
  HRESULT CloseSwf() override;
  HRESULT BeginSprite(const std::string& name, int x, int y, int width, int height, int depth,
                      int rotate) override;
  HRESULT EndSprite() override;
  HRESULT AddLine(const std::string& name, int x1, int y1, int x2, int y2, int depth, int color,
                  int width, int style, int arrowWidth, int arrowStyleStart,
                  int arrowStyleEnd) override;
  HRESULT AddGraphic(const std::string& name, const std::string& filename, int x, int y, int depth,
                     int width, int height, int compressionType) override;
  HRESULT AddGraphicDiff(const std::string& name, const std::string& previous,
                         const std::string& current, int x, int y, int depth, int width, int height,
                         int compressionType) override;
  // Logged as the AddGraphic of a file named label ("AddGraphic(name, label,
  // …)"), and in pictures as label with whether it had pixels.
  HRESULT AddGraphicPixels(const std::string& name, rendivex::RgbaImage pixels,
                           const std::string& label, int x, int y, int depth, int width,
                           int height, int compressionType) override;
  HRESULT AddText(const std::string& name, const std::string& text, const std::string& fontName,
                  int x, int y, int depth, int r, int g, int b, int a, int fontSize, int32_t bold,
                  int32_t italic, int32_t underline) override;
  HRESULT AddButton(const std::string& name, int x, int y, int depth, int width, int height,
                    const std::string& actionScript) override;
  HRESULT SetTimelineAudio(int startFrame, const std::string& filePath, int32_t loop) override;
  HRESULT Animate(const std::string& ObjectName, int Property, int StartValue, int EndValue,
                  int startFrame, int Duration, int32_t Relative) override;
  HRESULT AddEffect(const std::string& ObjectName, int EffectID, int EffectParam, int startFrame,
                    int Duration, int x, int y) override;
  HRESULT AddTimelineScript(int frame, const std::string& script) override;
  HRESULT GetLastError(std::string* error) override;
  // How the movie is made, not what it holds: forwarded, not logged.
  HRESULT SetWriteOptions(const rendivex::WriteOptions& options) override;
  HRESULT WaitForMovie() override;

  CallLog& log() { return *log_; }
  // Every AddLine, with its arguments.
  std::vector<LineCall> lines;
  // Files handed to AddGraphic, with whether each was a non-empty file at the
  // call (pictures in memory by their label, with whether they had pixels).
  std::vector<std::pair<std::filesystem::path, bool>> pictures;
  // Copies of the pictures handed over in memory, in order.
  std::vector<rendivex::RgbaImage> images;

 private:
  template <class F>
  HRESULT Log(std::string call, F&& call_on);
  std::shared_ptr<CallLog> log_;
  std::unique_ptr<rendivex::ConversionModule> real_;
};

// The recording writer in front of "ConversionModule.ConversionModule" for
// the life of the object; with fail set, the class cannot be created.
class ScopedRecordingWriter {
 public:
  ScopedRecordingWriter(std::shared_ptr<CallLog> log, bool forward, bool fail = false);

 private:
  plx::ScopedClassOverride override_;
};

}  // namespace tsy::testing
