// cPresets ("TsyPPTConvXP.cPresets"): the eleven built-in colour schemes, one
// method each, each answering the whole colour-scheme text. The texts are
// fixed; nothing is read from disk or the settings.
//
// The class registry has no late binding: callers that hold a method's name
// use Scheme(name), and the dialogs list the schemes from Schemes().
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/com.h"

namespace tsy {

class cPresets : public plx::ComObject {
 public:
  std::string GetDefaultScheme() const;
  std::string GetBlueDeepScheme() const;
  std::string GetBlueLightScheme() const;
  std::string GetCharcoalScheme() const;
  std::string GetCreamyScheme() const;
  std::string GetGreenPharmaScheme() const;
  std::string GetGreenScifiScheme() const;
  std::string GetGunshipGreyScheme() const;
  std::string GetMochaBeanScheme() const;
  std::string GetRedDawgScheme() const;
  std::string GetSouthWesternScheme() const;

  // The scheme of the method of that name (exact spelling); nullopt for none.
  std::optional<std::string> Scheme(std::string_view methodName) const;

  struct Entry {
    std::string_view method;     // "GetBlueDeepScheme"
    std::string_view listEntry;  // "Blue deep"
  };
  // The eleven schemes in the order of the methods.
  static std::span<const Entry> Schemes();

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cPresets";
  static constexpr std::string_view kClsid = "{5B83E0C6-1F2A-4D97-B6E4-0C9A7F31D258}";
};

}  // namespace tsy
