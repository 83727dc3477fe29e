// Hand-written packages for tests, the fuzz seeds and the benchmark: a minimal
// presentation whose parts a test replaces or leaves out, and packages made
// from it that show one matter each (notes, frames, media, preset geometry, a
// layout without its master).
#pragma once

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>

#include "platform/ppt/render.h"

namespace pptx::testing {

// Starts with a space so that it can follow an element name directly, as in "<p:sld" + kNs + ">".
// The shape fragments below use the a, r and p prefixes without declaring them, so a root element
// that holds them has to carry this text.
inline constexpr const char* kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// Ends with a slash, because Rel appends the short type name to it: "slide" gives the full type
// URI of a slide relationship.
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

inline std::string Rels(const std::string& body) {
  // This is the namespace of the package's relationship files. It differs from kRelNs, which is
  // the prefix of the types and the namespace of the r: attributes.
  return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}
// Writes one entry for Rels to wrap. An internal target is resolved against the folder of the part
// that owns the relationships: "../media/image1.png" named by a slide in ppt/slides is
// ppt/media/image1.png. With external set, the target is an address outside the package. Nothing
// is escaped, so the arguments must already be valid XML attribute text.
inline std::string Rel(const std::string& id, const std::string& type, const std::string& target,
                       bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}
// The shape tree's own group takes id 1, so shapes passed in should number from 2. The extra text
// lands after p:cSld, which is where the format expects a slide's timing; MediaParts uses it for
// that.
inline std::string Slide(const std::string& shapes, const std::string& extra = {}) {
  // The std::string is needed at the front because two character pointers cannot be joined with +.
  return std::string("<p:sld") + kNs + "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
         shapes + "</p:spTree></p:cSld>" + extra + "</p:sld>";
}

// One master (with a title and a body placeholder and text styles), one
// layout (title placeholder moved), one theme and one slide.
inline std::map<std::string, std::string> MinimalParts(const std::string& slide_shapes = {}) {
  // Keys are part names without a leading slash, as Zip writes them. The other builders start from
  // this map and then overwrite, add or splice entries, so the ids, paths and tag spellings below
  // are relied on further down.
  std::map<std::string, std::string> p;
  // Only the presentation has an Override; the other XML parts fall under the plain xml Default,
  // so what they are has to be read from the relationship types. The media that later builders add
  // get no entry here. Part names in this file do begin with a slash, unlike the map's keys.
  p["[Content_Types].xml"] =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
      "</Types>";
  // The entry point of the package: its target is relative to the package root, and everything
  // else is reached from the presentation.
  p["_rels/.rels"] = Rels(Rel("rId1", "officeDocument", "ppt/presentation.xml"));
  // Lengths are in EMU, 12700 to a point, so the slide is 9144000 / 12700 = 720 by 540 points and
  // the notes page 540 by 720. Font sizes are in hundredths of a point: 1400 is 14 points. The
  // r:id values must match the relationships below, and later builders look for the closing
  // sldIdLst tag to add slides.
  p["ppt/presentation.xml"] = std::string("<p:presentation") + kNs +
      "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
      "<p:sldIdLst><p:sldId id=\"300\" r:id=\"rId2\"/></p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
      "<p:notesSz cx=\"6858000\" cy=\"9144000\"/><p:defaultTextStyle><a:lvl1pPr><a:defRPr sz=\"1400\"/></a:lvl1pPr></p:defaultTextStyle></p:presentation>";
  p["ppt/_rels/presentation.xml.rels"] = Rels(Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
                                              Rel("rId2", "slide", "slides/slide1.xml"));
  // The background goes through two lookups: accent1 in clrMap, then accent1 in the theme, giving
  // 4F81BD. The title's tx2 maps to dk2, 1F497D, and its +mj-lt typeface is the theme's major
  // font, Georgia. The title box is 648 by 90 points at (36, 21.625). Level 1 body text has a
  // margin of 27 points and an indent of -27, so the bullet hangs at the left edge of the text
  // area.
  p["ppt/slideMasters/slideMaster1.xml"] = std::string("<p:sldMaster") + kNs +
      "><p:cSld name=\"Plain\"><p:bg><p:bgPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></p:bgPr></p:bg><p:spTree>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title Placeholder 1\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr><a:xfrm><a:off x=\"457200\" y=\"274638\"/><a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm></p:spPr></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Text Placeholder 2\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr><a:xfrm><a:off x=\"457200\" y=\"1600200\"/><a:ext cx=\"8229600\" cy=\"4525963\"/></a:xfrm></p:spPr></p:sp>"
      "</p:spTree></p:cSld>"
      "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
      "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"4400\"><a:solidFill><a:schemeClr val=\"tx2\"/></a:solidFill><a:latin typeface=\"+mj-lt\"/></a:defRPr></a:lvl1pPr></p:titleStyle>"
      "<p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/><a:defRPr sz=\"3200\"/></a:lvl1pPr>"
      "<a:lvl2pPr marL=\"742950\" indent=\"-285750\"><a:buChar char=\"&#8211;\"/><a:defRPr sz=\"2800\"/></a:lvl2pPr></p:bodyStyle>"
      "<p:otherStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr></p:otherStyle></p:txStyles></p:sldMaster>";
  // Ids are local to the part that owns them: rId1 is a layout here but the master in the
  // presentation's relationships.
  p["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                                                            Rel("rId2", "theme", "../theme/theme1.xml"));
  // The layout's title is a ctrTitle while the master's is a title, so finding the master's
  // counterpart means treating the two types as related. Its own box, 612 by 115.75 points at (54,
  // 167.75), takes the place of the master's.
  p["ppt/slideLayouts/slideLayout1.xml"] = std::string("<p:sldLayout") + kNs +
      " type=\"title\"><p:cSld name=\"Title Slide\"><p:spTree>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"ctrTitle\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr><a:xfrm><a:off x=\"685800\" y=\"2130425\"/><a:ext cx=\"7772400\" cy=\"1470025\"/></a:xfrm></p:spPr></p:sp>"
      "</p:spTree></p:cSld></p:sldLayout>";
  // The layout points back at the master that lists it. A slide's inheritance runs along these
  // links: slide, layout, master, theme.
  p["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = Rels(Rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"));
  // The major and minor fonts differ, and so do the six accents, so a lookup that picks the wrong
  // slot gives a visibly different result. The system colours carry their last known values, black
  // and white, for readers that have no window colours to ask.
  p["ppt/theme/theme1.xml"] =
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Plain\"><a:themeElements>"
      "<a:clrScheme name=\"Plain\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
      "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
      "<a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
      "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
      "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
      "<a:fontScheme name=\"Plain\"><a:majorFont><a:latin typeface=\"Georgia\"/></a:majorFont><a:minorFont><a:latin typeface=\"Verdana\"/></a:minorFont></a:fontScheme>"
      "</a:themeElements></a:theme>";
  p["ppt/slides/slide1.xml"] = Slide(slide_shapes);
  // Builders that add pictures, notes or sounds replace this whole entry instead of appending to
  // it, so they have to repeat rId1 or the slide would lose its layout.
  p["ppt/slides/_rels/slide1.xml.rels"] = Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"));
  return p;
}

// A shape element of any kind: p:sp, p:pic, p:cxnSp, p:graphicFrame.
inline std::string ShapeEl(const char* kind, int id, const std::string& name, const std::string& nv_extra,
                           const std::string& body) {
  // The non-visual property elements carry the kind in their names: "pic" gives p:nvPicPr and
  // p:cNvPicPr. Any kind other than sp, pic and cxnSp falls through to GraphicFrame.
  const std::string k = kind, nv = k == "sp" ? "Sp" : k == "pic" ? "Pic" : k == "cxnSp" ? "CxnSp" : "GraphicFrame";
  // nv_extra goes inside p:nvPr, the place for a placeholder mark or an audio link. The body
  // follows the non-visual block, as the format's element order requires.
  return "<p:" + k + "><p:nv" + nv + "Pr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\"/><p:cNv" + nv +
         "Pr/><p:nvPr>" + nv_extra + "</p:nvPr></p:nv" + nv + "Pr>" + body + "</p:" + k + ">";
}
// Positions and sizes are in EMU. The attrs text is put right after the tag name, so it must begin
// with a space when it is given.
inline std::string Xfrm(long long x, long long y, long long cx, long long cy, const std::string& attrs = {}) {
  return "<a:xfrm" + attrs + "><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
         std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}
// A picture element 200 x 100 points at (x, 100 points): blip is the
// blipFill's content.
inline std::string Pic(int id, const std::string& name, const std::string& nv_extra, const std::string& blip,
                       long long x = 1270000) {
  // x is in EMU as well, and its default of 1270000 is 100 points. An empty blip string leaves an
  // empty p:blipFill, and a crop or stretch can be passed in the same string after the a:blip
  // element.
  return ShapeEl("pic", id, name, nv_extra,
                 "<p:blipFill>" + blip + "</p:blipFill><p:spPr>" + Xfrm(x, 1270000, 2540000, 1270000) +
                     "<a:prstGeom prst=\"rect\"/></p:spPr>");
}
// A graphic frame holding graphic data of that URI.
inline std::string Frame(int id, const std::string& name, const std::string& nv_extra, const std::string& uri,
                         const std::string& data) {
  // Spelled out instead of using ShapeEl with Xfrm because a graphic frame's box is a p:xfrm,
  // while Xfrm writes an a:xfrm. The box is fixed at 100 by 100 points in the slide's top left
  // corner, so several frames on one slide overlap.
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><p:cNvGraphicFramePr/><p:nvPr>" + nv_extra + "</p:nvPr></p:nvGraphicFramePr>"
         "<p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></p:xfrm><a:graphic><a:graphicData uri=\"" +
         uri + "\">" + data + "</a:graphicData></a:graphic></p:graphicFrame>";
}

// A picture of two pixels, red then blue.
inline std::string TwoPixelPng() { return ppt::EncodePng(ppt::Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}}); }

