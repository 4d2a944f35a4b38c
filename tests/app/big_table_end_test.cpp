// A table of some megabytes opened in the table drawer by its shortcut from the memo: it is
// read aside, and the end asked for meanwhile ends at once with status 0, writing nothing;
// a cell typed into it once read is saved by the end (also with the cell's editor still open,
// and right after the drawer's Save or Close, while that writes aside); killed once the edit's copy is
// in the recovery folder, the next start offers it. A small table killed with a cell's editor
// still open, its text typed and not yet taken by the table, is offered as well.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app_fixture.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "editors/open_documents.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "platform/property_list.h"
#include "platform/read_aside.h"
#include "support/folder_snapshot.h"
#include "tools/text/sheet_table.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kRows = 60000;
constexpr int kSmallRows = 3;

void writeRtfd(const QString& package, const QByteArray& body) {
  ASSERT_TRUE(QDir().mkpath(package));
  QFile file(package + "/TXT.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\n" + body + "}");
}

// Today's memo naming the table, and the table: `rows` rows of an item and its price.
void writeMemoAndTable(int rows = kRows) {
  writeRtfd(today() + "/Prices.rtfd", "see <prices>\\par\n");
  const QString folder = today() + "/Prices.tbld";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/prices.col", {"No.", "item", "price"}).ok);
  QStringList cells;
  for (int r = 1; r <= rows; ++r) cells << QStringLiteral("item %1").arg(r) << QString::number(r);
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/prices.dat", cells).ok);
}

// What the child does once the table is open, before its end.
enum class Then {
  EndWhileRead,       // SIGTERM while the table is still read aside
  TypeThenEnd,        // a cell typed into (Return), then SIGTERM
  EndInTheEditor,     // a cell's text typed, its editor still open, then SIGTERM
  SaveThenEnd,        // a cell typed into, the drawer's Save, then SIGTERM at once
  CloseThenEnd,       // a cell typed into, the drawer's Close, then SIGTERM at once
  KillOnceCopied,     // a cell typed into, then SIGKILL once its copy is in the recovery folder
  KillInTheEditor,    // a cell double-clicked and typed into, its editor still open, then SIGKILL
                      // once its copy is in the recovery folder
  SaveAnswering,      // a cell typed into, the drawer's Save, another cell typed while it writes
  CloseAnswering,     // a cell typed into, the drawer's Close
};

// Exit statuses of the Answering children (the end is skipped: only their own write counts).
constexpr int kWrittenAnswering = 0;
constexpr int kNoTickWhileWriting = 20;
constexpr int kNeverWritten = 21;

// The table "prices" a copy in the recovery folder holds, with `word` in its last row.
bool copiedWith(const QString& word, int rows = kRows) {
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits()) {
    pravella::sheet::SheetTable copy;
    if (copy.load(edit.path, "prices") && copy.rows() == rows &&
        copy.cell(rows - 1, copy.columns().at(1).id) == word)
      return true;
  }
  return false;
}

QString first(QTableView* sheet) { return sheet->model()->index(0, 1).data().toString(); }

