// The memo's document renamed, moved, deleted or saved in the finder, through the finder's own
// widgets: the memo follows it (its next save goes where the document is now), or, when it went
// to the Trash, keeps its text under no file, writes it nowhere unasked and says so; the day's
// list and the finder's column show what is there, and the status line says only what still
// holds.

#include <QCheckBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <csignal>

#include "editors/recovered_edits.h"
#include "editors/ui/document_save.h"
#include "platform/end_signals.h"
#include "shared_documents_fixture.h"
#include "support/folder_panel.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::FolderSnapshot;

class FinderMovesShownMemo : public SharedDocuments {
 protected:
  // "Doc A" shown in the memo and clicked in the finder; the memo's alerts and save panel are
  // the real ones, or the test's.
  void showDocAInBoth(bool withRealPanels = true) {
    writeRtfd(day() + "/Doc A.rtfd", "first");
    writeRtfd(day() + "/Other.rtfd", "other");
    realPanels = withRealPanels;
    open();
    showInMemo("Doc A.rtfd");
    clickInFinder(day(), "Doc A.rtfd");
  }
  void typeNameInFinder(const QString& name) {
    QLineEdit* field = finder->fileNameField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Back in the main window after a finder panel, as a click on the memo brings it back.
  void backInTheMemo() {
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), 2000);
    memo()->setFocus();
  }
  void pressSave() {
    backInTheMemo();
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  }
  // Typed in the main memo, then Ctrl+S.
  void editAndSave(const QString& text) {
    backInTheMemo();
    type(text);
    ASSERT_TRUE(window->isWindowModified());
    pressSave();
  }
  QStringList dayEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }
  // Every message box from now on: its title and text kept, its first button clicked.
  void recordMessageBoxes() {
    auto said = std::make_shared<QStringList>();
    said_ = said;
    watchdog.answerDialog(QStringLiteral("QMessageBox"), [said](QDialog* dialog) {
      auto* box = static_cast<QMessageBox*>(dialog);
      *said << box->windowTitle() + ": " + box->text();
      box->buttons().first()->click();
      return true;
    });
  }
  QStringList boxes() const { return said_ ? *said_ : QStringList(); }
  // The finder's Delete on the document it shows, its question answered Delete.
  void deleteInFinder() {
    watchdog.answer(QStringLiteral("Delete"));
    QTest::mouseClick(finderButton(QStringLiteral("Delete")), Qt::LeftButton);
    EXPECT_EQ(watchdog.pending(), 0u);
    ASSERT_TRUE(QFileInfo(trashed("Doc A.rtfd")).isDir());
  }
  std::shared_ptr<QStringList> said_;
};

TEST_F(FinderMovesShownMemo, ARenameInTheFinderIsFollowedByTheMemo) {
  showDocAInBoth();
  typeNameInFinder("Doc B");
  ASSERT_TRUE(QFileInfo(day() + "/Doc B.rtfd").isDir());
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/Doc B.rtfd");
  EXPECT_EQ(nameField()->text(), "Doc B");
  EXPECT_EQ(rows(), (QStringList{"Doc B", "Other"}));

  editAndSave("edit ");
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(textOf(day() + "/Doc B.rtfd"), "edit first");
  EXPECT_EQ(dayEntries(day()), (QStringList{"Doc B.rtfd", "Other.rtfd"}));
}

TEST_F(FinderMovesShownMemo, AMoveToAnotherDayIsFollowedByTheMemo) {
  showDocAInBoth();
  const QString otherDay = day(29);
  QDir().mkpath(otherDay);
  QTest::mouseClick(finder->markSwitch(), Qt::LeftButton);
  ASSERT_TRUE(finder->markSwitch()->isChecked());
  // The folder panel, answered with the other day's folder typed in full and Choose.
  pravella::test::chooseFolderInPanels(watchdog, otherDay);
  QTest::mouseClick(finderButton(QStringLiteral("Move Marked")), Qt::LeftButton);
  ASSERT_TRUE(QFileInfo(otherDay + "/Doc A.rtfd").isDir());
  EXPECT_EQ(calendar->nowDisplayedDocument(), otherDay + "/Doc A.rtfd");
  EXPECT_EQ(rows(), QStringList{"Other"});

  editAndSave("edit ");
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(textOf(otherDay + "/Doc A.rtfd"), "edit first");
  EXPECT_EQ(dayEntries(day()), QStringList{"Other.rtfd"});
}

