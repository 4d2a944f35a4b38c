#pragma once
// MemoEdit: the text editor under every memo view (the main memo, the memo sheet, the row memo
// view, the finder's text, the bookmark and launcher memos). Its copy carries the selection's
// attachments and its paste is the memo's: copied attachments come with their files, a picture
// alone on the clipboard goes in as a dropped picture does, and text pasted behind a picture
// takes the picture's font, never the picture.
// Its vertical scroll bar is always shown: a bar that comes and goes changes the width of the
// text, and every change of width lays the whole memo out again. A memo grown past some twenty
// million pixels (a million short lines a program printed) had the bar flip at each edit, and
// each edit then took a layout of everything.
// A memo holding a word longer than a few thousand characters wraps anywhere (long_word_wrap.h).
// Ctrl+Y redoes as well as the platform's Redo key (Ctrl+Shift+Z on X11): it is sent on as that
// key, so that a long memo's step made parked is redone the same way (parked_edit_step.h).

#include "editors/ui/guarded_text_edit.h"

namespace pravella {

class MemoEdit : public GuardedTextEdit {
  Q_OBJECT
 public:
  explicit MemoEdit(QWidget* parent = nullptr);
  explicit MemoEdit(const QString& text, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertUsable(const QMimeData& source) override;
  // A picture alone is something to paste, which the text editor alone would refuse.
  bool canInsertFromMimeData(const QMimeData* source) const override;
};

}  // namespace pravella
