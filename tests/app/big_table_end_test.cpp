// A table of some megabytes opened in the table drawer by its shortcut from the memo: it is
// read aside, and the end asked for meanwhile ends at once with status 0, writing nothing;
// a cell typed into it once read is saved by the end.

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
#include <QTableView>
#include <QTest>

#include "app_fixture.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "platform/property_list.h"
#include "platform/read_aside.h"
#include "support/folder_snapshot.h"
#include "tools/text/sheet_table.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kRows = 60000;

void writeRtfd(const QString& package, const QByteArray& body) {
  ASSERT_TRUE(QDir().mkpath(package));
  QFile file(package + "/TXT.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\n" + body + "}");
}

// Today's memo naming the table, and the table: kRows rows of an item and its price.
void writeMemoAndTable() {
  writeRtfd(today() + "/Prices.rtfd", "see <prices>\\par\n");
  const QString folder = today() + "/Prices.tbld";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/prices.col", {"No.", "item", "price"}).ok);
  QStringList cells;
  for (int r = 1; r <= kRows; ++r) cells << QStringLiteral("item %1").arg(r) << QString::number(r);
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/prices.dat", cells).ok);
}

// The child: the table opened by its shortcut with the caret in its name; then either the end
// at once, while the table is read, or a cell typed into (a click, F2, the text, Return) once
// it is shown, then the end.
[[noreturn]] void openTableThenEnd(bool typeFirst) {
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
  if (!typeFirst) {
    // Still being read: the drawer takes nothing meanwhile.
    if (pravella::asideWorkGoing() == 0 || sheet->isEnabled()) std::_Exit(7);
    ::raise(SIGTERM);
    std::_Exit(application->exec());
  }
  if (!pravella::test::becomesTrue([sheet] { return sheet->isEnabled() && sheet->model()->rowCount() == kRows; },
                                   60000))
    std::_Exit(8);
  const QModelIndex cell = sheet->model()->index(kRows - 1, 1);
  sheet->scrollTo(cell);
  QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, sheet->visualRect(cell).center());
  QTest::keyClick(sheet, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!editor) std::_Exit(9);
  QTest::keyClicks(editor, "typed");
  QTest::keyClick(editor, Qt::Key_Return);
  if (!pravella::test::becomesTrue([cell] { return cell.data().toString() == "typed"; }, 60000)) std::_Exit(10);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(BigTableEnd, TheEndDuringItsReadWritesNothingAndEndsWell) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeMemoAndTable();
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openTableThenEnd(false), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
}

TEST(BigTableEnd, ACellTypedOnceItIsReadIsSavedByTheEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeMemoAndTable();
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(openTableThenEnd(true), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  pravella::sheet::SheetTable saved;
  ASSERT_TRUE(saved.load(today() + "/Prices.tbld", "prices"));
  ASSERT_EQ(saved.rows(), kRows);
  EXPECT_EQ(saved.cell(kRows - 1, saved.columns().at(1).id), "typed");
  EXPECT_EQ(saved.cell(0, saved.columns().at(1).id), "item 1");
  EXPECT_EQ(saved.cell(kRows - 1, saved.columns().at(2).id), QString::number(kRows));
  EXPECT_TRUE(before.changedOnly({"Prices.tbld/prices.dat", "Prices.tbld/prices.col"}))
      << before.changesSince().join(", ").toStdString();
}

}  // namespace
