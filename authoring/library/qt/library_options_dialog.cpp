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
  RowsTable(int columns, std::function<int()> count, std::function<QString(int, int)> text,
            std::function<bool(int)> bold, QObject* parent)
      : QAbstractTableModel(parent),
        columns_(columns),
        count_(std::move(count)),
        text_(std::move(text)),
        bold_(std::move(bold)) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : count_();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : columns_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (QVariant v = FillNos(index, role); v.isValid()) return v;
    const QString text =
        index.column() == 0 ? QString::number(index.row() + 1) : text_(index.row(), index.column());
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole:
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

QTableView* MakeGrid(QWidget* parent, QAbstractTableModel* model, int columns) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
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
  l->setObjectName("lblLayoutMain");
  l->setStyleSheet("font-weight: bold; font-size: 13px;");
  return l;
}

QLineEdit* NumberBox(QWidget* parent, int maxTyped, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setFixedWidth(40);
  // The limit binds typing only: a validator does not cut text set by code.
  if (maxTyped > 0)
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString(".{0,%1}").arg(maxTyped)), box));
  return box;
}

}  // namespace

Services HostServices(Host& host) {
  Services s;
  s.settings = &host.Settings();
  s.prompter = &host.Prompter();
  // The open deck follows a renamed or deleted playlist.
  s.presentation = [app = host.gPPTApp]() -> ppt::Presentation* {
    try {
      return app ? app->ActivePresentation().get() : nullptr;
    } catch (const std::exception&) {
      return nullptr;
    }
  };
  return s;
}

LibraryPaths HostLibraryPaths(Host& host) {
  const LibraryFolders folders = host.Library();
  return {folders.GetLogoLibrary(), folders.GetPresenterLibrary(), folders.GetPlaylistLibrary()};
}

LibraryOptionsDialog::LibraryOptionsDialog(const Services& services, const LibraryPaths& paths,
                                           QWidget* owner, PresenterLibraryModel::CardForm form)
    : QDialog(owner), model_(services, paths), form_(std::move(form)) {
  setWindowTitle("Library and Options");
  setObjectName("frmOptions");
  if (!form_) form_ = MakeCardForm(services, this);
  frame_ = new PagedFrame(this);
  QWidget* logos = BuildLogosPage();
  QWidget* presenters = BuildPresentersPage();
  QWidget* playlists = BuildPlaylistsPage();
  frame_->AddPage(
      {"Logos", "LOGOS", "ADD CUSTOM LOGOS TO USE IN YOUR PRESENTATIONS.", false, addLogo_}, logos);
  frame_->AddPage({"Presenters", "PRESENTERS", "ADD PRESENTERS TO USE IN YOUR PRESENTATIONS.",
                   false, addPresenter_},
                  presenters);
  frame_->AddPage(
      {"Playlists", "PLAYLISTS", "CREATE PLAYLISTS TO USE AS BACKGROUND MUSIC.", false, tracks_},
      playlists);
  frame_->AddPage({"Quality", "QUALITY", "CHOOSE QUALITY SETTINGS.", false, nullptr},
                  BuildQualityPage());
  frame_->AddPage({"Other", "OTHER", "CONFIGURE ADDITIONAL OPTIONS.", true, nullptr},
                  BuildOtherPage());
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cmdCancel");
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
  connect(frame_, &PagedFrame::PageSwitched, this,
          [this](int, int now) { model_.SwitchPage(now); });

  model_.Setup();
  Refresh();
}

