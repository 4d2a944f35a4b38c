/*
 * Builds the motion-analysis window and drives its two timed runs: building a background from
 * sampled frames, and tracking an object frame by frame into a text log. The constructor creates a
 * top-level window that owns this object, lays out the movie view, the image view, three sliders
 * with read-only mirror fields, the buttons, the result text and the progress bar, and connects
 * them to the actions. Both runs use one zero-interval timer: each tick does one background sample
 * or one tracking step, chosen by mode_, until finish or stopRun returns to idle. While a mouse
 * button is held in the window the ticks do nothing, and a hold of more than a second stops the
 * run. A single window is kept through movieImageWindowID: the constructor sets it, a Close event
 * clears it, and the two free functions at the end create the window when needed before loading a
 * movie into it.
 */
#include "imaging/ui/cal_motion_analyser_image_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "editors/ui/guarded_text_edit.h"
#include "imaging/ui/movie_view.h"
#include "imaging/ui/program_window_anchor.h"
#include "imaging/ui/sub_window.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/ui/sound_player.h"
#include "platform/ui/window_placement.h"

namespace pravella::imaging {

using namespace motion;

namespace {

// The progress bar is redrawn at most every 31 ticks of 1/60 s.
constexpr qint64 kBarIntervalMs = 31 * 1000 / 60;
// A held mouse button stops a run after one second.
constexpr qint64 kHoldToStopMs = 1000;

QSlider* slider(int lo, int hi, int value, QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

// The field is read-only because it only mirrors a slider; the constructor's connections rewrite
// its text on every slider change.
QLineEdit* mirror(int value, QWidget* parent) {
  auto* field = new QLineEdit(QString::number(value), parent);
  field->setReadOnly(true);
  field->setMaximumWidth(60);
  return field;
}

}  // namespace

// The QPointer turns null when the window object is destroyed, and the Close handling also clears
// it, so a null value means a new window must be built.
QPointer<CalMotionAnalyserImageWindow>& movieImageWindowID() {
  static QPointer<CalMotionAnalyserImageWindow> id;
  return id;
}

// The window gets WA_DeleteOnClose and becomes this object's parent, so closing the window deletes
// this object too.
CalMotionAnalyserImageWindow::CalMotionAnalyserImageWindow() {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setAttribute(Qt::WA_DeleteOnClose);
  window_->setWindowTitle(tr("Motion Analyser"));
  setParent(window_);

  movieView_ = new MovieView(window_);
  movieView_->setMinimumSize(240, 180 + MovieView::kControllerHeight);
  movieFileName_ = new QLineEdit(window_);
  movieFileName_->setReadOnly(true);
  imageView_ = new SubWindowImageView(window_);
  imageView_->setMinimumSize(240, 180);
  // The interval runs from 1 s: an interval of 0 would sample without end.
  samplingInterval_ = slider(1, 60, 1, window_);
  objectSHvalSlider_ = slider(0, 255, 30, window_);
  objectMaxLengthSlider_ = slider(1, 1000, 100, window_);
  objectSHval_ = mirror(objectSHvalSlider_->value(), window_);
  objectMaxLengthVal_ = mirror(objectMaxLengthSlider_->value(), window_);
  auto* interval = mirror(samplingInterval_->value(), window_);
  resultTextView_ = new pravella::GuardedPlainTextEdit(window_);
  resultTextView_->setObjectName(QStringLiteral("resultTextView"));
  pbar_ = new QProgressBar(window_);
  // A range of 0 to 1 at value 0 shows an empty bar until a run sets a real maximum.
  pbar_->setRange(0, 1);
  pbar_->setValue(0);

  auto* background = new QPushButton(tr("Make Background"), window_);
  auto* difference = new QPushButton(tr("Difference"), window_);
  auto* nearest = new QPushButton(tr("Track (Nearest)"), window_);
  auto* largest = new QPushButton(tr("Track (Largest)"), window_);
  auto* clear = new QPushButton(tr("Clear"), window_);
  auto* save = new QPushButton(tr("Save Result"), window_);
  connect(background, &QPushButton::clicked, this, &CalMotionAnalyserImageWindow::makeBackgroundImage);
  connect(difference, &QPushButton::clicked, this,
          &CalMotionAnalyserImageWindow::captureMovieImageAndDispToImageView);
  connect(nearest, &QPushButton::clicked, this, &CalMotionAnalyserImageWindow::doTrackingByMostNearPosition);
  connect(largest, &QPushButton::clicked, this, &CalMotionAnalyserImageWindow::doTrackingByOldMethod);
  connect(clear, &QPushButton::clicked, this, &CalMotionAnalyserImageWindow::doClearText);
  connect(save, &QPushButton::clicked, this, &CalMotionAnalyserImageWindow::doSaveResult);
  connect(samplingInterval_, &QSlider::valueChanged, interval,
          [interval](int v) { interval->setText(QString::number(v)); });
  // Outside a run a threshold change re-detects on the current frame at once; during a run the
  // next step picks up the new value anyway, because detect reads the mirror field.
  connect(objectSHvalSlider_, &QSlider::valueChanged, this, [this](int v) {
    objectSHval_->setText(QString::number(v));
    if (!isRunning()) getCurrentObjectPosition();
  });
  connect(objectMaxLengthSlider_, &QSlider::valueChanged, this, [this](int v) {
    objectMaxLengthVal_->setText(QString::number(v));
    if (!isRunning()) getCurrentObjectPosition();
  });
  // A dropped movie shows only its file name and is rewound to time 0.
  connect(movieView_, &MovieView::movieDropped, this, [this](const QString& path) {
    movieFileName_->setText(QFileInfo(path).fileName());
    movieView_->setEditable(true);
    movieView_->setCurrentTime(0);
  });

  auto* controls = new QFormLayout;
  auto row = [&](QSlider* s, QLineEdit* field) {
    auto* h = new QHBoxLayout;
    h->addWidget(s, 1);
    h->addWidget(field);
    return h;
  };
  controls->addRow(tr("Sampling interval (s)"), row(samplingInterval_, interval));
  controls->addRow(tr("Threshold"), row(objectSHvalSlider_, objectSHval_));
  controls->addRow(tr("Largest extent"), row(objectMaxLengthSlider_, objectMaxLengthVal_));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {background, difference, nearest, largest, clear, save}) buttons->addWidget(b);

