/*
 * Builds the five pages of the dialog as Qt widgets over one options model and keeps the two in
 * step. A button or typed text calls a setter or action on the model, and the widgets are then
 * filled again from what the model holds; a grid click passes on the selection and redraws just
 * the preview. The grids copy no rows: their table models read the library models through
 * callbacks, so a change to the rows must be followed by a table reset and a new selection, which
 * Refresh does in that order. The functions at the end collect what the dialog needs from the host
 * and run it modally.
 */
#include "authoring/library/qt/library_options_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "authoring/library/qt/presenter_card_dialog.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/qt/strings.h"

namespace authoring::library {

namespace {

// A grid's rows as a table model: FillNos numbers and bands, column 1 bold
// where the row is the default, every cell's text its tool tip.
class RowsTable : public QAbstractTableModel {
 public:
  // The callbacks run whenever the view asks, so whatever they refer to must still exist then. The
  // text callback is not asked for column 0, and the bold callback is asked for column 1 only.
  RowsTable(int columns, std::function<int()> count, std::function<QString(int, int)> text,
            std::function<bool(int)> bold, QObject* parent)
      : QAbstractTableModel(parent),
        columns_(columns),
        count_(std::move(count)),
        text_(std::move(text)),
        bold_(std::move(bold)) {}
  // Children of a cell count as 0, here and in columnCount, because Qt asks the same question for
  // tree models and this table is flat.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : count_();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : columns_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // A valid answer from FillNos wins over everything below, so the switch handles only the cells
    // and roles that FillNos leaves open.
    if (QVariant v = FillNos(index, role); v.isValid()) return v;
    const QString text =
        index.column() == 0 ? QString::number(index.row() + 1) : text_(index.row(), index.column());
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole:
        // Column 0 has a tool tip from here but no display text: row 0 gives the tip "1" and an
        // empty value for its display role, which is left to FillNos.
        return index.column() == 0 && role == Qt::DisplayRole ? QVariant() : QVariant(text);
      case Qt::FontRole:
        if (index.column() == 1 && bold_(index.row())) {
          QFont font;
          font.setBold(true);
          return font;
        }
        return {};
      case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
      default:
        return {};
    }
  }
  // Makes the views ask for the row count and all cells again. A reset also drops the view's
  // current cell and selection, so the caller has to select again afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  int columns_;
  std::function<int()> count_;
  std::function<QString(int, int)> text_;
  std::function<bool(int)> bold_;
};

using plx::qt::Q;

// The model must be set before the column calls, since the header has no columns to size or hide
// until then. Columns 0 (the row number) and 1 (the name) stay visible and take 20 + 303 = 323 of
// the 329 pixels; columns from 2 on are hidden but still belong to each row.
QTableView* MakeGrid(QWidget* parent, QAbstractTableModel* model, int columns) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One unbroken run of rows is all that can be selected, which lets GridClicked describe a
  // selection by its first and last row.
  grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setColumnWidth(0, 20);
  grid->setColumnWidth(1, 303);
  for (int c = 2; c < columns; ++c) grid->setColumnHidden(c, true);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->setGeometry(20, 4, 329, 149);
  grid->setMouseTracking(true);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return grid;
}

QPushButton* SideButton(const QString& text, int top, QWidget* parent, const char* name) {
  auto* b = new QPushButton(text, parent);
  // At least 81 pixels, wider where its caption needs it ("Make Default").
  b->setGeometry(360, top, std::max(81, b->sizeHint().width()), 25);
  b->setObjectName(name);
  b->setStyleSheet("background: #E9E9E9;");
  return b;
}

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName("sectionHeading");
  l->setStyleSheet("font-weight: bold; font-size: 13px;");
  return l;
}

