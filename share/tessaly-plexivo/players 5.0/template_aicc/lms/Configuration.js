// The LMS standard of this package; the publish writes it in place of AUTO.
var strLMSStandard = "AUTO";
