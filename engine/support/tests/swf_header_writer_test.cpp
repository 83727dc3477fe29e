// cSWFHeader on movies written by the SWF writer, plain and compressed.
#include <gtest/gtest.h>

#include "engine/support/classes/swf_header.h"
#include "platform/base/paths.h"
#include "swfwriter/conversion_module.h"

namespace tsy {
namespace {

TEST(SwfHeaderWriterTest, ReadsMoviesOfTheSwfWriter) {
  plx::TempDir dir("swfheader-writer");
  for (int compress : {0, 1}) {
    SCOPED_TRACE(compress);
    std::shared_ptr<rendivex::IConversionModule> module;
    ASSERT_EQ(plx::CreateObject("ConversionModule.ConversionModule", module), plx::S_OK);
    std::string path = (dir.path() / ("movie" + std::to_string(compress) + ".swf")).string();
    // The stage size is given in twips.
    ASSERT_EQ(module->OpenSwf(path, 11000, 8000, 24, compress), plx::S_OK);
    ASSERT_EQ(module->CloseSwf(), plx::S_OK);

    cSWFHeader header;
    ASSERT_TRUE(header.LoadSWFEx(path));
    EXPECT_EQ(header.FrameLeft(), 0);
    EXPECT_EQ(header.FrameTop(), 0);
    EXPECT_EQ(header.FrameRight() / 20, 550);
    EXPECT_EQ(header.FrameBottom() / 20, 400);
    EXPECT_EQ(header.FrameRate(), 24);
    EXPECT_GE(header.TotalFrames(), 1);
  }
}

}  // namespace
}  // namespace tsy
