// The player files and pages of a publish: the player core copied into the
// staging folder, the player template (migrated, thumbnails, device fonts),
// player.html, launcher.html and index_lms.html with their placeholders, the
// player modules the publish does not use removed, and the logo movie.
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/publish/player_pages.h"
#include "engine/publish/run.h"
#include "engine/slidemovie/logo_movie.h"
#include "engine/support/classes/swf_header.h"
#include "engine/support/folders.h"
#include "engine/templates/scan.h"
#include "platform/base/clock.h"
#include "platform/base/escape.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

std::string ReadPage(const fs::path& file) { return plx::ReadTextFile(file).value_or(""); }

// A file of the staging folder: written once, without waiting for the disk
// (the run moves the folder into place or removes it).
void WritePage(Run& run, const fs::path& file, const std::string& text, plx::TextEncoding enc) {
  if (!plx::WriteTextFile(file, text, enc, plx::Sync::kScratch))
    run.Fail("cannot write " + file.filename().string());
}

fs::path PlayerCore(const Run& run) { return run.addIn / "players 5.0" / "core"; }

// The pages of the player core the run fills: read from the core, written
// into the staging folder once.
constexpr const char* kFilledPages[] = {"player.html", "launcher.html"};

// The page title: every character a numeric character reference.
std::string PageTitle(const Run& run) { return plx::Compression(run.args.PublishTitle, true); }

// The values both pages share.
PlayerPageValues PageValues(const Run& run) {
  PlayerPageValues v;
  v.title = run.args.PublishTitle;
  v.presentationId = run.presentationId;
  v.bestQuality = run.Setting(plx::names::key::kPlayerImageQuality, "0") == "0";
  return v;
}

void ReplaceIn(std::string& text, std::string_view find, std::string_view value) {
  text = plx::ReplaceAll(text, find, value);
}

const char* kSavedFromUrl = "<!-- saved from url=(0014)about:internet -->";

// Asks the template, with false for a question it cannot answer.
template <class F>
bool Ask(Run& run, F&& question) {
  try {
    return run.templ && question(*run.templ);
  } catch (const std::exception&) {
    return false;
  }
}

fs::path TemplateFile(const Run& run) { return run.Data() / "playerproperties.xml"; }

// Whether the name carries its content's hash, as the runtime's build names
// its WebAssembly and its scripts ("<hash>.wasm", "core.ruffle.<hash>.js"):
// a run of at least 16 hexadecimal digits.
bool ContentNamed(const std::string& name) {
  size_t run = 0;
  for (const char c : name) {
    run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 16) return true;
  }
  return false;
}

// Whether the output folder (republished into file by file) already holds the
// runtime file (the player's Ruffle, under ruffle/) as the core has it, so it
// stays as it is instead of being copied again: a regular file of the same
// size, and of the same bytes unless its name carries its content's hash.
bool OutputHoldsRuntimeFile(const fs::path& core, const fs::path& output, const fs::path& file) {
  if (file.begin() == file.end() || *file.begin() != "ruffle") return false;
  std::error_code ec;
  const fs::path held = output / file;
  if (!fs::is_regular_file(fs::symlink_status(held, ec))) return false;
  const auto size = fs::file_size(core / file, ec);
  if (ec || fs::file_size(held, ec) != size || ec) return false;
  if (ContentNamed(file.filename().string())) return true;
  const std::optional<std::string> mine = plx::ReadFileBytes(core / file);
  return mine && mine == plx::ReadFileBytes(held);
}

}  // namespace

void CheckPlayerCore(Run& run) {
  const fs::path core = PlayerCore(run);
  std::error_code ec;
  if (!fs::is_directory(core, ec)) {
    run.DoEvents();
    run.Fail("There was an error copying player files. Could not locate player files at location: " +
             core.string() + ".");
  }
}

// The player core's files into the staging folder, each copied once (blocks
// shared where the file system can); a runtime file a republished folder
// already holds as it is stays there, uncopied. The pages the run fills come
// later; an LMS package is started by its LMS, so the extras for a folder a
// viewer opens (the launcher, its README, the page's icon) stay out of it and
// its manifest. The folder's launcher runs whatever mode the data folder gave it.
void CopyPlayerCore(Run& run) {
  CheckPlayerCore(run);
  const fs::path core = PlayerCore(run);
  const bool lms = run.Lms();
  // An LMS folder's manifest lists the runtime files the staging folder holds.
  const bool keepOutputRuntime = !lms && MergesIntoOutputFolder(run.args);
  const plx::Status copied = plx::CopyTreeShared(core, run.staging, [&](const fs::path& file) {
    const std::string name = file.string();
    for (const char* page : kFilledPages)
      if (name == page) return true;
    if (keepOutputRuntime && OutputHoldsRuntimeFile(core, run.output, file)) return true;
    return lms && (name == kLauncherScript || name == "README.txt" || name == "favicon.ico");
  });
  plx::Trace("Conversion Process> Player Source - " + core.string());
  plx::Trace("Conversion Process> Player Target - " + run.staging.string());
  if (!copied) run.Fail("There was an error copying player files. " + copied.Reason());
  if (!lms) MakeLauncherExecutable(run.staging / kLauncherScript);
}