// A number box mirroring its rule: the name and the longest typed text. The
// limit binds typing only (a validator does not cut text set by code).
QLineEdit* NumberBox(QWidget* parent, const plx::ui::TextRule& rule) {
  // The object name comes from the rule, so a box and its rule are found under the same name. A
  // maxLength of 3 gives the pattern ".{0,3}", which admits any characters, not just digits; a
  // maxLength of 0 leaves typing unlimited.
  auto* box = new QLineEdit(parent);
  box->setObjectName(Q(std::string(rule.name)));
  box->setFixedWidth(40);
  if (rule.maxLength > 0)
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString(".{0,%1}").arg(rule.maxLength)), box));
  return box;
}

}  // namespace

// The result holds the addresses of the host's settings and prompter, so it must not be used after
// the host is gone.
LibraryOptionsServices HostServices(Host& host) {
  LibraryOptionsServices s;
  s.app = host.gPPTApp;  // the open deck follows a renamed or deleted playlist
  s.settings = &host.Settings();
  s.prompter = &host.Prompter();
  s.library = host.library;
  return s;
}

LibraryPaths HostLibraryPaths(Host& host) {
  const LibraryFolders folders = host.Library();
  // The values are matched by position, so the order logos, presenters, playlists has to follow
  // the declaration of LibraryPaths.
  return {folders.GetLogoLibrary(), folders.GetPresenterLibrary(), folders.GetPlaylistLibrary()};
}

// Runs in a fixed order: the card form, the pages, the frame entries, the signals, then the
// model's setup and the first Refresh. Refresh touches widgets of every page, so it cannot run
// before all five are built.
LibraryOptionsDialog::LibraryOptionsDialog(const LibraryOptionsServices& services,
                                           const LibraryPaths& paths, QWidget* owner,
                                           PresenterLibraryModel::CardForm form)
    : QDialog(owner), model_(services, paths), form_(std::move(form)), options_(this, {}) {
  setWindowTitle(tr("Library and Options"));
  setObjectName(Q(std::string(dialog::kOptions)));
  // The Add and Edit handlers call form_ without testing it, so an empty form is replaced here
  // before any handler can run.
  if (!form_) form_ = MakeCardForm(services, this);
  frame_ = new PagedFrame(this);
  // These three pages are built in statements of their own because their AddPage calls also pass
  // addLogo_, addPresenter_ and tracks_, which the builders set. Building them inside the calls
  // would leave it to the compiler whether those pointers are read before or after they are set.
  QWidget* logos = BuildLogosPage();
  QWidget* presenters = BuildPresentersPage();
  QWidget* playlists = BuildPlaylistsPage();
  frame_->AddPage({tr("Logos"), tr("LOGOS"), tr("ADD CUSTOM LOGOS TO USE IN YOUR PRESENTATIONS."),
                   false, addLogo_},
                  logos);
  frame_->AddPage({tr("Presenters"), tr("PRESENTERS"),
                   tr("ADD PRESENTERS TO USE IN YOUR PRESENTATIONS."), false, addPresenter_},
                  presenters);
  frame_->AddPage({tr("Playlists"), tr("PLAYLISTS"),
                   tr("CREATE PLAYLISTS TO USE AS BACKGROUND MUSIC."), false, tracks_},
                  playlists);
  frame_->AddPage({tr("Quality"), tr("QUALITY"), tr("CHOOSE QUALITY SETTINGS."), false, nullptr},
                  BuildQualityPage());
  frame_->AddPage({tr("Other"), tr("OTHER"), tr("CONFIGURE ADDITIONAL OPTIONS."), true, nullptr},
                  BuildOtherPage());
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("okButton");
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("cancelButton");
  for (QPushButton* b : {ok, cancel}) {
    b->setFixedSize(65, 25);
    b->setStyleSheet("background: #E9E9E9;");
  }
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &LibraryOptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &LibraryOptionsDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame_, 1);
  layout->addLayout(buttons);
  resize(680, 490);
  // Connected only after the pages are added, so no switch during the building reaches the model.
  // From here on the model is told of each switch and CurrentPage can lead Refresh back to the
  // same page.
  connect(frame_, &PagedFrame::PageSwitched, this,
          [this](int, int now) { model_.SwitchPage(now); });

  // Setup comes before Refresh so that the first filling of the widgets shows the model's prepared
  // state.
  model_.Setup();
  Refresh();
}

