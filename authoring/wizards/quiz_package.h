// What the quiz wizard reads of a published quiz package (.exz, a zip
// archive): the quiz's title and what its Finish button does when the learner
// passes and fails, from the package's "examora.xml" wherever it lies in the
// archive. The entry is extracted by the engine's cUnzip (its bounds hold)
// into a private folder of its own that is removed afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace authoring::wizards {

struct QuizPackageInfo {
  bool read = false;                   // an examora.xml was found and read
  std::string title;                   // the assessment's title, references decoded once
  std::optional<std::string> passUrl;  // set when the pass action is a URL: its address
  std::optional<std::string> failUrl;  // the same for the fail action
};

// The package's examora.xml read; a package that is missing, no zip archive,
// refused by cUnzip's bounds, without such an entry or whose entry is larger
// than kMaxQuizXmlBytes reads as nothing (read false), traced.
QuizPackageInfo ReadQuizPackage(const std::filesystem::path& package);

// True when the package is a zip archive holding the quiz movie
// "assessment.swf" at its top, where the publish takes it from once the
// package is unpacked; a package without it publishes no quiz.
bool HasQuizMovie(const std::filesystem::path& package);
inline constexpr std::string_view kQuizMovieName = "assessment.swf";

// What examora.xml says, from its text.
QuizPackageInfo ReadQuizXml(std::string_view text);

inline constexpr std::size_t kMaxQuizXmlBytes = std::size_t{4} << 20;

// The five predefined entities and numeric character references replaced
// once ("Q&amp;amp;A" gives "Q&amp;A"); a reference that names no character
// stays as written.
std::string DecodeCharacterReferences(std::string_view text);

}  // namespace authoring::wizards
