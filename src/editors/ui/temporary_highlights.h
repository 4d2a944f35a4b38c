#pragma once
// Temporary background colours of a text view (search hits, marked words): drawn over the
// text as the view's extra selections, so they are never part of the document and never
// saved. Every feature that marks text goes through these functions.

#include <QColor>
#include <QList>
#include <QTextCursor>

#include <vector>

class QTextEdit;

namespace pravella {

// Adds a highlight of `colour` over each cursor's selection.
void addTemporaryHighlights(QTextEdit* view, const QList<QTextCursor>& ranges, const QColor& colour);
// Adds a highlight of `colour` over the `length` characters at each of `starts` (ascending,
// not overlapping). Many hits (a word on every line of a long memo) are kept as positions and
// only those around the shown part of the view become selections, redrawn as it scrolls or
// resizes: a selection per hit of the whole memo would hold the window for seconds.
void addTemporaryHits(QTextEdit* view, std::vector<int> starts, int length, const QColor& colour);
// Removes every temporary highlight of the view.
void clearTemporaryHighlights(QTextEdit* view);
bool hasTemporaryHighlights(const QTextEdit* view);

}  // namespace pravella
