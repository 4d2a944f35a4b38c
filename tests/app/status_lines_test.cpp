// The main window's status line through what the user does: a slow export keeps its line and
// its busy bar while the menus are opened and used, until it ends; a line that names a
// document and a long path keeps the document's name when it must be cut.

#include <QDockWidget>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>

#include "app_fixture.h"
#include "platform/ui/status_line.h"
#include "support/folder_snapshot.h"

namespace {

using namespace app_test;

// Counts the status tips that reach the main window (a menu entry under the pointer sends its
// own, empty or not).
class TipsSeen : public QObject {
 public:
  int seen = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::StatusTip) ++seen;
    return false;
  }
};

class StatusLines : public App {
 protected:
  pravella::StatusLine* line() { return qobject_cast<pravella::StatusLine*>(window().statusBar()); }
  QString day() { return QFileInfo(calendar().nowDisplayedDocument()).path(); }
  // A new memo named by its field, as the user names one: it is saved under that name.
  void nameMemo(const QString& name) {
    QLineEdit* field = window().editingDiaryFileName();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
  }
};

// LibreOffice stands in for the DOC export: it notes its start and waits until the test lets it
// go. Meanwhile Tools is opened from the menu bar, the pointer goes over its entries (each
// shows its tip, or clears the line) and the Finder is opened: the export's line and busy bar
// stay until the export ends, and then the line says what came of it.
TEST_F(StatusLines, ASlowExportKeepsItsLineAndBarWhileTheMenusAreUsed) {
  pravella::test::ProgramsOnPath programs;
  const QString home = pravella::test::home();
  const QString runs = home + "/soffice-runs", release = home + "/release-soffice";
  programs.add(
      "soffice",
      QStringLiteral("echo \"$@\" >> '%1'\n"
                     "n=0; while [ ! -e '%2' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
                     "out=; prev=; for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                     "mkdir -p \"$out\" && printf 'converted\\n' > \"$out/document.doc\"\n")
          .arg(runs, release));
  QTest::keyClicks(memo(), "words to export");
  nameMemo("Memo");
  ASSERT_TRUE(calendar().nowDisplayedDocument().endsWith("/Memo.rtfd"));
  const QString desktop = pravella::paths::desktop();
  ASSERT_TRUE(QDir().mkpath(desktop));
  const auto onDesktop = pravella::test::FolderSnapshot::of(desktop);
  const auto inDay = pravella::test::FolderSnapshot::of(day());
  ASSERT_NE(line(), nullptr);
  QProgressBar* busy = line()->workIndicator();
  const QString exporting = "Exporting \"Memo\" as DOC\u2026";

  clickMenuItem(menuEntry({"&Tools", "&Export", "Word 97 (doc)"}));
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return QFileInfo::exists(runs); }, 30000));
  EXPECT_EQ(line()->currentMessage(), exporting);
  EXPECT_TRUE(busy->isVisible());
  EXPECT_EQ(busy->maximum(), 0);

  // Tools opened from the menu bar, the pointer over its entries (each clears the line or shows
  // its tip), then the Finder clicked.
  TipsSeen tips;
  window().installEventFilter(&tips);
  QTest::mouseMove(&window(), window().rect().center());
  QMenuBar* bar = window().menuBar();
  QAction* tools = menuEntry({"&Tools"});
  ASSERT_NE(tools, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(tools).center());
  QMenu* menu = tools->menu();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  for (QAction* entry : menu->actions()) {
    if (entry->isSeparator() || !entry->isVisible() || entry->menu()) continue;
    QTest::mouseMove(menu, menu->actionGeometry(entry).center());
    QApplication::processEvents();
  }
  EXPECT_GT(tips.seen, 0);  // the entries' tips reached the window
  QAction* finder = menuEntry({"&Tools", "Fi&nder"});
  ASSERT_NE(finder, nullptr);
  QTest::mouseMove(menu, menu->actionGeometry(finder).center());
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(finder).center());
  ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }));
  QDockWidget* finderDrawer = window().findChild<QDockWidget*>("finderDrawer");
  EXPECT_TRUE(shown(finderDrawer));
  EXPECT_EQ(line()->currentMessage(), exporting);
  EXPECT_EQ(line()->shownMessage(), exporting);
  EXPECT_TRUE(busy->isVisible());

  QFile(release).open(QIODevice::WriteOnly);
  ASSERT_TRUE(waitFor([&] { return line()->currentMessage().startsWith("Exported"); }, 60000))
      << s(line()->currentMessage());
  EXPECT_EQ(line()->currentMessage(), "Exported \"Memo\" as DOC: " + desktop + "/Memo.doc");
  EXPECT_FALSE(busy->isVisible());
  EXPECT_TRUE(onDesktop.changedOnly({"Memo.doc"}));
  EXPECT_TRUE(inDay.unchanged());
  QFile::remove(release);
}

// A table edit kept when its memo goes to the Trash is said on the status line with the
// recovery folder's path: too long for the line, the path's folders are cut, never the name of
// what went.
TEST_F(StatusLines, TheTrashedTablesLineKeepsTheNameWhereItIsCut) {
  QTest::keyClicks(memo(), "see <prices>");
  nameMemo("Tables3");
  ASSERT_TRUE(calendar().nowDisplayedDocument().endsWith("/Tables3.rtfd"));
  // The table the memo names, opened by its shortcut with the caret in the name, and a cell
  // edited as the user edits one.
  QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 6; ++i) QTest::keyClick(memo(), Qt::Key_Right);
  QTest::keyClick(memo(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  auto* drawer = window().findChild<QDockWidget*>("sheetTableDrawer");
  ASSERT_TRUE(shown(drawer)) << s(window().statusBar()->currentMessage());
  auto* sheet = drawer->findChild<QTableView*>("sheetTableView");
  QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier,
                    sheet->visualRect(sheet->model()->index(0, 1)).center());
  QTest::keyClick(sheet, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "unsaved");
  QTest::keyClick(editor, Qt::Key_Return);

  const QString folder = day();
  calendar().setAlertPanel([this](const QString& title, const QString&, const QStringList&) {
    alerts << title;
    return 2;  // "Delete"
  });
  const auto before = pravella::test::FolderSnapshot::of(folder);
  QTableWidget* list = window().diaryFileField();
  list->selectRow(static_cast<int>(calendar().diaryFiles().indexOf("Tables3.rtfd")));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(alerts, QStringList{"Delete : Tables3.rtfd"});
  EXPECT_TRUE(before.changedOnly({"Tables3.rtfd", "Tables3.tbld"}));

  const QString said = line()->currentMessage();
  ASSERT_TRUE(
      said.startsWith("\"Tables3.tbld\" went to the Trash; your unsaved changes to it are kept in \""))
      << s(said);
  ASSERT_TRUE(said.endsWith(".tbld\".")) << s(said);
  const QString kept = said.section('"', 3, 3);
  EXPECT_TRUE(QFileInfo(kept).isDir()) << s(kept);
  // A window narrow enough that the line must be cut.
  window().resize(window().minimumSizeHint().width(), window().height());
  QApplication::processEvents();
  const QString cut = line()->shownMessage();
  ASSERT_NE(cut, said);
  // However narrow the window may be made, the name stays whole; what became of it follows.
  EXPECT_TRUE(cut.startsWith("\"Tables3.tbld\" ")) << s(cut);
  EXPECT_TRUE(cut.contains(QChar(0x2026))) << s(cut);
  EXPECT_LT(line()->fontMetrics().horizontalAdvance(cut), line()->width());
}

}  // namespace
