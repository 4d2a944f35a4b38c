// While a large document is read aside the memo is blank and read-only: what the user types
// then is answered on the status line (the memo takes typing once the document is read), never
// dropped unheard; once it is read the memo takes typing again and the line is cleared.

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>

#include "app_fixture.h"
#include "editors/ui/tall_document_read.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

class KeysWhileReading : public App {
 protected:
  void SetUp() override {}
  // Today holds "Large.rtfd" of `text`, over the size read aside, and "Aa.rtfd"; the
  // application is started and every read of its start is done.
  void startWithLargeAndSmall(const QString& text) {
    QDir().mkpath(today());
    QTextDocument doc;
    doc.setPlainText(text);
    ASSERT_TRUE(pravella::writeRtfdFile(today() + "/Large.rtfd", doc));
    ASSERT_GT(pravella::documentTextBytes(today() + "/Large.rtfd"), pravella::kReadAsideFromBytes);
    doc.setPlainText(QStringLiteral("small"));
    ASSERT_TRUE(pravella::writeRtfdFile(today() + "/Aa.rtfd", doc));
    App::SetUp();
    waitLaunched();
    ASSERT_TRUE(pravella::test::becomesTrue([] { return pravella::asideReadsGoing() == 0; }, 60000));
    ASSERT_TRUE(pravella::test::queuedWorkDone());
  }
};

TEST_F(KeysWhileReading, AreAnsweredOnTheStatusLineAndTypingGoesOnOnceItIsRead) {
  // Over the size read aside, short enough for the memo.
  ASSERT_NO_FATAL_FAILURE(startWithLargeAndSmall(QStringLiteral("line of the large memo\n").repeated(60000)));
  QTableWidget* table = window().diaryFileField();
  const auto click = [&](const QString& name) {
    const int row = static_cast<int>(calendar().diaryFiles().indexOf(name));
    ASSERT_GE(row, 0) << s(name);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(row, 1)).center());
  };
  click(QStringLiteral("Aa.rtfd"));
  ASSERT_TRUE(
      pravella::test::becomesTrue([this] { return memo()->toPlainText() == QLatin1String("small"); }));
  click(QStringLiteral("Large.rtfd"));
  // The read's answer comes through the event loop: the keys come before it.
  ASSERT_TRUE(memo()->isReadOnly());
  memo()->setFocus();
  QTest::keyClicks(memo(), QStringLiteral("early"));
  const QString said = window().statusBar()->currentMessage();
  EXPECT_TRUE(said.startsWith(QStringLiteral("Reading "))) << s(said);
  EXPECT_TRUE(said.endsWith(QStringLiteral("The memo takes typing once it is read."))) << s(said);
  EXPECT_TRUE(sounds().contains(QStringLiteral("Basso")));

  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !memo()->isReadOnly(); }, 60000));
  EXPECT_FALSE(window().statusBar()->currentMessage().contains(QStringLiteral("takes typing")))
      << s(window().statusBar()->currentMessage());
  EXPECT_FALSE(memo()->toPlainText().contains(QStringLiteral("early")));
  memo()->setFocus();
  QTest::keyClicks(memo(), QStringLiteral("later"));
  EXPECT_TRUE(memo()->toPlainText().startsWith(QStringLiteral("laterline of the large memo")));
}

// A click in the memo, then every key that would change a text, run its code or save it, while
// the document is read and built into the memo: none of them changes it or writes it cut short,
// and once it is in, what is typed is saved.
TEST_F(KeysWhileReading, ChangeNothingAndTypingOnceItIsReadIsSaved) {
  const QString text = QStringLiteral("1+1\n") + QStringLiteral("line of the large memo\n").repeated(60000);
  const QString large = today() + "/Large.rtfd";
  ASSERT_NO_FATAL_FAILURE(startWithLargeAndSmall(text));
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  const auto day = pravella::test::FolderSnapshot::of(today());
  QTableWidget* table = window().diaryFileField();
  const int row = static_cast<int>(calendar().diaryFiles().indexOf(QStringLiteral("Large.rtfd")));
  ASSERT_GE(row, 0);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, 1)).center());
  // While its paragraphs are built into the memo, the first of them in already.
  ASSERT_TRUE(pravella::test::becomesTrue(
      [this] { return pravella::asideFillsGoing() > 0 && memo()->document()->blockCount() > 2; }, 60000));
  ASSERT_TRUE(memo()->isReadOnly());
  QTest::mouseClick(memo()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  memo()->setFocus();
  struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Key& key :
       {Key{Qt::Key_V, Qt::ControlModifier}, Key{Qt::Key_Insert, Qt::ShiftModifier},
        Key{Qt::Key_X, Qt::ControlModifier}, Key{Qt::Key_Z, Qt::ControlModifier},
        Key{Qt::Key_A, Qt::ControlModifier}, Key{Qt::Key_Delete, Qt::NoModifier},
        Key{Qt::Key_Backspace, Qt::NoModifier}, Key{Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier},
        Key{Qt::Key_Enter, Qt::KeypadModifier}, Key{Qt::Key_Escape, Qt::NoModifier},
        Key{Qt::Key_S, Qt::ControlModifier}, Key{Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier},
        Key{Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier}}) {
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : memo();
    QTest::keyClick(focus, static_cast<Qt::Key>(key.key), key.modifiers);
  }
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !memo()->isReadOnly(); }, 60000));
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(memo()->toPlainText() == text) << memo()->document()->blockCount() << " paragraphs";
  EXPECT_TRUE(day.unchanged());
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(large) == text);

  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo(), QStringLiteral("typed"));
  typeShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_TRUE(pravella::test::becomesTrue(
      [&] { return pravella::plainTextOfRichTextFile(large).endsWith(QStringLiteral("memo\ntyped")); }));
  EXPECT_TRUE(day.changedOnly({"Large.rtfd"}));
}

}  // namespace
