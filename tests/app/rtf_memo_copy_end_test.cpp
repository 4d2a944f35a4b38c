// A plain RTF memo of many paragraphs as the day's document, typed into; a SIGTERM comes while
// the copy of its unsaved text is being written for the recovery folder (its note named, its
// file begun, on the writer's thread). The end calls the copy off and does not wait for it: the
// process ends in time with status 0, the memo is saved whole (into the package of its name, the
// plain file staying as it was), nothing is left half-written beside it, and the next start
// offers nothing. The typing runs in a process
// of its own; what it left is read here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/edit_journal.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "platform/end_saves.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/save_steps.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "test_day.h"

namespace {

using namespace app_test;

std::string s(const QString& q) { return q.toStdString(); }

// More paragraphs than are cloned on the window's thread, fewer characters than a rich copy
// holds: the copy is made again as a document on the writer's thread and written as RTF.
constexpr int kLines = pravella::EditJournal::kMostClonedParagraphs + 2000;
const QString kLine = QStringLiteral("a line of the memo");
const QString kWord = QStringLiteral("typedword");

QString memoPath() {
  const QDate day = testDay();
  return pravella::paths::dayFolder(day.year(), day.month(), day.day()) + QStringLiteral("/Long.rtf");
}

QString memoText() { return QStringList(kLines, kLine).join(QLatin1Char('\n')); }

std::atomic<bool> copyBegun{false};

// Whether a copy's note has its name and the file of its text is being written (in the staging
// folder, or in a package's temporary folder there).
bool copyBeingWritten() {
  for (const QFileInfo& staging :
       QDir(pravella::paths::recovered()).entryInfoList({".writing-*"}, QDir::Dirs | QDir::Hidden)) {
    if (QDir(staging.filePath()).entryList({"*.from"}, QDir::Files | QDir::Hidden).isEmpty()) continue;
    QDirIterator files(staging.filePath(), {".saving-*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (files.hasNext()) return true;
  }
  return false;
}

// Each step of the atomic writers: the copy's writer thread, once its write has begun, is held
// there until the end has begun its saves (so that the signal surely comes during the write).
void holdTheCopyInItsWrite() {
  if (copyBegun.load() || QThread::currentThread() == qApp->thread() || !copyBeingWritten()) return;
  copyBegun = true;
  // Generous: a deadline for a loaded machine, never a measure.
  for (int waited = 0; !pravella::endSavesBegun() && waited < 120000; waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

[[noreturn]] void typeThenEndWhileTheCopyIsWritten() {
  takeParentsHome();
  QDir().mkpath(QFileInfo(memoPath()).absolutePath());
  {
    QTextDocument memo;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(&memo).insertText(memoText(), bold);
    if (!pravella::writeRtfFile(memoPath(), memo)) std::_Exit(2);
  }
  pravella::save_steps::setHook(holdTheCopyInItsWrite);
  const std::unique_ptr<pravella::Application> application = startShowing("Long.rtf");
  mainTextView* memo = application->window().documentView();
  const int size = static_cast<int>(memoText().size());
  if (!pravella::test::becomesTrue(
          [memo, size] { return memo->document()->characterCount() > size && !memo->isReadOnly(); }, 120000))
    std::_Exit(4);
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo, kWord);
  // The copy follows the pause of typing.
  if (!pravella::test::becomesTrue([] { return copyBegun.load(); }, 120000)) std::_Exit(5);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(EndWhileAPlainRtfMemosCopyIsWritten, EndsInTimeWithZeroAndEveryFileStaysWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(typeThenEndWhileTheCopyIsWritten(), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("did not finish in time")));
  forgetChildHome();
  // Saved whole, as a memo saves a plain RTF document: into the package of its name beside it;
  // the plain file stays as it was.
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(memoPath() + "d", saved));
  EXPECT_TRUE(saved.toPlainText() == memoText() + kWord) << "saved " << saved.characterCount() << " characters";
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(memoPath()) == memoText());
  // Nothing half-written beside them.
  const QStringList day =
      QDir(QFileInfo(memoPath()).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_EQ(day, (QStringList{"Long.rtf", "Long.rtfd"})) << s(day.join(", "));
  // The copy never took a name: the next start offers nothing, and leaves nothing in the folder.
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
  const QStringList recovery =
      QDir(pravella::paths::recovered()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_TRUE(recovery.isEmpty()) << s(recovery.join(", "));
}

}  // namespace