// The memo's document deleted in the finder while nothing was typed: the memo keeps the text to
// be read and copied, holds nothing unsaved, and no save, Quit or end writes it back.
TEST_F(FinderMovesShownMemo, ADeletedMemoIsWrittenBackByNothing) {
  showDocAInBoth(false);  // the memo's save panel answered by the test
  deleteInFinder();
  EXPECT_EQ(memo()->toPlainText(), "first");
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(calendar->nowDisplayedDocument().isEmpty());
  EXPECT_EQ(nameField()->text(), "");
  EXPECT_EQ(window->statusBar()->currentMessage(),
            "\"Doc A\" went to the Trash. Its text stays here; what you type into it is saved only where "
            "you choose.");
  EXPECT_EQ(rows(), QStringList{"Other"});

  const FolderSnapshot before = FolderSnapshot::of(pravella::paths::diary());
  pressSave();
  timer->fire();
  window->quitAction()->trigger();
  EXPECT_TRUE(before.changedOnly({"Preferences/recentMemo.dat"}));
  EXPECT_TRUE(panels.isEmpty());
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
  EXPECT_EQ(textOf(trashed("Doc A.rtfd")), "first");
}

// An edit held when the finder deleted the memo's document is kept in the recovery folder at
// once, as every other view's: the memo holds nothing unsaved afterwards.
TEST_F(FinderMovesShownMemo, AnEditHeldWhenTheMemoWasDeletedIsKeptInTheRecoveryFolder) {
  showDocAInBoth(false);
  type("edit ");
  deleteInFinder();
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept.first().intended, day() + "/Doc A.rtfd");
  EXPECT_EQ(textOf(kept.first().path), "edit first");
  EXPECT_EQ(memo()->toPlainText(), "edit first");
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->statusBar()->currentMessage(),
            "\"Doc A\" went to the Trash; your unsaved changes to it are kept in \"" + kept.first().path +
                "\". Its text stays here; what you type into it is saved only where you choose.");

  const FolderSnapshot before = FolderSnapshot::of(pravella::paths::diary());
  window->quitAction()->trigger();
  EXPECT_TRUE(before.changedOnly({"Preferences/recentMemo.dat"}));
  EXPECT_TRUE(panels.isEmpty());
  EXPECT_EQ(pravella::recoveredEdits().size(), 1);
  EXPECT_EQ(textOf(trashed("Doc A.rtfd")), "first");
}

// The memo writes its text as a package (it may hold pictures): the copy kept of a plain .rtf
// document is named as one, never a folder with a file's name that other programs take for a
// broken RTF file.
TEST_F(FinderMovesShownMemo, TheEditOfAPlainRtfDocumentIsKeptAsAPackageNamedSo) {
  QFile plain(day() + "/Plain.rtf");
  ASSERT_TRUE(QDir().mkpath(day()) && plain.open(QIODevice::WriteOnly));
  plain.write("{\\rtf1\\ansi first}");
  plain.close();
  open();
  showInMemo("Plain.rtf");
  clickInFinder(day(), "Plain.rtf");
  type("edit ");
  watchdog.answer(QStringLiteral("Delete"));
  QTest::mouseClick(finderButton(QStringLiteral("Delete")), Qt::LeftButton);
  EXPECT_EQ(watchdog.pending(), 0u);
  ASSERT_TRUE(QFileInfo(trashed("Plain.rtf")).isFile());
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept.first().intended, day() + "/Plain.rtf");
  EXPECT_TRUE(kept.first().path.endsWith(").rtfd")) << kept.first().path.toStdString();
  EXPECT_TRUE(QFileInfo(kept.first().path).isDir());
  EXPECT_EQ(textOf(kept.first().path), "edit first");
}

// Typed into after its document went to the Trash, the memo's text is saved only where the user
// chooses in the save panel (Ctrl+S, Quit, another day clicked); with no one to ask, an
// automatic save writes nothing and the end by a signal keeps it in the recovery folder.
struct TypedAfterTrash {
  const char* name;
  enum Then { Save, Quit, AnotherDay, AutoSave, Signal } then;
  const char* answer;  // the save panel's: a name, or "" for Cancel
};

class TypedIntoATrashedMemo : public FinderMovesShownMemo,
                              public testing::WithParamInterface<TypedAfterTrash> {
 protected:
  void TearDown() override {
    endSignals.reset();
    FinderMovesShownMemo::TearDown();
  }
  std::unique_ptr<pravella::EndSignals> endSignals;
};