// Slide 1 with a notes page whose placeholders give no boxes (the notes
// master does) and a notes master with a notes text style.
inline std::map<std::string, std::string> NotesParts() {
  auto p = MinimalParts();
  // The slide image box is 360 by 270 points, the same 4:3 shape as the 720 by 540 slide. The
  // notes box is 432 by 324 points at (54, 342). The notes master has a colour map and text style
  // of its own; its level 1 text is 12 points.
  p["ppt/notesMasters/notesMaster1.xml"] = std::string("<p:notesMaster") + kNs + "><p:cSld><p:spTree>" +
      ShapeEl("sp", 2, "Header Placeholder 1", "<p:ph type=\"hdr\" sz=\"quarter\"/>", "<p:spPr>" + Xfrm(0, 0, 2971800, 457200) + "</p:spPr>") +
      ShapeEl("sp", 3, "Slide Image Placeholder 2", "<p:ph type=\"sldImg\" idx=\"2\"/>", "<p:spPr>" + Xfrm(1143000, 685800, 4572000, 3429000) + "</p:spPr>") +
      ShapeEl("sp", 4, "Notes Placeholder 3", "<p:ph type=\"body\" sz=\"quarter\" idx=\"3\"/>", "<p:spPr>" + Xfrm(685800, 4343400, 5486400, 4114800) + "</p:spPr>") +
      "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
      "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
      "<p:notesStyle><a:lvl1pPr><a:defRPr sz=\"1200\"/></a:lvl1pPr></p:notesStyle></p:notesMaster>";
  // Shares the slide master's theme part, so colours and fonts come out the same on both.
  p["ppt/notesMasters/_rels/notesMaster1.xml.rels"] = Rels(Rel("rId1", "theme", "../theme/theme1.xml"));
  // The body here has idx 1 while the notes master's has idx 3, and the slide image has no idx
  // while the master's has 2. The boxes can therefore be found by placeholder type but not by idx.
  // The empty p:spPr is what makes the lookup necessary.
  p["ppt/notesSlides/notesSlide1.xml"] = std::string("<p:notes") + kNs + "><p:cSld><p:spTree>" +
      ShapeEl("sp", 2, "Slide Image 1", "<p:ph type=\"sldImg\"/>", "<p:spPr/>") +
      ShapeEl("sp", 3, "Notes 2", "<p:ph type=\"body\" idx=\"1\"/>",
              "<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>Speak slowly.</a:t></a:r></a:p></p:txBody>") +
      "</p:spTree></p:cSld></p:notes>";
  // The notes master is reached through this entry, as the presentation part is left unchanged.
  // The link back to the slide pairs with the slide's own link to its notes.
  p["ppt/notesSlides/_rels/notesSlide1.xml.rels"] =
      Rels(Rel("rId1", "notesMaster", "../notesMasters/notesMaster1.xml") + Rel("rId2", "slide", "../slides/slide1.xml"));
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + Rel("rId2", "notesSlide", "../notesSlides/notesSlide1.xml"));
  return p;
}

