// On a display where no program owns the clipboard or the selection (after a restart, or once
// the program that copied has ended), Ctrl+V, Shift+Insert and the middle button, given through
// the X server as a user gives them, paste nothing into the memo and the To Do list: the
// application goes on and takes the next key.

#include <QClipboard>
#include <QMimeData>

#include "app/app_fixture.h"
#include "support/x_server_input.h"

namespace {

using namespace app_test;
using pravella::test::XServerInput;
namespace keysym = pravella::test::keysym;

class NoOwner : public App {};

bool nothingOwned(QClipboard::Mode mode) {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData(mode);
  return !mime || mime->formats().isEmpty();
}

TEST_F(NoOwner, PasteKeysAndTheMiddleButtonPasteNothing) {
  XServerInput input;
  if (!input.missing().isEmpty()) GTEST_SKIP() << input.missing().toStdString();
  ASSERT_TRUE(
      input.hasKeys({keysym::kControl, keysym::kShift, keysym::kInsert, 'v', 'w', 'o', 'r', 'd', 'x'}));
  waitLaunched();
  ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
  // What this process held goes: no one owns either then.
  QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
  QGuiApplication::clipboard()->clear(QClipboard::Selection);
  ASSERT_TRUE(pravella::test::becomesTrue([] { return nothingOwned(QClipboard::Clipboard); }));
  ASSERT_TRUE(pravella::test::becomesTrue([] { return nothingOwned(QClipboard::Selection); }));

  clickMenuItem(menuEntry({"&Tools", "&To Do"}));
  QTextEdit* toDo = nullptr;
  ASSERT_TRUE(pravella::test::becomesTrue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = w->findChild<QTextEdit*>(QStringLiteral("toDoMemoView")); v && shown(v)) toDo = v;
    return toDo != nullptr;
  }));
  for (QTextEdit* view : {static_cast<QTextEdit*>(memo()), toDo}) {
    SCOPED_TRACE(s(view->objectName()));
    view->window()->raise();
    view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    const QPoint at = view->viewport()->mapToGlobal(QPoint(10, 10));
    input.click(at);
    ASSERT_TRUE(pravella::test::becomesTrue([view] { return view->hasFocus(); }));
    const QString before = view->toPlainText();
    input.type(QStringLiteral("word"));
    input.tap('v', {keysym::kControl});
    input.tap(keysym::kInsert, {keysym::kShift});
    input.click(at, 2);
    input.type(QStringLiteral("x"));
    // The keys come in order: the last one in means the pastes before it were handled.
    ASSERT_TRUE(pravella::test::becomesTrue([&] {
      return view->toPlainText().contains(QStringLiteral("x"));
    })) << s(view->toPlainText());
    const QString after = view->toPlainText();
    EXPECT_TRUE(after.contains(QStringLiteral("wordx"))) << s(after);
    EXPECT_EQ(s(QString(after).remove(QStringLiteral("wordx"))), s(before));
  }
}

}  // namespace
