// Keys typed at the top of a long memo just before a SIGTERM all go into the saved memo. Each
// key there costs Qt's layout a long step (it places every paragraph below the edit again), so
// keys typed meanwhile wait in the window system's queue when the signal comes. Here the first
// key is typed through the X server; while the memo takes it, the rest of the word is typed the
// same way, the sender waits until the server has taken them (a round trip of its own), and the
// process is sent SIGTERM at once. The application exits with 0 and the saved memo holds the
// whole word before its first line. The child process types and ends itself; the saved file is
// read here afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "app/application.h"
#include "app/child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "support/x_server_input.h"

namespace {

using namespace app_test;
using pravella::test::XServerInput;

constexpr int kLines = 300000;
const QString kWord = QStringLiteral("keysbefore");
// Deadlines for a loaded machine, never measures: the child's whole life, and each state.
constexpr unsigned kChildLifeSeconds = 240;
constexpr int kStateMs = 180000;

QString longText() {
  QStringList lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) lines << QStringLiteral("qwerty");
  return lines.join(QLatin1Char('\n'));
}

QString memoPath() {
  const QDate today = app_test::testDay();
  return pravella::paths::dayFolder(today.year(), today.month(), today.day()) + QStringLiteral("/long.rtfd");
}

// Types the rest of the word once the memo is given its first key, then sends the signal.
class RestOfTheWord : public QObject {
 public:
  RestOfTheWord(XServerInput& input, QObject* memo) : input_(input), memo_(memo) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!sent_ && watched == memo_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == kWord.left(1)) {
      sent_ = true;
      // Each tap ends with a round trip of the sender's: the server has taken every key.
      input_.type(kWord.mid(1));
      ::kill(::getpid(), SIGTERM);
    }
    return false;
  }

 private:
  XServerInput& input_;
  QObject* memo_;
  bool sent_ = false;
};

[[noreturn]] void typeAtTheTopAndEnd() {
  // A layout that holds the event loop holds every wait below: the alarm ends the child then.
  ::alarm(kChildLifeSeconds);
  takeParentsHome();
  XServerInput input;
  if (!input.missing().isEmpty()) std::_Exit(7);
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  mainTextView* memo = application->window().documentView();
  auto wait = [](auto condition, int code) {
    if (!pravella::test::becomesTrue(condition, kStateMs)) std::_Exit(code);
  };
  wait([memo] { return memo->document()->blockCount() >= kLines && !memo->isReadOnly(); }, 4);
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), kStateMs)) std::_Exit(6);
  input.click(memo->viewport()->mapToGlobal(QPoint(20, 20)));
  wait([memo] { return memo->hasFocus(); }, 10);
  memo->moveCursor(QTextCursor::Start);

  RestOfTheWord rest(input, memo);
  memo->installEventFilter(&rest);
  input.type(kWord.left(1));
  // The end quits the event loop with the application's status.
  std::_Exit(application->exec());
}

TEST(KeysBeforeTheEnd, EveryKeyTypedAtTheTopOfALongMemoBeforeASignalIsSaved) {
  {
    XServerInput input;
    if (!input.missing().isEmpty()) GTEST_SKIP() << input.missing().toStdString();
    ASSERT_TRUE(input.hasKeys({'k', 'e', 'y', 's', 'b', 'f', 'o', 'r'}));
  }
  QDir().mkpath(QFileInfo(memoPath()).absolutePath());
  {
    QTextDocument text;
    text.setPlainText(longText());
    ASSERT_TRUE(pravella::writeRtfdFile(memoPath(), text));
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(typeAtTheTopAndEnd(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(memoPath(), saved));
  const QString text = saved.toPlainText();
  EXPECT_EQ(text.left(30).toStdString(), (kWord + longText()).left(30).toStdString());
  EXPECT_TRUE(text == kWord + longText()) << "saved " << text.size() << " characters";
}

}  // namespace