// Pictures, tables, charts, diagrams and objects in and out of placeholders;
// pictures with an empty fill, a link, a broken and an oversized image.
inline std::map<std::string, std::string> FramesParts() {
  // rIdImg is looked up in the relationships of whichever part holds the fragment. The string is
  // used on the slide and on the master, so both must define that id.
  const std::string red = "<a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch>";
  const std::string tbl = "<a:tbl><a:tblGrid><a:gridCol w=\"635000\"/></a:tblGrid><a:tr h=\"635000\"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>c</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl>";
  // The object and the chart reuse rIdImg, whose target is the two-pixel PNG. The package holds no
  // workbook and no chart part, so the frames are told apart by their graphic data URI and
  // content.
  const std::string ole = "<p:oleObj progId=\"Excel.Sheet.12\" r:id=\"rIdImg\"><p:embed/></p:oleObj>";
  const std::string chart = "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdImg\"/>";
  const char* kChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
  const char* kTable = "http://schemas.openxmlformats.org/drawingml/2006/table";
  const char* kOle = "http://schemas.openxmlformats.org/presentationml/2006/ole";
  const char* kDiagram = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
  // Ids 10 to 17 are pictures and 20 to 25 frames. The picture placeholder's idx 13 has no
  // counterpart on layout or master, whereas idx 1 is the master's body, and it is used twice, by
  // shapes 12 and 20. EmptyFill has no a:blip at all, and BareBlip has one that refers to nothing.
  // Picture 11 sits at 400 points; the others share the default position.
  auto p = MinimalParts(
      Pic(10, "Photo", "", red) +
      Pic(11, "PhotoInPicturePlaceholder", "<p:ph type=\"pic\" idx=\"13\"/>", red, 5080000) +
      Pic(12, "PhotoInContentPlaceholder", "<p:ph idx=\"1\"/>", red) +
      Pic(13, "EmptyFill", "", "") +
      Pic(14, "BareBlip", "", "<a:blip/>") +
      Pic(15, "Linked", "", "<a:blip r:link=\"rIdLink\"/>") +
      Pic(16, "Broken", "", "<a:blip r:embed=\"rIdBroken\"/>") +
      Pic(17, "Huge", "", "<a:blip r:embed=\"rIdHuge\"/>") +
      Frame(20, "TableInPlaceholder", "<p:ph idx=\"1\"/>", kTable, tbl) +
      Frame(21, "ChartInPlaceholder", "<p:ph type=\"chart\" idx=\"2\"/>", kChart, chart) +
      Frame(22, "ObjectInPlaceholder", "<p:ph idx=\"3\"/>", kOle, ole) +
      Frame(23, "Chart", "", kChart, chart) +
      Frame(24, "Diagram", "", kDiagram, "") +
      Frame(25, "Object", "", kOle, ole));
  p["ppt/media/image1.png"] = TwoPixelPng();
  // The eight signature bytes are right and the rest is text, so a check of the signature alone
  // accepts the file and the failure comes while decoding.
  p["ppt/media/broken.png"] = "\x89PNG\r\n\x1a\n not a picture after all";
  // A PNG header claiming 100000 x 100000 pixels.
  std::string huge = TwoPixelPng();
  // Width and height are two big-endian 32-bit numbers at offset 16, after the 8-byte signature,
  // the 4-byte chunk length and the "IHDR" tag. 0x000186A0 is 65536 + 34304 + 160 = 100000. The
  // explicit length 8 is needed because the literal starts with a zero byte and would otherwise
  // make an empty string. At four bytes a pixel such an image would take 40 GB, so the size has to
  // be checked before memory is reserved.
  huge.replace(16, 8, std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));
  p["ppt/media/huge.png"] = huge;
  // rIdLink is marked external, so its target is an address and not a part of the package; the
  // other three images are parts under ppt/media.
  p["ppt/slides/_rels/slide1.xml.rels"] = Rels(
      Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + Rel("rIdImg", "image", "../media/image1.png") +
      Rel("rIdLink", "image", "https://example.com/logo.png", true) + Rel("rIdBroken", "image", "../media/broken.png") +
      Rel("rIdHuge", "image", "../media/huge.png"));
  // The layout's background is a picture; the master shows one no slide draws.
  auto& layout = p["ppt/slideLayouts/slideLayout1.xml"];
  // A background has to come before the shape tree inside p:cSld. If the tag were spelled
  // differently in MinimalParts, find would return npos and insert would throw, so a mismatch does
  // not pass unnoticed.
  layout.insert(layout.find("<p:spTree>"), "<p:bg><p:bgPr><a:blipFill><a:blip r:embed=\"rIdImg\"/></a:blipFill><a:effectLst/></p:bgPr></p:bg>");
  // The layout needs an rIdImg of its own, because the slide's relationships do not apply to it.
  p["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = Rels(Rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml") +
                                                          Rel("rIdImg", "image", "../media/image1.png"));
  auto& master = p["ppt/slideMasters/slideMaster1.xml"];
  // Placed last in the master's tree, so it comes after the two placeholders in drawing order.
  master.insert(master.find("</p:spTree>"), Pic(9, "Logo", "", red));
  auto& mrels = p["ppt/slideMasters/_rels/slideMaster1.xml.rels"];
  // Spliced in before the closing tag so that the master's links to its layout and theme stay.
  mrels.insert(mrels.find("</Relationships>"), Rel("rIdImg", "image", "../media/image1.png"));
  return p;
}

