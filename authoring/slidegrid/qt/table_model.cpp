/*
 * Answers Qt's view queries straight from the shared SlideGridModel and keeps no copy of its rows,
 * so a view is right only once it has been told to ask again. A cell's row is checked against the
 * grid's current count, then the role picks text, picture, brush or font from that row. Reset is
 * for rows that may have moved, Refresh for changed cells in standing rows; neither alters the
 * grid.
 */
#include "authoring/slidegrid/qt/table_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "platform/ui/qt/strings.h"

namespace slidegrid {

namespace {

using plx::qt::Q;

// Red is the high byte, so 0x102030 gives QColor(16, 32, 48); bits above the low 24 are dropped.
QColor Colour(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// The grid is held by reference and must outlive this table.
GridTableModel::GridTableModel(SlideGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

// A cell has no children; a nonzero count for a valid parent would make the table look like a tree
// to Qt.
int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.RowCount();
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QIcon GridTableModel::PictureIcon(Picture picture) {
  switch (picture) {
    case Picture::kSlide:
      return QIcon(":/slidegrid/slide.png");
    case Picture::kFlash:
      return QIcon(":/slidegrid/flash.png");
    case Picture::kWebObject:
      return QIcon(":/slidegrid/webobject.png");
    case Picture::kGame:
      return QIcon(":/slidegrid/game.png");
    case Picture::kQuiz:
      return QIcon(":/slidegrid/quiz.png");
    case Picture::kMinus:
      return QIcon(":/slidegrid/minus.png");
    case Picture::kPlus:
      return QIcon(":/slidegrid/plus.png");
    case Picture::kNone:
      break;
  }
  return {};
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  // An index may date from before the grid shrank, so its row is checked before RowAt is called.
  if (!index.isValid() || index.row() >= grid_.RowCount()) return {};
  const Row& row = grid_.RowAt(index.row());
  const int c = index.column();
  const bool group = row.kind == Row::Kind::kGroup;
  switch (role) {
    case Qt::DisplayRole:
      // The picture columns show pictures only; a group row shows its text once.
      if (c == kTypeCol && !group) return {};
      // The group's caption sits in cells[kTypeCol], so the columns to its right stay blank.
      if (group && c > kTypeCol) return {};
      return Q(row.cells[static_cast<std::size_t>(c)]);
    case Qt::DecorationRole:
      if (c == kTypeCol && !group) return PictureIcon(row.typePicture);
      if (c == kMarkCol && group) return PictureIcon(row.glyph);
      return {};
    case Qt::TextAlignmentRole:
      if (group) return int(Qt::AlignLeft | Qt::AlignVCenter);
      return int((SlideGridModel::CellCentred(c) ? Qt::AlignHCenter : Qt::AlignLeft) |
                 Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // The row colour starts at the type column; an empty answer leaves the view's own
      // background.
      if (c < kTypeCol) return {};
      return QBrush(Colour(row.back));
    case Qt::ForegroundRole:
      // White text starts at the same column as the group colour, as it would be lost on a light
      // default background.
      if (group && c >= kTypeCol) return QBrush(Qt::white);
      return {};
    case Qt::FontRole:
      if (group) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::ToolTipRole:
      if (c == kTypeCol && !group)
        return Q(SlideGridModel::GetObjectType(row.cells[kObjectCodeCol]));
      return {};
    default:
      return {};
  }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  switch (role) {
    case Qt::DisplayRole:
      return tr(SlideGridModel::HeaderText(section).c_str());
    case Qt::FontRole: {
      QFont f;
      f.setBold(SlideGridModel::HeaderBold(section));
      return f;
    }
    case Qt::TextAlignmentRole:
      return int((SlideGridModel::HeaderCentred(section) ? Qt::AlignHCenter : Qt::AlignLeft) |
                 Qt::AlignVCenter);
    default:
      return {};
  }
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridTableModel::Reset() {
  // Nothing changes between the two calls: the pair makes views drop their old indexes and read
  // the rows again.
  beginResetModel();
  endResetModel();
}

void GridTableModel::Refresh() {
  // Without rows the last index would be row -1, which is invalid, so no signal is sent.
  if (grid_.RowCount() > 0)
    emit dataChanged(index(0, 0), index(grid_.RowCount() - 1, kColumns - 1));
}

}  // namespace slidegrid