QWidget* LibraryOptionsDialog::BuildLogosPage() {
  auto* page = new QWidget;
  page->setMinimumSize(472, 349);
  LogoLibraryModel& logos = model_.Logos();
  auto* table = new RowsTable(
      3,
      [&logos] {
        // An empty library is one empty row in the model; the grid shows none.
        const auto& rows = logos.Rows();
        return rows.size() == 1 && rows.front().name.empty() ? 0 : static_cast<int>(rows.size());
      },
      [&logos](int r, int) { return Q(logos.Rows()[static_cast<std::size_t>(r)].name); },
      [&logos](int r) { return logos.Rows()[static_cast<std::size_t>(r)].bold; }, this);
  logoTable_ = table;
  logoGrid_ = MakeGrid(page, table, 3);
  logoGrid_->setObjectName("fgLogo");
  addLogo_ = SideButton("Add...", 8, page, "cmdNewLogo");
  auto* del = SideButton("Delete", 36, page, "cmdDelete");
  auto* def = SideButton("&Make Default", 64, page, "cmdDefaultLogo");
  logoPreview_ = new PreviewBox(QSize(334, 174), false, page);
  logoPreview_->setObjectName("pictLogoPreview");
  logoPreview_->move(16, 164);
  connect(logoGrid_, &QTableView::clicked, this, [this] { GridClicked(logoGrid_, true); });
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
        return rows.size() == 1 && rows.front().IsEmpty() ? 0 : static_cast<int>(rows.size());
      },
      [&p](int r, int c) {
        const PresenterRow& row = p.Rows()[static_cast<std::size_t>(r)];
        const std::string* cols[] = {nullptr,    &row.name, &row.photo,   &row.aspect, &row.title,
                                     &row.email, &row.bio,  &row.sortKey, &row.folder, &row.guid};
        return cols[c] ? Q(*cols[c]) : QString();
      },
      [&p](int r) { return p.Rows()[static_cast<std::size_t>(r)].bold; }, this);
  presenterTable_ = table;
  presenterGrid_ = MakeGrid(page, table, 10);
  presenterGrid_->setObjectName("fgPresenters");
  addPresenter_ = SideButton("Add...", 8, page, "cmdNewPresenter");
  editPresenter_ = SideButton("Edit...", 36, page, "cmdEdit");
  deletePresenter_ = SideButton("Delete", 64, page, "cmdPresenterDelete");
  auto* def = SideButton("&Make Default", 92, page, "cmdDefaultPresenter");
  presenterPreview_ = new PreviewBox(QSize(73, 85), false, page);
  presenterPreview_->setObjectName("pictPresenterPreview");
  presenterPreview_->move(20, 164);
  lblName_ = new QLabel(page);
  lblName_->setObjectName("lblName");
  QFont bold = lblName_->font();
  bold.setBold(true);
  lblName_->setFont(bold);
  lblTitle_ = new QLabel(page);
  lblTitle_->setObjectName("lblTitle");
  lblEmail_ = new QLabel(page);
  lblEmail_->setObjectName("lblEmail");
  lblBio_ = new QLabel(page);
  lblBio_->setObjectName("lblBio");
  lblBio_->setWordWrap(true);
  lblBio_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblBio_->setGeometry(20, 252, 427, 93);
  connect(presenterGrid_, &QTableView::clicked, this,
          [this] { GridClicked(presenterGrid_, false); });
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

QWidget* LibraryOptionsDialog::BuildPlaylistsPage() {
  playlistsPage_ =
      new narration::playlists::PlaylistsPage(model_.Playlists(), model_.Svc().Prompter(), nullptr);
  tracks_ = playlistsPage_->List();
  return playlistsPage_;
}

QWidget* LibraryOptionsDialog::BuildQualityPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading("Compression", page));
  const char* texts[] = {"Optimize for Web Delivery ", "Optimize for CD-ROM Delivery ",
                         "Custom (Advanced)"};
  const char* names[] = {"optCompWD", "optCompCD", "optCompCustom"};
  for (int i = 0; i < 3; ++i) {
    delivery_[static_cast<std::size_t>(i)] = new QRadioButton(texts[i], page);
    delivery_[static_cast<std::size_t>(i)]->setObjectName(names[i]);
    layout->addWidget(delivery_[static_cast<std::size_t>(i)]);
    connect(delivery_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
      model_.Options().SelectDelivery(i);
      ShowOptions();
    });
  }
  auto* frame = new QGroupBox("Image compression", page);
  frame->setObjectName("frameComp");
  auto* frameLayout = new QVBoxLayout(frame);
  lossless_ = new QRadioButton(
      "Lossless (Highest quality but largest file size. Best suited for CD-ROM distribution.)",
      frame);
  lossless_->setObjectName("optLossless");
  lossy_ = new QRadioButton("Lossy (Variable quality/file size. 75 is recommended.) ", frame);
  lossy_->setObjectName("optLossy");
  auto* qualityRow = new QHBoxLayout;
  auto* qualityLabel = new QLabel("Quality factor:", frame);
  quality_ = NumberBox(frame, 0, "txtIQuality");
  qualityRow->addWidget(qualityLabel);
  qualityRow->addWidget(quality_);
  qualityRow->addStretch(1);
  frameLayout->addWidget(lossless_);
  frameLayout->addWidget(lossy_);
  frameLayout->addLayout(qualityRow);
  layout->addWidget(frame);
  auto* rateRow = new QHBoxLayout;
  auto* rateLabel = new QLabel("Audio bitrate:", page);
  bitRate_ = new QComboBox(page);
  bitRate_->setObjectName("cmbBitRate");
  for (std::string_view r : OptionPagesModel::kBitRates) bitRate_->addItem(Q(std::string(r)));
  rateRow->addWidget(rateLabel);
  rateRow->addWidget(bitRate_);
  rateRow->addStretch(1);
  layout->addLayout(rateRow);
  layout->addStretch(1);
  custom_ = {lossless_, lossy_, frame, quality_, rateLabel, qualityLabel, bitRate_};
  connect(lossless_, &QRadioButton::toggled, this,
          [this](bool on) { model_.Options().lossless = on; });
  connect(quality_, &QLineEdit::textEdited, this, [this](const QString& t) {
    model_.Options().SetQuality(t.toStdString());
    if (quality_->text() != Q(model_.Options().Quality()))
      quality_->setText(Q(model_.Options().Quality()));
  });
  connect(bitRate_, &QComboBox::currentIndexChanged, this,
          [this](int i) { model_.Options().bitRate = i; });
  return page;
}

