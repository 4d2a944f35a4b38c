// The main window's status line: a message too long for it is cut with "…" in the folders of
// its quoted paths first, so that the names and the words around them stay whole; the message
// itself is kept whole. Long work keeps its line while passing messages come and go.

#include "platform/ui/status_line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "platform/ui/elided_label.h"

namespace {

TEST(StatusLine, ALongMessageLosesTheMiddleOfItsQuotedPathFirst) {
  pravella::StatusLine line;
  auto* beside = new QLabel("beside");
  line.addPermanentWidget(beside);
  const QString head = "The save may not survive a power cut: \"";
  const QString tail = "\" was saved, but its folder could not be synced (Input/output error).";
  QString path;
  for (int i = 0; i < 10; ++i) path += "/a-rather-long-folder-name";
  const QString message = head + path + "/memo.rtfd" + tail;
  line.showMessage(message);
  const QFontMetrics metrics = line.fontMetrics();
  const int whole = metrics.horizontalAdvance(message);
  const int outcome = metrics.horizontalAdvance(head + QChar(0x2026) + "/memo.rtfd" + tail);
  const struct {
    const char* what;
    int width;  // of the message's room
    bool cut, endsWhole;
  } cases[] = {
      {"room for all", whole + 60, false, true},
      {"room for the outcome", outcome + 60, true, true},
      {"room for less", outcome * 2 / 3, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // About that much room for the message beside the label.
    line.resize(k.width + beside->sizeHint().width(), 30);
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    QApplication::processEvents();
    const QString shown = line.shownMessage();
    EXPECT_EQ(line.currentMessage(), message);
    EXPECT_EQ(shown.contains(QChar(0x2026)), k.cut) << shown.toStdString();
    if (!k.cut) {
      EXPECT_EQ(shown, message);
    }
    if (k.endsWhole) {
      EXPECT_TRUE(shown.startsWith(head + "/")) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith(tail)) << shown.toStdString();
    } else {
      // The point first: the folders shrink to the ellipsis, the name stays, then the end goes.
      EXPECT_TRUE(shown.startsWith(head + QChar(0x2026) + "/memo.rtfd")) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    }
    EXPECT_LE(metrics.horizontalAdvance(shown), beside->x());
  }
}

// Where each kind of line is cut: only the folders of a path, down to "…/", keep a name and
// the words after it; a bare name is never cut before the line's end.
TEST(ElidedLines, TheFoldersOfAPathGoFirst) {
  QLabel probe;
  const QFontMetrics metrics = probe.fontMetrics();
  const QString ellipsis(QChar(0x2026));
  const QString head = "Download of deep failed: ";
  const QString folders = "pub/deep/one-rather-long-folder-name/another-rather-long-folder-name/deep550b";
  const QString reason = ": No such file 'failing.bin'; nothing was put in the local folder";
  const QString line = head + folders + "/failing.bin" + reason;
  const int all = metrics.horizontalAdvance(line);
  const int foldersGone = metrics.horizontalAdvance(head + ellipsis + "/failing.bin" + reason);
  const struct {
    const char* what;
    QString text, path;
    int width;
    QString startsWith, endsWith;
    bool cut;
  } cases[] = {
      {"room for all", line, folders + "/failing.bin", all, line, line, false},
      {"room for a piece of the folders", line, folders + "/failing.bin", foldersGone + 80, head + "pub/",
       "/failing.bin" + reason, true},
      {"room for no folder", line, folders + "/failing.bin", foldersGone, head + ellipsis + "/failing.bin",
       reason, true},
      {"less: then the end goes", line, folders + "/failing.bin", foldersGone - 60,
       head + ellipsis + "/failing.bin", ellipsis, true},
      {"a folder's path keeps its own name", "Folder " + folders + "/ failed", folders + "/",
       metrics.horizontalAdvance("Folder " + ellipsis + "/deep550b/ failed"),
       "Folder " + ellipsis + "/deep550b/", " failed", true},
      {"a bare name is not cut before the end", "Got a-very-long-file-name-indeed.bin from the server",
       "a-very-long-file-name-indeed.bin", metrics.horizontalAdvance("Got a-very-long-file-name-indeed.bin"),
       "Got a-very-long-file-name", ellipsis, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const QString shown = pravella::elidedToWidth(k.text, metrics, k.width, k.path, Qt::ElideRight);
    EXPECT_LE(metrics.horizontalAdvance(shown), k.width) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(k.startsWith)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(k.endsWith)) << shown.toStdString();
    EXPECT_EQ(shown.contains(ellipsis), k.cut) << shown.toStdString();
  }
  // Of two quoted paths in the status line, the folders of each go; the names stay.
  pravella::StatusLine status;
  const QString message = "\"Tables3.tbld\" went to the Trash; your unsaved changes to it are kept in \"" +
                          folders + "/Tables3 (recovered).tbld\".";
  status.showMessage(message);
  status.resize(metrics.horizontalAdvance(
                    "\"Tables3.tbld\" went to the Trash; your unsaved changes to it are kept in \"" +
                    ellipsis + "/Tables3 (recovered).tbld\".") +
                    60,
                30);
  status.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
  const QString shown = status.shownMessage();
  EXPECT_TRUE(shown.startsWith("\"Tables3.tbld\" went to the Trash;")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("/Tables3 (recovered).tbld\".")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(ellipsis)) << shown.toStdString();
}

// Long work's line stays while menus pass over the status line: a menu entry under the pointer
// shows its tip or nothing, and when it goes the work's line is there again, with the busy bar
// beside it until the work ends.
TEST(StatusLine, LongWorkKeepsItsLineWhileMenusPassOverIt) {
  QMainWindow window;
  auto* line = new pravella::StatusLine(&window);
  window.setStatusBar(line);
  QMenu* menu = window.menuBar()->addMenu("&Tools");
  QAction* plain = menu->addAction("Finder");
  QAction* tipped = menu->addAction("Other");
  tipped->setStatusTip("What Other does");
  window.resize(600, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(line->workIndicator()->isVisible());
  auto work = std::make_unique<pravella::WorkLine>(&window, "Exporting \"Memo\" as DOC\u2026");
  EXPECT_EQ(line->currentMessage(), "Exporting \"Memo\" as DOC\u2026");
  EXPECT_TRUE(line->workIndicator()->isVisible());
  EXPECT_EQ(line->workIndicator()->maximum(), 0);  // busy

  // Opened from the menu bar, as the user opens it, the pointer coming from the window.
  QTest::mouseMove(&window, QPoint(300, 200));
  QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                    window.menuBar()->actionGeometry(menu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseMove(menu, menu->actionGeometry(tipped).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return line->currentMessage() == "What Other does"; }));
  QTest::mouseMove(menu, menu->actionGeometry(plain).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return line->currentMessage() == "Exporting \"Memo\" as DOC\u2026"; }))
      << line->currentMessage().toStdString();
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
  EXPECT_EQ(line->currentMessage(), "Exporting \"Memo\" as DOC\u2026");
  // A timed message passes too.
  line->showMessage("A note", 50);
  EXPECT_TRUE(QTest::qWaitFor([&] { return line->currentMessage() == "Exporting \"Memo\" as DOC\u2026"; }));

  // Its end takes the line and the bar away; the outcome is a message of its own.
  work.reset();
  EXPECT_TRUE(line->currentMessage().isEmpty());
  EXPECT_FALSE(line->workIndicator()->isVisible());
  line->showMessage("Exported");
  line->clearMessage();
  EXPECT_TRUE(line->currentMessage().isEmpty());
}

