/*
 * Turns a narration project, an ini-style text file plus one audio track per slide, into the
 * editor's single continuous document, and writes it back. Loading decodes the text, reads the
 * tracks, settles one work format, then joins the tracks end to end while it fills the slide and
 * marker tables with 1-based sample positions. Saving cuts the document up again by those tables:
 * first the track files, then the keys of the slides whose tracks succeeded. Tracks that could not
 * be read are remembered on loading, and saving leaves their files and keys alone. OpenProject
 * must empty the document before LoadProject fills it, and SaveProject relies on the tables and
 * the unread list that loading left.
 */
#include "audio/editor/core/project.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "audio/editor/core/marks.h"
#include "audio/editor/core/session.h"
#include "audio/editor/core/track_loading.h"
#include "engine/support/classes/inifile.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace audio::editor {

namespace fs = std::filesystem;

namespace {

// Longest value taken from the project; Value cuts longer ones, marker time lists included.
constexpr std::size_t kValueChars = 1999;
// 16 MiB, the limit handed to the reader both when the project is loaded and when it is read again
// for saving.
constexpr std::uint64_t kMostProjectBytes = 16u << 20;
// Checked before the per-slide vector is allocated, so a wild SlideCount cannot ask for huge
// amounts of memory.
constexpr std::int32_t kMostSlides = 100'000;
// The fallbacks apply when neither the project nor a loaded track gives a format.
constexpr std::int32_t kFallbackFrequency = 22050;
constexpr std::int32_t kFallbackBits = 16;
constexpr std::string_view kProject = "Project";

// ---- The file as text ------------------------------------------------------------

// True when the bytes hold text beyond ASCII that is well-formed UTF-8.
bool ReadsAsUtf8(std::string_view bytes) {
  // Stays false for pure ASCII, so such a file counts as Ansi.
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    // The lead byte's top bits tell how many continuation bytes follow: 110 means one, 1110 two,
    // 11110 three. Anything else at this place, such as a stray continuation byte, means the text
    // is not UTF-8.
    if (c < 0x80)
      more = 0;
    else if ((c >> 5) == 6)
      more = 1;
    else if ((c >> 4) == 14)
      more = 2;
    else if ((c >> 3) == 30)
      more = 3;
    else
      return false;
    // A sequence cut off by the end of the text fails here, before the loop below would read past
    // the last byte. With 5 bytes and a two-byte character starting at index 4, 4 + 1 >= 5 returns
    // false.
    if (i + more >= bytes.size() && more > 0) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
    beyondAscii = beyondAscii || more > 0;
    i += more + 1;
  }
  return beyondAscii;
}

// How the project file was stored. SaveProject detects it again from the bytes it rereads, so that
// the file goes back in the same form.
enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16 };

// The byte order marks are tested first; the content is examined only without one. Both UTF-16
// byte orders share one value, and Encode writes that value as little-endian.
Encoding EncodingOf(std::string_view bytes) {
  if (plx::StartsWith(bytes, "\xEF\xBB\xBF")) return Encoding::Utf8Bom;
  if (plx::StartsWith(bytes, "\xFF\xFE") || plx::StartsWith(bytes, "\xFE\xFF"))
    return Encoding::Utf16;
  return ReadsAsUtf8(bytes) ? Encoding::Utf8 : Encoding::Ansi;
}

// A byte order mark is left to the decoder; only for text without one does the guess made here
// matter.
std::string Decode(std::string_view bytes) {
  return plx::DecodeTextBytes(
      bytes, EncodingOf(bytes) == Encoding::Utf8 ? plx::NoBomAs::Utf8 : plx::NoBomAs::Ansi);
}

// Counterpart of Decode. Ansi leaves the switch and is handled by the last return.
std::string Encode(std::string_view text, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf16:
      return plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE);
    case Encoding::Utf8Bom:
      return "\xEF\xBB\xBF" + plx::EncodeTextBytes(text, plx::TextEncoding::Utf8);
    case Encoding::Utf8:
      return plx::EncodeTextBytes(text, plx::TextEncoding::Utf8);
    case Encoding::Ansi:
      break;
  }
  return plx::EncodeTextBytes(text, plx::TextEncoding::Ansi);
}