  auto* left = new QVBoxLayout;
  left->addWidget(movieView_, 1);
  left->addWidget(movieFileName_);
  auto* right = new QVBoxLayout;
  right->addWidget(imageView_, 1);
  right->addLayout(controls);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right, 1);
  auto* all = new QVBoxLayout(window_);
  all->addLayout(top, 1);
  all->addLayout(buttons);
  all->addWidget(resultTextView_, 1);
  all->addWidget(pbar_);

  // With interval 0 the timer fires whenever the event loop is idle, so a run moves forward one
  // step per pass and the window stays responsive.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &CalMotionAnalyserImageWindow::tick);
  window_->installEventFilter(this);
  movieView_->installEventFilter(this);
  // A press anywhere in the window (on any of its widgets) counts for stopping a run.
  qApp->installEventFilter(this);
  nowDateTime_ = QStringLiteral("???");
  nowDateTime_ = nowDateTimeString();
  movieImageWindowID() = this;
}

// The application-wide filter is removed first, so no later event reaches an object that is being
// destroyed.
CalMotionAnalyserImageWindow::~CalMotionAnalyserImageWindow() {
  qApp->removeEventFilter(this);
  timer_.stop();
}

movie::MovieDocument* CalMotionAnalyserImageWindow::movie() const { return movieView_->movie(); }

void CalMotionAnalyserImageWindow::setMovieToMovieImageWindow(std::shared_ptr<movie::MovieDocument> movie,
                                                              const QString& fileName) {
  movieFileName_->setText(fileName);
  movieView_->setMovie(std::move(movie));
  movieView_->setEditable(true);
  movieView_->setCurrentTime(0);
}

