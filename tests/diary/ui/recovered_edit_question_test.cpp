// The start-up question about an edit kept in the recovery folder, asked in the real message
// box: it says what happened to the edit; Escape leaves the edit there for later and opens
// nothing; Open shows it in the memo sheet as an edit of its document, offered until it is
// saved there or where the user chooses. What cannot be opened is offered only to be moved or left, with the
// reason. Of two copies of one document (a view's copy of its unsaved edits and a failed save's) only the
// newer is offered, whichever it is; the older stays in the folder.

#include <QCheckBox>
#include <sys/stat.h>

#include "day_documents_fixture.h"
#include "editors/recovered_edits.h"
#include "platform/entry_move.h"
#include "platform/file_copy.h"
#include "support/console_capture.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace day_documents_test {
namespace {

using pravella::test::becomesTrue;

// A click on the memo sheet's close button, which saves it as every way of closing it does.
void closeMemoSheet(Calcndar& calendar) {
  auto* close = calendar.memoSheet()->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(becomesTrue([&calendar] { return !calendar.memoSheet()->isVisible(); }));
}

class RecoveredEditQuestion : public DayDocuments {
 protected:
  void SetUp() override {
    QDir().mkpath(day());
    const pravella::Recovery kept =
        pravella::keepInRecovery(day() + "/Shopping.rtfd", [](const QString& path) {
          QTextDocument doc;
          doc.setPlainText("milk");
          return pravella::writeRtfdFile(path, doc);
        });
    ASSERT_TRUE(kept.ok) << s(kept.error);
    realPanels = true;
    start();
  }
  bool sheetShown() { return calendar->memoSheet() && calendar->memoSheet()->isVisible(); }
};

TEST_F(RecoveredEditQuestion, EscapeLeavesTheEditForLater) {
  const auto recovery = pravella::test::FolderSnapshot::of(paths::recovered());
  const auto folder = pravella::test::FolderSnapshot::of(day());
  watchdog.escape();
  calendar->applicationDidFinishLaunching();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Recovered Edit"); }));
  ASSERT_TRUE(pravella::test::queuedWorkDone());
  EXPECT_FALSE(sheetShown());
  EXPECT_TRUE(recovery.unchanged());
  EXPECT_TRUE(folder.unchanged());
  EXPECT_EQ(pravella::recoveredEdits().size(), 1);
}

TEST_F(RecoveredEditQuestion, OpenShowsItInTheMemoSheet) {
  watchdog.answer("Open");
  calendar->applicationDidFinishLaunching();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Recovered Edit"); }));
  EXPECT_TRUE(becomesTrue([this] { return sheetShown(); }));
}

// Once opened, the copy is an unsaved edit of its document on the sheet, titled with the
// document's name: only the user's Save writes it, into the document (asking first when the
// document changed since the copy was kept). Closed, or moved on from, it stays offered, with
// what was typed into it since.
class OpenedCopy : public RecoveredEditQuestion {
 protected:
  void open() {
    watchdog.answer("Open");
    calendar->offerRecoveredEdits();
    ASSERT_TRUE(
        becomesTrue([this] { return option->showsRecoveredEdit(pravella::recoveredEdits().value(0).path); }));
    ASSERT_TRUE(sheetShown());
    copy = pravella::recoveredEdits().value(0).path;
    ASSERT_TRUE(option->showsRecoveredEdit(copy)) << s(copy);
    EXPECT_EQ(s(option->nowMemoPath()), s(document()));
    EXPECT_EQ(s(calendar->memoSheet()->currentFileName()->text()), "[2008/02/28/Shopping]");
    EXPECT_TRUE(calendar->memoSheet()->durtyButton()->isChecked());
    ASSERT_EQ(s(sheet()->toPlainText()), "milk");
    // The question's box took the window's activation; the user comes back to it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  QString document() { return day() + "/Shopping.rtfd"; }
  QTextEdit* sheet() { return calendar->memoSheet()->toggleMemoField(); }
  void typeInSheet(const QString& text) {
    sheet()->setFocus();
    QTest::keyClick(sheet(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(sheet(), text);
  }
  void saveByKey() {
    sheet()->setFocus();
    QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);
  }
  // The sheet closed by its close button, as the user closes it.
  void closeSheet() { closeMemoSheet(*calendar); }
  // The texts offered at the next start, by where they belong.
  QMap<QString, QString> offeredTexts() {
    QMap<QString, QString> texts;
    for (const pravella::RecoveredEdit& edit : pravella::recoveredEditsToOffer())
      texts[edit.intended] = textOf(edit.path);
    return texts;
  }
  QString copy;
};

TEST_F(OpenedCopy, ClosedItStaysOfferedWithWhatWasTyped) {
  open();
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  closeSheet();
  // What was typed goes to a newer copy in place of the first; nothing else is written.
  ASSERT_TRUE(becomesTrue([this] { return offeredTexts().value(document()) == "milk eggs"; }, 20000))
      << s(offeredTexts().value(document()));
  EXPECT_EQ(offeredTexts().size(), 1);
  EXPECT_TRUE(folder.unchanged());
}

TEST_F(OpenedCopy, MovedOnFromItStaysOfferedWithWhatWasTyped) {
  // The sheet showed another document before: its history holds it.
  writeRtfd(day() + "/Other.rtfd", "other");
  calendar->openDocumentOnMemo(day() + "/Other.rtfd");
  ASSERT_EQ(s(sheet()->toPlainText()), "other");
  open();
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  // Back to the other document, by the sheet's own button.
  QTest::mouseClick(calendar->memoSheet()->beforeRirekiButton(), Qt::LeftButton);
  ASSERT_EQ(s(sheet()->toPlainText()), "other");
  EXPECT_FALSE(option->showsRecoveredEdit(copy));
  EXPECT_EQ(offeredTexts(), (QMap<QString, QString>{{document(), "milk eggs"}}));
  EXPECT_TRUE(folder.unchanged());
}

// The document changed after the copy was kept: Save asks before it writes over it.
TEST_F(OpenedCopy, SavedOverADocumentChangedSinceTheCopyItAsksFirst) {
  writeRtfd(document(), "changed since");
  open();
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  watchdog.answer("Keep Mine");
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Document Changed"); }));
  EXPECT_EQ(s(textOf(document())), "milk eggs");
  EXPECT_TRUE(folder.changedOnly({"Shopping.rtfd"}));
  EXPECT_FALSE(calendar->memoSheet()->durtyButton()->isChecked());
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
}

// A document saved before the copy was kept takes the text at once.
class OpenedCopyOfASavedDocument : public OpenedCopy {
 protected:
  void SetUp() override {
    QDir().mkpath(day());
    writeRtfd(document(), "saved before");
    // Kept a little later, as a journal keeps typing that began after the document's save.
    const pravella::Recovery kept = pravella::keepInRecovery(
        document(),
        [](const QString& path) {
          QTextDocument doc;
          doc.setPlainText("milk");
          return pravella::writeRtfdFile(path, doc);
        },
        QDateTime::currentDateTime().addSecs(5));
    ASSERT_TRUE(kept.ok) << s(kept.error);
    realPanels = true;
    start();
  }
};

TEST_F(OpenedCopyOfASavedDocument, SavedItStandsInItsDocumentAndIsNotOfferedAgain) {
  open();
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return textOf(document()) == "milk eggs"; })) << s(textOf(document()));
  EXPECT_TRUE(folder.changedOnly({"Shopping.rtfd"}));
  EXPECT_FALSE(calendar->memoSheet()->durtyButton()->isChecked());
  EXPECT_EQ(s(calendar->memoSheet()->currentFileName()->text()), "[2008/02/28/Shopping]");
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
  EXPECT_TRUE(offeredTexts().isEmpty());
}

