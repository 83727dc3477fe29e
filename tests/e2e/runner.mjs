// Plays SWF movies in Ruffle inside one headless Chromium and reports what
// they did: trace lines, fscommand calls, Ruffle's own log, screenshots. A
// job whose file is an HTML page of a published folder (with its site root)
// is shown in an LMS host page instead (see lmsHost); its "lms:" console
// lines come back as traces.
//
//   node runner.mjs <job file> <result file> [--stock] [--cache]
//
// --stock: the browser as a viewer's comes, without the flag that lets pages
// start sound before the viewer's first click or key. --cache: pages use the
// browser's cache (without it every request reaches the server).
//
// Job file, one line per movie, TAB-separated fields:
//   swf path, run seconds, screenshot times (comma-separated seconds),
//   clicks (comma-separated at:x:y:hex of the keys typed after it[:hex of the event it waits
//   for (see isEvent):1 to click, 0 only to type or h to move the pointer there:width:height
//   the window takes instead]), output folder for PNGs, the fscommand or trace line
//   that ends the run early (empty: the run lasts its seconds), the site root
//   (a published folder holding the movie; empty: none), an fscommand that
//   also takes a snap named by its arguments, the movie's flashvars, the
//   serving program's arguments and its environment ("NAME=value") each
//   joined by line breaks (empty: none; see servedPage), an fscommand from
//   which screenshot and click times count (empty: from the first frame),
//   "1" to listen (see audioWatch), the learner's record an LMS host page
//   starts with (JSON, see lmsHost), a served page's window width and height
//   (empty: 1280 x 1024), screenshots at events (comma-separated hex of the event:seconds after
//   it[:hex of the events that must have come too, joined by "."]),
//   events the run waits for before it ends (joined by line breaks), how many
//   times a served page is visited (empty: once; see servedPage)
// Result file, one line per finding: movie index, kind, value[, value]
//   kinds: loaded, error, waited (a deadline that passed: what was awaited, what came), trace, fscommand (command, args[, a served page's milliseconds since
//   its navigation began]), log, screenshot, snap (name, path), audio (level, frequency),
//   resource (a served page's fetches: address, start, end in its milliseconds, bytes sent,
//   bytes after decoding, the visit, 1 the first, bytes over the network, 0 from the cache)
// Values escape backslash, TAB and line breaks as \\, \t, \n, \r.
//
// The page and the movies are served on 127.0.0.1 only; a movie is served by
// its index in the job, never by a path taken from a request. A movie that
// loads another one ("slide1.swf", relative to its own address) gets that file
// from its own folder, by bare name only: letters, digits, "_", "-" and ".",
// not starting with "."; nothing else is served. A movie with a site root is
// served at /site/<index>/<path in the root>, and while it plays every plain
// file under its root is served by its relative path: each component letters,
// digits, "_", "-", "." and blanks, not starting with "."; no links followed.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const ruffleDir = path.join(here, 'node_modules', '@ruffle-rs', 'ruffle');
const scormDir = path.join(here, 'node_modules', 'scorm-again', 'dist');
const { chromium } = await import(path.join(here, 'node_modules', 'playwright-core', 'index.mjs'));

const [jobFile, resultFile, ...flags] = process.argv.slice(2);
const stockBrowser = flags.includes('--stock');
const keepCache = flags.includes('--cache');
if (!jobFile || !resultFile) {
  console.error('usage: node runner.mjs <job file> <result file>');
  process.exit(2);
}

const unescape = (s) => s.replace(/\\(.)/g, (_, c) => ({ t: '\t', n: '\n', r: '\r' })[c] ?? c);
const escape = (s) =>
  String(s).replace(/[\\\t\n\r]/g, (c) => ({ '\\': '\\\\', '\t': '\\t', '\n': '\\n', '\r': '\\r' })[c]);

const movies = fs
  .readFileSync(jobFile, 'utf8')
  .split('\n')
  .filter((l) => l.length > 0)
  .map((line) => {
    const [swf, run, shots, clicks, outDir, finishOn, siteRoot, snapOn, flashVars, serve, serveEnv, startOn, listen,
      lmsRecord, windowWidth, windowHeight, shotsOn, waitFor, visits] = line.split('\t').map(unescape);
    return {
      swf,
      runSeconds: Number(run) || 1,
      screenshotsAt: shots ? shots.split(',').map(Number) : [],
      clicks: clicks
        ? clicks.split(',').map((c) => {
            const [at, x, y, hex, onHex, press, width, height] = c.split(':');
            const keys = hex ? Buffer.from(hex, 'hex').toString('utf8') : '';
            const on = onHex ? Buffer.from(onHex, 'hex').toString('utf8') : '';
            return { at: Number(at), x: Number(x), y: Number(y), keys, on, press: press === '1' || press === undefined,
                     hover: press === 'h',
                     width: Number(width) || 0, height: Number(height) || 0 };
          })
        : [],
      outDir,
      finishOn: finishOn || '',
      siteRoot: siteRoot || '',
      snapOn: snapOn || '',
      startOn: startOn || '',
      flashVars: flashVars || '',
      serve: serve ? serve.split('\n') : [],
      serveEnv: serveEnv ? serveEnv.split('\n') : [],
      listen: listen === '1',
      lmsRecord: lmsRecord || '',
      windowWidth: Number(windowWidth) || 1280,
      windowHeight: Number(windowHeight) || 1024,
      shotsOn: shotsOn
        ? shotsOn.split(',').map((c) => {
            const [onHex, after, withHex] = c.split(':');
            const text = (h) => Buffer.from(h, 'hex').toString('utf8');
            return { on: text(onHex), after: Number(after) || 0,
                     with: withHex ? withHex.split('.').map(text) : [] };
          })
        : [],
      waitFor: waitFor ? waitFor.split('\n') : [],
      visits: Math.max(1, Number(visits) || 1),
    };
  });

// The deadline of a run that ends at events (finishOn, waitFor, clicks or
// screenshots at events): its runSeconds, and never less than this, so a busy
// machine that plays slower than real time still gets there.
const DEADLINE_SECONDS = 120;
const awaitsEvents = (m) => !!(m.finishOn || m.waitFor.length || m.shotsOn.length || m.clicks.some((c) => c.on));
for (const m of movies) {
  const lmsPage = m.swf.endsWith('.html') && m.siteRoot && !m.serve.length;
  if (!lmsPage && awaitsEvents(m)) m.runSeconds = Math.max(m.runSeconds, DEADLINE_SECONDS);
}

