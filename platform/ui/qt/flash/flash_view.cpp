/*
 * Plays a Flash movie with Ruffle inside a Qt WebEngine page, serving the page, the player and the
 * movie through a private URL scheme. Load checks the movie, enters its folder in a host map
 * shared by all views, and opens a page or restarts the running one. The page fetches its
 * configuration over a web channel, moving the view from Loading to Started, and later reports the
 * movie loaded, which makes it Ready. Calls made too early wait in queued_, then in the page's own
 * queue until the movie's callbacks exist. Fail removes the page and settles whatever was pending.
 */
#include "platform/ui/qt/flash/flash_view.h"

#include <unistd.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/flash/webengine_start.h"

namespace plx {

namespace fs = std::filesystem;

namespace {

// The scheme our pages, Ruffle's files and the movies are served under:
// plx-flash://view-<n>/index.html, …/ruffle/<name>, …/movie/<name> (or
// …/site/<path> for a movie played in its site); a view takes a new host name
// for every movie, so a replaced page reaches nothing.
constexpr char kScheme[] = "plx-flash";

template <class... A>
void TraceView(const A&... a) {
  plx::Trace("FlashView: ", a...);
}

// Registered before any WebEngine class exists, as the engine asks; a late
// registration would be ignored.
const bool kSchemeRegistered = [] {
  QWebEngineUrlScheme scheme(kScheme);
  // With host syntax each view name is a host of its own, and the request handler looks the view
  // up by that host.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
  return true;
}();

fs::path RuffleDir() { return plx::DataDir() / "players 5.0" / "core" / "ruffle"; }

// A name served from a folder: one plain component, no dot file, no control
// characters; the folder part of a request never reaches a path.
bool IsBareName(const QString& name) {
  // Refusing a leading dot also rules out "..", so the folder joined with this name stays directly
  // inside the folder.
  if (name.isEmpty() || name.startsWith('.') || name.size() > 255) return false;
  for (const QChar c : name)
    if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

// A path served under a site root: components of letters, digits, "_", "-",
// "." and blanks, none empty or starting with "." (so no ".." either).
bool IsSitePath(const QString& path) {
  if (path.isEmpty() || path.size() > 1024) return false;
  // The split keeps empty parts, so a leading, trailing or doubled slash fails: "a/b.swf" passes,
  // "a//b.swf" does not.
  for (const QString& part : path.split('/')) {
    if (part.isEmpty() || part.startsWith('.') || part.size() > 255) return false;
    // Letters and digits are judged by Unicode, so accented names pass; a backslash, a colon or a
    // percent sign does not.
    for (const QChar c : part)
      if (!c.isLetterOrNumber() && c != '_' && c != '-' && c != '.' && c != ' ') return false;
  }
  return true;
}

// Opens a file under the root by a checked site path: no component may be a
// symbolic link (the folders are looked at, the file is opened without
// following one), and only a regular file is opened.
plx::OpenedFile OpenSiteFile(const fs::path& root, const QString& path) {
  fs::path at = root;
  const QStringList parts = path.split('/');
  // Stops before the last component, which is the file itself and is left to O_NOFOLLOW below.
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    at /= parts[i].toStdString();
    std::error_code ec;
    // symlink_status looks at a link itself and not at its target, so a link to a folder is no
    // directory here. A missing folder ends the same way, without an exception.
    if (!fs::is_directory(fs::symlink_status(at, ec))) {
      plx::OpenedFile none;
      none.error = ENOTDIR;
      none.reason = "not a plain folder";
      return none;
    }
  }
  return plx::OpenRegularFile(at / parts.back().toStdString(), O_RDONLY | O_NOFOLLOW);
}

// Goes by the ending alone, in either case. The page's fetch replacement copies this type into the
// response it builds, and browsers compile a WebAssembly module from a stream only when it arrives
// as application/wasm.
QByteArray ContentType(const QString& name) {
  const QString lower = name.toLower();
  if (lower.endsWith(".js") || lower.endsWith(".mjs")) return "text/javascript";
  if (lower.endsWith(".wasm")) return "application/wasm";
  if (lower.endsWith(".swf")) return "application/x-shockwave-flash";
  if (lower.endsWith(".html") || lower.endsWith(".htm")) return "text/html";
  if (lower.endsWith(".xml")) return "text/xml";
  if (lower.endsWith(".txt")) return "text/plain";
  if (lower.endsWith(".png")) return "image/png";
  if (lower.endsWith(".jpg") || lower.endsWith(".jpeg")) return "image/jpeg";
  if (lower.endsWith(".gif")) return "image/gif";
  if (lower.endsWith(".mp3")) return "audio/mpeg";
  return "application/octet-stream";
}

// The page: Ruffle fills it and plays the movie the view names; the web
// channel carries fscommand calls, the load and the variables back.
constexpr char kPage[] = R"PAGE(<!doctype html>
<html><head><meta charset="utf-8">
<style>
html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden; }
ruffle-player { display: block; width: 100%; height: 100%; }
</style>
<script>
// This engine's fetch refuses schemes of our own; Ruffle fetches its module
// and the movies, so those requests go through XMLHttpRequest instead.
(() => {
  const pageFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = new URL(input instanceof Request ? input.url : String(input), location.href);
    if (url.protocol !== location.protocol) return pageFetch(input, init);
    return new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('GET', url.href);
      request.responseType = 'arraybuffer';
      request.onload = () => {
        const type = request.getResponseHeader('Content-Type') || 'application/octet-stream';
        const response = new Response(request.response, { status: 200, headers: { 'Content-Type': type } });
        Object.defineProperty(response, 'url', { value: url.href });
        resolve(response);
      };
      request.onerror = () => reject(new TypeError('cannot load ' + url.href));
      request.send();
    });
  };
})();
</script>
<script src="qwebchannel.js"></script>
<script src="ruffle/ruffle.js"></script>
</head><body>
<script>
let bridge = null;
let player = null;
const queue = [];  // [method, args] waiting for the movie's callbacks
let polling = null;
let waited = 0;

