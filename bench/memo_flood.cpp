// A launch module that floods the memo: a long counting loop, then 6,000,000 texts " q" (12 M
// characters) with cal_insertTextToDoc, while a word is typed into the memo. Each case runs the
// whole application in a process of its own, with a fresh home:
//   during:      SIGTERM while the flood goes on (after 2 M characters reached the memo);
//   after:       SIGTERM the moment the module's run has ended;
//   save-after:  Ctrl+S the moment the module's run has ended;
//   print N:     a word typed, then "for (i = 1; i <= N; i++) { " q"; }" run with Escape on the
//                next line (N short lines of output, 500,000 and 1,000,000), and SIGTERM 3 s
//                after its text began to come in.
// For each it prints the longest the GUI thread went without serving a 5 ms timer while the
// flood went on (the longest single step the program's output caused), the time from the
// signal (or the key) until a new file of the memo holding the typed word was in place (seen
// within 2 ms; the watcher's own read of it is not counted), and how the process ended. What
// the end saved is read back, and for the first two cases written once more to time one save
// beside it, in a process of its own once the case's process has ended.
// Targets: every step well under 100 ms on a quiet machine, the save within 2 s of the signal
// on a busy one.
//
//   timed N:     case 6 only, N (third argument, default 2,000,000) lines printed into an empty
//                memo, the time until the run ended, how many lines came in and how it ended.
//   ends D T:    case 7 only, T tries (fourth argument, default 10) in a row: a word typed, then
//                "for (i = 1; i <= 1000000; i++) { " q"; }" run with Escape on the next line,
//                and SIGTERM sent by this process D seconds (third argument, default 3) after
//                the Escape. For each: the time from the signal until the process ended, its
//                status, whether the console named anything as not saved, the lines saved, and
//                what the recovery folder offers at the next start. Target: every end within
//                2 s with status 0 and nothing left to offer.
// Measured (AMD EPYC family 26 model 2, offscreen, no busy processes beside it but other
// developers' builds and tests, load average 19 to 23; two runs of each): 500,000 lines 11.9 and
// 14.5 s, 1,000,000 lines 27.9 and 29.8 s. 2,000,000 lines used to stall for good:
// past 33,554,431 pixels of height (the largest 26.6 fixed-point position) Qt's layout of each
// batch laid the whole document out again, never reaching its goal (a small Qt reproduction
// stalls at exactly that height, whatever the font); and past 21,474,836 pixels the memo's
// scroll bar had no range left (the case prints it). The memo now stops a program's text at
// 95 % of the lower: 2,000,000 lines end .NO. with "Output too tall: ..." after 1,073,738
// lines (19 pixels a line, the scroll bar reaching 20,400,521 pixels) in 27.4 and 29.9 s.
//
// Usage: xvfb-run -a build/bench/bench_memo_flood [busy processes [case [lines]]]   (defaults: 0, all)
//        xvfb-run -a build/bench/bench_memo_flood BUSY 7 [seconds [tries]]
// Busy processes spin at full speed beside the cases, to measure a loaded machine (the machine's
// core count is a heavy load). Without a display, Qt's offscreen platform is used.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "after_end.h"
#include "child_application.h"
#include "forked_cases.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "lang/builtins/startup.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"

namespace {

const QString kModule = QStringLiteral(
    "s=0; for(j=0;j<20000000;j++){s=s+1;} for (i = 1; i <= 6000000; i++) { cal_insertTextToDoc(\" q\"); }");
const QString kWord = QStringLiteral("typedword");

enum class Case { During, After, SaveAfter, Print500k, Print1M, PrintTimed, Ends };

// The lines of the timed case (the third argument).
int gTimedLines = 2000000;

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Watches the memo's file from a thread of its own (the GUI thread may be held) and says when a
// file holding the word took its place. It times the file's arrival, not its own read: a stat
// every 2 ms notices a new file (another inode, time or size), and only a new file is read to
// see whether it holds the word (the time of reading millions of characters is not the save's).
class WordOnDisk {
 public:
  WordOnDisk(std::string file, const char* after) : file_(std::move(file)), after_(after) {
    struct stat now {};
    if (::stat(file_.c_str(), &now) == 0) {
      seen_ = now;
      seenAny_ = true;
      if (holdsWord())
        std::fprintf(stderr, "  the word was on disk before the %s (an earlier save)\n", after_);
    }
    start_ = std::chrono::steady_clock::now();
    watch_ = std::thread([this] { watch(); });
  }
  ~WordOnDisk() {
    stop_.store(true);
    watch_.join();
  }
  std::chrono::steady_clock::time_point start() const { return start_; }