// A document never saved: Save gives the save panel on its day, proposing its name.
class OpenedCopyOfANewMemo : public RecoveredEditQuestion {
 protected:
  void SetUp() override {
    QDir().mkpath(day());
    const pravella::Recovery kept =
        pravella::keepInRecovery(day() + "/Shopping.rtfd", [](const QString& path) {
          QTextDocument doc;
          doc.setPlainText("milk");
          return pravella::writeRtfdFile(path, doc);
        });
    ASSERT_TRUE(kept.ok) << s(kept.error);
    alertAnswer = 0;  // Open
    panelAnswer = "Groceries";
    start();
  }
};

TEST_F(OpenedCopyOfANewMemo, SavedItGoesWhereTheUserChoosesOnItsDay) {
  calendar->offerRecoveredEdits();
  ASSERT_TRUE(becomesTrue([this] { return sheetShown(); }));
  EXPECT_EQ(s(calendar->memoSheet()->currentFileName()->text()), "[2008/02/28/Shopping]");
  const auto folder = pravella::test::FolderSnapshot::of(day());
  QTextEdit* sheet = calendar->memoSheet()->toggleMemoField();
  sheet->setFocus();
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(becomesTrue([this] { return !panels.isEmpty(); }));
  EXPECT_EQ(s(panels.join(", ")), "Diary New Document Save:Shopping");
  EXPECT_EQ(s(textOf(day() + "/Groceries.rtfd")), "milk");
  EXPECT_TRUE(folder.changedOnly({"Groceries.rtfd"}));
  EXPECT_EQ(s(calendar->memoSheet()->currentFileName()->text()), "[2008/02/28/Groceries]");
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
}

