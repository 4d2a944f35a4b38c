#include "editors/ui/guarded_text_edit.h"

#include <QContextMenuEvent>
#include <QMenu>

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

void GuardedTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Qt's own menu looks for a link under the point (for its "Copy Link Location") from the
  // document's first paragraph on, asking each for its place: a long memo laid out by paragraph
  // (flat_text_layout.h) would be laid out down to the point at a right click. That entry is
  // offered only where Qt itself follows links; elsewhere the menu is made without the point.
  if (textInteractionFlags() & (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard)) {
    QTextEdit::contextMenuEvent(event);
    return;
  }
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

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
