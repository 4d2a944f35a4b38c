/*
 * Lets the user draw a lasso over the graph editor's plot and apply it through the editor's shared
 * state. The view paints the state's image and lasso, and feeds mouse points and its own size back
 * into that state. The dialog's buttons call the editor's select, deselect, revert and OK
 * functions, and show any refusal under the view. The dialog answers the show-panel notification
 * by running itself while the program waits, then returns the code it ended with.
 */
#include "graphics/ui/editors/cal_gr_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "graphics/editors/gr_edit.h"
#include "graphics/editors/hand_editor_panels.h"
#include "graphics/ui/editors/hand_editor_run.h"
#include "graphics/ui/editors/view_snapshot.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/ui/sound_player.h"

namespace pravella {

grEditView::grEditView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(120, 90);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void grEditView::clearLine() {
  grEditState().lasso.clear();
  update();
}

void grEditView::paintEvent(QPaintEvent*) {
  const GrEditState& s = grEditState();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.drawImage(0, 0, s.image);
  const auto& points = s.lasso.points();
  if (points.empty()) return;
  // The view's y runs down; the lasso's runs up.
  const int H = height();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::red, 2));
  // Marks the first point with a 10-pixel circle: a point at lasso y 20 in a 300-high view is
  // centred at view y 280.
  painter.drawEllipse(QRectF(static_cast<int>(points[0].x()) - 5, H - static_cast<int>(points[0].y()) - 5, 10, 10));
  QPainterPath path(QPointF(points[0].x(), H - points[0].y()));
  for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x(), H - points[i].y());
  painter.setPen(QPen(Qt::blue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
}

void grEditView::addPoint(QPointF qtPosition) {
  // Stores y counted from the bottom: a click at Qt y 50 in a 300-high view is stored as 250,
  // which paintEvent turns back into 50.
  grEditState().lasso.addPoint(qtPosition.x(), height() - qtPosition.y());
  update();
}

void grEditView::mousePressEvent(QMouseEvent* event) {
  // Only a left press adds a point here; mouseMoveEvent adds more while the left button stays
  // held, so a drag lays down a trail of points.
  if (event->button() == Qt::LeftButton) addPoint(event->position());
}

void grEditView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) addPoint(event->position());
}

void grEditView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The editor's state learns the new size on every resize, so its plot is drawn for the view as
  // it now is.
  grEditResize(width(), height());
  update();
}

CalGrEdit::CalGrEdit(QWidget* parent)
    : QDialog(parent), imageView_(new grEditView(this)), note_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("grEdit"));
  setSizeGripEnabled(true);
  auto* buttons = new QHBoxLayout;
  auto add = [&](const QString& label, auto action) {
    auto* button = new QPushButton(label, this);
    // Without this, Enter in the dialog could press one of these buttons as the default.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    buttons->addWidget(button);
    return button;
  };
  add(QStringLiteral("Select"), [this] { selectAction(); });
  add(QStringLiteral("Deselect"), [this] { deselectAction(); });
  add(QStringLiteral("Revert"), [this] { revertAction(); });
  add(QStringLiteral("Clear"), [this] { imageView_->clearLine(); });
  buttons->addStretch();
  add(QStringLiteral("Cancel"), [this] { dialogCancel(); });
  add(QStringLiteral("OK"), [this] { dialogOk(); })->setObjectName(QStringLiteral("okButton"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(imageView_, 1);
  note_->setObjectName(QStringLiteral("note"));
  note_->setWordWrap(true);
  // Stays hidden until a Select or Deselect is refused; showNote shows or hides it.
  note_->hide();
  layout->addWidget(note_);
  layout->addLayout(buttons);
  adjustSize();
  // The first plot is drawn at the view's intended size; a view laid out otherwise when the
  // panel shows draws it again.
  grEditState().viewWidth = imageView_->sizeHint().width();
  grEditState().viewHeight = imageView_->sizeHint().height();
  GrEditState& s = grEditState();
  // The state and its lasso play feedback through the same function.
  s.sound = [](const QString& name) { playFeedbackSound(name); };
  s.lasso.sound = s.sound;
  // The destructor removes this observer, so the lambda's captured this is not called after the
  // dialog is gone.
  NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(kShowGrEditPanel), this,
                                                  [this](Notification& n) { n.reply = showGrEditPanel(); });
}

CalGrEdit::~CalGrEdit() { NotificationCenter::defaultCenter().removeObservers(this); }

int CalGrEdit::showGrEditPanel() {
  imageView_->update();
  // The code is one of kPanelAccepted, kPanelCanceled or kPanelAborted, and it is logged before it
  // is returned as the notification's reply.
  const int code = runHandEditorPanelWhileProgramWaits(*this, QStringLiteral("the graph editor (grEdit)"));
  if (code == kPanelCanceled) showErrMessageToConsole("Dialog is canceled\n");
  if (code == kPanelAccepted) showErrMessageToConsole("Dialog is accepted\n");
  if (code == kPanelAborted) showErrMessageToConsole("Dialog is aborted\n");
  return code;
}

void CalGrEdit::showNote(const std::string& refused) {
  note_->setText(QString::fromStdString(refused));
  // An empty reason hides the label, so a Select that is taken clears an earlier refusal.
  note_->setVisible(!refused.empty());
}

void CalGrEdit::selectAction() {
  showNote(grEditSelect(true));
  imageView_->update();
}

void CalGrEdit::deselectAction() {
  showNote(grEditSelect(false));
  imageView_->update();
}

void CalGrEdit::revertAction() {
  showNote({});
  grEditRevert();
  imageView_->update();
}

void CalGrEdit::dialogOk() {
  // The view is copied before grEditOk, even when it then refuses. On a refusal the panel stays
  // open and only repaints.
  copyImage();
  const bool accept = grEditOk();
  imageView_->update();
  if (accept) done(kPanelAccepted);
}

void CalGrEdit::dialogCancel() { done(kPanelCanceled); }

// Escape and the window's close button come through reject, so they end the panel as canceled.
void CalGrEdit::reject() { dialogCancel(); }

void CalGrEdit::copyImage() { copyViewAsTiff(imageView_); }

}  // namespace pravella
