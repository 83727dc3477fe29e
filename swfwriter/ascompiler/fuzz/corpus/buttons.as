_root.pptHyperMediaObject("http://x.com/", "width=800,height=600,menubar=yes", "resume");
_root.pptHyperUrl("C:\\a \"b\".htm");