QWidget* LibraryOptionsDialog::BuildLogosPage() {
  auto* page = new QWidget;
  page->setMinimumSize(472, 349);
  LogoLibraryModel& logos = model_.Logos();
  // The callbacks keep a reference to the logo model inside model_, so each call sees the present
  // rows. The table belongs to the dialog, not to the page.
  auto* table = new RowsTable(
      3,
      [&logos] {
        // An empty library is one empty row in the model; the grid shows none.
        const auto& rows = logos.Rows();
        // One row with an empty name gives 0 grid rows; one row named "logo.png" gives 1. With 0
        // rows the text and bold callbacks are not asked for that empty row.
        return rows.size() == 1 && rows.front().name.empty() ? 0 : static_cast<int>(rows.size());
      },
      [&logos](int r, int) { return Q(logos.Rows()[static_cast<std::size_t>(r)].name); },
      [&logos](int r) { return logos.Rows()[static_cast<std::size_t>(r)].bold; }, this);
  logoTable_ = table;
  logoGrid_ = MakeGrid(page, table, 3);
  logoGrid_->setObjectName("logoGrid");
  addLogo_ = SideButton(tr("Add..."), 8, page, "addLogoButton");
  auto* del = SideButton(tr("Delete"), 36, page, "deleteLogoButton");
  auto* def = SideButton(tr("&Make Default"), 64, page, "defaultLogoButton");
  logoPreview_ = new PreviewBox(QSize(334, 174), false, page);
  logoPreview_->setObjectName("logoPreview");
  logoPreview_->move(16, 164);
  connect(logoGrid_, &QTableView::clicked, this, [this] { GridClicked(logoGrid_, true); });
  // Add, like Delete and Make Default below, works on the model alone; Refresh then resets the
  // grid and brings back the selection and the preview from the model.
  connect(addLogo_, &QPushButton::clicked, this, [this] {
    model_.Logos().Add();
    Refresh();
  });
  connect(del, &QPushButton::clicked, this, [this] {
    model_.Logos().Delete();
    Refresh();
  });
  connect(def, &QPushButton::clicked, this, [this] {
    model_.Logos().MakeDefault();
    Refresh();
  });
  return page;
}

