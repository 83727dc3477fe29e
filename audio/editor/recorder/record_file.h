// The recording file: a PCM WAV with the 44-byte header the store's writers
// write, its samples appended as they arrive (8-bit ones stored as value +
// 128, 16-bit ones little-endian, the left sample of a frame first). The file
// is made new (never over another file), carries a header that declares no
// data until Finish writes the real sizes, and is closed by Finish or
// deleted by Discard.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "audio/editor/recorder/record_format.h"
#include "audio/store/wav_format.h"
#include "platform/base/result.h"

namespace recorder {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // The most sample data a recording file takes: what a WAV file the
  // store reads may hold after its header.
  static constexpr std::int64_t kMaxDataBytes =
      static_cast<std::int64_t>(audio::kMaxWaveBytes) - 44;

  // Makes the file (it must not exist yet) and writes the provisional header.
  static plx::Result<RecordFile> Create(const std::string& path, const RecordFormat& format,
                                        std::int64_t maxDataBytes = kMaxDataBytes);

  // Interleaved samples as the document holds them (8-bit ones centred).
  // When they do not all fit, the frames that fit are written and the
  // answer is a failure that says the file is full.
  plx::Status Append(std::span<const std::int16_t> samples);
  plx::Status AppendSilence(std::int64_t frames);
  // Completes the header (RIFF size = data size + 36, data size = block
  // align x frames) and closes the file.
  plx::Status Finish();
  // Closes and deletes the file.
  void Discard();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  std::int64_t Frames() const { return frames_; }
  // The frames the file can still take (a WAV's sizes are 32-bit).
  std::int64_t Room() const;

 private:
  plx::Status WriteBytes(const std::uint8_t* bytes, std::size_t n);
  void Close();

  int fd_ = -1;
  std::string path_;
  RecordFormat format_;
  std::int64_t maxDataBytes_ = kMaxDataBytes;
  std::int64_t frames_ = 0;
};

}  // namespace recorder
