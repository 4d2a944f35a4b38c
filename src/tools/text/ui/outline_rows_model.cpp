/*
 * Presents outline rows as a two-column table: the line number, and the heading text indented by
 * the global indentNumber. setRows replaces the whole vector with a model reset. The colour mode
 * picks alternating text and background brushes from the four colours of indexTableColor. A drag
 * packs the topmost selected row under kPboardType along with bracketed heading text, and every
 * drop is handed to the drop_ callback.
 */
#include "tools/text/ui/outline_rows_model.h"

#include <QBrush>
#include <QColor>
#include <QMimeData>

#include <algorithm>

#include "diary/diary_globals.h"
#include "diary/program_settings.h"
#include "editors/paragraph_indent.h"

namespace pravella {

namespace {

// which runs 0 to 3 and reads the three components starting at which*3, so 2 reads elements 6, 7
// and 8.
QColor tableColour(int which) {
  const TableColors12 c = indexTableColor();
  return QColor::fromRgbF(c[static_cast<std::size_t>(which * 3)], c[static_cast<std::size_t>(which * 3 + 1)],
                          c[static_cast<std::size_t>(which * 3 + 2)]);
}

}  // namespace

OutlineRowsModel::OutlineRowsModel(Drop drop, QObject* parent) : QAbstractTableModel(parent), drop_(std::move(drop)) {}

void OutlineRowsModel::setRows(std::vector<outline::Row> rows) {
  // A reset rather than row inserts makes the view drop its selection and reread every row.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void OutlineRowsModel::setColourMode(int mode) {
  colourMode_ = mode;
  // An empty table emits nothing, because index(-1, 0) would be invalid.
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
}

int OutlineRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OutlineRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant OutlineRowsModel::data(const QModelIndex& index, int role) const {
  // Refuses stale indexes that point past a shorter row set.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int r = index.row();
  const outline::Row& row = rows_[static_cast<std::size_t>(r)];
  const bool coloured = colourMode_ == 1 || colourMode_ == 3;
  const bool striped = colourMode_ == 2 || colourMode_ == 3;
  switch (role) {
    case Qt::DisplayRole:
      return index.column() == 0 ? QString::number(row.line) : outline::displayText(row, indentNumber);
    case Qt::ForegroundRole:
      // The text colour alternates with even rows using colour 0 and odd rows colour 1. The
      // background uses 3 on even rows and 2 on odd ones, so row 4 gets text 0 on background 3.
      return coloured ? QVariant(QBrush(tableColour(r % 2 == 0 ? 0 : 1))) : QVariant();
    case Qt::BackgroundRole:
      return striped ? QVariant(QBrush(tableColour(r % 2 == 1 ? 2 : 3))) : QVariant();
    case Qt::TextAlignmentRole:
      // Line numbers are right-aligned only in the coloured modes.
      return coloured && index.column() == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
      return {};
  }
}

QVariant OutlineRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return section == 0 ? QStringLiteral("Pos") : QStringLiteral("Index");
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags OutlineRowsModel::flags(const QModelIndex& index) const {
  // An invalid index is the space outside the rows, which still accepts drops.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList OutlineRowsModel::mimeTypes() const {
  return {QString::fromLatin1(kPboardType), QStringLiteral("text/plain"), QStringLiteral("text/uri-list")};
}

QMimeData* OutlineRowsModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  int row = indexes.first().row();
  // A selected row yields one index per column, so the smallest row is taken. Rows 5 and 2 give 2.
  for (const QModelIndex& i : indexes) row = std::min(row, i.row());
  if (row < 0 || row >= rowCount()) return nullptr;
  auto* data = new QMimeData;
  // The row travels as decimal text, for example "2".
  data->setData(QString::fromLatin1(kPboardType), QByteArray::number(row));
  // Dropped into a text, the row becomes a bracketed reference to its heading.
  data->setText(QStringLiteral(" [") + rows_[static_cast<std::size_t>(row)].text + QStringLiteral("] "));
  return data;
}

bool OutlineRowsModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) {
  // Dropped onto a row rather than between two: above that row.
  if (row < 0 && parent.isValid()) row = parent.row();
  // Without a callback every drop is refused.
  return drop_ ? drop_(data, row) : false;
}

Qt::DropActions OutlineRowsModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

}  // namespace pravella