// A sound with a play effect, a stop effect and the pause its click toggles.
inline std::map<std::string, std::string> MediaParts() {
  // One effect on the shape spid. It uses two time node ids, id for the effect and id + 1 for the
  // command inside it, so the next free id is id + 2. The duration of 2500 is in milliseconds.
  auto par = [](int id, int preset, const char* node, const std::string& cmd, int spid) {
    return "<p:par><p:cTn id=\"" + std::to_string(id) + "\" presetID=\"" + std::to_string(preset) +
           "\" presetClass=\"mediacall\" presetSubtype=\"0\" fill=\"hold\" nodeType=\"" + node +
           "\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst><p:cmd type=\"call\" cmd=\"" + cmd +
           "\"><p:cBhvr><p:cTn id=\"" + std::to_string(id + 1) + "\" dur=\"2500\" fill=\"hold\"/><p:tgtEl><p:spTgt spid=\"" +
           std::to_string(spid) + "\"/></p:tgtEl></p:cBhvr></p:cmd></p:childTnLst></p:cTn></p:par>";
  };
  // One click step: the outer node waits indefinitely, that is for a click, and the inner one
  // starts its effects at once. It also uses two ids, so group(3, par(5, ...)) covers 3 to 6 and
  // the next group begins at 7.
  auto group = [](int id, const std::string& effects) {
    return "<p:par><p:cTn id=\"" + std::to_string(id) + "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst><p:childTnLst>"
           "<p:par><p:cTn id=\"" + std::to_string(id + 1) + "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst>" +
           effects + "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
  };
  // Shape id 4 is what the timing below targets by spid, so the two must change together. The icon
  // is 24 by 24 points.
  const std::string sound = ShapeEl(
      "pic", 4, "Chime", "<a:audioFile r:link=\"rIdSnd\"/>",
      "<p:blipFill/><p:spPr>" + Xfrm(0, 0, 304800, 304800) + "<a:prstGeom prst=\"rect\"/></p:spPr>");
  // Node ids run from 1 to 16 without a gap or a repeat. In the main sequence the first click
  // plays from 1.5 seconds and the second stops. The interactive sequence, nodes 11 to 15, is
  // started by a click on shape 4 itself and toggles the pause. The p:audio node describes the
  // sound as such, with a volume of 80000, which is 80 percent.
  const std::string timing =
      "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\"><p:childTnLst>"
      "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" nodeType=\"mainSeq\"><p:childTnLst>" +
      group(3, par(5, 1, "clickEffect", "playFrom(1.5)", 4)) + group(7, par(9, 3, "clickEffect", "stop", 4)) +
      "</p:childTnLst></p:cTn></p:seq>"
      "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"11\" restart=\"whenNotActive\" fill=\"hold\" evtFilter=\"cancelBubble\" nodeType=\"interactiveSeq\">"
      "<p:stCondLst><p:cond evt=\"onClick\" delay=\"0\"><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl></p:cond></p:stCondLst><p:childTnLst>" +
      group(12, par(14, 2, "clickEffect", "togglePause", 4)) +
      "</p:childTnLst></p:cTn><p:nextCondLst><p:cond evt=\"onClick\" delay=\"0\"><p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl></p:cond></p:nextCondLst></p:seq>"
      "<p:audio><p:cMediaNode vol=\"80000\"><p:cTn id=\"16\" fill=\"hold\" display=\"0\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst></p:cTn>"
      "<p:tgtEl><p:spTgt spid=\"4\"/></p:tgtEl></p:cMediaNode></p:audio>"
      "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
  auto p = MinimalParts();
  // MinimalParts takes shapes but no timing, so the slide is written again with both.
  p["ppt/slides/slide1.xml"] = Slide(sound, timing);
  // The length is given because the literal contains zero bytes and would otherwise end after five
  // characters. The 16 bytes are the start of a WAV header with no samples, enough to be carried
  // and compared but not to be played.
  p["ppt/media/chime.wav"] = std::string("RIFF\x24\0\0\0WAVEfmt ", 16);
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + Rel("rIdSnd", "audio", "../media/chime.wav"));
  return p;
}

