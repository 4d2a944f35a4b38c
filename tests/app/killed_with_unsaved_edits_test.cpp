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
#include <QTest>
#include <QTextDocument>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "lang/builtins/startup.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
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

}  // namespace