void MakeLauncherExecutable(const fs::path& script) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(script, ec)))
    fs::permissions(script,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
}

void ReadPlayerTemplate(Run& run) {
  const std::string name = plx::SafeFileName(run.args.PlayerTemplate);
  if (name.empty() || name != run.args.PlayerTemplate)
    run.Fail("the player template name \"" + run.args.PlayerTemplate + "\" is not a file name");
  const fs::path source = run.templateLib / (name + ".xml");
  plx::Trace("ConversionProcess Template > " + source.string());
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(source, ec)))
    run.Fail("the player template \"" + name + "\" was not found in " + run.templateLib.string());
  // Read as every template reader reads one: a regular file of at most 16 MB.
  plx::Result<std::string> text = templates::ReadTemplateText(source);
  if (!text) run.Fail("the player template \"" + name + "\" cannot be used: " + text.Reason());
  if (const plx::Status outline = templates::CheckPlayerTemplateText(*text); !outline)
    run.Fail("the player template \"" + name + "\" (" + source.string() +
             ") is not a player template: " + outline.Reason());
  run.templateText = std::move(*text);
}

// The template as the run uses it (migrated when it has the older layout,
// the device-font choice applied), kept in run.templateText, parsed once
// (run.templ) and written to the staging folder once; then the thumbnails
// when its display mode or panels show them.
void PreparePlayerTemplate(Run& run) {
  const fs::path file = TemplateFile(run);
  const std::string name = run.args.PlayerTemplate;
  std::string text = run.templateText;
  if (text.find("<taboutline>") != std::string::npos) {
    // The migrator works on files: the template is written, migrated in place
    // and read back.
    WritePage(run, file, text, plx::TextEncoding::Utf16LE);
    try {
      run.steps->templates->MigrateTemplate(file, file);
    } catch (const std::exception& e) {
      plx::Trace("ConversionProcess: migration failed: " + std::string(e.what()));
    }
    text = ReadPage(file);
    if (text.find("<taboutline>") != std::string::npos)
      run.Fail("the player template \"" + name + "\" has the older layout and could not be migrated");
  }

  const std::string fonts = run.Setting(plx::names::key::kDeviceFontType, "0");
  if (fonts == "0") {
    ReplaceIn(text, "<usedevicefont>true</usedevicefont>", "<usedevicefont>false</usedevicefont>");
  } else if (fonts == "1") {
    ReplaceIn(text, "<usedevicefont>false</usedevicefont>", "<usedevicefont>true</usedevicefont>");
  }
  WritePage(run, file, text, plx::TextEncoding::Utf16LE);
  run.templateText = std::move(text);
  // Parsed once, for the rest of the run.
  try {
    run.templ = run.steps->templates->LoadPlayerTemplateXML(run.templateText);
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: template not read: " + std::string(e.what()));
  }

  bool thumbnails = false;
  try {
    thumbnails = run.templ &&
                 (run.templ->IsDisplayMode1Enabled() || run.templ->IsAttachmentsPanelEnabled() ||
                  run.templ->IsSendLinkPanelEnabled() || run.templ->IsBookmarkPanelEnabled());
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: template not read: " + std::string(e.what()));
  }
  if (thumbnails) {
    run.Label("lblOverall", "Optimizing slides...");
    run.Label("lblMinor", "");
    run.DoEvents();
    CreateThumbnails(run.state, *run.presentation, run.addIn);
  }
}

void FillPlayerPage(Run& run) {
  const fs::path page = PlayerCore(run) / "player.html";
  std::error_code ec;
  if (!fs::is_regular_file(page, ec)) run.Fail("player.html is missing from the player files");
  run.presentationId = plx::DefaultRandom().Alphanumeric(15);
  PlayerPageValues values = PageValues(run);
  try {
    if (run.templ) {
      values.browserSize = run.templ->SizeBrowser();
      values.scale = run.templ->ScaleBrowser();
      values.bgColor = run.templ->GetTemplateBGColor();
    }
  } catch (const std::exception&) {
  }
  values.lms = run.Lms();
  values.webObject = run.hasWebObjects;
  // The slide movies' size in pixels (their stage is the slide in points x 16 twips).
  try {
    if (run.presentation) {
      values.slideWidth = plx::CLng(plx::ToSingle(run.presentation->PageSetup().SlideWidth) * 16.0f) / 20;
      values.slideHeight = plx::CLng(plx::ToSingle(run.presentation->PageSetup().SlideHeight) * 16.0f) / 20;
    }
  } catch (const std::exception&) {
  }
  std::string text = FillPlayerPagePlaceholders(ReadPage(page), values);
  if (run.Lms()) ReplaceIn(text, kSavedFromUrl, "");
  WritePage(run, run.staging / "player.html", text, plx::TextEncoding::Ansi);
}

