#pragma once
// The whole application in a death test's child process. The child's own test main gave it a
// fresh home; it takes the home of the test that started it instead, so that the parent can
// read what the child saved. The application ends on signals as main() wires it; a child that
// cannot start ends with status 2 or 3.

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <unistd.h>

#include "app/application.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/main_text_view.h"
#include "diary/ui/main_window.h"
#include "lang/builtins/startup.h"
#include "support/test_home.h"
#include "test_day.h"
#include "support/wait_for.h"

namespace app_test {

inline constexpr char kParentsHome[] = "PRAVELLA_PARENT_TEST_HOME";

// The parent's part, before EXPECT_EXIT; `forget` after it.
inline void passHomeToChild() {
  if (qEnvironmentVariableIsEmpty(kParentsHome)) {
    qputenv(kParentsDay, testDay().toString(Qt::ISODate).toLatin1());
    qputenv(kParentsHome, QFile::encodeName(pravella::test::home()));
  }
}
inline void forgetChildHome() {
  qunsetenv(kParentsHome);
  qunsetenv(kParentsDay);
}

// The child's part: the parent's home and its folders become this process's.
inline void takeParentsHome() {
  const QString home = qEnvironmentVariable(kParentsHome);
  for (const auto& [name, sub] : {std::pair{"HOME", ""},
                                  {"XDG_CONFIG_HOME", "/.config"},
                                  {"XDG_CACHE_HOME", "/.cache"},
                                  {"XDG_DATA_HOME", "/.local/share"},
                                  {"TMPDIR", "/.tmp"}})
    qputenv(name, QFile::encodeName(home + QLatin1String(sub)));
  QDir().mkpath(home + "/.tmp");
}

// The application started and shown, ending on signals.
inline std::unique_ptr<pravella::Application> startEndingOnSignals() {
  if (vkStartUp() != 1) std::_Exit(2);
  auto application = std::make_unique<pravella::Application>(true);
  onTheTestsDay(*application);
  application->endOnSignalsAndSessionEnd();
  application->showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application->window())) std::_Exit(3);
  // Its drawers and tools are made a part a turn after the first frame, the launch after them.
  Calcndar& calendar = application->calendar();
  if (!pravella::test::becomesTrue([&] { return application->madeWhole() || calendar.endingUnattended(); }, 60000))
    std::_Exit(3);
  return application;
}

// Another start in this process, shown, and waited for until a question it would ask at its
// start had come (right after the desk tools are made, after the first frame). Empty when it
// did not get so far within `waitMs`.
inline std::unique_ptr<pravella::Application> startAnotherUntilItWouldAsk(int waitMs) {
  if (vkStartUp() != 1) return nullptr;
  auto another = std::make_unique<pravella::Application>();
  onTheTestsDay(*another);
  another->showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&another->window())) return nullptr;
  const bool toolsMade = pravella::test::becomesTrue([&] { return another->madeWhole(); }, waitMs);
  if (!toolsMade || !pravella::test::queuedWorkDone() || !pravella::test::queuedWorkDone()) return nullptr;
  return another;
}

// Started as above, with an end that hangs failing the case, and waited for until the day's
// document `name` is shown in the memo (status 4 when it never is).
inline std::unique_ptr<pravella::Application> startShowing(const QString& name) {
  ::alarm(600);
  auto application = startEndingOnSignals();
  Calcndar& calendar = application->calendar();
  if (!pravella::test::becomesTrue([&] { return calendar.nowDisplayedDocument().endsWith("/" + name); }, 60000))
    std::_Exit(4);
  return application;
}

// The memo sheet opened by its key in the memo, once it is shown (status 5 when it is not).
inline QTextEdit* openMemoSheet(pravella::Application& application) {
  QTest::keySequence(application.window().documentView(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  QTextEdit* sheet = application.calendar().memoSheet()->toggleMemoField();
  if (!QTest::qWaitFor([sheet] { return sheet->isVisible(); })) std::_Exit(5);
  return sheet;
}

// The end of a child's run, once the application is where the test wants it: `signal` raised,
// or Ctrl+Q to the window when it is 0; then as main() ends, the application taken apart and
// the process's own exit with the status the application gave.
[[noreturn]] inline void endBy(std::unique_ptr<pravella::Application> application, int signal) {
  QTimer::singleShot(0, &application->window(), [signal, &application] {
    if (signal != 0)
      ::raise(signal);
    else
      QTest::keyClick(&application->window(), Qt::Key_Q, Qt::ControlModifier);
  });
  const int status = application->exec();
  application.reset();
  std::exit(status);
}

}  // namespace app_test
