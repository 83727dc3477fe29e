// cPPTConversion: the engine's public class for publishing
// ("TsyPPTConvXP.cPPTConversion"). The Publish dialog creates one per
// publish, hands it the Application with SetPPTInstance and calls
// ConversionProcess once; the run raises AbortConversion at its abort points
// and stops when a listener sets Cancel.
//
// AutomationSecurity: SetPPTInstance sets it to 1 and remembers the value it
// found; the run gives that value back at its end, on every path (not the 1
// that SetPPTInstance itself set).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/publish/conversion.h"
#include "platform/com/com.h"
#include "platform/com/events.h"
#include "platform/ppt/ppt.h"

namespace tsy {

class ConversionEvents {
 public:
  virtual ~ConversionEvents() = default;
  virtual void AbortConversion(bool& Cancel) = 0;
};

class cPPTConversion : public plx::ComObject {
 public:
  void SetPPTInstance(const std::shared_ptr<ppt::Application>& App);
  // The dialog whose progress controls CreateSWFThumbnails shows; the run
  // takes them from the dialog it is handed.
  void InitializeProgressObjects(PublishForm* PublishForm);
  // The slide thumbnails of oPres into the publish's movie folder (Large is
  // not used).
  void CreateSWFThumbnails(ppt::Presentation& oPres, bool Large = false);
  // The run; the outcome is kept for LastOutcome.
  void ConversionProcess(ConversionArguments& Arguments, PublishForm* PublishForm);

  plx::EventSource<ConversionEvents>& Events() { return events_; }
  // What became of the last ConversionProcess (a wrong caller value leaves
  // accepted false).
  const ConversionOutcome& LastOutcome() const { return outcome_; }
  // The services of the run (defaults unless set).
  void SetServices(ConversionServices services) { services_ = std::move(services); }
  const std::string& LaunchFile() const { return launchFile_; }

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cPPTConversion";
  static constexpr std::string_view kClsid = "{6C0B8F3E-2D4A-4E55-9B71-3A5D0E9C4F12}";

 private:
  plx::EventSource<ConversionEvents> events_;
  bool CancelRequested = false;  // never cleared, as the class promises
  std::string launchFile_;
  std::weak_ptr<ppt::Application> handedOver_;
  int securityFound_ = 0;
  PublishForm* progressForm_ = nullptr;
  ConversionServices services_;
  ConversionOutcome outcome_;
};

}  // namespace tsy
