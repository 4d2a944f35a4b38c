/*
 * Remembers the one find that last ran out of matches and tells whether a new find repeats it. A
 * view calls stopped() when a find finds no more, then goesRound() on the next find to decide
 * whether to go on from the other end; clear() forgets it. The static helpers give the shared keys
 * and status texts.
 */
#include "editors/ui/find_round.h"

#include <QCoreApplication>

namespace pravella {

// Every remembered field must match. A null `doc` never goes round, and neither does anything
// after clear() or once the remembered document is deleted, because `doc_` is then null.
bool FindRound::goesRound(const QTextDocument* doc, int version, const QString& find, bool backwards, int start,
                          int end) const {
  // An edit, another find text, a move of the caret or the other direction: a find of its own.
  return doc && doc_ == doc && version_ == version && find_ == find && backwards_ == backwards && start_ == start &&
         end_ == end;
}

// Overwrites whatever was remembered, so only the latest stopped find can go round.
void FindRound::stopped(const QTextDocument* doc, int version, const QString& find, bool backwards, int start,
                        int end) {
  doc_ = doc;
  version_ = version;
  find_ = find;
  backwards_ = backwards;
  start_ = start;
  end_ = end;
}

// Each list holds the F3 form first and the Ctrl+G form second; previousKeys() adds Shift to both.
QList<QKeySequence> FindRound::nextKeys() { return {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_G)}; }

QList<QKeySequence> FindRound::previousKeys() {
  return {QKeySequence(Qt::SHIFT | Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)};
}

// The direction names the end the next find goes on from: the bottom when going backwards, the top
// otherwise.
QString FindRound::noMoreMessage(bool backwards) {
  return backwards ? QCoreApplication::translate(
                         "FindRound", "No more matches above: find again to go on from the bottom.")
                   : QCoreApplication::translate("FindRound",
                                                 "No more matches below: find again to go on from the top.");
}

QString FindRound::wentRoundMessage(bool backwards) {
  return backwards ? QCoreApplication::translate("FindRound", "Went on from the bottom.")
                   : QCoreApplication::translate("FindRound", "Went on from the top.");
}

QString FindRound::noMatchMessage(const QString& find) {
  return QCoreApplication::translate("FindRound", "No match for \u201c%1\u201d.").arg(find);
}

QString FindRound::onlyMatchMessage(const QString& find) {
  return QCoreApplication::translate("FindRound", "The only match for \u201c%1\u201d.").arg(find);
}

}  // namespace pravella