QWidget* LibraryOptionsDialog::BuildPresentersPage() {
  auto* page = new QWidget;
  page->setMinimumSize(472, 349);
  PresenterLibraryModel& p = model_.Presenters();
  auto* table = new RowsTable(
      10,
      [&p] {
        const auto& rows = p.Rows();
        // Emptiness is judged by the card folder, not by the name, so a single card with a blank
        // name still shows as a row.
        return rows.size() == 1 && rows.front().IsEmpty() ? 0 : static_cast<int>(rows.size());
      },
      [&p](int r, int c) {
        const PresenterRow& row = p.Rows()[static_cast<std::size_t>(r)];
        // The position in this array is the column number, and its 10 entries match the 10 columns
        // given to the table and the grid. Entry 0 is null because the row number is not a field
        // of the card; a new field needs an entry here and a higher count in both places.
        const std::string* cols[] = {nullptr,    &row.name, &row.photo,   &row.aspect, &row.title,
                                     &row.email, &row.bio,  &row.sortKey, &row.folder, &row.guid};
        return cols[c] ? Q(*cols[c]) : QString();
      },
      [&p](int r) { return p.Rows()[static_cast<std::size_t>(r)].bold; }, this);
  presenterTable_ = table;
  presenterGrid_ = MakeGrid(page, table, 10);
  presenterGrid_->setObjectName("presenterGrid");
  addPresenter_ = SideButton(tr("Add..."), 8, page, "addPresenterButton");
  editPresenter_ = SideButton(tr("Edit..."), 36, page, "editPresenterButton");
  deletePresenter_ = SideButton(tr("Delete"), 64, page, "deletePresenterButton");
  auto* def = SideButton(tr("&Make Default"), 92, page, "defaultPresenterButton");
  // Below the buttons: how many card folders were left out, and why (its tip).
  leftOutNote_ = new QLabel(page);
  leftOutNote_->setObjectName("presentersLeftOutNote");
  leftOutNote_->setWordWrap(true);
  leftOutNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  leftOutNote_->setGeometry(360, 124, 110, 36);
  presenterPreview_ = new PreviewBox(QSize(73, 85), false, page);
  presenterPreview_->setObjectName("presenterPreview");
  presenterPreview_->move(20, 164);
  nameLabel_ = new QLabel(page);
  nameLabel_->setObjectName("presenterNameLabel");
  QFont bold = nameLabel_->font();
  bold.setBold(true);
  nameLabel_->setFont(bold);
  titleLabel_ = new QLabel(page);
  titleLabel_->setObjectName("presenterTitleLabel");
  emailLabel_ = new QLabel(page);
  emailLabel_->setObjectName("presenterEmailLabel");
  bioLabel_ = new QLabel(page);
  bioLabel_->setObjectName("presenterBioLabel");
  bioLabel_->setWordWrap(true);
  bioLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  bioLabel_->setGeometry(20, 252, 427, 93);
  connect(presenterGrid_, &QTableView::clicked, this,
          [this] { GridClicked(presenterGrid_, false); });
  // Qt reports the first click of a double click through clicked, so GridClicked has already made
  // the row current in the model when Edit runs on it.
  connect(presenterGrid_, &QTableView::doubleClicked, this, [this] {
    model_.Presenters().Edit(form_);
    Refresh();
  });
  connect(addPresenter_, &QPushButton::clicked, this, [this] {
    model_.Presenters().Add(form_);
    Refresh();
  });
  connect(editPresenter_, &QPushButton::clicked, this, [this] {
    model_.Presenters().Edit(form_);
    Refresh();
  });
  connect(deletePresenter_, &QPushButton::clicked, this, [this] {
    model_.Presenters().Delete();
    Refresh();
  });
  connect(def, &QPushButton::clicked, this, [this] {
    model_.Presenters().MakeDefault();
    Refresh();
  });
  return page;
}

// Sets playlistsPage_, which Refresh uses, and tracks_, which the constructor passes to the frame,
// so it must run before both.
QWidget* LibraryOptionsDialog::BuildPlaylistsPage() {
  playlistsPage_ =
      new narration::playlists::PlaylistsPage(model_.Playlists(), model_.Svc().Prompter(), nullptr);
  tracks_ = playlistsPage_->List();
  return playlistsPage_;
}

