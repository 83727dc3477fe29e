// A learner's visits to an LMS package, in Node without a browser: the
// package's run-time script (share/lms/scormapi.js) with its completion rule
// talks to a SCORM 1.2 or 2004 run-time of scorm-again, as in the LMS's
// window; what the run-time keeps after a visit is what it holds at the start
// of the next, as an LMS hands it back.
//
//   node lms_sessions.mjs <scormapi.js> <scorm-again dist folder> <job JSON>
//
// Job: {"standard": "SCORM" | "SCORM2004", "rule": {...tsyLmsRule},
//       "visits": [[["tsySlide", "1"], ...], ...]}: each visit the player's
// fscommands in order, then the learner leaves (the page's end).
// Prints one line per visit, what the LMS keeps after it: "<lesson_status>
// at <location>" for 1.2, "<completion_status> <success_status> at
// <location>" for 2004.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const [script, dist, jobText] = process.argv.slice(2);
const job = JSON.parse(jobText);
const is2004 = job.standard === 'SCORM2004';
const runtime = fs.readFileSync(path.join(dist, is2004 ? 'scorm2004.min.js' : 'scorm12.min.js'), 'utf8');
const packageScript = fs.readFileSync(script, 'utf8');

let kept = null;  // what the LMS keeps of the learner between visits
for (const visit of job.visits) {
  const window = { console: { log() {} }, setTimeout, clearTimeout, location: { search: '' } };
  window.window = window;
  window.self = window;
  window.parent = window;
  vm.createContext(window);
  vm.runInContext(runtime, window);
  const api = is2004 ? new window.Scorm2004API({ logLevel: 5 }) : new window.Scorm12API({ logLevel: 5 });
  // (Made in the window's own realm: the run-time tells objects by their constructor.)
  if (kept) api.loadFromJSON(vm.runInContext(`(${JSON.stringify(kept)})`, window), '');
  window[is2004 ? 'API_1484_11' : 'API'] = api;
  vm.runInContext(`var strLMSStandard = ${JSON.stringify(job.standard)};\n` +
                  `var tsyLmsRule = ${JSON.stringify(job.rule)};\n` + packageScript, window);
  window.tsyLmsStart(() => {});
  for (const [command, args] of visit) window.player_DoFSCommand(command, args);
  window.tsyLmsEnd();
  const cmi = JSON.parse(api.renderCMIToJSONString()).cmi;
  if (is2004) {
    kept = { completion_status: cmi.completion_status, success_status: cmi.success_status,
             location: cmi.location, suspend_data: cmi.suspend_data };
    console.log(`${cmi.completion_status} ${cmi.success_status} at ${cmi.location}`);
  } else {
    kept = { core: { lesson_status: cmi.core.lesson_status, lesson_location: cmi.core.lesson_location },
             suspend_data: cmi.suspend_data };
    console.log(`${cmi.core.lesson_status} at ${cmi.core.lesson_location}`);
  }
}
