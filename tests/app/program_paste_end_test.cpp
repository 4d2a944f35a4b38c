// A program's paste of a big document into the memo sheet, then SIGTERM: the paste is refused
// with its size, as the same paste by a key is, so the window answers and the end finds it
// free; the line typed to run it is saved, nothing else changes, and the status is 0.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include "app_fixture.h"
#include "child_app.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kLines = 100000;  // about 2 M characters: more than a paste takes at once
const QString kRun = QStringLiteral("cal_pasteToMemoFromDoc(0);");

[[noreturn]] void pasteByProgramThenEnd() {
  takeParentsHome();
  const std::unique_ptr<pravella::Application> application = startShowing("zbig.rtfd");
  mainTextView* memo = application->window().documentView();
  if (!pravella::test::becomesTrue(
          [memo] { return !memo->isReadOnly() && memo->document()->blockCount() >= kLines; }, 120000))
    std::_Exit(6);
  QTextEdit* sheet = openMemoSheet(*application);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, kRun);
  QTest::keyClick(memo, Qt::Key_Escape);
  auto* bar = application->window().findChild<QStatusBar*>();
  if (!bar) std::_Exit(7);
  if (!pravella::test::becomesTrue([bar] { return bar->currentMessage().startsWith("Nothing pasted"); }, 120000))
    std::_Exit(8);
  if (sheet->toPlainText().contains("printed line")) std::_Exit(9);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(ProgramPasteEnd, ABigPasteByAProgramIsRefusedAndTheEndSavesTheLineThatRanIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QByteArray body = "first\\par\n";
  body.reserve(kLines * 24);
  for (int i = 0; i < kLines; ++i) body += "printed line " + QByteArray::number(i).rightJustified(6, '0') + "\\par\n";
  const QString package = today() + "/zbig.rtfd";
  ASSERT_TRUE(QDir().mkpath(package));
  QFile file(package + "/TXT.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\n" + body + "}");
  file.close();
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(pasteByProgramThenEnd(), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(package).contains(kRun));
  EXPECT_TRUE(before.changedOnly({"zbig.rtfd"}));
  EXPECT_FALSE(pravella::plainTextOfRichTextFile(sheetFile()).contains("printed line"));
}

}  // namespace