QWidget* LibraryOptionsDialog::BuildQualityPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(tr("Compression"), page));
  const QString texts[] = {tr("Optimize for Web Delivery "), tr("Optimize for CD-ROM Delivery "),
                           tr("Custom (Advanced)")};
  const char* names[] = {"webDeliveryOption", "cdDeliveryOption", "customDeliveryOption"};
  // The index i links the caption, the object name, the button and the number given to
  // SelectDelivery: 0 is web, 1 is CD-ROM, 2 is custom. ShowOptions compares the model's delivery
  // with the same numbers.
  for (int i = 0; i < 3; ++i) {
    delivery_[static_cast<std::size_t>(i)] = new QRadioButton(texts[i], page);
    delivery_[static_cast<std::size_t>(i)]->setObjectName(names[i]);
    layout->addWidget(delivery_[static_cast<std::size_t>(i)]);
    // Listens to clicked, which setChecked does not send, so ShowOptions can set these buttons
    // without coming back here. ShowOptions then also enables or disables the custom controls for
    // the new choice.
    connect(delivery_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
      model_.Options().SelectDelivery(i);
      ShowOptions();
    });
  }
  auto* frame = new QGroupBox(tr("Image compression"), page);
  frame->setObjectName("imageCompressionGroup");
  auto* frameLayout = new QVBoxLayout(frame);
  // The lossless and lossy buttons have the group box as parent, not the page. Qt makes radio
  // buttons exclusive among siblings, so this pair does not uncheck the three delivery buttons.
  lossless_ = new QRadioButton(
      tr("Lossless (Highest quality but largest file size. Best suited for CD-ROM distribution.)"),
      frame);
  lossless_->setObjectName("losslessOption");
  lossy_ = new QRadioButton(tr("Lossy (Variable quality/file size. 75 is recommended.) "), frame);
  lossy_->setObjectName("lossyOption");
  auto* qualityRow = new QHBoxLayout;
  auto* qualityLabel = new QLabel(options_.Caption(OptionPagesModel::kQualityBox), frame);
  quality_ = NumberBox(frame, OptionPagesModel::kQualityBox);
  qualityRow->addWidget(qualityLabel);
  qualityRow->addWidget(quality_);
  qualityRow->addStretch(1);
  frameLayout->addWidget(lossless_);
  frameLayout->addWidget(lossy_);
  frameLayout->addLayout(qualityRow);
  layout->addWidget(frame);
  auto* rateRow = new QHBoxLayout;
  auto* rateLabel = new QLabel(tr("Audio bitrate:"), page);
  bitRate_ = new QComboBox(page);
  bitRate_->setObjectName("bitRateList");
  for (std::string_view r : OptionPagesModel::kBitRates) bitRate_->addItem(Q(std::string(r)));
  rateRow->addWidget(rateLabel);
  rateRow->addWidget(bitRate_);
  rateRow->addStretch(1);
  layout->addLayout(rateRow);
  layout->addStretch(1);
  // The widgets that ShowOptions enables or disables together by CustomEnabled. A new control for
  // the custom choice must be added here to follow it.
  custom_ = {lossless_, lossy_, frame, quality_, rateLabel, qualityLabel, bitRate_};
  // The lossless button alone is enough: choosing lossy unchecks it and sends toggled with false.
  // The signal also comes when ShowOptions checks a button, and then hands the model the value it
  // already holds.
  connect(lossless_, &QRadioButton::toggled, this,
          [this](bool on) { model_.Options().SetLossless(on); });
  BindNumberBox(quality_, &OptionPagesModel::TypeQuality, &OptionPagesModel::Quality);
  // Connected after the list is filled, because the first addItem moves the current index from -1
  // to 0 and would otherwise select bit rate 0 in the model.
  connect(bitRate_, &QComboBox::currentIndexChanged, this,
          [this](int i) { model_.Options().SelectBitRate(i); });
  return page;
}

// The two member pointers choose the model's setter and getter, so one handler serves all four
// number boxes. textEdited is sent for typing only, so the setText below does not start the
// handler again.
void LibraryOptionsDialog::BindNumberBox(QLineEdit* box,
                                         void (OptionPagesModel::*type)(std::string_view),
                                         const std::string& (OptionPagesModel::*get)() const) {
  connect(box, &QLineEdit::textEdited, this, [this, box, type, get](const QString& t) {
    OptionPagesModel& m = model_.Options();
    (m.*type)(t.toStdString());
    // The text is replaced only where the model kept something else, since setText moves the
    // cursor to the end and would disturb typing in the middle.
    if (box->text() != Q((m.*get)())) box->setText(Q((m.*get)()));
  });
}

