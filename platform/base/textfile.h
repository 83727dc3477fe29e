// Whole text files, read and written in one piece.
//
// Writing: UTF-16LE with a byte-order mark ("Unicode"), Windows-1252 ("ANSI")
// or UTF-8 without a mark; the text is written unchanged (no line end added),
// atomically (WriteFileAtomic), replacing any old file only on success.
// Reading: a byte-order mark decides (UTF-16LE FF FE, UTF-16BE FE FF, UTF-8
// EF BB BF; the mark is not part of the text); without one the bytes are read
// as ANSI, or as UTF-8 when the caller says so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/paths.h"

namespace plx {

enum class TextEncoding {
  Utf16LE,  // with BOM
  Ansi,     // Windows-1252; characters it lacks become "?"
  Utf8,     // no BOM
};

// Which encoding a file without a byte-order mark is read in.
enum class NoBomAs { Ansi, Utf8 };

// True when the file was written (the folder must exist). Sync::kScratch
// writes it without waiting for the disk (WriteScratchFileAtomic).
bool WriteTextFile(const std::filesystem::path& path, std::string_view utf8,
                   TextEncoding encoding, Sync sync = Sync::kDurable);

// The whole text as UTF-8; nullopt when the file is missing or unreadable
// (an empty file gives "").
std::optional<std::string> ReadTextFile(const std::filesystem::path& path,
                                        NoBomAs no_bom = NoBomAs::Ansi);
// The same for a file of at most max_bytes (nullopt for a larger one).
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, NoBomAs no_bom,
                                        std::uint64_t max_bytes);

// Decodes bytes of a text file by the same rules (exposed for in-memory data).
std::string DecodeTextBytes(std::string_view bytes, NoBomAs no_bom = NoBomAs::Ansi);
// Encodes text as WriteTextFile would write it.
std::string EncodeTextBytes(std::string_view utf8, TextEncoding encoding);

// The engine's and the dialogs' names for the two routines:
// ExportToText writes (unicode: UTF-16LE with BOM, else ANSI) and answers true
// on success; GetTextFileContents answers "" for a missing or unreadable file.
bool ExportToText(std::string_view utf8, const std::filesystem::path& path, bool unicode);
std::string GetTextFileContents(const std::filesystem::path& path);
// The same for a file of at most max_bytes ("" for a larger one).
std::string GetTextFileContents(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace plx
