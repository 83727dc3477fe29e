/*
 * Parses SWF files into plain structures that tests can inspect. Parse checks the header, inflates
 * a compressed body and splits it into tags; the record readers then decode single tag bodies on
 * demand. Whole-byte reads go through bounds-checked helpers and bit fields through the Bits
 * cursor, whose position moves with each read, so fields must be read in file order. Malformed or
 * short data ends in a std::runtime_error instead of a partial result.
 */
#include "tests/swf/swf_reader.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace swftest {

namespace {

[[noreturn]] void RunsShort(const char* what) {
  throw std::runtime_error(std::string("SWF bytes run short: ") + what);
}

// The bounds check behind the integer, bit and action readers: an index past the end throws
// instead of reading stray memory.
uint8_t At(const Bytes& b, size_t at) {
  if (at >= b.size()) RunsShort("byte past the end");
  return b[at];
}

}  // namespace

// ---- bytes -------------------------------------------------------------------------

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian: the bytes 34 12 give 0x1234.
uint16_t U16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(At(b, at) | At(b, at + 1) << 8);
}

uint32_t U32(const Bytes& b, size_t at) {
  return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

// Inflates from offset at to the end of the stream, growing the output by 64 KiB a round because
// the final size is not known here.
Bytes Inflate(const Bytes& data, size_t at) {
  if (at > data.size()) RunsShort("zlib stream");
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit failed");
  z.next_in = const_cast<Bytef*>(data.data() + at);
  z.avail_in = static_cast<uInt>(data.size() - at);
  Bytes out;
  int status = Z_OK;
  while (status == Z_OK) {
    const size_t done = out.size();
    out.resize(done + 65536);
    z.next_out = out.data() + done;
    z.avail_out = 65536;
    status = inflate(&z, Z_NO_FLUSH);
    // Trims the buffer to what this round produced, so the next round appends directly behind it.
    out.resize(done + 65536 - z.avail_out);
    // With input used up, Z_BUF_ERROR means a truncated stream: the loop ends and the status check
    // below throws.
    if (status == Z_BUF_ERROR && z.avail_in > 0) status = Z_OK;  // output was full
  }
  // Comes before the throw so that zlib's state is released on failure too.
  inflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("the zlib stream does not inflate");
  return out;
}

// Reads the most significant bit of each byte first. A width of 0 gives 0 and moves nothing; a
// width over 32 keeps just the last 32 bits but still moves the cursor the full distance.
uint32_t Bits::U(int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i, ++bit_) {
    v = v << 1 | ((At(b_, bit_ / 8) >> (7 - bit_ % 8)) & 1);
  }
  return v;
}

// Two's complement in n bits. For n = 5 the bits 11101 read as 29; the top bit is set, so all bits
// from it upward are filled and the result is -3. Width 0 returns early because n - 1 would be a
// negative shift.
int32_t Bits::S(int n) {
  if (n == 0) return 0;
  const uint32_t v = U(n);
  return (v >> (n - 1)) & 1 ? static_cast<int32_t>(v | ~((1u << (n - 1)) - 1))
                             : static_cast<int32_t>(v);
}

// Whole-byte fields begin on a byte boundary, so the unused bits after a preceding bit field are
// skipped first.
uint8_t Bits::U8() {
  Align();
  return static_cast<uint8_t>(U(8));
}

uint16_t Bits::U16() {
  // Read in a statement of its own: the operands of | have no fixed evaluation order, and two
  // reads in one expression could swap the bytes.
  const uint16_t lo = U8();
  return static_cast<uint16_t>(lo | U8() << 8);
}

uint32_t Bits::U32() {
  const uint32_t lo = U16();
  return lo | static_cast<uint32_t>(U16()) << 16;
}

// ---- tags ---------------------------------------------------------------------------

