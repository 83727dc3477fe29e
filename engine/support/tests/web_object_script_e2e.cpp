// A web object's script in a real player: tag values with quotes, backslashes
// and line breaks reach the page-opening call as the three strings they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/slide_helpers.h"
#include "platform/ppt/builder.h"
#include "swfwriter/conversion_module.h"
#include "tests/e2e/harness.h"

namespace tsy {
namespace {

// Left unescaped, the first quote would close the script's string literal and the rest would run
// as a trace call of its own. The lone LF, the CR and the tab check that control characters come
// through too.
const std::string kUrl = "http://x.test/?a=\"b\");trace(\"evil\\'\nnext\r\tend";
// Unescaped, the quote, comma, quote in the middle would split one argument into two.
const std::string kWidth = "300\",\"x";

// Shows line breaks, so that each value stays one trace line.
constexpr const char* kShowBreaks =
    ".split(\"\\n\").join(\"<LF>\").split(\"\\r\").join(\"<CR>\").split(\"\\t\").join(\"<TAB>\")";

// The movie is built and played once for the whole suite; the static members carry the outcome to
// the tests.
class WebObjectScriptPlayerTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // Without a player nothing is built: why_ then holds the reason, and the test skips on it
    // before it looks at result_.
    if (!e2e::Available(&why_)) return;
    auto app = ppt::Application::Create();
    ppt::PresentationBuilder b(*app);
    b.Slide()
        .Rect(0, 0, 10, 10)
        .Tag("WOURL", kUrl)
        .Tag("WOHRES", kWidth)
        .Tag("WOVRES", "200")
        .Tag("WOMBAR", "1")
        .Tag("WOVERB", "2");
    const std::string script = GetWebObjectScript(b.shape(), false);

    std::shared_ptr<rendivex::IConversionModule> module;
    ASSERT_EQ(plx::CreateObject("ConversionModule.ConversionModule", module), plx::S_OK);
    const std::string path = e2e::ScratchDir() + "/web_object.swf";
    ASSERT_EQ(module->OpenSwf(path, 2000, 2000, 12, 0), plx::S_OK);
    // Stands in for the page's opening function: it traces its three arguments, then sends the
    // "done" command that finishOn waits for.
    const std::string define = std::string("_root.pptHyperMediaObject = function (u, f, v) {") +
                               " trace(\"url=\" + u" + kShowBreaks + "); trace(\"window=\" + f" +
                               kShowBreaks + "); trace(\"verb=\" + v);" +
                               " fscommand(\"done\", \"\"); };";
    // The definition goes before the script in the same frame, since the script's call needs the
    // function to exist already.
    ASSERT_EQ(module->AddTimelineScript(0, define + "\n" + script), plx::S_OK);
    ASSERT_EQ(module->CloseSwf(), plx::S_OK);

    e2e::Movie movie;
    movie.swfPath = path;
    movie.runSeconds = 5;
    movie.finishOn = "done";
    result_ = e2e::Run({movie}).front();
  }

 protected:
  static std::string why_;
  static e2e::Result result_;
};

std::string WebObjectScriptPlayerTest::why_;
e2e::Result WebObjectScriptPlayerTest::result_;

// WOMBAR "1" arrives as menubar=yes and WOVERB "2" as stop; window settings without a tag keep
// their name with nothing after the equals sign.
TEST_F(WebObjectScriptPlayerTest, TheCallGetsTheTagValuesWhole) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  ASSERT_TRUE(result_.loaded) << result_.error;
  const std::vector<std::string> expected = {
      "url=http://x.test/?a=\"b\");trace(\"evil\\'<LF>next<CR><TAB>end",
      "window=width=300\",\"x,height=200,menubar=yes,status=,location=,toolbar=,resizable=,"
      "scrollbars=",
      "verb=stop",
  };
  EXPECT_EQ(result_.traces, expected);
  EXPECT_TRUE(result_.log.empty()) << result_.log.front();
}

}  // namespace
}  // namespace tsy
