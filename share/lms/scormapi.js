// Finds the LMS's run-time API the standard way (this window, then its
// parents and openers, at most 500 steps) and reports start, completion and
// end. SCORM 1.2 names the API "API", SCORM 2004 "API_1484_11"; AICC talks to
// the LMS over HTTP and is not handled here.
var tsyApi = null;
var tsyEnded = false;

function tsyFindIn(win, name) {
  var tries = 0;
  while (win && !win[name] && win.parent && win.parent !== win && tries < 500) {
    tries++;
    win = win.parent;
  }
  return win ? win[name] || null : null;
}

function tsyFindApi() {
  var name = strLMSStandard === "SCORM2004" ? "API_1484_11" : "API";
  var api = tsyFindIn(window, name);
  if (!api && window.opener) api = tsyFindIn(window.opener, name);
  return api;
}

function tsyLmsStart() {
  tsyApi = tsyFindApi();
  if (!tsyApi) {
    if (window.console) console.log("tsy-lms: no LMS API found");
    return;
  }
  if (strLMSStandard === "SCORM2004") {
    tsyApi.Initialize("");
    tsyApi.SetValue("cmi.completion_status", "incomplete");
    tsyApi.Commit("");
  } else {
    tsyApi.LMSInitialize("");
    tsyApi.LMSSetValue("cmi.core.lesson_status", "incomplete");
    tsyApi.LMSCommit("");
  }
  if (window.console) console.log("tsy-lms: started " + strLMSStandard);
}

// Called when the presentation has been viewed to its end.
function tsyLmsComplete() {
  if (!tsyApi) return;
  if (strLMSStandard === "SCORM2004") {
    tsyApi.SetValue("cmi.completion_status", "completed");
    tsyApi.Commit("");
  } else {
    tsyApi.LMSSetValue("cmi.core.lesson_status", "completed");
    tsyApi.LMSCommit("");
  }
  if (window.console) console.log("tsy-lms: completed");
}

function tsyLmsEnd() {
  if (!tsyApi || tsyEnded) return;
  tsyEnded = true;
  if (strLMSStandard === "SCORM2004") {
    tsyApi.Terminate("");
  } else {
    tsyApi.LMSFinish("");
  }
  if (window.console) console.log("tsy-lms: ended");
}

// The player's fscommand "tsyPresentationEnd" reaches the page of the player.
function player_DoFSCommand(command) {
  if (command === "tsyPresentationEnd") tsyLmsComplete();
}