// The recovery folder is a link to a folder of the user's: nothing is removed through it. A copy
// there saved where the user chooses, or moved, is copied and stays, offered again, and the
// console says so once.
class OpenedCopyInALinkedRecoveryFolder : public OpenedCopy {
 protected:
  void SetUp() override {
    QDir().mkpath(day());
    ASSERT_TRUE(pravella::keepInRecovery(day() + "/Shopping.rtfd", [](const QString& path) {
                  QTextDocument doc;
                  doc.setPlainText("milk");
                  return pravella::writeRtfdFile(path, doc);
                }).ok);
    ASSERT_TRUE(outside.isValid());
    const QString moved = outside.path() + "/Recovered";
    ASSERT_TRUE(pravella::copyRecursively(paths::recovered(), moved));
    ASSERT_TRUE(pravella::removeEntry(paths::recovered()));
    ASSERT_TRUE(QFile::link(moved, paths::recovered()));
    there = std::make_unique<pravella::test::FolderSnapshot>(pravella::test::FolderSnapshot::of(moved));
    alertAnswer = 0;  // Open
    panelAnswer = "Groceries";
    start();
  }
  pravella::test::ConsoleCapture console;
  QTemporaryDir outside;
  std::unique_ptr<pravella::test::FolderSnapshot> there;
};

TEST_F(OpenedCopyInALinkedRecoveryFolder, SavedOrMovedItStaysThereAndIsOfferedAgain) {
  calendar->offerRecoveredEdits();
  ASSERT_TRUE(becomesTrue([this] { return sheetShown(); }));
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return textOf(day() + "/Groceries.rtfd") == "milk"; }));
  const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
  ASSERT_EQ(offered.size(), 1);
  ASSERT_TRUE(pravella::moveRecoveredEdit(offered[0], day() + "/Moved.rtfd"));
  EXPECT_EQ(s(textOf(day() + "/Moved.rtfd")), "milk");
  EXPECT_EQ(pravella::recoveredEditsToOffer().size(), 1);
  EXPECT_TRUE(there->unchanged());
  EXPECT_TRUE(QFileInfo(paths::recovered()).isSymLink());
  const QString said = QString::fromStdString(console.text());
  EXPECT_EQ(said.count("is a link to another folder: nothing in it is removed"), 1) << s(said);
}

// A memo typed on another day and never saved: that day has no folder yet. Its Save gives the
// panel on that day all the same, not on the day the window shows now.
class OpenedCopyOfANewMemoOfAnotherDay : public RecoveredEditQuestion {
 protected:
  void SetUp() override {
    const pravella::Recovery kept =
        pravella::keepInRecovery(day(27) + "/Shopping.rtfd", [](const QString& path) {
          QTextDocument doc;
          doc.setPlainText("milk");
          return pravella::writeRtfdFile(path, doc);
        });
    ASSERT_TRUE(kept.ok) << s(kept.error);
    alertAnswer = 0;  // Open
    panelAnswer = "Groceries";
    start();
  }
};

TEST_F(OpenedCopyOfANewMemoOfAnotherDay, SavedItGoesOnItsOwnDay) {
  calendar->offerRecoveredEdits();
  ASSERT_TRUE(becomesTrue([this] { return sheetShown(); }));
  const auto month = pravella::test::FolderSnapshot::of(QFileInfo(day()).absolutePath());
  QTextEdit* sheet = calendar->memoSheet()->toggleMemoField();
  sheet->setFocus();
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(becomesTrue([this] { return !panels.isEmpty(); }));
  EXPECT_EQ(s(textOf(day(27) + "/Groceries.rtfd")), "milk");
  EXPECT_FALSE(QFileInfo::exists(day() + "/Groceries.rtfd"));
  EXPECT_TRUE(month.changedOnly({"27"})) << s(day(27));
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
}