const out = [];
// The movie being played (its folder serves the files it loads), -1 between movies.
let playing = -1;
// What the playing movie said so far (trace lines and fscommands, each with
// when it came), for the steps that wait for it and the deadline's message.
let heard = [];
const emit = (i, kind, ...values) => {
  out.push([i, kind, ...values].map(escape).join('\t'));
  if (i !== current || (kind !== 'trace' && kind !== 'fscommand')) return;
  const text = kind === 'trace' ? values[0] : (values[0] + ' ' + (values[1] ?? '')).trimEnd();
  heard.push({ kind, text, command: kind === 'fscommand' ? values[0] : null, when: Date.now() });
  note(`${kind} ${text}`);
  // A movie's run may also end at a trace line.
  if (kind === 'trace' && !movies[i].serve.length && movies[i].finishOn && values[0] === movies[i].finishOn)
    finished = true;
};
// Whether something the movie said is the awaited event `on`: a trace line
// equal to it, an fscommand by its name or its name and arguments; `on`
// ending in "*" matches every line or command that starts with the rest.
const isEvent = (h, on) => {
  if (on.endsWith('*')) {
    const stem = on.slice(0, -1);
    return h.text.startsWith(stem) || (h.command !== null && h.command.startsWith(stem));
  }
  return h.text === on || h.command === on;
};
const findHeard = (on, from) => {
  for (let k = from; k < heard.length; ++k) if (isEvent(heard[k], on)) return k;
  return -1;
};
// The message of a deadline that passed: what was awaited and what came instead.
const lastHeard = (n = 6) => {
  const tail = heard.slice(-n).map((h) => (h.kind === 'trace' ? 'trace ' : 'fscommand ') + JSON.stringify(h.text));
  return heard.length ? (heard.length > n ? '… ' : '') + tail.join(', ') : 'nothing';
};

const page = `<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; padding: 0; background: #fff; overflow: hidden; }
#stage { position: absolute; left: 0; top: 0; width: 1px; height: 1px; }
</style></head><body><div id="stage"></div>
<script src="/ruffle/ruffle.js"></script>
<script>
  window.RufflePlayer = window.RufflePlayer || {};
  const ruffle = window.RufflePlayer.newest();
  let player = null;
  // Plays movie i in a fresh player (on a fresh page: the harness loads the
  // page again after each movie).
  window.plxLoad = (i, url, base, vars) => {
    if (player) player.remove();
    window.plxStarted = null;
    window.plxSize = null;
    player = ruffle.createPlayer();
    player.style.width = '1px';
    player.style.height = '1px';
    document.getElementById('stage').appendChild(player);
    player.addEventListener('loadedmetadata', () => {
      const m = player.metadata;
      player.style.width = m.width + 'px';
      player.style.height = m.height + 'px';
      window.plxSize = { width: m.width, height: m.height };
    });
    player.addEventListener('loadeddata', () => { window.plxStarted = performance.now(); });
    // Commands reach the harness in the order sent: one that follows a snap
    // (the presentation's end after its last slide's picture) waits for it.
    let delivered = Promise.resolve();
    // Settles once every command so far is handed over (and its snap queued).
    window.plxIdle = () => delivered;
    player.ruffle().addFSCommandHandler((command, args) => {
      // The frame that called is drawn at the end of this tick: wait two frames.
      const drawn = command === 'snap' || command === window.plxSnapOn
        ? new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
        : null;
      delivered = delivered.then(() => window.plxFsCommand(i, command, args));
      if (drawn) delivered = delivered.then(() => drawn).then(() => window.plxSnap(i, args));
      delivered = delivered.catch(() => {});
    });
    player.ruffle().load({
      url: url,
      parameters: vars,
      // Addresses a movie loads are relative to its own folder (or its site), as beside the player.
      base: base,
      autoplay: 'on',
      unmuteOverlay: 'hidden',
      splashScreen: false,
      letterbox: 'off',
      scale: 'exactFit',
      quality: 'high',
      contextMenu: 'off',
      logLevel: 'info',
      // The external interface, and with it fscommand, needs networking 'all';
      // every request that is not ours is refused by the browser context.
      allowNetworking: 'all',
      allowScriptAccess: true,
      openUrlMode: 'deny',
      upgradeToHttps: false,
      publicPath: '/ruffle/',
      polyfills: false,
      warnOnUnsupportedContent: false,
      showSwfDownload: false,
      backgroundColor: '#FFFFFF',
      preferredRenderer: 'webgl',
      // Device fonts in the browser's own faces, as the published page has them.
      deviceFontRenderer: 'canvas',
      defaultFonts: { sans: ['sans-serif'], serif: ['serif'], typewriter: ['monospace'] },
    }).catch((e) => window.plxLoadError(i, String(e)));
  };
</script></body></html>`;

