// A normal slide's entry in presentation.xml, one line per element:
//
//   <Slide id="S">                          S = SlideIndex
//   <Filename>slideS.swf</Filename>
//   <BackgroundFile>bgsm1.swf</BackgroundFile>   empty when the movie carries its own background
//   <Title><![CDATA[…]]></Title>           navigation title
//   <SlideText><![CDATA[…]]></SlideText>   all text; <SlideText></SlideText> when blank
//   <Notes><![CDATA[…]]></Notes>           <Notes></Notes> without a notes body
//   <SlideTime>5</SlideTime>               duration, halves to even
//   <waitforuser>false</waitforuser>       TESSALY_SLIDE_PAUSE "1"
//   <Hidden>false</Hidden>                 TESSALY_HIDE_SLIDE "1"
//   <DisplayMode>1</DisplayMode>           TESSALY_VIEW_MODE "0"/"1"/"2" → 1/2/3, else empty
//   <level>0</level>                       TESSALY_NAV_LEVEL − 1 (empty: 0)
//   <PlayListId>-1</PlayListId>            TESSALY_PLAYLIST_ID (empty: -1)
//   <Presenter>…</Presenter>               only with slide-level presenters
//   … the movie is written …
//   <webobjects>…</webobjects>             by the presentation export
//   <framerate>30</framerate>
//   </Slide>
//
// Every line comes through the one presentation.xml text helper
// (engine/support/xml_text.h): characters XML forbids are dropped and "]]>"
// is split, so the entry is well-formed whatever the author typed. Each line
// is its own guarded step: a value that cannot be read leaves its line empty
// or out, and the element stays well nested.
#pragma once

#include <string>

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// How the slide shows its master, read once per slide: a movie with its own
// background picture names no background movie, and the other way round.
struct MasterUse {
  bool FollowMasterBackground = true;
  bool DisplayMasterShapes = true;
  // The slide movie carries its own background picture.
  bool OwnBackground() const { return !FollowMasterBackground || !DisplayMasterShapes; }
};

// The tag-driven lines 8 to 12 of a slide's entry.
std::string WaitForUserLine(std::string_view pauseTag);
std::string HiddenLine(std::string_view hideTag);
std::string DisplayModeLine(std::string_view viewModeTag);
std::string LevelLine(std::string_view navLevelTag);
std::string PlayListLine(std::string_view playlistTag);

// The slide-level presenter block (<Presenter> … </Presenter>) of the slide's
// TESSALY_SLIDE_PRESENTER_GUID, with its photo movie and the card copied into
// the project folder; also the block of game and quiz entries.
void AddPresenterBlock(PublishState& state, ppt::Slide& slide, SlideTimingAndMasters& core);

// Lines 1 to 13, and the slide's timing: GetTotalTiming gives the duration
// (returned) and the step times, split into ClickTimeList and NextClickList.
float AddSlideEntryHead(PublishState& state, ppt::Slide& slide, long slideIndex,
                        const MasterUse& master, const SlideLoopNeighbours& n);

// The lines after the movie: the slide's web objects, the frame rate, "</Slide>".
void AddSlideEntryTail(PublishState& state, ppt::Slide& slide, PresentationExport& exporter);

}  // namespace tsy