QByteArray textOfFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A copy kept as plain text, as the end keeps a long text in a hurry: "name (recovered …).txt"
// with its note beside it.
class PlainCopy : public DayDocuments {
 protected:
  void SetUp() override {
    QDir().mkpath(paths::recovered());
    copy = paths::recovered() + "/Notes (recovered 2008-02-28 13.00.00).txt";
    writeFile(copy, "plain zword\nsecond line");
    writeFile(paths::recovered() + "/.Notes (recovered 2008-02-28 13.00.00).txt.from",
              (day() + "/Notes.rtfd\n2008-02-28T13:00:00\nwhy: unsaved\n").toUtf8());
    realPanels = true;
    start();
  }
  QString copy;
};

TEST_F(PlainCopy, OpensAsAnEditOfItsRichDocumentAndClosedStaysAsItWas) {
  const auto recovery = pravella::test::FolderSnapshot::of(paths::recovered());
  watchdog.answer("Open");
  calendar->applicationDidFinishLaunching();
  ASSERT_TRUE(becomesTrue([this] { return calendar->memoSheet()->isVisible(); }));
  EXPECT_TRUE(
      watchdog.answeredTexts().value(0).contains("Pravella ended before an edit of \"Notes\" was saved"))
      << s(watchdog.answeredTexts().value(0));
  QTextEdit* sheet = calendar->memoSheet()->toggleMemoField();
  EXPECT_EQ(s(sheet->toPlainText()), "plain zword\nsecond line");
  EXPECT_EQ(s(calendar->memoSheet()->currentFileName()->text()), "[2008/02/28/Notes]");
  EXPECT_FALSE(sheet->isReadOnly());
  closeMemoSheet(*calendar);
  // Nothing typed, nothing written: it waits as it was.
  EXPECT_TRUE(recovery.unchanged()) << s(recovery.changesSince().join(", "));
  EXPECT_EQ(pravella::recoveredEditsToOffer().size(), 1);
  EXPECT_EQ(textOfFile(copy), "plain zword\nsecond line");
}

// What cannot be opened here is offered only to be moved or left, and the question says why.
struct Unopenable {
  const char* name;
  QString copy;  // in the recovery folder
  std::function<void(const QString&)> make;
  const char* why;
};

class UnopenableCopy : public DayDocuments, public testing::WithParamInterface<Unopenable> {
 protected:
  void SetUp() override {
    QDir().mkpath(paths::recovered());
    GetParam().make(paths::recovered() + "/" + GetParam().copy);
    writeFile(paths::recovered() + "/." + GetParam().copy + ".from",
              (day() + "/Shopping.rtfd\n2008-02-28T13:00:00\nwhy: trashed\n").toUtf8());
    realPanels = true;
    start();
  }
};

TEST_P(UnopenableCopy, OnlyLaterAndMoveAreOfferedAndEscapeChangesNothing) {
  const auto recovery = pravella::test::FolderSnapshot::of(paths::recovered());
  const auto folder = pravella::test::FolderSnapshot::of(paths::diary());
  QStringList buttons;
  QString asked;
  watchdog.answerDialog("QMessageBox", [&](QDialog* dialog) {
    auto* box = static_cast<QMessageBox*>(dialog);
    asked = box->text();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Escape);
    return true;
  });
  calendar->applicationDidFinishLaunching();
  ASSERT_TRUE(becomesTrue([&] { return !asked.isEmpty(); }));
  ASSERT_TRUE(pravella::test::queuedWorkDone());
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Later", "Move\u2026"}));
  EXPECT_TRUE(asked.contains(QString("It cannot be opened here (") + GetParam().why + ")")) << s(asked);
  EXPECT_TRUE(asked.contains("went to the Trash")) << s(asked);
  EXPECT_TRUE(recovery.unchanged()) << s(recovery.changesSince().join(", "));
  EXPECT_TRUE(folder.unchanged()) << s(folder.changesSince().join(", "));
  EXPECT_EQ(pravella::recoveredEditsToOffer().size(), 1);  // still there for later
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, UnopenableCopy,
    testing::Values(Unopenable{"Picture", "Shopping (recovered 2008-02-28 13.00.00).png",
                               [](const QString& path) {
                                 writeFile(path, QByteArray("\x89PNG\r\n\x1a\n", 8));
                               },
                               "it is neither a text nor a table"},
                    Unopenable{"TableHalfWritten", "Shopping (recovered 2008-02-28 13.00.00).tbld",
                               [](const QString& path) { writeFile(path + "/prices.col", "<plist/>"); },
                               "it holds no whole table"},
                    // Its text a named pipe, which would never end: never opened.
                    Unopenable{"TextIsAPipe", "Shopping (recovered 2008-02-28 13.00.00).rtfd",
                               [](const QString& path) {
                                 QDir().mkpath(path);
                                 ASSERT_EQ(::mkfifo(QFile::encodeName(path + "/TXT.rtf").constData(), 0600), 0);
                               },
                               "it cannot be read: it is a named pipe"},
                    Unopenable{"NoText", "Shopping (recovered 2008-02-28 13.00.00).rtfd",
                               [](const QString& path) { writeFile(path + "/picture.png", "x"); },
                               "it cannot be read: No such file or directory"}),
    [](const testing::TestParamInfo<Unopenable>& info) { return std::string(info.param.name); });

