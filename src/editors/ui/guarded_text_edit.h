#pragma once
// The text views of every window and drawer. Qt's text editors end the process when their
// insert is handed data with no formats, and another program's clipboard can hand over just
// that: its owner ends between a look at the clipboard and the read of it (the context menu
// finds something to paste, the user chooses Paste after the program that copied has quit).
// These editors' insert, whichever way the data comes (a key, the context menu, the middle
// button, a drop, a program's paste), reads another program's data once, and takes it only
// when it holds something the view can use and no more than a view lays out at once
// (editors/ui/paste_guard.h).
//
// No other code makes a QTextEdit, QPlainTextEdit or QTextBrowser (tests/layers/owners.txt): a
// view that derives its own insert overrides insertUsable, never insertFromMimeData.

#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

class QContextMenuEvent;
class QMimeData;

namespace pravella {

class GuardedTextEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit GuardedTextEdit(QWidget* parent = nullptr);
  explicit GuardedTextEdit(const QString& text, QWidget* parent = nullptr);

  // Puts `source` in at the caret as a paste of it does, if the view takes it.
  void insertPasted(const QMimeData* source) { insertFromMimeData(source); }

 protected:
  void insertFromMimeData(const QMimeData* source) final;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The insert of data found usable: the editor's own unless a view inserts its own way.
  virtual void insertUsable(const QMimeData& source);
};

class GuardedPlainTextEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit GuardedPlainTextEdit(QWidget* parent = nullptr);

  void insertPasted(const QMimeData* source) { insertFromMimeData(source); }

 protected:
  void insertFromMimeData(const QMimeData* source) final;
};

// A view of links (Tab goes from one to the next), read-only as it comes.
class GuardedTextBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit GuardedTextBrowser(QWidget* parent = nullptr);

 protected:
  void insertFromMimeData(const QMimeData* source) final;
};

}  // namespace pravella
