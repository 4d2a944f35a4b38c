#pragma once
// The internet sheet of an application running in a death test's child, opened from the Tools
// menu. A child that cannot get so far ends with status 4 (the desk tools never made) or 6 (the
// drawer not shown).

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/application.h"
#include "app/desk_tools.h"
#include "diary/ui/main_window.h"
#include "net/web/ui/cal_network.h"

namespace app_test {

inline CalNetwork& openInternetSheet(pravella::Application& application, int waitMs) {
  const auto made = [] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == "internetSheet") return true;
    return false;
  };
  if (!QTest::qWaitFor(made, waitMs)) std::_Exit(4);
  CalNetwork& sheet = *application.deskTools().internet();
  for (QAction* a : application.window().menuBar()->actions())
    if (a->menu())
      for (QAction* item : a->menu()->actions())
        if (item->text() == "&Internet") item->trigger();
  QDockWidget* drawer = sheet.urlSheetView();
  if (!QTest::qWaitFor([drawer] { return drawer->isVisible(); }, waitMs)) std::_Exit(6);
  return sheet;
}

}  // namespace app_test