const hasCallbacks = () => player !== null && typeof player.plxSetVariable === 'function';

function run(method, args) {
  if (method === 'get') {
    let value = '';
    try {
      const v = player.plxGetVariable(args[1]);
      value = v === undefined || v === null ? '' : String(v);
    } catch (e) {
      bridge.note('plxGetVariable failed: ' + e);
    }
    bridge.variable(args[0], value);
    return;
  }
  try {
    player[method](...args);
  } catch (e) {
    bridge.note(method + ' failed: ' + e);
  }
}

function flush() {
  if (!hasCallbacks()) return false;
  while (queue.length) run(...queue.shift());
  return true;
}

function poll() {
  polling = null;
  if (flush() || !queue.length) return;
  waited += 50;
  if (waited > 20000) {
    bridge.note('the movie registered no callbacks');
    while (queue.length) {
      const [method, args] = queue.shift();
      if (method === 'get') bridge.variable(args[0], '');
    }
    return;
  }
  polling = setTimeout(poll, 50);
}

window.plxInvoke = (method, args) => {
  queue.push([method, args]);
  if (!flush() && polling === null) polling = setTimeout(poll, 50);
};

// Plays the movie in a fresh player; a player before it goes, with whatever
// it still had to say. Ruffle's module stays loaded, so a next movie starts fast.
let generation = 0;
function start(config) {
  if (!config || !config.movie) return;  // the view has let this page go
  const current = ++generation;
  if (player !== null) player.remove();
  queue.length = 0;
  const ruffle = window.RufflePlayer.newest();
  player = ruffle.createPlayer();
  document.body.appendChild(player);
  player.ruffle().addFSCommandHandler((command, args) => {
    if (current === generation) bridge.fsCommand(String(command), String(args));
    return true;
  });
  let loaded = false;
  player.addEventListener('loadeddata', () => {
    loaded = true;
    if (current === generation) bridge.loaded();
  });
  // A movie of a site is played as from the site's own page (the page at
  // the root): its addresses are relative to the root. Otherwise they are
  // relative to the movie's own folder.
  const folder = config.site ? 'site/' : 'movie/';
  const path = String(config.movie).split('/').map(encodeURIComponent).join('/');
  player.ruffle().load({
    url: folder + path + '?' + current,
    parameters: config.flashVars,
    base: folder,
    autoplay: 'on',
    unmuteOverlay: 'hidden',
    splashScreen: false,
    letterbox: 'off',
    scale: 'showAll',
    quality: 'high',
    contextMenu: 'off',
    logLevel: 'warn',
    // fscommand and the external interface need these; every request that
    // leaves this page's own address is refused by the view.
    allowNetworking: 'all',
    allowScriptAccess: true,
    openUrlMode: 'deny',
    upgradeToHttps: false,
    publicPath: 'ruffle/',
    polyfills: false,
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    preferredRenderer: 'canvas',
  }).catch((e) => {
    if (current === generation) bridge.failed('Ruffle cannot play the movie: ' + e);
  });
  setTimeout(() => {
    if (!loaded && current === generation) bridge.failed('the movie did not start');
  }, 30000);
}

