// Keys typed into a memo of long lines, beside a plain QTextEdit holding the same text, in one
// process and one run: a key into the memo, then a key into the plain editor, and so on, so that
// both meet the same load. Each key is timed from its press until the editor has taken and shown
// it (the events it posted handled, its window painted). Two texts: 30 lines of 100,000
// characters without a space (the longest line a program may print, a row of digits), and the
// same lines made of words. Prints the processor, the load, the median, least and most of each
// side and the ratio of the medians; then the longest GUI step of Ctrl+S of the unbroken memo.
//
// Usage: build/bench/bench_long_line_keys [keys per side [lines [characters per line]]]
// (defaults: 15 30 100000). Without a display, Qt's offscreen platform is used.

#include <sys/wait.h>
#include <unistd.h>
#include "child_application.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "lang/builtins/startup.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"

namespace {

// The time of one key: pressed, handled, and its window painted.
double keyMs(QTextEdit* edit, char key) {
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(edit, key);
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
  edit->viewport()->repaint();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Spread {
  double median, least, most;
};

Spread spreadOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void printLine(const char* what, const Spread& s) {
  std::fprintf(stderr, "  %-13s median %8.1f ms, least %8.1f, most %8.1f\n", what, s.median, s.least, s.most);
}

std::string firstLineOf(const char* command) {
  std::string out;
  if (FILE* pipe = ::popen(command, "r")) {
    char line[512];
    if (std::fgets(line, sizeof line, pipe)) out = line;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The longest gap between two ticks of a 5 ms timer while `action` and what it posted ran.
qint64 longestStep(const std::function<void()>& action) {
  QTimer tick;
  QElapsedTimer since;
  qint64 longest = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
  tick.start(5);
  QTest::qWait(50);
  since.restart();
  action();
  longest = std::max(longest, since.restart());
  QTest::qWait(300);
  return longest;
}

[[noreturn]] void runCase(const std::string& home, int keys, int lines, int width, bool words) {
  startChildApplication(home, "bench_long_line_keys");

  QString line;
  if (words) {
    line = QStringLiteral("1234567 ").repeated(width / 8);
  } else {
    line.reserve(width);
    for (int i = 0; i < width; ++i) line += QChar('0' + i % 10);
  }
  QStringList all;
  for (int i = 0; i < lines; ++i) all << line;
  const QString text = all.join(QLatin1Char('\n'));
  const QDate today = QDate::currentDate();
  const QString day = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  QDir().mkpath(day);
  {
    QTextDocument doc;
    doc.setPlainText(text);
    if (!pravella::writeRtfdFile(day + QStringLiteral("/Lines.rtfd"), doc)) std::_Exit(3);
  }
  std::fprintf(stderr, "%s: %d lines of %d characters\n", words ? "words" : "unbroken", lines,
               static_cast<int>(line.size()));

  pravella::Application application;
  application.showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  mainTextView* memo = application.window().documentView();
  if (!QTest::qWaitFor([&] { return memo->document()->characterCount() > text.size() && !memo->isReadOnly(); }, 600000)) std::_Exit(5);

  QTextEdit plain;
  plain.setPlainText(text);
  plain.resize(memo->size());
  plain.show();
  if (!QTest::qWaitForWindowExposed(&plain)) std::_Exit(6);

  // The caret in the middle of the middle line of both.
  for (QTextEdit* edit : {static_cast<QTextEdit*>(memo), &plain}) {
    QTextCursor at(edit->document());
    at.setPosition((lines / 2) * (static_cast<int>(line.size()) + 1) + static_cast<int>(line.size()) / 2);
    edit->setTextCursor(at);
    edit->ensureCursorVisible();
  }
  QTest::qWait(500);
  std::vector<double> memoMs, plainMs;
  for (int i = 0; i < keys; ++i) {
    const char key = static_cast<char>('a' + i % 26);
    memo->activateWindow();
    memo->setFocus();
    memoMs.push_back(keyMs(memo, key));
    plain.activateWindow();
    plain.setFocus();
    plainMs.push_back(keyMs(&plain, key));
  }
  const Spread m = spreadOf(memoMs), p = spreadOf(plainMs);
  printLine("memo:", m);
  printLine("QTextEdit:", p);
  std::fprintf(stderr, "  ratio of the medians (memo / QTextEdit): %.2f\n", m.median / p.median);

  if (!words) {
    memo->activateWindow();
    memo->setFocus();
    const qint64 save = longestStep([memo] { QTest::keySequence(memo, QKeySequence::Save); });
    std::fprintf(stderr, "  Ctrl+S of the memo: longest step %lld ms\n", static_cast<long long>(save));
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 15;
  const int lines = argc > 2 ? std::atoi(argv[2]) : 30;
  const int width = argc > 3 ? std::atoi(argv[3]) : 100000;
  std::fprintf(stderr, "processor: %s\nload: %s\n",
               firstLineOf("lscpu | sed -n 's/^Model name: *//p'").c_str(),
               firstLineOf("cat /proc/loadavg").c_str());
  for (const bool words : {false, true}) {
    char home[] = "/tmp/pravella-long-keys-XXXXXX";
    if (!::mkdtemp(home)) return 1;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) runCase(home, keys, lines, width, words);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "  the case ended with %s %d\n", WIFEXITED(status) ? "status" : "signal",
                   WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
  }
  return 0;
}
