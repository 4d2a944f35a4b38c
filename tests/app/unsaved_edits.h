#pragma once
// Unsaved edits a child process types and leaves behind (killed, or its end cut off): where
// they belong, the typing itself, the edits the recovery folder holds, the child that types
// and is killed, and a start of the application in the test's own process that leaves every
// recovered edit it offers for later (a click on "Later"), telling the questions it asked.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>

#include "app/application.h"
#include "child_app.h"
#include "editors/recovered_edits.h"
#include "lang/builtins/startup.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/dialog_watchdog.h"
#include "support/wait_for.h"

namespace app_test {

using Texts = QMap<QString, QString>;  // where an edit belongs -> its text

inline QString today() {
  const QDate date = testDay();
  return pravella::paths::dayFolder(date.year(), date.month(), date.day());
}
inline QString sheetFile() { return pravella::paths::preferences() + "/tempMemo.rtfd"; }

// Keys to the view, as the user gives them: the lines of `text` with Return between them.
inline void typeInto(QWidget* view, const QString& text) {
  view->setFocus();
  const QStringList lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, lines[i]);
  }
}

// What the recovery folder holds, by where each edit belongs.
inline Texts keptEdits() {
  Texts kept;
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
    kept[edit.intended] = pravella::plainTextOfRichTextFile(edit.path);
  return kept;
}

// The child's part: the application started, the edits typed, and once they reached the
// recovery folder (however long a loaded machine takes), the kill.
[[noreturn]] inline void typeAndKill(const std::function<Texts(pravella::Application&)>& type) {
  takeParentsHome();
  auto application = startEndingOnSignals();
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  const Texts typed = type(*application);
  if (typed.isEmpty()) std::_Exit(4);
  if (!QTest::qWaitFor([&typed] { return keptEdits() == typed; }, 120000)) {
    const Texts kept = keptEdits();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
      std::fprintf(stderr, "kept %s: %s\n", qPrintable(it.key()), qPrintable(it.value()));
    std::_Exit(5);
  }
  ::raise(SIGKILL);
  std::_Exit(6);
}

// The memo `memo` ("list") in the day's folder, and a copy of `text` kept after it as a kill
// leaves a view's copy: an RTF file of its characters, or a plain text file.
inline pravella::Recovery memoWithAKeptCopy(const QString& memo, const QString& text, bool plain = false) {
  QDir().mkpath(QFileInfo(memo).path());
  QTextDocument doc;
  doc.setPlainText("list");
  if (const pravella::WriteResult written = pravella::writeRtfdFile(memo, doc); !written)
    return {false, {}, written.error};
  doc.setPlainText(text);
  return pravella::keepInRecovery(
      memo,
      [&doc, plain](const QString& path) {
        return plain ? pravella::writeFileAtomically(path, doc.toPlainText().toUtf8())
                     : pravella::writeRtfFile(path, doc);
      },
      QDateTime::currentDateTime().addSecs(1), pravella::RecoveryReason::Unsaved, plain ? "txt" : "rtf");
}

// Every recovered edit a start here offers is opened (a click on Open).
inline void openEveryRecoveredEdit(pravella::test::DialogWatchdog& watchdog) {
  watchdog.answerDialog("QMessageBox", [](QDialog* dialog) {
    auto* box = static_cast<QMessageBox*>(dialog);
    if (box->windowTitle() != "Recovered Edit") return false;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() != "Open") continue;
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
    return false;
  });
}

// The texts of the questions of a start here, in turn, once `expected` were asked.
inline QStringList offersOfTheNextStart(int expected) {
  // The application goes into the day's folder, which goes with this test's home: the tests
  // after this one (and their children) must not start in a folder that is gone.
  const QString folder = QDir::currentPath();
  pravella::test::DialogWatchdog watchdog;
  QStringList offers;
  watchdog.answerDialog("QMessageBox", [&offers](QDialog* dialog) {
    auto* box = static_cast<QMessageBox*>(dialog);
    if (box->windowTitle() != "Recovered Edit") return false;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() != "Later") continue;
      offers << box->text();
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
    return false;
  });
  EXPECT_EQ(vkStartUp(), 1);
  auto application = std::make_unique<pravella::Application>();
  onTheTestsDay(*application);
  application->showAndFinishLaunching();
  EXPECT_TRUE(pravella::test::becomesTrue([&offers, expected] { return offers.size() == expected; }, 20000))
      << offers.size();
  application.reset();
  QDir::setCurrent(folder);
  return offers;
}

}  // namespace app_test