// The view's next movie, in this page.
window.plxRestart = () => bridge.startConfig((config) => start(config));

if (typeof QWebChannel === 'undefined' || !window.RufflePlayer) {
  document.title = 'plx-flash-failed';
} else {
  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.plxBridge;
    bridge.startConfig((config) => start(config));
  });
}
</script></body></html>
)PAGE";

// What a view host serves, kept by the views: the movie's folder by bare
// name, or a site root by path.
struct Served {
  // Stored by Load as an absolute path: the site root, or the folder the movie lies in.
  fs::path folder;
  // Selects the address form: true serves /site/<path> and turns /movie/ off, false the reverse.
  bool site = false;
};
// An entry is what makes a host live. Load adds it; Load, Fail and the destructor erase it, after
// which requests from an older page are refused. The map has no lock, so its users must all run on
// one thread.
std::map<QString, Served>& MovieFolders() {
  static std::map<QString, Served> folders;
  return folders;
}

bool IsLiveHost(const QString& host) { return MovieFolders().count(host) != 0; }

class SchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

  // Each request ends in exactly one reply or one refusal. Serve returns false without having
  // replied, which leaves the caller free to refuse.
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    const auto folder = MovieFolders().find(url.host());
    if (folder == MovieFolders().end() || job->requestMethod() != "GET") {
      Refuse(job, url);
      return;
    }
    // Decoded before the checks, so "%2F" or "%2E%2E" is judged as the characters it stands for.
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == "/" || path == "/index.html") {
      // The page text is the same for every view and movie; what to play reaches it later through
      // the bridge's startConfig.
      Reply(job, "text/html", QByteArray(kPage));
      return;
    }
    if (path == "/qwebchannel.js") {
      // Read from the resources that Qt WebChannel compiles in, so no file on disk is needed.
      QFile script(":/qtwebchannel/qwebchannel.js");
      if (script.open(QIODevice::ReadOnly)) {
        Reply(job, "text/javascript", script.readAll());
        return;
      }
      Refuse(job, url);
      return;
    }
    const Served& served = folder->second;
    if (served.site && path.startsWith("/site/")) {
      // Cuts the 6 characters of "/site/": "/site/a/b.swf" becomes "a/b.swf", relative to the
      // root.
      const QString name = path.mid(6);
      if (IsSitePath(name) && Serve(job, OpenSiteFile(served.folder, name), name)) return;
      Refuse(job, url);
      return;
    }
    // Both folders follow the bare-name rule, so subfolders are not reachable through either
    // prefix. Ruffle's files are served in both modes, since a site's page needs the player as
    // well.
    for (const auto& [prefix, dir] : {std::pair<QString, fs::path>{"/ruffle/", RuffleDir()},
                                      std::pair<QString, fs::path>{"/movie/", served.folder}}) {
      if (!path.startsWith(prefix) || (prefix == "/movie/" && served.site)) continue;
      const QString name = path.mid(prefix.size());
      // Once a prefix has matched, the other cannot, so leaving the loop leads straight to the
      // refusal below.
      if (!IsBareName(name)) break;
      if (Serve(job, plx::OpenRegularFile(dir / name.toStdString(), O_RDONLY | O_NOFOLLOW), name))
        return;
      break;
    }
    Refuse(job, url);
  }

 private:
  static bool Serve(QWebEngineUrlRequestJob* job, plx::OpenedFile file, const QString& name) {
    if (!file) return false;
    // A child of the job, because the engine goes on reading the device after this function has
    // returned.
    auto* device = new QFile(job);
    // The file is passed on as an open descriptor and not reopened by name, so the bytes come from
    // the very file that was checked. AutoCloseHandle makes QFile close the descriptor it is
    // given.
    if (!device->open(file.fd.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      delete device;
      return false;
    }
    job->reply(ContentType(name), device);
    return true;
  }
  static void Reply(QWebEngineUrlRequestJob* job, const QByteArray& type, const QByteArray& data) {
    // On the heap with the job as parent for the same reason: reply reads from it later, and the
    // job's end frees it.
    auto* buffer = new QBuffer(job);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
  }
  static void Refuse(QWebEngineUrlRequestJob* job, const QUrl& url) {
    TraceView("not served", url.toString().toStdString());
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
  }
};

