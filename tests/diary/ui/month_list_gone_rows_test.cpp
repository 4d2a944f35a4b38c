// A row of the month list whose document another program moved away, on a day other than the
// one shown: a click on it says so on the row and the status line, and the row memo view never
// goes on showing the document shown before (its edits are saved first), so that nothing typed
// afterwards goes into that other document.

#include <QCheckBox>
#include <QStatusBar>
#include <QTemporaryDir>

#include "shared_documents_fixture.h"
#include "support/folder_snapshot.h"

namespace {

using namespace day_documents_test;

struct GoneCase {
  const char* name;
  bool edited;  // the row memo view holds an edit of the document it shows
};

class GoneRow : public SharedDocuments, public testing::WithParamInterface<GoneCase> {
 protected:
  QString folderOf(int dayOfMonth) { return paths::dayFolder(2008, 2, dayOfMonth); }
  // A click on the row of the list that names `name`.
  void clickRowNaming(const QString& name) {
    auto* rows = list->drawer()->monthDiaryField();
    for (int row = 0; row < rows->rowCount(); ++row) {
      if (!rows->item(row, 1)->text().startsWith(name)) continue;
      QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                        rows->visualItemRect(rows->item(row, 1)).center());
      return;
    }
    ADD_FAILURE() << "no row " << s(name);
  }
  QString rowText(const QString& name) {
    auto* rows = list->drawer()->monthDiaryField();
    for (int row = 0; row < rows->rowCount(); ++row)
      if (rows->item(row, 1)->text().startsWith(name)) return rows->item(row, 1)->text();
    return {};
  }
};

TEST_P(GoneRow, SaysSoAndShowsNoOtherDocument) {
  const QString shown = folderOf(10) + "/Alpha.rtfd";
  const QString gone = folderOf(11) + "/Beta.rtfd";
  writeRtfd(shown, "alpha");
  writeRtfd(gone, "beta");
  open();
  // Both found by a memo search, listed under the month list (the day shown is the 28th).
  pravella::NotificationCenter::defaultCenter().post("resultFromTextViewSearch", QString(),
                                                     QStringList{"a", shown, gone});
  clickRowNaming("Alpha");
  ASSERT_EQ(list->nowDisplayedDocPath(), shown);
  QTextEdit* view = list->drawer()->subTextView();
  ASSERT_EQ(view->toPlainText(), "alpha");
  if (GetParam().edited) {
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(view, "typed ");
  }

  // Another program moves Beta out of the diary.
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  ASSERT_TRUE(QFile::rename(gone, outside.path() + "/Beta.rtfd"));
  const auto home = pravella::test::FolderSnapshot::of(pravella::test::home());
  const auto elsewhere = pravella::test::FolderSnapshot::of(outside.path());

  clickRowNaming("Beta");
  EXPECT_TRUE(rowText("Beta").contains("moved or deleted")) << s(rowText("Beta"));
  EXPECT_TRUE(window->statusBar()->currentMessage().contains("no longer there"))
      << s(window->statusBar()->currentMessage());
  // The edit of Alpha went into Alpha; the view shows Alpha no more, and takes no typing.
  const QString alpha = GetParam().edited ? "typed alpha" : "alpha";
  EXPECT_EQ(s(textOf(shown)), s(alpha));
  EXPECT_TRUE(list->nowDisplayedDocPath().isEmpty()) << s(list->nowDisplayedDocPath());
  EXPECT_EQ(view->toPlainText(), "");
  view->setFocus();
  QTest::keyClicks(view, "more ");
  EXPECT_EQ(view->toPlainText(), "");
  EXPECT_FALSE(list->drawer()->durtyButton()->isChecked());
  clickSave();
  EXPECT_EQ(s(textOf(shown)), s(alpha));
  const QStringList named{QDir(pravella::test::home()).relativeFilePath(shown), ".cache",
                          QDir(pravella::test::home()).relativeFilePath(paths::recovered())};
  EXPECT_TRUE(home.changedOnly(GetParam().edited ? named : named.mid(1)))
      << s(home.changesSince(named).join(", "));
  EXPECT_TRUE(elsewhere.unchanged());

  // Back in its place, the row is its document's again and shows it.
  ASSERT_TRUE(QFile::rename(outside.path() + "/Beta.rtfd", gone));
  clickRowNaming("Beta");
  EXPECT_EQ(s(rowText("Beta")), "Beta");
  EXPECT_EQ(list->nowDisplayedDocPath(), gone);
  EXPECT_EQ(view->toPlainText(), "beta");
}

INSTANTIATE_TEST_SUITE_P(Views, GoneRow,
                         testing::Values(GoneCase{"Unedited", false}, GoneCase{"Edited", true}),
                         [](const testing::TestParamInfo<GoneCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
