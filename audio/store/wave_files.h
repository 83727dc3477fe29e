// OpenSaveClass: the narration editor's file converter. WAV files are read
// without copying their samples (the file becomes an original of the block
// store, cut into spans) and written as PCM WAV with a 44-byte header;
// compressed WAV files are decoded first (libsndfile); MP3 files go through
// the outside decoder and encoder.
//
// Every operation checks its input whole before it changes anything: a file
// that is refused leaves the document as it was and deletes nothing of the
// author's. Each failure is returned with a reason that names the file and
// is shown by the caller; what a load has to say of a file it read all the
// same goes to the store's owner (BlockStore::Report). Files are
// written to a temporary name in the target's folder and renamed over the
// target only when complete.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/store/wave_document.h"
#include "platform/base/result.h"

namespace plx {
class ProcessRunner;
}

namespace audio {

// The outside MP3 programs (LamePath and LameSettings of the narration
// project). A bare name is looked up in PATH.
struct Mp3Programs {
  std::string encoder = "lame";
  // "mpg123" (decodes with -w) or a lame-style program (decodes with --decode).
  std::string decoder = "mpg123";
  // The encoder's settings, split as a command line and inserted as they stand.
  std::string LameSettings;
  std::chrono::milliseconds timeLimit{std::chrono::minutes(10)};
  // The runner used when the engine's cCaptureConsole cannot be created;
  // nullptr: the process's default runner.
  plx::ProcessRunner* runner = nullptr;
};

class OpenSaveClass {
 public:
  explicit OpenSaveClass(BlockStore& store, Mp3Programs mp3 = {});

  // The size unit of blocks and write pieces (2 x BlockSamples bytes of
  // sample data each), from the store's budget.
  std::int32_t BlockSamples() const { return block_samples_; }

  // Replaces the document's content and format with the file's. A file whose
  // format tag is not PCM is decoded into the work folder first.
  plx::Status FileLoadWave(FileMemoClass& FilMemOb, const std::string& FileName1);
  // The whole document as a PCM WAV.
  plx::Status FileWriteWave(FileMemoClass& FilMemOb, const std::string& FileName1);
  // Positions SavFromPos .. SavToPos; WorkChn 0 both channels (a stereo file
  // from a stereo document), 1 the left channel, 2 the right channel (a
  // mono file; a mono document's only channel either way).
  plx::Status FileWriteWavePart(FileMemoClass& FilMemOb, std::int32_t SavFromPos,
                                std::int32_t SavToPos, std::int32_t WorkChn,
                                const std::string& FileName1);

  // The MP3 decoded into the work folder and read as a WAV; the decoded file
  // stays there while the document uses it.
  plx::Status FileLoadMp3(FileMemoClass& FilMemOb, const std::string& FileName1);
  plx::Status FileWriteMp3(FileMemoClass& FilMemOb, const std::string& FileName1);
  plx::Status FileWriteMp3Part(FileMemoClass& FilMemOb, std::int32_t SavFromPos,
                               std::int32_t SavToPos, std::int32_t WorkChn,
                               const std::string& FileName1);

  // Runs an outside program to its end: through the engine's cCaptureConsole
  // when the process has it, else through the process runner. The exit code,
  // or -1 when the program did not run to its end.
  int RunCommand(const std::vector<std::string>& argv);

 private:
  plx::Status LoadWave(FileMemoClass& doc, const std::string& file, const std::string& shownName,
                       bool decodedByUs);
  plx::Status WritePart(FileMemoClass& doc, std::int32_t from, std::int32_t to,
                        std::int32_t WorkChn, const std::string& target);

  BlockStore& store_;
  Mp3Programs mp3_;
  std::int32_t block_samples_;
};

}  // namespace audio