QWidget* LibraryOptionsDialog::BuildOtherPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  OptionPagesModel& o = model_.Options();
  const auto boxRow = [&](const QString& before, QLineEdit* box, const QString& after) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(before, page));
    row->addWidget(box);
    row->addWidget(new QLabel(after, page));
    row->addStretch(1);
    layout->addLayout(row);
  };
  layout->addWidget(Heading("Timing", page));
  duration_ = NumberBox(page, OptionPagesModel::kDurationMaxLength, "txtDuration");
  mouse_ = NumberBox(page, OptionPagesModel::kMouseMaxLength, "txtMouse");
  boxRow("Slides without audio or animation display for", duration_, "seconds");
  boxRow("On mouse click animations without set timings display after", mouse_, "seconds");
  layout->addWidget(Heading("General", page));
  savePrompt_ = new QCheckBox("Automatically save changes", page);
  sox_ = new QCheckBox("Optimize audio volume", page);
  resize_ =
      new QCheckBox("Resize slide show window so it is not covered by narration recorder", page);
  savePrompt_->setObjectName("chkSavePrompt");
  sox_->setObjectName("chkSOX");
  resize_->setObjectName("chkResizePPTWindow");
  for (QCheckBox* c : {savePrompt_, sox_, resize_}) layout->addWidget(c);
  layout->addWidget(Heading("SWF options", page));
  frameRate_ = NumberBox(page, OptionPagesModel::kFrameRateMaxLength, "txtFrameRate");
  boxRow("Publish slides at", frameRate_, "frames per second");
  layout->addWidget(Heading("Character set", page));
  auto* csRow = new QHBoxLayout;
  csRow->addWidget(new QLabel("Choose character set for the Tessaly player:", page));
  charSet_ = new QComboBox(page);
  charSet_->setObjectName("cmbCharSet");
  for (std::string_view c : OptionPagesModel::kCharSets) charSet_->addItem(Q(std::string(c)));
  csRow->addWidget(charSet_);
  csRow->addStretch(1);
  layout->addLayout(csRow);
  layout->addWidget(Heading("Misc", page));
  const char* misc[] = {
      "Prompt before overwriting published folder", "Prompt before overwriting project zips",
      "Launch presentation after publish automatically", "Enable publish to Tessaly Quorvane"};
  for (std::size_t i = 0; i < misc_.size(); ++i) {
    misc_[i] = new QCheckBox(misc[i], page);
    misc_[i]->setObjectName(QString("chkOverwrite%1").arg(i));
    layout->addWidget(misc_[i]);
    connect(misc_[i], &QCheckBox::toggled, this,
            [this, i](bool on) { model_.Options().misc[i] = on; });
  }
  layout->addStretch(1);
  connect(savePrompt_, &QCheckBox::toggled, this, [&o](bool on) { o.savePrompt = on; });
  connect(sox_, &QCheckBox::toggled, this, [&o](bool on) { o.optimizeAudio = on; });
  connect(resize_, &QCheckBox::toggled, this, [&o](bool on) { o.resizeWindow = on; });
  connect(charSet_, &QComboBox::currentIndexChanged, this, [&o](int i) { o.charSet = i; });
  const auto bind = [this](QLineEdit* box, void (OptionPagesModel::*set)(std::string_view),
                           const std::string& (OptionPagesModel::*get)() const) {
    connect(box, &QLineEdit::textEdited, this, [this, box, set, get](const QString& t) {
      OptionPagesModel& m = model_.Options();
      (m.*set)(t.toStdString());
      if (box->text() != Q((m.*get)())) box->setText(Q((m.*get)()));
    });
  };
  bind(duration_, &OptionPagesModel::SetDuration, &OptionPagesModel::Duration);
  bind(mouse_, &OptionPagesModel::SetMouse, &OptionPagesModel::Mouse);
  bind(frameRate_, &OptionPagesModel::SetFrameRate, &OptionPagesModel::FrameRate);
  connect(frameRate_, &QLineEdit::editingFinished, this, [this] {
    model_.Options().FrameRateLeft();
    frameRate_->setText(Q(model_.Options().FrameRate()));
  });
  return page;
}

