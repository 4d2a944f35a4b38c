/*
 * Draws a column browser: a horizontally scrolling strip of list views, each showing one folder
 * through an FSColumnModel, with column 0 always "/". Choosing a readable directory row drops
 * every column to its right and adds a column for that directory, so the columns always follow one
 * path down from the root. Each column's folder is watched; changes are gathered in
 * changedFolders_ and, after a single-shot 100 ms timer, listed off the GUI thread and shown again
 * with each column's choice and scroll kept. choosing_ is held true during choices made by code,
 * so the currentChanged handler reacts only to the user. Columns are made lazily on the first show
 * or query, and setPath rebuilds the chain from the root.
 */
#include "tools/finder/ui/fs_browser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFont>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <utility>

#include "platform/paths.h"
#include "platform/read_aside.h"

namespace {

// Icon edge in pixels, for both the drawn icons and the views' icon size.
constexpr int kIconSize = 10;

QPixmap namedImage(const char* name) {
  return QPixmap(pravella::paths::resource(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// The system icon for a folder or file, or the bundled default when there is none; always scaled
// to 10 by 10 regardless of aspect, and null if both are missing.
QPixmap iconOfKind(bool isDirectory) {
  const QFileIconProvider provider;
  const QIcon icon = provider.icon(isDirectory ? QFileIconProvider::Folder : QFileIconProvider::File);
  QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize);
  if (pixmap.isNull()) pixmap = namedImage("FSIconImage-Default");
  if (pixmap.isNull()) return pixmap;
  return pixmap.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap withLinkArrow(const QPixmap& icon) {
  QPixmap out(kIconSize, kIconSize);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  // Source copies the icon's pixels as they are, transparency included; SourceOver then lays the
  // arrow on top.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (!icon.isNull()) painter.drawPixmap(0, 0, icon);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QPixmap arrow = namedImage("FSIconImage-LinkArrow");
  if (!arrow.isNull()) painter.drawPixmap(QRect(0, 0, kIconSize, kIconSize), arrow);
  return out;
}

}  // namespace

QIcon fsIconImage(bool isDirectory, bool isLink) {
  // Four icons in all; made once, as every row of a large folder asks.
  static const QIcon icons[4] = {QIcon(iconOfKind(false)), QIcon(iconOfKind(true)),
                                 QIcon(withLinkArrow(iconOfKind(false))),
                                 QIcon(withLinkArrow(iconOfKind(true)))};
  // A link adds 2 and a directory 1, so a linked folder is icons[3].
  return icons[(isLink ? 2 : 0) + (isDirectory ? 1 : 0)];
}

// ---------------------------------------------------------------- a column

FSColumnModel::FSColumnModel(QString folder, QObject* parent)
    : QAbstractListModel(parent), folder_(std::move(folder)) {
  // Listed once here, synchronously.
  entries_ = pravella::listVisibleEntries(folder_);
}

void FSColumnModel::reload() { reload(pravella::listVisibleEntries(folder_)); }

// A reset loses the views' current index and selection, which is why showRelisted saves them
// first.
void FSColumnModel::reload(std::vector<pravella::FSEntry> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

// Exact name, linear search; -1 when absent.
int FSColumnModel::rowOf(const QString& name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return int(i);
  return -1;
}

int FSColumnModel::rowCount(const QModelIndex& parent) const {
  // A flat list: no row has children.
  return parent.isValid() ? 0 : int(entries_.size());
}

QVariant FSColumnModel::data(const QModelIndex& index, int role) const {
  // A row beyond the list, from a stale index, gives nothing.
  if (!index.isValid() || index.row() >= int(entries_.size())) return {};
  const pravella::FSEntry& e = entries_[std::size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return e.name;
    case Qt::DecorationRole:
      return fsIconImage(e.isDirectory, e.isLink);
    case Qt::FontRole: {
      QFont font = QApplication::font();
      // The application font at 11 points, underlined for links.
      font.setPointSize(11);
      font.setUnderline(e.isLink);
      return font;
    }
    case Qt::ToolTipRole:
      return e.name;
    default:
      return {};
  }
}

Qt::ItemFlags FSColumnModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= int(entries_.size())) return Qt::NoItemFlags;
  // Greyed and not choosable when it cannot be read.
  if (!entries_[std::size_t(index.row())].isReadable) return Qt::ItemNeverHasChildren;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---------------------------------------------------------------- the browser

FSBrowser::FSBrowser(QWidget* parent) : QScrollArea(parent) {
  // strip_ holds the columns side by side; it is not resized with the viewport, so layoutColumns
  // sets its size.
  strip_ = new QWidget;
  layout_ = new QHBoxLayout(strip_);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(1);
  setWidget(strip_);
  setWidgetResizable(false);
  // Each column scrolls on its own vertically; the strip scrolls only across.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  watcher_ = new QFileSystemWatcher(this);
  relist_.setSingleShot(true);
  // 100 ms gathers a burst of changes into one relist.
  relist_.setInterval(100);
  connect(&relist_, &QTimer::timeout, this, [this] { relistChangedColumns(); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
    changedFolders_.insert(folder);
    // Started once, not again on each change: a shown folder that never stops changing (/tmp on
    // a busy machine) would otherwise hold back every column's relist for good.
    if (!relist_.isActive()) relist_.start();
  });
}

void FSBrowser::relistChangedColumns() {
  // Listed aside: a changed folder of thousands of entries (/tmp on a busy machine) takes a
  // tenth of a second and more to list, again at each change. One listing at a time; changes
  // meanwhile wait for the next.
  if (relisting_) {
    relist_.start();
    return;
  }
  // The set is taken and emptied, so changes arriving during the listing wait for the next run;
  // only folders still shown are kept, each once.
  const QSet<QString> changed = std::exchange(changedFolders_, {});
  QStringList folders;
  for (const Column& column : columns_)
    if (changed.contains(column.model->folder()) && !folders.contains(column.model->folder()))
      folders << column.model->folder();
  // Nothing shown changed: only the layout is refreshed.
  if (folders.isEmpty()) {
    layoutColumns();
    return;
  }
  relisting_ = true;
  using Listings = std::vector<std::pair<QString, std::vector<pravella::FSEntry>>>;
  pravella::runAside<Listings>(
      this,
      [folders] {
        Listings listings;
        for (const QString& folder : folders) listings.emplace_back(folder, pravella::listVisibleEntries(folder));
        return listings;
      },
      [this](Listings listings) {
        // Cleared as the listings arrive, so a waiting relist can start.
        relisting_ = false;
        showRelisted(std::move(listings));
      });
}

void FSBrowser::showRelisted(std::vector<std::pair<QString, std::vector<pravella::FSEntry>>> listings) {
  for (auto& [folder, entries] : listings) {
    for (int c = 0; c < int(columns_.size()); ++c) {
      FSColumnModel* model = columns_[std::size_t(c)].model;
      if (model->folder() != folder) continue;
      QListView* view = columns_[std::size_t(c)].view;
      const QModelIndex current = view->currentIndex();
      // Only a current row that is also selected counts as chosen; its name is kept because rows
      // may shift.
      const bool chosen = current.isValid() && view->selectionModel()->isSelected(current);
      const QString name = chosen ? model->entry(current.row()).name : QString();
      const int scroll = view->verticalScrollBar()->value();
      // Holds off the currentChanged handler while the reload and reselection happen.
      const QScopedValueRollback<bool> guard(choosing_, true);
      // A folder removed and made again at its path lost its watch with the old folder: the new
      // one is watched from here on.
      if (!watcher_->directories().contains(model->folder()) && QFileInfo(model->folder()).isDir())
        watcher_->addPath(model->folder());
      model->reload(entries);
      if (chosen) {
        const int row = model->rowOf(name);
        // The chosen entry went away: the columns below it went with it.
        if (row >= 0)
          selectRow(c, row);
        else
          dropColumnsAfter(c);
      }
      // The scroll position lost with the reset is put back.
      view->verticalScrollBar()->setValue(scroll);
    }
  }
  layoutColumns();
}

// Creates the root column on first need; const because const getters call it.
void FSBrowser::ensureColumns(bool toStart) const {
  if (!columns_.empty()) return;
  // Listing is no change the browser's users can see: its readers may ask for it.
  auto* self = const_cast<FSBrowser*>(this);
  self->addColumn(QStringLiteral("/"));
  // Callers that set the path themselves pass false, so the start path is not chosen first for
  // nothing.
  if (toStart && !startPath_.isEmpty()) self->setPath(startPath_);
}

int FSBrowser::columnCount() const {
  ensureColumns(true);
  return int(columns_.size());
}

void FSBrowser::showEvent(QShowEvent* event) {
  ensureColumns(true);
  QScrollArea::showEvent(event);
}

FSColumnModel* FSBrowser::columnModel(int column) const {
  // columnCount makes the columns if there are none, so these never index an empty columns_.
  return column >= 0 && column < columnCount() ? columns_[std::size_t(column)].model : nullptr;
}

QListView* FSBrowser::columnView(int column) const {
  return column >= 0 && column < columnCount() ? columns_[std::size_t(column)].view : nullptr;
}

QString FSBrowser::pathToColumn(int column) const {
  // Column 0 and any out-of-range column both give "/".
  if (column <= 0 || column >= columnCount()) return QStringLiteral("/");
  return columns_[std::size_t(column)].model->folder();
}

int FSBrowser::columnOf(const QListView* view) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].view == view) return int(i);
  return -1;
}