// Every request that is not for a live view of ours is blocked: no movie
// reaches the network or the disk beside its own folder.
class Interceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    // The host has to be live as well, so a page whose view has let it go can load nothing more
    // from this scheme.
    if (url.scheme() == kScheme && IsLiveHost(url.host())) return;
    if (url.scheme() == "data" || url.scheme() == "blob") return;  // made by the page itself
    TraceView("blocked", url.toString().toStdString());
    info.block(true);
  }
};

// One profile for every view of the process, in memory only.
QWebEngineProfile* SharedProfile() {
  // The pointer clears itself when the application object deletes the profile, so it is not left
  // dangling.
  static QPointer<QWebEngineProfile> profile;
  if (!profile) {
    // Before WebEngine reads its environment (sandbox, helper).
    StartWebEngineOnce();
    profile = new QWebEngineProfile(qApp);  // no storage name: nothing is kept on disk
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The profile takes no ownership of the handler or the interceptor; making them its children
    // ties their lifetime to it.
    profile->installUrlSchemeHandler(kScheme, new SchemeHandler(profile));
    profile->setUrlRequestInterceptor(new Interceptor(profile));
  }
  return profile;
}

class Page : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override {
    // Informational console lines are dropped; warnings and errors are traced with their source
    // and line.
    if (level == InfoMessageLevel) return;
    TraceView("page", message.toStdString(), source.toStdString() + ":" + std::to_string(line));
  }
  // The page never leaves its own address (a movie's getURL stays in the movie).
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    // Frames inside the page are refused whatever their address; only the main frame may load, and
    // only from a live host.
    if (isMainFrame && url.scheme() == kScheme && IsLiveHost(url.host())) return true;
    TraceView("navigation refused", url.toString().toStdString());
    return false;
  }
};

// Numbers are not reused within the process, so a request left over from an earlier page cannot
// match a newer host name.
int NextViewNumber() {
  static int n = 0;
  return ++n;
}

}  // namespace

namespace flash_detail {

// The page's side of the web channel.
class Bridge : public QObject {
  Q_OBJECT

 public:
  // The page as parent does two jobs: the bridge is destroyed with it, and Current compares it
  // with the view's present page.
  Bridge(FlashView* view, QObject* page) : QObject(page), view_(view) {}

  // A page the view has let go (replaced, failed) speaks no more for it.
  Q_INVOKABLE QVariantMap startConfig() {
    // The page's start function returns at once when the configuration names no movie, so the
    // empty map leaves an old page idle.
    return Current() ? view_->TakeStartConfig() : QVariantMap{};
  }
  Q_INVOKABLE void fsCommand(const QString& command, const QString& args) {
    if (Current()) emit view_->FSCommand(command, args);
  }
  Q_INVOKABLE void loaded() {
    if (Current()) view_->OnMovieLoaded();
  }
  Q_INVOKABLE void failed(const QString& why) {
    if (Current()) view_->Fail(why);
  }
  Q_INVOKABLE void variable(int request, const QString& value) {
    if (Current()) view_->OnVariable(request, value);
  }
  // Not tied to Current, as it only writes a trace line and leaves the view's state alone.
  Q_INVOKABLE void note(const QString& text) { TraceView("page", text.toStdString()); }

 private:
  // A dropped page lives on until its deferred deletion and can still call in. By then web_ is
  // null or holds another page, so both parts of the test are needed.
  bool Current() const { return view_->web_ != nullptr && view_->web_->page() == parent(); }
  FlashView* view_;
};

}  // namespace flash_detail

bool FlashView::Available() { return WhyUnavailable().isEmpty(); }