void FillLaunchPage(Run& run) {
  const bool newWindow = run.NewWindow();
  const fs::path launcher = PlayerCore(run) / "launcher.html";
  std::error_code ec;
  if (!run.templ) {
    run.launchFile = "launcher.html";
  } else if (run.args.LMS == pxLMSPublishNone) {
    run.launchFile = newWindow ? "launcher.html" : "player.html";
  } else {
    run.launchFile = newWindow ? "launcher.html" : "index_lms.html";
  }
  if (newWindow && fs::is_regular_file(launcher, ec)) {
    PlayerPageValues values = PageValues(run);
    values.resizeable = Ask(run, [](PlayerTemplateStates& t) { return t.AllowResize(); });
    values.chromeless = Ask(run, [](PlayerTemplateStates& t) { return t.NoControls(); });
    std::string text = FillLaunchPagePlaceholders(ReadPage(launcher), values);
    if (run.args.LMS != pxLMSPublishNone) {
      ReplaceIn(text, "player.html", "index_lms.html");
      ReplaceIn(text, kSavedFromUrl, "");
    }
    WritePage(run, run.staging / "launcher.html", text, plx::TextEncoding::Ansi);
  }

  // The player modules the template or the presentation does not use.
  const fs::path player = run.staging / "player";
  auto prune = [&](const char* file, bool used) {
    if (!used) fs::remove(player / file, ec);
  };
  prune("logopanel.swf", Ask(run, [](PlayerTemplateStates& t) { return t.IsLogoEnabled(); }));
  prune("infopanel_standard.swf", Ask(run, [](PlayerTemplateStates& t) { return t.IsInfoPanelEnabled(); }));
  prune("mod_forward.swf", Ask(run, [](PlayerTemplateStates& t) { return t.IsSendLinkPanelEnabled(); }));
  prune("mod_bookmark.swf", Ask(run, [](PlayerTemplateStates& t) { return t.IsBookmarkPanelEnabled(); }));
  prune("mod_reference.swf",
        Ask(run, [](PlayerTemplateStates& t) { return t.IsAttachmentsPanelEnabled(); }));
  plx::Trace("Has choices:" + std::string(run.hasChoices ? "Yes" : "No"));
  plx::Trace("Has WordQuiz:" + std::string(run.hasWordQuiz ? "Yes" : "No"));
  plx::Trace("Has Sequence:" + std::string(run.hasSequence ? "Yes" : "No"));
  prune("multiplechoice.swf", run.hasChoices);
  prune("wordquiz.swf", run.hasWordQuiz);
  prune("sequence.swf", run.hasSequence);
  CheckGameMovies(run);
}

// Every learning-game slide has the movie that plays its game in the
// published player folder, and that movie reads as one: a game slide the
// player cannot show ends the run, naming the slide.
void CheckGameMovies(Run& run) {
  const fs::path player = run.staging / "player";
  std::string broken;
  int count = 0;
  try {
    ppt::Slides& slides = run.presentation->Slides();
    for (int i = 1; i <= slides.Count(); ++i) {
      ppt::Slide& slide = *slides.Item(i);
      if (ppt::GetTag(slide, plx::names::tag::kOverride) != "INTERACTION") continue;
      const std::string type(plx::Trim(ppt::GetTag(slide, plx::names::tag::kInteractionType)));
      const std::string kind = plx::ToLowerAscii(type);
      const char* movie = kind == "choices"     ? "multiplechoice.swf"
                          : kind == "word quiz" ? "wordquiz.swf"
                          : kind == "sequence"  ? "sequence.swf"
                                                : nullptr;
      std::string why;
      if (!movie) {
        why = "its game type \"" + type + "\" has no game movie";
      } else if (const std::string refused = FlashMovieRefusal(player / movie); !refused.empty()) {
        why = "its game movie " + std::string(movie) + " cannot be used: " + refused;
      }
      if (why.empty()) continue;
      if (count++ == 0) broken = "slide " + std::to_string(i) + ": " + why;
    }
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: game slides not checked: " + std::string(e.what()));
  }
  if (count > 1) broken += " (and " + std::to_string(count - 1) + " more game slides)";
  if (!broken.empty()) run.Fail("the learning game of " + broken);
}