// The default stands in for a missing key only; a key that is present but empty gives an empty
// string.
std::string Value(const tsy::IniText& ini, std::string_view section, std::string_view key,
                  std::string_view defaultValue) {
  std::optional<std::string> v = ini.Get(section, key);
  return plx::LeftU16(v ? *v : std::string(defaultValue), kValueChars);
}

std::int32_t WholeNumber(std::string_view text) { return plx::CLng(ReadProjectNumber(text)); }

void Message(EditorSession& session, const std::string& text) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = std::string(kEditorTitle);
  session.Prompter().MessageBox(r);
}

// Each slide's section is named by its plain 1-based number, so slide 3 is read from and written
// to section "3".
std::string SlideSection(std::int32_t i) { return std::to_string(i); }

// ---- Loading -----------------------------------------------------------------------

struct SlideInput {
  // Filled in the first pass over the slides and used up in the second. A duration of 0 means the
  // track's own length.
  std::string title;
  std::string track;
  float duration = 0;
  std::unique_ptr<FileMemoClass> audio;  // the loaded track, or none
};

// Reads one comma-separated list of seconds and appends a marker for each time that falls within
// the slide; the others are reported and dropped. The markers are only appended, so the caller has
// to sort the table afterwards.
bool AddMarkers(EditorSession& session, const tsy::IniText& ini, std::int32_t slide,
                const SlideInput& in, std::int32_t start, std::int32_t length, std::int32_t rate,
                std::string_view key, std::int32_t kind) {
  // The default "*" marks a missing key, which is treated like an empty list: no markers.
  const std::string value = Value(ini, SlideSection(slide), key, "*");
  if (value == "*" || value.empty()) return true;
  for (const std::string& part : plx::Split(value, ",")) {
    const double t = ReadProjectNumber(part);
    // Seconds become a document position. At rate 22050 in a slide starting at 1, a time of 0.5
    // gives 22050 * 0.5 + 1 = 11026. A part without a number reads as 0 and lands on the slide's
    // start.
    const double p = plx::RoundHalfEven(rate * t + start);
    // Compared as double before the cast below, since a huge time would not fit in 32 bits. The
    // upper end is included, so a marker may sit just behind the slide's last sample.
    if (p >= start && p <= static_cast<double>(start) + length) {
      MarkerRec m;
      m.Kind = kind;
      m.Position = static_cast<std::int32_t>(p);
      m.SlideNo = slide;
      session.State().MarkerTable.push_back(m);
    } else {
      Message(session, std::string("A marker is out of the slide duration that is ignored\r\n") +
                           "Marker type: " + (kind == kClickMarker ? "Click" : "Auto") +
                           ", Posiion: " + part + "\r\nSlide title: " + in.title);
    }
  }
  return true;
}

