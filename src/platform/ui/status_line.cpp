#include "platform/ui/status_line.h"

#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

#include "platform/ui/elided_label.h"

namespace pravella {

namespace {

// The quoted parts ("like this") that are paths: messages quote the paths and names they
// speak of, and a path's folders are what can go.
QStringList quotedPaths(const QString& text) {
  QStringList paths;
  for (qsizetype open = text.indexOf(QLatin1Char('"')); open >= 0;) {
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) break;
    const QString part = text.mid(open + 1, close - open - 1);
    if (part.contains(QLatin1Char('/'))) paths << part;
    open = text.indexOf(QLatin1Char('"'), close + 1);
  }
  return paths;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
  workIndicator_ = new QProgressBar(this);
  workIndicator_->setObjectName(QStringLiteral("workIndicator"));
  workIndicator_->setRange(0, 0);  // busy: the work tells no finer progress
  workIndicator_->setTextVisible(false);
  workIndicator_->setMaximumWidth(80);
  addPermanentWidget(workIndicator_);
  workIndicator_->hide();
  workStop_ = new QToolButton(this);
  workStop_->setObjectName(QStringLiteral("workStopButton"));
  workStop_->setText(tr("Stop"));
  // A click leaves the focus where it was (the memo whose work it stops).
  workStop_->setFocusPolicy(Qt::NoFocus);
  addPermanentWidget(workStop_);
  workStop_->hide();
  connect(workStop_, &QToolButton::clicked, this, [this] {
    // The work may end (and this line's entry go) while it stops.
    if (works_.empty() || !works_.back().stop) return;
    const std::function<void()> stop = works_.back().stop;
    stop();
  });
  // A passing message gone (a menu's tip, a timed note): the work's line is there again.
  connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
    if (message.isEmpty()) showWork();
  });
}

void StatusLine::showWork() {
  if (!works_.empty() && currentMessage().isEmpty()) showMessage(works_.back().text);
}

int StatusLine::beginWork(const QString& text, std::function<void()> stop) {
  const int id = nextWork_++;
  works_.push_back({id, text, std::move(stop)});
  workIndicator_->show();
  showWorkStop();
  showMessage(text);
  return id;
}

void StatusLine::setWorkStop(int id, std::function<void()> stop) {
  for (Work& w : works_)
    if (w.id == id) w.stop = std::move(stop);
  showWorkStop();
}

void StatusLine::showWorkStop() { workStop_->setVisible(!works_.empty() && works_.back().stop); }

void StatusLine::setWorkText(int id, const QString& text) {
  for (Work& w : works_) {
    if (w.id != id) continue;
    const bool shown = currentMessage() == w.text;
    w.text = text;
    if (shown) showMessage(text);
  }
}

void StatusLine::endWork(int id) {
  for (auto it = works_.begin(); it != works_.end(); ++it) {
    if (it->id != id) continue;
    const QString text = it->text;
    works_.erase(it);
    if (currentMessage() == text) clearMessage();  // the next work's line, if one runs
    break;
  }
  workIndicator_->setVisible(!works_.empty());
  showWorkStop();
}

QString StatusLine::workText() const { return works_.empty() ? QString() : works_.back().text; }

WorkLine::WorkLine(QWidget* widget, const QString& text, std::function<void()> stop) : text_(text) {
  auto* window = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
  if (!window) return;
  bar_ = window->statusBar();
  if (auto* line = qobject_cast<StatusLine*>(bar_.data()))
    id_ = line->beginWork(text, std::move(stop));
  else
    bar_->showMessage(text);
}

WorkLine::~WorkLine() {
  if (!bar_) return;
  if (auto* line = qobject_cast<StatusLine*>(bar_.data()))
    line->endWork(id_);
  else if (bar_->currentMessage() == text_)
    bar_->clearMessage();
}

void WorkLine::setText(const QString& text) {
  if (!bar_) return;
  if (auto* line = qobject_cast<StatusLine*>(bar_.data())) {
    line->setWorkText(id_, text);
  } else if (bar_->currentMessage() == text_ || bar_->currentMessage().isEmpty()) {
    bar_->showMessage(text);
  }
  text_ = text;
}

void WorkLine::setStop(std::function<void()> stop) {
  if (auto* line = qobject_cast<StatusLine*>(bar_.data())) line->setWorkStop(id_, std::move(stop));
}

// Where QStatusBar draws its message: left of the widgets that stay beside it (while a
// message shows, only those are visible) and of the size grip.
QRect StatusLine::messageArea() const {
  int left = 6, right = width() - 12;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (const QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!w->isVisible() || w->isWindow()) continue;
    if (rtl)
      left = std::max(left, w->x() + w->width() + 2);
    else
      right = std::min(right, w->x() - 2);
  }
  return {left, 0, std::max(0, right - left), height()};
}

QString StatusLine::shownMessage() const {
  const QString message = currentMessage();
  // Messages put their point first: what cannot be shown goes from the end.
  return elidedToWidth(message, fontMetrics(), messageArea().width(), quotedPaths(message), Qt::ElideRight);
}

void StatusLine::paintEvent(QPaintEvent* event) {
  if (currentMessage().isEmpty()) return QStatusBar::paintEvent(event);
  QPainter painter(this);
  QStyleOption panel;
  panel.initFrom(this);
  style()->drawPrimitive(QStyle::PE_PanelStatusBar, &panel, &painter, this);
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!w->isVisible() || w->isWindow()) continue;
    QStyleOption frame;
    frame.rect = w->geometry().adjusted(-2, -1, 2, 1);
    frame.palette = palette();
    frame.state = QStyle::State_None;
    style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, w);
  }
  painter.setPen(palette().windowText().color());
  painter.drawText(messageArea(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownMessage());
}

}  // namespace pravella
