// Hand-written packages of what frames show: a chart part with its cached
// values, a diagram with its drawing part, an object with its fallback
// picture and a movie with its poster, each a few lines of XML on the
// minimal presentation.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ppt/pptx/tests/minimal_package.h"

namespace pptx::testing {

inline constexpr const char* kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* kDiagramUri =
    "http://schemas.openxmlformats.org/drawingml/2006/diagram";
inline constexpr const char* kOleUri = "http://schemas.openxmlformats.org/presentationml/2006/ole";

// A graphic frame at (x, y) of cx × cy EMU holding graphic data.
inline std::string FrameAt(int id, const std::string& name, long long x, long long y, long long cx,
                           long long cy, const std::string& uri, const std::string& data) {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" +
         name + "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"" +
         std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
         std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/></p:xfrm><a:graphic><a:graphicData uri=\"" + uri + "\">" + data +
         "</a:graphicData></a:graphic></p:graphicFrame>";
}

// One series of a chart: its name, categories (or x values), values and
// fill colour ("" the theme's accent of its turn).
struct SeriesSpec {
  std::string name;
  std::vector<std::string> categories;
  std::vector<double> values;
  std::string color;
  std::string extra = {};  // more series elements (dPt, dLbls, marker …)
};

inline std::string StrCache(const std::vector<std::string>& points) {
  std::string x = "<c:strRef><c:f>Sheet1!A1</c:f><c:strCache><c:ptCount val=\"" +
                  std::to_string(points.size()) + "\"/>";
  for (std::size_t i = 0; i < points.size(); ++i)
    x += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + points[i] + "</c:v></c:pt>";
  return x + "</c:strCache></c:strRef>";
}

inline std::string NumCache(const std::vector<double>& points,
                            const std::string& format = "General") {
  std::string x = "<c:numRef><c:f>Sheet1!B1</c:f><c:numCache><c:formatCode>" + format +
                  "</c:formatCode><c:ptCount val=\"" + std::to_string(points.size()) + "\"/>";
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::string v = std::to_string(points[i]);
    x += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + v + "</c:v></c:pt>";
  }
  return x + "</c:numCache></c:numRef>";
}

// The series elements; scatter series give x and y values.
inline std::string SeriesXml(const std::vector<SeriesSpec>& series, bool scatter = false) {
  std::string x;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const auto& s = series[i];
    x += "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/><c:order val=\"" + std::to_string(i) +
         "\"/><c:tx>" + StrCache({s.name}) + "</c:tx>";
    if (!s.color.empty())
      x += "<c:spPr><a:solidFill><a:srgbClr val=\"" + s.color +
           "\"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val=\"" + s.color +
           "\"/></a:solidFill></a:ln></c:spPr>";
    x += s.extra;
    if (scatter) {
      std::vector<double> xs;
      for (auto& c : s.categories) xs.push_back(std::stod(c));
      x += "<c:xVal>" + NumCache(xs) + "</c:xVal><c:yVal>" + NumCache(s.values) + "</c:yVal>";
    } else {
      x += "<c:cat>" + StrCache(s.categories) + "</c:cat><c:val>" + NumCache(s.values) + "</c:val>";
    }
    x += "</c:ser>";
  }
  return x;
}

// A chart part: the plot area's chart element of that kind with its
// properties and series, two axes unless it is a pie, a title and a legend
// on the right.
inline std::string ChartSpace(const std::string& kind, const std::string& props,
                              const std::vector<SeriesSpec>& series,
                              const std::string& title = "Sales", bool legend = true) {
  const bool pie = kind == "pieChart" || kind == "doughnutChart" || kind == "pie3DChart";
  const bool scatter = kind == "scatterChart" || kind == "bubbleChart";
  std::string x =
      "<?xml version=\"1.0\"?><c:chartSpace "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart>";
  if (!title.empty())
    x += "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + title +
         "</a:t></a:r></a:p></c:rich></c:tx></c:title>";
  x += "<c:autoTitleDeleted val=\"" + std::string(title.empty() ? "1" : "0") +
       "\"/><c:plotArea><c:layout/><c:" + kind + ">" + props + SeriesXml(series, scatter);
  if (!pie) x += "<c:axId val=\"1\"/><c:axId val=\"2\"/>";
  x += "</c:" + kind + ">";
  if (!pie) {
    x += scatter ? "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:delete val=\"0\"/><c:axPos "
                   "val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
                 : "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:delete val=\"0\"/><c:axPos "
                   "val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>";
    x += "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:delete val=\"0\"/><c:axPos "
         "val=\"l\"/><c:majorGridlines/>"
         "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:crossAx "
         "val=\"1\"/><c:crossBetween val=\"between\"/></c:valAx>";
  }
  x += "</c:plotArea>";
  if (legend) x += "<c:legend><c:legendPos val=\"r\"/></c:legend>";
  return x + "<c:plotVisOnly val=\"1\"/></c:chart></c:chartSpace>";
}

// The minimal presentation whose slide shows one chart frame over the whole
// slide (720 × 540 points) drawn from the chart part given.
inline std::map<std::string, std::string> ChartParts(const std::string& chart_space) {
  auto p = MinimalParts(
      FrameAt(5, "Chart 4", 0, 0, 9144000, 6858000, kChartUri,
              "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
              "r:id=\"rIdChart\"/>"));
  p["ppt/charts/chart1.xml"] = chart_space;
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
           Rel("rIdChart", "chart", "../charts/chart1.xml"));
  return p;
}