// The LMS host page of a job whose "movie" is an HTML page of a published
// folder: it offers the SCORM 1.2 and 2004 run-time APIs (scorm-again), with
// the learner's record when the job gives one, logs every call as "lms: …",
// shows the page in a frame and removes the frame after most of the run, so
// the page's unload handlers run; then it logs what each run-time kept.
const lmsHost = (i, page, seconds, record) => `<!doctype html>
<html><head><meta charset="utf-8">
<script src="/scorm/scorm12.min.js"></script>
<script src="/scorm/scorm2004.min.js"></script></head><body>
<script>
  const log = (t) => console.log('lms: ' + t);
  window.API = new Scorm12API({ logLevel: 5 });
  window.API_1484_11 = new Scorm2004API({ logLevel: 5 });
  for (const e of ['LMSInitialize', 'LMSFinish', 'LMSSetValue', 'LMSCommit'])
    window.API.on(e, (...a) => log(('1.2 ' + e + ' ' + a.join(' ')).trimEnd()));
  for (const e of ['Initialize', 'Terminate', 'SetValue', 'Commit'])
    window.API_1484_11.on(e, (...a) => log(('2004 ' + e + ' ' + a.join(' ')).trimEnd()));
  const record = ${JSON.stringify(record || '{}')};
  const kept = JSON.parse(record);
  if (kept.scorm12) window.API.loadFromJSON(kept.scorm12, '');
  if (kept.scorm2004) window.API_1484_11.loadFromJSON(kept.scorm2004, '');
  const show = (values) => Object.entries(values).map(([k, v]) => k + '=' + v).join(' ');
  // What each run-time keeps (its write-only elements too).
  window.plxRecord = () => {
    const c12 = JSON.parse(window.API.renderCMIToJSONString()).cmi;
    const c04 = JSON.parse(window.API_1484_11.renderCMIToJSONString()).cmi;
    log('1.2 record ' + show({ lesson_status: c12.core.lesson_status, lesson_location: c12.core.lesson_location,
      score: c12.core.score.raw, exit: c12.core.exit, session_time: c12.core.session_time,
      suspend_data: c12.suspend_data }));
    log('2004 record ' + show({ completion_status: c04.completion_status, success_status: c04.success_status,
      location: c04.location, scaled: c04.score.scaled, raw: c04.score.raw, exit: c04.exit,
      session_time: c04.session_time, suspend_data: c04.suspend_data }));
  };
</script>
<iframe id="content" src="/site/${i}/${page}" style="width:800px;height:600px;border:0"></iframe>
<script>
  // How the lesson's page fits the frame: its viewport and what it would
  // scroll ("lms: page 800x600 scroll 800x600" fits exactly).
  document.getElementById('content').addEventListener('load', (e) => {
    try {
      const d = e.target.contentDocument.documentElement;
      log('page ' + d.clientWidth + 'x' + d.clientHeight + ' scroll ' + d.scrollWidth + 'x' + d.scrollHeight);
    } catch (err) {}
  });
  // The learner leaves: the lesson's frame goes, as an LMS closes it.
  window.plxEndLesson = () => {
    const frame = document.getElementById('content');
    if (frame) { frame.remove(); log('frame removed'); window.plxRecord(); }
  };
  setTimeout(window.plxEndLesson, ${Math.max(500, Math.round(seconds * 700))});
</script></body></html>`;

