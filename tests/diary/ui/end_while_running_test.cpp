// A signal while a program runs: the run is asked to stop, what it queued for the memo is
// dropped, the memo is saved, and the end comes whether or not the run stopped. A program's
// many inserts reach the memo in batches, so that neither the window nor the end waits
// behind them.

#include <QElapsedTimer>
#include <QKeyEvent>
#include <chrono>
#include <sched.h>

#include <csignal>
#include <ctime>
#include <unistd.h>
#include <cstdio>
#include <thread>
#include <vector>

#include "end_by_signal_fixture.h"
#include "platform/end_saves.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::becomesTrue;

class EndWhileRunning : public EndBySignal {
 protected:
  void TearDown() override {
    endSignals.reset();
    if (window) memo()->waitForRuns();
    EndBySignal::TearDown();
  }
  // A new memo named `name` holding `code`, run with keypad Enter.
  void run(const QString& name, const QString& code) {
    memo()->selectAll();
    type(name);
    QTest::keyClick(memo(), Qt::Key_Return);
    type(code);
    QTest::keyClick(memo(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(memo()->isRunning());
  }
};

TEST_F(EndWhileRunning, AProgramsManyInsertsAllArriveInOrderBeforeItsResult) {
  start();
  memo()->awakeFromNib();
  run("many", "for (i = 0; i < 20000; i++) { cal_insertTextToDoc(\"ab\"); } 7;");
  memo()->waitForRuns();
  const QString text = memo()->toPlainText();
  EXPECT_EQ(text.count("ab"), 20000 + 1);  // and the code's own
  EXPECT_TRUE(text.contains(QString("ab").repeated(20000))) << s(text.right(80));
  EXPECT_LT(text.lastIndexOf("ab"), text.indexOf(".OK.")) << s(text.right(80));
}

TEST_F(EndWhileRunning, AFloodOfInsertsDoesNotHoldTheEnd) {
  openWithSignals();
  run("flood", "for (i = 0; i < 100000; i++) { cal_insertTextToDoc(\"x\"); }");
  ASSERT_TRUE(becomesTrue([this] { return memo()->toPlainText().contains("xxxx"); }));
  endBy(SIGTERM);
  EXPECT_FALSE(memo()->isRunning());
  EXPECT_TRUE(textOf(day() + "/flood.rtfd").startsWith("flood\nfor (i = 0;"))
      << s(textOf(day() + "/flood.rtfd").left(80));
}

// The last limit: when the end itself cannot finish (here a save that never returns), the
// process ends on its own a little later and names what the end had not saved yet, as long as
// some view holds text not saved.
TEST(EndSignalsLastLimit, EndsTheProcessWhenTheEndDoesNotFinish) {
  EXPECT_EXIT(
      {
        int sheet = 0;
        pravella::noteUnsavedView(&sheet, "/home/u/.memoSheet.rtfd", false);
        pravella::EndSignals ends(
            [](int) {
              pravella::beginEndSaves({"the memo \"Plans\"", "the memo sheet"});
              pravella::endSaveDone("the memo \"Plans\"");
              for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
            },
            nullptr, 300);
        ::raise(SIGTERM);
        QCoreApplication::processEvents();
        QTest::qWait(100);
        std::_Exit(0);  // not reached: the handler never returns
      },
      testing::ExitedWithCode(1), "did not finish in time; not saved: the memo sheet; ending now");
}

// A save of the end still working at the limit (a long memo on a busy machine) is waited for
// while the GUI thread spends processor time in it, up to the furthest limit; one that works on
// past that is named as the hung one is. The limits count the time the process runs: a stop
// (SIGSTOP, then SIGCONT from another process) longer than the furthest limit costs the save
// nothing. The limits are wall time the process runs, not processor time: the furthest one
// leaves the save's 600 ms of processor time room for a machine five times oversubscribed.
TEST(EndSignalsLastLimit, ASaveStillWorkingAtTheLimitIsWaitedForToTheFurthestLimit) {
  // Processor time of the calling thread, in ms: what the save spends, whatever the load.
  const auto work = [](long long ms) {
    const auto spent = [] {
      timespec t{};
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const long long until = spent() + ms;
    volatile unsigned spin = 0;
    while (spent() < until) spin = spin + 1;
  };
  struct Case {
    const char* name;
    long long workMs;
    int stopMs;  // the process stopped this long from 500 ms after the save began
    int workingLastMs;
    int code;
    const char* said;
  };
  for (const Case& c :
       {Case{"done within", 600, 0, 20000, 0, "still saving the edits of \"/home/u/.memoSheet.rtfd\"; waiting for it.\n.*saved after all"},
        Case{"stopped past the furthest", 600, 8000, 7000, 0, "saved after all"},
        Case{"past the furthest", 600000, 0, 3000, 1,
             "did not finish in time; not saved: the memo sheet; ending now"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          int sheet = 0;
          pravella::noteUnsavedView(&sheet, "/home/u/.memoSheet.rtfd", false);
          pravella::EndSignals ends(
              [&](int) {
                pravella::beginEndSaves({"the memo sheet"});
                if (c.stopMs > 0 && ::fork() == 0) {
                  // Only calls safe in a forked child of a process with threads.
                  const pid_t parent = ::getppid();
                  const timespec before{0, 500 * 1000000}, during{c.stopMs / 1000, (c.stopMs % 1000) * 1000000L};
                  ::nanosleep(&before, nullptr);
                  ::kill(parent, SIGSTOP);
                  ::nanosleep(&during, nullptr);
                  ::kill(parent, SIGCONT);
                  ::_exit(0);
                }
                work(c.workMs);
                pravella::endSaveDone("the memo sheet");
                std::fputs("saved after all\n", stderr);
                std::_Exit(0);
              },
              nullptr, 300, c.workingLastMs);
          ::raise(SIGTERM);
          QCoreApplication::processEvents();
          for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        testing::ExitedWithCode(c.code), c.said);
  }
}

// A save starved of the processor (hundreds of busy threads on its one processor for seconds)
// is still working: it waits to run, as a hung one does not, and the end waits for it.
TEST(EndSignalsLastLimit, ASaveStarvedOfTheProcessorIsWaitedFor) {
  EXPECT_EXIT(
      {
        int sheet = 0;
        pravella::noteUnsavedView(&sheet, "/home/u/.memoSheet.rtfd", false);
        pravella::EndSignals ends(
            [](int) {
              pravella::beginEndSaves({"the memo sheet"});
              cpu_set_t all;
              cpu_set_t one;
              ::sched_getaffinity(0, sizeof all, &all);
              int cpu = 0;
              while (!CPU_ISSET(cpu, &all)) ++cpu;
              CPU_ZERO(&one);
              CPU_SET(cpu, &one);
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
              std::vector<std::thread> busy;
              for (int i = 0; i < 400; ++i)
                busy.emplace_back([&] {
                  ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
                  volatile unsigned spin = 0;
                  while (std::chrono::steady_clock::now() < until) spin = spin + 1;
                });
              ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
              volatile unsigned spin = 0;
              while (std::chrono::steady_clock::now() < until) spin = spin + 1;
              ::pthread_setaffinity_np(::pthread_self(), sizeof all, &all);
              for (std::thread& t : busy) t.join();
              pravella::endSaveDone("the memo sheet");
              std::fputs("saved after all\n", stderr);
              std::_Exit(0);
            },
            nullptr, 300, 60000);
        ::raise(SIGTERM);
        QCoreApplication::processEvents();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      },
      testing::ExitedWithCode(0), "saved after all");
}

// The GUI thread never comes back to read the signal at all: the limit counts all the same and
// names the views that hold unsaved text, with their copies in the recovery folder.
TEST(EndSignalsLastLimit, EndsTheProcessWhileTheGuiThreadIsHeld) {
  EXPECT_EXIT(
      {
        int memo = 0;
        int sheet = 0;
        int finder = 0;
        pravella::noteUnsavedView(&memo, "/d/Plans.rtfd", true);
        pravella::noteUnsavedView(&sheet, "/d/sheet.rtfd", false);
        pravella::noteUnsavedView(&finder, "/d/found.txt", false);
        pravella::noteViewHoldsNothing(&finder);
        pravella::EndSignals ends([](int) {}, nullptr, 300);
        ::raise(SIGTERM);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      },
      testing::ExitedWithCode(1),
      "did not finish in time \\(the window did not answer\\); not saved: the edits of "
      "(\"/d/Plans.rtfd\" \\(a copy is in the recovery folder, offered at the next start\\), "
      "\"/d/sheet.rtfd\"|\"/d/sheet.rtfd\", \"/d/Plans.rtfd\" \\(a copy is in the recovery folder, "
      "offered at the next start\\)); ending now");
}

// Nothing held unsaved: a GUI thread that does not take up the end (held, or still reading the
// document shown at start) costs nothing, and the process ends with status 0 well within the
// limit, naming no edit; an end that began and hangs ends with status 0 at the limit. A GUI
// thread held taking a key when the signal came (a long memo's layout, more keys behind it) is
// waited for to the limit: what it takes is not yet counted as unsaved.
TEST(EndSignalsLastLimit, NothingUnsavedEndsWithStatusZeroNamingNoEdit) {
  struct Case {
    const char* name;
    bool endBegins;
    bool keyBefore;
    const char* said;
  };
  for (const Case& c :
       {Case{"held", false, false, "the window did not answer the end; nothing was left unsaved"},
        Case{"hanging save", true, false, "the end did not finish in time; nothing was left unsaved"},
        Case{"held taking a key", false, true, "the end did not finish in time; nothing was left unsaved"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          int sheet = 0;
          pravella::noteUnsavedView(&sheet, "/d/sheet.rtfd", false);
          pravella::noteViewHoldsNothing(&sheet);  // saved since
          pravella::EndSignals ends(
              [&c](int) {
                if (!c.endBegins) return;
                pravella::beginEndSaves({"the memo sheet"});
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
              },
              nullptr, c.endBegins || c.keyBefore ? 3000 : 60000);
          if (c.keyBefore) {
            QObject view;
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(&view, &key);
          }
          ::raise(SIGTERM);
          if (c.endBegins) {
            QCoreApplication::processEvents();
            QTest::qWait(100);
          }
          for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        testing::ExitedWithCode(0), c.said);
  }
}

}  // namespace