QWidget* LibraryOptionsDialog::BuildOtherPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  OptionPagesModel& o = model_.Options();
  // Puts caption, box and unit on one line. It captures by reference and is therefore for use
  // within this function only.
  const auto boxRow = [&](const plx::ui::TextRule& rule, QLineEdit* box, const QString& after) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(options_.Caption(rule), page));
    row->addWidget(box);
    row->addWidget(new QLabel(after, page));
    row->addStretch(1);
    layout->addLayout(row);
  };
  layout->addWidget(Heading(tr("Timing"), page));
  duration_ = NumberBox(page, OptionPagesModel::kDurationBox);
  mouse_ = NumberBox(page, OptionPagesModel::kMouseBox);
  boxRow(OptionPagesModel::kDurationBox, duration_, tr("seconds"));
  boxRow(OptionPagesModel::kMouseBox, mouse_, tr("seconds"));
  layout->addWidget(Heading(tr("General"), page));
  const auto checkBox = [&](const QString& text, std::string_view name,
                            bool OptionPagesModel::*field, void (OptionPagesModel::*set)(bool)) {
    auto* box = new QCheckBox(text, page);
    layout->addWidget(box);
    // The reader takes the field directly while a change goes through the setter. field and set
    // are captured by value because they are parameters that end with this call; o refers to the
    // options model inside model_, which remains.
    options_.Bind(
        box, name, [&o, field] { return o.*field; }, [&o, set](bool on) { (o.*set)(on); });
  };
  checkBox(tr("Automatically save changes"), "autoSaveBox", &OptionPagesModel::savePrompt,
           &OptionPagesModel::SetSavePrompt);
  checkBox(tr("Optimize audio volume"), "optimizeAudioBox", &OptionPagesModel::optimizeAudio,
           &OptionPagesModel::SetOptimizeAudio);
  checkBox(tr("Resize slide show window so it is not covered by narration recorder"),
           "resizeWindowBox", &OptionPagesModel::resizeWindow, &OptionPagesModel::SetResizeWindow);
  layout->addWidget(Heading(tr("SWF options"), page));
  frameRate_ = NumberBox(page, OptionPagesModel::kFrameRateBox);
  boxRow(OptionPagesModel::kFrameRateBox, frameRate_, tr("frames per second"));
  layout->addWidget(Heading(tr("Character set"), page));
  auto* csRow = new QHBoxLayout;
  csRow->addWidget(new QLabel(tr("Choose character set for the Tessaly player:"), page));
  charSet_ = new QComboBox(page);
  charSet_->setObjectName("charSetList");
  // The string copy gives tr() the terminated text it needs, as a string_view need not end in a
  // null character; the copy lasts until addItem returns.
  for (std::string_view c : OptionPagesModel::kCharSets)
    charSet_->addItem(tr(std::string(c).c_str()));
  csRow->addWidget(charSet_);
  csRow->addStretch(1);
  layout->addLayout(csRow);
  layout->addWidget(Heading(tr("Misc"), page));
  const QString misc[] = {tr("Prompt before overwriting published folder"),
                          tr("Prompt before overwriting project zips"),
                          tr("Launch presentation after publish automatically"),
                          tr("Enable publish to Tessaly Quorvane")};
  const char* miscNames[] = {"folderPromptBox", "zipPromptBox", "launchBox", "uploaderBox"};
  // The model's misc array sets the number of boxes, while captions and names come from the two
  // arrays above by the same index. Another option in the model needs an entry in both.
  for (std::size_t i = 0; i < o.misc.size(); ++i) {
    auto* box = new QCheckBox(misc[i], page);
    layout->addWidget(box);
    options_.Bind(
        box, miscNames[i], [&o, i] { return o.misc[i]; }, [&o, i](bool on) { o.SetMisc(i, on); });
  }
  layout->addStretch(1);
  // Connected after the list is filled, for the same reason as the bit rate: the first item added
  // would count as a choice.
  connect(charSet_, &QComboBox::currentIndexChanged, this, [&o](int i) { o.SelectCharSet(i); });
  BindNumberBox(duration_, &OptionPagesModel::TypeDuration, &OptionPagesModel::Duration);
  BindNumberBox(mouse_, &OptionPagesModel::TypeMouse, &OptionPagesModel::Mouse);
  BindNumberBox(frameRate_, &OptionPagesModel::TypeFrameRate, &OptionPagesModel::FrameRate);
  // The frame rate has a second step when the author presses Enter or leaves the box.
  // FrameRateLeft may settle on another value than the one typed, so the box is filled again from
  // the model.
  connect(frameRate_, &QLineEdit::editingFinished, this, [this] {
    model_.Options().FrameRateLeft();
    frameRate_->setText(Q(model_.Options().FrameRate()));
  });
  return page;
}