// Draws at most once per kBarIntervalMs, which is 516 ms in integer arithmetic. A maximum of 0
// resets the bar to 0 of 1 and invalidates the clock, so the next real call draws at once. Values
// are clamped to 0 through INT_MAX, so a negative value shows as 0.
void CalMotionAnalyserImageWindow::progressBar(double maximum, double now) {
  auto clampInt = [](double v) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
  };
  if (maximum == 0) {
    pbar_->setMaximum(1);
    pbar_->setValue(0);
    barClock_.invalidate();
    return;
  }
  pbar_->setMinimum(0);
  if (barClock_.isValid() && barClock_.elapsed() < kBarIntervalMs) return;
  barClock_.start();
  pbar_->setMaximum(clampInt(maximum));
  pbar_->setValue(clampInt(now));
}

// Does nothing while a run is going or when there is no movie or it is empty. The sample times
// come from the duration, the time scale, the interval slider in seconds and the selection.
void CalMotionAnalyserImageWindow::makeBackgroundImage() {
  movie::MovieDocument* m = movie();
  if (isRunning() || !m || m->isEmpty()) return;
  samples_ = backgroundSampleTimes(m->duration(), movie::kMovieTimeScale, samplingInterval_->value(),
                                   m->selectionStart(), m->selectionDuration());
  nextSample_ = 0;
  accumulator_ = std::make_unique<BackgroundAccumulator>();
  mode_ = Mode::Background;
  barClock_.invalidate();
  timer_.start();
}

// When the samples run out, or the movie is gone, the background is stored only if at least one
// frame was added. It is then shown and copied to the clipboard. Either way the run ends.
void CalMotionAnalyserImageWindow::backgroundStep() {
  movie::MovieDocument* m = movie();
  if (!m || nextSample_ >= samples_.size()) {
    if (accumulator_ && accumulator_->count() > 0) {
      backGroundData() = accumulator_->result();
      const QImage shown = backgroundImage(backGroundData());
      imageView_->setImage(shown);
      QApplication::clipboard()->setImage(shown);
    }
    accumulator_.reset();
    timer_.stop();
    mode_ = Mode::Idle;
    progressBar(0, 0);
    playFeedbackSound(QStringLiteral("Purr"));
    emit runEnded();
    return;
  }
  const std::int64_t t = samples_[nextSample_++];
  const QImage frame = m->frameAt(t);
  // The index has already moved past this sample, so a null frame is skipped and never retried,
  // and the bar is not advanced for it.
  if (frame.isNull()) return;
  // Progress is measured against the last sample time: with samples 10, 20 and 30, a time of 20
  // shows 20 of 30.
  progressBar(static_cast<double>(samples_.back()), static_cast<double>(t));
  accumulator_->add(frame);
}

void CalMotionAnalyserImageWindow::captureMovieImageAndDispToImageView() {
  movie::MovieDocument* m = movie();
  if (!m) return;
  const QImage difference = differenceImage(m->currentFrame(), backGroundData());
  if (!difference.isNull()) imageView_->setImage(difference);
}

// The threshold is read from the mirror field's text, and a null previous passes 0, 0. A result
// that is not comparable only repaints the movie. A failure goes to the console, and the image
// view is not changed.
void CalMotionAnalyserImageWindow::detect(ChoiceRule rule, double* previous) {
  movie::MovieDocument* m = movie();
  if (!m) return;
  const Background& background = backGroundData();
  const Detection d = detector_.detect(m->currentFrame(), background, objectSHval_->text().toDouble(),
                                       objectMaxLengthSlider_->value(), rule, previous ? previous[0] : 0,
                                       previous ? previous[1] : 0);
  if (!d.comparable) {
    movieView_->update();
    return;
  }
  if (d.failure) {
    // The window runs no program: its messages go to the console log only.
    showErrMessageToConsole(std::string(d.failure) + "\n");
    return;
  }
  if (d.chosen) {
    const double seconds = static_cast<double>(m->currentTime()) / movie::kMovieTimeScale;
    // The vertical value is flipped against the background height: with a height of 480 and r of
    // 100 the line records 380. The time is the movie time divided by kMovieTimeScale.
    resultTextView_->insertPlainText(resultLine(seconds, d.x, background.height - d.r, d.n));
    // Only Nearest tracking passes previous, so only that rule carries the last position on to the
    // next frame.
    if (previous) {
      previous[0] = d.x;
      previous[1] = d.r;
    }
  }
  imageView_->setImage(d.display);
  movieView_->update();
}

