// The dialogs program's public classes: ProgIDs ("PLX7." and the class name)
// and class ids, and the caller value the publish command is checked against.
#pragma once

#include <cstdint>
#include <string_view>

namespace authoring {

struct PublicClass {
  std::string_view progId;
  std::string_view classId;
};

inline constexpr PublicClass kAboutClass{"PLX7.cAbout", "{A8078D07-532D-4C1F-9AC5-C624532E7B01}"};
inline constexpr PublicClass kAttachmentsClass{"PLX7.cAttachments",
                                               "{457E063C-ED1E-47EC-A84B-50B0D944896E}"};
inline constexpr PublicClass kAudioImportClass{"PLX7.cAudioImport",
                                               "{273B304B-C07A-49A2-BA68-1F67AF962CCE}"};
inline constexpr PublicClass kFlashWizClass{"PLX7.cFlashWiz",
                                            "{ED1D0196-5FDD-4144-81E9-581C71B95D8B}"};
inline constexpr PublicClass kOptionsClass{"PLX7.cOptions",
                                           "{9E1BCBE1-1105-459C-9E7A-070B36E85230}"};
inline constexpr PublicClass kPublishClass{"PLX7.cPublish",
                                           "{7EBA7517-B2D4-43AD-818F-997206B102F8}"};
inline constexpr PublicClass kSlidePropertiesClass{"PLX7.cSlideProperties",
                                                   "{B102AB17-6AB7-498F-A5C0-4AD8876B7BBC}"};
inline constexpr PublicClass kTemplateEditorClass{"PLX7.cTemplateEditor",
                                                  "{AC520C9F-BD6B-4089-A000-643F04790FDD}"};
inline constexpr PublicClass kWebObjectWizClass{"PLX7.cWebObjectWiz",
                                                "{79E978FE-A0CB-4DEB-BF0F-610FFEFCA9D2}"};
inline constexpr PublicClass kInteractionsClass{"PLX7.cInteractions",
                                                "{369B25CD-F772-4C91-8106-2125F2C18AE1}"};
inline constexpr PublicClass kExamoraWizClass{"PLX7.cExamoraWiz",
                                              "{FADAC719-1F87-4F2F-A053-38E4A92EFF9A}"};
// Made by the narration module; PromptToEncode creates it by name.
inline constexpr std::string_view kEncodeAudioProgId = "PLX7.cEncodeAudio";

// The value the add-in passes to cPublish.Publish; any other does nothing.
inline constexpr std::int32_t kPublishCallerValue = 0x54535950;  // "TSYP"

}  // namespace authoring
