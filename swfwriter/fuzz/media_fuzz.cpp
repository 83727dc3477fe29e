// Picture decoding and MP3 frame reading on arbitrary bytes. The first byte
// picks the reader and the matching signature is put in front of the rest, so
// every reader is reached whatever the seeds hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "swfwriter/media/image_decode.h"
#include "swfwriter/media/mp3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string kSignatures[] = {std::string("\x89PNG\r\n\x1a\n", 8), "\xFF\xD8\xFF",
                                            "GIF89a", "BM", ""};
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const unsigned pick = data[0] % 6;
  if (pick == 5) {
    rendivex::Mp3Track track = rendivex::Mp3Track::Parse(rest, 1 + data[0] % 60);
    rendivex::ByteStream out;
    track.WriteSoundStreamHead(out);
    for (int i = 0; i < 200 && !track.Finished(); ++i) track.WriteSoundStreamBlock(out);
    return 0;
  }
  // Any answer will do: the input must only decode or be refused safely.
  (void)rendivex::DecodePicture(kSignatures[pick] + rest);
  return 0;
}
