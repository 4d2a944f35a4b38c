#include "editors/ui/guarded_text_edit.h"

#include "editors/ui/long_memo_layout.h"
#include "editors/ui/paste_guard.h"

namespace pravella {

GuardedTextEdit::GuardedTextEdit(QWidget* parent) : QTextEdit(parent) {}

GuardedTextEdit::GuardedTextEdit(const QString& text, QWidget* parent) : QTextEdit(text, parent) {}

void GuardedTextEdit::insertFromMimeData(const QMimeData* source) {
  insertIfUsable(
      this, source, [this](const QMimeData& data) { return canInsertFromMimeData(&data); },
      // Into a long memo that Qt still lays out, as a key typed then goes in.
      [this](const QMimeData& data) { LongMemoMoves::editInto(this, [&] { insertUsable(data); }); });
}

void GuardedTextEdit::insertUsable(const QMimeData& source) { QTextEdit::insertFromMimeData(&source); }

GuardedPlainTextEdit::GuardedPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void GuardedPlainTextEdit::insertFromMimeData(const QMimeData* source) {
  insertIfUsable(
      this, source, [this](const QMimeData& data) { return canInsertFromMimeData(&data); },
      [this](const QMimeData& data) { QPlainTextEdit::insertFromMimeData(&data); });
}

GuardedTextBrowser::GuardedTextBrowser(QWidget* parent) : QTextBrowser(parent) {}

void GuardedTextBrowser::insertFromMimeData(const QMimeData* source) {
  insertIfUsable(
      this, source, [this](const QMimeData& data) { return canInsertFromMimeData(&data); },
      [this](const QMimeData& data) { QTextBrowser::insertFromMimeData(&data); });
}

}  // namespace pravella
