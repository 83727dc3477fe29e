// What an LMS package carries besides its files: the identifiers of its
// manifest and the completion rule its run-time script follows.
#pragma once

#include <string>
#include <string_view>

namespace tsy {

// An identifier for the manifest made from text (an author's identifier or a
// title): an XML ID in ASCII that every LMS takes (a letter or "_" first, then
// letters, digits, "_", "-" and "."). Blanks become "_"; other characters are
// left out and the identifier then ends in a hash of the whole text, so two
// texts never share an identifier and one text always gives the same one (an
// LMS knows a course again by it).
std::string ManifestIdentifier(std::string_view text);

// How the package reports the learner's progress (lms/Configuration.js).
struct LmsCompletionRule {
  bool byQuiz = false;  // by the result of one quiz or learning game
  int slides = 1;       // slides viewed: how many complete the course
  int target = 0;       // by quiz: the 1-based slide of the quiz or game
  std::string pass = "passed", fail = "incomplete";  // the status words
};

// The rule as the line of lms/Configuration.js that the run-time script reads.
std::string LmsRuleScript(const LmsCompletionRule& rule);

}  // namespace tsy
