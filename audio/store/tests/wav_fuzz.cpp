// Feeds arbitrary bytes to the WAV reader as a file: the header checks, the
// load into a document (through the decoder for other format tags) and a read
// of every sample it then holds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/store/file_utils.h"
#include "audio/store/wav_format.h"
#include "audio/store/wave_files.h"
#include "platform/base/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plx::TempDir root("wav-fuzz");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)audio::CheckWave(audio::MemorySource(bytes));

  const int fd = memfd_create("wav", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  {
    plx::Result<audio::WorkFolder> work = audio::WorkFolder::Make(root.path());
    if (!work) {
      close(fd);
      return 0;
    }
    audio::StoreOptions options;
    options.workFolder = work->Path();
    audio::BlockStore store(options);
    audio::FileMemoClass doc(store);
    audio::OpenSaveClass files(store);
    if (files.FileLoadWave(doc, name)) {
      std::vector<std::int16_t> l, r;
      const std::int32_t n = std::min<std::int32_t>(doc.WavWaveINos(), 1 << 20);
      (void)doc.QuickBuffGet(1, n, 0, l, r);
      (void)doc.WaveCollectBuff(1, std::min(n, 4096), 0, l, r);
      (void)doc.WaveL(n);
    }
  }
  close(fd);
  return 0;
}