void LibraryOptionsDialog::SelectGridRow(QTableView* grid, int row, int rowSel) {
  QItemSelectionModel* sel = grid->selectionModel();
  const QModelIndex current = grid->model()->index(row, 1);
  sel->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  const QModelIndex a = grid->model()->index(std::min(row, rowSel), 0);
  const QModelIndex b =
      grid->model()->index(std::max(row, rowSel), grid->model()->columnCount() - 1);
  sel->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
}

void LibraryOptionsDialog::GridClicked(QTableView* grid, bool logos) {
  const int row = grid->currentIndex().row();
  int lo = row, hi = row;
  for (const QModelIndex& i : grid->selectionModel()->selectedRows()) {
    lo = std::min(lo, i.row());
    hi = std::max(hi, i.row());
  }
  const int other = row == lo ? hi : lo;
  if (logos) {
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
  lblName_->setText(Q(r.name));
  lblTitle_->setText(Q(r.title));
  lblEmail_->setText(Q(r.email));
  const QString bio = Q(r.bio);
  lblBio_->setText(QFontMetrics(lblBio_->font()).elidedText(bio, Qt::ElideRight, 2135));
  lblBio_->setToolTip(bio);
  const int left = p.LabelsAtPhoto() ? 20 : 104;
  lblName_->setGeometry(left, 176, 343, 16);
  lblTitle_->setGeometry(left, 196, 343, 16);
  lblEmail_->setGeometry(left, 216, 343, 16);
  presenterPreview_->setVisible(!p.LabelsAtPhoto());
  presenterPreview_->Show(p.PreviewState());
}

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
  savePrompt_->setChecked(o.savePrompt);
  sox_->setChecked(o.optimizeAudio);
  resize_->setChecked(o.resizeWindow);
  charSet_->setCurrentIndex(o.charSet);
  for (std::size_t i = 0; i < misc_.size(); ++i) misc_[i]->setChecked(o.misc[i]);
}

void LibraryOptionsDialog::Refresh() {
  static_cast<RowsTable*>(logoTable_)->Reset();
  static_cast<RowsTable*>(presenterTable_)->Reset();
  SelectGridRow(logoGrid_, model_.Logos().Row(), model_.Logos().RowSel());
  SelectGridRow(presenterGrid_, model_.Presenters().Row(), model_.Presenters().RowSel());
  logoPreview_->Show(model_.Logos().PreviewState());
  ShowPresenter();
  editPresenter_->setEnabled(model_.Presenters().EditEnabled());
  deletePresenter_->setEnabled(model_.Presenters().DeleteEnabled());
  playlistsPage_->Refresh();
  ShowOptions();
  frame_->SwitchPage(model_.CurrentPage());
}

void LibraryOptionsDialog::OpenOn(Page page, const std::string& preselect) {
  model_.OpenOn(page, preselect);
  Refresh();
}

void LibraryOptionsDialog::accept() {
  model_.Ok();
  QDialog::accept();
}

void LibraryOptionsDialog::reject() {
  model_.Cancel();  // nothing after the close box has ended the dialog
  QDialog::reject();
}

void LibraryOptionsDialog::closeEvent(QCloseEvent* event) {
  model_.CloseBox();
  QDialog::closeEvent(event);
}

std::string ShowLibraryOptions(Host& host, Page page, const std::string& preselect) {
  LibraryOptionsDialog dialog(HostServices(host), HostLibraryPaths(host),
                              QApplication::activeWindow());
  dialog.OpenOn(page, preselect);
  dialog.exec();
  return dialog.Model().Chosen(page);
}

void RegisterLibraryOptionsDialog(Host& host) {
  host.RegisterDialog(dialog::kOptions, [](Host& h) {
    LibraryOptionsDialog dialog(HostServices(h), HostLibraryPaths(h), QApplication::activeWindow());
    dialog.exec();
    return true;
  });
}

}  // namespace authoring::library
