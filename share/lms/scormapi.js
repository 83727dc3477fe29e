// The package's side of the LMS: finds the LMS's run-time API the standard
// way (this window, then its parents and openers, at most 500 steps), reads
// what the LMS kept of the learner (status, location, suspend data, score)
// before the player starts, and reports as the author chose (tsyLmsRule of
// lms/Configuration.js): completion after a number of slides viewed, or by
// the result of one quiz or learning game with its score, in the author's
// status words. A status is never lowered: a course completed or passed
// stays so, whatever a later visit does. The learner resumes at the slide
// where the last visit left (the player asks tsyLmsResumeSlide). At the end
// the session's time and the exit go to the LMS.
//
// SCORM 1.2 names the API "API", SCORM 2004 "API_1484_11". AICC talks to the
// LMS over HTTP (HACP): the launch address carries the LMS's address
// (aicc_url, http or https only) and the session (aicc_sid); GetParam at the
// start (its answer read before the player starts), PutParam with status,
// location, score, time and suspend data, ExitAU at the end (both as beacons
// when the window closes).
var tsyApi = null;
var tsyEnded = false;
var tsyHacp = null;
var tsyLms = {
  started: 0,      // when the session began (ms)
  status: '',      // SCORM 1.2 and AICC: the lesson status as the LMS has it
  completion: '',  // SCORM 2004: completion_status
  success: '',     // SCORM 2004: success_status
  score: -1,       // the best score the LMS has (percent), -1 none
  location: 0,     // the slide the learner was on (1-based), 0 none
  viewed: [],      // viewed[n] true: slide n was viewed
  current: 0,      // the slide showing now
  met: false,      // the completion rule is met
  ready: false     // the LMS's record was read
};

function tsyLog(text) {
  if (window.console) console.log('tsy-lms: ' + text);
}

// ---- The learner's record ---------------------------------------------------------

// Ranks of the status words: a new status is sent only when it ranks above
// the one the LMS holds.
function tsyStatusRank(status) {
  switch (String(status || '').toLowerCase()) {
    case 'passed':
      return 4;
    case 'completed':
      return 3;
    case 'failed':
      return 2;
    case 'incomplete':
      return 1;
    case 'browsed':
      return 1;
    default:
      return 0;  // "not attempted", "unknown", ""
  }
}
function tsyCompletionRank(status) {
  return {completed: 2, incomplete: 1}[String(status || '').toLowerCase()] || 0;
}
function tsySuccessRank(status) {
  return {passed: 2, failed: 1}[String(status || '').toLowerCase()] || 0;
}

// Suspend data "tsy1;v=<hex>": bit n-1 of the hex number (lowest first,
// four slides a digit, the first digit for slides 1 to 4) is slide n viewed.
function tsySuspendData() {
  var hex = '';
  for (var d = 0; d * 4 < tsyLms.viewed.length; d++) {
    var bits = 0;
    for (var b = 0; b < 4; b++)
      if (tsyLms.viewed[d * 4 + b + 1]) bits |= 1 << b;
    hex += bits.toString(16);
  }
  return 'tsy1;v=' + hex;
}

function tsyReadSuspendData(text) {
  var m = /(?:^|;)v=([0-9a-f]*)/i.exec(String(text || ''));
  if (!m) return;
  for (var d = 0; d < m[1].length; d++) {
    var bits = parseInt(m[1].charAt(d), 16);
    for (var b = 0; b < 4; b++)
      if (bits & (1 << b)) tsyLms.viewed[d * 4 + b + 1] = true;
  }
}

function tsyViewedCount() {
  var n = 0;
  for (var i = 0; i < tsyLms.viewed.length; i++)
    if (tsyLms.viewed[i]) n++;
  return n;
}

// The rule of lms/Configuration.js; a package without one completes when
// the presentation was played to its end.
function tsyRule() {
  return typeof tsyLmsRule === 'object' && tsyLmsRule ? tsyLmsRule : null;
}

// ---- Times ------------------------------------------------------------------------

function tsySessionSeconds() {
  return Math.max(0, (new Date().getTime() - tsyLms.started) / 1000);
}

function tsyTwo(n) {
  return (n < 10 ? '0' : '') + n;
}

// SCORM 1.2: HH:MM:SS.SS (hours up to 9999); AICC: HH:MM:SS.
function tsyClockTime(seconds, hundredths) {
  var s = Math.floor(seconds);
  var text = tsyTwo(Math.min(9999, Math.floor(s / 3600))) + ':' + tsyTwo(Math.floor(s / 60) % 60) +
      ':' + tsyTwo(s % 60);
  return hundredths ? text + '.' + tsyTwo(Math.floor((seconds - s) * 100)) : text;
}

