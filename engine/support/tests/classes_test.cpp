// The helper classes are created by name through the class registry.
#include <gtest/gtest.h>

#include "engine/support/classes/capture_console.h"
#include "engine/support/classes/inifile.h"
#include "engine/support/classes/swf_header.h"
#include "engine/support/classes/unzip.h"

namespace tsy {
namespace {

// A successful lookup gives an object that tests true. The same classes are reached by name and by
// class id.
TEST(SupportClassesTest, CreatedByProgIdAndClassId) {
  EXPECT_TRUE(plx::CreateObject<cSWFHeader>("TsyPPTConvXP.cSWFHeader"));
  EXPECT_TRUE(plx::CreateObject<cInifile>("TsyPPTConvXP.cInifile"));
  // The lower-case name finds the class too, so lookup by name ignores case.
  EXPECT_TRUE(plx::CreateObject<cUnzip>("tsypptconvxp.cunzip"));
  EXPECT_TRUE(plx::CreateObject<cCaptureConsole>("TsyPPTConvXP.cCaptureConsole"));
  EXPECT_TRUE(plx::CreateObject<cInifile>("{91BC83B9-D42E-4E68-B226-F9E80431E93D}"));
  EXPECT_TRUE(plx::CreateObject<cUnzip>(cUnzip::kClsid));
  // The name is registered but belongs to another class, so the result is empty instead of a
  // wrongly typed object.
  EXPECT_FALSE(plx::CreateObject<cUnzip>("TsyPPTConvXP.cInifile")) << "wrong interface";
}

}  // namespace
}  // namespace tsy
