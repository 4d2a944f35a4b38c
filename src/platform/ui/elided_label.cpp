#include "platform/ui/elided_label.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace pravella {

namespace {

// The width a label asks for: enough for a short message, never the whole of a long one.
constexpr int kHintCharacters = 24;
constexpr int kMinimumCharacters = 4;

// One line: a pasted address or a listed name may hold line breaks.
QString oneLine(const QString& text) {
  QString line = text;
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  return line;
}

// Shrinks the folders of `path`, at `at` in `line`, to what `width` leaves them (down to "…/"),
// keeping its last name whole; the line as it is then.
QString withFoldersCut(const QString& line, qsizetype at, const QString& path, const QFontMetrics& metrics,
                       int width) {
  // A folder's path ("pub/deep/") keeps its own name too.
  const qsizetype end = path.endsWith(QLatin1Char('/')) ? path.size() - 1 : path.size();
  const qsizetype slash = end > 0 ? path.lastIndexOf(QLatin1Char('/'), end - 1) : -1;
  if (slash <= 0) return line;  // a bare name, or only the root above it
  const QString head = line.left(at), folders = path.left(slash);
  const QString rest = path.mid(slash) + line.mid(at + path.size());
  const int room = width - metrics.horizontalAdvance(head + rest);
  QString shown = metrics.elidedText(folders, Qt::ElideMiddle, std::max(room, 0));
  // Too little room for even a piece of them: "…" stands for them all.
  if (shown.isEmpty()) shown = QString(QChar(0x2026));
  return head + shown + rest;
}

}  // namespace

// The line with the folders of `paths`, then the middles of `names`, cut as far as `width`
// asks; it may still be wider.
static QString partsCut(const QString& text, const QFontMetrics& metrics, int width, const QStringList& paths,
                        const QStringList& names) {
  QString line = oneLine(text);
  for (const QString& path : paths) {
    if (metrics.horizontalAdvance(line) <= width) return line;
    const QString part = oneLine(path);
    const qsizetype at = part.isEmpty() ? -1 : line.indexOf(part);
    if (at >= 0) line = withFoldersCut(line, at, part, metrics, width);
  }
  for (const QString& name : names) {
    if (metrics.horizontalAdvance(line) <= width) return line;
    const QString part = oneLine(name);
    const qsizetype at = part.isEmpty() ? -1 : line.indexOf(part);
    if (at < 0) continue;
    const int room = width - metrics.horizontalAdvance(line) + metrics.horizontalAdvance(part);
    QString shown = metrics.elidedText(part, Qt::ElideMiddle, std::max(room, 0));
    if (shown.isEmpty()) shown = QString(QChar(0x2026));
    line = line.left(at) + shown + line.mid(at + part.size());
  }
  return line;
}

QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width, const QStringList& paths,
                      Qt::TextElideMode rest, const QStringList& names) {
  const QString line = partsCut(text, metrics, width, paths, names);
  if (metrics.horizontalAdvance(line) <= width) return line;
  return metrics.elidedText(line, rest, width);
}

QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width, const QString& cutFirst,
                      Qt::TextElideMode rest) {
  return elidedToWidth(text, metrics, width, cutFirst.isEmpty() ? QStringList() : QStringList{cutFirst},
                       rest);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::showText(const QString& text, const QString& cutFirst) {
  showText(text, cutFirst.isEmpty() ? QStringList() : QStringList{cutFirst}, {});
}

void ElidedLabel::showText(const QString& text, const QStringList& paths, const QStringList& names) {
  paths_ = paths;
  names_ = names;
  rest_ = Qt::ElideRight;
  setText(text);
  update();  // the same text with another part to cut draws differently
}

void ElidedLabel::setLineCount(int lines) {
  lines_ = std::clamp(lines, 1, 2);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  updateGeometry();
}

void ElidedLabel::askForWholeText(const QString& widest) {
  wholeText_ = true;
  widest_ = widest;
  rest_ = Qt::ElideRight;
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  updateGeometry();
}

QString ElidedLabel::shownText() const {
  const QFontMetrics metrics = fontMetrics();
  const int width = contentsRect().width();
  // With a second line to give, a name is not cut to keep the text on one.
  const QString one = partsCut(text(), metrics, width, paths_, lines_ < 2 ? names_ : QStringList());
  if (metrics.horizontalAdvance(one) <= width || lines_ < 2)
    return elidedToWidth(text(), metrics, width, paths_, rest_, names_);
  // The second line from the first path on: the path, its file's name and what became of it
  // get a whole line.
  const QString line = oneLine(text());
  qsizetype at = -1;
  for (const QString& path : paths_) {
    if (const qsizetype found = path.isEmpty() ? -1 : line.indexOf(oneLine(path)); found > 0) {
      at = found;
      break;
    }
  }
  if (at >= 0)
    return elidedToWidth(line.left(at).trimmed(), metrics, width, {}, rest_, names_) + QLatin1Char('\n') +
           elidedToWidth(line.mid(at), metrics, width, paths_, rest_);
  // Without a path, the first line ends with the first name, its middle cut where it must be,
  // and what became of it starts the second: a long name never pushes the reason out. The
  // names after it may lose their middles on the second line.
  for (qsizetype i = 0; i < names_.size(); ++i) {
    const QString part = oneLine(names_[i]);
    const qsizetype found = part.isEmpty() ? -1 : line.indexOf(part);
    if (found < 0) continue;
    qsizetype end = found + part.size();
    // A mark right after the name (";", ":", ",") ends its line, never begins the next.
    while (end < line.size() && line[end].isSpace()) ++end;
    if (end < line.size() && QStringLiteral(";:,").contains(line[end])) ++end;
    const QString rest = line.mid(end).trimmed();
    if (rest.isEmpty()) break;
    return elidedToWidth(line.left(end).trimmed(), metrics, width, {}, rest_, names_) + QLatin1Char('\n') +
           elidedToWidth(rest, metrics, width, QStringList(), rest_, names_.mid(i + 1));
  }
  return elidedToWidth(text(), metrics, width, paths_, rest_, names_);
}

bool ElidedLabel::isElided() const { return shownText() != oneLine(text()); }

QSize ElidedLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  const int natural = fontMetrics().horizontalAdvance(oneLine(text()));
  const int w = wholeText_ ? std::max(natural, fontMetrics().horizontalAdvance(widest_))
                           : std::min(natural, kHintCharacters * fontMetrics().averageCharWidth());
  return {w + m.left() + m.right(), linesHeight() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
  if (wholeText_) return sizeHint();
  const QMargins m = contentsMargins();
  return {kMinimumCharacters * fontMetrics().averageCharWidth() + m.left() + m.right(),
          linesHeight() + m.top() + m.bottom()};
}

int ElidedLabel::linesHeight() const {
  const QFontMetrics metrics = fontMetrics();
  return metrics.height() + (lines_ - 1) * metrics.lineSpacing();
}

bool ElidedLabel::event(QEvent* event) {
  // The whole text, when the line shows only part of it (a tooltip the caller set wins).
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    if (isElided())
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  // Whole, a field is drawn as any label is, with the part selected by the mouse.
  if (wholeText_ && !isElided()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                        palette(), isEnabled(), shownText(), foregroundRole());
}

}  // namespace pravella
