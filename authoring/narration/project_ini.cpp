/*
 * Writes a narration project as INI text and reads its slide sections back. Both directions use
 * the same keys and sections numbered from 1, so a key renamed on one side must be renamed on the
 * other. Texts pass through OneLine and times through ProjectTimeText on the way out. Reading does
 * not stop at a bad value: it goes into the slide's unreadable list and the rest is still read.
 */
#include "authoring/narration/project_ini.h"

#include <cmath>
#include <cstdint>

#include "engine/slidemovie/total_timing.h"
#include "engine/support/classes/inifile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace authoring::narration {

namespace {

// Values on one line: line ends and other control characters become blanks.
std::string OneLine(std::string_view text) {
  std::string out(text);
  // Bytes are compared as unsigned: where char is signed, the bytes of non-ASCII UTF-8 letters are
  // negative and would be blanked too.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

std::string TimeList(const std::vector<double>& times) {
  std::string text;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i > 0) text += ",";
    text += ProjectTimeText(times[i]);
  }
  return text;
}

// A time of the project: its leading number, when that is finite and not negative.
std::optional<double> ReadTime(std::string_view text) {
  const std::optional<double> value = tsy::LeadingNumber(text);
  if (!value || *value < 0 || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::vector<double> ReadTimeList(const std::optional<std::string>& value, std::string_view key,
                                 std::vector<std::string>& unreadable) {
  std::vector<double> times;
  if (!value) return times;
  // This check comes before the loop, which would read an empty text as one empty part and return
  // a single 0.
  const std::string_view text = plx::Trim(*value);
  if (text.empty() || text == "*") return times;
  std::size_t from = 0;
  // "1.5,,x" gives the times 1.5 and 0 and reports "x", so the result can be shorter than the list
  // of parts.
  for (;;) {
    const std::size_t comma = text.find(',', from);
    const std::string_view part =
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (plx::Trim(part).empty()) {
      times.push_back(0);
    } else if (const std::optional<double> t = ReadTime(part)) {
      times.push_back(*t);
    } else {
      unreadable.push_back(std::string(key) + " \"" + std::string(part) + "\"");
    }
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return times;
}

}  // namespace

std::string ProjectTimeText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  seconds = std::min(seconds, static_cast<double>(tsy::kLongestTime));
  // Rounding to whole milliseconds first lets a carry reach the seconds: 1.9996 becomes 2000 ms
  // and prints as "2.0".
  const auto ms = static_cast<std::int64_t>(std::llround(seconds * 1000));
  std::string decimals = std::to_string(ms % 1000);
  // Without the zeros in front, 2.05 (2050 ms, remainder 50) would come out as "2.5"; padded to
  // "050" and trimmed at the end it gives "2.05".
  decimals.insert(0, 3 - decimals.size(), '0');
  while (decimals.size() > 1 && decimals.back() == '0') decimals.pop_back();
  return std::to_string(ms / 1000) + "." + decimals;
}

std::string ProjectIniText(const NarrationProject& project) {
  tsy::IniText ini;
  const std::string_view p = kProjectSection;
  ini.Set(p, "LamePath", OneLine(project.lamePath));
  ini.Set(p, "LameSettings", OneLine(project.lameSettings));
  ini.Set(p, "PresentationName", OneLine(project.presentationName));
  std::string folder = OneLine(project.targetFolder.string());
  // An empty folder stays empty, as a slash alone would name the root directory.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  ini.Set(p, "TargetFolder", folder);
  ini.Set(p, "SlideCount", std::to_string(project.slides.size()));
  ini.Set(p, "BaseFrequency", std::to_string(project.baseFrequency));
  ini.Set(p, "BaseBits", std::to_string(project.baseBits));
  for (std::size_t i = 0; i < project.slides.size(); ++i) {
    const ProjectSlide& s = project.slides[i];
    const std::string section = std::to_string(i + 1);
    ini.Set(section, "SlideTitle", OneLine(s.title));
    ini.Set(section, "SlideTrack", OneLine(s.track));
    ini.Set(section, "Duration", ProjectTimeText(s.duration));
    ini.Set(section, "ClickMarkerTimes", TimeList(s.clickTimes));
    ini.Set(section, "AutoMarkerTimes", TimeList(s.autoTimes));
  }
  return ini.Text();
}

// Returns one entry per number up to slideCount even where a section is absent; such a slide
// reports its missing Duration, while missing marker lists just count as empty.
std::vector<SlideResult> ReadProjectSlides(std::string_view text, int slideCount) {
  const tsy::IniText ini(text);
  std::vector<SlideResult> slides;
  for (int i = 1; i <= slideCount; ++i) {
    SlideResult r;
    r.number = i;
    const std::string section = std::to_string(i);
    r.track = std::string(plx::Trim(ini.Get(section, "SlideTrack").value_or("")));
    if (const std::optional<std::string> d = ini.Get(section, "Duration")) {
      r.duration = ReadTime(*d);
      if (!r.duration) r.unreadable.push_back("Duration \"" + *d + "\"");
    } else {
      r.unreadable.push_back("Duration (missing)");
    }
    r.clickTimes =
        ReadTimeList(ini.Get(section, "ClickMarkerTimes"), "ClickMarkerTimes", r.unreadable);
    r.autoTimes =
        ReadTimeList(ini.Get(section, "AutoMarkerTimes"), "AutoMarkerTimes", r.unreadable);
    slides.push_back(std::move(r));
  }
  return slides;
}

}  // namespace authoring::narration
