// The grid's rows as a Qt table: an adapter over SlideGridModel that shows
// cells as plain text, the type and group pictures by DecorationRole, the
// banded and group colours, and the caption row. One reset per rebuild of the
// grid stands for suspended drawing.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include "authoring/slidegrid/model.h"

namespace slidegrid {

class GridTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridTableModel(SlideGridModel& grid, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The grid changed: every row is read again.
  void Reset();
  // The cells changed, the rows stand as they were.
  void Refresh();
  static QIcon PictureIcon(Picture picture);

 private:
  SlideGridModel& grid_;
};

}  // namespace slidegrid
