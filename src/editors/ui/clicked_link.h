#pragma once
// A click on a link of a memo: programs, dictionary entries, files and web pages. One behaviour
// for every memo view; each view's controller says whom it asks.

#include <QPoint>
#include <QString>
#include <functional>

class QTextEdit;

namespace pravella {

struct LinkAskers {
  // The web drawer is open: addresses go to it ("openWebSheetAndConnectURL").
  std::function<bool()> webDrawerOpen;
  // A memo search for a document's name (the month list's search).
  std::function<void(const QString&)> searchMemos;
  // Opens a local file with the desktop's application for it.
  std::function<void(const QString& path)> openFile;
  // Opens a text in the browser as webLaunchURL does.
  std::function<void(const QString& text)> launchURL;
  std::function<void(const char*)> sound;
};

// Scheme of the values that are addresses; every other value is a plain text link.
bool isAddressLink(const QString& value);

// "%" and two hexadecimal digits become that byte of the UTF-8 text.
QString percentDecoded(const QString& value);

// Follows the clicked link value. Always true: every value is handled.
bool followClickedLink(const QString& value, const LinkAskers& askers);

// The link under `point` (in the viewport of `view`), or an empty text. Qt's own anchorAt looks
// for the paragraph under the point by asking every paragraph from the first for its place: a
// layout that measures paragraphs as they are asked for (a long memo's, flat_text_layout.h)
// would lay out everything above the point at each click, and place the click by heights it
// had not painted with.
QString linkUnder(const QTextEdit& view, QPoint point);

// A single click (press and release on the same link, no selection made) on a link of the view
// calls `follow` with the link's value; the click also places the caret as usual.
void followLinksOnClick(QTextEdit* view, std::function<void(const QString& value)> follow);

}  // namespace pravella
