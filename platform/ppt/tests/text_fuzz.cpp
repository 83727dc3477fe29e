// Drives a text frame through random edits and queries: every range operation
// must stay inside the text whatever came before it.
#include <cstddef>
#include <cstdint>

#include "platform/ppt/builder.h"

// Reads the input three bytes at a time as an operation and two numbers, applied to the text of
// one box. Edits build on one another, through a fresh range over the whole text or through one
// kept from earlier steps. A ComError ends only its own step.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto app = ppt::Application::Create();
  ppt::PresentationBuilder b(*app);
  b.Slide().TextBox(10, 10, 120, 60, "seed text\rsecond line");
  auto frame = b.shape().TextFrame();
  auto all = [&] { return frame->TextRange(); };
  ppt::TextRange kept = all().Characters(3, 5);
  static const char* const kPieces[] = {"a", " ", "\r", "\v", "word ", "\xC3\xA9", "\xF0\x9F\x98\x80", ""};
  // Adding to i, not subtracting from the unsigned size, keeps inputs under three bytes from
  // wrapping round.
  for (std::size_t i = 0; i + 2 < size; i += 3) {
    // x is a one-based start from 1 to 40, often past the 21 seeded characters; y may be 0, an
    // empty range.
    const int op = data[i] % 12, x = data[i + 1] % 40 + 1, y = data[i + 2] % 40;
    try {
      switch (op) {
        case 0: all().Characters(x, y).InsertAfter(kPieces[y % 8]); break;
        case 1: all().Characters(x, y).Delete(); break;
        case 2: all().Characters(x, y).ModifyFont([&](ppt::Font& f) { f.Bold = !f.Bold; f.Size = 8 + y; }); break;
        case 3: all().Paragraphs(x % 5 + 1).SetIndentLevel(y % 5 + 1); break;
        case 4: (void)all().Runs(x % 4 + 1).Text(); break;
        case 5: (void)all().Lines(x % 4 + 1).BoundWidth(); break;
        case 6: (void)all().Words(x).BoundLeft(); break;
        case 7: kept.InsertAfter(kPieces[x % 8]); break;
        case 8: (void)kept.Text(); (void)kept.BoundHeight(); break;
        case 9: all().Characters(x, y).Copy(); all().Characters(y + 1, 0).Paste(); break;
        case 10: frame->SetAutoSize(y % 2); frame->WordWrap = x % 2; break;
        // Only 11 lands here.
        default: kept = all().Characters(x, y); break;
      }
    } catch (const ppt::ComError&) {
      // Raising is allowed; crashing is not.
    }
  }
  (void)all().CountLines();
  return 0;
}
