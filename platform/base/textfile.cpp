/*
 * Converts whole texts between UTF-8 in memory and encoded bytes on disk. Writing encodes the
 * complete text before a file writer is called; reading fetches the bytes, lets the leading mark
 * pick the decoder and returns UTF-8. Exceptions on either path end as false or nullopt, which the
 * last functions pass on as a bool or flatten to an empty string.
 */
#include "platform/base/textfile.h"

#include <limits>

#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace plx {

std::string EncodeTextBytes(std::string_view utf8, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf16LE: {
      const std::u16string u = Utf8ToUtf16(utf8);
      std::string out;
      out.reserve(2 + 2 * u.size());
      out += "\xFF\xFE";
      for (const char16_t c : u) {
        // Low byte first whatever the host's byte order: U+20AC goes out as AC 20.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
      }
      return out;
    }
    case TextEncoding::Ansi:
      return ToAnsi(utf8);
    case TextEncoding::Utf8:
      return std::string(utf8);
  }
  // Reached only by a value outside the enumerators, which is treated as UTF-8.
  return std::string(utf8);
}

std::string DecodeTextBytes(std::string_view bytes, NoBomAs no_bom) {
  auto utf16 = [&](std::size_t skip, bool little) {
    std::u16string u;
    u.reserve((bytes.size() - skip) / 2);
    // Stops before a lone last byte: five bytes with skip 2 give one unit here and a replacement
    // character below.
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]);
      const auto b = static_cast<unsigned char>(bytes[i + 1]);
      u += static_cast<char16_t>(little ? (a | (b << 8)) : ((a << 8) | b));
    }
    // An odd last byte cannot be a whole unit.
    if ((bytes.size() - skip) % 2 != 0) u += char16_t{0xFFFD};
    return Utf16ToUtf8(u);
  };
  if (bytes.starts_with("\xFF\xFE")) return utf16(2, true);
  if (bytes.starts_with("\xFE\xFF")) return utf16(2, false);
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf16ToUtf8(Utf8ToUtf16(bytes.substr(3)));
  if (no_bom == NoBomAs::Utf8) return Utf16ToUtf8(Utf8ToUtf16(bytes));
  return FromAnsi(bytes);
}

bool WriteTextFile(const std::filesystem::path& path, std::string_view utf8,
                   TextEncoding encoding, Sync sync) {
  try {
    const std::string bytes = EncodeTextBytes(utf8, encoding);
    return sync == Sync::kDurable ? bool(WriteFileAtomic(path, bytes))
                                  : bool(WriteScratchFileAtomic(path, bytes));
  } catch (...) {
    return false;
  }
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, NoBomAs no_bom) {
  // The largest value serves as no limit.
  return ReadTextFile(path, no_bom, std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, NoBomAs no_bom,
                                        std::uint64_t max_bytes) {
  try {
    // The limit counts stored bytes, mark included, not the length of the decoded text.
    auto bytes = ReadFileBytes(path, max_bytes);
    if (!bytes) return std::nullopt;
    return DecodeTextBytes(*bytes, no_bom);
  } catch (...) {
    return std::nullopt;
  }
}

bool ExportToText(std::string_view utf8, const std::filesystem::path& path, bool unicode) {
  return WriteTextFile(path, utf8, unicode ? TextEncoding::Utf16LE : TextEncoding::Ansi);
}

std::string GetTextFileContents(const std::filesystem::path& path) {
  // An empty file and an unreadable one look alike here; call ReadTextFile where the difference
  // matters.
  return ReadTextFile(path).value_or(std::string());
}

std::string GetTextFileContents(const std::filesystem::path& path, std::uint64_t max_bytes) {
  return ReadTextFile(path, NoBomAs::Ansi, max_bytes).value_or(std::string());
}

}  // namespace plx
