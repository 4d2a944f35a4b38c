#pragma once
// Every view that shows a rich text document reads it here, so that one that does not read
// whole is told the same way everywhere: a line on the console and the status line of the
// view's window, or, in a window with none, the empty view itself. What was shown is
// never saved over the file silently: the save keeps the file aside first (unread_documents.h).

#include <QString>

#include "platform/rich_text_file.h"

class QTextEdit;
class QWidget;

namespace pravella {

// Reads `file` (what `shown` leads to; `shown` itself when empty) into `view`'s document and
// says what was wrong, naming `shown`.
RichTextRead readDocumentIntoView(QTextEdit* view, const QString& shown, const QString& file = {});

// The sentence for a read that was not whole, naming `shown`; empty for a whole or missing one.
QString unreadDocumentSentence(const RichTextRead& read, const QString& shown);

// Says `read`'s sentence where `view` is, or takes back what was said of the last document.
void tellUnreadDocument(QTextEdit* view, const RichTextRead& read, const QString& shown);

// Why a view that shows only what it can save again refuses the document at `file` (shown as
// `shown`), said on the status line of `view`'s window and the console.
void tellDocumentRefused(QWidget* view, const QString& shown, const QString& file);

}  // namespace pravella