// Preset geometry in the file's forms: elbow connectors of each bent preset,
// wedge and line callouts pointing outside their boxes, arcs and a circular
// arrow, and a cropped picture (the two-pixel image, left half cropped away)
// next to one whose image cannot be read. Each shape is 100 x 50 points, in
// a row of four per 100 points down the slide.
inline std::map<std::string, std::string> GeometryParts() {
  // A black outline 2 points wide, shared by the shapes that add creates.
  const std::string black = "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>";
  int id = 4;
  // Columns are 180 points apart and rows 100, starting at (20, 20). Index 5 is column 1 of row 1,
  // so its box begins at (200, 120). The fourth column ends at 660, inside the 720-point slide.
  auto at = [](int i) { return Xfrm(254000 + (i % 4) * 2286000, 254000 + (i / 4) * 1270000, 1270000, 635000); };
  auto guides = [](const std::string& values) { return "<a:avLst>" + values + "</a:avLst>"; };
  // An adjustment in the file's form, a guide whose formula is a constant: gd("adj1", 25000)
  // writes the formula "val 25000".
  auto gd = [](const char* name, long long v) {
    return std::string("<a:gd name=\"") + name + "\" fmla=\"val " + std::to_string(v) + "\"/>";
  };
  std::string shapes;
  auto add = [&](const char* kind, const char* name, const std::string& prst, const std::string& av) {
    // The index is taken before the call because id++ and at(i) stand in the same argument list,
    // whose evaluation order is not fixed. Reading id there directly could shift the box by one
    // place.
    const int i = id - 4;
    shapes += ShapeEl(kind, id++, name, "", "<p:spPr>" + at(i) + "<a:prstGeom prst=\"" + prst + "\">" + av +
                                               "</a:prstGeom>" + black + "</p:spPr>");
  };
  add("cxnSp", "Elbow0", "bentConnector2", "");
  // Connector adjustments are in 100000ths of the box: 25000 puts the vertical part a quarter of
  // the way across, at x = 200 + 25 = 225 points.
  add("cxnSp", "Elbow1", "bentConnector3", guides(gd("adj1", 25000)));
  add("cxnSp", "Elbow2", "bentConnector4", guides(gd("adj1", 25000) + gd("adj2", 75000)));
  // An empty list here and no list at all for Elbow0 are two forms a file may use; either way the
  // preset's default adjustments apply.
  add("cxnSp", "Elbow3", "bentConnector5", "<a:avLst/>");
  // The tip is measured from the centre of the box, (70, 145) points. It lies 100 percent of the
  // width to the right and 125 percent of the height up, at (170, 82.5), which is outside the box.
  add("sp", "Wedge", "wedgeRectCallout", guides(gd("adj1", 100000) + gd("adj2", -125000)));
  // The adjustments are pairs with y first, measured from the top left corner of the box at (200,
  // 120). The line runs through (150, 145), (175, 195) and (250, 220) points, so swapping the
  // members of a pair would give quite another line.
  add("sp", "Leader", "borderCallout2",
      guides(gd("adj1", 50000) + gd("adj2", -50000) + gd("adj3", 150000) + gd("adj4", -25000) + gd("adj5", 200000) +
             gd("adj6", 50000)));
  // Only the corner radius is set, 10 percent of the shorter side or 5 points; the tip stays at
  // the preset's default. Adjustments therefore have to be matched by name and not by position in
  // the list.
  add("sp", "Rounded", "wedgeRoundRectCallout", guides(gd("adj3", 10000)));
  // Angles are in 60000ths of a degree, clockwise from the right: 16200000 is 270 degrees, the
  // top, and 5400000 is 90 degrees, the bottom. The arc is the right half of the ellipse.
  add("sp", "Arc", "arc", guides(gd("adj1", 16200000) + gd("adj2", 5400000)));
  // From 0 to 180 degrees clockwise is the lower half. The band is 10 percent of the shorter side
  // thick, 5 points.
  add("sp", "Band", "blockArc", guides(gd("adj1", 0) + gd("adj2", 10800000) + gd("adj3", 10000)));
  add("sp", "Turn", "circularArrow", "");
  // The crop is in 100000ths, so 50000 removes the left half. Of the two pixels only the blue one
  // is left, and any red in the result means the crop was not applied.
  const std::string crop = "<a:srcRect l=\"50000\"/><a:stretch><a:fillRect/></a:stretch>";
  // Both pictures take the same 200 by 100 point box at (400, 100). Their ids follow on from the
  // ten shapes, 14 and 15.
  shapes += Pic(id++, "Cropped", "", "<a:blip r:embed=\"rIdImg\"/>" + crop, 1270000 * 4);
  shapes += Pic(id++, "CroppedBroken", "", "<a:blip r:embed=\"rIdBroken\"/>" + crop, 1270000 * 4);
  auto p = MinimalParts(shapes);
  p["ppt/media/image1.png"] = TwoPixelPng();
  p["ppt/media/broken.png"] = "\x89PNG\r\n\x1a\n not a picture after all";
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + Rel("rIdImg", "image", "../media/image1.png") +
           Rel("rIdBroken", "image", "../media/broken.png"));
  return p;
}

