/*
 * Chooses between title master and slide master for one slide, once as an object and once as a
 * movie name. Both functions must keep to the same rule, and the names must match those that
 * DesignMasters builds in master_movie.cpp, or the player would ask for a movie that was not
 * written.
 */
#include "engine/slidemovie/master_lookup.h"

#include "engine/support/trace_log.h"

namespace tsy {

namespace {

bool IsDesignVersion(const ppt::Slide& slide) {
  const ppt::Application* app = slide.Owner().Parent();
  // A presentation without an application object is treated like one from before version 10.
  return app && app->MajorVersion() >= 10;
}

bool HasTitleLayout(const ppt::Slide& slide) {
  try {
    return slide.Layout() == ppt::ppLayoutTitle;
  } catch (const ppt::ComError&) {
    return false;
  }
}

}  // namespace

std::shared_ptr<ppt::Master> GetMasterObject(ppt::Slide& slide) {
  if (gTraceToFile) WriteTraceLog("GetMasterObject: Entry.", false);
  std::shared_ptr<ppt::Master> master;
  try {
    if (IsDesignVersion(slide)) {
      const auto design = slide.Owner().Designs(slide.Design()->Index());
      // The layout is asked for only when a title master exists. HasTitleLayout absorbs its own
      // error, so an unreadable layout gives the slide master instead of reaching the catch below.
      master = design->HasTitleMaster() && HasTitleLayout(slide) ? design->TitleMaster()
                                                                 : design->SlideMaster();
    } else {
      ppt::Presentation& p = slide.Owner();
      master = p.HasTitleMaster() && HasTitleLayout(slide) ? p.TitleMaster() : p.SlideMaster();
    }
  } catch (const ppt::ComError&) {
    master.reset();
  }
  if (gTraceToFile) WriteTraceLog("GetMasterObject: Exit.", false);
  return master;
}

std::string GetBackgroundSWFName(ppt::Slide& slide) {
  if (IsDesignVersion(slide)) {
    const int d = slide.Design()->Index();
    // The layout is read directly here, not through HasTitleLayout, so its error goes on to the
    // caller.
    const bool title =
        slide.Owner().Designs(d)->HasTitleMaster() && slide.Layout() == ppt::ppLayoutTitle;
    return (title ? "bgtm" : "bgsm") + std::to_string(d) + ".swf";
  }
  const bool title = slide.Owner().HasTitleMaster() && slide.Layout() == ppt::ppLayoutTitle;
  return title ? "bgtm1.swf" : "bgsm1.swf";
}

}  // namespace tsy