// Shows the model's run in the grid: row 4 with rowSel 2 selects rows 2 to 4 and keeps row 4
// current. In a grid without rows the indexes are invalid, so nothing becomes selected.
void LibraryOptionsDialog::SelectGridRow(QTableView* grid, int row, int rowSel) {
  QItemSelectionModel* sel = grid->selectionModel();
  const QModelIndex current = grid->model()->index(row, 1);
  // NoUpdate moves the current cell without touching the selection, which the select call below
  // then replaces as a whole.
  sel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  const QModelIndex a = grid->model()->index(std::min(row, rowSel), 0);
  // The range runs to the last column, hidden ones included, because selectedRows counts a row
  // only when all its columns are selected.
  const QModelIndex b =
      grid->model()->index(std::max(row, rowSel), grid->model()->columnCount() - 1);
  sel->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
}

// Turns the grid's selection into the model's row and rowSel, where row is the current one and
// rowSel the far end of the run. The grid is not reset here, so the selection made with the mouse
// stays.
void LibraryOptionsDialog::GridClicked(QTableView* grid, bool logos) {
  const int row = grid->currentIndex().row();
  int lo = row, hi = row;
  for (const QModelIndex& i : grid->selectionModel()->selectedRows()) {
    lo = std::min(lo, i.row());
    hi = std::max(hi, i.row());
  }
  // With rows 2 to 5 selected, a current row of 2 gives 5 and a current row of 5 gives 2. A single
  // selected row gives itself.
  const int other = row == lo ? hi : lo;
  if (logos) {
    // Select must come before Click, which previews the model's current row; the preview is read
    // from the model only after that.
    model_.Logos().Select(row, other);
    model_.Logos().Click();
    logoPreview_->Show(model_.Logos().PreviewState());
  } else {
    model_.Presenters().Select(row, other);
    model_.Presenters().Click();
    ShowPresenter();
  }
}

void LibraryOptionsDialog::ShowPresenter() {
  PresenterLibraryModel& p = model_.Presenters();
  const PresenterRow& r = p.Shown();
  nameLabel_->setText(Q(r.name));
  titleLabel_->setText(Q(r.title));
  emailLabel_->setText(Q(r.email));
  const QString bio = Q(r.bio);
  // The limit of 2135 pixels is five times the label's width of 427, so a long text is cut to
  // roughly five wrapped lines. The tool tip keeps the whole text.
  bioLabel_->setText(QFontMetrics(bioLabel_->font()).elidedText(bio, Qt::ElideRight, 2135));
  bioLabel_->setToolTip(bio);
  // With a photo the labels start at 104, to the right of the preview that begins at 20 and is 73
  // wide (20 + 73 = 93). Without one they move to 20 and the preview is hidden.
  const int left = p.LabelsAtPhoto() ? 20 : 104;
  nameLabel_->setGeometry(left, 176, 343, 16);
  titleLabel_->setGeometry(left, 196, 343, 16);
  emailLabel_->setGeometry(left, 216, 343, 16);
  presenterPreview_->setVisible(!p.LabelsAtPhoto());
  presenterPreview_->Show(p.PreviewState());
}

// Copies the model's options into the widgets of the quality and other pages. Combo boxes and the
// lossless button do signal changes made here, but their handlers only return the model's own
// values; setText does not trigger the textEdited handlers.
void LibraryOptionsDialog::ShowOptions() {
  OptionPagesModel& o = model_.Options();
  for (std::size_t i = 0; i < delivery_.size(); ++i)
    delivery_[i]->setChecked(o.delivery == static_cast<int>(i));
  (o.lossless ? lossless_ : lossy_)->setChecked(true);
  quality_->setText(Q(o.Quality()));
  bitRate_->setCurrentIndex(o.bitRate);
  for (QWidget* w : custom_) w->setEnabled(o.CustomEnabled());
  duration_->setText(Q(o.Duration()));
  mouse_->setText(Q(o.Mouse()));
  frameRate_->setText(Q(o.FrameRate()));
  charSet_->setCurrentIndex(o.charSet);
  options_.Refresh();
}

