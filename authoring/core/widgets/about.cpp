/*
 * Builds three dialogs over the host's settings and prompter: the About box, the licence viewer it
 * opens, and the slide notes window. The About box wires its links and buttons to lambdas that
 * open the licence or web page, start the update agent or flip the trace setting. The notes window
 * reads its place from the settings when built and writes it back in its close event, so each way
 * of closing it has to pass through close(). Places and sizes are held in twips and turned into
 * pixels where they are used.
 */
#include "authoring/core/widgets/about.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "authoring/core/file_helpers.h"
#include "authoring/core/system_helpers.h"
#include "authoring/core/widgets/widgets.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/ui/qt/strings.h"

namespace authoring {

namespace {

// Integer division drops the remainder: 6315 / 15 is 421 pixels, 5500 / 15 is 366.
constexpr int kTwipsPerPixel = 15;
const QColor kBackground(233, 233, 233);

using plx::qt::Q;

void Paint(QWidget& w) {
  QPalette p = w.palette();
  p.setColor(QPalette::Window, kBackground);
  p.setColor(QPalette::Button, kBackground);
  w.setPalette(p);
  w.setAutoFillBackground(true);
  QFont f("Tahoma");
  f.setPointSize(8);
  w.setFont(f);
}

// A label that acts as a link: plain text in link colours, a click runs action.
class LinkLabel : public QLabel {
 public:
  // The action must not be empty, since a mouse release calls it without a check. Plain text
  // format keeps characters such as < from being read as markup.
  LinkLabel(const QString& text, std::function<void()> action, QWidget* parent)
      : QLabel(parent), action_(std::move(action)) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(p);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { action_(); }

 private:
  std::function<void()> action_;
};

// The fallback comes back when the key is not stored, so callers need no separate test for a first
// run.
std::string Option(Host& h, std::string_view key, std::string_view fallback) {
  return h.Settings().GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
}
void SaveOption(Host& h, std::string_view key, std::string_view v) {
  h.Settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, v);
}

// Goes through the host's prompter rather than a Qt message box, so whichever prompter the host
// holds gets the message.
void Message(Host& h, std::string text, plx::MessageIcon icon) {
  plx::MessageBoxRequest r;
  r.text = std::move(text);
  r.icon = icon;
  r.caption = std::string(plx::names::kMessageTitle);
  h.Prompter().MessageBox(r);
}

// The no-break space after each number keeps it on the same line as its heading when the viewer
// wraps the text.
constexpr std::string_view kLicence =
    "TESSALY PLEXIVO END-USER LICENCE AGREEMENT\r\n\r\n"
    "1.\u00a0Scope. This agreement covers the Tessaly Plexivo authoring programs, their "
    "player, templates and documents.\r\n\r\n"
    "2.\u00a0Use. You may install the programs and publish presentations made with them, "
    "and share those presentations with anyone.\r\n\r\n"
    "3.\u00a0Your content. Presentations, narration and pictures you publish stay yours; the "
    "programs send nothing of them anywhere you have not chosen.\r\n\r\n"
    "4.\u00a0No warranty. The programs are provided as they are, without warranty of any "
    "kind, to the extent the law allows.\r\n\r\n"
    "5.\u00a0Liability. The makers are not liable for damage arising from the use of the "
    "programs, to the extent the law allows.\r\n";

}  // namespace

