/*
 * Drives the Library and Options dialog from opening to close, over one model each for logos,
 * presenters, playlists and options. Setup restores the remembered page, prepares the folders and
 * then loads the models; OpenOn can afterwards move to a page and preselect an entry. Ok, Cancel
 * and CloseBox each end the dialog once, guarded by ended_, and share CloseHandling, which stores
 * what the next Setup reads back.
 */
#include "authoring/library/library_options_model.h"

#include <cmath>

#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring::library {

namespace {

narration::playlists::PlaylistsServices PlaylistServices(const LibraryOptionsServices& services) {
  narration::playlists::PlaylistsServices s;
  s.settings = &services.Settings();
  s.prompter = &services.Prompter();
  // The lambda holds its own copy of the services and asks for the presentation at each call, so
  // it follows a change of the active one.
  s.presentation = [services] { return services.ActivePresentation(); };
  return s;
}

}  // namespace

// The models are built from the members, since paths has been moved from by then. That needs
// services_ and paths_ to be declared before them in the class.
LibraryOptionsModel::LibraryOptionsModel(const LibraryOptionsServices& services, LibraryPaths paths)
    : services_(services),
      paths_(std::move(paths)),
      logos_(services_, paths_.logos),
      presenters_(services_, paths_.presenters),
      playlists_(PlaylistServices(services_), paths_.playlists) {}

void LibraryOptionsModel::Setup() {
  // The remembered page; a page above 4 opens page 0.
  const int last = plx::CInt(plx::Val(services_.Option("LastOptionsPage", "0")));
  SwitchPage(last < 0 || last >= kPageCount ? 0 : last);
  std::vector<std::string> unusable;
  const struct {
    const fs::path& folder;
    const char* trace;
  } folders[] = {{paths_.logos, "Options > Logos folder - "},
                 {paths_.presenters, "Options > Presenters folder - "},
                 {paths_.playlists, "Options > Playlists folder - "}};
  for (const auto& f : folders) {
    // An empty path is reported as unusable without trying to make it. Loading continues after the
    // message either way.
    if (f.folder.empty() || !services_.Files().MakeFolder(f.folder))
      unusable.push_back(f.folder.string());
  }
  for (const auto& f : folders) plx::Trace(f.trace + f.folder.string());
  if (!unusable.empty()) {
    std::string text = "These library folders cannot be used:";
    for (const std::string& u : unusable) text += "\n" + u;
    services_.Tell(text);
  }
  playlists_.Setup(services_.Option("LastEditedPlaylist"));
  logos_.Load();
  presenters_.Load();
  presenters_.Select(0);
  presenters_.Click();
  options_.Load(services_);
  logos_.Select(0);
  logos_.Click();
}

void LibraryOptionsModel::SwitchPage(int page) {
  if (page < 0 || page >= kPageCount) return;
  page_ = page;
}

void LibraryOptionsModel::OpenOn(Page page, std::string_view preselect) {
  SwitchPage(page);
  if (page == kPresentersPage) {
    // The click follows only when the preselected entry was found.
    if (presenters_.SelectGuid(preselect)) presenters_.Click();
  } else if (page == kLogosPage) {
    if (logos_.SelectName(preselect)) logos_.Click();
  }
}

void LibraryOptionsModel::Ok() {
  if (ended_) return;
  // Runs before Save so that whatever it settles in the options is included in what is stored.
  options_.FrameRateLeft();
  options_.Save(services_);
  services_.Settings().SaveSetting(plx::names::kApp, plx::names::section::kDynamic, "OptionsState",
                                   "1");
  playlists_.WriteReencodeMarks();
  CloseHandling();
}

void LibraryOptionsModel::Cancel() {
  if (ended_) return;
  // Clearing both choices makes Chosen return an empty text after a cancel, while CloseBox leaves
  // them as they are.
  services_.SaveOption(plx::names::key::kSelectedPresenterGuid, "");
  services_.SaveOption(plx::names::key::kSelectedLogoGuid, "");
  CloseHandling();
}

void LibraryOptionsModel::CloseBox() {
  if (ended_) return;
  CloseHandling();
}

void LibraryOptionsModel::CloseHandling() {
  ended_ = true;
  services_.SaveOption("LastEditedPlaylist", playlists_.ShownName());
  services_.SaveOption("LastOptionsPage", std::to_string(page_));
}

std::string LibraryOptionsModel::Chosen(Page page) const {
  return services_.Option(page == kPresentersPage ? plx::names::key::kSelectedPresenterGuid
                                                  : plx::names::key::kSelectedLogoGuid);
}

}  // namespace authoring::library