// Removes at most one quote from each end, and each without regard to the other.
std::string StripQuotes(std::string_view text) {
  std::string s(text);
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

// ---- Saving ------------------------------------------------------------------------

bool IsSilent(FileMemoClass& doc, std::int32_t start, std::int32_t end) {
  if (end - start < 3) return true;
  const std::int32_t sel = doc.WavFmtChannel() == 2 ? 0 : 1;
  constexpr std::int32_t kPiece = 1 << 16;
  std::vector<std::int16_t> l, r;
  // Reads at most 65536 samples at a time to bound the memory: 150000 samples take pieces of
  // 65536, 65536 and 18928. The first sample that is not 0 ends the search.
  for (std::int32_t from = start; from < end; from += kPiece) {
    const std::int32_t count = std::min(kPiece, end - from);
    // A failed read counts as sound, because "silent" would let WriteTrack delete the track file.
    if (!doc.QuickBuffGet(from, count, sel, l, r)) return false;
    if (std::any_of(l.begin(), l.end(), [](std::int16_t v) { return v != 0; })) return false;
    if (std::any_of(r.begin(), r.end(), [](std::int16_t v) { return v != 0; })) return false;
  }
  return true;
}

// Gives the extension in lower case for the comparison in WriteTrack: "Talk.MP3" becomes ".mp3".
// Names shorter than four characters come back whole.
std::string LowerLast4(const std::string& name) {
  std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail;
}

// One slide's range in the document; end is exclusive, which is why the file writers are given end
// - 1. SaveProject fills these for all slides before it writes anything.
struct SlideOutput {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool silent = true;
};

// Writes (or deletes) one slide's track file. A track the editor could not
// read is never written or deleted (SaveProject tells what that leaves out).
plx::Status WriteTrack(EditorSession& session, std::int32_t slide, const SlideRec& rec,
                       const SlideOutput& out) {
  // Comes before everything else, since an unread slide holds silence and would otherwise have its
  // file deleted below.
  if (session.Project().Unread(slide)) return {};
  if (rec.Track.empty()) {
    if (out.silent) return {};
    return plx::Failure{"slide " + std::to_string(slide) + " has narration but no track file"};
  }
  const std::optional<fs::path> path = TrackPath(session.Project().TargetFolder, rec.Track);
  if (!path && out.silent) return {};  // nothing to write, and nothing is deleted out there
  if (!path)
    return plx::Failure{"the track \"" + rec.Track + "\" of slide " + std::to_string(slide) +
                        " lies outside the narration folder " +
                        session.Project().TargetFolder.string()};
  // A slide without sound has no track file, so an existing one is removed. Loading a slide whose
  // file is absent gives silence again, with the length taken from its Duration key.
  if (out.silent) {
    if (!DeleteFileIfExists(path->string())) return plx::Failure{"cannot delete " + path->string()};
    return {};
  }
  const std::string ext = LowerLast4(rec.Track);
  FileMemoClass& doc = session.Document();
  if (ext == ".mp3")
    return session.Files().FileWriteMp3Part(doc, out.start, out.end - 1, 0, path->string());
  if (ext == ".wav")
    return session.Files().FileWriteWavePart(doc, out.start, out.end - 1, 0, path->string());
  return {};
}

// Copies the narration of the slides not saved (0-based indexes) into the
// work folder, which then stays after the editor closes.
struct Kept {
  int needed = 0;   // slides with narration that were not saved
  int written = 0;  // of them, copied into the work folder
};
Kept KeepUnsaved(EditorSession& session, const std::vector<SlideOutput>& outputs,
                 const std::vector<std::size_t>& unsaved) {
  Kept kept;
  const fs::path folder = session.EditorWorkFolder();
  // The save's one message says what could not be copied: what the store
  // has to tell meanwhile would repeat the error the save already showed.
  EditorSession::MessageHold hold = session.HoldStoreMessages();
  for (std::size_t k : unsaved) {
    // Silence needs no copy and does not count as needed, so a save that lost only silent slides
    // does not mention the work folder.
    if (outputs[k].silent) continue;
    ++kept.needed;
    const fs::path file = folder / ("unsaved-slide-" + std::to_string(k + 1) + ".wav");
    if (session.Files().FileWriteWavePart(session.Document(), outputs[k].start, outputs[k].end - 1,
                                          0, file.string()))
      ++kept.written;
  }
  return kept;
}

}  // namespace

// Reads the leading number of a text with a decimal point whatever the system's locale. Blanks and
// tabs are dropped first, so "1 234.5" gives 1234.5; whatever follows the number is ignored, and
// text without a leading number gives 0.
double ReadProjectNumber(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s.push_back(c);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digitsFrom = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  bool any = i > digitsFrom;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t frac = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    any = any || i > frac;
  }
  // Also guarantees that s is not empty, which the uses of s[0] below need.
  if (!any) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exp = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    // The exponent counts only when it has digits: "2e3" is 2000, while "2e" is read as 2.
    if (j > exp) i = j;
  }
  // std::from_chars accepts a leading minus but no plus, so a plus is skipped.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, s.data() + i, value);
  // from_chars leaves value untouched here, so the result is set by sign: "1e400" becomes
  // infinity, which LoadProject turns into a Duration of 0.
  if (ec == std::errc::result_out_of_range) return s[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  if (ec != std::errc()) return 0;
  (void)ptr;
  return value;
}