void FillLmsPage(Run& run) {
  const fs::path page = run.staging / "index_lms.html";
  std::error_code ec;
  if (fs::is_regular_file(page, ec)) {
    std::string text = ReadPage(page);
    // The title is escaped for the page: no markup of the author's reaches it.
    ReplaceIn(text, "_TITLE_", PageTitle(run));
    ReplaceIn(text, "__PRESENTATIONID__", run.presentationId);
    int scale = -1;
    try {
      if (run.templ) scale = run.templ->ScaleBrowser();
    } catch (const std::exception&) {
    }
    ReplaceIn(text, "__SCROLLING__", scale == 0 ? "no" : "yes");
    WritePage(run, page, text, plx::TextEncoding::Ansi);
  }
  run.DoEvents();
}

namespace {

fs::path LogoFile(const Run& run) {
  return fs::path(plx::ToPosixSeparators(std::string(plx::Trim(run.args.Logo))));
}

bool IsMovieLogo(const fs::path& file) {
  return plx::ToLowerAscii(file.extension().string()) == ".swf";
}

// Why the logo file cannot be used ("" when it can): a FIFO or device would
// block the run; a movie must carry a movie's signature (the check the
// Options dialog makes of a logo); a picture must read as one.
std::string LogoRefusal(Run& run, const fs::path& file) {
  if (!plx::OpenRegularFile(file)) return "is not a regular file";
  if (IsMovieLogo(file)) {
    const std::string why = tsy::FlashMovieRefusal(file);
    return why.empty() ? std::string() : "cannot be used: " + why;
  }
  return run.form.MeasureLogo(file) ? std::string() : "is not a picture";
}

}  // namespace

void CheckLogo(Run& run) {
  if (run.args.Logo.empty() || plx::Trim(run.args.Logo).empty()) return;
  const fs::path file = LogoFile(run);
  std::error_code ec;
  if (!fs::exists(file, ec)) return;  // the project's stored logo movie stands in
  if (const std::string why = LogoRefusal(run, file); !why.empty())
    run.Fail("the logo " + file.string() + " " + why);
}

void PlaceLogo(Run& run) {
  const std::string logo(plx::Trim(run.args.Logo));
  if (logo.empty()) return;
  const fs::path project = GetBasePath(run.presentation.get());
  const fs::path cached = project / "objects" / "logos" / "logopanel.swf";
  const fs::path target = run.staging / "player" / "logopanel.swf";
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  const fs::path file = LogoFile(run);
  if (!fs::exists(file, ec)) {
    if (!fs::is_regular_file(cached, ec)) return;
    fs::copy_file(cached, target, fs::copy_options::overwrite_existing, ec);
  } else if (const std::string why = LogoRefusal(run, file); !why.empty()) {
    run.Fail("the logo " + file.string() + " " + why);
  } else if (IsMovieLogo(file)) {
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
  } else {
    const auto size = run.form.MeasureLogo(file);
    if (!size) run.Fail("the logo " + file.filename().string() + " is not a picture");
    const size_t before = run.state.failures.size();
    CreateLogoSWF(run.state, *run.presentation, file, *size);
    if (run.state.failures.size() > before) run.Fail("the logo movie was not written");
    fs::create_directories(cached.parent_path(), ec);
    fs::copy_file(target, cached, fs::copy_options::overwrite_existing, ec);
  }
  if (ec) run.Fail("the logo movie could not be copied: " + ec.message());

  cSWFHeader header;
  if (!header.LoadSWF(target.string())) return;
  const long width = plx::CLng(std::fabs(header.FrameRight() / 20.0));
  const long height = plx::CLng(std::fabs(header.FrameBottom() / 20.0));
  std::string& text = run.templateText;
  const size_t open = text.find("<logopanel>");
  const size_t close = text.find("</logopanel>");
  if (open == std::string::npos || close == std::string::npos || close < open) return;
  const std::string inner = text.substr(open, close - open);
  const size_t e = inner.find("<enabled>");
  const size_t h = inner.find("<height>");
  std::string kept =
      e == std::string::npos
          ? std::string()
          : inner.substr(e + 9, h == std::string::npos ? std::string::npos : h - e - 9);
  // A template that has the width before the height: the new size is the only one.
  for (size_t w; (w = kept.find("<width>")) != std::string::npos;) {
    const size_t end = kept.find("</width>", w);
    kept.erase(w, end == std::string::npos ? std::string::npos : end + 8 - w);
  }
  const std::string panel = "<logopanel><enabled>" + kept + "<height>" + std::to_string(height) +
                            "</height><width>" + std::to_string(width) + "</width></logopanel>";
  text = text.substr(0, open) + panel + text.substr(close + 12);
  WritePage(run, TemplateFile(run), text, plx::TextEncoding::Utf16LE);
}

}  // namespace tsy