std::vector<Tag> SplitTags(const Bytes& b, size_t at, size_t end) {
  std::vector<Tag> tags;
  // Callers may pass an end beyond the data; it is cut to the real size.
  end = std::min(end, b.size());
  while (at + 2 <= end) {
    // The code is in the upper ten bits and the length in the lower six: 0x0043 is code 1 with 3
    // bytes of body. A length of 0x3F says that a 32-bit length follows.
    const uint16_t head = U16(b, at);
    at += 2;
    size_t length = head & 0x3F;
    if (length == 0x3F) {
      if (at + 4 > end) RunsShort("long tag header");
      length = U32(b, at);
      at += 4;
    }
    // at is no greater than end here, so the subtraction cannot wrap, whatever length the file
    // claims.
    if (length > end - at) RunsShort("tag body");
    tags.push_back({static_cast<uint16_t>(head >> 6),
                    Bytes(b.begin() + static_cast<long>(at),
                          b.begin() + static_cast<long>(at + length))});
    at += length;
    // Bytes behind the End tag are ignored. Running out of data without one is no error here;
    // Parse checks for that itself.
    if (tags.back().code == kEnd) break;
  }
  return tags;
}

// A sprite's body starts with its 2-byte id and 2-byte frame count; its own tag list follows.
std::vector<Tag> SpriteChildren(const Tag& sprite) { return SplitTags(sprite.body, 4); }

// The first 8 bytes are stored plain in both forms; only what follows them is compressed in a CWS
// file.
Movie Parse(const Bytes& file) {
  Movie m;
  if (file.size() < 8) RunsShort("file header");
  m.signature.assign(file.begin(), file.begin() + 3);
  m.version = file[3];
  m.fileLength = U32(file, 4);
  if (m.signature == "CWS") {
    m.afterHeader = Inflate(file, 8);
  } else if (m.signature == "FWS") {
    m.afterHeader.assign(file.begin() + 8, file.end());
  } else {
    throw std::runtime_error("not a SWF file: " + m.signature);
  }
  // The header gives the uncompressed size, so a CWS movie is measured after inflating, plus the 8
  // header bytes.
  if (m.fileLength != m.afterHeader.size() + 8) {
    throw std::runtime_error("the header's file length " + std::to_string(m.fileLength) +
                             " is not the movie's " + std::to_string(m.afterHeader.size() + 8));
  }
  Bits bits(m.afterHeader);
  const Rect stage = ReadRect(bits);
  m.xmax = stage.xmax;
  m.ymax = stage.ymax;
  // The stage rectangle has a variable length, so the fields after it are found from the cursor.
  const size_t at = bits.Byte();
  // Kept as the raw 8.8 value: 12 frames a second reads as 3072.
  m.frameRate = U16(m.afterHeader, at);
  m.frameCount = U16(m.afterHeader, at + 2);
  m.tags = SplitTags(m.afterHeader, at + 4);
  if (m.tags.empty() || m.tags.back().code != kEnd) RunsShort("no End tag");
  return m;
}

Movie ParseFile(const std::filesystem::path& path) { return Parse(ReadFile(path)); }

int CountCode(const std::vector<Tag>& tags, uint16_t code) {
  int n = 0;
  for (const auto& t : tags) n += t.code == code;
  return n;
}

// nth counts from 0 and goes down only on a matching code. The pointer refers into tags and is
// valid only while that vector lives unchanged.
const Tag* Find(const std::vector<Tag>& tags, uint16_t code, size_t nth) {
  for (const auto& t : tags) {
    if (t.code == code && nth-- == 0) return &t;
  }
  return nullptr;
}

// ---- records ------------------------------------------------------------------------

Rect ReadRect(Bits& bits) {
  bits.Align();
  // One 5-bit width applies to all four edges, which are stored in the order xmin, xmax, ymin,
  // ymax; the comma operators below keep the reads in that order.
  const int n = static_cast<int>(bits.U(5));
  Rect r;
  r.xmin = bits.S(n), r.xmax = bits.S(n), r.ymin = bits.S(n), r.ymax = bits.S(n);
  return r;
}

Matrix ReadMatrix(Bits& bits) {
  bits.Align();
  Matrix m;
  if ((m.hasScale = bits.U(1))) {
    const int n = static_cast<int>(bits.U(5));
    // Scales are 16.16 fixed point, so 65536 stands for 1.0. The translation below is in whole
    // twips and is not divided.
    m.sx = bits.S(n) / 65536.0;
    m.sy = bits.S(n) / 65536.0;
  }
  if ((m.hasRotate = bits.U(1))) {
    const int n = static_cast<int>(bits.U(5));
    // The rotation terms are dropped, but must be read to bring the cursor to the translation.
    bits.S(n), bits.S(n);
  }
  const int n = static_cast<int>(bits.U(5));
  m.tx = bits.S(n);
  m.ty = bits.S(n);
  return m;
}

