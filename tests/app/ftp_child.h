#pragma once
// The FTP drawer of an application running in a death test's child, against the parent's
// loopback server (its port passed in the environment). A child that cannot get so far ends
// with status 4 (the desk tools never made), 5 (a button not found) or 6 (the drawer not shown).

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "app/application.h"
#include "app/desk_tools.h"
#include "diary/ui/main_window.h"
#include "net/ftp/ui/cal_ftp.h"

namespace app_test {

inline constexpr char kFtpPort[] = "PRAVELLA_TEST_FTP_PORT";

// The FTP client, once the desk tools are made (right after the first frame).
inline CalFTP& ftpOf(pravella::Application& application, int waitMs) {
  const auto made = [] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == "ftpDrawer") return true;
    return false;
  };
  if (!QTest::qWaitFor(made, waitMs)) std::_Exit(4);
  return *application.deskTools().ftp();
}

inline void pressIn(QWidget* drawer, const QString& title) {
  for (QPushButton* b : drawer->findChildren<QPushButton*>())
    if (b->text() == title) return QTest::mouseClick(b, Qt::LeftButton);
  std::_Exit(5);
}

// The drawer opened from the Tools menu, signed in to the loopback server at `directory`.
inline CalFTP& connectFtpDrawer(pravella::Application& application, const QString& directory, int waitMs) {
  CalFTP& ftp = ftpOf(application, waitMs);
  for (QAction* a : application.window().menuBar()->actions())
    if (a->menu())
      for (QAction* item : a->menu()->actions())
        if (item->text() == "FTP") item->trigger();
  QDockWidget* drawer = ftp.ftpDrawer();
  if (!QTest::qWaitFor([drawer] { return drawer->isVisible(); }, waitMs)) std::_Exit(6);
  ftp.hostNameField()->setEditText("127.0.0.1:" + qEnvironmentVariable(kFtpPort));
  ftp.idField()->setText("ann");
  ftp.pwField()->setText("s3cret");
  ftp.directoryField()->setText(directory);
  pressIn(drawer, "Connect");
  return ftp;
}

}  // namespace app_test
