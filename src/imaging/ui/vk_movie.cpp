#include "imaging/ui/vk_movie.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "editors/open_documents.h"
#include "editors/recovered_edits.h"
#include "editors/unsaved_work.h"
#include "editors/work_copy.h"
#include "graphics/picture.h"
#include "imaging/movie/movie_writer.h"
#include "imaging/ui/movie_view.h"
#include "imaging/ui/program_window_anchor.h"
#include "platform/console_log.h"
#include "platform/end_saves.h"
#include "platform/paths.h"
#include "platform/ui/window_placement.h"

namespace pravella::imaging {

namespace {

// The work the builder's copy in the recovery folder is of: its movie, whichever it is.
QString copyKey() { return QStringLiteral("movie"); }

}  // namespace

QPointer<vkMovie>& vkMovie_x() {
  static QPointer<vkMovie> builder;
  return builder;
}

vkMovie::vkMovie(QObject* parent) : QObject(parent) {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setWindowTitle(tr("Movie"));
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  movieView_ = new MovieView(window_);
  layout->addWidget(movieView_);
  window_->resize(320, 240 + MovieView::kControllerHeight);
  window_->installEventFilter(this);
  askSavePath = [this] { return runSavePanel(); };
  vkMovie_x() = this;
  // About two seconds after frames come or the movie is edited, they are kept in the recovery
  // folder as a movie, which a kill leaves to be offered at the next start.
  copy_ = std::make_unique<WorkCopy>(
      [this]() -> std::optional<WorkCopy::Taken> {
        if (!holdsUnsavedFrames()) return std::nullopt;
        if (copy_->holds(copyKey()) && copiedRevision_ == revision_) return std::nullopt;
        // The frames lie in files that never change; only their list is taken here.
        auto frames = std::make_shared<const movie::TakenMovie>(movie::takeMovie(*movie_, kJpegQuality));
        const QDate today = QDate::currentDate();
        return WorkCopy::Taken{
            copyKey(),
            paths::dayFolder(today.year(), today.month(), today.day()) + QStringLiteral("/Movie.mov"),
            QStringLiteral("mov"),
            QStringLiteral("the movie builder's frames"),
            [frames](const QString& path) {
              WriteResult written;
              written.ok = movie::writeJpegMovie(*frames, path, &written.error);
              return written;
            },
            [this, revision = revision_] {
              copiedRevision_ = revision;
              noteHeld();
            }};
      },
      this);
  connect(movieView_, &MovieView::edited, this, [this] { changed(); });
  work_ = std::make_unique<UnsavedWork>(UnsavedWork::View{
      QStringLiteral("the movie builder's frames"), [this] { return holdsUnsavedFrames(); },
      [this](SaveMoment moment) {
        if (moment == SaveMoment::ViewsClose) return true;
        // Quit asks as closing the window does; what is not saved there stays aside.
        if (moment == SaveMoment::Quit && saveAsMovie()) return true;
        return keepFramesAside(true);
      },
      // Before the end's saves, in case the end is cut short.
      [this] { return keepFramesAside(false); }});
}

vkMovie::~vkMovie() {
  work_.reset();
  noteViewHoldsNothing(this);
  if (window_) {
    window_->removeEventFilter(this);
    delete window_.data();
  }
}

bool vkMovie::openVkMovieWindow() {
  placeBesideMainWindow(window_, programWindowAnchor());
  window_->show();
  window_->raise();
  // A new movie each time; its frames are kept in a private temporary folder. Frames of the
  // movie before that were not saved stay in the recovery folder, offered at the next start.
  keepFramesAside(true);
  copy_->leave();
  storage_ = std::make_unique<QTemporaryDir>();
  stored_ = 0;
  movie_ = std::make_shared<movie::MovieDocument>();
  movieView_->setMovie(movie_);
  movieView_->setEditable(true);
  firstTime_ = true;
  noteHeld();
  return true;
}

bool vkMovie::pasteImage(const QImage& image, std::int64_t units) {
  if (!movie_ || !storage_ || !storage_->isValid() || image.isNull() || units < 1) return false;
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kJpegQuality);
  // A plot paints only what it draws; the rest is clear and shows white, as in picture files.
  if (!writer.write(flattenOnWhite(image))) return false;
  const QString file =
      storage_->filePath(QStringLiteral("frame%1.jpg").arg(++stored_, 6, 10, QLatin1Char('0')));
  if (!movie_->appendStill(jpeg, units, file)) return false;
  if (firstTime_) {
    // The window takes the size of the first frame since opening or saving, as much of it as
    // the screen shows, in the frame's proportions.
    const QSize size =
        pravella::pictureSizeOnScreen(window_, image.width(), image.height(), MovieView::kControllerHeight);
    pravella::requestGeometry(window_, QRect(pravella::requestedGeometry(window_).topLeft(), size));
    keepBesideMainWindowOnScreen(window_, programWindowAnchor());
    pravella::keepOnScreen(window_);
    firstTime_ = false;
  }
  movieView_->stepForward();
  changed();
  return true;
}

void vkMovie::changed() {
  ++revision_;
  copy_->changed(holdsUnsavedFrames());
  noteHeld();
}