// The agent path is only composed here; whether the file exists is tested at each press of the
// button, so SetUpdateAgentPath may still change it after construction.
AboutDialog::AboutDialog(Host& host, QWidget* owner)
    : QDialog(owner),
      host_(host),
      agent_(std::filesystem::path(GetSpecialFolderPath(kFolderCommonProgramFiles)) / "libexec" /
             "tessaly-plexivo" / "update-agent") {
  setWindowTitle(tr("About"));
  setFixedSize(6315 / kTwipsPerPixel, 4065 / kTwipsPerPixel);
  Paint(*this);
  auto* layout = new QVBoxLayout(this);
  auto* main = new QLabel(this);
  main->setObjectName("versionLabel");
  main->setTextFormat(Qt::PlainText);
  main->setWordWrap(true);
  main->setText(Q(host.gVersionText));
  layout->addWidget(main, 1);
  auto* eula = new LinkLabel(
      tr("View License Agreement"),
      [this] {
        // The viewer lives on the stack: exec() returns only when it is closed, so it outlives its
        // use.
        LicenceDialog viewer(this);
        viewer.exec();
      },
      this);
  eula->setObjectName("licenceLink");
  layout->addWidget(eula);
  auto* url = new LinkLabel(
      Q(plx::names::kMakerWebHost),
      [] {
        // The maker's own address, and only a web address, is ever opened.
        QDesktopServices::openUrl(QUrl(Q(plx::names::kMakerWebAddress)));
      },
      this);
  url->setObjectName("webAddressLink");
  layout->addWidget(url);
  auto* buttons = new QHBoxLayout;
  auto* update = new QPushButton(tr("Check for updates..."), this);
  update->setObjectName("updateButton");
  connect(update, &QPushButton::clicked, this, [this] { LaunchUpdateService(); });
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("okButton");
  // Enter presses OK, not the update button that was created first.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(update);
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  // The trace switch: out of sight, reached only by its access key.
  auto* trace = new QPushButton(tr("T"), this);
  trace->setObjectName("traceButton");
  // 6780 / 15 = 452 lies beyond the fixed width of 421 pixels, so the button is clipped from view.
  // It has to stay enabled and shown, not hidden, to act as an ordinary button for the shortcut
  // below.
  trace->setGeometry(6780 / kTwipsPerPixel, 0, 20, 20);
  connect(trace, &QPushButton::clicked, this, [this] { ToggleTrace(); });
  // Its access key works wherever the focus is, though the button is out of sight.
  auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), this);
  // The label "T" has no & mnemonic, so the shortcut does the work; click() then takes the same
  // path as a mouse press.
  connect(key, &QShortcut::activated, trace, &QPushButton::click);
}

// The stored value is read afresh each time and no copy is kept. Anything other than "0" counts as
// on, so "1" or "yes" both become "0"; a missing key reads as "0" and becomes "1". The setting is
// saved before the message is shown.
void AboutDialog::ToggleTrace() {
  if (Option(host_, plx::names::key::kTrace, "0") != "0") {
    SaveOption(host_, plx::names::key::kTrace, "0");
    Message(host_, tr("Tessaly Plexivo publish engine log turned off.").toStdString(),
            plx::MessageIcon::Information);
  } else {
    SaveOption(host_, plx::names::key::kTrace, "1");
    Message(host_, tr("Tessaly Plexivo publish engine log turned on.").toStdString(),
            plx::MessageIcon::Information);
  }
}

void AboutDialog::LaunchUpdateService() {
  const std::filesystem::path agent = agent_;
  std::error_code ec;
  // The error_code form does not throw: a path that cannot be examined counts as no agent and
  // leads to the message.
  if (!std::filesystem::is_regular_file(agent, ec)) {
    // No agent is no fault: this build comes without an update service.
    Message(host_, tr(std::string(kNoUpdateService).c_str()).toStdString(),
            plx::MessageIcon::Information);
    return;
  }
  // A missing GUID, or one not stored as text, reads as "".
  const std::string guid =
      GetRegistryString(plx::kHKeyLocalMachine, "software\\tessaly plexivo", "GUID");
  plx::ProcessRequest request;
  // The GUID is joined to -au without a blank, so the two form one argument.
  request.argv = {agent.string(), "-au" + guid, "-AppMenu"};
  plx::DefaultProcessRunner().Start(request);
}