// SCORM 2004: an ISO 8601 duration.
function tsyDuration(seconds) {
  var s = Math.floor(seconds);
  return 'PT' + Math.floor(s / 3600) + 'H' + (Math.floor(s / 60) % 60) + 'M' + (s % 60) + 'S';
}

// ---- AICC (HACP) ------------------------------------------------------------------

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
function tsyHacpSend(command, data, atEnd, answered) {
  if (!tsyHacp) return;
  var body = tsyHacpBody(command, data);
  tsyLog('hacp ' + command);
  if (atEnd && navigator.sendBeacon) {
    var queued = navigator.sendBeacon(
        tsyHacp.url, new Blob([body], {type: 'application/x-www-form-urlencoded'}));
    if (!queued) tsyLog('hacp ' + command + ' was not queued by the browser');
    return;
  }
  var request = new XMLHttpRequest();
  request.open('POST', tsyHacp.url, true);
  request.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  if (answered) {
    request.timeout = 15000;
    request.onload = function() {
      answered(request.status === 200 ? request.responseText : '');
    };
    request.onerror = request.ontimeout = function() {
      answered('');
    };
  }
  request.send(body);
}

// The answer of GetParam: "error=0" and aicc_data, an INI text whose [Core]
// holds Lesson_Status ("passed", "c", "incomplete, resume", ...),
// Lesson_Location and Score, and whose [Core_Lesson] is the suspend data.
function tsyHacpRead(answer) {
  var lines = String(answer || '').split(/\r\n|\r|\n/);
  var error = '', data = false, section = '', lesson = [];
  for (var i = 0; i < lines.length; i++) {
    var line = lines[i];
    if (!data) {
      var eq = line.indexOf('=');
      var key = eq < 0 ? '' : line.substring(0, eq).replace(/\s+/g, '').toLowerCase();
      if (key === 'error') error = line.substring(eq + 1).replace(/\s+/g, '');
      if (key !== 'aicc_data') continue;
      data = true;
      line = line.substring(eq + 1);
    }
    var head = /^\s*\[([^\]]*)\]\s*$/.exec(line);
    if (head) {
      section = head[1].replace(/\s+/g, '').toLowerCase();
      continue;
    }
    if (section === 'core_lesson') {
      lesson.push(line);
      continue;
    }
    if (section !== 'core') continue;
    var at = line.indexOf('=');
    if (at < 0) continue;
    var name = line.substring(0, at).replace(/\s+/g, '').toLowerCase();
    var value = line.substring(at + 1).replace(/^\s+|\s+$/g, '');
    if (name === 'lesson_status') {
      var word = value.split(',')[0].replace(/\s+/g, '').toLowerCase();
      var full = {
        p: 'passed',
        c: 'completed',
        f: 'failed',
        i: 'incomplete',
        b: 'browsed',
        n: 'not attempted'
      };
      tsyLms.status = full[word] || full[word.charAt(0)] || '';
    } else if (name === 'lesson_location') {
      tsyLms.location = parseInt(value, 10) || 0;
    } else if (name === 'score') {
      var score = parseFloat(value.split(',')[0]);
      tsyLms.score = isNaN(score) ? -1 : score;
    }
  }
  if (error !== '0') {
    tsyLog('no record from the LMS (' + (error || 'no answer') + ')');
    tsyLms.status = '';
    tsyLms.location = 0;
    tsyLms.score = -1;
    return;
  }
  tsyReadSuspendData(lesson.join('\n'));
}

function tsyHacpData() {
  var score = tsyLms.score >= 0 ? String(tsyLms.score) : '';
  return '[Core]\r\nLesson_Location=' + (tsyLms.current || tsyLms.location || '') +
      '\r\nLesson_Status=' + (tsyLms.status || 'incomplete') + '\r\nScore=' + score +
      '\r\nTime=' + tsyClockTime(tsySessionSeconds(), false) + '\r\n[Core_Lesson]\r\n' +
      tsySuspendData() + '\r\n';
}

function tsyHacpStart(ready) {
  var url = tsyLaunchParam('aicc_url'), sid = tsyLaunchParam('aicc_sid');
  if (!/^https?:\/\//i.test(url) || !sid) {
    tsyLog('no AICC session in the launch address');
    return ready();
  }
  tsyHacp = {url: url, sid: sid};
  tsyHacpSend('GetParam', '', false, function(answer) {
    tsyHacpRead(answer);
    tsyLog('started AICC ' + (tsyLms.status || 'new'));
    if (tsyStatusRank(tsyLms.status) < 1) tsyLms.status = 'incomplete';
    tsyHacpSend('PutParam', tsyHacpData(), false);
    ready();
  });
}