// Resets come first because they clear the grids' selections, which are then restored from the
// model. Selecting from code sends no clicked signal, so both previews are shown explicitly.
void LibraryOptionsDialog::Refresh() {
  // The header knows the tables only by their Qt base class, since RowsTable is private to this
  // source. The cast holds as long as the page builders store nothing but a RowsTable in these
  // members.
  static_cast<RowsTable*>(logoTable_)->Reset();
  static_cast<RowsTable*>(presenterTable_)->Reset();
  SelectGridRow(logoGrid_, model_.Logos().Row(), model_.Logos().RowSel());
  SelectGridRow(presenterGrid_, model_.Presenters().Row(), model_.Presenters().RowSel());
  logoPreview_->Show(model_.Logos().PreviewState());
  ShowPresenter();
  editPresenter_->setEnabled(model_.Presenters().EditEnabled());
  deletePresenter_->setEnabled(model_.Presenters().DeleteEnabled());
  const std::vector<std::string>& leftOut = model_.Presenters().LeftOut();
  QStringList why;
  for (const std::string& line : leftOut) why << Q(line);
  // Two unreadable card folders give "Cards left out: 2", with one line for each in the tool tip.
  // With none, text and tip are both cleared, so an earlier note does not linger.
  leftOutNote_->setText(
      leftOut.empty() ? QString() : tr("Cards left out: %1").arg(static_cast<int>(leftOut.size())));
  leftOutNote_->setToolTip(
      leftOut.empty() ? QString() : tr("These cards could not be read:") + "\n" + why.join("\n"));
  playlistsPage_->Refresh();
  ShowOptions();
  frame_->SwitchPage(model_.CurrentPage());
}

// Relies on the constructor having built the pages and set up the model. The model takes the page
// and the row; Refresh then carries both into the frame and the grids.
void LibraryOptionsDialog::OpenOn(Page page, const std::string& preselect) {
  model_.OpenOn(page, preselect);
  Refresh();
}

// The model finishes its work before QDialog::accept hides the dialog and ends exec, so a caller
// sees the final state when exec returns.
void LibraryOptionsDialog::accept() {
  model_.Ok();
  QDialog::accept();
}

// Also reached from the close box, because QDialog::closeEvent calls reject on a visible dialog.
void LibraryOptionsDialog::reject() {
  model_.Cancel();  // nothing after the close box has ended the dialog
  QDialog::reject();
}

void LibraryOptionsDialog::closeEvent(QCloseEvent* event) {
  // CloseBox must run before the base handler, whose call of reject leads to the model's Cancel.
  // In the other order the model would take the close box for a cancel.
  model_.CloseBox();
  QDialog::closeEvent(event);
}

// The result of exec is not needed, since the model itself answers for OK, Cancel and the close
// box. Chosen is read while the dialog, which owns the model, still exists.
std::string ShowLibraryOptions(Host& host, Page page, const std::string& preselect) {
  LibraryOptionsDialog dialog(HostServices(host), HostLibraryPaths(host),
                              QApplication::activeWindow());
  dialog.OpenOn(page, preselect);
  dialog.exec();
  return dialog.Model().Chosen(page);
}

void RegisterLibraryOptionsDialog(Host& host) {
  // The host comes in as a parameter when the dialog is opened, so services and folders are
  // collected anew each time. No page is requested, so the dialog opens on the model's own current
  // page, and the answer is true even after Cancel.
  host.RegisterDialog(dialog::kOptions, [](Host& h) {
    LibraryOptionsDialog dialog(HostServices(h), HostLibraryPaths(h), QApplication::activeWindow());
    dialog.exec();
    return true;
  });
}

}  // namespace authoring::library
