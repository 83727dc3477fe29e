#include "authoring/core/classes/public_classes.h"

#include <charconv>
#include <functional>
#include <optional>
#include <vector>

#include "authoring/core/active_document.h"
#include "authoring/type_library.h"
#include "engine/support/narration_tracks.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring {

namespace {

template <typename T>
plx::ClassRegistrar Register(const PublicClass& c) {
  return plx::ClassRegistrar{c.progId, c.classId, [] { return std::make_shared<T>(); }};
}

plx::ClassRegistrar registrars[] = {
    Register<cAbout>(kAboutClass),
    Register<cAttachments>(kAttachmentsClass),
    Register<cAudioImport>(kAudioImportClass),
    Register<cFlashWiz>(kFlashWizClass),
    Register<cOptions>(kOptionsClass),
    Register<cPublish>(kPublishClass),
    Register<cSlideProperties>(kSlidePropertiesClass),
    Register<cTemplateEditor>(kTemplateEditorClass),
    Register<cWebObjectWiz>(kWebObjectWizClass),
    Register<cInteractions>(kInteractionsClass),
    Register<cExamoraWiz>(kExamoraWizClass),
};

// How a Show method differs from the common steps.
struct ShowSteps {
  std::string_view dialog;
  bool refreshAddIn = true;
  bool ensureLibrary = false;
  std::string_view locationTrace = "Adding Location - ";
};

// The common steps: the add-in folder refreshed, the library made writable
// where asked, the location traced, the globals set, the dialog shown, the
// main window activated.
plx::HRESULT Show(const ShowSteps& steps, const std::function<void(Host&)>& setGlobals = {}) {
  Host& host = DefaultHost();
  if (steps.refreshAddIn) host.gAddinFolder = host.Library().AddInFolder();
  if (steps.ensureLibrary) host.Library().EnsureWritableLibrary();
  if (!steps.locationTrace.empty())
    plx::Trace(std::string(steps.locationTrace) + host.gAddinFolder.string());
  if (setGlobals) setGlobals(host);
  const bool shown = host.OpenDialog(steps.dialog);
  host.ActivateWindow();
  return shown ? plx::S_OK : plx::E_FAIL;
}

std::string Option(Host& host, std::string_view key, std::string_view fallback) {
  return host.Settings().GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
}

// A whole number, or nullopt for anything else ("", "abc", "2.5").
std::optional<int> WholeNumber(std::string_view text) {
  text = plx::Trim(text);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Some slide has a narration track (its own, or the one of the slide it was
// copied from).
bool HasNarration(ppt::Presentation& p, const std::string& audioPath) {
  if (audioPath.empty()) return false;
  try {
    for (const ppt::SlidePtr& slide : p.Slides().list()) {
      std::vector<std::int64_t> ids = {slide->SlideID()};
      if (const auto copied = tsy::AudioIdNumber(GetTag(*slide, tsy::kAudioIdTag)))
        ids.push_back(*copied);
      for (const std::int64_t id : ids)
        for (const std::string_view extension : {"wav", "mp3"})
          if (tsy::FindTrack(audioPath, id, extension)) return true;
    }
  } catch (const std::exception& e) {
    plx::Trace("PromptToEncode: " + std::string(e.what()));
  }
  return false;
}

// The encode run, after the decode run when decodeFirst (one window for both).
plx::HRESULT EncodeNarration(const std::string& audioPath, bool decodeFirst) {
  std::shared_ptr<IEncodeAudio> encoder;
  if (const plx::HRESULT hr = plx::CreateObject(kEncodeAudioProgId, encoder); plx::FAILED(hr))
    return hr;
  return decodeFirst ? encoder->ShowAudioReencodeStatus(audioPath)
                     : encoder->ShowAudioEncodeStatus(audioPath, true);
}

}  // namespace

plx::HRESULT cAbout::ShowAboutDialog(const std::string& versionString) {
  return Show({.dialog = dialog::kAbout, .refreshAddIn = false, .locationTrace = ""},
              [&](Host& h) { h.gVersionText = versionString; });
}

plx::HRESULT cAttachments::ShowAttachmentsDialog(const std::string& smallHeader) {
  return Show({.dialog = dialog::kAttachments}, [&](Host& h) { h.gSmallHeader = smallHeader; });
}

plx::HRESULT cAudioImport::ShowAudioImportWiz(const std::string& header,
                                              const std::string& narrationPath) {
  return Show({.dialog = dialog::kAudioImport, .locationTrace = "Addin Location - "}, [&](Host& h) {
    h.gHeader = header;
    h.gNarrationPath = narrationPath;
  });
}

plx::HRESULT cFlashWiz::ShowFlashWizard(const std::string& smallHeader, bool editMode) {
  return Show({.dialog = dialog::kFlashWizard}, [&](Host& h) {
    h.gSmallHeader = smallHeader;
    h.gWizardEditMode = editMode;
  });
}

plx::HRESULT cWebObjectWiz::ShowWebObjectWizard(const std::string& smallHeader, bool editMode) {
  return Show({.dialog = dialog::kWebObjectWizard}, [&](Host& h) {
    h.gSmallHeader = smallHeader;
    h.gWizardEditMode = editMode;
  });
}

plx::HRESULT cOptions::ShowOptions() {
  return Show({.dialog = dialog::kOptions, .ensureLibrary = true});
}

plx::HRESULT cTemplateEditor::ShowTemplateEditor() {
  Host& host = DefaultHost();
  auto mark = [&](std::string_view v) {
    host.Settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, "PTBClass", v);
  };
  const plx::HRESULT hr =
      Show({.dialog = dialog::kTemplateEditor, .ensureLibrary = true}, [&](Host&) { mark("1"); });
  mark("0");
  return hr;
}

plx::HRESULT cSlideProperties::ShowSlideProperties(const std::string& duration) {
  return Show({.dialog = dialog::kSlideProperties}, [&](Host& h) {
    plx::Trace("Total Duration: " + duration);
    h.gTotalDuration = "Total Duration: " + duration;
  });
}

plx::HRESULT cInteractions::ShowInteraction(const std::string& header,
                                            const std::string& smallHeader) {
  return Show({.dialog = dialog::kInteractions}, [&](Host& h) {
    h.gHeader = header;
    h.gSmallHeader = smallHeader;
  });
}

plx::HRESULT cExamoraWiz::ShowExamoraWizard(const std::string& smallHeader) {
  return Show({.dialog = dialog::kQuizWizard}, [&](Host& h) { h.gSmallHeader = smallHeader; });
}

plx::HRESULT cPublish::Publish(std::int32_t index) {
  plx::Trace("Publish: Class initialized.");
  if (index != kPublishCallerValue) return plx::S_OK;
  plx::Trace("Publish: Loading publish form...");
  Host& host = DefaultHost();
  host.Library().EnsureWritableLibrary();
  const bool shown = host.OpenDialog(dialog::kPublish);
  plx::Trace("Publish: Unloading publish form...");
  return shown ? plx::S_OK : plx::E_FAIL;
}

plx::HRESULT cPublish::PromptToEncode(const std::string& audioPath, ppt::Presentation& p) {
  Host& host = DefaultHost();
  plx::Trace("PromptToEncode: " + audioPath);
  ppt::Application* app = p.Parent();
  if (!app) return plx::E_FAIL;
  const std::string base = GetPresentationBaseName(*app, &p);
  plx::Trace("PromptToEncode: " + base);
  if (base.empty()) return plx::S_OK;
  // A deck without narration has nothing to encode: nothing is asked or written.
  if (!HasNarration(p, audioPath)) {
    plx::Trace("PromptToEncode: no narration");
    return plx::S_OK;
  }

  const int type = WholeNumber(Option(host, plx::names::key::kDeliveryType, "1")).value_or(1) - 1;
  const int rate = WholeNumber(Option(host, plx::names::key::kBitRate, "1")).value_or(1);
  // A type never stored, or not a number, counts as a different type.
  const std::optional<int> storedType = WholeNumber(GetTag(p, "TSY_ENCODE_TYPE"));
  bool encode = true;
  if (storedType == type)
    encode = type == 2 && WholeNumber(GetTag(p, "TSY_ENCODE_INDEX")).value_or(0) != rate;
  // The narration is encoded as the delivery asks: nothing to ask or do.
  if (!encode) return plx::S_OK;

  // Without every WAV master the encode would mix old and new tracks: the
  // decode comes first, in the same window.
  const bool decodeFirst = GetTag(p, plx::names::tag::kAudioDecoded).empty();
  if (decodeFirst) {
    plx::MessageBoxRequest r;
    r.text = "Do you wish to re-encode the narration for this presentation?";
    r.buttons = plx::MessageButtons::YesNo;
    r.icon = plx::MessageIcon::Question;
    r.caption = std::string(plx::names::kMessageTitle);
    if (host.Prompter().MessageBox(r).button != plx::MessageResult::Yes) return plx::S_OK;
  }
  // The encoding is recorded only when every slide was decoded and encoded
  // (S_FALSE: some slide failed, and the author was told which).
  if (const plx::HRESULT hr = EncodeNarration(audioPath, decodeFirst); hr != plx::S_OK) return hr;
  SetTag(p, "TSY_ENCODE_TYPE", std::to_string(type));
  SetTag(p, "TSY_ENCODE_INDEX", std::to_string(rate));
  try {
    p.Save();
  } catch (const std::exception& e) {
    plx::Trace("PromptToEncode: the presentation was not saved: " + std::string(e.what()));
    return plx::E_FAIL;
  }
  return plx::S_OK;
}

}  // namespace authoring
