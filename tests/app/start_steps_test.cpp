// What the window does not show at its first frame is made a part a turn after it. Whatever
// the user does first reaches it whole: a shortcut typed in the first turn after the first
// frame opens its drawer wired as ever; plain typing meanwhile goes into the memo and does not
// wait for the rest.

#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "app/desk_tools.h"
#include "app_fixture.h"
#include "tools/text/ui/cal_doc_search.h"

namespace {

using namespace app_test;

// Posts `then` once the main window's first expose comes: it runs in the first turn after the
// first frame, before any part made after it.
class FirstTurnAfterFirstFrame : public QObject {
 public:
  FirstTurnAfterFirstFrame(std::function<QWindow*()> window, std::function<void()> then)
      : window_(std::move(window)), then_(std::move(then)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || !then_ || watched != window_()) return false;
    QMetaObject::invokeMethod(this, std::exchange(then_, nullptr), Qt::QueuedConnection);
    qApp->removeEventFilter(this);
    return false;
  }

 private:
  std::function<QWindow*()> window_;
  std::function<void()> then_;
};

class StartSteps : public App {
 protected:
  void SetUp() override {}
};

TEST_F(StartSteps, AShortcutInTheFirstTurnOpensItsDrawerWholeAndTypingDoesNotWait) {
  bool ran = false;
  bool madeBeforeKeys = true;
  bool madeAfterTyping = true;
  bool madeAfterShortcut = false;
  QString typed;
  FirstTurnAfterFirstFrame first([this] { return app ? app->window().windowHandle() : nullptr; },
                                 [&] {
                                   ran = true;
                                   madeBeforeKeys = app->madeWhole();
                                   window().activateWindow();
                                   memo()->setFocus();
                                   QTest::keyClicks(memo(), QStringLiteral("one two"));
                                   madeAfterTyping = app->madeWhole();
                                   typed = memo()->toPlainText();
                                   select(4, 7);
                                   QTest::keySequence(memo(), QKeySequence::Find);
                                   madeAfterShortcut = app->madeWhole();
                                 });
  App::SetUp();
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return ran; }));
  EXPECT_FALSE(madeBeforeKeys);
  EXPECT_FALSE(madeAfterTyping);
  EXPECT_EQ(typed, QStringLiteral("one two"));
  EXPECT_TRUE(madeAfterShortcut);
  // The search sheet is open, with the selection as its find text.
  auto* sheet = window().findChild<QDockWidget*>(QStringLiteral("searchToggleView"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(pravella::test::becomesTrue([sheet] { return sheet->isVisible(); }));
  EXPECT_EQ(app->deskTools().docSearch()->findStringField()->text(), QStringLiteral("two"));
  // The Tools menu holds every item, as after the launch.
  QMenu* tools = nullptr;
  for (QAction* a : window().menuBar()->actions())
    if (a->text() == QStringLiteral("&Tools")) tools = a->menu();
  ASSERT_NE(tools, nullptr);
  QStringList items;
  for (QAction* a : tools->actions()) items << a->text();
  for (const char* item : {"&Find and Replace...", "Fi&nder", "Tool Drawer", "Video Capture"})
    EXPECT_TRUE(items.contains(QString::fromLatin1(item))) << item << " " << s(items.join('|'));
}

}  // namespace