// ---- SCORM ------------------------------------------------------------------------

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
  var api = null;
  try {
    api = tsyFindIn(window, name);
    if (!api && window.opener) api = tsyFindIn(window.opener, name);
  } catch (e) {
    api = null;  // a window of another origin on the way
  }
  return api;
}

function tsy2004() {
  return strLMSStandard === 'SCORM2004';
}

function tsyGet(element) {
  try {
    return String(tsy2004() ? tsyApi.GetValue(element) : tsyApi.LMSGetValue(element));
  } catch (e) {
    return '';
  }
}

function tsySet(element, value) {
  try {
    if (tsy2004())
      tsyApi.SetValue(element, String(value));
    else
      tsyApi.LMSSetValue(element, String(value));
  } catch (e) {
  }
}

function tsyCommit() {
  try {
    if (tsy2004())
      tsyApi.Commit('');
    else
      tsyApi.LMSCommit('');
  } catch (e) {
  }
}

function tsyScormStart() {
  if (tsy2004()) {
    tsyApi.Initialize("");
    tsyLms.completion = tsyGet('cmi.completion_status');
    tsyLms.success = tsyGet('cmi.success_status');
    tsyLms.location = parseInt(tsyGet('cmi.location'), 10) || 0;
    var scaled = parseFloat(tsyGet('cmi.score.scaled'));
    tsyLms.score = isNaN(scaled) ? -1 : Math.round(scaled * 100);
    tsyReadSuspendData(tsyGet('cmi.suspend_data'));
    if (tsyCompletionRank(tsyLms.completion) < 1) {
      tsyLms.completion = 'incomplete';
      tsySet('cmi.completion_status', 'incomplete');
    }
  } else {
    tsyApi.LMSInitialize("");
    tsyLms.status = tsyGet('cmi.core.lesson_status');
    tsyLms.location = parseInt(tsyGet('cmi.core.lesson_location'), 10) || 0;
    var raw = parseFloat(tsyGet('cmi.core.score.raw'));
    tsyLms.score = isNaN(raw) ? -1 : raw;
    tsyReadSuspendData(tsyGet('cmi.suspend_data'));
    if (tsyStatusRank(tsyLms.status) < 1) {
      tsyLms.status = 'incomplete';
      tsySet('cmi.core.lesson_status', 'incomplete');
    }
  }
  tsyCommit();
  tsyLog(
      'started ' + strLMSStandard + ' ' +
      (tsy2004() ? tsyLms.completion + '/' + (tsyLms.success || 'unknown') : tsyLms.status));
}

// ---- Reporting --------------------------------------------------------------------

// Reports a status word of the author's (with a score in percent, or -1),
// never below what the LMS holds; passed is the verdict of a quiz or game
// (true, false, or null when none was taken).
function tsyReport(word, met, passed, score) {
  var sent = false;
  var better = score >= 0 && score >= tsyLms.score;
  if (better) tsyLms.score = score;
  if (tsyApi && tsy2004()) {
    if (met && tsyCompletionRank('completed') > tsyCompletionRank(tsyLms.completion)) {
      tsyLms.completion = 'completed';
      tsySet('cmi.completion_status', 'completed');
      sent = true;
    }
    var success = passed === true              ? 'passed' :
        passed === false                       ? 'failed' :
        word === 'passed' || word === 'failed' ? word :
                                                 '';
    if (success && tsySuccessRank(success) > tsySuccessRank(tsyLms.success)) {
      tsyLms.success = success;
      tsySet('cmi.success_status', success);
      sent = true;
    } else if (
        met && !success && tsyLms.success === 'failed' && tsyRule() && tsyRule().by === 'view') {
      // Completed by slides viewed, in words without a verdict: the "failed"
      // an earlier visit left (the learner left before the slides were
      // viewed) is taken back, as a learner who completes at once has none.
      tsyLms.success = 'unknown';
      tsySet('cmi.success_status', 'unknown');
      sent = true;
    }
    if (better) {
      tsySet('cmi.score.scaled', String(Math.round(score) / 100));
      tsySet('cmi.score.raw', String(score));
      tsySet('cmi.score.min', '0');
      tsySet('cmi.score.max', '100');
      sent = true;
    }
  } else {
    if (tsyStatusRank(word) > tsyStatusRank(tsyLms.status)) {
      tsyLms.status = word;
      if (tsyApi) tsySet('cmi.core.lesson_status', word);
      sent = true;
    }
    if (better && tsyApi) {
      tsySet('cmi.core.score.raw', String(score));
      tsySet('cmi.core.score.min', '0');
      tsySet('cmi.core.score.max', '100');
      sent = true;
    }
  }
  tsyLog('reported ' + word + (score >= 0 ? ' ' + score : '') + (sent ? '' : ' (kept the LMS\'s)'));
  if (!sent) return;
  if (tsyApi) tsyCommit();
  if (tsyHacp) tsyHacpSend('PutParam', tsyHacpData(), false);
  if (met) tsyLog(word === 'passed' ? 'passed' : 'completed');
}