// A new memo's copy is named after its first line, trimmed; so are the place its note gives
// and the question's subject.
TEST_F(DayDocuments, ANewMemosCopyTakesItsFirstLineTrimmed) {
  realPanels = true;
  start();
  ASSERT_TRUE(calendar->nowDisplayedDocument().isEmpty());
  type(" zword");
  ASSERT_TRUE(becomesTrue([] { return pravella::recoveredEdits().size() == 1; }, 20000));
  const pravella::RecoveredEdit edit = pravella::recoveredEdits().value(0);
  EXPECT_TRUE(QFileInfo(edit.path).fileName().startsWith("zword (recovered ")) << s(edit.path);
  EXPECT_EQ(s(edit.intended), s(day() + "/zword.rtfd"));
  EXPECT_EQ(edit.reason, pravella::RecoveryReason::Unsaved);
  watchdog.escape();
  calendar->offerRecoveredEdits();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Recovered Edit"); }));
  EXPECT_TRUE(watchdog.answeredTexts().value(0).contains("an edit of \"zword\" was saved"))
      << s(watchdog.answeredTexts().value(0));
}

// The edit's copy as each way of keeping one writes it, and the words that say what happened.
struct Kept {
  const char* name;
  pravella::RecoveryReason reason;
  const char* says;
};

class WhatHappened : public DayDocuments, public testing::WithParamInterface<Kept> {
 protected:
  void SetUp() override {
    QDir().mkpath(day());
    const QString intended = day() + "/Shopping.rtfd";
    const auto write = [](const QString& path) {
      QTextDocument doc;
      doc.setPlainText("milk");
      return pravella::writeRtfdFile(path, doc);
    };
    const pravella::RecoveryReason reason = GetParam().reason;
    pravella::Recovery kept;
    if (reason == pravella::RecoveryReason::Unsaved)
      kept = pravella::writeRecoveryCopy(intended, {}, "rtfd", write);  // a view's journal
    else
      kept = pravella::keepInRecovery(intended, write, QDateTime::currentDateTime(), reason);
    ASSERT_TRUE(kept.ok) << s(kept.error);
    copy = kept.path;
    if (reason == pravella::RecoveryReason::Unknown) {
      // A note of an older version: where and when, nothing of why.
      QFile note(QFileInfo(copy).absolutePath() + "/." + QFileInfo(copy).fileName() + ".from");
      ASSERT_TRUE(note.open(QIODevice::WriteOnly));
      note.write(intended.toUtf8() + "\n2008-02-28T13:00:00\n");
    }
    realPanels = true;
    start();
  }
  QString copy;
};

TEST_P(WhatHappened, TheQuestionSaysItAndEscapeChangesNothing) {
  const auto recovery = pravella::test::FolderSnapshot::of(paths::recovered());
  const auto folder = pravella::test::FolderSnapshot::of(paths::diary());
  watchdog.escape();
  calendar->applicationDidFinishLaunching();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Recovered Edit"); }));
  const QString asked = watchdog.answeredTexts().value(0);
  EXPECT_TRUE(asked.contains(GetParam().says)) << s(asked);
  if (GetParam().reason != pravella::RecoveryReason::FailedSave) {
    EXPECT_FALSE(asked.contains("could not be saved")) << s(asked);
  }
  EXPECT_TRUE(asked.contains(copy)) << s(asked);
  ASSERT_TRUE(pravella::test::queuedWorkDone());
  EXPECT_FALSE(calendar->memoSheet() && calendar->memoSheet()->isVisible());
  EXPECT_TRUE(recovery.unchanged()) << s(recovery.changesSince().join(", "));
  EXPECT_TRUE(folder.unchanged()) << s(folder.changesSince().join(", "));
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, WhatHappened,
    testing::Values(Kept{"KilledOrCrashed", pravella::RecoveryReason::Unsaved,
                         "Pravella ended before an edit of \"Shopping\" was saved where it belongs"},
                    Kept{"FailedSave", pravella::RecoveryReason::FailedSave,
                         "An edit of \"Shopping\" could not be saved where it belongs"},
                    Kept{"WentToTheTrash", pravella::RecoveryReason::Trashed,
                         "\"Shopping\" (" /* its place */},
                    Kept{"OlderNote", pravella::RecoveryReason::Unknown,
                         "An edit of \"Shopping\" was not saved where it belongs"}),
    [](const testing::TestParamInfo<Kept>& info) { return std::string(info.param.name); });