TEST_P(TypedIntoATrashedMemo, IsSavedOnlyWhereTheUserChooses) {
  const TypedAfterTrash c = GetParam();
  showDocAInBoth(false);
  bool ended = false;
  calendar->setTerminator([&ended] { ended = true; });
  endSignals = std::make_unique<pravella::EndSignals>([this](int) { calendar->terminateUnattended(); });
  deleteInFinder();
  backInTheMemo();
  type("more ");
  ASSERT_TRUE(window->isWindowModified());

  const FolderSnapshot before = FolderSnapshot::of(pravella::paths::diary());
  panelAnswer = c.answer;
  switch (c.then) {
    case TypedAfterTrash::Save:
      pressSave();
      break;
    case TypedAfterTrash::Quit:
      window->quitAction()->trigger();
      break;
    case TypedAfterTrash::AnotherDay:
      QTest::mouseClick(window->dayCell(29 + calendar->startOffset() - 1), Qt::LeftButton);
      break;
    case TypedAfterTrash::AutoSave:
      timer->fire();
      break;
    case TypedAfterTrash::Signal:
      ASSERT_EQ(::raise(SIGTERM), 0);
      ASSERT_TRUE(pravella::test::becomesTrue([&ended] { return ended; }, 20000));
      break;
  }
  const bool asked = c.then == TypedAfterTrash::Save || c.then == TypedAfterTrash::Quit ||
                     c.then == TypedAfterTrash::AnotherDay;
  EXPECT_EQ(panels, asked ? QStringList{"Diary New Document Save:Doc A"} : QStringList{});
  const QString chosen = QString::fromLatin1(c.answer);
  if (!chosen.isEmpty()) {
    // Where the user said, and nowhere else: the memo shows that document from now on. (The
    // day clicked gets no folder: nothing was saved there.)
    EXPECT_TRUE(before.changedOnly({"Preferences/recentMemo.dat", "2008/02/28/" + chosen + ".rtfd"}));
    EXPECT_EQ(textOf(day() + "/" + chosen + ".rtfd"), "more first");
    EXPECT_FALSE(window->isWindowModified());
    if (c.then == TypedAfterTrash::Save) {
      EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/" + chosen + ".rtfd");
      EXPECT_EQ(window->statusBar()->currentMessage(), "");
    }
  } else {
    EXPECT_TRUE(before.changedOnly({"Preferences/recentMemo.dat"}));
    // Not asked, or the panel cancelled: the text is still there, unsaved; Quit was refused,
    // and the day stays.
    if (c.then != TypedAfterTrash::Signal) {
      EXPECT_TRUE(window->isWindowModified());
      EXPECT_EQ(memo()->toPlainText(), "more first");
      EXPECT_FALSE(ended);
      EXPECT_EQ(header(), "2008/02/28 (1)");
    }
  }
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  if (c.then == TypedAfterTrash::Signal) {
    EXPECT_TRUE(ended);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().intended, day() + "/Doc A.rtfd");
    EXPECT_EQ(textOf(kept.first().path), "more first");
  }
  EXPECT_EQ(textOf(trashed("Doc A.rtfd")), "first");
}

INSTANTIATE_TEST_SUITE_P(
    Saves, TypedIntoATrashedMemo,
    testing::Values(TypedAfterTrash{"SaveChosen", TypedAfterTrash::Save, "Kept"},
                    TypedAfterTrash{"SaveCancelled", TypedAfterTrash::Save, ""},
                    TypedAfterTrash{"QuitChosen", TypedAfterTrash::Quit, "Kept"},
                    TypedAfterTrash{"QuitCancelled", TypedAfterTrash::Quit, ""},
                    TypedAfterTrash{"AnotherDayChosen", TypedAfterTrash::AnotherDay, "Kept"},
                    TypedAfterTrash{"AnotherDayCancelled", TypedAfterTrash::AnotherDay, ""},
                    TypedAfterTrash{"AutoSave", TypedAfterTrash::AutoSave, ""},
                    TypedAfterTrash{"Signal", TypedAfterTrash::Signal, ""}),
    [](const testing::TestParamInfo<TypedAfterTrash>& info) { return std::string(info.param.name); });

TEST_F(FinderMovesShownMemo, TheCalendarUnmarksADayWhoseLastMemoTheFinderDeleted) {
  writeRtfd(day(29) + "/Only.rtfd", "the one memo");
  showDocAInBoth();
  QToolButton* cell29 = window->dayCell(29 + calendar->startOffset() - 1);
  ASSERT_EQ(cell29->text(), "*29");
  clickInFinder(day(29), "Only.rtfd");
  watchdog.answer(QStringLiteral("Delete"));
  QTest::mouseClick(finderButton(QStringLiteral("Delete")), Qt::LeftButton);
  EXPECT_EQ(watchdog.pending(), 0u);
  ASSERT_FALSE(QFileInfo::exists(day(29) + "/Only.rtfd"));
  EXPECT_EQ(cell29->text(), "29");
  EXPECT_EQ(window->dayCell(28 + calendar->startOffset() - 1)->text(), "*28");
}

