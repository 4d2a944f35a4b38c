/*
 * Shows a SheetTable it does not own, read through a reference that must stay valid. Its rows come
 * from table_.rows() and its columns from table_.columns() in order. A column with id 0 shows
 * 1-based row numbers and the others show cells by id. Edits through setData write into the table,
 * emit dataChanged and call edited_, while reset() covers changes made to the table directly.
 */
#include "tools/text/ui/sheet_table_model.h"

namespace pravella::sheet {

SheetTableModel::SheetTableModel(SheetTable& table, std::function<void()> edited, QObject* parent)
    : QAbstractTableModel(parent), table_(table), edited_(std::move(edited)) {}

// Nothing happens between begin and end because the table has already changed; the reset only
// makes views reread everything.
void SheetTableModel::reset() {
  beginResetModel();
  endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.rows(); }

int SheetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(table_.columns().size());
}

int SheetTableModel::idAt(int column) const {
  // An out-of-range column gives -1, which data and setData refuse.
  return column >= 0 && column < table_.columns().size() ? table_.columns().at(column).id : -1;
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const int id = idAt(index.column());
  if (id < 0) return {};
  // Row index 0 shows "1".
  return id == 0 ? QString::number(index.row() + 1) : table_.cell(index.row(), id);
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int id = idAt(index.column());
  // An id of 0 or less rules out both the row-number column and invalid columns.
  if (!index.isValid() || role != Qt::EditRole || id <= 0) return false;
  const QString text = value.toString();
  // Unchanged text returns true without a signal or edited_, so closing an editor without changes
  // does not count as an edit.
  if (table_.cell(index.row(), id) == text) return true;
  table_.setCell(index.row(), id, text);
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  if (edited_) edited_();
  return true;
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
  if (section < 0 || section >= table_.columns().size()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return table_.columns().at(section).title;
    case Qt::UserRole:
      // Lets a view map a header section back to its column id.
      return table_.columns().at(section).id;
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    default:
      return {};
  }
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The row numbers are chosen, never edited.
  if (idAt(index.column()) == 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace pravella::sheet
