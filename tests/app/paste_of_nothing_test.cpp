// A paste or a drop of nothing, into every editable text view of every window and drawer: the
// clipboard as the desktop hands it over when no program owns it (data with no formats, on
// which Qt's text editors end the process). Ctrl+V, Shift+Insert, the middle button, the context
// menu and a drop: the application goes on and nothing changes, in the views or on disk. A
// drop of an empty list of addresses beside text drops the text; more text than a view takes
// at once is refused with its size.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

#include <set>

#include "app_fixture.h"
#include "editors/ui/paste_guard.h"
#include "net/mail/mail_settings.h"
#include "support/folder_snapshot.h"
#include "text_views.h"
#include "tools/bookmarks/ui/cal_todo.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

void setNothingOnTheClipboard() { QGuiApplication::clipboard()->setMimeData(new QMimeData); }

class PasteOfNothing : public App {
 protected:
  // The context menu by the right button: its Paste (where it has one) takes nothing.
  void contextMenuPaste(QWidget* view) {
    bool looked = false;
    QTimer::singleShot(0, [&] {
      looked = true;
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")) {
          EXPECT_FALSE(a->isEnabled()) << s(view->objectName());
        }
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    QWidget* input = inputOf(view);
    const QPoint at = input->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, input->mapToGlobal(at));
    QApplication::sendEvent(input, &event);
    ASSERT_TRUE(pravella::test::becomesTrue([&] { return looked; }));
    ASSERT_TRUE(pravella::test::becomesTrue([] { return !QApplication::activePopupWidget(); }));
  }

  static void dropNothing(QWidget* view) {
    QWidget* input = inputOf(view);
    QMimeData nothing;
    const QPointF at = input->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &nothing, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &nothing, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(input, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &nothing, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &drop);
  }

  // Every way of pasting nothing into `view`: nothing changes.
  void pasteNothingInto(QWidget* view) {
    SCOPED_TRACE(s(view->metaObject()->className() + QStringLiteral(" ") + view->objectName()));
    // A view that takes typing only once a row is chosen (the row memo, the bookmark memos)
    // is as it is then.
    const bool wasReadOnly = readOnly(view);
    if (isTextEditor(view)) setReadOnly(view, false);
    view->window()->activateWindow();
    view->setFocus();
    const QString before = textOf(view);
    const auto files = pravella::test::FolderSnapshot::of(pravella::test::home());
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Paste);
    keys << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << QKeySequence(Qt::CTRL | Qt::Key_V);
    for (const QKeySequence& key : keys) {
      setNothingOnTheClipboard();
      QTest::keySequence(view, key);
    }
    setNothingOnTheClipboard();
    QTest::mouseClick(inputOf(view), Qt::MiddleButton, Qt::NoModifier, inputOf(view)->rect().center());
    contextMenuPaste(view);
    dropNothing(view);
    EXPECT_EQ(s(textOf(view)), s(before));
    EXPECT_TRUE(files.changedOnly({}));
    if (isTextEditor(view)) setReadOnly(view, wasReadOnly);
  }
};

TEST_F(PasteOfNothing, EveryTextViewOfEveryWindowTakesNothingAndTheApplicationGoesOn) {
  // The mail sheet opens once it has an account to send through.
  pravella::mail::MailSettings account;
  account.host = QStringLiteral("127.0.0.1");
  account.sender = QStringLiteral("me@example.org");
  ASSERT_TRUE(pravella::mail::writeMailSettings(account).ok);
  waitLaunched();
  std::set<QWidget*> swept;
  QStringList editors;
  const auto sweep = [&] {
    for (QWidget* view : shownTextViews()) {
      if (swept.count(view)) continue;
      swept.insert(view);
      pasteNothingInto(view);
      if (isTextEditor(view)) editors << view->objectName();
    }
  };
  sweep();
  for (const QStringList& opener : textViewOpeners()) {
    SCOPED_TRACE(s(opener.join(" > ")));
    QAction* entry = menuEntry(opener);
    ASSERT_NE(entry, nullptr);
    clickMenuItem(entry);
    ASSERT_TRUE(pravella::test::queuedWorkDone());
    tickEditSwitches();
    sweep();
  }
  editors.sort();
  // The views named are the ones a paste of nothing used to end the application from.
  for (const char* name : {"DocumentView", "toDoMemoView", "AmModeTextView", "progView", "mailTextField",
                           "bookMarkMemoField", "launcherMemoField", "finderTextView", "subTextView"})
    EXPECT_TRUE(editors.contains(QLatin1String(name))) << name << " in " << s(editors.join(", "));
}

// The memo's drop rules read the first address of a list that has none: the text beside it is
// dropped instead.
TEST_F(PasteOfNothing, ADropOfAnEmptyListOfAddressesWithTextDropsTheText) {
  waitLaunched();
  memo()->setFocus();
  QTest::keyClicks(memo(), QStringLiteral("typed "));
  QMimeData mime;
  mime.setUrls({});
  mime.setText(QStringLiteral("dropped"));
  QWidget* input = memo()->viewport();
  const QPoint at = memo()->cursorRect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(input, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(input, &drop);
  EXPECT_EQ(s(memo()->toPlainText()), "typed dropped");
}

// The paste commands programs give (the memo, the memo sheet, the tool drawer's text).
TEST_F(PasteOfNothing, ThePasteCommandsOfProgramsPasteNothing) {
  waitLaunched();
  clickMenuItem(menuEntry({"&View", "Memo &Sheet"}));
  for (const char* command : {"cal_docPaste", "cal_memoPaste", "cal_AmModeDocPaste"}) {
    SCOPED_TRACE(command);
    setNothingOnTheClipboard();
    run(QStringLiteral("%1(0);").arg(QLatin1String(command)));
  }
}

// Another program's clipboard that answers one request for its data and then none (one that
// serves a paste once, or ends right after the first request).
class AnswersOnce : public QMimeData {
 public:
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    if (format != QLatin1String("text/plain") || answered_) return {};
    answered_ = true;
    return QStringLiteral("pasted once");
  }

 private:
  mutable bool answered_ = false;
};