void vkMovie::noteHeld() {
  // The end's last limit names the frames when the window is held with them unsaved.
  if (holdsUnsavedFrames())
    noteUnsavedView(this, QStringLiteral("the movie builder's frames"),
                    copy_->holds(copyKey()) && copiedRevision_ == revision_);
  else
    noteViewHoldsNothing(this);
}

bool vkMovie::saveMovie(const QString& path, QString* why) {
  if (!movie_ || movie_->isEmpty()) return false;
  movieView_->gotoBeginning();
  QString reason;
  if (!movie::writeJpegMovie(*movie_, path, kJpegQuality, &reason)) {
    // The reason names the file and says why ("Cannot save "…": File too large").
    showErrMessageToConsole((reason + "\n").toStdString());
    if (why) *why = reason;
    return false;
  }
  movie_->setEdited(false);
  firstTime_ = true;
  copy_->drop();
  noteHeld();
  return true;
}

bool vkMovie::holdsUnsavedFrames() const {
  return movie_ && !movie_->isEmpty() && (!firstTime_ || movie_->isEdited());
}

bool vkMovie::keepFramesAside(bool settled) {
  if (!holdsUnsavedFrames()) return true;
  // The copy taken at the last pause, or just before the end's saves, may hold them already.
  // Before the end's saves the window answers while they are written; once settled they are
  // written here, as the window closes.
  if (!copy_->keepNow(settled ? WorkCopy::Write::Here : WorkCopy::Write::Answering) || !copy_->holds(copyKey()))
    return false;
  if (!settled) return true;
  // The copy holds them now: closing the window asks no more, and frames that come later make
  // a copy of their own.
  const QString kept = copy_->copy();
  copy_->leave();
  movie_->setEdited(false);
  firstTime_ = true;
  noteHeld();
  showErrMessageToConsole(
      QStringLiteral("Pravella: the movie builder's frames not saved were kept in %1; the next start offers them.\n")
          .arg(kept)
          .toStdString());
  return true;
}

QString vkMovie::runSavePanel() {
  QFileDialog panel(window_, tr("Save Movie"));
  panel.setAcceptMode(QFileDialog::AcceptSave);
  panel.setWindowModality(Qt::WindowModal);
  if (panel.exec() != QDialog::Accepted) return {};
  return panel.selectedFiles().value(0);
}

bool vkMovie::saveAsMovie(QString* why) {
  const QString path = askSavePath ? askSavePath() : QString();
  if (path.isEmpty()) return false;
  return saveMovie(path, why);
}

void vkMovie::closeWindow() {
  if (window_) window_->close();
}

bool vkMovie::windowShouldClose() {
  // An end nobody watches asks nothing; frames the user does not save in the panel are not
  // dropped either: they go aside, offered at the next start.
  if (holdsUnsavedFrames() && (UnattendedSaves::active() || !saveAsMovie())) keepFramesAside(true);
  movieView_->stop();
  movieView_->setMovie(nullptr);
  // A copy being written reads the frames' files, which go with the storage.
  copy_->leave();
  movie_.reset();
  storage_.reset();
  firstTime_ = true;
  noteHeld();
  return true;
}

bool vkMovie::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && window_->isVisible()) {
    if (!windowShouldClose()) {
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void vkMovie::command(const QString& name, double value) {
  MovieView* v = movieView_;
  if (name == QLatin1String("gotoBeginning")) {
    v->gotoBeginning();
  } else if (name == QLatin1String("gotoEnd")) {
    v->gotoEnd();
  } else if (name == QLatin1String("start")) {
    v->play();
  } else if (name == QLatin1String("stop")) {
    v->stop();
  } else if (name == QLatin1String("stepBack")) {
    v->stepBackward();
  } else if (name == QLatin1String("stepForward")) {
    v->stepForward();
  } else if (name == QLatin1String("clear") || name == QLatin1String("delete")) {
    v->deleteSelection();
  } else if (name == QLatin1String("copy")) {
    v->copy();
  } else if (name == QLatin1String("cut")) {
    v->cut();
  } else if (name == QLatin1String("paste")) {
    v->paste();
  } else if (name == QLatin1String("selectAll")) {
    v->selectAll();
  } else if (name == QLatin1String("close")) {
    closeWindow();
  } else if (name == QLatin1String("setRate")) {
    v->setRate(value);
  } else if (name == QLatin1String("resizeWithMagnification")) {
    // However large or small the factor: at least a pixel each way, at most the screen, as
    // every size a program gives; both sides by one factor, so the movie keeps its proportions.
    if (value > 0 && v->movie() && !v->movie()->isEmpty()) {
      const QSize natural = v->movie()->naturalSize();
      pravella::resizePictureOnScreen(window_, natural.width() * value, natural.height() * value,
                                      MovieView::kControllerHeight);
    }
  } else if (name == QLatin1String("setLoopMode")) {
    v->setLoopMode(value >= 0 && value <= 2 ? static_cast<int>(value) : -1);
  } else if (name == QLatin1String("playsSelectionOnly")) {
    v->setPlaysSelectionOnly(value != 0);
  } else if (name == QLatin1String("setPlaysEveryFrame")) {
    v->setPlaysEveryFrame(value != 0);
  }
}

}  // namespace pravella::imaging
