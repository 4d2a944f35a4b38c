#include "imaging/ui/cal_browser.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

CalBrowser::CalBrowser(QWidget* parent) : QColumnView(parent) {
  setObjectName(QStringLiteral("fBrowser"));
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);  // no hidden files
  model_->setRootPath(QStringLiteral("/"));
  // A listing the model's reader took before a file was made can arrive after the file was chosen
  // and remove its row; the selection then moves to a neighbour the user never chose. Connected
  // before the view's own selection model, so the move is known to be the model's.
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { modelMoves_ = true; });
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
    modelMoves_ = false;
    chooseAgain();
  });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { chooseAgain(); });
  setModel(model_);
  setRootIndex(model_->index(QStringLiteral("/")));
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
    if (!modelMoves_) chosen_ = now.isValid() ? model_->filePath(now) : QString();
  });
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  viewport()->setAcceptDrops(true);
}

QString CalBrowser::path() const {
  if (!chosen_.isEmpty() && QFileInfo::exists(chosen_)) return chosen_;
  const QModelIndex index = currentIndex();
  return index.isValid() ? model_->filePath(index) : QStringLiteral("/");
}

void CalBrowser::chooseAgain() {
  // Later, not inside the model's own change: the model adds the row again for index().
  if (againQueued_) return;
  againQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    againQueued_ = false;
    if (chosen_.isEmpty() || !QFileInfo::exists(chosen_)) return;
    if (currentIndex().isValid() && model_->filePath(currentIndex()) == chosen_) return;
    const QModelIndex index = model_->index(chosen_);
    if (index.isValid()) setCurrentIndex(index);
  });
}

void CalBrowser::setPath(const QString& path) {
  const QModelIndex index = model_->index(path);
  if (!index.isValid()) return;
  setCurrentIndex(index);
}

void CalBrowser::resizeEvent(QResizeEvent* event) {
  QColumnView::resizeEvent(event);
  // Three columns in view.
  const int third = std::max(80, viewport()->width() / 3);
  setColumnWidths({third, third, third, third});
}

bool CalBrowser::viewportEvent(QEvent* event) {
  // Files dropped anywhere on the columns come here, not to the column under the cursor.
  switch (event->type()) {
    case QEvent::DragEnter:
      dragEnterEvent(static_cast<QDragEnterEvent*>(event));
      return true;
    case QEvent::DragMove:
      dragMoveEvent(static_cast<QDragMoveEvent*>(event));
      return true;
    case QEvent::Drop:
      dropEvent(static_cast<QDropEvent*>(event));
      return true;
    default:
      return QColumnView::viewportEvent(event);
  }
}

void CalBrowser::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    QColumnView::dragEnterEvent(event);
}

void CalBrowser::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    QColumnView::dragMoveEvent(event);
}

void CalBrowser::dropEvent(QDropEvent* event) {
  if (!dropFiles(event->mimeData()->urls())) return QColumnView::dropEvent(event);
  event->acceptProposedAction();
}

bool CalBrowser::dropFiles(const QList<QUrl>& urls) {
  if (urls.isEmpty() || !urls.first().isLocalFile()) return false;
  setPath(urls.first().toLocalFile());
  return true;
}