// What the paste looked at is what goes in, and the clipboard stays the other program's.
TEST_F(PasteOfNothing, AClipboardThatAnswersOnceIsPastedWhole) {
  waitLaunched();
  memo()->setFocus();
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
    SCOPED_TRACE(s(key.toString()));
    memo()->clear();
    const QPointer<QMimeData> theirs = new AnswersOnce;
    QGuiApplication::clipboard()->setMimeData(theirs);
    QTest::keySequence(memo(), key);
    EXPECT_EQ(s(memo()->toPlainText()), "pasted once");
    EXPECT_TRUE(theirs && QGuiApplication::clipboard()->mimeData() == theirs.data());
  }
}

class TooMuchToPaste : public PasteOfNothing {
 protected:
  // The To Do list's view, opened by its menu entry.
  QTextEdit* openToDo() {
    clickMenuItem(menuEntry({"&Tools", "&To Do"}));
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = w->findChild<QTextEdit*>(QStringLiteral("toDoMemoView")); v && shown(v)) return v;
    return nullptr;
  }
};

// More text than a view lays out at once is refused by the key, with its size on the status
// line; what the view held stays.
TEST_F(TooMuchToPaste, IsRefusedWithItsSizeInTheMemoAndTheToDoList) {
  waitLaunched();
  QTextEdit* toDo = openToDo();
  ASSERT_NE(toDo, nullptr);
  const qsizetype length = pravella::kLargestPaste + 1;
  for (QTextEdit* view : {static_cast<QTextEdit*>(memo()), toDo}) {
    SCOPED_TRACE(s(view->objectName()));
    view->window()->activateWindow();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("mine"));
    auto* mime = new QMimeData;
    mime->setText(QString(length, QLatin1Char('x')));
    QGuiApplication::clipboard()->setMimeData(mime);
    QTest::keySequence(view, QKeySequence::Paste);
    EXPECT_TRUE(view->toPlainText() == QLatin1String("mine")) << view->toPlainText().size() << " characters";
    QStatusBar* bar = view->window()->findChild<QStatusBar*>();
    if (!bar) bar = window().statusBar();
    EXPECT_EQ(s(bar->currentMessage()), s(pravella::tooLongToPasteMessage(length)));
    EXPECT_TRUE(bar->currentMessage().contains(QString::number(length)));
  }
  EXPECT_TRUE(sounds().contains(QStringLiteral("Basso")));
}

// The context menu's Paste, chosen by its key, is weighed as the keys' paste is: too much is
// refused with its size, and what fits goes in.
TEST_F(TooMuchToPaste, TheContextMenusPasteIsRefusedWithItsSize) {
  waitLaunched();
  QTextEdit* toDo = openToDo();
  ASSERT_NE(toDo, nullptr);
  toDo->window()->activateWindow();
  typeInto(toDo, QStringLiteral("mine"));
  const qsizetype length = pravella::kLargestPaste + 1;
  for (const qsizetype size : {length, qsizetype{5}}) {
    SCOPED_TRACE(size);
    QGuiApplication::clipboard()->setText(QString(size, QLatin1Char('x')));
    bool chosen = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      QTest::keyClick(menu, Qt::Key_P);  // "&Paste"
      chosen = true;
    });
    QWidget* input = toDo->viewport();
    const QPoint at = input->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, input->mapToGlobal(at));
    QApplication::sendEvent(input, &event);
    ASSERT_TRUE(pravella::test::becomesTrue([&] { return chosen && !QApplication::activePopupWidget(); }));
  }
  EXPECT_EQ(s(toDo->toPlainText()), "minexxxxx");
  QStatusBar* bar = toDo->window()->findChild<QStatusBar*>();
  if (!bar) bar = window().statusBar();
  EXPECT_EQ(s(bar->currentMessage()), s(pravella::tooLongToPasteMessage(length)));
}

// A long paste takes a moment: what was typed before it is in the recovery folder first.
TEST_F(TooMuchToPaste, WhatWasTypedIsSecuredBeforeALongPaste) {
  waitLaunched();
  QTextEdit* toDo = openToDo();
  ASSERT_NE(toDo, nullptr);
  toDo->window()->activateWindow();
  typeInto(toDo, QStringLiteral("typedfirst"));
  const QString pasted(pravella::kSecureBeforePasteFrom + 1, QLatin1Char('p'));
  QGuiApplication::clipboard()->setText(pasted);
  QTest::keySequence(toDo, QKeySequence::Paste);
  // At once: the copies the views keep on their own come seconds later.
  const QStringList kept = keptEdits().values();
  EXPECT_TRUE(kept.size() == 1 && kept.front().contains(QStringLiteral("typedfirst"))) << kept.size();
  EXPECT_TRUE(toDo->toPlainText() == QStringLiteral("typedfirst") + pasted) << toDo->toPlainText().size();
}

}  // namespace