// The child: the table opened by its shortcut with the caret in its name; then `then`.
[[noreturn]] void openTableThen(Then then, int rows = kRows) {
  takeParentsHome();
  const std::unique_ptr<pravella::Application> application = startShowing("Prices.rtfd");
  mainTextView* memo = application->window().documentView();
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), 60000)) std::_Exit(5);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 6; ++i) QTest::keyClick(memo, Qt::Key_Right);
  QTest::keyClick(memo, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  auto* drawer = application->window().findChild<QDockWidget*>("sheetTableDrawer");
  auto* sheet = drawer ? drawer->findChild<QTableView*>("sheetTableView") : nullptr;
  if (!sheet || !drawer->isVisible()) std::_Exit(6);
  if (then == Then::EndWhileRead) {
    // Still being read: the drawer takes nothing meanwhile.
    if (pravella::asideWorkGoing() == 0 || sheet->isEnabled()) std::_Exit(7);
    ::raise(SIGTERM);
    std::_Exit(application->exec());
  }
  if (!pravella::test::becomesTrue(
          [sheet, rows] { return sheet->isEnabled() && sheet->model()->rowCount() == rows; }, 60000))
    std::_Exit(8);
  const QModelIndex cell = sheet->model()->index(rows - 1, 1);
  sheet->scrollTo(cell);
  if (then == Then::KillInTheEditor) {
    // Typed and left in the editor: the table holds nothing of it until the editor commits.
    const QPoint at = sheet->visualRect(cell).center();
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor) std::_Exit(9);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "EDITE");
    if (!pravella::test::becomesTrue([rows] { return copiedWith("EDITE", rows); }, 120000)) std::_Exit(11);
    if (QApplication::focusWidget() != editor) std::_Exit(13);  // still open when killed
    ::raise(SIGKILL);
    std::_Exit(12);
  }
  QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, sheet->visualRect(cell).center());
  QTest::keyClick(sheet, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!editor) std::_Exit(9);
  QTest::keyClicks(editor, "typed");
  if (then == Then::EndInTheEditor) {
    ::raise(SIGTERM);
    std::_Exit(application->exec());
  }
  QTest::keyClick(editor, Qt::Key_Return);
  if (!pravella::test::becomesTrue([cell] { return cell.data().toString() == "typed"; }, 60000)) std::_Exit(10);
  if (then == Then::SaveThenEnd || then == Then::CloseThenEnd) {
    const QString name = then == Then::SaveThenEnd ? "Save" : "Close";
    for (QPushButton* button : drawer->findChildren<QPushButton*>())
      if (button->text() == name) QTest::mouseClick(button, Qt::LeftButton);
  }
  if (then == Then::SaveAnswering || then == Then::CloseAnswering) {
    // The cells file is replaced whole once written: until then it is the one read.
    const QString cells = today() + "/Prices.tbld/prices.dat";
    const pravella::FileStamp read = pravella::FileStamp::of(cells);
    bool answered = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (pravella::FileStamp::of(cells) == read) answered = true;
    });
    tick.start(0);
    const QString name = then == Then::SaveAnswering ? "Save" : "Close";
    for (QPushButton* button : drawer->findChildren<QPushButton*>())
      if (button->text() == name) QTest::mouseClick(button, Qt::LeftButton);
    // The window's next turn comes before the table is written.
    if (!pravella::test::becomesTrue([&] { return answered || !(pravella::FileStamp::of(cells) == read); }, 120000))
      std::_Exit(kNeverWritten);
    if (!answered) std::_Exit(kNoTickWhileWriting);
    if (then == Then::SaveAnswering) {
      // Typed while the table is written: it stays in the drawer, never in what is written.
      const QModelIndex first = sheet->model()->index(0, 1);
      sheet->scrollTo(first);
      QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, sheet->visualRect(first).center());
      QTest::keyClick(sheet, Qt::Key_F2);
      auto* second = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      if (!second) std::_Exit(9);
      QTest::keyClicks(second, "later");
      QTest::keyClick(second, Qt::Key_Return);
    }
    if (!pravella::test::becomesTrue([&] { return !(pravella::FileStamp::of(cells) == read) &&
                                                  pravella::asideWorkGoing() == 0; }, 120000))
      std::_Exit(kNeverWritten);
    if (then == Then::SaveAnswering && first(sheet) != "later") std::_Exit(10);
    std::_Exit(kWrittenAnswering);
  }
  if (then == Then::KillOnceCopied) {
    if (!pravella::test::becomesTrue([] { return copiedWith("typed"); }, 120000)) std::_Exit(11);
    ::raise(SIGKILL);
    std::_Exit(12);
  }
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(BigTableEnd, TheEndDuringItsReadWritesNothingAndEndsWell) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeMemoAndTable();
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openTableThen(Then::EndWhileRead), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
}

class BigTableEndSaves : public testing::TestWithParam<Then> {};