// The learner's place and the slides viewed, kept by the LMS.
function tsyKeepPlace() {
  if (!tsyApi) return;
  tsySet(tsy2004() ? 'cmi.location' : 'cmi.core.lesson_location', String(tsyLms.current));
  tsySet('cmi.suspend_data', tsySuspendData());
  tsyCommit();
}

function tsySlideShown(slide) {
  var rule = tsyRule();
  tsyLms.current = slide;
  tsyLms.viewed[slide] = true;
  tsyKeepPlace();
  if (rule && rule.by === 'view' && !tsyLms.met && tsyViewedCount() >= rule.slides) {
    tsyLms.met = true;
    tsyReport(rule.pass, true, null, -1);
  }
}

// A quiz or game result: "score 80 passed" from a game (on the current
// slide), "4 passed 80" from the player for a quiz (its slide, the verdict,
// a score when the quiz gave one).
function tsyResult(slide, verdict, score) {
  var rule = tsyRule();
  if (!rule || rule.by !== 'quiz' || slide !== rule.target) return;
  var passed = verdict === 'passed';
  if (passed) tsyLms.met = true;
  tsyReport(passed ? rule.pass : rule.fail, passed, passed, isNaN(score) ? -1 : score);
}

// ---- Start and end ----------------------------------------------------------------

// Reads the LMS's record, then calls ready() (which starts the player).
function tsyLmsStart(ready) {
  var go = function() {
    tsyLms.ready = true;
    if (ready) ready();
  };
  tsyLms.started = new Date().getTime();
  if (strLMSStandard === 'AICC') return tsyHacpStart(go);
  tsyApi = tsyFindApi();
  if (!tsyApi) {
    tsyLog('no LMS API found');
    return go();
  }
  try {
    tsyScormStart();
  } catch (e) {
    tsyLog('the LMS refused to start: ' + e);
  }
  go();
}

// The slide where the learner resumes (1-based), 0 to start at the first;
// the player asks once it has read the presentation.
function tsyLmsResumeSlide() {
  return tsyLms.location > 0 ? tsyLms.location : 0;
}

// Whether the LMS has the course as done (completed or passed).
function tsyDone() {
  return tsy2004() ? tsyCompletionRank(tsyLms.completion) >= 2 : tsyStatusRank(tsyLms.status) >= 3;
}

function tsyLmsEnd() {
  if (tsyEnded || !tsyLms.ready) return;
  var rule = tsyRule();
  // Leaving before the slides were viewed: the author's second word (a
  // course done on an earlier visit stays done).
  if (rule && rule.by === 'view' && !tsyLms.met && rule.fail === 'failed' && !tsyDone())
    tsyReport('failed', false, null, -1);
  tsyEnded = true;
  if (tsyHacp) {
    tsyHacpSend('PutParam', tsyHacpData(), true);
    tsyHacpSend('ExitAU', '', true);
    return;
  }
  if (!tsyApi) return;
  var done = tsyDone();
  if (tsyLms.current > 0) tsyKeepPlace();
  if (tsy2004()) {
    tsySet('cmi.session_time', tsyDuration(tsySessionSeconds()));
    tsySet('cmi.exit', done ? 'normal' : 'suspend');
    tsyCommit();
    tsyApi.Terminate("");
  } else {
    tsySet('cmi.core.session_time', tsyClockTime(tsySessionSeconds(), true));
    tsySet('cmi.core.exit', done ? '' : 'suspend');
    tsyCommit();
    tsyApi.LMSFinish("");
  }
  tsyLog('ended');
}

// The player's fscommands reach the page of the player, which hands them on.
function player_DoFSCommand(command, args) {
  var a = String(args == null ? '' : args).split(' ');
  if (command === 'tsySlide') {
    var slide = parseInt(a[0], 10);
    if (slide > 0) tsySlideShown(slide);
  } else if (command === 'tsyGameResult' && a[0] === 'score') {
    tsyResult(tsyLms.current, a[2], parseFloat(a[1]));
  } else if (command === 'tsyQuizResult') {
    tsyResult(parseInt(a[0], 10), a[1], parseFloat(a[2]));
  } else if (command === 'tsyPresentationEnd' && !tsyRule()) {
    tsyLms.met = true;
    tsyReport('completed', true, null, -1);
  }
}
