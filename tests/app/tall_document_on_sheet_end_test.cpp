// A day's document a million lines tall opened on the memo sheet (a click on its number, as a
// program asked) while the memo holds unsaved text, and the end asked for just then: the end
// does not wait for the document's lines, the memo's text is saved, and the status is 0.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "app_fixture.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/tall_document_read.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kLines = 1000000;
const QString kProgram = QStringLiteral("cal_clickNumberOnDiaryFileTable(1);");

void writeRtfd(const QString& package, const QByteArray& body) {
  ASSERT_TRUE(QDir().mkpath(package));
  QFile file(package + "/TXT.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\n" + body + "}");
}

[[noreturn]] void typeRunThenOpenTallOnSheetAndEnd() {
  takeParentsHome();
  const std::unique_ptr<pravella::Application> application = startShowing("Ab.rtfd");
  Calcndar& calendar = application->calendar();
  mainTextView* memo = application->window().documentView();
  // The program typed at the memo's end and run by Escape: the memo now holds unsaved text.
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, kProgram);
  QTest::keyClick(memo, Qt::Key_Escape);
  if (!pravella::test::becomesTrue([memo] { return !memo->isRunning(); }, 60000)) std::_Exit(5);
  QTableWidget* table = application->window().diaryFileField();
  const int row = static_cast<int>(calendar.diaryFiles().indexOf(QStringLiteral("Tall.rtfd")));
  if (row < 0) std::_Exit(6);
  const QPoint number = table->visualItemRect(table->item(row, 0)).center();
  // From the event loop, as a user's click comes: the end is asked for the moment before it.
  QTimer::singleShot(0, table, [table, number] {
    ::raise(SIGTERM);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, number);
  });
  std::_Exit(application->exec());
}

// Today's small Ab and a Tall of `lines` short lines under the user's own line.
void writeSmallAndTall(int lines) {
  writeRtfd(today() + "/Ab.rtfd", "small doc\\par\n");
  QByteArray tall = "my own line\\par\n";
  tall.reserve(static_cast<qsizetype>(lines) * 8);
  for (int i = 0; i < lines; ++i) tall += " q\\par\n";
  writeRtfd(today() + "/Tall.rtfd", tall);
}

TEST(TallDocumentOnSheetEnd, TheEndDoesNotWaitForItsLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeSmallAndTall(kLines);
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(typeRunThenOpenTallOnSheetAndEnd(), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(today() + "/Ab.rtfd").contains(kProgram));
  EXPECT_TRUE(before.changedOnly({"Ab.rtfd"}));
}

// A word typed into the memo sheet, then a click on the row of a document of some millions of
// lines made by another program; its read aside is over and its text about to be shown when
// the end is asked for. Showing that much text takes the GUI thread longer than the end's
// limit, so the word must have been secured before, and the end must not wait for the showing.
constexpr int kTallerLines = 2500000;
const QString kWord = QStringLiteral("zebraword");

[[noreturn]] void typeIntoSheetOpenTallerAndEnd() {
  takeParentsHome();
  const std::unique_ptr<pravella::Application> application = startShowing("Ab.rtfd");
  Calcndar& calendar = application->calendar();
  QTextEdit* sheet = openMemoSheet(*application);
  sheet->setFocus();
  QTest::keyClicks(sheet, kWord);
  QTableWidget* table = application->window().diaryFileField();
  const int row = static_cast<int>(calendar.diaryFiles().indexOf(QStringLiteral("Tall.rtfd")));
  if (row < 0) std::_Exit(6);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, 1)).center());
  if (pravella::asideReadsGoing() == 0) std::_Exit(7);
  // The read's answer waits in the queue once its thread is done; the GUI thread takes nothing
  // meanwhile, as when it is busy.
  while (pravella::asideReadsGoing() > 0) ::usleep(10000);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(TallDocumentOnSheetEnd, AWordTypedIntoTheSheetBeforeATallerDocumentIsShownIsSaved) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeSmallAndTall(kTallerLines);
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(typeIntoSheetOpenTallerAndEnd(), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(sheetFile()).contains(kWord))
      << "the word typed into the memo sheet is " << (keptEdits().isEmpty() ? "in no file" : "only in the recovery folder");
  EXPECT_TRUE(before.unchanged());
}

}  // namespace
