#pragma once
// Find Next and Find Previous past the last match (or before the first), the same in every
// view that finds: the selection and the caret stay where they were and the view says so; the
// same find again right after, nothing changed meanwhile, goes on from the other end. Going
// round at once would move the view far away without a word; moving the caret to an end
// loses the place, and the find the other way then starts from that end.

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextDocument>

namespace pravella {

class FindRound {
 public:
  // Whether a find of `find` from the selection `start`..`end` of `doc` is the one that
  // stopped at the end last: then it goes on from the other end. `version` tells an edit of the
  // text (its revision; a read-only view's text only added to keeps one).
  bool goesRound(const QTextDocument* doc, int version, const QString& find, bool backwards, int start,
                 int end) const;
  // A find found no more in its direction: the next such find goes round.
  void stopped(const QTextDocument* doc, int version, const QString& find, bool backwards, int start, int end);
  void clear() { doc_ = nullptr; }

  // The keys of Find Next and Find Previous, both on every desktop: Qt's standard Find Next is
  // F3 alone outside GNOME.
  static QList<QKeySequence> nextKeys();
  static QList<QKeySequence> previousKeys();

  static QString noMoreMessage(bool backwards);
  static QString wentRoundMessage(bool backwards);
  static QString noMatchMessage(const QString& find);
  static QString onlyMatchMessage(const QString& find);

 private:
  QPointer<const QTextDocument> doc_;
  int version_ = 0;
  QString find_;
  bool backwards_ = false;
  int start_ = 0, end_ = 0;
};

}  // namespace pravella