// Returns the first obstacle found as text for the user, or an empty string when there is none.
// Load passes the text on to Fail.
QString FlashView::WhyUnavailable() {
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal")
    return "no screen to play Flash on (Qt platform \"" + platform + "\")";
  // This is the variable Qt WebEngine itself reads to find its helper program; Qt's own folder is
  // only the fallback.
  QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
  if (process.isEmpty())
    process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess";
  if (!QFile::exists(process)) return "Qt WebEngine is not installed (" + process + " is missing)";
  const fs::path ruffle = RuffleDir() / "ruffle.js";
  std::error_code ec;
  // With the error code, a file that cannot be examined counts as not installed and nothing is
  // thrown.
  if (!fs::is_regular_file(ruffle, ec))
    return QString::fromStdString("Ruffle is not installed (" + ruffle.string() + " is missing)");
  return {};
}

FlashView::FlashView(QWidget* parent) : QWidget(parent) {
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  placeholder_ = new QWidget(this);
  placeholder_->setObjectName("flashPlaceholder");
  stack_->addWidget(placeholder_);
  host_ = QString("view-%1").arg(NextViewNumber());
}

FlashView::~FlashView() {
  MovieFolders().erase(host_);
  // Waiting reads are dropped without calling their callbacks, unlike in Fail and Load, which
  // answer them with an empty string.
  gets_.clear();
  delete web_;  // the page before its channel's objects
}

void FlashView::Fail(const QString& why) {
  // One breakdown can be reported by several sources, such as the load signal, the page title and
  // the page's timer. Only the first is passed on, until Load changes the state again.
  if (state_ == State::Failed) return;
  state_ = State::Failed;
  TraceView("failed", movie_.string(), why.toStdString());
  MovieFolders().erase(host_);
  stack_->setCurrentWidget(placeholder_);
  if (web_) {
    // Deferred because Fail may be running inside a call or signal from this very page. Clearing
    // web_ at once makes the bridge and the signal handlers ignore whatever the page still sends.
    web_->deleteLater();
    web_ = nullptr;
  }
  pageReady_ = false;
  queued_.clear();
  flashVars_.clear();
  AnswerPendingGets();
  // Emitted last, when the page, the queue and the pending reads are settled, so a slot may call
  // Load again directly.
  emit Failed(why);
}

void FlashView::AnswerPendingGets() {
  // Moved out first, because a callback may call GetVariable and so insert into gets_ while this
  // loop runs.
  auto gets = std::move(gets_);
  gets_.clear();
  for (auto& [request, done] : gets)
    if (done) done(QString());
}