// Work that can be stopped has a Stop beside its busy bar while its line is the one shown: a
// click on it stops that work, the focus staying where it was; work without one, or one whose
// Stop is taken away, shows none.
TEST(StatusLine, AStopBesideTheLineStopsTheWorkShown) {
  QMainWindow window;
  auto* line = new pravella::StatusLine(&window);
  window.setStatusBar(line);
  auto* focused = new QLabel("focused", &window);
  focused->setFocusPolicy(Qt::StrongFocus);
  window.setCentralWidget(focused);
  window.resize(600, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  focused->setFocus();
  QToolButton* stop = line->workStopButton();
  EXPECT_FALSE(stop->isVisible());
  int stopped = 0;
  auto undoing = std::make_unique<pravella::WorkLine>(&window, "Undoing\u2026", [&] { ++stopped; });
  EXPECT_TRUE(stop->isVisible());
  // A later work without a Stop is the one shown.
  auto exporting = std::make_unique<pravella::WorkLine>(&window, "Exporting\u2026");
  EXPECT_FALSE(stop->isVisible());
  exporting.reset();
  ASSERT_TRUE(stop->isVisible());
  QTest::mouseClick(stop, Qt::LeftButton, {}, stop->rect().center());
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(focused->hasFocus());
  undoing->setStop({});
  EXPECT_FALSE(stop->isVisible());
  undoing->setStop([&] { stopped += 10; });
  EXPECT_TRUE(stop->isVisible());
  undoing.reset();
  EXPECT_FALSE(stop->isVisible());
  EXPECT_EQ(stopped, 1);
}

}  // namespace
