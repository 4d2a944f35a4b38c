// A kill no handler sees (SIGKILL, as the out-of-memory killer or a crash ends a process) a
// few seconds after typing: what was typed in a new memo, in a saved document and in the memo
// sheet is in the recovery folder, the documents themselves are as they were, and the next
// start offers every edit. Each typing runs in a process of its own that kills itself; the
// next start runs here.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include <QDockWidget>
#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/recovered_edits.h"
#include "editors/ui/cal_option.h"
#include "editors/ui/main_text_view.h"
#include "lang/builtins/startup.h"
#include "platform/paths.h"
#include "platform/rtf.h"
#include "platform/rich_text_file.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "unsaved_edits.h"

namespace {

using app_test::keptEdits;
using app_test::offersOfTheNextStart;
using app_test::sheetFile;
using app_test::Texts;
using app_test::today;
using app_test::typeAndKill;
using app_test::typeInto;

std::string s(const QString& q) { return q.toStdString(); }

void writeMemo(const QString& path, const QString& text) {
  QTextDocument doc;
  doc.setPlainText(text);
  ASSERT_TRUE(pravella::writeRtfdFile(path, doc).ok);
}

class KilledWithUnsavedEdits : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    app_test::passHomeToChild();
  }
  void TearDown() override { app_test::forgetChildHome(); }
};

TEST_F(KilledWithUnsavedEdits, ANewMemoAndTheMemoSheetAreOfferedAtTheNextStart) {
  QDir().mkpath(today());
  writeMemo(sheetFile(), "sheet");
  const auto day = pravella::test::FolderSnapshot::of(today());
  EXPECT_EXIT(typeAndKill([](pravella::Application& app) {
                mainTextView* memo = app.window().documentView();
                if (!app.calendar().nowDisplayedDocument().isEmpty()) return Texts{};
                memo->selectAll();
                typeInto(memo, "Groceries\nmilk");
                // The memo sheet opens on its key.
                QTest::keySequence(memo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
                QTextEdit* sheet = app.calendar().memoSheet()->toggleMemoField();
                if (!QTest::qWaitFor([sheet] { return sheet->isVisible(); })) return Texts{};
                QTest::keyClick(sheet, Qt::Key_End, Qt::ControlModifier);
                typeInto(sheet, " note");
                return Texts{{today() + "/Groceries.rtfd", "Groceries\nmilk"}, {sheetFile(), "sheet note"}};
              }),
              testing::KilledBySignal(SIGKILL), "");
  // The documents are as they were: the new memo was never saved.
  EXPECT_TRUE(day.unchanged());
  EXPECT_EQ(pravella::plainTextOfRichTextFile(sheetFile()), "sheet");

  const QStringList offers = offersOfTheNextStart(2);
  ASSERT_EQ(offers.size(), 2);
  EXPECT_TRUE(offers.join('\n').contains(today() + "/Groceries.rtfd")) << s(offers.join('\n'));
  EXPECT_TRUE(offers.join('\n').contains(sheetFile())) << s(offers.join('\n'));
  // Left for later, they stay, with what was typed.
  EXPECT_EQ(keptEdits(),
            (Texts{{today() + "/Groceries.rtfd", "Groceries\nmilk"}, {sheetFile(), "sheet note"}}));
}

TEST_F(KilledWithUnsavedEdits, AnEditedDocumentIsOfferedAndTheDocumentStaysAsItWas) {
  writeMemo(today() + "/Shopping.rtfd", "list");
  const auto day = pravella::test::FolderSnapshot::of(today());
  EXPECT_EXIT(typeAndKill([](pravella::Application& app) {
                mainTextView* memo = app.window().documentView();
                if (app.calendar().nowDisplayedDocument() != today() + "/Shopping.rtfd") return Texts{};
                QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
                typeInto(memo, "eggs ");
                return Texts{{today() + "/Shopping.rtfd", "eggs list"}};
              }),
              testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(day.unchanged());

  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains(today() + "/Shopping.rtfd")) << s(offers[0]);
  EXPECT_EQ(keptEdits(), (Texts{{today() + "/Shopping.rtfd", "eggs list"}}));
  EXPECT_TRUE(day.unchanged());
}

// A document whose name holds a line end (any character but "/" may stand in a name): its copy
// is offered whole, under the name it has, and once opened, Ctrl+S saves it there, asking for
// no other name.
TEST_F(KilledWithUnsavedEdits, ADocumentNamedWithALineEndIsOfferedWholeAndSavedInItsPlace) {
  const QString document = today() + "/one\ntwo.rtfd";
  writeMemo(document, "list");
  const auto day = pravella::test::FolderSnapshot::of(today());
  EXPECT_EXIT(typeAndKill([](pravella::Application& app) {
                // Named here: the child takes the test's home only now.
                const QString document = today() + "/one\ntwo.rtfd";
                mainTextView* memo = app.window().documentView();
                if (app.calendar().nowDisplayedDocument() != document) return Texts{};
                QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
                typeInto(memo, "eggs ");
                return Texts{{document, "eggs list"}};
              }),
              testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(day.unchanged());
  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains(document)) << s(offers[0]);
  ASSERT_EQ(keptEdits(), (Texts{{document, "eggs list"}}));

  // Another start, opened on the memo sheet and saved by its key: into the document itself.
  const QString folder = QDir::currentPath();
  pravella::test::DialogWatchdog watchdog;
  watchdog.answer("Open");
  ASSERT_EQ(vkStartUp(), 1);
  auto application = std::make_unique<pravella::Application>();
  app_test::onTheTestsDay(*application);
  application->showAndFinishLaunching();
  Calcndar& calendar = application->calendar();
  QTextEdit* sheet = nullptr;
  ASSERT_TRUE(pravella::test::becomesTrue(
      [&] {
        sheet = calendar.memoSheet() ? calendar.memoSheet()->toggleMemoField() : nullptr;
        return sheet && sheet->isVisible() && sheet->toPlainText() == "eggs list";
      },
      20000));
  EXPECT_EQ(watchdog.answered(), QStringList{"Recovered Edit"});
  // The question's box took the window's activation; the user comes back to it.
  application->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&application->window()));
  sheet->setFocus();
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(s(pravella::plainTextOfRichTextFile(document)), "eggs list");
  EXPECT_TRUE(day.changedOnly({"one\ntwo.rtfd"})) << s(day.changesSince({"one\ntwo.rtfd"}).join(", "));
  EXPECT_TRUE(keptEdits().isEmpty());
  application.reset();
  QDir::setCurrent(folder);
}