 private:
  bool holdsWord() const {
    QFile f(QString::fromStdString(file_));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(kWord.toLatin1());
  }
  bool isNew(const struct stat& now) const {
    return !seenAny_ || now.st_ino != seen_.st_ino || now.st_size != seen_.st_size ||
           now.st_mtim.tv_sec != seen_.st_mtim.tv_sec || now.st_mtim.tv_nsec != seen_.st_mtim.tv_nsec;
  }
  void watch() {
    // One more look after the stop: the file may have come in the last sleep.
    for (bool last = false; !last;) {
      last = stop_.load();
      struct stat now {};
      if (::stat(file_.c_str(), &now) == 0 && isNew(now)) {
        const double ms = msSince(start_);
        seen_ = now;
        seenAny_ = true;
        if (holdsWord()) {
          std::fprintf(stderr, "  the word on disk %.0f ms after the %s (a new file seen within 2 ms)\n", ms,
                       after_);
          return;
        }
      }
      if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "  no new file with the word after the %s\n", after_);
  }

  const std::string file_;
  const char* after_;
  struct stat seen_ {};
  bool seenAny_ = false;
  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> stop_{false};
  std::thread watch_;
};

// The memo "typedword" (its first line), a loop that prints `lines` short lines run with Escape
// below it, SIGTERM 3 s after its text began to come in.
[[noreturn]] void printThenSignal(pravella::Application& application, mainTextView* memo, int lines,
                                  qint64& longestGap, bool& flooding, const std::string& home) {
  const QDate today = QDate::currentDate();
  const QString memoPath = pravella::paths::dayFolder(today.year(), today.month(), today.day()) +
                           QStringLiteral("/") + kWord + QStringLiteral(".rtfd");
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, kWord);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("for (i = 1; i <= %1; i++) { \" q\"; }").arg(lines));
  const auto ran = std::chrono::steady_clock::now();
  QTest::keyClick(memo, Qt::Key_Escape);
  if (!QTest::qWaitFor([memo] { return memo->toPlainText().contains(QStringLiteral(" q\n q")); }, 600000))
    std::_Exit(5);
  std::fprintf(stderr, "  the text began %.0f ms after Escape\n", msSince(ran));
  flooding = true;
  QTest::qWait(3000);
  flooding = false;
  const int lineCount = memo->document()->blockCount();
  std::fprintf(stderr, "  longest GUI step in the 3 s after the text began: %lld ms (%d lines in the memo)\n",
               static_cast<long long>(longestGap), lineCount);
  if (!leaveNoteForAfterEnd(home, "memo", memoPath)) std::_Exit(3);
  int status = 0;
  {
    const WordOnDisk watch((memoPath + QStringLiteral("/TXT.rtf")).toStdString(), "signal");
    ::raise(SIGTERM);
    status = application.exec();
    std::fprintf(stderr, "  the process ends %.0f ms after the signal, status %d\n", msSince(watch.start()),
                 status);
  }
  std::_Exit(status);
}

// "for (i = 1; i <= N; i++) { " q"; }" run with Escape in an empty memo; the time until the
// run ended with all N lines in the memo.
[[noreturn]] void printTimed(mainTextView* memo, int lines) {
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, QStringLiteral("for (i = 1; i <= %1; i++) { \" q\"; }").arg(lines));
  const auto ran = std::chrono::steady_clock::now();
  QTest::keyClick(memo, Qt::Key_Escape);
  const QTextDocument* doc = memo->document();
  const auto ended = [doc] {
    const QString last = doc->lastBlock().previous().text();
    return last == QLatin1String(".OK.") || last == QLatin1String(".NO.");
  };
  if (!QTest::qWaitFor([memo, ended] { return !memo->isRunning() && ended(); }, 3600000)) std::_Exit(5);
  const int printed = doc->toPlainText().count(QStringLiteral(" q\n"));
  std::fprintf(stderr, "  %d of %d lines in the memo %.1f s after Escape, the run ended %s\n", printed, lines,
               msSince(ran) / 1000.0, qPrintable(doc->lastBlock().previous().text()));
  QTest::qWait(500);
  std::fprintf(stderr, "  the memo's scroll bar reaches %d pixels\n", memo->verticalScrollBar()->maximum());
  std::_Exit(0);
}

// The child of the ends case: the word, the loop run with Escape; it tells the parent through
// `toldFd` the moment Escape went in, and goes on until the parent's signal ends it. Its
// console goes to `console`.
[[noreturn]] void printUntilSignalled(const std::string& home, int toldFd, const std::string& console) {
  useChildHome(home);
  const int log = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log >= 0) ::dup2(log, 2);
  if (vkStartUp() != 1) std::_Exit(2);
  int argc = 1;
  char name[] = "bench_memo_flood";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  pravella::Application application;
  application.endOnSignalsAndSessionEnd();
  application.showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  application.window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application.window(), 2000);
  mainTextView* memo = application.window().documentView();
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, kWord);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("for (i = 1; i <= 1000000; i++) { \" q\"; }"));
  QTest::keyClick(memo, Qt::Key_Escape);
  [[maybe_unused]] const ssize_t told = ::write(toldFd, "r", 1);
  std::_Exit(application.exec());
}