Rect ShapeBounds(const Tag& shape) {
  // Skips the 2-byte shape id ahead of the bounds.
  Bits bits(shape.body, 2);
  return ReadRect(bits);
}

// Looks at the first fill style only: a shape that starts with a solid fill gives nullopt even if
// a bitmap fill follows.
std::optional<BitmapFill> FirstBitmapFill(const Tag& shape) {
  Bits bits(shape.body, 2);
  ReadRect(bits);
  size_t count = bits.U8();
  // A count byte of 0xFF announces a 16-bit count.
  if (count == 0xFF) count = bits.U16();
  if (count == 0) return std::nullopt;
  const uint8_t type = bits.U8();
  // 0x40 to 0x43 are the four bitmap fill types, which alone carry a bitmap id and matrix at this
  // point.
  if (type < 0x40 || type > 0x43) return std::nullopt;
  BitmapFill fill;
  fill.bitmap = bits.U16();
  const Matrix m = ReadMatrix(bits);
  fill.sx = m.sx;
  fill.sy = m.sy;
  fill.tx = m.tx;
  fill.ty = m.ty;
  return fill;
}

// The flag byte says which optional fields are present. They have no markers of their own, so each
// present one must be read, in this order, for the next to be found.
Place ReadPlaceObject2(const Tag& tag) {
  if (tag.code != kPlaceObject2) throw std::runtime_error("not a PlaceObject2");
  const Bytes& b = tag.body;
  Bits bits(b);
  Place p;
  const uint8_t flags = bits.U8();
  p.move = flags & 0x01;
  p.depth = bits.U16();
  if (flags & 0x02) p.id = bits.U16();
  if ((p.hasMatrix = flags & 0x04)) {
    const Matrix m = ReadMatrix(bits);
    p.hasScale = m.hasScale;
    p.sx = m.sx, p.sy = m.sy;
    p.tx = m.tx, p.ty = m.ty;
  }
  if (flags & 0x08) {
    bits.Align();
    const size_t from = bits.Byte();
    const bool add = bits.U(1), mult = bits.U(1);
    const int n = static_cast<int>(bits.U(4));
    // Read only to move past the terms, four channels for each part present. With n = 9 and both
    // parts that is 72 bits, more than U can return, but the value is not used.
    bits.U(n * 4 * (int(add) + int(mult)));
    // The transform is kept as its raw bytes, including the flag and width bits in front.
    p.colorTransform.assign(b.begin() + static_cast<long>(from),
                            b.begin() + static_cast<long>(bits.Byte()));
  }
  if (flags & 0x10) p.ratio = bits.U16();
  if (flags & 0x20) {
    while (const uint8_t c = bits.U8()) p.name.push_back(static_cast<char>(c));
  }
  if (flags & 0x40) p.clip = bits.U16();
  return p;
}

Text ReadDefineText2(const Bytes& body) {
  Bits bits(body);
  Text t;
  t.id = bits.U16();
  t.bounds = ReadRect(bits);
  ReadMatrix(bits);
  t.glyphBits = bits.U8();
  t.advanceBits = bits.U8();
  while (true) {
    TextRecord r;
    r.flags = bits.U8();
    // A zero flag byte ends the record list.
    if (r.flags == 0) break;
    if (r.flags & 0x08) r.fontId = bits.U16();
    if (r.flags & 0x04)
      for (auto& c : r.rgba) c = bits.U8();
    if (r.flags & 0x01) r.x = static_cast<int16_t>(bits.U16());
    if (r.flags & 0x02) r.y = static_cast<int16_t>(bits.U16());
    // The height shares flag 0x08 with the font id but is stored after the offsets, so the two
    // cannot be read together.
    if (r.flags & 0x08) r.height = bits.U16();
    const int count = bits.U8();
    for (int i = 0; i < count; ++i) {
      // Glyph index and advance are packed without padding between entries; the next record's flag
      // byte starts on a byte boundary again.
      const uint32_t g = bits.U(t.glyphBits);
      r.entries.emplace_back(g, bits.S(t.advanceBits));
    }
    t.records.push_back(r);
  }
  // Leftover bytes suggest that a width or flag was misread, so they are treated as an error.
  if (bits.Byte() != body.size()) throw std::runtime_error("bytes after the end of records");
  return t;
}