// Writes seconds rounded to milliseconds with a decimal point, trailing zeros removed but at least
// one decimal kept: 2.5 gives "2.5" and 3 goes from "3.000" to "3.0". Values that are not finite
// or do not fit the buffer give "0.0".
std::string FormatProjectTime(double seconds) {
  if (!std::isfinite(seconds)) return "0.0";
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0.0";
  std::string text(buffer, end);
  while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  // A tiny negative value such as -0.0001 rounds to "-0.000" and is trimmed to "-0.0"; the sign is
  // dropped here.
  if (text == "-0.0") text = "0.0";
  return text;
}

// Resolves a track name from the project to a path inside the narration folder, or nothing.
// Loading and saving both go through it, so a name refused on one side is refused on the other
// while the folder and its links stay the same.
std::optional<fs::path> TrackPath(const fs::path& targetFolder, std::string_view track) {
  const std::string_view name = plx::Trim(track);
  if (name.empty() || targetFolder.empty()) return std::nullopt;
  std::optional<fs::path> joined = plx::SafeJoin(targetFolder, name);
  if (!joined) return std::nullopt;
  // No link on the way may lead out of the folder.
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(targetFolder, ec);
  if (ec) return std::nullopt;
  // weakly_canonical also accepts a path whose last parts do not exist yet, as with a track that
  // saving is about to create.
  const fs::path real = fs::weakly_canonical(*joined, ec);
  if (ec) return std::nullopt;
  const fs::path relative = real.lexically_relative(root);
  // An empty result means the paths share no root, a leading ".." means the target lies outside,
  // and "." would be the folder itself.
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  return joined;
}