void CalMotionAnalyserImageWindow::getCurrentObjectPosition() { detect(ChoiceRule::Largest, nullptr); }

void CalMotionAnalyserImageWindow::getCurrentObjectPositionUsingMostNearPosition(double* previous) {
  detect(ChoiceRule::Nearest, previous);
}

void CalMotionAnalyserImageWindow::doTrackingByMostNearPosition() { startTracking(ChoiceRule::Nearest); }
void CalMotionAnalyserImageWindow::doTrackingByOldMethod() { startTracking(ChoiceRule::Largest); }

// Clears the log and takes a new timestamp for the result file name. It resets the previous
// position to 0, 0 and runs over the selection, or over the whole movie when there is no
// selection. Invalidating pressed_ makes sure a press from before the start does not pause the new
// run.
void CalMotionAnalyserImageWindow::startTracking(ChoiceRule rule) {
  movie::MovieDocument* m = movie();
  if (isRunning() || !m || m->isEmpty()) return;
  resultTextView_->clear();
  nowDateTime_ = nowDateTimeString();
  previous_[0] = previous_[1] = 0;
  rule_ = rule;
  if (m->selectionDuration() > 0) {
    runStart_ = m->selectionStart();
    runEnd_ = m->selectionStart() + m->selectionDuration();
  } else {
    runStart_ = 0;
    runEnd_ = m->duration();
  }
  movieView_->stop();
  movieView_->setCurrentTime(runStart_);
  mode_ = Mode::Tracking;
  barClock_.invalidate();
  pressed_.invalidate();
  timer_.start();
}

void CalMotionAnalyserImageWindow::trackingStep() {
  movie::MovieDocument* m = movie();
  // Returning finish(true) is allowed because finish returns void; it ends the run once the
  // current time reaches runEnd_.
  if (!m || m->currentTime() >= runEnd_) return finish(true);
  progressBar(static_cast<double>(runEnd_ - runStart_), static_cast<double>(m->currentTime() - runStart_));
  detect(rule_, rule_ == ChoiceRule::Nearest ? previous_ : nullptr);
  const std::int64_t before = m->currentTime();
  movieView_->stepForward();
  // If stepping did not move the time forward, the last frame has been reached; without this check
  // the run would repeat that frame forever.
  if (m->currentTime() <= before) finish(true);
}

bool CalMotionAnalyserImageWindow::mouseHeldTooLong() {
  return pressed_.isValid() && pressed_.elapsed() > kHoldToStopMs;
}

// A held button only pauses the run: when it is released, the next tick carries on where it
// stopped.
void CalMotionAnalyserImageWindow::tick() {
  if (pressed_.isValid()) {
    // While the button is held the run waits; held too long, it stops.
    if (mouseHeldTooLong()) stopRun();
    return;
  }
  if (mode_ == Mode::Background) {
    backgroundStep();
  } else if (mode_ == Mode::Tracking) {
    trackingStep();
  } else {
    timer_.stop();
  }
}

void CalMotionAnalyserImageWindow::finish(bool reachedEnd) {
  const bool tracking = mode_ == Mode::Tracking;
  timer_.stop();
  mode_ = Mode::Idle;
  progressBar(0, 0);
  // Only a tracking run that reached its end plays Purr here. A finished background run plays its
  // own Purr in backgroundStep, and stopRun plays Basso.
  if (tracking && reachedEnd) playFeedbackSound(QStringLiteral("Purr"));
  emit runEnded();
}