// The parent of the ends case: `tries` children in a row, each signalled `delayS` seconds
// after its run began.
void endsInARow(int delayS, int tries) {
  int ok = 0;
  double longest = 0;
  for (int t = 1; t <= tries; ++t) {
    char home[] = "/tmp/pravella-ends-XXXXXX";
    if (!::mkdtemp(home)) return;
    const std::string console = std::string(home) + "/console.log";
    int told[2];
    if (::pipe(told) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(told[0]);
      printUntilSignalled(home, told[1], console);
    }
    ::close(told[1]);
    char byte = 0;
    if (::read(told[0], &byte, 1) != 1) {
      std::fprintf(stderr, "  try %d: the child ended before its run began\n", t);
      ::close(told[0]);
      ::waitpid(child, nullptr, 0);
      continue;
    }
    ::close(told[0]);
    std::this_thread::sleep_for(std::chrono::seconds(delayS));
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    const double took = msSince(signalled);
    longest = std::max(longest, took);
    QFile log(QString::fromStdString(console));
    const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    const qsizetype notSaved = said.indexOf("not saved");
    ::setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    ::setenv("HOME", home, 1);
    const QDate today = QDate::currentDate();
    bool read = false;
    const QString saved = pravella::plainTextOfRichTextFile(
        pravella::paths::dayFolder(today.year(), today.month(), today.day()) + QStringLiteral("/") + kWord +
            QStringLiteral(".rtfd"),
        &read);
    const QStringList offered =
        QDir(pravella::paths::recovered()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : WTERMSIG(status);
    if (exited && code == 0 && took <= 2000 && notSaved < 0 && offered.isEmpty() && read) ++ok;
    std::fprintf(
        stderr, "  try %d: ended %.0f ms after the signal, %s %d; %s; %d lines saved; %lld left to offer%s\n",
        t, took, exited ? "status" : "signal", code,
        notSaved < 0 ? "nothing named as not saved" : said.mid(notSaved, 200).trimmed().constData(),
        read ? static_cast<int>(saved.count(QLatin1Char('\n'))) + 1 : -1,
        static_cast<long long>(offered.size()),
        offered.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + offered.join(", ") + ")"));
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
  }
  std::fprintf(stderr, "  %d of %d within 2 s, status 0, nothing named, nothing left; the longest %.0f ms\n",
               ok, tries, longest);
}

// The child: a fresh home, the module, the application, the word, then the case's action.
[[noreturn]] void runCase(Case which, const std::string& home) {
  startChildApplication(home, "bench_memo_flood");

  const bool printing = which == Case::Print500k || which == Case::Print1M || which == Case::PrintTimed;
  QDir().mkpath(pravella::paths::modules());
  QTextDocument module;
  module.setPlainText(kModule);
  if (!printing &&
      !pravella::writeRtfFile(pravella::paths::modules() + QStringLiteral("/flood.vk.rtf"), module))
    std::_Exit(3);
  const QDate today = QDate::currentDate();
  const QString day = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  const QString memoPath = day + QStringLiteral("/Flood.rtfd");
  QDir().mkpath(day);
  QTextDocument memoText;
  memoText.setPlainText(QStringLiteral("Flood\n"));
  if (!printing && !pravella::writeRtfdFile(memoPath, memoText)) std::_Exit(3);

  pravella::Application application;
  application.endOnSignalsAndSessionEnd();
  application.showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  // Shortcuts go to the active window.
  application.window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application.window(), 2000);
  mainTextView* memo = application.window().documentView();

  // The longest time between two ticks of a 5 ms timer while the flood goes on.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  bool flooding = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (flooding && sinceTick.isValid()) longestGap = std::max(longestGap, sinceTick.elapsed());
    sinceTick.restart();
  });
  tick.start(5);

  const auto waitFor = [](auto done, int ms) { return QTest::qWaitFor(done, ms); };
  if (which == Case::PrintTimed) printTimed(memo, gTimedLines);
  if (printing)
    printThenSignal(application, memo, which == Case::Print1M ? 1000000 : 500000, longestGap, flooding, home);
  if (!waitFor([memo] { return memo->toPlainText().contains(QStringLiteral(" q q")); }, 600000))
    std::_Exit(5);
  flooding = true;
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  for (const QChar c : kWord) {
    QTest::keyClick(memo, c.toLatin1());
    QTest::qWait(20);
  }
  if (which == Case::During) {
    if (!waitFor([memo] { return memo->document()->characterCount() > 2000000 || !memo->isRunning(); },
                 600000))
      std::_Exit(6);
  } else if (!waitFor([memo] { return !memo->isRunning(); }, 1200000)) {
    std::_Exit(6);
  }
  flooding = false;
  std::fprintf(stderr, "  longest GUI step during the flood: %lld ms (%d characters in the memo)\n",
               static_cast<long long>(longestGap), memo->document()->characterCount());

  const std::string file = (memoPath + QStringLiteral("/TXT.rtf")).toStdString();
  if (which == Case::SaveAfter) {
    {
      const WordOnDisk watch(file, "key");
      QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : memo,
                         QKeySequence::Save);
      std::fprintf(stderr, "  Ctrl+S returned after %.0f ms\n", msSince(watch.start()));
      QTest::qWait(10000);
    }
    std::_Exit(0);
  }
  if (!leaveNoteForAfterEnd(home, "memo", memoPath)) std::_Exit(3);
  int status = 0;
  {
    const WordOnDisk watch(file, "signal");
    ::raise(SIGTERM);
    status = application.exec();
    std::fprintf(stderr, "  the process ends %.0f ms after the signal, status %d\n", msSince(watch.start()),
                 status);
  }
  std::_Exit(status);
}