// Works in two passes: the first loads all tracks and settles the format, the second joins them in
// the document and builds the tables. False means the user has been told why. A missing or
// unreadable track does not fail the load; its slide becomes silence.
bool LoadProject(EditorSession& session, std::string_view ProjectFile) {
  const std::string file = StripQuotes(ProjectFile);
  ProjectValues& project = session.Project();
  // Cleared before the first check, so that a load that fails early leaves no slides or markers of
  // the previous project.
  project = ProjectValues{};
  project.LamePath = "lame";
  EditorState& state = session.State();
  state.SlideTable.clear();
  state.MarkerTable.clear();
  session.CurrentSlide = 1;
  session.SelectedMarker = 0;
  if (file.empty()) {
    Message(session, "This program can not run independently");
    return false;
  }
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    Message(session, "File not found");
    return false;
  }
  const std::optional<std::string> bytes = plx::ReadFileBytes(file, kMostProjectBytes);
  if (!bytes) {
    Message(session, "File not found");
    return false;
  }
  const tsy::IniText ini(Decode(*bytes));
  // Made absolute so that saving finds the same file even if the current directory changes
  // meanwhile.
  project.ProjectFile = fs::absolute(file, ec);

  // The outside audio program is not taken from the file: MP3 tracks go
  // through the system's encoder and decoder.
  const std::string lamePath(plx::Trim(Value(ini, kProject, "LamePath", "")));
  if (!lamePath.empty()) plx::Trace("LoadProject: LamePath kept, not run: " + lamePath);
  project.LameSettings = std::string(plx::Trim(Value(ini, kProject, "LameSettings", "")));
  if (std::string name = Value(ini, kProject, "PresentationName", ""); !name.empty())
    project.PresentationName = name;
  const std::string target(plx::Trim(Value(ini, kProject, "TargetFolder", "")));
  if (target.empty() || !fs::is_directory(target, ec)) {
    Message(session, "Target folder is not found");
    return false;
  }
  project.TargetFolder = fs::absolute(target, ec).lexically_normal();
  const std::int32_t count = WholeNumber(Value(ini, kProject, "SlideCount", "0"));
  if (count > kMostSlides) {
    Message(session, "The narration project names more slides than the editor can hold (" +
                         std::to_string(count) + ")");
    return false;
  }
  // At least one slide, even when the key is missing or 0.
  project.SlideCount = std::max(count, 1);
  project.BaseFrequency = std::max(WholeNumber(Value(ini, kProject, "BaseFrequency", "")), 0);
  const std::int32_t bits = WholeNumber(Value(ini, kProject, "BaseBits", ""));
  // Only 8 and 16 are taken; any other depth, such as 24, becomes 0, meaning "not given", and the
  // first loaded track decides.
  project.BaseBits = bits == 8 || bits == 16 ? bits : 0;
  Mp3Programs mp3;
  mp3.LameSettings = project.LameSettings;
  session.SetMp3Programs(mp3);

  FileMemoClass& doc = session.Document();
  doc.IsTempObject(true);
  // Takes the flag back on every way out from here on, the failing returns included.
  struct Restore {
    FileMemoClass& doc;
    ~Restore() { doc.IsTempObject(false); }
  } restore{doc};

  // The tracks, each in the work format; where the project gives none, the
  // first track that loads sets it.
  std::int32_t freq = project.BaseFrequency;
  std::int32_t depth = project.BaseBits;
  // All tracks are loaded before any is joined, because slides without audio need the final
  // format. If the project names none, slide 1 has no track and slide 2 loads at 44100, slide 1's
  // silence is made at 44100 too.
  std::vector<SlideInput> slides(static_cast<std::size_t>(project.SlideCount));
  for (std::int32_t i = 1; i <= project.SlideCount; ++i) {
    SlideInput& in = slides[static_cast<std::size_t>(i - 1)];
    const std::string section = SlideSection(i);
    in.title = Value(ini, section, "SlideTitle", "");
    if (in.title.empty()) in.title = "Title" + std::to_string(i);
    in.track = std::string(plx::Trim(Value(ini, section, "SlideTrack", "")));
    in.duration =
        std::max(static_cast<float>(ReadProjectNumber(Value(ini, section, "Duration", "0"))), 0.0f);
    if (!std::isfinite(in.duration)) in.duration = 0;
    if (in.track.empty()) continue;
    const std::optional<fs::path> path = TrackPath(project.TargetFolder, in.track);
    if (!path) {
      Message(session, "The track of slide " + std::to_string(i) +
                           " is not used: it lies outside the narration folder\r\n" + in.track);
      continue;
    }
    // A missing file is not an error: the slide becomes silence and is not listed as unread, so a
    // later save may create the file.
    if (!FileExists(path->string())) continue;
    // The readers' messages come to one per track the editor cannot read.
    EditorSession::MessageHold hold = session.HoldStoreMessages();
    plx::Result<std::unique_ptr<FileMemoClass>> audio =
        LoadTrackFile(session, path->string(), freq, depth);
    if (!audio) {
      // The file exists but cannot be read. This entry is what makes saving leave the file and the
      // slide's keys alone.
      UnreadTrack unread;
      unread.slide = i;
      unread.file = *path;
      unread.reason = audio.Reason();
      project.UnreadTracks.push_back(std::move(unread));
      continue;
    }
    hold.Show();
    if (freq == 0) freq = (*audio)->WavFmtFreq();
    if (depth == 0) depth = (*audio)->WavFmtBits();
    in.audio = std::move(*audio);
  }
  project.WorkFrequency = freq > 0 ? freq : kFallbackFrequency;
  project.WorkBits = depth > 0 ? depth : kFallbackBits;

  // 64 bits wide, and counted in samples; the next slide starts at total + 1 because positions are
  // 1-based.
  std::int64_t total = 0;
  for (std::int32_t i = 1; i <= project.SlideCount; ++i) {
    SlideInput& in = slides[static_cast<std::size_t>(i - 1)];
    SlideRec rec;
    rec.Title = in.title;
    rec.Track = in.track;
    rec.StartPos = static_cast<std::int32_t>(total + 1);
    // An empty mono document in the work format stands in for the missing track; the fit below
    // stretches it to the Duration.
    if (!in.audio) {
      in.audio = std::make_unique<FileMemoClass>(session.Store());
      in.audio->IsTempObject(true);
      in.audio->WavFmtChannel(1);
      in.audio->WavFmtBits(project.WorkBits);
      in.audio->WavFmtFreq(project.WorkFrequency);
    }
    FileMemoClass& track = *in.audio;
    const double seconds = static_cast<double>(track.WavWaveINos()) / track.WavFmtFreq();
    const double wanted = in.duration == 0 ? seconds : in.duration;
    // Positions are 32-bit, so the end is checked in double before anything is inserted. At 22050
    // samples a second the limit is about 97391 seconds, some 27 hours.
    if (wanted * track.WavFmtFreq() + total >= std::numeric_limits<std::int32_t>::max()) {
      Message(session, "The narration of the project is too long for the editor (slide " +
                           std::to_string(i) + ")");
      state.SlideTable.clear();
      state.MarkerTable.clear();
      doc.StorageReset();
      return false;
    }
    plx::Status s;
    // Only ever lengthens. A 4-second track with a Duration of 6 is extended to 6; a 6-second
    // track with a Duration of 4 keeps its 6 seconds.
    if (wanted > seconds) s = FitDocumentToDuration(track, static_cast<float>(wanted));
    if (s) s = InsertDocumentAt(doc, track, rec.StartPos);
    if (!s) {
      Message(session,
              "Error loading the track of slide " + std::to_string(i) + "\r\n" + s.Reason());
      state.SlideTable.clear();
      state.MarkerTable.clear();
      doc.StorageReset();
      return false;
    }
    // Taken from the track after the fit, so the next start matches what was really inserted.
    const std::int32_t length = track.WavWaveINos();
    total += length;
    state.SlideTable.push_back(rec);
    const std::int32_t rate = doc.WavFmtFreq() > 0 ? doc.WavFmtFreq() : project.WorkFrequency;
    // Click markers go in before Auto ones, and the later sort is stable, so at equal positions a
    // slide's Click comes before its Auto.
    AddMarkers(session, ini, i, in, rec.StartPos, length, rate, "ClickMarkerTimes", kClickMarker);
    AddMarkers(session, ini, i, in, rec.StartPos, length, rate, "AutoMarkerTimes", kAutoMarker);
    // Frees each track once it is in the document, so the audio is not held twice for the whole
    // load.
    in.audio.reset();
  }
  SlideRec closing;
  closing.StartPos = static_cast<std::int32_t>(total + 1);
  state.SlideTable.push_back(closing);
  SortMarkers(state);
  for (UnreadTrack& unread : project.UnreadTracks) {
    // Needs the closing entry and the sorted markers. Length and marks are kept as a snapshot,
    // which SaveProject compares to see whether the slide was changed.
    unread.length = SlideEndPos(state, doc, unread.slide) - SlideStartPos(state, unread.slide);
    unread.marks = SlideMarks(state, unread.slide);
  }
  if (!project.UnreadTracks.empty()) {
    std::string text =
        "The narration of these slides could not be read. Their slides hold silence here, and "
        "saving leaves the files as they are:";
    for (const UnreadTrack& unread : project.UnreadTracks)
      text += "\r\n\r\nSlide " + std::to_string(unread.slide) + ": " + unread.file.string() +
              "\r\n" + unread.reason;
    Message(session, text);
  }
  if (doc.WavWaveINos() == 0) {
    // Nothing to hear yet: recordings and inserts take the project's format.
    doc.WavFmtChannel(1);
    doc.WavFmtFreq(project.WorkFrequency);
    doc.WavFmtBits(project.WorkBits);
  }
  return true;
}

