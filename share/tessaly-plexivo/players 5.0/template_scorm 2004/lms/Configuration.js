// The LMS standard of this package; the publish writes it in place of AUTO.
var strLMSStandard = "AUTO";
// How the package reports completion (lms/scormapi.js reads it); the publish
// writes the author's rule in place of null: "by" "view" (after "slides"
// slides viewed) or "quiz" (by the result of the quiz or game on slide
// "target"), and the status words "pass" and "fail".
var tsyLmsRule = null;
