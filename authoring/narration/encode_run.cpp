/*
 * Converts narration tracks between WAV and MP3 for the slides of the active presentation, in one
 * direction per pass. RunEncode walks the slides in order and hands each to ConvertSlide, which
 * reports a failure reason and, separately, whether there was anything to convert. Failures are
 * collected and do not stop the loop; they decide the closing message and whether the decoded mark
 * is set. RunReencode chains two passes, decoding first so that slides with only an MP3 have a WAV
 * to encode.
 */
#include "authoring/narration/encode_run.h"

#include "platform/ppt/tags.h"
#include "authoring/narration/tracks.h"
#include "platform/base/names.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace {

void Tell(plx::Prompter& prompter, const std::string& text) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.icon = plx::MessageIcon::Exclamation;
  r.caption = std::string(plx::names::kMessageTitle);
  prompter.MessageBox(r);
}

// One slide's conversion; the reason when it failed.
std::optional<std::string> ConvertSlide(bool encode, ppt::Slide& slide, int number,
                                        const NarrationServices& s, EncoderPreset preset,
                                        plx::ProgressSink& progress, bool& converted) {
  const std::int32_t id = slide.SlideID();
  const std::filesystem::path& folder = s.narrationFolder;
  if (encode) {
    plx::Trace("Import Audio: encoding WAV to MP3...");
    // A slide without a WAV is neither a failure nor a conversion: converted stays false and no
    // reason is returned.
    if (HasTrack(folder, id, ".wav")) {
      progress.SetText("statusLabel", "Encoding audio for slide " + std::to_string(number) + "...");
      progress.DoEvents();
      // Set before the attempt; RunEncode looks at the failure first, so a failed track is not
      // counted.
      converted = true;
      if (const plx::Status st = s.conversions->Encode(ExistingTrackPath(folder, id, ".wav"),
                                                       TrackKind::kNarration, preset);
          !st)
        return st.Reason();
    }
    progress.SetText("statusLabel", "Processing...");
    progress.DoEvents();
    return std::nullopt;
  }
  // An existing WAV is the master and is left alone, so decoding fills gaps only.
  if (HasTrack(folder, id, ".mp3") && !HasTrack(folder, id, ".wav")) {
    plx::Trace("Import Audio: Decoding MP3 to WAV...");
    progress.SetText("statusLabel", "Decoding audio for slide " + std::to_string(number) + "...");
    progress.DoEvents();
    converted = true;
    if (const plx::Status st = s.conversions->Decode(ExistingTrackPath(folder, id, ".mp3"),
                                                     GetTrackPath(folder, id, ".wav"));
        !st)
      return st.Reason();
  }
  return std::nullopt;
}

}  // namespace

std::string RunSummary(bool encode, const EncodeRunResult& result) {
  std::string text = "Task complete.";
  if (result.converted == 0)
    return text + (encode ? " No slide has a WAV narration track to encode."
                          : " No narration track needed decoding.");
  // One encoded track gives "Task complete. 1 narration track was encoded."; two give "tracks
  // were".
  text += " " + std::to_string(result.converted) + " narration track";
  text += result.converted == 1 ? " was" : "s were";
  return text + (encode ? " encoded." : " decoded.");
}

EncodeRunResult RunEncode(bool encode, const NarrationServices& s, plx::ProgressSink& progress) {
  EncodeRunResult result;
  progress.DoEvents();
  ppt::PresentationPtr presentation;
  try {
    // Returning here leaves ran false, which RunReencode takes as a reason not to go on to the
    // encode.
    if (!s.app || !s.conversions) return result;
    presentation = s.app->ActivePresentation();
  } catch (const std::exception& e) {
    plx::Trace(std::string("Audio Encode Error: ") + e.what());
    return result;
  }
  result.ran = true;
  const EncoderPreset preset = ReadEncoderPreset(s.Settings());
  ppt::Slides& slides = presentation->Slides();
  const int count = slides.Count();
  // One step is taken before the loop and one per slide; the SetValue after it fills the rest.
  // With 3 slides the maximum is 5: four steps, then the jump to the end.
  progress.SetMax("progressBar", count + 2LL);
  progress.Step("progressBar");
  for (int p = 1; p <= count; ++p) {
    // The try stands inside the loop, so a slide that throws costs only itself.
    try {
      bool converted = false;
      if (auto failure = ConvertSlide(encode, *slides.Item(p), p, s, preset, progress, converted))
        result.failures.push_back({p, *failure});
      else if (converted)
        ++result.converted;
    } catch (const std::exception& e) {
      plx::Trace(std::string("Audio Encode Error: ") + e.what());
      result.failures.push_back({p, e.what()});
    }
    progress.Step("progressBar");
  }
  // The mark says every WAV master exists: only a decode without failures sets it.
  if (!encode && count > 0 && result.failures.empty())
    result.marked = ppt::SetTag(*presentation, kAudioDecodedTag, "1");
  progress.SetValue("progressBar", progress.Max("progressBar"));
  if (result.failures.empty()) {
    progress.SetText("statusLabel", RunSummary(encode, result));
    progress.DoEvents();
    return result;
  }
  progress.SetText("statusLabel", "Some narration could not be converted.");
  progress.DoEvents();
  std::string text = encode ? "The narration of these slides was not encoded:"
                            : "The narration of these slides was not decoded:";
  for (const auto& f : result.failures)
    text += "\nSlide " + std::to_string(f.slide) + ": " + f.reason;
  Tell(s.Prompter(), text);
  return result;
}

EncodeRunResult RunReencode(const NarrationServices& s, plx::ProgressSink& progress) {
  EncodeRunResult decoded = RunEncode(false, s, progress);
  // Any decode failure ends the chain here, before the encode writes an MP3.
  if (!decoded.ran || !decoded.failures.empty()) return decoded;
  return RunEncode(true, s, progress);
}

}  // namespace authoring::narration
