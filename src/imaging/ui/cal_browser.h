#pragma once
// The image-folder browser of the segmentation drawer: columns over the file system from "/",
// hidden files left out, three columns in view. A dropped file shows its location. The path the
// user chose stays chosen while it is on disk, whatever the model does with its row.

#include <QColumnView>

class QFileSystemModel;
class QUrl;

class CalBrowser : public QColumnView {
 public:
  explicit CalBrowser(QWidget* parent = nullptr);
  QFileSystemModel* fileSystem() const { return model_; }
  // The chosen path while it is on disk, else the selected one, or "/" when nothing is selected.
  QString path() const;
  void setPath(const QString& path);
  // Shows the location of the first of dropped files; false when it is not a local file.
  bool dropFiles(const QList<QUrl>& urls);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void chooseAgain();

  QFileSystemModel* model_ = nullptr;
  QString chosen_;         // set by the user or setPath, never by the model moving the selection
  bool modelMoves_ = false;  // a row is being removed: the selection it moves is not the user's
  bool againQueued_ = false;
};
