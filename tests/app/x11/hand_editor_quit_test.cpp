// A program waits in the graph editor's panel ("grEdit") when the user ends the application,
// given through the X server as a user gives it: Ctrl+Q in the panel, File > Quit clicked in
// the main window, the main window's close button; or SIGTERM. Each ends the application at
// once with status 0 (a question the end asks answered): the end takes the panel down as
// aborted (the program hears it was cancelled), the memo is saved and nothing else in the
// day's folder changes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/app_fixture.h"
#include "app/child_app.h"
#include "app/unsaved_edits.h"
#include "graphics/ui/editors/cal_gr_edit.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "support/x_server_input.h"

namespace {

using namespace app_test;
using pravella::test::XServerInput;
namespace keysym = pravella::test::keysym;

const QString kProgram = QStringLiteral("d = |1, 1| |2, 2| |3, 3| |4, 4|; grEdit(d, 1, 2);");

enum class Route { Key, Menu, CloseButton, Term };

QWidget* shownPanel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<pravella::CalGrEdit*>(w) && w->isVisible()) return w;
  return nullptr;
}

QMenu* shownMenu(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible() && menu->title() == title) return menu;
  return nullptr;
}

// The child: the program at the end of the memo's document, run by Escape; once its panel is
// up and has the keyboard, the end asked for by `route`.
[[noreturn]] void quitWhileTheGraphEditorWaits(Route route) {
  takeParentsHome();
  std::unique_ptr<pravella::Application> application = startShowing("Graph.rtfd");
  pravella::MainWindow& window = application->window();
  mainTextView* memo = window.documentView();
  XServerInput input;
  if (!input.missing().isEmpty() || !input.hasKeys({keysym::kControl, 'q'})) std::_Exit(7);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  // The panel runs inside the program's call: what the user does to it comes from the event
  // loop, step by step as each thing shows.
  int step = 0;
  int answered = 0;
  QTimer user;
  user.setInterval(20);
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* panel = shownPanel();
    if (step == 0 && panel && panel->isActiveWindow()) {
      step = 1;
      if (route == Route::Key) {
        // The pointer into the panel first (on its margin, no control): with no window
        // manager, the keyboard goes where the pointer is.
        input.click(panel->mapToGlobal(QPoint(2, 2)));
        input.tap('q', {keysym::kControl});
      } else if (route == Route::Term) {
        ::raise(SIGTERM);
      } else if (route == Route::CloseButton) {
        input.closeButton(static_cast<std::uint32_t>(window.winId()));
      } else {
        QMenuBar* bar = window.menuBar();
        QAction* file = nullptr;
        for (QAction* a : bar->actions())
          if (a->text() == "&File") file = a;
        if (!file) std::_Exit(9);
        input.click(bar->mapToGlobal(bar->actionGeometry(file).center()));
      }
    } else if (step >= 1 && answered < 3 && QApplication::activeModalWidget()) {
      // A question the end asks (the memo, which the run changed, about its save), answered
      // by its default button as a user answers it.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->defaultButton() || !box->isActiveWindow()) return;
      ++answered;
      input.click(box->defaultButton()->mapToGlobal(box->defaultButton()->rect().center()));
    } else if (step == 1 && route == Route::Menu) {
      if (QMenu* menu = shownMenu("&File"); menu && !menu->actionGeometry(window.quitAction()).isEmpty()) {
        step = 2;
        input.click(menu->mapToGlobal(menu->actionGeometry(window.quitAction()).center()));
      }
    }
  });
  user.start();
  QTimer::singleShot(0, memo, [memo] { QTest::keyClick(memo, Qt::Key_Escape); });
  // As main() ends: the application taken apart, then the process's own exit.
  const int status = application->exec();
  application.reset();
  std::exit(status);
}

class QuitWhileTheGraphEditorWaits : public testing::TestWithParam<Route> {};

TEST_P(QuitWhileTheGraphEditorWaits, EndsAtOnceWithZero) {
  if (!XServerInput().missing().isEmpty()) GTEST_SKIP() << XServerInput().missing().toStdString();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QDir().mkpath(today() + "/Graph.rtfd");
  {
    QTextDocument doc;
    doc.setPlainText("plot\n" + kProgram);
    ASSERT_TRUE(pravella::writeRtfdFile(today() + "/Graph.rtfd", doc));
  }
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(quitWhileTheGraphEditorWaits(GetParam()), testing::ExitedWithCode(0),
              testing::AllOf(testing::HasSubstr("Dialog is aborted"), testing::Not(testing::HasSubstr("not saved"))));
  forgetChildHome();
  // The memo, changed by the run, saved as the end saves it; nothing else.
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(today() + "/Graph.rtfd").contains(kProgram));
  EXPECT_TRUE(before.changedOnly({"Graph.rtfd"})) << s(before.changesSince({"Graph.rtfd"}).join(", "));
}

INSTANTIATE_TEST_SUITE_P(Routes, QuitWhileTheGraphEditorWaits,
                         testing::Values(Route::Key, Route::Menu, Route::CloseButton, Route::Term),
                         [](const testing::TestParamInfo<Route>& info) {
                           switch (info.param) {
                             case Route::Key:
                               return std::string("CtrlQInThePanel");
                             case Route::Menu:
                               return std::string("FileQuit");
                             case Route::CloseButton:
                               return std::string("CloseButton");
                             case Route::Term:
                               return std::string("SIGTERM");
                           }
                           return std::string();
                         });

}  // namespace