function contentType(file) {
  if (file.endsWith('.swf')) return 'application/x-shockwave-flash';
  if (file.endsWith('.xml')) return 'text/xml';
  if (file.endsWith('.html')) return 'text/html';
  if (file.endsWith('.js')) return 'text/javascript';
  if (file.endsWith('.wasm')) return 'application/wasm';
  return 'application/octet-stream';
}

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (process.env.PLX_E2E_DEBUG) console.error('request', url.pathname);
  const send = (status, type, body) => {
    res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    res.end(body);
  };
  if (url.pathname === '/page.html') return send(200, 'text/html', page);
  if (url.pathname === '/page/fscommand' && req.method === 'POST') {
    // A served page's fscommand (another origin: it may read the answer).
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', async () => {
      try {
        const [command, args, at, from] = JSON.parse(body);
        await pageFsCommand(String(command), String(args ?? ''), at, String(from ?? ''));
      } catch (e) {
        if (current >= 0) emit(current, 'log', 'fscommand not read: ' + e.message);
      }
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
      res.end('ok');
    });
    return;
  }
  const host = url.pathname.match(/^\/host\/(\d+)\.html$/);
  if (host && Number(host[1]) === playing && movies[playing].siteRoot) {
    const m = movies[playing];
    const rel = path.relative(m.siteRoot, m.swf).split(path.sep).map(encodeURIComponent).join('/');
    return send(200, 'text/html', lmsHost(playing, rel, m.runSeconds, m.lmsRecord));
  }
  const scorm = url.pathname.match(/^\/scorm\/(scorm12|scorm2004)\.min\.js$/);
  if (scorm) {
    return fs.readFile(path.join(scormDir, scorm[1] + '.min.js'), (err, data) =>
      err ? send(404, 'text/plain', 'not found') : send(200, 'text/javascript', data));
  }
  const movie = url.pathname.match(/^\/movie\/(\d+)\.swf$/);
  if (movie) {
    const m = movies[Number(movie[1])];
    if (!m) return send(404, 'text/plain', 'no such movie');
    return fs.readFile(m.swf, (err, data) =>
      err ? send(404, 'text/plain', String(err)) : send(200, 'application/x-shockwave-flash', data));
  }
  const sibling = url.pathname.match(/^\/movie\/([A-Za-z0-9_-][A-Za-z0-9_.-]*)$/);
  if (sibling && playing >= 0) {
    const file = path.join(path.dirname(movies[playing].swf), sibling[1]);
    // A link is not followed out of the folder: only a plain file is served.
    return fs.lstat(file, (err, st) =>
      err || !st.isFile()
        ? send(404, 'text/plain', 'not found')
        : fs.readFile(file, (e, data) =>
            e ? send(404, 'text/plain', 'not found') : send(200, contentType(file), data)));
  }
  const site = url.pathname.match(/^\/site\/(\d+)\/(.+)$/);
  if (site && Number(site[1]) === playing && movies[playing].siteRoot) {
    const parts = decodeURIComponent(site[2]).split('/');
    if (!parts.every((p) => /^[A-Za-z0-9_ -][A-Za-z0-9_. -]*$/.test(p))) return send(404, 'text/plain', 'not found');
    const root = movies[playing].siteRoot;
    const file = path.join(root, ...parts);
    // Every component a plain folder or, last, a plain file: no link is followed.
    let at = root;
    for (let k = 0; k < parts.length; ++k) {
      at = path.join(at, parts[k]);
      let st;
      try { st = fs.lstatSync(at); } catch { return send(404, 'text/plain', 'not found'); }
      if (k < parts.length - 1 ? !st.isDirectory() : !st.isFile()) return send(404, 'text/plain', 'not found');
    }
    return fs.readFile(file, (e, data) => {
      if (e) return send(404, 'text/plain', 'not found');
      // A page with a Flash object that brings no player of its own plays it
      // in Ruffle, as a browser with the plug-in would.
      const text = file.endsWith('.html') ? data.toString('latin1') : '';
      if (text.includes('application/x-shockwave-flash') && !/<script[^>]*src=[^>]*ruffle/i.test(text)) {
        const polyfill = '<script>window.RufflePlayer = { config: { autoplay: "on", ' +
          'unmuteOverlay: "hidden", splashScreen: false, allowNetworking: "all", ' +
          'allowScriptAccess: true, openUrlMode: "deny", publicPath: "/ruffle/", ' +
          'logLevel: "info", warnOnUnsupportedContent: false, letterbox: "off", ' +
          'deviceFontRenderer: "canvas", defaultFonts: { sans: ["sans-serif"], serif: ["serif"], ' +
          'typewriter: ["monospace"] } } };</script>' +
          '<script src="/ruffle/ruffle.js"></script>';
        // The plug-in takes a relative "base" from the page, Ruffle from the movie: name it whole.
        const pageUrl = new URL(url.pathname, `http://127.0.0.1:${port}`);
        const page = text
          .replace(/(<param\s+name="base"\s+value=")([^"]*)(")/i, (all, a, v, b) => a + new URL(v, pageUrl).href + b)
          .replace('</head>', polyfill + '</head>');
        return send(200, contentType(file), Buffer.from(page, 'latin1'));
      }
      send(200, contentType(file), data);
    });
  }
  if (url.pathname.startsWith('/ruffle/')) {
    const name = path.basename(url.pathname);
    const file = path.join(ruffleDir, name);
    if (name.startsWith('.') || !fs.existsSync(file)) return send(404, 'text/plain', 'not found');
    return fs.readFile(file, (err, data) =>
      err ? send(404, 'text/plain', 'not found') : send(200, contentType(file), data));
  }
  send(404, 'text/plain', 'not found');
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const port = server.address().port;

// What a page tells the harness goes by ways that leave the page as a viewer
// has it: a console line with this mark (notes, audio levels), and for a
// served page's fscommands a request to the harness's server, answered once a
// snap's picture is taken. (An evaluation in the page or a binding's answer
// would count as the viewer's gesture and let the page start its sound.)
const MARK = '\u0001plx\u0001';

// The script every page of the context runs first: on pages not of the
// harness's own origin it sets Ruffle's log level to "info" (so trace() lines
// reach the console) and hands every Ruffle player's fscommands to the
// harness. At a snap command the player is held (its play button hidden)
// until the harness has its picture, so the frame that called is the one shot.
const servedPageWatch = (harnessOrigin, snapCommands) => `(() => {
  // Notes of the page's state ("page: …" traces): Ruffle's unmute overlay
  // shown or hidden, the sound's context running or suspended.
  const note = (text) => console.debug(${JSON.stringify(MARK)} + JSON.stringify(['note', text]));
  window.plxPageNote = note;
  // Every page, the harness's own too (a published page there brings its own
  // Ruffle), logs trace() lines.
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = Object.assign({ logLevel: 'info' }, window.RufflePlayer.config || {});
  if (location.origin === ${JSON.stringify(harnessOrigin)}) return;
  const snaps = ${JSON.stringify(snapCommands)};
  const hooked = new WeakSet();
  const hook = (el) => {
    if (hooked.has(el) || typeof el.ruffle !== 'function') return;
    hooked.add(el);
    const api = el.ruffle();
    // Commands reach the harness in the order the player sent them: one sent
    // after a snap (the presentation's end after its last slide) waits for
    // the snap's picture.
    let inOrder = Promise.resolve();
    api.addFSCommandHandler((command, args) => {
      const snap = snaps.includes(command);
      // The player is busy with its frame while it calls: it is held right after.
      const held = snap
        ? Promise.resolve().then(() => {
            api.suspend();
            const button = el.shadowRoot && el.shadowRoot.getElementById('play-button');
            if (button) button.style.display = 'none';
          })
        : Promise.resolve();
      const at = performance.now();
      // A snap is taken two frames on, when the frame that called is drawn.
      const drawn = snap
        ? held.then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))))
        : Promise.resolve();
      const call = Promise.all([inOrder, drawn]).then(() =>
        fetch(${JSON.stringify(harnessOrigin)} + '/page/fscommand', {
          method: 'POST',
          body: JSON.stringify([command, args, at, location.href]),
        }).then((r) => r.text()));
      inOrder = call.catch(() => {});
      call.finally(() => snap && api.resume()).catch(() => {});
    });
  };
  const watchOverlay = (el) => {
    const overlay = el.shadowRoot && el.shadowRoot.getElementById('unmute-overlay');
    if (!overlay || overlay.plxWatched) return;
    overlay.plxWatched = true;
    let shown = null;
    const look = () => {
      const now = getComputedStyle(overlay).display !== 'none';
      if (now !== shown) note('unmute overlay ' + (now ? 'shown' : 'hidden'));
      shown = now;
    };
    new MutationObserver(look).observe(overlay, { attributes: true });
  };
  new MutationObserver(() => document.querySelectorAll('ruffle-object, ruffle-embed, ruffle-player').forEach((el) => {
    hook(el);
    watchOverlay(el);
  })).observe(document, { childList: true, subtree: true });
})();`;

// The script every page and frame runs first to hear what plays: whatever
// connects to an audio context's destination goes through an analyser
// instead, which goes on to the destination; every 50 ms each analyser's
// level (RMS) and strongest frequency go to the harness, which keeps them
// for a movie that listens.
const audioWatch = `(() => {
  if (typeof AudioNode === 'undefined' || window.plxAudioWatch) return;
  window.plxAudioWatch = true;
  const connect = AudioNode.prototype.connect;
  const taps = new Map();
  const tap = (ctx) => {
    let a = taps.get(ctx);
    if (!a) {
      a = ctx.createAnalyser();
      a.fftSize = 8192;
      a.smoothingTimeConstant = 0;
      connect.call(a, ctx.destination);
      taps.set(ctx, a);
    }
    return a;
  };
  // Each context's state as the page goes ("page: sound suspended", "… running").
  if (typeof AudioContext !== 'undefined') {
    window.AudioContext = new Proxy(AudioContext, {
      construct(target, args, newTarget) {
        const ctx = Reflect.construct(target, args, newTarget);
        if (window.plxPageNote) {
          window.plxPageNote('sound ' + ctx.state);
          ctx.addEventListener('statechange', () => window.plxPageNote('sound ' + ctx.state));
        }
        return ctx;
      },
    });
  }
  AudioNode.prototype.connect = function (target, ...rest) {
    if (typeof AudioDestinationNode !== 'undefined' && target instanceof AudioDestinationNode) {
      connect.call(this, tap(target.context), ...rest);
      return target;
    }
    return connect.call(this, target, ...rest);
  };
  setInterval(() => {
    for (const [ctx, a] of taps) {
      if (ctx.state === 'closed') { taps.delete(ctx); continue; }
      const time = new Float32Array(a.fftSize);
      a.getFloatTimeDomainData(time);
      let sum = 0;
      for (const v of time) sum += v * v;
      const freq = new Float32Array(a.frequencyBinCount);
      a.getFloatFrequencyData(freq);
      let best = 1;
      for (let k = 2; k < freq.length; ++k) if (freq[k] > freq[best]) best = k;
      console.debug(${JSON.stringify(MARK)} +
        JSON.stringify(['audio', Math.sqrt(sum / time.length), best * ctx.sampleRate / a.fftSize]));
    }
  }, 50);
})();`;

// Starts the serving program (its own process group) and resolves with the
// first line of its standard output, the page's address.
function startServing(m) {
  const env = { ...process.env };
  for (const kv of m.serveEnv) {
    const eq = kv.indexOf('=');
    if (eq > 0) env[kv.slice(0, eq)] = kv.slice(eq + 1);
  }
  const child = spawn(m.serve[0], m.serve.slice(1), { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let out = '';
  let err = '';
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address within 60 s: ' + err.slice(0, 500))), 60000);
    child.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolve(out.slice(0, nl).trim());
      }
    });
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', (e) => { clearTimeout(timer); reject(e); });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the server ended (${code}): ${err.slice(0, 500)}`)); });
  });
  const stop = () => {
    try { process.kill(-child.pid, 'SIGTERM'); } catch {}
  };
  return { address, stop };
}

