#pragma once
// The outline drawer's rows as a table model: the line number and the heading, drawn only as
// the view asks for them, so that an outline of a heading on every line of a long memo costs
// its rows and no widgets. A dragged row carries its number and a bracketed reference to its
// heading; a drop is handed to the drawer, which moves the section in the memo.

#include <QAbstractTableModel>

#include <functional>
#include <vector>

#include "tools/text/outline_index.h"

namespace pravella {

class OutlineRowsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr const char* kPboardType = "MyCustomIndexPboardType";

  // `drop` takes a drop above row `row` (the row count for the end): false when refused.
  using Drop = std::function<bool(const QMimeData* data, int row)>;
  explicit OutlineRowsModel(Drop drop, QObject* parent = nullptr);

  void setRows(std::vector<outline::Row> rows);
  const std::vector<outline::Row>& rows() const { return rows_; }
  // 0 plain, 1 coloured text, 2 striped, 3 both.
  void setColourMode(int mode);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  Qt::DropActions supportedDropActions() const override;

 private:
  Drop drop_;
  std::vector<outline::Row> rows_;
  int colourMode_ = 0;
};

}  // namespace pravella