TEST_P(BigTableEndSaves, ACellTypedOnceItIsReadIsSavedByTheEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeMemoAndTable();
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openTableThen(GetParam()), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  pravella::sheet::SheetTable saved;
  ASSERT_TRUE(saved.load(today() + "/Prices.tbld", "prices"));
  ASSERT_EQ(saved.rows(), kRows);
  EXPECT_EQ(saved.cell(kRows - 1, saved.columns().at(1).id), "typed");
  EXPECT_EQ(saved.cell(0, saved.columns().at(1).id), "item 1");
  EXPECT_EQ(saved.cell(kRows - 1, saved.columns().at(2).id), QString::number(kRows));
  EXPECT_TRUE(before.changedOnly({"Prices.tbld/prices.dat", "Prices.tbld/prices.col"}))
      << before.changesSince().join(", ").toStdString();
  // Saved where it belongs, nothing is left to offer.
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ends, BigTableEndSaves, testing::Values(Then::TypeThenEnd, Then::EndInTheEditor, Then::SaveThenEnd, Then::CloseThenEnd),
                         [](const testing::TestParamInfo<Then>& info) {
                           switch (info.param) {
                             case Then::TypeThenEnd: return "Typed";
                             case Then::EndInTheEditor: return "EditorStillOpen";
                             case Then::SaveThenEnd: return "RightAfterItsSave";
                             case Then::CloseThenEnd: return "RightAfterItsClose";
                             default: return "Other";
                           }
                         });

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The drawer's Save and its Close write a big table aside: the window answers while it is
// written, and the files hold the table as it was at the click, byte for byte as a list of its
// cells is written; a cell typed meanwhile stays in the drawer alone.
class BigTableWrite : public testing::TestWithParam<Then> {};

TEST_P(BigTableWrite, AsideWhileTheWindowAnswers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeMemoAndTable();
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openTableThen(GetParam()), testing::ExitedWithCode(kWrittenAnswering), "");
  forgetChildHome();
  EXPECT_TRUE(before.changedOnly({"Prices.tbld/prices.dat", "Prices.tbld/prices.col"}))
      << before.changesSince().join(", ").toStdString();
  QStringList cells;
  for (int r = 1; r <= kRows; ++r) cells << QStringLiteral("item %1").arg(r) << QString::number(r);
  cells[(kRows - 1) * 2] = "typed";
  const QString expected = pravella::test::home() + "/expected.dat";
  ASSERT_TRUE(pravella::plist::writeStringArray(expected, cells).ok);
  const QByteArray written = bytesOf(today() + "/Prices.tbld/prices.dat");
  EXPECT_TRUE(written == bytesOf(expected)) << written.size() << " bytes, " << bytesOf(expected).size()
                                            << " expected; typed: " << written.contains("typed")
                                            << ", later: " << written.contains("later");
}

INSTANTIATE_TEST_SUITE_P(Buttons, BigTableWrite, testing::Values(Then::SaveAnswering, Then::CloseAnswering),
                         [](const testing::TestParamInfo<Then>& info) {
                           return info.param == Then::SaveAnswering ? "Save" : "Close";
                         });

TEST(BigTableKill, ACellTypedIsOfferedAtTheNextStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeMemoAndTable();
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openTableThen(Then::KillOnceCopied), testing::KilledBySignal(SIGKILL), "");
  forgetChildHome();
  // The table's files as they were; the edit is in the copy the next start offers.
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
  EXPECT_TRUE(copiedWith("typed"));
  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers.first().contains("Prices")) << offers.first().toStdString();
}

TEST(SmallTableKill, TextLeftInACellsEditorIsOfferedAtTheNextStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeMemoAndTable(kSmallRows);
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openTableThen(Then::KillInTheEditor, kSmallRows), testing::KilledBySignal(SIGKILL), "");
  forgetChildHome();
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
  EXPECT_TRUE(copiedWith("EDITE", kSmallRows));
  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers.first().contains("Prices")) << offers.first().toStdString();
}

}  // namespace