void CalMotionAnalyserImageWindow::stopRun() {
  if (!isRunning()) return;
  // Dropping the accumulator discards a half-built background, so the stored backGroundData stays
  // as it was.
  accumulator_.reset();
  finish(false);
  playFeedbackSound(QStringLiteral("Basso"));
}

void CalMotionAnalyserImageWindow::doClearText() { resultTextView_->clear(); }

void CalMotionAnalyserImageWindow::doSaveResult() {
  // The path is built from nowDateTime_, which was set when the last tracking run started, or when
  // the window was built if no run has started.
  const QString path = resultFilePath(nowDateTime_);
  const QString failure = saveResultText(resultTextView_->toPlainText(), path);
  if (!failure.isEmpty()) {
    showErrMessageToConsole(("Can not save the result " + path + ": " + failure + "\n").toStdString());
    playFeedbackSound(QStringLiteral("Basso"));
    return;
  }
  playFeedbackSound(QStringLiteral("Tink"));
}

void CalMotionAnalyserImageWindow::closeMovieWindow() {
  if (window_) window_->close();
}

bool CalMotionAnalyserImageWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && window_ && widget->window() == window_) {
      // Only the first press starts the clock, so extra presses during a hold do not restart the
      // one-second limit.
      if (type == QEvent::MouseButtonPress && !pressed_.isValid()) pressed_.start();
      if (type == QEvent::MouseButtonRelease) pressed_.invalidate();
    }
  }
  if (watched == window_ && type == QEvent::Close) {
    timer_.stop();
    mode_ = Mode::Idle;
    // Clearing the pointer makes the next open build a new window instead of using the one being
    // deleted.
    movieImageWindowID() = nullptr;
  }
  if (watched == movieView_ && type == QEvent::KeyPress && movie()) {
    // Arrows step the movie and detect at once: left and right a frame, up and down a second.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
      if (key == Qt::Key_Left) movieView_->stepBackward();
      if (key == Qt::Key_Right) movieView_->stepForward();
      if (key == Qt::Key_Up) movieView_->setCurrentTime(movie()->currentTime() + movie::kMovieTimeScale);
      if (key == Qt::Key_Down) movieView_->setCurrentTime(movie()->currentTime() - movie::kMovieTimeScale);
      getCurrentObjectPosition();
      // Returning true consumes the arrow key, so the movie view does not also handle it. Up and
      // down move by kMovieTimeScale units, which is one second.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// Returns false for a null document. Otherwise it creates the window if needed, loads the movie,
// and shows and raises the window.
bool showMovieInMovieImageWindow(std::shared_ptr<movie::MovieDocument> doc, const QString& path) {
  if (!doc) return false;
  if (!movieImageWindowID()) {
    // The constructor stores itself in movieImageWindowID, and the next lines get the new window
    // from there.
    new CalMotionAnalyserImageWindow;  // lives as a child of its window
    placeBesideMainWindow(movieImageWindowID()->window(), programWindowAnchor());
  }
  CalMotionAnalyserImageWindow* w = movieImageWindowID().data();
  w->setMovieToMovieImageWindow(std::move(doc), QFileInfo(path).fileName());
  w->window()->show();
  w->window()->raise();
  return true;
}

// Opens the window with a single picture from the resources loaded as a movie, under an empty file
// name. It returns false when that picture cannot be loaded.
bool openNulMovieImageWindow() {
  auto doc = movie::MovieDocument::fromPictureFile(paths::resource(QStringLiteral("pvIcon128.png")),
                                                   movie::kMovieTimeScale);
  if (!doc) return false;
  if (!movieImageWindowID()) {
    new CalMotionAnalyserImageWindow;
    placeBesideMainWindow(movieImageWindowID()->window(), programWindowAnchor());
  }
  CalMotionAnalyserImageWindow* w = movieImageWindowID().data();
  w->setMovieToMovieImageWindow(std::shared_ptr<movie::MovieDocument>(std::move(doc)), QString());
  w->window()->show();
  w->window()->raise();
  return true;
}

}  // namespace pravella::imaging
