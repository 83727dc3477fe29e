// Compile-time benchmarks: the scripts the system generates for a 100-slide
// presentation, and one 5,000-line script.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "swfwriter/ascompiler/ascompiler.h"

namespace {

// The scripts of one slide movie as the writer and the engine make them: the
// slide contract, a web object, three hyperlink buttons, four effect sprites
// with their holder stop scripts, and the player functions.
std::vector<std::string> SlideScripts(int slide) {
  std::vector<std::string> s = {
      "var Tessaly_SlideVersion = \"4.1\";",
      "var Tessaly_SlideFramerate = 15;",
      "if (Tessaly_SlideIsLoaded != true) \r\n{ \r\n   var Tessaly_SlideIsLoaded = true;\r\n"
      "   if (_parent.tsySlideStopBeforePlay == true) \r\n   {\r\n     playerStop();\r\n   };\r\n}\r\n",
      "_parent.tsySlideEvent(\"start\");",
      "_root.pptHyperMediaObject(\"http://example.com/page" + std::to_string(slide) +
          ".htm\", \"width=800,height=600,menubar=yes,status=yes,location=yes,toolbar=yes,"
          "resizable=yes,scrollbars=yes\", \"resume\");",
      "_root.pptHyperGotoNextSlide();",
      "_root.pptHyperGotoSlide(" + std::to_string(slide % 7 + 1) + ");",
      "_root.pptHyperUrl(\"http://example.com/a.htm#part2\");",
      "_parent.tsySlideEvent(\"finish\");",
      "playerStop();",
  };
  std::string stops, seeks;
  for (int k = 0; k < 4; ++k) {
    const std::string name = "Rectangle_" + std::to_string(k + 2);
    const std::string f = std::to_string(10 * k + 3);
    s.push_back("setTarget(\"\\" + name + "\"); stop(); setTarget(\"\");");
    stops += name + ".stop();";
    seeks += "if( frame  > " + f + ") {  if(!play) { " + name + ".gotoAndStop(frame-" + f + "); \t} else { " +
             name + ".gotoAndPlay(frame-" + f + ");  } } ";
  }
  s.push_back("function spriteStop() { " + stops + " } function playerStop() { spriteStop(); stop(); }");
  s.push_back("function playerSeek(frame, play)\n{\t" + seeks +
              "\n if(!play) { gotoFrame(frame);\t} else { gotoAndPlay(frame); } }");
  return s;
}

void BM_Presentation100Slides(benchmark::State& state) {
  std::vector<std::string> scripts;
  for (int slide = 1; slide <= 100; ++slide)
    for (std::string& s : SlideScripts(slide)) scripts.push_back(std::move(s));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    for (const std::string& s : scripts) {
      out.clear();
      if (!ascompiler::CompileActionScript(5, s, out)) state.SkipWithError("a system script did not compile");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["scripts"] = static_cast<double>(scripts.size());
}
BENCHMARK(BM_Presentation100Slides)->Unit(benchmark::kMillisecond);

// 5,000 lines of ordinary ActionScript: functions with locals, loops,
// conditions, objects and calls, with comments and blank lines between.
std::string LongScript() {
  std::string s;
  int lines = 0;
  for (int n = 0; lines < 5000; ++n) {
    const std::string i = std::to_string(n);
    s += "// step " + i + "\n"
         "function f" + i + "(a) {\n"
         "  var t = a * 2;\n"
         "  if (t > 10) {\n"
         "    t -= 10;\n"
         "  }\n"
         "  return t;\n"
         "}\n"
         "\n";
    lines += 9;
    if (n % 5 == 0) {
      s += "o.v" + i + " = f" + i + "(4) > 1 ? \"yes\" : \"no\";\n";
      ++lines;
    }
  }
  return s;
}

void BM_Script5000Lines(benchmark::State& state) {
  const std::string script = LongScript();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    ascompiler::Diagnostic d;
    if (!ascompiler::CompileActionScript(5, script, out, &d)) state.SkipWithError(d.message.c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_Script5000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
