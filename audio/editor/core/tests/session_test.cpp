#include <gtest/gtest.h>

#include "audio/editor/core/session.h"

namespace audio::editor {
namespace {

TEST(CommandLine, EmbeddingInAnyCaseServesTheCallerClass) {
  EXPECT_EQ(ParseCommandLine("  -EMBEDDING ").kind, CommandText::Kind::Embedding);
  EXPECT_EQ(ParseCommandLine("", {"-Embedding"}).kind, CommandText::Kind::Embedding);
  EXPECT_EQ(ParseCommandLine("", {}).kind, CommandText::Kind::Empty);
  const CommandText project = ParseCommandLine("", {"/home/a/My", "Deck.ini"});
  EXPECT_EQ(project.kind, CommandText::Kind::Project);
  EXPECT_EQ(project.text, "/home/a/My Deck.ini");
  EXPECT_EQ(ParseCommandLine(" \"x.ini\" ", {"other"}).text, "\"x.ini\"");
}

}  // namespace
}  // namespace audio::editor
