// The COM class: each method turns its arguments into the builder's structs
// once and runs the builder operation, S_OK or S_FALSE with the text kept for
// GetLastError; and the class's registration.

#include "swfwriter/conversion_module.h"

#include <utility>

namespace rendivex {

// Turns the result-code interface into calls on one MovieBuilder, which reports failure by
// throwing. Most methods pass a lambda to Run, which catches whatever is thrown and hands the text
// to Fail; the plain setters go straight to the builder. Two members carry news from call to call:
// idsExhausted_ from the definition that ran out of ids to CloseSwf, and pendingClose_ from a
// background CloseSwf to WaitForMovie.
HRESULT ConversionModule::Fail(const std::string& text) noexcept {
  try {
    // Stored before tracing, so a trace that throws cannot cost the caller the text.
    lastError_ = text;
    TraceWriter("ConversionModule", text);
  } catch (...) {
    // Keeping the text failed (no memory); the result still says S_FALSE.
  }
  return S_FALSE;
}

// ---- settings -----------------------------------------------------------------------------

HRESULT ConversionModule::SetImageOversizePercent(int value) {
  builder_.SetOversizePercent(value);
  return S_OK;
}

HRESULT ConversionModule::SetJpegQualityFactor(int value) {
  builder_.SetJpegQuality(value);
  return S_OK;
}

// -1, the start frame of no audio, sets none.
HRESULT ConversionModule::SetTimelineAudio(int startFrame, const std::string& filePath,
                                           int32_t loop) {
  return Run([&] {
    // Only -1 clears the track, and filePath and loop are then ignored. Any other negative frame,
    // say -2, is still passed on as a track.
    builder_.SetTimelineAudio(startFrame == -1 ? std::nullopt
                                               : std::optional<TimelineAudioTrack>(TimelineAudioTrack{
                                                     startFrame, filePath, loop != 0}));
  });
}

// ---- lifecycle ----------------------------------------------------------------------------

HRESULT ConversionModule::OpenSwf(const std::string& filename, int width, int height,
                                  double frameRate, int32_t compress) {
  // A failed earlier file does not stop the new movie from opening. Since success never clears
  // lastError_, OpenSwf can answer S_OK while GetLastError tells of the movie before.
  if (pendingClose_) WaitForMovie();  // its answer stays as the last error only
  // Cleared even when the last movie was never closed; a flag left set would make Run swallow the
  // new movie's ConversionException texts.
  idsExhausted_ = false;
  return Run([&] { builder_.OpenSwf({filename, width, height, frameRate, compress != 0}); });
}

// A movie written without a part it could not use is still a failure to report.
// A movie that ran out of character ids is written with what it holds and
// closes S_FALSE, its last error still the text told when it ran out; a
// failure of the close itself is told as any other.
HRESULT ConversionModule::CloseSwf() {
  // Copied and cleared before the close runs, because Run answers a ConversionException without
  // storing its text while the flag is set.
  const bool incomplete = idsExhausted_;
  idsExhausted_ = false;
  plx::Status written;
  const HRESULT result = Run([&] { written = builder_.CloseSwf(); });
  // With background work S_OK says only that the builder's close did not throw. A part left out
  // and exhausted ids are kept for WaitForMovie; a close that threw leaves nothing pending and
  // returns its S_FALSE below.
  if (result == S_OK && builder_.Options().background) {
    pendingClose_ = PendingClose{incomplete, std::move(written)};
    return S_OK;
  }
  // Tested before incomplete, so when both apply the reason for the missing part replaces the
  // out-of-ids text as the last error.
  if (result == S_OK && !written) return Fail(written.Reason());
  // Returns S_FALSE without Fail, which would overwrite the text already kept.
  if (result == S_OK && incomplete) return S_FALSE;
  return result;
}

HRESULT ConversionModule::SetWriteOptions(const WriteOptions& options) {
  // Replaces all the options at once. A movie already closed in the background is still waited for
  // after background is switched off, since WaitForMovie looks at pendingClose_ and not at the
  // options.
  builder_.SetWriteOptions(options);
  return S_OK;
}

HRESULT ConversionModule::WaitForMovie() {
  if (!pendingClose_) return S_OK;
  // Emptied before the wait, so the outcome is told once, even a failure; a second call answers
  // S_OK.
  const PendingClose close = *std::exchange(pendingClose_, std::nullopt);
  std::string fallback;
  const HRESULT file = Run([&] { fallback = builder_.WaitForFile(); });
  // A file that was not written outranks the other findings, whose texts are then not stored.
  if (file != S_OK) return file;
  // The result of Fail is dropped on purpose: a picture's fallback leaves its text but does not by
  // itself make the answer S_FALSE. Coming before the next check, it gives way to the reason for a
  // missing part.
  if (!fallback.empty()) Fail(fallback);
  if (!close.part) return Fail(close.part.Reason());
  if (close.incomplete) return S_FALSE;
  return S_OK;
}

// ---- sprites and records ----------------------------------------------------------------

HRESULT ConversionModule::BeginSprite(const std::string& name, int x, int y, int width,
                                      int height, int depth, int rotate) {
  // SpriteBox is filled by position and its fields are all int, so a changed field order would
  // still compile and silently swap values.
  return Run([&] { builder_.BeginSprite(name, {x, y, width, height, depth, rotate}); });
}

HRESULT ConversionModule::EndSprite() {
  return Run([&] { builder_.EndSprite(); });
}

HRESULT ConversionModule::Animate(const std::string& ObjectName, int Property, int StartValue,
                                  int EndValue, int startFrame, int Duration, int32_t Relative) {
  return Run([&] {
    builder_.Animate({.ObjectName = ObjectName,
                      .Property = Property,
                      .StartValue = StartValue,
                      .EndValue = EndValue,
                      .startFrame = startFrame,
                      .Duration = Duration,
                      .Relative = Relative != 0});
  });
}

HRESULT ConversionModule::AddEffect(const std::string& ObjectName, int EffectID, int EffectParam,
                                    int startFrame, int Duration, int x, int y) {
  return Run([&] {
    // The designators must follow the field order of EffectRecord, so EffectParam comes after
    // Duration here although it is an earlier argument.
    builder_.AddEffect({.ObjectName = ObjectName,
                        .EffectID = EffectID,
                        .startFrame = startFrame,
                        .Duration = Duration,
                        .EffectParam = EffectParam,
                        .x = x,
                        .y = y});
  });
}

HRESULT ConversionModule::AddTimelineScript(int frame, const std::string& script) {
  return Run([&] { builder_.AddTimelineScript(frame, script); });
}

// ---- content ------------------------------------------------------------------------------

HRESULT ConversionModule::AddLine(const std::string& name, int x1, int y1, int x2, int y2,
                                  int depth, int color, int width, int style, int arrowWidth,
                                  int arrowStyleStart, int arrowStyleEnd) {
  return Run([&] {
    // The inner braces fill the LineRequest; depth stands outside them as a field of LineOptions.
    builder_.AddLine(name, {{.x1 = x1,
                             .y1 = y1,
                             .x2 = x2,
                             .y2 = y2,
                             .color = color,
                             .width = width,
                             .style = style,
                             .arrowWidth = arrowWidth,
                             .arrowStyleStart = arrowStyleStart,
                             .arrowStyleEnd = arrowStyleEnd},
                            depth});
  });
}

HRESULT ConversionModule::AddGraphic(const std::string& name, const std::string& filename, int x,
                                     int y, int depth, int width, int height,
                                     int compressionType) {
  return Run([&] {
    // GraphicOptions takes depth before width and height, unlike SpriteBox, where depth follows
    // the size.
    builder_.AddGraphic(name, filename, {x, y, depth, width, height, compressionType});
  });
}

HRESULT ConversionModule::AddGraphicPixels(const std::string& name, RgbaImage pixels,
                                           const std::string& label, int x, int y, int depth,
                                           int width, int height, int compressionType) {
  return Run([&] {
    // The lambda captures by reference, so this moves the method's own parameter onward without
    // copying the pixels. It may run only once, as Run does.
    builder_.AddGraphicPixels(name, std::move(pixels), label,
                              {x, y, depth, width, height, compressionType});
  });
}

HRESULT ConversionModule::AddGraphicDiff(const std::string& name, const std::string& previous,
                                         const std::string& current, int x, int y, int depth,
                                         int width, int height, int compressionType) {
  return Run([&] {
    builder_.AddGraphicDiff(name, previous, current,
                            {x, y, depth, width, height, compressionType});
  });
}

HRESULT ConversionModule::AddButton(const std::string& name, int x, int y, int depth, int width,
                                    int height, const std::string& actionScript) {
  return Run([&] { builder_.AddButton(name, {x, y, depth, width, height, actionScript}); });
}

HRESULT ConversionModule::AddText(const std::string& name, const std::string& text,
                                  const std::string& fontName, int x, int y, int depth, int r,
                                  int g, int b, int a, int fontSize, int32_t bold,
                                  int32_t italic, int32_t underline) {
  return Run([&] {
    // Any nonzero flag counts as set, so both 1 and COM's VARIANT_TRUE (-1) give bold.
    builder_.AddText(name, {.text = text,
                            .fontName = fontName,
                            .x = x,
                            .y = y,
                            .depth = depth,
                            .color = SwfColor(r, g, b, a, true),
                            .fontSize = fontSize,
                            .bold = bold != 0,
                            .italic = italic != 0,
                            .underline = underline != 0});
  });
}

// ---- errors -------------------------------------------------------------------------------

HRESULT ConversionModule::GetLastError(std::string* error) {
  if (error == nullptr) return E_POINTER;
  // Does not use Run, whose handler would replace lastError_ with "Out of memory" and lose the
  // text being asked for.
  try {
    *error = lastError_;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // Reading does not clear the text, and neither does a later success, so it belongs to the latest
  // call only when that call answered S_FALSE.
  return S_OK;
}

// ---- registration -------------------------------------------------------------------------

std::shared_ptr<IConversionModule> CreateConversionModule() {
  // Each call makes a separate object with its own builder and last error, so movies built through
  // different objects share neither.
  return std::make_shared<ConversionModule>();
}

namespace {
// The class is registered while the library is loaded, under both ProgIDs.
const plx::ClassRegistrar kRegistered{registration::kVersionIndependentProgId,
                                      registration::kClsid,
                                      [] { return std::make_shared<ConversionModule>(); }};
// Makes the same class as the registrar above, so an object behaves alike whichever ProgID created
// it.
const plx::ClassRegistrar kRegisteredVersion{registration::kProgId, "",
                                             [] { return std::make_shared<ConversionModule>(); }};
}  // namespace

}  // namespace rendivex
