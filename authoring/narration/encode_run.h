// The narration encode and decode run (frmEncodeAudio, "Please wait..."):
// every slide's WAV track encoded again into its MP3 track with the current
// encoder settings, or every MP3 track without a WAV track decoded into one.
//
// A slide whose conversion fails is left as it was and the run goes on. The
// decode run marks the presentation TSY_AUDIO_DECODED = "1" once, and only
// when every slide that needed a WAV track has one. The run ends with "Task
// complete." when nothing failed, else with one message naming the slides
// that failed and why (a missing program among the reasons). The progress
// dialog stays open with the result until the author closes it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/narration/track_import.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace authoring::narration {

struct EncodeRunResult {
  struct Failed {
    int slide = 0;
    std::string reason;
  };
  std::vector<Failed> failures;
  int converted = 0;
  bool marked = false;  // TSY_AUDIO_DECODED was written
  bool ran = false;     // false: no presentation, nothing converted
};

// What a run that failed nowhere did, for the author: "Task complete." and
// how many tracks were converted ("Task complete. 2 narration tracks were
// encoded.", or that there was nothing to convert).
std::string RunSummary(bool encode, const EncodeRunResult& result);

// The run on the active presentation; encode true: WAV to MP3, false: MP3 to
// WAV. Reports to statusLabel and progressBar; statusLabel ends with the run's
// summary, or with "Some narration could not be converted." after the
// message that names the slides.
EncodeRunResult RunEncode(bool encode, const NarrationServices& services,
                          plx::ProgressSink& progress);

// The re-encode: the decode run, then, when no slide failed, the encode run,
// reporting to the same progress. The result is the decode's when it failed
// somewhere, else the encode's.
EncodeRunResult RunReencode(const NarrationServices& services, plx::ProgressSink& progress);

}  // namespace authoring::narration
