// The presenter card form ("Presenter"): the fields of one card, the photo
// the preview shows for the photo text and the image option, Browse, and the
// checks of OK. The form writes no file.
#pragma once

#include <string>

#include "authoring/library/library_common.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/translation.h"

namespace authoring::library {

// What the presenters page hands the form and reads back.
struct CardFields {
  std::string caption = PLX_TRANSLATE_NOOP("authoring::library::PresenterCardDialog", "Presenter");  // "New Presenter" for a new card
  std::string name, title, email, bio;
  std::string photo;  // a full path, or the bare name of the card's stored photo
  bool keepAspect = true;
  fs::path cache;  // the card's stored photo (edit), empty for a new card
};

class PresenterCardModel {
 public:
  PresenterCardModel(const LibraryOptionsServices& services, CardFields fields);

  // The form's one-line text fields.
  static constexpr plx::ui::TextRule kName{PLX_FIELD("nameEdit", "&Name:")};
  static constexpr plx::ui::TextRule kTitle{PLX_FIELD("titleEdit", "&Title:")};
  static constexpr plx::ui::TextRule kEmail{PLX_FIELD("emailEdit", "&Email:")};

  const CardFields& Fields() const { return fields_; }
  void SetName(std::string text) { fields_.name = kName.Apply(text); }
  void SetTitle(std::string text) { fields_.title = kTitle.Apply(text); }
  void SetEmail(std::string text) { fields_.email = kEmail.Apply(text); }
  void SetBio(std::string text) { fields_.bio = std::move(text); }
  // The photo text changed (typing, Browse or the caller): the preview follows.
  void SetPhoto(std::string text);
  void SelectKeepAspect();
  void SelectStretch();
  // The open-file dialog; a cancelled one keeps the photo text.
  void Browse();

  // The photo file the text stands for; empty for none. A bare name stands
  // for the stored photo when the names match (any case).
  fs::path ResolvePhoto() const;
  const Preview& PreviewState() const { return preview_; }

  // OK: the checks, each told to the author. The field to focus on failure.
  enum class Field { kNone, kName, kTitle, kEmail, kBio, kPhoto };
  Field Ok();

 private:
  void ShowResolved();
  LibraryOptionsServices services_;
  CardFields fields_;
  Preview preview_ = Preview::None(true);
};

}  // namespace authoring::library