bool OpenProject(EditorSession& session, std::string_view ProjectFile) {
  // LoadProject inserts by positions counted from 1 and does not clear the document first, so the
  // old narration has to go here.
  session.Document().StorageReset();
  if (!LoadProject(session, ProjectFile)) return false;
  session.NoteFormat();
  // Filling the document is no edit of the user's: after loading there is nothing to undo and
  // nothing unsaved.
  session.Document().UndoInfoReset();
  session.State().WaveChanged = false;
  return true;
}

// Writes the tracks in slide order up to the first failure, then the keys of the slides that
// succeeded. On any failure WaveChanged stays as it was, the unsaved narration is copied to the
// work folder, and one message tells all of it.
plx::Status SaveProject(EditorSession& session) {
  session.StopPlayback();
  EditorState& state = session.State();
  FileMemoClass& doc = session.Document();
  const ProjectValues& project = session.Project();
  // The closing entry is no slide. An empty table gives -1 and is caught below.
  const std::int32_t slides = SlideEntryCount(state) - 1;
  if (project.ProjectFile.empty() || slides < 1) {
    Message(session, "Error Saving\r\nno narration project is open");
    return plx::Failure{"no narration project is open"};
  }
  const std::int32_t rate = doc.WavFmtFreq() > 0 ? doc.WavFmtFreq() : project.WorkFrequency;

  std::vector<SlideOutput> outputs(static_cast<std::size_t>(std::max(slides, 0)));
  for (std::int32_t i = 1; i <= slides; ++i) {
    SlideOutput& out = outputs[static_cast<std::size_t>(i - 1)];
    out.start = SlideStartPos(state, i);
    out.end = SlideEndPos(state, doc, i);
    out.silent = IsSilent(doc, out.start, out.end);
  }
  // Slides whose track could not be read and that the author changed all
  // the same: their file stays as it is, so what was done there is not saved.
  std::vector<std::size_t> leftOut;
  for (const UnreadTrack& unread : project.UnreadTracks) {
    const SlideOutput& out = outputs[static_cast<std::size_t>(unread.slide - 1)];
    // Sound, another length or other markers each count as a change; an untouched unread slide
    // does not hinder the save.
    if (!out.silent || out.end - out.start != unread.length ||
        SlideMarks(state, unread.slide) != unread.marks)
      leftOut.push_back(static_cast<std::size_t>(unread.slide - 1));
  }

  plx::Status tracks;
  std::int32_t saved = 0;  // slides whose track file is as the document holds it
  {
    ProgressScope progress(session.Progress(), kWritingColour);
    // With five slides and a failure at the third, the loop ends with saved at 2.
    for (std::int32_t i = 1; i <= slides && tracks; ++i) {
      tracks = WriteTrack(session, i, state.SlideTable[static_cast<std::size_t>(i - 1)],
                          outputs[static_cast<std::size_t>(i - 1)]);
      if (tracks) saved = i;
      progress.Set(static_cast<float>(i) / static_cast<float>(slides));
    }
  }

  // The keys of the slides whose tracks were written.
  plx::Status keys;
  // Done even when a later track failed, so the project's keys match the track files already
  // replaced.
  if (saved > 0) {
    // Read again instead of kept from loading, so that the keys are set in the file as it is now.
    const std::optional<std::string> bytes =
        plx::ReadFileBytes(project.ProjectFile, kMostProjectBytes);
    if (!bytes) {
      keys = plx::Failure{"cannot read " + project.ProjectFile.string()};
    } else {
      const Encoding encoding = EncodingOf(*bytes);
      tsy::IniText ini(Decode(*bytes));
      for (std::int32_t i = 1; i <= saved; ++i) {
        if (project.Unread(i)) continue;  // its keys stay as the project gave them
        const SlideOutput& out = outputs[static_cast<std::size_t>(i - 1)];
        const std::string section = SlideSection(i);
        ini.Set(section, "SlideTrack", state.SlideTable[static_cast<std::size_t>(i - 1)].Track);
        ini.Set(section, "Duration",
                FormatProjectTime(static_cast<double>(out.end - out.start) / rate));
        std::string clicks, autos;
        for (MarkerRec& m : state.MarkerTable) {
          if (m.SlideNo != i || (m.Kind != kClickMarker && m.Kind != kAutoMarker)) continue;
          // The reverse of AddMarkers: position 11026 in a slide starting at 1 is 11025 / 22050 =
          // 0.5 seconds. The marker's own Time is brought up to date as well.
          m.Time = static_cast<float>(static_cast<double>(m.Position - out.start) / rate);
          std::string& list = m.Kind == kClickMarker ? clicks : autos;
          if (!list.empty()) list += ',';
          list += FormatProjectTime(m.Time);
        }
        // Set even when empty, so that markers deleted in the editor also disappear from the
        // project.
        ini.Set(section, "ClickMarkerTimes", clicks);
        ini.Set(section, "AutoMarkerTimes", autos);
      }
      keys = plx::WriteFileAtomic(project.ProjectFile, Encode(ini.Text(), encoding));
    }
  }

  if (tracks && keys && leftOut.empty()) {
    session.SetUnsavedAudioFolder({});
    state.WaveChanged = false;
    // Only now: the flag tells the author's side that the narration changed.
    if (!session.SharedSettings().SaveSetting(plx::names::kApp, plx::names::section::kDynamic,
                                              plx::names::key::kEditorState, "1"))
      plx::Trace("SaveProject: TAEState could not be stored");
    return {};
  }

  std::string reason = !tracks ? tracks.Reason() : !keys ? keys.Reason() : std::string();
  std::vector<std::size_t> unsaved = leftOut;
  for (std::size_t k : leftOut) {
    if (!reason.empty()) reason += "\r\n";
    // Never null here, since leftOut was built from the unread list itself.
    const UnreadTrack& unread = *project.Unread(static_cast<std::int32_t>(k + 1));
    reason += "Slide " + std::to_string(k + 1) + " was not saved: its track " +
              unread.file.string() + " could not be read when the editor opened it (" +
              unread.reason + "), and the editor does not write over it";
  }
  // The first slide not saved has the 0-based index saved. Unread slides are skipped, as the
  // changed ones are already in the list and the others lost nothing. When only the keys failed,
  // no narration is added here.
  if (!tracks)
    for (std::size_t k = static_cast<std::size_t>(saved); k < outputs.size(); ++k)
      if (!project.Unread(static_cast<std::int32_t>(k + 1))) unsaved.push_back(k);
  std::string text = "Error Saving\r\n" + reason;
  // The narration of the slides not saved stays in the work folder, which is
  // kept when the editor closes.
  const Kept kept = KeepUnsaved(session, outputs, unsaved);
  const std::string folder = session.EditorWorkFolder().string();
  if (kept.needed > 0) {
    session.SetUnsavedAudioFolder(session.EditorWorkFolder());
    text += kept.written == kept.needed
                ? "\r\n\r\nThe narration that was not saved is kept in " + folder
                : "\r\n\r\nThe narration that was not saved could not all be copied into " + folder;
  }
  Message(session, text);
  return plx::Failure{reason};
}

// True when the editor may close. Only Cancel keeps it open: after a failed save it closes too,
// SaveProject having shown the error and tried to copy the unsaved narration to the work folder.
bool QueryClose(EditorSession& session, const std::function<std::string(const char*)>& translate) {
  if (!session.WaveChanged()) return true;
  // translate may be empty; the English text is then used as it is.
  auto say = [&](const char* text) { return translate ? translate(text) : std::string(text); };
  plx::MessageBoxRequest ask;
  ask.text = say("The current waveform has changed.\r\nDo you wish to to save it?");
  ask.caption = say(std::string(kEditorTitle).c_str());
  ask.buttons = plx::MessageButtons::YesNoCancel;
  ask.icon = plx::MessageIcon::Question;
  const plx::MessageResult answer = session.Prompter().MessageBox(ask).button;
  if (answer == plx::MessageResult::Cancel) return false;
  if (answer == plx::MessageResult::Yes) {
    if (const plx::Status saved = SaveProject(session); !saved)
      plx::Trace("QueryClose: closing after a failed save: " + saved.Reason());
  }
  return true;
}

}  // namespace audio::editor