// A diagram frame at (100, 100) points, 200 × 100, whose drawing part holds
// one red rectangle over the frame's left half (100 × 100) with the text
// "Plan"; without the drawing part when with_drawing is false.
inline std::map<std::string, std::string> DiagramParts(bool with_drawing) {
  const std::string rel_ids =
      "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
      "r:dm=\"rIdDm\" r:lo=\"rIdLo\""
      " r:qs=\"rIdQs\" r:cs=\"rIdCs\"/>";
  auto p = MinimalParts(
      FrameAt(6, "Diagram 5", 1270000, 1270000, 2540000, 1270000, kDiagramUri, rel_ids));
  p["ppt/diagrams/data1.xml"] =
      "<?xml version=\"1.0\"?><dgm:dataModel "
      "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst/"
      "><dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
      "<dsp:dataModelExt xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
      "relId=\"rIdDrawing\" minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"
      "</a:ext></dgm:extLst></dgm:dataModel>";
  std::string rels = Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                     Rel("rIdDm", "diagramData", "../diagrams/data1.xml");
  if (with_drawing) {
    p["ppt/diagrams/drawing1.xml"] =
        "<?xml version=\"1.0\"?><dsp:drawing "
        "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
        " xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "main\"><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/>"
        "<dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/><dsp:sp "
        "modelId=\"{1}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
        "<dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" "
        "cy=\"1270000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></dsp:spPr>"
        "<dsp:txBody><a:bodyPr anchor=\"ctr\"/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr "
        "sz=\"2400\"><a:solidFill><a:srgbClr "
        "val=\"000000\"/></a:solidFill></a:rPr><a:t>Plan</a:t></a:r></a:p></dsp:txBody>"
        "<dsp:txXfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" "
        "cy=\"1270000\"/></dsp:txXfrm></dsp:sp></dsp:spTree></dsp:drawing>";
    rels +=
        "<Relationship Id=\"rIdDrawing\" "
        "Type=\"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing\""
        " Target=\"../diagrams/drawing1.xml\"/>";
  }
  p["ppt/slides/_rels/slide1.xml.rels"] = Rels(rels);
  return p;
}

// An object frame (200 × 100 points at (100, 100)) whose fallback picture is
// the two-pixel image, and a movie (200 × 100 points at (100, 300)) whose
// poster is the same image.
inline std::map<std::string, std::string> ObjectAndMovieParts() {
  const std::string ole =
      "<mc:AlternateContent "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice xmlns:v=\"urn:schemas-microsoft-com:vml\" Requires=\"v\"><p:oleObj "
      "spid=\"_x0000_s1\" name=\"Worksheet\" r:id=\"rIdOle\" imgW=\"1\" imgH=\"1\" "
      "progId=\"Excel.Sheet.12\"><p:embed/></p:oleObj></mc:Choice>"
      "<mc:Fallback><p:oleObj name=\"Worksheet\" r:id=\"rIdOle\" imgW=\"1\" imgH=\"1\" "
      "progId=\"Excel.Sheet.12\"><p:embed/>"
      "<p:pic><p:nvPicPr><p:cNvPr id=\"0\" "
      "name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip "
      "r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
      "<p:spPr>" +
      Xfrm(1270000, 1270000, 2540000, 1270000) +
      "</p:spPr></p:pic></p:oleObj></mc:Fallback></mc:AlternateContent>";
  const std::string movie = ShapeEl(
      "pic", 8, "Movie 7", "<a:videoFile r:link=\"rIdVideo\"/>",
      "<p:blipFill><a:blip "
      "r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
          Xfrm(1270000, 3810000, 2540000, 1270000) + "<a:prstGeom prst=\"rect\"/></p:spPr>");
  auto p = MinimalParts(FrameAt(7, "Object 6", 1270000, 1270000, 2540000, 1270000, kOleUri, ole) +
                        movie);
  p["ppt/media/image1.png"] = TwoPixelPng();
  p["ppt/embeddings/sheet1.xlsx"] = "not a workbook";
  p["ppt/media/movie1.mp4"] = "not a movie";
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
           Rel("rIdImg", "image", "../media/image1.png") +
           Rel("rIdOle", "package", "../embeddings/sheet1.xlsx") +
           Rel("rIdVideo", "video", "../media/movie1.mp4"));
  return p;
}

// Two slides: a clustered column chart of two series with its title and
// legend over the first, the diagram of DiagramParts on the second.
inline std::map<std::string, std::string> ChartAndDiagramParts() {
  const std::vector<std::string> cats = {"North", "South", "East"};
  auto p =
      ChartParts(ChartSpace("barChart", "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>",
                            {{"Plan", cats, {1, 2, 4}, ""}, {"Done", cats, {4, 2, 1}, ""}}));
  auto diagram = DiagramParts(true);
  p["ppt/slides/slide2.xml"] = diagram["ppt/slides/slide1.xml"];
  p["ppt/slides/_rels/slide2.xml.rels"] = diagram["ppt/slides/_rels/slide1.xml.rels"];
  for (const char* part : {"ppt/diagrams/data1.xml", "ppt/diagrams/drawing1.xml"})
    p[part] = diagram[part];
  auto& pres = p["ppt/presentation.xml"];
  pres.insert(pres.find("</p:sldIdLst>"), "<p:sldId id=\"301\" r:id=\"rId3\"/>");
  p["ppt/_rels/presentation.xml.rels"] =
      Rels(Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
           Rel("rId2", "slide", "slides/slide1.xml") + Rel("rId3", "slide", "slides/slide2.xml"));
  return p;
}

}  // namespace pptx::testing