void FlashView::Load(const fs::path& movie,
                     const std::vector<std::pair<std::string, std::string>>& flashVars,
                     const fs::path& siteRoot) {
  // A page that has Ruffle running plays the next movie too (Ruffle's module
  // is not loaded again); the movie before it goes.
  const bool reuse = web_ != nullptr && pageReady_ && state_ != State::Failed;
  // A page that has not yet fetched its configuration is replaced, not reused. Of two Loads in
  // quick succession only the second page remains.
  if (!reuse && web_) {
    web_->deleteLater();
    web_ = nullptr;
    pageReady_ = false;
  }
  // A reused page keeps its host name, but the name serves nothing until the new movie has passed
  // the checks below.
  MovieFolders().erase(host_);
  if (!reuse) host_ = QString("view-%1").arg(NextViewNumber());  // late requests find nothing
  AnswerPendingGets();
  queued_.clear();
  // Variables set while no movie was on its way go in with this one; those of
  // the movie before do not.
  if (state_ != State::Empty && state_ != State::Failed) flashVars_.clear();
  // The state must leave Failed before the checks: Fail returns early in that state, and a second
  // bad movie would go unreported.
  state_ = State::Loading;
  movie_ = movie;
  for (const auto& [name, value] : flashVars) {
    // The later value wins, both over one set earlier through SetVariable and over a name repeated
    // in this list.
    std::erase_if(flashVars_, [&](const auto& v) { return v.first == name; });
    flashVars_.emplace_back(name, value);
  }
  TraceView("load", movie.string());

  // From here on a failed check also takes down a page that was playing the previous movie, since
  // Fail deletes web_.
  if (const QString why = WhyUnavailable(); !why.isEmpty()) {
    Fail(why);
    return;
  }
  // Opened only for the checks; the scheme handler opens the movie anew when the page asks for it.
  plx::OpenedFile file = plx::OpenRegularFile(movie);
  if (!file) {
    Fail(QString::fromStdString("the movie " + movie.string() + " cannot be read: " + file.reason));
    return;
  }
  char magic[3] = {};
  // Flash files start with FWS, CWS or ZWS, the first letter telling how the rest is compressed. A
  // file shorter than three bytes fails on the read count.
  if (::read(file.fd.get(), magic, 3) != 3 || magic[1] != 'W' || magic[2] != 'S' ||
      (magic[0] != 'F' && magic[0] != 'C' && magic[0] != 'Z')) {
    Fail(QString::fromStdString("the file " + movie.string() + " is no Flash movie"));
    return;
  }
  Served served;
  site_ = !siteRoot.empty();
  if (site_) {
    // The movie is served by its path under the root.
    fs::path root = fs::absolute(siteRoot).lexically_normal();
    // A trailing slash survives normalising as an empty last component; "/a/site/" becomes
    // "/a/site" here.
    if (root.filename().empty()) root = root.parent_path();
    // Root "/a/site" and movie "/a/site/x/m.swf" give "x/m.swf". A movie outside the root gives a
    // path starting with "..", which IsSitePath refuses.
    const fs::path relative = fs::absolute(movie).lexically_normal().lexically_relative(root);
    moviePath_ = relative.generic_string();
    if (relative.empty() || !IsSitePath(QString::fromStdString(moviePath_))) {
      Fail(QString::fromStdString("the movie " + movie.string() + " cannot be served from " +
                                  siteRoot.string()));
      return;
    }
    served = {root, true};
  } else {
    moviePath_ = movie.filename().string();
    if (!IsBareName(QString::fromStdString(moviePath_))) {
      Fail(QString::fromStdString("the movie's name cannot be served: " + movie.string()));
      return;
    }
    served = {fs::absolute(movie).parent_path(), false};
  }
  // Must come before the page is asked to load, because the interceptor blocks hosts that are not
  // in the map.
  MovieFolders()[host_] = served;
  if (reuse) {
    // The page answers by fetching its configuration again. It then removes the old player and
    // raises its generation count, so late events of the previous movie are ignored.
    web_->page()->runJavaScript("window.plxRestart && window.plxRestart();");
  } else {
    stack_->setCurrentWidget(placeholder_);
    StartPage();
  }
}

void FlashView::StartPage() {
  web_ = new QWebEngineView(this);
  // The view owns the page, and the page owns the channel and the bridge, so deleting web_
  // releases them all.
  auto* page = new Page(SharedProfile(), web_);
  auto* channel = new QWebChannel(page);
  // The name has to match channel.objects.plxBridge in the page's script.
  channel->registerObject("plxBridge", new flash_detail::Bridge(this, page));
  page->setWebChannel(channel);
  web_->setPage(page);
  web_->setContextMenuPolicy(Qt::NoContextMenu);
  // Each handler below compares this with web_, so signals from a page that has since been
  // replaced do not fail the new one.
  QPointer<QWebEngineView> web = web_;
  connect(page, &QWebEnginePage::loadFinished, this, [this, web](bool ok) {
    if (web != web_) return;
    if (!ok) Fail("the Flash page did not load");
  });
  connect(page, &QWebEnginePage::titleChanged, this, [this, web](const QString& title) {
    // The page sets this title when the channel script or Ruffle is missing. Without the channel
    // there is no bridge to report through, but a title change still arrives.
    if (web == web_ && title == "plx-flash-failed") Fail("the Flash page's scripts did not load");
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this, web](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            // An ordinary exit of the render process is not a failure; a crash or a kill is.
            if (web != web_ || status == QWebEnginePage::NormalTerminationStatus) return;
            Fail(QString("the page's process ended (%1)").arg(code));
          });
  stack_->addWidget(web_);
  stack_->setCurrentWidget(web_);
  QUrl url;
  url.setScheme(kScheme);
  url.setHost(host_);
  url.setPath("/index.html");
  web_->load(url);
}

