// While a large document is read aside the memo is blank and read-only: what the user types
// then is answered on the status line (the memo takes typing once the document is read), never
// dropped unheard; once it is read the memo takes typing again and the line is cleared.

#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>

#include "app_fixture.h"
#include "editors/ui/tall_document_read.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

class KeysWhileReading : public App {
 protected:
  void SetUp() override {}
};

TEST_F(KeysWhileReading, AreAnsweredOnTheStatusLineAndTypingGoesOnOnceItIsRead) {
  // Over the size read aside, short enough for the memo.
  const QString text = QStringLiteral("line of the large memo\n").repeated(60000);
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

}  // namespace