// A page served by a program of its own, opened as a viewer opens it, once or
// as many times as the job's visits say: each visit does the same steps
// (clicks, screenshots) and ends at finishOn (or its deadline); before the
// next one the browser is closed and started again on its profile, as a
// viewer who comes back later (with --cache it finds what it cached).
async function servedPage(i, m) {
  const serving = startServing(m);
  let shots = 0;
  const shoot = capture;
  try {
    const address = await serving.address;
    if (!/^http:\/\/127\.0\.0\.1:\d+\//.test(address)) throw new Error('not a loopback address: ' + address);
    servedOrigin = new URL(address).origin + '/';
    pageSnaps = Promise.resolve();
    pageSnapCount = 0;
    for (let visit = 1; visit <= m.visits; ++visit) {
      if (visit > 1) {
        await context.close();
        await openBrowser();
      }
      pageCommands = [];
      finished = false;
      note(`page ${i}: ${address}, visit ${visit}`);
      await tab.setViewportSize({ width: m.windowWidth, height: m.windowHeight });
      await tab.goto(address, { waitUntil: 'load' });
      emit(i, 'loaded', '1');
      note(`page ${i} loaded`);
      const t0 = Date.now();
      const viewing = () => context.pages().filter((p) => !p.isClosed()).at(-1) ?? tab;
      const pending = [...m.screenshotsAt].sort((a, b) => a - b);
      // The clicks, keys and window sizes, one after the other: each waits for
      // its fscommand (one that came after the previous one's), then its seconds
      // (without one: its seconds after the previous action, the first's after
      // the page's load).
      let next = 0;
      let searchFrom = 0;
      let base = null;
      let previous = t0;
      while ((Date.now() - t0) / 1000 < m.runSeconds) {
        if (pending.length && (Date.now() - t0) / 1000 >= pending[0]) {
          pending.shift();
          const file = path.join(m.outDir, `movie${i}-shot${shots}.png`);
          await shoot(viewing(), file);
          emit(i, 'screenshot', String(shots++), file);
        }
        if (next < m.clicks.length) {
          const c = m.clicks[next];
          if (base === null && !c.on) base = previous;
          if (base === null) {
            const k = pageCommands.findIndex((p, idx) => idx >= searchFrom && (p.text === c.on || p.command === c.on));
            if (k >= 0) {
              base = pageCommands[k].when;
              searchFrom = k + 1;
            }
          }
          if (base !== null && Date.now() - base >= c.at * 1000) {
            const page = viewing();
            note(`page ${i} action ${next}`);
            if (c.width > 0) {
              await page.setViewportSize({ width: c.width, height: c.height });
            } else {
              if (c.hover) await page.mouse.move(c.x, c.y);
              else if (c.press) await page.mouse.click(c.x, c.y);
              if (c.keys.startsWith('#')) await page.keyboard.press(c.keys.substring(1));
              else if (c.keys) await page.keyboard.type(c.keys, { delay: 20 });
            }
            next++;
            base = null;
            previous = Date.now();
          }
        }
        if (finished) break;
        await sleep(25);
      }
      if (!finished) {
        const awaited = [];
        if (next < m.clicks.length && m.clicks[next].on)
          awaited.push(`fscommand ${JSON.stringify(m.clicks[next].on)} (for step ${next + 1} of ${m.clicks.length})`);
        if (m.finishOn) awaited.push(`fscommand ${JSON.stringify(m.finishOn)} (the end of the run)`);
        if (awaited.length)
          emit(i, 'waited', `the deadline (${m.runSeconds} s) passed waiting for ${awaited.join(' and ')}; ` +
               `the page said: ${lastHeard()}`);
      }
      await pageSnaps;
      // What the page fetched and when, in its own milliseconds.
      const fetched = await tab.evaluate(() => [...performance.getEntriesByType('navigation'),
        ...performance.getEntriesByType('resource')].map((e) =>
        [e.name, e.startTime, e.responseEnd, e.encodedBodySize, e.decodedBodySize, e.transferSize])).catch(() => []);
      for (const [name, start, end, sent, size, wire] of fetched)
        emit(i, 'resource', name, start.toFixed(1), end.toFixed(1), String(sent), String(size), String(visit),
             String(wire));
      note(`page ${i} visit ${visit} done`);
    }
  } catch (e) {
    emit(i, 'error', String(e && e.message ? e.message : e));
  } finally {
    for (const p of context.pages()) if (p !== tab) await p.close().catch(() => {});
    await tab.setViewportSize({ width: 1280, height: 1024 }).catch(() => {});
    await tab.goto(`http://127.0.0.1:${port}/page.html`, { waitUntil: 'load' }).catch(() => {});
    servedOrigin = '';
    serving.stop();
  }
}

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'plx-e2e-chromium-'));
const debug = !!process.env.PLX_E2E_DEBUG;
const t0 = Date.now();
const note = (what) => debug && console.error(`${Date.now() - t0} ms: ${what}`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let context;
// While a served page plays: its server's origin, and its snaps, taken in order.
let servedOrigin = '';
let pageSnaps = Promise.resolve();
let pageSnapCount = 0;
// A served page's fscommands as they came ("command args", the command, Date.now()).
let pageCommands = [];
// Takes a served page's fscommand (set once the browser runs).
let pageFsCommand = async () => {};
// A picture of a window as it is, through the browser's protocol: no script
// runs in the page (a screenshot through the page would count as a gesture).
async function capture(page, file) {
  if (page.isClosed()) return;
  const cdp = await page.context().newCDPSession(page);
  try {
    const { data } = await cdp.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  } finally {
    await cdp.detach().catch(() => {});
  }
}
let current = -1;
let finished = false;
let lessonCompleted = false;
// The tab the movies and pages play in (a new one when the browser starts again).
let tab;
let snapQueue = [];
// When the movie names a start command: the moment it came (Date.now()).
let originAt = null;

// Every page fetches what it asks for from the server, never from the
// browser's cache (unless --cache): a file a run asks for again is seen again.
async function uncached(page) {
  if (keepCache) return;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
}

// Starts the browser on the run's profile with the harness's scripts and its
// page in the tab.
async function openBrowser() {
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.PLX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1280, height: 1024 },
    deviceScaleFactor: 1,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      '--disable-quic',
      // Nothing leaves the machine: every request that is not to the
      // loopback address (ours, or a test's stand-in of an LMS) goes to a
      // proxy that is not there, and fails. Not by intercepting requests in
      // the harness: a request it holds when its frame goes (a lesson's last
      // beacons as the LMS closes it) is never sent.
      '--proxy-server=http://127.0.0.1:9',
      '--proxy-bypass-list=127.0.0.1',
      ...(stockBrowser ? [] : ['--autoplay-policy=no-user-gesture-required']),
      '--use-gl=angle',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
    ],
  });
  note('browser started');
  // Pages of a serving program play with their own Ruffle; the harness only
  // asks it to log trace() lines and listens to the players' fscommands.
  const snapCommands = [...new Set(movies.filter((m) => m.serve.length && m.snapOn).map((m) => m.snapOn))];
  await context.addInitScript(servedPageWatch(`http://127.0.0.1:${port}`, snapCommands));
  await context.addInitScript(audioWatch);
  tab = context.pages()[0] ?? (await context.newPage());
  await uncached(tab);
  // Calls from a movie that is no longer the current one are dropped.
  await tab.exposeFunction('plxFsCommand', (i, command, args) => {
    if (i !== current) return;
    emit(current, 'fscommand', command, args);
    // A snap finishes the run once it is queued (two animation frames later),
    // so the run cannot end before its picture is taken.
    if (movies[i].finishOn && command === movies[i].finishOn && command !== 'snap') finished = true;
    if (movies[i].startOn && command === movies[i].startOn && originAt === null) originAt = Date.now();
  });
  await tab.exposeFunction('plxSnap', (i, name) => {
    if (i !== current) return;
    snapQueue.push(name);
    if (movies[i].finishOn === 'snap') finished = true;
  });
  await tab.exposeFunction('plxLoadError', (i, text) => {
    if (i === current) emit(current, 'error', text);
  });
  await tab.goto(`http://127.0.0.1:${port}/page.html`, { waitUntil: 'load' });
  note('page loaded');
  tab.on('console', onConsole);
  // A window a served page opens (the launcher's player window) reports as the page does.
  context.on('page', (p) => {
    uncached(p).catch(() => {});
    p.on('console', onConsole);
    p.on('pageerror', (err) => current >= 0 && emit(current, 'log', 'page error: ' + err.message));
  });
  tab.on('pageerror', (err) => {
    if (current >= 0) emit(current, 'log', 'page error: ' + err.message);
  });
}