// Called by the page through the bridge, once at its start and again after every restart. It is
// therefore also the sign that the page is up and can take calls.
QVariantMap FlashView::TakeStartConfig() {
  QVariantMap vars;
  for (const auto& [name, value] : flashVars_)
    vars.insert(QString::fromStdString(name), QString::fromStdString(value));
  QVariantMap config;
  config.insert("movie", QString::fromStdString(moviePath_));
  config.insert("site", site_);
  config.insert("flashVars", vars);
  // From Started on, Invoke sends calls to the page instead of queueing them, and SetVariable
  // addresses the movie instead of the start parameters.
  if (state_ == State::Loading) state_ = State::Started;
  pageReady_ = true;
  // Calls made while the page came up go in now; the page holds them until
  // the movie's callbacks exist.
  auto queued = std::move(queued_);
  queued_.clear();
  QPointer<FlashView> self(this);
  // Delayed by one turn of the event loop so that the configuration is returned first. The page's
  // start function empties its queue, and calls that got there before it would be lost.
  QTimer::singleShot(0, this, [self, queued] {
    if (!self) return;
    for (const auto& [method, args] : queued) self->Invoke(method, args);
  });
  return config;
}

void FlashView::OnMovieLoaded() {
  // Lets the signal out once per movie; a report arriving in any state but Started is ignored.
  if (state_ != State::Started) return;
  state_ = State::Ready;
  TraceView("loaded", movie_.string());
  emit Loaded();
}

void FlashView::OnVariable(int request, const QString& value) {
  // An unknown number belongs to a read that Load or Fail has already answered. The entry is
  // erased before its callback runs, so the callback may start another read.
  const auto it = gets_.find(request);
  if (it == gets_.end()) return;
  auto done = std::move(it->second);
  gets_.erase(it);
  if (done) done(value);
}

void FlashView::Invoke(const QString& method, const QStringList& args) {
  // Without a movie the call is dropped. No read is lost by this, because GetVariable answers by
  // itself in these two states.
  if (state_ == State::Failed || state_ == State::Empty) return;
  if (state_ == State::Loading || !web_) {
    queued_.emplace_back(method, args);
    return;
  }
  // The arguments reach the page as JSON, never as script text.
  QJsonArray jsonArgs;
  for (const QString& a : args) jsonArgs.append(a);
  // The request number travels as a JSON number, since the page hands it back to the bridge's
  // variable method, which takes an int.
  if (method == "get") jsonArgs[0] = args[0].toInt();
  // Reading "score" as request 3 gives ["get",[3,"score"]]; apply then spreads the outer array
  // into plxInvoke's two parameters.
  const QByteArray call =
      QJsonDocument(QJsonArray{method, jsonArgs}).toJson(QJsonDocument::Compact);
  web_->page()->runJavaScript("window.plxInvoke && window.plxInvoke.apply(null, " +
                              QString::fromUtf8(call) + ");");
}

void FlashView::SetVariable(const QString& name, const QString& value) {
  // No movie is running yet, so the value becomes a start parameter and replaces an earlier one of
  // the same name. When set in the Empty or Failed state it waits for the next Load.
  if (state_ == State::Empty || state_ == State::Loading || state_ == State::Failed) {
    const std::string key = name.toStdString();
    std::erase_if(flashVars_, [&](const auto& v) { return v.first == key; });
    flashVars_.emplace_back(key, value.toStdString());
    return;
  }
  Invoke("plxSetVariable", {name, value});
}

void FlashView::GetVariable(const QString& name, std::function<void(QString)> done) {
  if (state_ == State::Failed || state_ == State::Empty) {
    // Here the callback runs before GetVariable returns; otherwise it runs later. An empty string
    // can mean an empty or unknown variable, a failure, or a movie replaced meanwhile.
    if (done) done(QString());
    return;
  }
  const int request = nextRequest_++;
  // Stored before the call goes out, so the answer finds it. If the movie registers no callbacks,
  // the page gives up after about 20 seconds and answers with an empty string.
  gets_[request] = std::move(done);
  Invoke("get", {QString::number(request), name});
}

// Takes the same route as SetVariable on a started movie, so a variable set just before the label
// reaches the movie first.
void FlashView::CallLabel(const QString& label) { Invoke("plxCallLabel", {label}); }

}  // namespace plx

#include "flash_view.moc"