void FSBrowser::addColumn(const QString& folder) {
  Column c;
  c.view = new QListView(strip_);
  // The model is a child of its view and goes when the view is deleted.
  c.model = new FSColumnModel(folder, c.view);
  c.view->setModel(c.model);
  c.view->setSelectionMode(QAbstractItemView::SingleSelection);
  c.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  c.view->setUniformItemSizes(true);  // one row height: a large folder lays out at once
  c.view->setIconSize(QSize(kIconSize, kIconSize));
  QListView* view = c.view;
  // The column is looked up at click time, because indexes change as columns drop.
  connect(view, &QListView::clicked, this, [this, view](const QModelIndex& index) {
    const int column = columnOf(view);
    if (column < 0) return;
    chooseRow(column, index.row());
    emit singleClicked();
  });
  connect(view, &QListView::doubleClicked, this, [this] { emit doubleClicked(); });
  // The arrow keys choose as a click does.
  connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, view](const QModelIndex& current) {
            // Choices made by code, and changes in a view without focus, are ignored.
            if (choosing_ || !current.isValid() || !view->hasFocus()) return;
            const int column = columnOf(view);
            if (column < 0) return;
            chooseRow(column, current.row());
            emit singleClicked();
          });
  layout_->addWidget(c.view);
  columns_.push_back(c);
  // Every column's folder is watched until dropColumnsAfter removes it.
  watcher_->addPath(folder);
  layoutColumns();
}

