#pragma once
// The movie builder: one window in which programs build a movie frame by frame from pictures
// (JPEG frames at 1/600 s), play and edit it, and save it as one QuickTime file. Closing it
// with frames not yet saved offers the save panel first. The builder is on the list of views
// holding unsaved work (editors/unsaved_work.h): about two seconds after frames come or the
// movie is edited they are copied into the recovery folder as a movie (editors/work_copy.h),
// which a kill leaves to be offered at the next start. Quit offers the panel as well, and
// frames the user did not save there (nor in the panel closing the window offers), or that a
// signal's end finds, stay in that copy, offered at the next start.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/movie/movie_document.h"

namespace pravella {
class UnsavedWork;
class WorkCopy;
}

namespace pravella::imaging {

class MovieView;

class vkMovie : public QObject {
  Q_OBJECT
 public:
  // The JPEG quality of the frames: 768 of 1024, the mapping of the picture files.
  static constexpr int kJpegQuality = 75;

  explicit vkMovie(QObject* parent = nullptr);
  ~vkMovie() override;

  QWidget* window() const { return window_; }
  MovieView* movieView() const { return movieView_; }
  movie::MovieDocument* movie() const { return movie_.get(); }
  // True while the movie holds nothing unsaved.
  bool firstTime() const { return firstTime_; }

  // Shows the window beside the main window with a new, empty movie.
  bool openVkMovieWindow();
  // Appends the picture as a frame of `units` (1/600 s); false when no movie is open.
  bool pasteImage(const QImage& image, std::int64_t units);
  // False when writing fails, with the reason (naming the file) in `why`.
  bool saveMovie(const QString& path, QString* why = nullptr);
  // The save panel, then saveMovie; false when cancelled (`why` left empty) or when writing
  // fails.
  bool saveAsMovie(QString* why = nullptr);
  void closeWindow();
  bool windowShouldClose();
  // Frames not saved yet.
  bool holdsUnsavedFrames() const;
  // Those frames into the recovery folder as a movie; false when no folder took them.
  // `settled`: the copy is what keeps them from now on (closing asks no more), as the console
  // says.
  bool keepFramesAside(bool settled);
  // The movie_ commands by name (see moviebuilder::command).
  void command(const QString& name, double value);

  // Where the save panel asks for a file; empty when cancelled. Tests replace it.
  std::function<QString()> askSavePath;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString runSavePanel();

  QPointer<QWidget> window_;
  MovieView* movieView_ = nullptr;
  std::shared_ptr<movie::MovieDocument> movie_;
  std::unique_ptr<QTemporaryDir> storage_;
  int stored_ = 0;
  bool firstTime_ = true;

  // After every change of the frames.
  void changed();
  // Tells the end's last limit whether frames are held unsaved (platform/end_saves.h).
  void noteHeld();
  quint64 revision_ = 0;        // changes counted
  quint64 copiedRevision_ = 0;  // what the copy holds
  std::unique_ptr<WorkCopy> copy_;
  std::unique_ptr<UnsavedWork> work_;
};

// The one builder.
QPointer<vkMovie>& vkMovie_x();

}  // namespace pravella::imaging