// In a process of its own after the case's: what the end saved, and what one more write of it
// takes (atomically, beside it).
int afterTheEnd(Case which, const std::string& home) {
  const QString memoPath = noteFromBeforeEnd(home, "memo");
  if (memoPath.isNull()) return 0;  // the case ended before its signal
  QTextDocument saved;
  if (!pravella::readRichTextFile(memoPath, saved)) {
    std::fprintf(stderr, "  the saved memo cannot be read\n");
    return 1;
  }
  if (which == Case::Print500k || which == Case::Print1M) {
    std::fprintf(stderr, "  saved: %d lines\n", saved.blockCount());
    return 0;
  }
  const auto written = std::chrono::steady_clock::now();
  const QString again = QFileInfo(memoPath).path() + QStringLiteral("/Again.rtfd");
  if (!pravella::writeRtfdFile(again, saved)) return 1;
  std::fprintf(stderr, "  one more write of the saved memo (%d characters): %.0f ms\n",
               saved.characterCount(), msSince(written));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int busy = argc > 1 ? std::atoi(argv[1]) : 0;
  std::vector<pid_t> spinners;
  for (int i = 0; i < busy; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      volatile unsigned long n = 0;
      for (;;) n = n + 1;
    }
    spinners.push_back(pid);
  }
  std::printf("memo flood, %d busy processes beside it\n", busy);
  std::fflush(stdout);
  const std::pair<Case, const char*> cases[] = {{Case::During, "SIGTERM during the flood"},
                                                {Case::After, "SIGTERM right after the run"},
                                                {Case::SaveAfter, "Ctrl+S right after the run"},
                                                {Case::Print500k, "500,000 lines printed, SIGTERM"},
                                                {Case::Print1M, "1,000,000 lines printed, SIGTERM"},
                                                {Case::PrintTimed, "N lines printed, timed to the end"}};
  const int only = argc > 2 ? std::atoi(argv[2]) : 0;  // 1 to 7: that case alone
  if (only == static_cast<int>(Case::Ends) + 1) {
    const int delay = argc > 3 ? std::max(0, std::atoi(argv[3])) : 3;
    const int tries = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    std::fprintf(stderr, "1,000,000 lines printed, SIGTERM %d s after Escape, %d tries\n", delay, tries);
    endsInARow(delay, tries);
  }
  if (argc > 3) gTimedLines = std::max(1, std::atoi(argv[3]));
  for (const auto& [which, title] : cases) {
    if (only > 0 && static_cast<int>(which) != only - 1) continue;
    if (which == Case::PrintTimed && only == 0) continue;  // long: only when asked for
    std::fprintf(stderr, "%s\n", title);
    if (!runInForkedHome(
            "/tmp/pravella-flood-XXXXXX", [which = which](const std::string& home) { runCase(which, home); },
            [which = which](const CaseEnd& end) {
              sayIfNotClean(end);
              if (runAfterEnd(end.home, [&] { return afterTheEnd(which, end.home); }) != 0)
                std::fprintf(stderr, "  what the end saved could not be checked\n");
            }))
      return 1;
  }
  for (const pid_t pid : spinners) ::kill(pid, SIGKILL);
  for (const pid_t pid : spinners) ::waitpid(pid, nullptr, 0);
  return 0;
}