void FSBrowser::dropColumnsAfter(int column) {
  // Keeps columns 0 to column: with 4 columns, column 1 keeps two and removes 3 then 2.
  while (int(columns_.size()) > column + 1) {
    Column c = columns_.back();
    columns_.pop_back();
    watcher_->removePath(c.model->folder());
    layout_->removeWidget(c.view);
    // Later: the column may be the one whose click is being handled.
    c.view->hide();
    c.view->deleteLater();
  }
}

void FSBrowser::selectRow(int column, int row) {
  QListView* view = columnView(column);
  if (!view) return;
  const QModelIndex index = view->model()->index(row, 0);
  view->setCurrentIndex(index);
  view->scrollTo(index);
}

void FSBrowser::chooseRow(int column, int row) {
  FSColumnModel* model = columnModel(column);
  // A missing column or a row out of range does nothing.
  if (!model || row < 0 || row >= model->rowCount()) return;
  const QScopedValueRollback<bool> guard(choosing_, true);
  dropColumnsAfter(column);
  selectRow(column, row);
  const pravella::FSEntry& e = model->entry(row);
  if (e.isDirectory && e.isReadable) {
    // The root is not repeated: "/" and "usr" give "/usr", and "/usr" and "lib" give "/usr/lib".
    const QString base = model->folder() == QLatin1String("/") ? QString() : model->folder();
    addColumn(base + QLatin1Char('/') + e.name);
  }
  layoutColumns();
}

void FSBrowser::clickRow(int column, int row) {
  chooseRow(column, row);
  emit singleClicked();
}

QString FSBrowser::path() const {
  ensureColumns(true);
  // The rightmost column with a selected current row gives the path; with none, it is "/".
  for (int c = columnCount() - 1; c >= 0; --c) {
    const QListView* view = columns_[std::size_t(c)].view;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->selectionModel()->isSelected(current)) continue;
    const QString folder = columns_[std::size_t(c)].model->folder();
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') +
           columns_[std::size_t(c)].model->entry(current.row()).name;
  }
  return QStringLiteral("/");
}

bool FSBrowser::setPath(const QString& path) {
  ensureColumns(false);
  dropColumnsAfter(0);
  columns_[0].view->clearSelection();
  columns_[0].view->setCurrentIndex(QModelIndex());
  columns_[0].model->reload();
  // "/usr//lib/" gives the parts "usr" and "lib".
  const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    const int column = columnCount() - 1;
    FSColumnModel* model = columnModel(column);
    const int row = model->rowOf(parts[i]);
    // A part not found ends the walk with the columns chosen so far, and false is returned.
    if (row < 0) {
      layoutColumns();
      return false;
    }
    chooseRow(column, row);
    // A component that opened no column (a file, a package) ends the path.
    if (i + 1 < parts.size() && columnCount() - 1 == column) {
      layoutColumns();
      return false;
    }
  }
  layoutColumns();
  // True only when every part matched.
  return true;
}

// Like setPath with no parts: the root is reloaded and nothing in it is chosen.
void FSBrowser::loadColumnZero() {
  ensureColumns(false);
  dropColumnsAfter(0);
  columns_[0].view->setCurrentIndex(QModelIndex());
  columns_[0].model->reload();
  layoutColumns();
}

void FSBrowser::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layoutColumns();
}

void FSBrowser::layoutColumns() {
  // A third of the width each; the last columns in sight.
  const int width = std::max(60, viewport()->width() / kMaxVisibleColumns);
  const int height = viewport()->height();
  for (const Column& c : columns_) c.view->setFixedWidth(width - layout_->spacing());
  strip_->resize(width * int(columns_.size()), height);
  // Scrolled to the far right, so the deepest column is in sight.
  horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}