// What a page says on its console: its notes, Ruffle's lines, the browser's complaints.
function onConsole(msg) {
  if (current < 0) return;
  // A page's own note or an audio level (see MARK).
  if (msg.text().startsWith(MARK)) {
    let said = null;
    try { said = JSON.parse(msg.text().slice(MARK.length)); } catch { return; }
    if (said[0] === 'note' && movies[current].serve.length) emit(current, 'trace', 'page: ' + said[1]);
    if (said[0] === 'audio' && movies[current].listen)
      emit(current, 'audio', Number(said[1]).toFixed(5), Number(said[2]).toFixed(1));
    return;
  }
  // The browser asks each site for its icon; a site without one is not a
  // fault of the movie's.
  if (/^Failed to load resource/.test(msg.text()) && /\/favicon\.ico$/.test(msg.location().url ?? '')) return;
  // Ruffle logs "%cLEVEL%c source%c message" with three style arguments.
  const format = msg.args().length > 0 ? msg.args()[0].toString().replace(/^JSHandle@/, '') : msg.text();
  if (debug) console.error('console', msg.type(), JSON.stringify(format));
  // Which renderer a served page's Ruffle took ("page: renderer canvas").
  const renderer = format.match(/New Ruffle instance created .*Used renderer: ([a-z-]+)/);
  if (renderer && movies[current].serve.length) return emit(current, 'trace', 'page: renderer ' + renderer[1]);
  if (/^(lms|tsy-lms): /.test(format)) {
    // A lesson that reported its completion is left soon after (below).
    if (/^(lms: .* (completed|passed)$|tsy-lms: (completed|passed)$)/.test(format)) lessonCompleted = true;
    if (format === movies[current].finishOn) lessonCompleted = true;
    return emit(current, 'trace', format);
  }
  const ruffle = format.match(/^%c(TRACE|DEBUG|INFO|WARN|ERROR)%c ([^%]*)%c ?([\s\S]*)$/);
  if (ruffle) {
    const [, level, source, message] = ruffle;
    if (source.includes('log_adapter.rs')) {
      // A lesson page whose finishOn is this trace line is left as after a completion.
      if (movies[current].siteRoot && movies[current].swf.endsWith('.html') && message === movies[current].finishOn)
        lessonCompleted = true;
      return emit(current, 'trace', message);
    }
    if (level === 'WARN' || level === 'ERROR') emit(current, 'log', `${level} ${source.trim()} ${message}`);
    return;
  }
  // The browser's own notes about the software renderer are not the movie's.
  // Nor are its notes about a removed player's audio (the previous movie's),
  // or about holding a page's sound until the viewer's first gesture (a
  // stock browser's rule; the page says so itself).
  // Nor its advice to Ruffle's canvas text ("willReadFrequently"), nor its
  // note that a page used what it preloaded more than a few seconds after its
  // load (a busy machine; a preload never used is a second fetch, which a
  // test sees in the page's fetches).
  if (/GL Driver Message|GPU stall|context is closed|context has been closed|AudioContext was not allowed to start|willReadFrequently|was preloaded using link preload but not used within a few seconds/.test(format)) return;
  if (msg.type() === 'error' || msg.type() === 'warning') emit(current, 'log', format);
}

