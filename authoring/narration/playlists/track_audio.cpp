#include "authoring/narration/playlists/track_audio.h"

#include "engine/support/slide_timing.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace fs = std::filesystem;

plx::Status ToolTrackAudio::Decode(const fs::path& mp3, const fs::path& wav) {
  // The decode goes to a temporary file beside the WAV, renamed over it only
  // when complete: mpg123 ends with 0 on a file that is no MP3, writing nothing.
  const fs::path folder = wav.parent_path();
  fs::path temp;
  try {
    temp = plx::MakeTempFile("decode", ".wav", folder);
  } catch (const std::exception& e) {
    return plx::Failure{std::string("no temporary file can be made: ") + e.what()};
  }
  auto cleanup = plx::ScopeExit([&] {
    std::error_code ec;
    fs::remove(temp, ec);
  });
  plx::ProcessRequest r;
  r.argv = {decoder, "-q", "-w", temp.string(), mp3.string()};
  r.workingDir = folder;
  r.timeLimit = tools_.timeLimit;
  const plx::ProcessResult run = tools_.runner->Run(r);
  plx::Trace("Playlist decode: " + decoder + " " + mp3.string() + ": " + plx::ToString(run.status) +
             " " + std::to_string(run.exitCode));
  if (run.status == plx::ProcessStatus::NotFound)
    return plx::Failure{"the decoder " + decoder + " is not installed"};
  if (!run.Succeeded())
    return plx::Failure{"the decoder " + decoder + " failed on " + mp3.filename().string()};
  const std::optional<long long> ms = tsy::AudioLengthMs(temp);
  if (!ms || *ms <= 0)
    return plx::Failure{mp3.filename().string() + " holds no audio that can be decoded"};
  std::error_code ec;
  fs::rename(temp, wav, ec);
  if (ec) return plx::Failure{wav.string() + " cannot be written: " + ec.message()};
  return {};
}

plx::Status ToolTrackAudio::Encode(const fs::path& wav, std::string_view arguments) {
  if (tsy::ProcessPlaylistWAVToMP3(wav, arguments, tools_).empty())
    return plx::Failure{wav.filename().string() + " could not be encoded to MP3"};
  return {};
}

}  // namespace authoring::narration
