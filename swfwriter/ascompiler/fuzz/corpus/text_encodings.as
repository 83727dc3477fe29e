s = "cafÃ© â‚¬ ä¸­ ðŸ˜€"; cafÃ© = s; trace(cafÃ© + length(s));
trace("\x80\xE9\u20AC\u4E2D\uD83D\uDE00\uD83Dx\uDE00");
function Ã©tÃ©(Ã ) { return Ã ; } tellTarget("Ã ") { gotoAndStop("Ã¨"); } getURL("Ã¹", "_blank");
trace("xÿy€ â‚ õ€€ í € À¯"); né = 1;