try {
  await openBrowser();
  // A served page's fscommand, as its watch script sends it (see MARK): the
  // player waits for the answer, which comes once a snap's picture is taken.
  pageFsCommand = async (command, args, at, from) => {
    if (current < 0 || !movies[current].serve.length) return;
    const i = current;
    const m = movies[i];
    emit(i, 'fscommand', command, args, typeof at === 'number' ? at.toFixed(1) : '');
    pageCommands.push({ text: command + ' ' + args, command, when: Date.now() });
    if (command === m.snapOn) {
      // The window the command came from (the frame that called is drawn by now).
      const open = context.pages().filter((p) => !p.isClosed());
      const page = open.find((p) => p.frames().some((f) => f.url() === from)) ?? open.at(-1);
      const file = path.join(m.outDir, `movie${i}-snap${pageSnapCount++}.png`);
      const shot = (async () => {
        await capture(page, file);
        if (i === current) emit(i, 'snap', args, file);
      })().catch((e) => emit(i, 'log', 'snap failed: ' + e.message));
      pageSnaps = pageSnaps.then(() => shot);
      await shot;
    }
    if (m.finishOn && (command === m.finishOn || command + ' ' + args === m.finishOn)) finished = true;
  };

  for (let i = 0; i < movies.length; ++i) {
    const m = movies[i];
    current = i;
    playing = i;
    snapQueue = [];
    heard = [];
    finished = false;
    originAt = null;
    if (m.serve.length) {
      await servedPage(i, m);
      current = -1;
      playing = -1;
      continue;
    }
    if (!fs.existsSync(m.swf)) {
      emit(i, 'error', 'no such file: ' + m.swf);
      continue;
    }
    if (m.swf.endsWith('.html') && m.siteRoot) {
      // A page of a published folder, in the LMS host page.
      try {
        lessonCompleted = false;
        await tab.goto(`http://127.0.0.1:${port}/host/${i}.html`, { waitUntil: 'load' });
        emit(i, 'loaded', '1');
        // A second after the lesson says it is completed, the learner leaves;
        // the run ends once the host page traced what the run-times kept.
        const t0 = Date.now();
        let left = 0;
        while ((Date.now() - t0) / 1000 < m.runSeconds && !(left && findHeard('lms: 2004 record *', 0) >= 0)) {
          if (lessonCompleted && !left) {
            await sleep(1000);
            await tab.evaluate(() => window.plxEndLesson && window.plxEndLesson()).catch(() => {});
            left = Date.now();
          }
          await sleep(25);
        }
        if (!left) {
          // The learner never left: the lesson ends only as the page goes,
          // and what it says then may not reach the LMS.
          const awaited = m.finishOn ? `trace ${JSON.stringify(m.finishOn)}` : "the lesson's completion";
          emit(i, 'waited', `the deadline (${m.runSeconds} s) passed waiting for ${awaited}; ` +
               `the lesson said: ${lastHeard()}`);
        }
        await tab.goto(`http://127.0.0.1:${port}/page.html`, { waitUntil: 'load' });
      } catch (e) {
        emit(i, 'error', String(e && e.message ? e.message : e));
      }
      current = -1;
      playing = -1;
      continue;
    }
    try {
      let url = '/movie/' + i + '.swf';
      let base = '/movie/';
      if (m.siteRoot) {
        const rel = path.relative(m.siteRoot, m.swf).split(path.sep);
        url = '/site/' + i + '/' + rel.map(encodeURIComponent).join('/');
        base = '/site/' + i + '/';
      }
      await tab.evaluate(([k, u, b, s, v]) => { window.plxSnapOn = s; window.plxLoad(k, u, b, v); },
                         [i, url, base, m.snapOn || '\u0000', m.flashVars]);
      await tab.waitForFunction(() => window.plxStarted !== null && window.plxSize, null, {
        timeout: 120000,
        polling: 10,
      }).catch(() => {
        throw new Error(`the movie did not start within 120 s; it said: ${lastHeard()}`);
      });
      emit(i, 'loaded', '1');
      note(`movie ${i} playing`);
      const size = await tab.evaluate(() => window.plxSize);
      const clip = { x: 0, y: 0, width: Math.max(1, size.width), height: Math.max(1, size.height) };
      const started = await tab.evaluate(() => window.plxStarted);
      const now = () => tab.evaluate((s) => (performance.now() - s) / 1000, started);
      // The page drew at least once more since now (a busy machine draws late).
      const painted = () => Promise.race([
        tab.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))),
        sleep(10000),
      ]).catch(() => {});
      let snapCount = 0;
      const takeSnaps = async () => {
        while (snapQueue.length > 0) {
          const name = snapQueue.shift();
          const file = path.join(m.outDir, `movie${i}-snap${snapCount++}.png`);
          await tab.screenshot({ path: file, clip });
          emit(i, 'snap', name, file);
        }
      };
      // Screenshots at their seconds; clicks one after the other, each at its
      // seconds or, with `on`, once the movie said that (after what the
      // previous click waited for) and its seconds after it; the run ends at
      // finishOn (an fscommand or a trace line) once nothing timed is left,
      // or at runSeconds, the deadline.
      const shots = m.screenshotsAt.map((at, k) => ({ at, k })).sort((a, b) => a.at - b.at);
      let next = 0;
      let searchFrom = 0;
      let eventAt = null;
      let chained = false;
      let lastActionAt = null;
      let afterLastAction = 0;
      let nextShot = 0;
      let shotFrom = 0;
      let shotAt = null;
      const loopStart = Date.now();
      const startRun = await now();
      for (;;) {
        await takeSnaps();
        const t = await now();
        // Times of a movie with a start command count from it; a command that
        // never comes ends the run 20 seconds after runSeconds.
        if (m.startOn && originAt === null) {
          if (finished) break;
          if (t >= m.runSeconds + 20) {
            emit(i, 'waited', `the deadline (${m.runSeconds + 20} s) passed waiting for fscommand ` +
                 `${JSON.stringify(m.startOn)}, which starts the run; the movie said: ${lastHeard()}`);
            break;
          }
          await sleep(25);
          continue;
        }
        const shift = m.startOn ? (originAt - loopStart) / 1000 + startRun : 0;
        while (shots.length && t >= shots[0].at + shift) {
          const { k } = shots.shift();
          const file = path.join(m.outDir, `movie${i}-shot${k}.png`);
          await painted();
          await tab.screenshot({ path: file, clip });
          emit(i, 'screenshot', String(k), file);
        }
        // Screenshots at events, one after the other; one that names events
        // `with` it also waits for each of those (said at any time of the
        // run), and its seconds count from the last of them.
        if (nextShot < m.shotsOn.length) {
          const sh = m.shotsOn[nextShot];
          if (shotAt === null) {
            const k = findHeard(sh.on, shotFrom);
            const also = sh.with.map((w) => findHeard(w, 0));
            if (k >= 0 && also.every((a) => a >= 0)) {
              shotAt = Math.max(heard[k].when, ...also.map((a) => heard[a].when));
              shotFrom = k + 1;
            }
          }
          if (shotAt !== null && Date.now() - shotAt >= sh.after * 1000) {
            const k = m.screenshotsAt.length + nextShot;
            const file = path.join(m.outDir, `movie${i}-shot${k}.png`);
            await painted();
            await tab.screenshot({ path: file, clip });
            emit(i, 'screenshot', String(k), file);
            nextShot++;
            shotAt = null;
            continue;
          }
        }
        const c = next < m.clicks.length ? m.clicks[next] : null;
        if (c && c.on && eventAt === null) {
          const k = findHeard(c.on, searchFrom);
          if (k >= 0) {
            eventAt = heard[k].when;
            searchFrom = k + 1;
          }
        }
        // After a click that waited for an event, one without counts from the previous click.
        if (c && !c.on && eventAt === null && chained) eventAt = lastActionAt;
        if (c && (c.on || chained ? eventAt !== null && Date.now() - eventAt >= c.at * 1000 : t >= c.at + shift)) {
          note(`movie ${i} action ${next}`);
          // What the action makes the movie say may come while it is still being done.
          afterLastAction = heard.length;
          if (c.hover) await tab.mouse.move(c.x, c.y);
          else if (c.press) await tab.mouse.click(c.x, c.y);
          if (c.keys.startsWith('#')) await tab.keyboard.press(c.keys.substring(1));
          else if (c.keys) await tab.keyboard.type(c.keys, { delay: 20 });
          if (c.on) chained = true;
          next++;
          eventAt = null;
          lastActionAt = Date.now();
          continue;
        }
        const timedLeft = shots.length > 0 || (c !== null && !c.on && !chained);
        const shotsLeft = nextShot < m.shotsOn.length;
        // The run's end: finishOn (after the last click, when clicks wait for
        // events) and every event of waitFor.
        // A run that only waits for screenshots at events ends after the last.
        const missing = m.waitFor.filter((w) => findHeard(w, 0) < 0);
        const finishCame = !m.finishOn ? m.waitFor.length > 0 || m.shotsOn.length > 0
          : m.finishOn === 'snap' || !chained ? finished : findHeard(m.finishOn, afterLastAction) >= 0;
        const clicksLeft = c !== null && (c.on || chained);
        if (finishCame && !missing.length && !timedLeft && !shotsLeft && !clicksLeft) break;
        if (t >= m.runSeconds + shift) {
          const awaited = [];
          if (c && c.on) awaited.push(`${JSON.stringify(c.on)} (for step ${next + 1} of ${m.clicks.length})`);
          for (const w of missing) awaited.push(JSON.stringify(w));
          if (shotsLeft)
            awaited.push(`${[m.shotsOn[nextShot].on, ...m.shotsOn[nextShot].with].map((e) => JSON.stringify(e))
              .join(' with ')} (for screenshot ${nextShot + 1} of ${m.shotsOn.length} at events)`);
          if (m.finishOn && !finishCame) awaited.push(`${JSON.stringify(m.finishOn)} (the end of the run)`);
          if (awaited.length)
            emit(i, 'waited', `the deadline (${m.runSeconds} s) passed waiting for ${awaited.join(' and ')}; ` +
                 `the movie said: ${lastHeard()}`);
          break;
        }
        await sleep(25);
      }
      // The commands the page still hands over (a snap's picture asked for
      // just before the end is still taken).
      await Promise.race([tab.evaluate(() => window.plxIdle && window.plxIdle()), sleep(10000)]).catch(() => {});
      await takeSnaps();
    } catch (e) {
      emit(i, 'error', String(e && e.message ? e.message : e));
    }
    // From here on nothing the movie says counts: a line it says late (a
    // slide that ends after the run's last event) is not the next movie's.
    current = -1;
    // The page starts afresh, which ends the movie and everything its player
    // was still loading (a game's data asked for just as the run ended);
    // until then the movie's files are still served, so nothing it asked for
    // is refused.
    await tab.goto(`http://127.0.0.1:${port}/page.html`, { waitUntil: 'load' }).catch(() => {});
    playing = -1;
  }
} catch (e) {
  emit(-1, 'error', String(e && e.message ? e.message : e));
} finally {
  if (context) await context.close().catch(() => {});
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
fs.writeFileSync(resultFile, out.join('\n') + (out.length ? '\n' : ''));
