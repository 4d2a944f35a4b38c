#pragma once
// How tall a memo may grow. Qt lays a text document out with its positions in 26.6 fixed point
// held in an int, so nothing below 33,554,431 pixels from the top can be placed: a document
// taller than that overflows its positions, and its layout never reaches its end (each edit
// lays it all out again, for minutes). Well before that, past 21,474,836 pixels (the largest
// int over 100), a text editor's scroll bar loses its range and the view cannot scroll at
// all.
// Lower still, a text editor's document is laid out on a single page of 8,388,607 pixels (its
// page has no height of its own, and Qt takes the largest it keeps): a line whose bottom
// passes it sends the layout looking for a next page that never comes, and the GUI thread never
// returns (a memo of a million short lines read in, about 19 million pixels). A document read
// in that is taller than that page, or than the memo's limit, is kept without a layout; so a
// program's text that would make a memo taller than that stops there, and the memo it made is
// still shown at the next start.
//
// Heights are estimated from the lines and the font in use, since asking Qt's layout for the
// document's height lays all of it out first; the real bottom of the last line counts instead
// when it is laid out already. The limit keeps a twentieth of the room as a margin.

#include <QString>
#include <QStringView>

class QFont;
class QTextCursor;
class QTextDocument;

namespace pravella {

// The most the layout holds, in pixels (the largest 26.6 fixed-point value).
inline constexpr double kLayoutHeightLimit = 33554431.0;
// The most a text editor's scroll bar reaches, in pixels.
inline constexpr double kScrollHeightLimit = 21474836.0;
// The depth of the one page a text editor's document is laid out on, in pixels (the largest
// int over 256).
inline constexpr double kLayoutPageHeight = 8388607.0;
// A run stopped at the limit still ends with its reason and ".NO." below it: a memo shown
// again may pass the limit by this many lines.
inline constexpr int kRunEndLines = 4;
// The environment variable that sets a smaller limit, in pixels (tests).
inline constexpr char kMemoHeightLimitVariable[] = "PRAVELLA_MEMO_HEIGHT_LIMIT";

// The height a memo may reach: nineteen twentieths of kScrollHeightLimit, or the environment's.
double memoHeightLimit();
// The height of one line of `font` as the layout makes it (whole pixels).
double lineHeightOf(const QFont& font);
// The estimated height of `doc`, in lines of `lineHeight`.
double estimatedHeight(const QTextDocument& doc, double lineHeight);
// What the height of a text is estimated from: its line height, and the width its lines wrap
// at with the width of an average character (no wrapping when either is 0).
struct TextMeasure {
  double lineHeight = 1;
  double charWidth = 0;
  double width = 0;
};
// The measure of `doc`'s text as tooTallForMemo takes it: its fonts and its width. A text read
// into a memo showing `doc` (its template) is measured with it before it goes in.
TextMeasure measureOf(const QTextDocument& doc);
// The estimated height of a text of `lines` lines and `characters` characters in all.
double estimatedHeight(double lines, double characters, const TextMeasure& measure);
// Whether a plain text (lines ending in "\n") would be too tall for a start to show in a memo
// measured by `measure` (tooTallForMemo once read in). Any thread.
bool textTooTallToShow(QStringView text, const TextMeasure& measure);
// The height a document read in may have to be laid out and shown: the lower of
// memoHeightLimit() and nineteen twentieths of kLayoutPageHeight.
double shownHeightLimit();
// True when `doc` is already taller than a memo may be shown.
bool tooTallForMemo(const QTextDocument& doc);

// How much of `text` may go in at `at` before the memo would grow past the height a start can
// still show (shownHeightLimit): all of it,
// or the part up to and including the last line end that fits. `lineHeight` is set to the
// height the estimate used, for the message.
qsizetype textThatFits(const QTextCursor& at, QStringView text, double* lineHeight = nullptr);

// Why a program's text stopped: names shownHeightLimit in pixels and in lines of `lineHeight`.
QString tooTallMessage(double lineHeight);
// The status line's text for a document too tall to be laid out.
QString tooTallDocumentMessage(const QTextDocument& doc);

}  // namespace pravella