// Slide 1 on a second layout whose slide master is missing; slide 2 on the
// first layout.
inline std::map<std::string, std::string> LayoutWithoutMasterParts(const std::string& layout_rels) {
  // Slide 1's shape has no box and no geometry; its name is what a test can look for after
  // loading.
  auto p = MinimalParts("<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Kept\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>");
  p["ppt/slideLayouts/slideLayout2.xml"] = std::string("<p:sldLayout") + kNs + " type=\"titleOnly\"><p:cSld name=\"Orphan\"><p:spTree/></p:cSld></p:sldLayout>";
  // Stored as given, so the caller decides how the master is absent and passes a whole
  // relationships part, such as the result of Rels.
  p["ppt/slideLayouts/_rels/slideLayout2.xml.rels"] = layout_rels;
  // Moves slide 1 to the second layout; slide 2 below takes the intact chain through layout 1 to
  // the master.
  p["ppt/slides/_rels/slide1.xml.rels"] = Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"));
  p["ppt/slides/slide2.xml"] = Slide({});
  p["ppt/slides/_rels/slide2.xml.rels"] = Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"));
  auto& pres = p["ppt/presentation.xml"];
  // The new entry's rId3 must agree with the relationships written next, and its id must differ
  // from slide 1's 300.
  pres.insert(pres.find("</p:sldIdLst>"), "<p:sldId id=\"301\" r:id=\"rId3\"/>");
  p["ppt/_rels/presentation.xml.rels"] = Rels(Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
                                              Rel("rId2", "slide", "slides/slide1.xml") + Rel("rId3", "slide", "slides/slide2.xml"));
  return p;
}