// The memo's tables go with it when the finder renames it or moves it to another day; where
// they cannot follow, nothing moves and a message says why.
TEST_F(FinderMovesShownMemo, TheMemosTablesGoWithItOrNothingMoves) {
  writeFile(day() + "/Doc A.tbld/prices.dat", "prices");
  writeFile(day() + "/Doc C.tbld/other.dat", "another memo's");
  showDocAInBoth();
  recordMessageBoxes();
  typeNameInFinder("Doc B");
  EXPECT_EQ(dayEntries(day()), (QStringList{"Doc B.rtfd", "Doc B.tbld", "Doc C.tbld", "Other.rtfd"}));
  EXPECT_TRUE(QFileInfo(day() + "/Doc B.tbld/prices.dat").isFile());
  ASSERT_EQ(calendar->nowDisplayedDocument(), day() + "/Doc B.rtfd");

  typeNameInFinder("Doc C");
  EXPECT_EQ(boxes(),
            QStringList{"Can't rename !: \"Doc B.rtfd\" is not moved: its tables cannot follow it, because "
                        "\"Doc C.tbld\" already exists."});
  EXPECT_EQ(dayEntries(day()), (QStringList{"Doc B.rtfd", "Doc B.tbld", "Doc C.tbld", "Other.rtfd"}));
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/Doc B.rtfd");
  EXPECT_EQ(finder->nowDisplayedDocumentPath(), day() + "/Doc B.rtfd");

  // Move Marked into a day that holds a tables folder of that name: refused, still marked.
  const QString otherDay = day(29);
  writeFile(otherDay + "/Doc B.tbld/theirs.dat", "theirs");
  QTest::mouseClick(finder->markSwitch(), Qt::LeftButton);
  ASSERT_TRUE(finder->markSwitch()->isChecked());
  pravella::test::chooseFolderInPanels(watchdog, otherDay);
  QTest::mouseClick(finderButton(QStringLiteral("Move Marked")), Qt::LeftButton);
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(boxes()[1],
            "Move Marked: " + day() + "/Doc B.rtfd cannot be moved into " + otherDay +
                ". \"Doc B.rtfd\" is not moved: its tables cannot follow it, because \"Doc B.tbld\" "
                "already exists.\nNothing was moved.");
  EXPECT_EQ(dayEntries(day()), (QStringList{"Doc B.rtfd", "Doc B.tbld", "Doc C.tbld", "Other.rtfd"}));
  EXPECT_EQ(finder->operations().marks().entries(), QStringList{day() + "/Doc B.rtfd"});

  // Once the name is free there, both go, and the memo follows.
  QDir(otherDay + "/Doc B.tbld").removeRecursively();
  QTest::mouseClick(finderButton(QStringLiteral("Move Marked")), Qt::LeftButton);
  EXPECT_EQ(dayEntries(otherDay), (QStringList{"Doc B.rtfd", "Doc B.tbld"}));
  EXPECT_TRUE(QFileInfo(otherDay + "/Doc B.tbld/prices.dat").isFile());
  EXPECT_EQ(dayEntries(day()), (QStringList{"Doc C.tbld", "Other.rtfd"}));
  EXPECT_EQ(calendar->nowDisplayedDocument(), otherDay + "/Doc B.rtfd");
  EXPECT_EQ(boxes().size(), 2);
}

// The line that says another view saved the file goes once the memo's save settles it, and
// with the day; the copy Keep Both makes shows in the finder's open column at once.
TEST_F(FinderMovesShownMemo, TheChangedElsewhereLineGoesWhenItNoLongerHolds) {
  const QString changed = "\"Doc A\" was saved in another view; your changes here are kept, and saving them "
                          "asks which to keep.";
  for (const bool bySave : {true, false}) {
    SCOPED_TRACE(bySave ? "saved" : "another day");
    showDocAInBoth();
    type("memo ");
    typeInFinder("finder ");
    clickInFinder(day(), "Other.rtfd");  // the finder saves on the way out
    ASSERT_EQ(window->statusBar()->currentMessage(), changed);
    watchdog.answer(QString::fromLatin1(pravella::kKeepBoth));
    if (bySave)
      pressSave();
    else
      QTest::mouseClick(window->dayCell(29 + calendar->startOffset() - 1), Qt::LeftButton);
    EXPECT_EQ(watchdog.pending(), 0u);
    EXPECT_EQ(textOf(day() + "/Doc A (2).rtfd"), "memo first");
    EXPECT_NE(window->statusBar()->currentMessage(), changed);
    FSColumnModel* column = finder->fsBrowser()->columnModel(finder->fsBrowser()->columnCount() - 1);
    ASSERT_EQ(column->folder(), day());
    EXPECT_TRUE(pravella::test::becomesTrue([&] { return column->rowOf("Doc A (2).rtfd") >= 0; }));
    EXPECT_EQ(finder->fsBrowser()->path(), day() + "/Other.rtfd");  // still chosen
    TearDown();
    QDir(day()).removeRecursively();
  }
}

}  // namespace
