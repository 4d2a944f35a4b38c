/*
 * Connects motion-analyser movie windows to the programs that drive them. Each controller owns a
 * top-level window holding a movie view and registers a MovieWindowAdapter in the movie window
 * list. Programs call that adapter from their worker thread, and it carries each request over to
 * the window's thread and waits for the answer. showMovie reuses the window already listed under a
 * title, or makes a new one, which then becomes movieWindowID(). A window keeps the movie's
 * proportions when resized by hand, and it leaves the list when it closes or when its controller
 * is destroyed.
 */
#include "imaging/ui/cal_motion_analyzer.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <QResizeEvent>
#include <QThread>
#include <QVBoxLayout>

#include <type_traits>

#include "imaging/ui/movie_view.h"
#include "imaging/ui/program_window_anchor.h"
#include "platform/paths.h"
#include "platform/ui/window_placement.h"

namespace pravella::imaging {

using motion::MovieEdit;
using motion::MovieTime;
using motion::MovieTransport;

namespace {

// The title bar that programs count in a window's frame.
constexpr int kTitleBar = 22;

// Runs `f` on the controller's thread and returns its answer; programs ask from their worker
// thread and wait. A window that has gone answers the default.
template <class F>
auto onWindowThread(const QPointer<CalMotionAnalyzer>& c, F f) {
  using R = std::invoke_result_t<F, CalMotionAnalyzer*>;
  // f is captured by reference. This holds because run is always called before onWindowThread
  // returns, either inline or through a blocking call.
  auto run = [c, &f]() -> R {
    if constexpr (std::is_void_v<R>) {
      if (c) f(c.data());
    } else {
      if (!c) return R{};
      return f(c.data());
    }
  };
  // On the controller's own thread, or with no controller, run is called inline, because a
  // blocking queued call to one's own thread would wait forever. A controller that has gone makes
  // run answer R{} or do nothing.
  if (!c || QThread::currentThread() == c->thread()) return run();
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(c.data(), run, Qt::BlockingQueuedConnection);
  } else {
    // result is written on the window thread while this thread is blocked, so capturing it by
    // reference is sound. It stays R{} if the controller goes before the call runs.
    R result{};
    QMetaObject::invokeMethod(
        c.data(), [&] { result = run(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Movie units are counted in movie::kMovieTimeScale, so the value passes through unchanged with
// that scale.
MovieTime unitsToTime(std::int64_t units) { return {units, movie::kMovieTimeScale, 0}; }

// The MovieWindow that the list holds for one controller. It keeps only a QPointer back to it, so
// a handle that outlives its window answers empty times, sizes and frames instead of touching
// freed widgets.
class MovieWindowAdapter : public motion::MovieWindow {
 public:
  explicit MovieWindowAdapter(CalMotionAnalyzer* c) : c_(c) {}
  CalMotionAnalyzer* controller() const { return c_.data(); }

  void transport(MovieTransport what) override {
    onWindowThread(c_, [what](CalMotionAnalyzer* c) {
      MovieView* v = c->movieView();
      switch (what) {
        case MovieTransport::GotoBeginning:
          v->gotoBeginning();
          break;
        case MovieTransport::GotoEnd:
          v->gotoEnd();
          break;
        case MovieTransport::Play:
          v->play();
          break;
        case MovieTransport::Stop:
          v->stop();
          break;
        case MovieTransport::StepForward:
          v->stepForward();
          break;
        case MovieTransport::StepBackward:
          v->stepBackward();
          break;
      }
    });
  }
  void edit(MovieEdit what) override {
    onWindowThread(c_, [what](CalMotionAnalyzer* c) {
      MovieView* v = c->movieView();
      switch (what) {
        case MovieEdit::Copy:
          v->copy();
          break;
        case MovieEdit::Cut:
          v->cut();
          break;
        case MovieEdit::Paste:
          v->paste();
          break;
        case MovieEdit::Delete:
          v->deleteSelection();
          break;
        case MovieEdit::SelectAll:
          v->selectAll();
          break;
        case MovieEdit::SelectNone:
          v->selectNone();
          break;
      }
    });
  }
  MovieTime currentTime() override {
    return onWindowThread(c_, [](CalMotionAnalyzer* c) {
      auto* m = c->movieView()->movie();
      return unitsToTime(m ? m->currentTime() : 0);
    });
  }
  void setCurrentTime(MovieTime time) override {
    onWindowThread(c_, [time](CalMotionAnalyzer* c) {
      // A time with a non-positive scale is ignored. Any other time is converted into movie units
      // before the view seeks.
      if (time.scale > 0) c->movieView()->setCurrentTime(movie::toMovieUnits(time.value, time.scale));
    });
  }
  MovieTime duration() override {
    return onWindowThread(c_, [](CalMotionAnalyzer* c) {
      auto* m = c->movieView()->movie();
      return unitsToTime(m ? m->duration() : 0);
    });
  }
  QSize naturalSize() override {
    return onWindowThread(c_, [](CalMotionAnalyzer* c) {
      auto* m = c->movieView()->movie();
      return m ? m->naturalSize() : QSize(0, 0);
    });
  }
  QSize windowFrameSize() override {
    return onWindowThread(c_, [](CalMotionAnalyzer* c) { return c->windowFrameSize(); });
  }
  bool frameAt(MovieTime time, QImage* frame) override {
    // Bad times are refused before crossing threads. false also comes back when there is no movie
    // or the frame read is null.
    if (time.scale <= 0 || time.value < 0) return false;
    *frame = onWindowThread(c_, [time](CalMotionAnalyzer* c) {
      auto* m = c->movieView()->movie();
      return m ? m->frameAt(movie::toMovieUnits(time.value, time.scale)) : QImage();
    });
    return !frame->isNull();
  }
  void closeWindow() override {
    onWindowThread(c_, [](CalMotionAnalyzer* c) {
      if (c->window()) c->window()->close();
    });
  }

 private:
  QPointer<CalMotionAnalyzer> c_;
};

}  // namespace

// Each constructor overwrites it, so it names the controller made last; showMovie reads it
// straight after `new`.
QPointer<CalMotionAnalyzer>& movieWindowID() {
  static QPointer<CalMotionAnalyzer> id;
  return id;
}

CalMotionAnalyzer* controllerOf(const motion::MovieWindowHandle& handle) {
  // nullptr for an empty handle or for a MovieWindow that is not this adapter.
  auto* adapter = dynamic_cast<MovieWindowAdapter*>(handle.get());
  return adapter ? adapter->controller() : nullptr;
}

CalMotionAnalyzer::CalMotionAnalyzer() {
  window_ = new QWidget(nullptr, Qt::Window);
  // With WA_DeleteOnClose and the controller parented to the window, closing deletes both, so the
  // destructor below runs however the window goes.
  window_->setAttribute(Qt::WA_DeleteOnClose);
  setParent(window_);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  movieView_ = new MovieView(window_);
  layout->addWidget(movieView_);
  connect(movieView_, &MovieView::movieDropped, this, [this] {
    fitToMovie();
    movieView_->setEditable(true);
  });
  window_->installEventFilter(this);
  // The handle is made last, once the view it forwards to exists.
  handle_ = std::make_shared<MovieWindowAdapter>(this);
  movieWindowID() = this;
}

CalMotionAnalyzer::~CalMotionAnalyzer() {
  // Playback stops before the view goes, so no frame arrives for a deleted window.
  movieView_->stop();
  // However the window went, its title must not find it again.
  if (motion::movieWindowList().contains(handle_))
    motion::deleteMovieWindowListForKey(motion::findTitleFromMovieWindowList(handle_));
}

QSize CalMotionAnalyzer::windowFrameSize() const {
  if (!window_) return {};
  // The size last given, which the window system may not have shown yet.
  const QSize size = pravella::requestedGeometry(window_).size();
  // For example, a requested 640×480 content answers 640×502.
  return {size.width(), size.height() + kTitleBar};
}

void CalMotionAnalyzer::fitToMovie() {
  // The movie at its natural size, or as much of it as the screen shows in its proportions.
  const QSize natural = movieView_->movieSizeWithBar() - QSize(0, MovieView::kControllerHeight);
  // At least 1×1, so the width that eventFilter divides by is never zero.
  aspect_ = natural.expandedTo(QSize(1, 1));
  const QSize content =
      pravella::pictureSizeOnScreen(window_, natural.width(), natural.height(), MovieView::kControllerHeight);
  // Marks the resize as this code's own, so that the filter does not reshape it to the aspect
  // ratio.
  resizing_ = true;
  pravella::requestGeometry(window_, QRect(pravella::requestedGeometry(window_).topLeft(), content));
  resizing_ = false;
  // A larger movie must not push the window's right part off the screen.
  keepBesideMainWindowOnScreen(window_, programWindowAnchor());
  pravella::keepOnScreen(window_);
}

void CalMotionAnalyzer::setMovieToMovieWindow(std::shared_ptr<movie::MovieDocument> movie,
                                              const QString& title) {
  movieView_->setMovie(std::move(movie));
  fitToMovie();
  // Only a new window is placed beside the main window; setMovieToMovieWindowNoTitle keeps where
  // the user put it.
  placeBesideMainWindow(window_, programWindowAnchor());
  window_->setWindowTitle(title);
  window_->show();
  window_->raise();
  movieView_->setEditable(true);
}

void CalMotionAnalyzer::setMovieToMovieWindowNoTitle(std::shared_ptr<movie::MovieDocument> movie) {
  movieView_->setMovie(std::move(movie));
  fitToMovie();
  window_->show();
  window_->raise();
  movieView_->setEditable(true);
}

// Always answers true, so closing goes ahead after the entry for this window, if any, is removed
// from the list.
bool CalMotionAnalyzer::windowShouldClose() {
  if (motion::movieWindowList().contains(handle_))
    motion::deleteMovieWindowListForKey(motion::findTitleFromMovieWindowList(handle_));
  return true;
}

void CalMotionAnalyzer::closeMovieWindow() {
  // The Close event then calls windowShouldClose again; the contains check makes that second call
  // do nothing.
  windowShouldClose();
  if (window_) window_->close();
}

bool CalMotionAnalyzer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::Close) {
      movieView_->stop();
      windowShouldClose();
    }
    // A resize by hand keeps the movie's proportions (the controller bar below keeps its height).
    if (event->type() == QEvent::Resize && event->spontaneous() && !resizing_ && !aspect_.isEmpty() &&
        !pravella::answersRequest(window_, static_cast<QResizeEvent*>(event)->size())) {
      // Height follows width. With aspect 320×240 and width 640, wanted is 480 plus the controller
      // bar's height.
      const int wanted =
          static_cast<int>(window_->width() * static_cast<double>(aspect_.height()) / aspect_.width() + 0.5) +
          MovieView::kControllerHeight;
      // A difference of one pixel is left alone, so rounding cannot start a chain of resizes.
      if (std::abs(wanted - window_->height()) > 1) {
        resizing_ = true;
        window_->resize(window_->width(), wanted);
        resizing_ = false;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

namespace {

bool showMovie(std::shared_ptr<movie::MovieDocument> shared, const QString& title) {
  if (!shared) return false;
  // A title already listed gets the new movie in its existing window.
  if (CalMotionAnalyzer* found = controllerOf(motion::findWindowFromMovieWindowList(title))) {
    found->setMovieToMovieWindowNoTitle(shared);
    return true;
  }
  // The pointer is discarded; the constructor stored the controller in movieWindowID(), which is
  // read back next.
  new CalMotionAnalyzer;  // lives as a child of its window
  CalMotionAnalyzer* created = movieWindowID().data();
  created->setMovieToMovieWindow(shared, title);
  // Listed under the title so the built-ins and later showMovie calls find this window.
  motion::addWindowToMovieWindowList(title, created->handle());
  return true;
}

}  // namespace

bool showOpenedMovie(std::shared_ptr<movie::MovieDocument> movie, const QString& title) {
  return showMovie(std::move(movie), title);
}

bool openNulMovieWindow() {
  return showMovie(movie::MovieDocument::fromPictureFile(paths::resource(QStringLiteral("pvIcon128.png")),
                                                         movie::kMovieTimeScale),
                   QStringLiteral("_Movie_"));
}

}  // namespace pravella::imaging