// A rectangle of one colour (RRGGBB), x/y/cx/cy in points.
inline std::string ColourRect(int id, const std::string& name, int x, int y, int cx, int cy,
                              const char* rgb, const std::string& extra_sppr = {}) {
  // Multiplying by 12700LL converts points to EMU in 64 bits. The outline is switched off so that
  // the edges show the fill colour and nothing else. extra_sppr comes after a:ln, the place for
  // effects in the format's order.
  return ShapeEl("sp", id, name, "",
                 "<p:spPr>" + Xfrm(x * 12700LL, y * 12700LL, cx * 12700LL, cy * 12700LL) +
                     "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"" + rgb +
                     "\"/></a:solidFill><a:ln><a:noFill/></a:ln>" + extra_sppr + "</p:spPr>");
}
// A paragraph holding one field of that type showing text.
inline std::string FieldPara(const std::string& type, const std::string& text,
                             const std::string& before = {}) {
  // The field's text is the value stored in the file, which a reader may replace by computing the
  // field. An optional run before it makes a paragraph that mixes fixed text with a field. Both
  // are set at 24 points.
  return "<a:p>" +
         (before.empty() ? std::string()
                         : "<a:r><a:rPr sz=\"2400\"/><a:t>" + before + "</a:t></a:r>") +
         "<a:fld id=\"{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}\" type=\"" + type +
         "\"><a:rPr sz=\"2400\"/><a:t>" + text + "</a:t></a:fld></a:p>";
}
// A placeholder of that type, with a box unless xfrm is empty, holding body (paragraphs).
inline std::string Placeholder(int id, const std::string& name, const std::string& ph,
                               const std::string& xfrm, const std::string& body,
                               const std::string& body_pr = "<a:bodyPr/>") {
  // ph is the attribute text of the p:ph element, for instance type="title". An empty xfrm leaves
  // p:spPr empty, so the box has to be inherited. An empty body leaves out p:txBody altogether,
  // and body_pr is then not used.
  return ShapeEl(
      "sp", id, name, "<p:ph " + ph + "/>",
      "<p:spPr>" + xfrm + "</p:spPr>" +
          (body.empty() ? std::string()
                        : "<p:txBody>" + body_pr + "<a:lstStyle/>" + body + "</p:txBody>"));
}