LicenceDialog::LicenceDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle(tr("EULA"));
  setFixedSize(7815 / kTwipsPerPixel, 7140 / kTwipsPerPixel);
  Paint(*this);
  auto* text = new QPlainTextEdit(this);
  text->setObjectName("licenceText");
  text->setReadOnly(true);
  text->setPlainText(Q(kLicence));
  // In pixels the text covers 4,4 to a size of 509 by 429 and ends at 433; the OK button starts at
  // 444. There is no layout, so a change to one rectangle means checking the other and the fixed
  // size.
  text->setGeometry(60 / kTwipsPerPixel, 60 / kTwipsPerPixel, 7635 / kTwipsPerPixel,
                    6435 / kTwipsPerPixel);
  text->moveCursor(QTextCursor::Start);
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("okButton");
  ok->setGeometry(6480 / kTwipsPerPixel, 6660 / kTwipsPerPixel, 1200 / kTwipsPerPixel,
                  375 / kTwipsPerPixel);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

NotesWindow::NotesWindow(Host& host, QWidget* owner) : QDialog(owner, Qt::Tool), host_(host) {
  setWindowTitle(tr("Slide notes"));
  QFont f("Tahoma");
  f.setPointSize(8);
  setFont(f);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("notesEdit");
  text_->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  // Reads one stored twip value as pixels, for example "5490" as 366. The range test comes before
  // the cast because a double too large for int must not be converted; a value outside it, or not
  // a number, gives the fallback.
  auto twips = [&](std::string_view key, int fallback) {
    const std::string v = Option(host_, key, std::to_string(fallback));
    const double d = plx::Val(v);
    return (d > -1e6 && d < 1e6) ? static_cast<int>(d) / kTwipsPerPixel : fallback / kTwipsPerPixel;
  };
  const QRect wanted(twips("NotesPanelLeft", 100), twips("NotesPanelTop", 3000),
                     twips("NotesPanelWidth", 5500), twips("NotesPanelHeight", 3000));
  // VisiblePlace gets the stored rectangle and the default one, which is 366 by 200 pixels at
  // 6,200. The stored place may come from a screen that is no longer there.
  const QRect place = VisiblePlace(wanted, QRect(100 / kTwipsPerPixel, 3000 / kTwipsPerPixel,
                                                 5500 / kTwipsPerPixel, 3000 / kTwipsPerPixel));
  setGeometry(place);
}

// Set as plain text, so markup in the notes is shown as typed.
void NotesWindow::SetNotes(const std::string& text) { text_->setPlainText(Q(text)); }

// geometry() leaves out the window frame, matching the setGeometry() call that restores it. Saved
// values are multiples of 15, so they survive the division on reading: 366 is stored as 5490 and
// comes back as 366, with no drift from one session to the next.
void NotesWindow::StorePlace() {
  const QRect g = geometry();
  SaveOption(host_, "NotesPanelWidth", std::to_string(g.width() * kTwipsPerPixel));
  SaveOption(host_, "NotesPanelHeight", std::to_string(g.height() * kTwipsPerPixel));
  SaveOption(host_, "NotesPanelTop", std::to_string(g.top() * kTwipsPerPixel));
  SaveOption(host_, "NotesPanelLeft", std::to_string(g.left() * kTwipsPerPixel));
}

// close() delivers closeEvent before it returns, so the flag needs to be up only around this call.
// Clearing it afterwards lets a later close by the user count as one.
void NotesWindow::CloseFromProgram() {
  byProgram_ = true;
  close();
  byProgram_ = false;
}

// The event is accepted here and not passed to QDialog, whose own handler would call reject(),
// which in this class calls close() again.
void NotesWindow::closeEvent(QCloseEvent* event) {
  StorePlace();
  // The user closing the window also switches the notes off in the settings.
  if (!byProgram_) SaveOption(host_, "Notes", "0");
  event->accept();
}

// Escape reaches a dialog as reject(), which would normally just hide it. Going through close()
// makes closeEvent run, so the place is stored then too.
void NotesWindow::reject() { close(); }

// The handler builds a new box for each request and blocks in exec() until it is closed. The
// active window becomes the owner; when there is none, the pointer is null and the box stands
// alone.
void RegisterAboutDialog(Host& host) {
  host.RegisterDialog(dialog::kAbout, [](Host& h) {
    AboutDialog about(h, QApplication::activeWindow());
    about.exec();
    return true;
  });
}

}  // namespace authoring
