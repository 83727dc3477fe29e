// Finds the LMS's run-time API the standard way (this window, then its
// parents and openers, at most 500 steps) and reports start, completion and
// end. SCORM 1.2 names the API "API", SCORM 2004 "API_1484_11". AICC talks to
// the LMS over HTTP (HACP): the launch address carries the LMS's address
// (aicc_url, http or https only) and the session (aicc_sid); GetParam at the
// start, PutParam with the lesson status, ExitAU at the end.
var tsyApi = null;
var tsyEnded = false;
var tsyHacp = null;

// A parameter of the launch address, its name without regard to case.
function tsyLaunchParam(name) {
  var pairs = window.location.search.substring(1).split('&');
  for (var i = 0; i < pairs.length; i++) {
    var eq = pairs[i].indexOf('=');
    var key = decodeURIComponent(eq < 0 ? pairs[i] : pairs[i].substring(0, eq));
    if (key.toLowerCase() === name)
      return eq < 0 ? '' : decodeURIComponent(pairs[i].substring(eq + 1).replace(/\+/g, ' '));
  }
  return '';
}

function tsyHacpBody(command, data) {
  return 'command=' + encodeURIComponent(command) +
      '&version=4.0&session_id=' + encodeURIComponent(tsyHacp.sid) +
      '&aicc_data=' + encodeURIComponent(data || '');
}

// One HACP request; at the end (unload) as a beacon, which outlives the page.
function tsyHacpSend(command, data, atEnd) {
  if (!tsyHacp) return;
  var body = tsyHacpBody(command, data);
  if (window.console) console.log('tsy-lms: hacp ' + command);
  if (atEnd && navigator.sendBeacon) {
    navigator.sendBeacon(
        tsyHacp.url, new Blob([body], {type: 'application/x-www-form-urlencoded'}));
    return;
  }
  var request = new XMLHttpRequest();
  request.open('POST', tsyHacp.url, true);
  request.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  request.send(body);
}

function tsyHacpTime() {
  var s = Math.floor((new Date().getTime() - tsyHacp.started) / 1000);
  var two = function(n) {
    return (n < 10 ? '0' : '') + n;
  };
  return two(Math.floor(s / 3600)) + ':' + two(Math.floor(s / 60) % 60) + ':' + two(s % 60);
}

function tsyHacpStatus(status) {
  tsyHacpSend(
      'PutParam',
      '[Core]\r\nLesson_Location=\r\nLesson_Status=' + status +
          '\r\nScore=\r\nTime=' + tsyHacpTime() + '\r\n',
      false);
}

function tsyHacpStart() {
  var url = tsyLaunchParam('aicc_url'), sid = tsyLaunchParam('aicc_sid');
  if (!/^https?:\/\//i.test(url) || !sid) {
    if (window.console) console.log('tsy-lms: no AICC session in the launch address');
    return;
  }
  tsyHacp = {url: url, sid: sid, started: new Date().getTime()};
  tsyHacpSend('GetParam', '', false);
  tsyHacpStatus('incomplete');
  if (window.console) console.log('tsy-lms: started AICC');
}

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
  if (strLMSStandard === 'AICC') return tsyHacpStart();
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
  if (tsyHacp) {
    tsyHacpStatus('completed');
    if (window.console) console.log('tsy-lms: completed');
    return;
  }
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
  if (tsyHacp && !tsyEnded) {
    tsyEnded = true;
    tsyHacpSend('ExitAU', '', true);
    return;
  }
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
