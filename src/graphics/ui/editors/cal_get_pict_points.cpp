/*
 * Runs the point digitiser, a dialog showing a picture where clicks and drags place and select
 * points, with controls for marks, lines, smoothing, triangles and magnification. All state lives
 * in the shared PointDigitiser. The view forwards mouse events to it in y-up view coordinates, and
 * paints its image, points, triangles or line, and selection band, scaling by xFactor and yFactor.
 * The dialog copies control values into the digitiser with takeControls and copies them back with
 * syncControls. windowDidResize recomputes the factors whenever the view changes size. On the
 * show-panel notification the dialog loads the picture when needed, picks a magnification, runs
 * while the program waits, and on acceptance hands the controls to the digitiser.
 */
#include "graphics/ui/editors/cal_get_pict_points.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "graphics/editors/hand_editor_panels.h"
#include "graphics/editors/point_digitiser.h"
#include "graphics/picture.h"
#include "graphics/picture_clipboard.h"
#include "graphics/ui/editors/hand_editor_run.h"
#include "graphics/ui/editors/view_snapshot.h"
#include "platform/notification_center.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/sound_player.h"

namespace pravella {

namespace {

// The smallest magnification that shows the image at least this tall.
constexpr int kComfortableHeight = 256;
// This is the top of the smoothing slider's range; at 0 the points are joined by straight
// segments.
constexpr int kMaxSplineSteps = 10;

}  // namespace

getPictPointsView::getPictPointsView(QWidget* parent) : QWidget(parent) {}

QPointF getPictPointsView::viewPoint(QPointF qtPosition) const {
  // Flips Qt's downward y, so the digitiser receives y measured up from the bottom edge.
  return QPointF(qtPosition.x(), height() - qtPosition.y());
}

void getPictPointsView::paintEvent(QPaintEvent*) {
  PointDigitiser& d = pointDigitiser();
  QPainter painter(this);
  painter.drawImage(rect(), d.image);
  // The factors are 0 from the constructor until windowDidResize sets them. Until then only the
  // image is drawn, which also keeps the divisions below away from zero.
  if (d.xFactor <= 0 || d.yFactor <= 0) return;
  const int H = height();
  // Digitiser points are in image units, and dividing by the factors gives view pixels. For
  // example, with xFactor 0.5, image x 100 lands at view x 200.
  auto toQt = [&](QPointF p) { return QPointF(p.x() / d.xFactor, H - p.y() / d.yFactor); };
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor lineColor = d.whiteLine ? Qt::white : Qt::black;
  const int n = static_cast<int>(d.pointsData.size());
  for (int i = 0; i < n; ++i) {
    painter.setPen(QPen(d.selected(i) ? Qt::red : Qt::blue, 2));
    // Marks are ellipses whose radii are mSize image units on each axis, so they stretch under a
    // non-uniform magnification.
    painter.drawEllipse(toQt(d.pointsData[static_cast<std::size_t>(i)]), d.mSize / d.xFactor,
                        d.mSize / d.yFactor);
  }
  if (!d.lineSwitch) {
    if (d.triangleSwitch && n >= 3) {
      painter.setPen(QPen(lineColor, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      for (const auto& t : d.triangles) {
        // A triangle that names a point index past the current point list is skipped rather than
        // read out of range.
        if (t[0] >= n || t[1] >= n || t[2] >= n) continue;
        const QPointF a = toQt(d.pointsData[static_cast<std::size_t>(t[0])]);
        const QPointF b = toQt(d.pointsData[static_cast<std::size_t>(t[1])]);
        const QPointF c = toQt(d.pointsData[static_cast<std::size_t>(t[2])]);
        painter.drawLine(a, b);
        painter.drawLine(b, c);
        painter.drawLine(c, a);
      }
    }
  } else if (n > 0) {
    painter.setPen(QPen(lineColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Smoothing needs at least three points. With fewer points, or with the slider at 0, the
    // points are joined by straight segments.
    if (d.splineSteps > 0 && n > 2) {
      // A line that cannot be smoothed leaves the last smoothed line, which is not drawn.
      if (d.smooth())
        for (std::size_t r = 1; r < d.bSplineResult.size(); ++r)
          painter.drawLine(toQt(d.bSplineResult[r - 1]), toQt(d.bSplineResult[r]));
    } else {
      QPolygonF line;
      for (const QPointF& p : d.pointsData) line << toQt(p);
      // When Close is on, the first point is repeated so the polyline returns to it.
      if (d.closeLineSwitch) line << toQt(d.pointsData.front());
      painter.drawPolyline(line);
    }
  }
  // The band's corners come from the drag in any order, and normalized orders them. A band 1 pixel
  // or less across is not drawn.
  const QRectF band = QRectF(d.selectRect0, d.selectRect1).normalized();
  if (band.width() > 1 && band.height() > 1) {
    painter.setPen(QPen(Qt::white, 2));
    // The band is in y-up coordinates, so its bottom edge maps to Qt's top at H - bottom.
    painter.drawRect(QRectF(band.left(), H - band.bottom(), band.width(), band.height()));
  }
}

void getPictPointsView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Qt::KeyboardModifiers m = event->modifiers();
  pointDigitiser().mouseDown(viewPoint(event->position()), false, m & Qt::ControlModifier,
                             m & Qt::AltModifier);
  update();
}

void getPictPointsView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Qt::KeyboardModifiers m = event->modifiers();
  // This works like a press but passes the double-click flag; Ctrl and Alt are passed as the two
  // modifier flags.
  pointDigitiser().mouseDown(viewPoint(event->position()), true, m & Qt::ControlModifier,
                             m & Qt::AltModifier);
  update();
}

void getPictPointsView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const Qt::KeyboardModifiers m = event->modifiers();
  pointDigitiser().mouseDragged(viewPoint(event->position()), m & Qt::ControlModifier, m & Qt::AltModifier);
  update();
}

void getPictPointsView::mouseReleaseEvent(QMouseEvent*) {
  pointDigitiser().mouseUp();
  update();
}

void getPictPointsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The dialog recomputes the scale factors when it receives this signal.
  emit resized();
}

CalGetPictPoints::CalGetPictPoints(QWidget* parent)
    : QDialog(parent),
      imageView_(new getPictPointsView(this)),
      lineSwitch_(new QCheckBox(QStringLiteral("Line"), this)),
      lineColorSwitch_(new QCheckBox(QStringLiteral("White line"), this)),
      closeLineSwitch_(new QCheckBox(QStringLiteral("Close"), this)),
      triangleSwitch_(new QCheckBox(QStringLiteral("Triangles"), this)),
      bSplineSlider_(new QSlider(Qt::Horizontal, this)),
      magRadioButton_(new QComboBox(this)),
      markSize_(new QDoubleSpinBox(this)),
      status_(new ElidedLabel(this)) {
  setWindowTitle(QStringLiteral("getPictPoints"));
  PointDigitiser& d = pointDigitiser();
  d.sound = [](const QString& name) { playFeedbackSound(name); };
  d.status = [this](const QString& text) { status_->setText(text); };
  // Zero factors keep paintEvent from drawing marks until a resize sets them. The 10 x 10 size
  // stands until a picture is loaded.
  d.xFactor = d.yFactor = 0;
  d.width_n = d.height_m = 10;

  bSplineSlider_->setRange(0, kMaxSplineSteps);
  // Entries 0 to 7 are x1 to x8, so entry k means magnification k + 1; the Free entry follows
  // them.
  for (int k = 1; k <= 8; ++k) magRadioButton_->addItem(QStringLiteral("x%1").arg(k));
  magRadioButton_->addItem(QStringLiteral("Free"));
  markSize_->setRange(1, 100);
  markSize_->setValue(d.mSize);

  auto* controls = new QVBoxLayout;
  auto button = [&](const QString& label, auto action) {
    auto* b = new QPushButton(label, this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    controls->addWidget(b);
    return b;
  };
  auto redisplay = [this] {
    takeControls();
    imageView_->update();
  };
  controls->addWidget(new QLabel(QStringLiteral("Mark size"), this));
  controls->addWidget(markSize_);
  connect(markSize_, &QDoubleSpinBox::valueChanged, this, redisplay);
  controls->addWidget(lineSwitch_);
  controls->addWidget(closeLineSwitch_);
  controls->addWidget(lineColorSwitch_);
  auto lineOrClose = [this] {
    // A line and the triangles are not shown together.
    triangleSwitch_->setChecked(false);
    takeControls();
    imageView_->update();
  };
  connect(lineSwitch_, &QCheckBox::clicked, this, lineOrClose);
  connect(closeLineSwitch_, &QCheckBox::clicked, this, lineOrClose);
  connect(lineColorSwitch_, &QCheckBox::clicked, this, redisplay);
  controls->addWidget(new QLabel(QStringLiteral("Smoothing"), this));
  controls->addWidget(bSplineSlider_);
  connect(bSplineSlider_, &QSlider::valueChanged, this, redisplay);
  controls->addWidget(triangleSwitch_);
  // After the digitiser takes the switch, the controls are refreshed from the digitiser rather
  // than written into it.
  connect(triangleSwitch_, &QCheckBox::clicked, this, [this](bool on) {
    pointDigitiser().setTriangleSwitch(on);
    syncControls();
    imageView_->update();
  });
  button(QStringLiteral("Make triangles"), [this] {
    pointDigitiser().makeTriangles();
    syncControls();
    imageView_->update();
  });
  button(QStringLiteral("Select all"), [this] {
    pointDigitiser().selectAllPoints();
    imageView_->update();
  });
  button(QStringLiteral("Delete"), [this] {
    pointDigitiser().deletePoints();
    imageView_->update();
  });
  button(QStringLiteral("Flip H"), [this] {
    pointDigitiser().flipH();
    imageView_->update();
  });
  button(QStringLiteral("Flip V"), [this] {
    pointDigitiser().flipV();
    imageView_->update();
  });
  button(QStringLiteral("Clear"), [this] {
    pointDigitiser().clearPoints();
    imageView_->update();
  });
  controls->addWidget(new QLabel(QStringLiteral("Magnification"), this));
  controls->addWidget(magRadioButton_);
  connect(magRadioButton_, &QComboBox::activated, this, [this](int tag) { setMagnification(tag); });
  button(QStringLiteral("Original size"), [this] { setMagnification(0); });
  controls->addStretch();
  button(QStringLiteral("Cancel"), [this] { CancelAction(); });
  button(QStringLiteral("OK"), [this] { OkAction(); });

  auto* picture = new QVBoxLayout;
  picture->addWidget(imageView_, 1);
  picture->addWidget(status_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(picture, 1);
  layout->addLayout(controls);
  connect(imageView_, &getPictPointsView::resized, this, [this] { windowDidResize(); });

  NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(kShowGetPictPointsPanel), this,
      [this](Notification& n) { n.reply = showGetPictPointsPanel(); });
}

CalGetPictPoints::~CalGetPictPoints() {
  NotificationCenter::defaultCenter().removeObservers(this);
  // The status callback captures this dialog's label, so it is cleared before the label is
  // destroyed.
  pointDigitiser().status = nullptr;
}

void CalGetPictPoints::syncControls() {
  const PointDigitiser& d = pointDigitiser();
  // Signals are blocked so that setting each control does not fire redisplay. Otherwise
  // redisplay's takeControls would write half-updated controls back into the digitiser.
  const QSignalBlocker b1(lineSwitch_), b2(closeLineSwitch_), b3(triangleSwitch_), b4(lineColorSwitch_),
      b5(bSplineSlider_), b6(markSize_);
  lineSwitch_->setChecked(d.lineSwitch);
  closeLineSwitch_->setChecked(d.closeLineSwitch);
  triangleSwitch_->setChecked(d.triangleSwitch);
  lineColorSwitch_->setChecked(d.whiteLine);
  bSplineSlider_->setValue(d.splineSteps);
  markSize_->setValue(d.mSize);
}

void CalGetPictPoints::takeControls() {
  PointDigitiser& d = pointDigitiser();
  d.lineSwitch = lineSwitch_->isChecked();
  d.closeLineSwitch = closeLineSwitch_->isChecked();
  // triangleStatus is set from the checkbox together with triangleSwitch.
  d.triangleSwitch = d.triangleStatus = triangleSwitch_->isChecked();
  d.whiteLine = lineColorSwitch_->isChecked();
  d.splineSteps = bSplineSlider_->value();
  d.mSize = static_cast<float>(markSize_->value());
}

void CalGetPictPoints::showGetPictPointsImage() {
  PointDigitiser& d = pointDigitiser();
  const QByteArray bytes = pictureFromClipboard();
  // When the clipboard holds no picture, the previous image and its sizes are kept.
  if (bytes.isEmpty()) return;
  d.image = Picture(bytes).toImageOnWhite();
  // Factors of 1 hold until windowDidResize scales them to the view.
  d.xFactor = d.yFactor = 1.0;
  d.width_n = d.image.width();
  d.height_m = d.image.height();
}

void CalGetPictPoints::chooseMagnification() {
  const PointDigitiser& d = pointDigitiser();
  // Picks the smallest k from 1 to 8 for which k times the image height is at least 256. A
  // 100-pixel-high image gives k = 3, which is tag 2. Images under 32 pixels high get x8, which is
  // tag 7.
  int tag = 7;
  for (int k = 1; k <= 8; ++k) {
    if (d.height_m * k >= kComfortableHeight) {
      tag = k - 1;
      break;
    }
  }
  setMagnification(tag);
}

int CalGetPictPoints::magnification() const { return magRadioButton_->currentIndex(); }

void CalGetPictPoints::setMagnification(int tag) {
  magRadioButton_->setCurrentIndex(tag);
  const PointDigitiser& d = pointDigitiser();
  if (tag >= kFreeSize) {
    imageView_->setMinimumSize(16, 16);
    imageView_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    const int k = tag + 1;
    // A fixed magnification pins the view to k times the image size; activating the layout and
    // calling adjustSize then fit the dialog around the view.
    imageView_->setFixedSize(k * d.width_n, k * d.height_m);
    layout()->activate();
    adjustSize();
  }
  windowDidResize();
}

void CalGetPictPoints::windowDidResize() {
  PointDigitiser& d = pointDigitiser();
  const int w = imageView_->width(), h = imageView_->height();
  if (w <= 0 || h <= 0 || d.width_n <= 0 || d.height_m <= 0) return;
  // The factors are image units per view pixel. For example, a 200-pixel-wide image in a
  // 600-pixel-wide view gives xFactor 1/3.
  d.xFactor = static_cast<double>(d.width_n) / w;
  d.yFactor = static_cast<double>(d.height_m) / h;
  const double viewRatio = static_cast<double>(w) / h,
               imageRatio = static_cast<double>(d.width_n) / d.height_m;
  // Once the view loses the image's proportions, it no longer matches any fixed magnification. The
  // combo is switched to Free without emitting signals, and the view's size limits are released.
  if (std::fabs(viewRatio - imageRatio) > 1e-10 && magRadioButton_->currentIndex() != kFreeSize) {
    const QSignalBlocker blocker(magRadioButton_);
    magRadioButton_->setCurrentIndex(kFreeSize);
    imageView_->setMinimumSize(16, 16);
    imageView_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  imageView_->update();
}

int CalGetPictPoints::showGetPictPointsPanel() {
  PointDigitiser& d = pointDigitiser();
  // The clipboard picture is loaded only when densityImage is not set.
  if (!d.densityImage) showGetPictPointsImage();
  status_->clear();
  syncControls();
  chooseMagnification();
  setWindowTitle(d.windowTitle);
  const int code = runHandEditorPanelWhileProgramWaits(*this, QStringLiteral("the point digitiser (getPictPoints)"));
  // Only on acceptance are the controls read into the digitiser and accept called; any other code
  // is returned unchanged.
  if (code != kPanelAccepted) return code;
  takeControls();
  d.accept();
  return code;
}

void CalGetPictPoints::OkAction() {
  // The view is copied before the dialog closes.
  copyImage();
  done(kPanelAccepted);
}

void CalGetPictPoints::CancelAction() { done(kPanelCanceled); }

// Escape and the close button end the dialog the same way Cancel does.
void CalGetPictPoints::reject() { CancelAction(); }

void CalGetPictPoints::copyImage() { copyViewAsTiff(imageView_); }

}  // namespace pravella
