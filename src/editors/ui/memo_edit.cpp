/*
 * Memo editor behaviour layered on GuardedTextEdit: redo keys, copy and paste. A Ctrl+Y that is
 * not the platform's Redo is sent back to the editor as the first Redo binding, so it takes that
 * key's route. Copy adds the selection's attachments to Qt's mime data. Paste tries attachments
 * with their files, then a lone picture, then plain insertion, switching away from a picture's
 * format first.
 */
#include "editors/ui/memo_edit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QTextCursor>

#include "editors/ui/long_word_wrap.h"
#include "editors/ui/memo_clipboard.h"
#include "editors/ui/memo_drop.h"
#include "platform/rtf.h"

namespace pravella {

MemoEdit::MemoEdit(QWidget* parent) : GuardedTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  keepLongWordsWrapped(this);
}

MemoEdit::MemoEdit(const QString& text, QWidget* parent) : GuardedTextEdit(text, parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  keepLongWordsWrapped(this);
}

namespace {

// Ctrl+Y where the platform's Redo is another key.
bool isOtherRedoKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier &&
         !key->matches(QKeySequence::Redo);
}

}  // namespace

bool MemoEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && isOtherRedoKey(static_cast<QKeyEvent*>(event))) {
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    // With no Redo binding, or an empty first one, Ctrl+Y falls through to the base class.
    if (!keys.isEmpty() && !keys.first().isEmpty()) {
      const QKeyCombination redo = keys.first()[0];
      QKeyEvent asRedo(QEvent::KeyPress, redo.key(), redo.keyboardModifiers());
      QCoreApplication::sendEvent(this, &asRedo);
      event->accept();
      return true;
    }
  }
  return GuardedTextEdit::event(event);
}

QMimeData* MemoEdit::createMimeDataFromSelection() const {
  QMimeData* mime = QTextEdit::createMimeDataFromSelection();
  const QTextCursor selection = textCursor();
  // Qt may return no mime data; attachments are added only for a non-empty selection, by its start
  // and end positions.
  if (mime && selection.hasSelection())
    addCopiedAttachments(*document(), selection.selectionStart(), selection.selectionEnd(), *mime);
  return mime;
}

void MemoEdit::insertUsable(const QMimeData& source) {
  QTextCursor cursor = textCursor();
  if (acceptRichText() && insertWithCopiedAttachments(cursor, source)) {
    setTextCursor(cursor);
    ensureCursorVisible();
    return;
  }
  // A picture alone (another program's, or the one Picture Size left) goes in as a dropped
  // picture does; the editor would paste nothing.
  if (acceptRichText() && !source.hasText() && pastePicture(this, source)) {
    ensureCursorVisible();
    return;
  }
  // Text pasted or dropped behind a picture takes the picture's font, never the picture.
  QTextCursor before = cursor;
  // The format read is that of the character just before the selection's start, or just before the
  // caret when nothing is selected.
  before.setPosition(cursor.selectionStart());
  const bool behindPicture =
      cursor.hasSelection() ? before.charFormat().isImageFormat() : cursor.charFormat().isImageFormat();
  if (!behindPicture) {
    GuardedTextEdit::insertUsable(source);
    return;
  }
  // One edit block, so the removal, the new format and the insertion undo as a single step.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  cursor.setCharFormat(rtf::textFormatOf(cursor.charFormat()));
  setTextCursor(cursor);
  GuardedTextEdit::insertUsable(source);
  cursor.endEditBlock();
}

bool MemoEdit::canInsertFromMimeData(const QMimeData* source) const {
  // The picture check runs only for non-null data in an editor taking rich text.
  return QTextEdit::canInsertFromMimeData(source) || (source && acceptRichText() && carriesPicture(*source));
}

}  // namespace pravella
