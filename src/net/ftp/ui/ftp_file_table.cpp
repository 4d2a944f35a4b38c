#include "net/ftp/ui/ftp_file_table.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/notification_center.h"

namespace {

// Where each blank-separated word of `line` begins, at most `count` of them.
QList<qsizetype> wordStarts(const QString& line, int count) {
  QList<qsizetype> starts;
  for (qsizetype i = 0; i < line.size() && starts.size() < count; ++i) {
    if (line[i] != QLatin1Char(' ') && (i == 0 || line[i - 1] == QLatin1Char(' '))) starts << i;
  }
  return starts;
}

QString cut(const QString& text, const QFontMetrics& metrics, Qt::TextElideMode mode, int room) {
  const QString shown = metrics.elidedText(text, mode, std::max(room, 0));
  return shown.isEmpty() ? QString(QChar(0x2026)) : shown;
}

// Draws each line as fitListingLine fits it into its cell.
class ListingLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static int textWidth(const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The style's text margin on each side, and a pixel more, so that the style never elides
    // the fitted line again.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 2;
    return option.rect.width() - 2 * margin;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = fitListingLine(option->text, option->fontMetrics, textWidth(*option));
  }
};

}  // namespace

QString fitListingLine(const QString& line, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(line) <= width) return line;
  // The ninth word starts the name (a link's name runs on to its target).
  const QList<qsizetype> starts = wordStarts(line, 9);
  if (starts.size() < 9) return metrics.elidedText(line, Qt::ElideMiddle, width);
  // The permissions stay (their first letter tells a folder from a file); the links, owner
  // and group go first.
  const QString permissions = line.left(starts[1]);
  const QString owners = line.mid(starts[1], starts[4] - starts[1]).trimmed();
  const QString middle = line.mid(starts[4], starts[8] - starts[4]);  // size and date
  const QString name = line.mid(starts[8]);
  const QString head =
      permissions +
      cut(owners, metrics, Qt::ElideRight,
          width - metrics.horizontalAdvance(permissions + QLatin1Char(' ') + middle + name)) +
      QLatin1Char(' ');
  QString shown = head + middle + name;
  if (metrics.horizontalAdvance(shown) <= width) return shown;
  shown =
      head + middle + cut(name, metrics, Qt::ElideMiddle, width - metrics.horizontalAdvance(head + middle));
  if (metrics.horizontalAdvance(shown) <= width) return shown;
  return metrics.elidedText(shown, Qt::ElideRight, width);
}

ftpFileTable::ftpFileTable(QWidget* parent) : QTableWidget(0, 1, parent) {
  setObjectName(QStringLiteral("filesTableView"));
  setHorizontalHeaderLabels({QStringLiteral("file")});
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  // A long line keeps its size and the name's ends (see fitListingLine); the tooltip holds it
  // whole.
  setTextElideMode(Qt::ElideMiddle);
  setItemDelegate(new ListingLineDelegate(this));
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  setFont(fixed);
}

void ftpFileTable::showLines(const QStringList& lines) {
  clearSelection();
  setRowCount(int(lines.size()));
  for (int r = 0; r < lines.size(); ++r) {
    auto* item = new QTableWidgetItem(lines[r]);
    item->setToolTip(lines[r]);
    setItem(r, 0, item);
  }
  if (!lines.isEmpty()) scrollToTop();
}

QString ftpFileTable::shownText(int row) const {
  const QTableWidgetItem* line = item(row, 0);
  if (!line) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualItemRect(line);
  option.fontMetrics = QFontMetrics(font());
  return fitListingLine(line->text(), option.fontMetrics, ListingLineDelegate::textWidth(option));
}

QList<int> ftpFileTable::selectedRowNumbers() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

int ftpFileTable::selectedRow() const {
  const QList<int> rows = selectedRowNumbers();
  if (rows.isEmpty()) return -1;
  const int current = currentRow();
  return rows.contains(current) ? current : rows.first();
}

void ftpFileTable::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton)
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("ftpChangeDirectory"));
}