// Layouts with art of their own and fields on master and slides:
// - the master: a blue logo (20,20 60x60 points), a slide-number placeholder
//   with the field (600,490 100x40) and a date placeholder with an updating
//   date (20,490 200x40);
// - layout 1 ("Banded"): a red band (0,100 720x20) and a green square over
//   the master's logo (50,50 60x60); a title placeholder without a box (the
//   master's gives it);
// - layout 2 ("Own"): hides the master's shapes; an orange band (0,440 720x40);
//   a title placeholder with its own box (50,200 620x80), centred text;
// - slide 1 on layout 1: a title (no box), a black box over the band
//   (300,90 100x40) and a slide-number placeholder (no box) whose field shows
//   a stale "‹#›";
// - slide 2 on layout 2: a title (no box) and the slide-number and date
//   placeholders (no box) with their fields;
// - slide 3 on layout 1, hiding its background graphics.
inline std::map<std::string, std::string> LayoutArtParts() {
  // The UTF-8 bytes of U+2039, a number sign and U+203A, written as escapes so that the value does
  // not depend on the source file's encoding.
  const std::string kNumber = "\xE2\x80\xB9#\xE2\x80\xBA";
  // The same title goes on slides 1 and 2 and ends up in different places: on slide 1 in the
  // master's box, as layout 1 gives none, and on slide 2 in layout 2's.
  const std::string title = Placeholder(2, "Title 1", "type=\"title\"", "",
                                        "<a:p><a:r><a:t>Layout art</a:t></a:r></a:p>");
  // The slide's number has idx 12 and the master's idx 4, and neither layout has such a
  // placeholder. Its box is found only by going past the layout and matching the type. The same
  // holds for the date, idx 10 against 2.
  const std::string number =
      Placeholder(5, "Slide Number 4", "type=\"sldNum\" sz=\"quarter\" idx=\"12\"", "",
                  FieldPara("slidenum", kNumber));
  const std::string date = Placeholder(6, "Date 5", "type=\"dt\" sz=\"half\" idx=\"10\"", "",
                                       FieldPara("datetime4", "January 2, 2024"));
  auto p =
      MinimalParts(title + ColourRect(4, "Over the band", 300, 90, 100, 40, "000000") + number);
  auto& master = p["ppt/slideMasters/slideMaster1.xml"];
  // Appended after the master's title and body, so the logo is drawn under whatever the layouts
  // and slides add.
  master.insert(
      master.find("</p:spTree>"),
      ColourRect(10, "Logo", 20, 20, 60, 60, "0000FF") +
          Placeholder(11, "Slide Number Placeholder 5", "type=\"sldNum\" sz=\"quarter\" idx=\"4\"",
                      Xfrm(600 * 12700LL, 490 * 12700LL, 100 * 12700LL, 40 * 12700LL),
                      FieldPara("slidenum", kNumber)) +
          Placeholder(12, "Date Placeholder 3", "type=\"dt\" sz=\"half\" idx=\"2\"",
                      Xfrm(20 * 12700LL, 490 * 12700LL, 200 * 12700LL, 40 * 12700LL),
                      FieldPara("datetimeFigureOut", "1/2/2024")));
  // The layout list has to stand between the colour map and the text styles. rId2 is already the
  // theme, so the second layout takes rId3. The ids continue from the master's 2147483648, since
  // masters and layouts share one range.
  master.insert(master.find("<p:txStyles>"),
                "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
                "<p:sldLayoutId id=\"2147483650\" r:id=\"rId3\"/></p:sldLayoutIdLst>");
  p["ppt/slideMasters/_rels/slideMaster1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
           Rel("rId2", "theme", "../theme/theme1.xml") +
           Rel("rId3", "slideLayout", "../slideLayouts/slideLayout2.xml"));
  // Replaces the layout's XML but keeps its relationships from MinimalParts. The green square
  // covers 50 to 110 points and the logo 20 to 80, so the point (60, 60) is green when the layout
  // is drawn over the master and blue when the order is wrong.
  p["ppt/slideLayouts/slideLayout1.xml"] =
      std::string("<p:sldLayout") + kNs + " type=\"titleOnly\"><p:cSld name=\"Banded\"><p:spTree>" +
      Placeholder(2, "Title 1", "type=\"title\"", "", "") +
      ColourRect(7, "Band", 0, 100, 720, 20, "FF0000") +
      ColourRect(8, "Over the logo", 50, 50, 60, 60, "00FF00") +
      "</p:spTree></p:cSld></p:sldLayout>";
  // showMasterSp="0" hides the logo here. The band ends at 480 points, just above the number and
  // date boxes at 490, so it does not cover them.
  p["ppt/slideLayouts/slideLayout2.xml"] =
      std::string("<p:sldLayout") + kNs + " showMasterSp=\"0\"><p:cSld name=\"Own\"><p:spTree>" +
      Placeholder(2, "Title 1", "type=\"title\"",
                  Xfrm(50 * 12700LL, 200 * 12700LL, 620 * 12700LL, 80 * 12700LL),
                  "<a:p><a:endParaRPr/></a:p>", "<a:bodyPr anchor=\"ctr\"/>") +
      ColourRect(7, "Bottom band", 0, 440, 720, 40, "FF8000") +
      "</p:spTree></p:cSld></p:sldLayout>";
  p["ppt/slideLayouts/_rels/slideLayout2.xml.rels"] =
      Rels(Rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"));
  p["ppt/slides/slide2.xml"] = Slide(title + number + date);
  p["ppt/slides/_rels/slide2.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"));
  p["ppt/slides/slide3.xml"] = Slide(ColourRect(4, "Plain", 300, 300, 50, 50, "000000"));
  // Inserts the attribute after the space that kNs begins with; its own trailing space separates
  // it from the first namespace. The space in the search text keeps it from matching longer names
  // that start with p:sld.
  p["ppt/slides/slide3.xml"].replace(p["ppt/slides/slide3.xml"].find("<p:sld ") + 7, 0,
                                     "showMasterSp=\"0\" ");
  p["ppt/slides/_rels/slide3.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"));
  auto& pres = p["ppt/presentation.xml"];
  // Slides are shown in the order of this list, so slide 2 has to come before slide 3 whatever
  // their part names are.
  pres.insert(pres.find("</p:sldIdLst>"),
              "<p:sldId id=\"301\" r:id=\"rId3\"/><p:sldId id=\"302\" r:id=\"rId4\"/>");
  p["ppt/_rels/presentation.xml.rels"] =
      Rels(Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
           Rel("rId2", "slide", "slides/slide1.xml") + Rel("rId3", "slide", "slides/slide2.xml") +
           Rel("rId4", "slide", "slides/slide3.xml"));
  return p;
}

// The parts as the bytes of a zip file (deflated).
inline std::string Zip(const std::map<std::string, std::string>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // An empty memory buffer that libzip grows as it writes, so no temporary file is needed.
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Closing the archive releases its reference to the source. This extra one keeps the buffer
  // alive for reading back, and zip_source_free below gives it up.
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  // The sources point into the map's strings without copying or owning them, and libzip reads them
  // only in zip_close, so parts must stay unchanged until then. The map's order puts
  // [Content_Types].xml first, since '[' sorts before '_' and 'p'.
  for (auto& [name, data] : parts)
    zip_file_add(za, name.c_str(), zip_source_buffer(za, data.data(), data.size(), 0), 0);
  // The archive is compressed and written here, so this is where errors in adding or packing data
  // show. After it za must not be used.
  if (zip_close(za) != 0) throw std::runtime_error("zip failed");
  zip_stat_t st;
  // The size is known only after closing; the source then has to be opened for reading before its
  // bytes can be copied out.
  zip_source_stat(src, &st);
  std::string out(st.size, '\0');
  zip_source_open(src);
  zip_source_read(src, out.data(), st.size);
  zip_source_close(src);
  zip_source_free(src);
  return out;
}

}  // namespace pptx::testing
