// A big document (300,000 short lines, one that fits a memo; a million, one too tall for it)
// opened in each view that shows one, with a word typed just before into another view, and
// SIGTERM while the document is still going into the view: the end does not wait for it,
// the word is saved, nothing else changes, and the status is 0.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QDockWidget>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include "app_fixture.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/month_diary_drawer.h"
#include "diary/ui/pravella.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/tall_document_view.h"
#include "platform/notification_center.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

const QString kWord = QStringLiteral("zebraword");

enum class Into { Memo, Sheet, RowView, TallView };

struct Case {
  const char* name;
  Into into;
  int lines;
};

const Case kCases[] = {
    {"memo", Into::Memo, 300000},
    {"memo_sheet", Into::Sheet, 300000},
    {"row_memo_view", Into::RowView, 300000},
    {"tall_view", Into::TallView, 1000000},
};

// The word goes into the memo sheet while the memo reads, else into the memo.
bool wordInSheet(Into into) { return into == Into::Memo || into == Into::TallView; }

void writeRtfd(const QString& package, const QByteArray& body) {
  ASSERT_TRUE(QDir().mkpath(package));
  QFile file(package + "/TXT.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\n" + body + "}");
}

int bigRow(Calcndar& calendar) { return static_cast<int>(calendar.diaryFiles().indexOf(QStringLiteral("Big.rtfd"))); }

void click(QTableWidget* table, int row, int column) {
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, column)).center());
}

// Part of the document and not all of it is in `doc` (built in steps, the event loop between).
bool partlyIn(const QTextDocument* doc, int lines) { return doc->blockCount() > 100 && doc->blockCount() < lines; }

[[noreturn]] void typeOpenBigAndEnd(const Case& c) {
  takeParentsHome();
  const std::unique_ptr<pravella::Application> application = startShowing("Ab.rtfd");
  Calcndar& calendar = application->calendar();
  mainTextView* memo = application->window().documentView();
  QTextEdit* sheet = openMemoSheet(*application);
  QTextEdit* typed = wordInSheet(c.into) ? sheet : memo;
  typed->setFocus();
  QTest::keyClick(typed, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(typed, kWord);
  if (!typed->toPlainText().contains(kWord)) std::_Exit(6);
  QTableWidget* table = application->window().diaryFileField();
  const int row = bigRow(calendar);
  if (row < 0) std::_Exit(7);
  std::function<bool()> reading;
  if (c.into == Into::Memo) {
    click(table, row, 1);  // its name: the memo
    reading = [memo, &c] { return partlyIn(memo->document(), c.lines); };
  } else if (c.into == Into::TallView) {
    click(table, row, 1);
    reading = [&calendar] {
      pravella::TallDocumentView* tall = calendar.tallDocumentView();
      return tall && tall->filling() && tall->textView()->blockCount() > 100;
    };
  } else if (c.into == Into::Sheet) {
    // A click on its number shows it on the memo sheet, as a program may ask.
    pravella::NotificationCenter::defaultCenter().post("cal_clickNumberOnDiaryFileTable", "1");
    click(table, row, 0);
    reading = [sheet, &c] { return partlyIn(sheet->document(), c.lines); };
  } else {
    Pravella& list = application->monthList();
    auto* dock = application->window().findChild<QDockWidget*>(QStringLiteral("monthDiaryView"));
    if (!dock) std::_Exit(7);
    dock->show();
    pravella::NotificationCenter::defaultCenter().post("resultFromTextViewSearch", QString(),
                                                       QStringList{"x", today() + "/Big.rtfd"});
    QTableWidget* rows = list.drawer()->monthDiaryField();
    if (!QTest::qWaitFor([rows] { return rows->rowCount() > 0 && rows->isVisible(); })) std::_Exit(7);
    click(rows, 0, 1);
    QTextEdit* view = list.drawer()->subTextView();
    reading = [view, &c] { return partlyIn(view->document(), c.lines); };
  }
  if (!pravella::test::becomesTrue(reading, 120000)) std::_Exit(8);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

class BigDocumentEnd : public testing::TestWithParam<Case> {};

TEST_P(BigDocumentEnd, TheEndDuringItsReadSavesTheWordTypedBeforeAndEndsWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case& c = GetParam();
  writeRtfd(today() + "/Ab.rtfd", "small doc\\par\n");
  QByteArray big;
  big.reserve(static_cast<qsizetype>(c.lines) * 6);
  for (int i = 0; i < c.lines; ++i) big += " q\\par\n";
  writeRtfd(today() + "/Big.rtfd", big);
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(typeOpenBigAndEnd(c), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  if (wordInSheet(c.into)) {
    EXPECT_TRUE(pravella::plainTextOfRichTextFile(sheetFile()).contains(kWord))
        << "the word typed into the memo sheet is "
        << (keptEdits().isEmpty() ? "in no file" : "only in the recovery folder");
    EXPECT_TRUE(before.unchanged());
  } else {
    EXPECT_TRUE(pravella::plainTextOfRichTextFile(today() + "/Ab.rtfd").contains(kWord));
    EXPECT_TRUE(before.changedOnly({"Ab.rtfd"}));
  }
}

INSTANTIATE_TEST_SUITE_P(EachView, BigDocumentEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