// Which of the two copies of "Shopping" was written last.
enum class Newer { ViewsCopy, FailedSave };

class TwoCopiesOfOneDocument : public DayDocuments, public testing::WithParamInterface<Newer> {
 protected:
  void SetUp() override {
    QDir().mkpath(day());
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-600);
    const QDateTime later = earlier.addSecs(60);
    const bool viewsNewer = GetParam() == Newer::ViewsCopy;
    // The view's copy of its unsaved edits, as its journal writes it.
    const pravella::Recovery views = pravella::writeRecoveryCopy(
        intended(), QString(), "rtfd", writing(viewsNewer ? "new text" : "old text"), nullptr,
        viewsNewer ? later : earlier);
    ASSERT_TRUE(views.ok) << s(views.error);
    // A save that failed with no one there, in another session.
    const pravella::Recovery failed = pravella::keepInRecovery(
        intended(), writing(viewsNewer ? "old text" : "new text"), viewsNewer ? earlier : later);
    ASSERT_TRUE(failed.ok) << s(failed.error);
    newest = viewsNewer ? views.path : failed.path;
    oldest = viewsNewer ? failed.path : views.path;
    realPanels = true;
    start();
  }
  QString intended() { return day() + "/Shopping.rtfd"; }
  static std::function<pravella::WriteResult(const QString&)> writing(const QString& text) {
    return [text](const QString& path) {
      QTextDocument doc;
      doc.setPlainText(text);
      return pravella::writeRtfdFile(path, doc);
    };
  }
  QString newest, oldest;
};

TEST_P(TwoCopiesOfOneDocument, OnlyTheNewerIsOfferedAndEscapeKeepsBoth) {
  const auto recovery = pravella::test::FolderSnapshot::of(paths::recovered());
  const auto folder = pravella::test::FolderSnapshot::of(day());
  watchdog.escape();
  calendar->applicationDidFinishLaunching();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Recovered Edit"); }));
  ASSERT_TRUE(pravella::test::queuedWorkDone());
  // One question (a second one would be a dialog no answer waits for), about the newer copy.
  EXPECT_EQ(watchdog.answered().size(), 1);
  const QString asked = watchdog.answeredTexts().value(0);
  EXPECT_TRUE(asked.contains("kept in " + newest + ".")) << s(asked);
  EXPECT_TRUE(asked.contains("Older copies of it stay in the recovery folder: " + oldest + ".")) << s(asked);
  EXPECT_TRUE(recovery.unchanged());
  EXPECT_TRUE(folder.unchanged());
  EXPECT_EQ(pravella::recoveredEdits().size(), 2);
}

TEST_P(TwoCopiesOfOneDocument, OpenShowsTheNewerTextAndTheOlderWaitsForItsTurn) {
  watchdog.answer("Open");
  calendar->applicationDidFinishLaunching();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Recovered Edit"); }));
  ASSERT_TRUE(becomesTrue([this] { return calendar->memoSheet() && calendar->memoSheet()->isVisible(); }));
  EXPECT_EQ(s(calendar->memoSheet()->toggleMemoField()->toPlainText()), "new text");
  EXPECT_TRUE(QFileInfo::exists(oldest));
  // Once the newer copy has gone where the user put it, the older one is offered.
  pravella::RecoveredEdit taken;
  taken.path = newest;
  ASSERT_TRUE(pravella::moveRecoveredEdit(taken, day() + "/Shopping 2.rtfd"));
  const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(s(offered[0].path), s(oldest));
  EXPECT_TRUE(offered[0].older.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Recovery, TwoCopiesOfOneDocument,
                         testing::Values(Newer::ViewsCopy, Newer::FailedSave),
                         [](const testing::TestParamInfo<Newer>& info) {
                           return std::string(info.param == Newer::ViewsCopy ? "ViewsCopyNewer"
                                                                             : "FailedSaveNewer");
                         });

}  // namespace
}  // namespace day_documents_test
