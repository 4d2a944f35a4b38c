#pragma once
// The table drawer's cells as a model over the table itself: a view asks for the cells it
// shows, so a table of a million rows takes no widget item per cell (the memory and the time
// of making them were many times the file's). Columns in display order, the row-number column
// first; the header's Qt::UserRole is a column's id.

#include <QAbstractTableModel>

#include <functional>

#include "tools/text/sheet_table.h"

namespace pravella::sheet {

class SheetTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `table` outlives the model; `edited` is told after each cell the user changed.
  SheetTableModel(SheetTable& table, std::function<void()> edited, QObject* parent = nullptr);

  // The table changed as a whole (loaded, rows or columns added, reordered).
  void reset();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  int idAt(int column) const;

  SheetTable& table_;
  std::function<void()> edited_;
};

}  // namespace pravella::sheet
