#pragma once
// Words longer than a line, wrapped anywhere. Qt's default wrap (at word boundaries, or anywhere
// when a word is longer than the line) lays a line out by trying the word's end, giving up and
// trying again a character shorter: a paragraph of 100,000 characters without a space costs
// about a second a key, several times what the same editor costs wrapping anywhere. A memo that
// holds a word longer than `kLongestWordWrappedAtBoundaries` characters (a program's long row of
// digits, a pasted line of data) wraps anywhere instead; ordinary words keep breaking at their
// boundaries, and the memo goes back to that once no such word is left. A long memo (half a
// million characters or more) is laid out anew from the top in short steps when its wrap
// changes, the keys typed meanwhile following once the caret's place is laid out, and goes back
// to breaking at words only after a large removal or when it is read in again: a whole scan at
// every key would cost more than the wrap saves.

#include <QObject>
#include <QString>

class QTextDocument;
class QTextEdit;

namespace pravella {

inline constexpr int kLongestWordWrappedAtBoundaries = 5000;

// The length of the longest run of characters without a space, tab or line break in `text`.
int longestUnbrokenRun(const QString& text);
// The same over a whole document, block by block.
int longestUnbrokenRun(const QTextDocument& doc);

// `edit` wraps anywhere while its document holds a word longer than the limit, and at word
// boundaries otherwise. Call it once an editor is made, and again after it is given another
// document; later edits are followed from the document's changes.
void keepLongWordsWrapped(QTextEdit* edit);

}  // namespace pravella
