#pragma once
// A one-line label for text that comes from outside: a name, an address, a message. However
// long the text, the label asks its layout for no more width than a short message needs, so it
// never widens the window that holds it; what does not fit is elided in the middle, and the
// whole text stays its text() and shows as its tooltip.
// A label asked to keep its text whole (a field, a caption) asks for all of it instead, but
// still takes less where a layout has less to give, and elides: it never insists on a minimum
// of its own, which would lay it over its neighbours.
// A label of two lines (a status that names a file and what became of it) keeps room for both
// from the start, so that nothing around it moves when a long message comes; a message that one
// line cannot hold with its folders shortened goes on the second line from its first path on,
// or, naming no path, after its first name and the mark right after it (the name's middle cut
// where the first line is too short for it), so that what became of the file starts the second
// line; the names after it (a server's reason) lose their middles there before its end is cut.

#include <QLabel>
#include <QStringList>

class QFontMetrics;

namespace pravella {

// `text` on one line, fitted into `width`. When it does not fit, the folders of each path of
// `paths` (parts of the text, in turn) lose their middles first, down to "…/", so that the
// path's last name and the words around it, which say what happened, stay whole; when even
// that is not enough, the line is cut by `rest` (a message puts its point first and is cut at
// its end). A part without a "/" is a name: never cut before the rest. A cut shows as "…".
// `names` (parts of the text that are names, such as the folder a download was of) lose their
// middles after the folders, before the rest.
QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width, const QStringList& paths,
                      Qt::TextElideMode rest = Qt::ElideMiddle, const QStringList& names = {});
// The same with one path (or none, "").
QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width,
                      const QString& cutFirst = {}, Qt::TextElideMode rest = Qt::ElideMiddle);

class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // Sets a message: where it must be cut, the folders of the path `cutFirst` within it go
  // first (see elidedToWidth), then the message's end.
  void showText(const QString& text, const QString& cutFirst);
  // The same with the folders of `paths` cut first, then the middles of `names` (see
  // elidedToWidth).
  void showText(const QString& text, const QStringList& paths, const QStringList& names);

  // Two lines (1 or 2): see above.
  void setLineCount(int lines);

  // Asks its layout for room for the whole text, and for `widest` at least (the widest form of
  // a field's values, so that it keeps its width from value to value), measured in its font
  // as it is then; where it is given less, the text is cut at its end.
  void askForWholeText(const QString& widest = {});

  // The text as it is drawn in the label's present width, its lines split by "\n".
  QString shownText() const;
  bool isElided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int linesHeight() const;
  QStringList paths_;
  QStringList names_;
  int lines_ = 1;
  Qt::TextElideMode rest_ = Qt::ElideMiddle;
  bool wholeText_ = false;
  QString widest_;
};

}  // namespace pravella
