// Finish of the web object wizard: the placeholder on the current slide (a
// rectangle describing the object, the small "web object.png" picture, or
// both grouped), the web-object tag family headed by OVERRIDE_WO on it,
// TESSALY_SLIDE_PAUSE on the slide, and for a local web folder its copy
// "webobject_slide_<SlideID>" in the project folder.
//
// The new placeholder comes first: when it cannot be made the author is told
// and nothing changes. An edited object is removed once its replacement
// carries the tags. A folder copy replaces the old copy only when complete.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "authoring/wizards/flash_insertion.h"
#include "authoring/wizards/web_object_wizard.h"

namespace authoring::wizards {

struct WebObjectInsertion {
  WebObjectChoice choice;
  ppt::ShapePtr edited;  // the placeholder being edited; nullptr for a new object
};

InsertOutcome InsertWebObject(const WizardServices& services, const WebObjectInsertion& insertion);

// The placeholder's size in points for the choice.
std::pair<double, double> WebObjectSize(const WebObjectChoice& choice);

// The shape tags of a web object in the order they are written.
std::vector<std::pair<std::string, std::string>> WebObjectTags(const WebObjectChoice& choice);

}  // namespace authoring::wizards