// A plain RTF document given an attached file that is no picture: its copy keeps the file (a
// package; plain RTF would drop it), and once opened, Ctrl+S on the memo sheet saves it whole
// into the package of the document's name, leaving the plain file as it was.
TEST_F(KilledWithUnsavedEdits, APlainRtfDocumentKeepsAnAttachedFileInItsCopy) {
  QDir().mkpath(today());
  {
    QTextDocument plain;
    plain.setPlainText("from rtf");
    ASSERT_TRUE(pravella::writeRtfFile(today() + "/x.rtf", plain).ok);
    QTextDocument withFile;
    QTextCursor cursor(&withFile);
    pravella::rtf::insertAttachment(cursor, "notes.txt", "not a picture");
    ASSERT_TRUE(pravella::writeRtfdFile(today() + "/z.rtfd", withFile).ok);
  }
  const auto day = pravella::test::FolderSnapshot::of(today());
  const QString attached = QString("from rtftyped ") + QChar(0xFFFC);
  EXPECT_EXIT(typeAndKill([&attached](pravella::Application& app) {
                mainTextView* memo = app.window().documentView();
                const auto open = [&app](const QString& name) {
                  QTableWidget* list = app.window().diaryFileField();
                  const int row = static_cast<int>(app.calendar().diaryFiles().indexOf(name));
                  if (row < 0) return false;
                  const QRect rect = list->visualItemRect(list->item(row, 1));
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
                  return app.calendar().nowDisplayedDocument() == today() + "/" + name;
                };
                if (!open("z.rtfd")) return Texts{};
                memo->setFocus();
                QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
                if (!open("x.rtf")) return Texts{};
                QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
                typeInto(memo, "typed ");
                QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
                return Texts{{today() + "/x.rtf", attached}};
              }),
              testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(day.unchanged());
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(kept[0].path.endsWith(".rtfd")) << s(kept[0].path);
  QFile file(kept[0].path + "/notes.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << s(kept[0].path);
  EXPECT_EQ(file.readAll(), "not a picture");

  // The next start offers it; opened on the memo sheet and saved by its key, it keeps the file.
  const QString folder = QDir::currentPath();
  pravella::test::DialogWatchdog watchdog;
  watchdog.answer("Open");
  ASSERT_EQ(vkStartUp(), 1);
  auto application = std::make_unique<pravella::Application>();
  app_test::onTheTestsDay(*application);
  application->showAndFinishLaunching();
  Calcndar& calendar = application->calendar();
  QTextEdit* sheet = nullptr;
  ASSERT_TRUE(pravella::test::becomesTrue(
      [&] {
        sheet = calendar.memoSheet() ? calendar.memoSheet()->toggleMemoField() : nullptr;
        return sheet && sheet->isVisible() && sheet->toPlainText() == attached;
      },
      20000));
  EXPECT_EQ(watchdog.answered(), QStringList{"Recovered Edit"});
  application->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&application->window()));
  sheet->setFocus();
  QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
  const QString package = today() + "/x.rtfd";
  EXPECT_EQ(s(pravella::plainTextOfRichTextFile(package)), s(attached));
  QFile saved(package + "/notes.txt");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "not a picture");
  EXPECT_EQ(s(pravella::plainTextOfRichTextFile(today() + "/x.rtf")), "from rtf");
  EXPECT_TRUE(keptEdits().isEmpty());
  application.reset();
  QDir::setCurrent(folder);
}

}  // namespace
