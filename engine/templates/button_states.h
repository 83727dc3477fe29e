// TemplateButtonStates ("TsyPPTConvXP.TemplateButtonStates"): the publish's
// reader of a player template. It answers which panels, modules, display
// modes and tabs the template switches on, how the browser window is sized
// and scaled, whether the presentation opens in a window of its own, and the
// player page's background colour. Loading never fails: what the text lacks
// takes its default, and the logo flag and the three module flags keep their
// earlier values when the text lacks their source. Nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/com.h"

namespace tsy {

class TemplateButtonStates : public plx::ComObject {
 public:
  // Reads the file (a missing, unreadable or oversized file reads as empty
  // text) and parses it.
  void LoadPlayerTemplate(const std::filesystem::path& Template);
  void LoadPlayerTemplateXML(std::string_view TemplateXML);
  // Parses the text held again.
  void ParsePlayerTemplate();

  // The page colour: never empty, without "0x": hexadecimal digits, with at
  // most one leading "#". A stored colour of another form reads "6c6c6c".
  std::string GetTemplateBGColor();
  std::int16_t SizeBrowser() const { return size_; }
  std::int16_t ScaleBrowser() const { return scale_; }
  bool AllowResize() const { return allowResize_; }
  bool NoControls() const { return noControls_; }
  bool LaunchNewWindow() const { return launchNewWindow_; }

  bool IsLogoEnabled() const { return logo_; }
  bool IsInfoPanelEnabled() const { return info_; }
  bool IsOutlinePanelEnabled() const { return outline_; }
  bool IsBookmarkPanelEnabled() const { return bookmark_; }
  bool IsAttachmentsPanelEnabled() const { return attachments_; }
  bool IsSendLinkPanelEnabled() const { return sendLink_; }
  bool IsDisplayMode1Enabled() const { return mode1_; }
  bool IsDisplayMode2Enabled() const { return mode2_; }
  bool IsDisplayMode3Enabled() const { return mode3_; }

  // Read-write properties; the five set by the caller are never loaded.
  bool EnableSeekbarController = false;
  bool EnablePlayPauseAdvanceController = false;
  bool EnableAudioController = false;
  std::int16_t StartingTab = 0;
  bool EnableSearchTab = false;
  bool EnableThumbnailsTab = false;
  bool EnableOutlineTab = false;
  bool HideSlideNumbers = false;
  bool EnableSlideNotesAutoOpen = false;
  bool EnableShortcuts = false;

  static constexpr std::string_view kProgId = "TsyPPTConvXP.TemplateButtonStates";
  static constexpr std::string_view kClsid = "{2F6B1C84-93E7-4A5D-8C21-6E0B4F9A7D35}";

 private:
  void ParseModules();
  void ParseBrowserSettings();

  std::string text_;
  std::string color_;
  std::int16_t size_ = 0;
  std::int16_t scale_ = 0;
  bool allowResize_ = false;
  bool noControls_ = false;
  bool launchNewWindow_ = false;
  bool logo_ = false;
  bool info_ = false;
  bool outline_ = false;
  bool bookmark_ = false;
  bool attachments_ = false;
  bool sendLink_ = false;
  bool mode1_ = false;
  bool mode2_ = false;
  bool mode3_ = false;
};

}  // namespace tsy