Font ReadDefineFont2(const Bytes& body) {
  Bits bits(body);
  Font f;
  f.id = bits.U16();
  f.flags = bits.U8();
  bits.U8();  // language
  const int nameLength = bits.U8();
  for (int i = 0; i < nameLength; ++i) f.name.push_back(static_cast<char>(bits.U8()));
  const int n = bits.U16();
  // The offsets below count from the start of the offset table, not from the start of the body.
  const size_t table = bits.Byte();
  const bool wide = f.flags & 0x08;
  // Reads n + 1 values: one per glyph and, last, the offset of the code table, which is then taken
  // off the list.
  for (int i = 0; i <= n; ++i) f.offsets.push_back(wide ? bits.U32() : bits.U16());
  f.codeTableOffset = f.offsets.back();
  f.offsets.pop_back();
  if (table + f.codeTableOffset > body.size()) RunsShort("font code table");
  for (int i = 0; i < n; ++i) {
    const size_t from = table + f.offsets[i];
    // A glyph ends where the next begins, and the last one ends at the code table.
    const size_t to = table + (i + 1 < n ? f.offsets[i + 1] : f.codeTableOffset);
    if (from > to || to > body.size()) RunsShort("glyph shape");
    f.glyphs.emplace_back(body.begin() + static_cast<long>(from),
                          body.begin() + static_cast<long>(to));
  }
  const bool wideCodes = f.flags & 0x04;
  const size_t codeBytes = body.size() - (table + f.codeTableOffset);
  // The codes must fill the rest of the body exactly, so a font with layout data behind them is
  // refused too.
  if (codeBytes != static_cast<size_t>(n) * (wideCodes ? 2 : 1)) RunsShort("font code table");
  for (size_t at = table + f.codeTableOffset; at < body.size(); at += wideCodes ? 2 : 1)
    f.codes.push_back(wideCodes ? static_cast<uint16_t>(body[at] | body[at + 1] << 8) : body[at]);
  return f;
}

// Reads up to the zero action, which is not added to the list; a body without one makes At throw.
std::vector<Action> ReadActions(const Bytes& body, size_t at) {
  std::vector<Action> actions;
  while (true) {
    Action a;
    a.code = At(body, at++);
    if (a.code == 0) break;
    // Only codes from 0x80 up have a length and payload; lower ones are a single byte.
    if (a.code >= 0x80) {
      const size_t length = U16(body, at);
      at += 2;
      if (length > body.size() - at) RunsShort("action payload");
      a.payload.assign(body.begin() + static_cast<long>(at),
                       body.begin() + static_cast<long>(at + length));
      at += length;
    }
    actions.push_back(std::move(a));
  }
  return actions;
}

// Collects string constants in push order, across all push actions. One push may hold several
// values, so the others are stepped over by size: type 0 with "a" and a NUL gives "a", and a
// following type 7 skips 4 bytes.
std::vector<std::string> PushedStrings(const std::vector<Action>& actions) {
  constexpr uint8_t kActionPush = 0x96;
  // Bytes after the type byte, by type; strings (type 0) end with a NUL.
  constexpr int kValueSize[] = {-1, 4, 0, 0, 1, 1, 8, 4, 1, 2};
  std::vector<std::string> strings;
  for (const Action& a : actions) {
    if (a.code != kActionPush) continue;
    for (size_t at = 0; at < a.payload.size();) {
      const uint8_t type = a.payload[at++];
      // The size of an unknown type is not known either, so the values after it could not be
      // located.
      if (type >= std::size(kValueSize)) throw std::runtime_error("unknown push value type");
      if (type != 0) {
        at += static_cast<size_t>(kValueSize[type]);
        continue;
      }
      std::string s;
      while (const uint8_t c = At(a.payload, at++)) s.push_back(static_cast<char>(c));
      strings.push_back(std::move(s));
    }
  }
  return strings;
}

}  // namespace swftest
