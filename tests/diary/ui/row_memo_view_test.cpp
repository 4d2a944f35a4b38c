// The month list's row memo view as a memo view: links, runs, the indent keys and its save.

#include "day_documents_fixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>

#include "diary/diary_globals.h"
#include "diary/ui/month_diary_drawer.h"
#include "diary/ui/pravella.h"
#include "editors/ui/memo_text_view.h"
#include "lang/builtins/startup.h"
#include "lang/run_state.h"
#include "platform/notification_center.h"
#include "platform/rtf.h"

namespace {

using namespace day_documents_test;

class RowMemoView : public DayDocuments {
 protected:
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    openDocumentOnMemoStatus = 0;
  }
  void TearDown() override {
    // The list was built over the fixture's calendar and window, so it is dropped before the base
    // fixture's own teardown runs; the status then goes back to 1 for the tests that follow.
    list.reset();
    DayDocuments::TearDown();
    openDocumentOnMemoStatus = 1;
  }
  // The row view shows `shown` (a memo-database result of one row).
  void open(const QString& shown) {
    start();
    // Starts the memo before the list is made over the fixture's calendar and window.
    memo()->awakeFromNib();
    list = std::make_unique<Pravella>(calendar.get(), window.get());
    // Sound names are recorded, not played, so a test can check which sounds the view asked for.
    list->setSoundPlayer([this](const char* name) { sounds.append(name); });
    // Every alert gets answer 0, so no test waits on a modal box.
    list->setAlertPanel([](const QString&, const QString&, const QStringList&) { return 0; });
    list->awakeFromNib();
    // A one-row search result naming `shown` fills the month list; the row view only shows a
    // document once its row is clicked.
    pravella::NotificationCenter::defaultCenter().post("resultFromTextViewSearch", QString(),
                                                       QStringList{"x", shown});
    ASSERT_TRUE(list->drawer()->subViewSW()->isChecked());
    auto* table = list->drawer()->monthDiaryField();
    // Clicks the centre of row 0, column 1, the cell that names the document.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(0, 1)).center());
    ASSERT_EQ(list->nowDisplayedDocPath(), shown);
    rowView()->setFocus();
  }
  QTextEdit* rowView() { return list->drawer()->subTextView(); }
  void caretAt(int position) {
    // Moves the row view's caret without typing, so the document and its changed mark stay as they
    // were.
    QTextCursor c(rowView()->document());
    c.setPosition(position);
    rowView()->setTextCursor(c);
  }
  std::unique_ptr<Pravella> list;
};

TEST_F(RowMemoView, ALinkNamedInTheShownDocumentsDayOpensThereWithoutASound) {
  writeRtfd(day(5) + "/Plan.rtfd", "plan of the fifth");
  writeRtfd(day(5) + "/Mine.rtfd", "see [Plan] here");
  open(day(5) + "/Mine.rtfd");
  ASSERT_NE(qobject_cast<subMemoTextView*>(rowView()), nullptr);
  sounds.clear();
  // Position 6 falls inside "[Plan]", between the P and the l of "see [Plan] here".
  caretAt(6);
  EXPECT_TRUE(static_cast<MemoTwinView*>(rowView())->checkDocumentLink());
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 5));
  EXPECT_EQ(calendar->nowDisplayedDocument(), day(5) + "/Plan.rtfd");
  EXPECT_EQ(memo()->toPlainText(), "plan of the fifth");
  EXPECT_FALSE(sounds.contains("Tink"));
  // Read only after the link is followed, since following it is what adds the path to the history.
  EXPECT_EQ(calendar->history().paths().last(), day(5) + "/Plan.rtfd");  // read after the opening
  // The caret ends at 10, just past the closing bracket at index 9, so it leaves the link.
  EXPECT_EQ(rowView()->textCursor().position(), 10);
}

// A plain RTF document shown in the row view takes an attached file that is no picture: written
// into the plain file it would be lost, so the edit goes to the package of its name, as the
// memo's save makes one, and the view goes on with the package.
TEST_F(RowMemoView, AnAttachedFileThatIsNoPictureMakesThePlainDocumentsEditAPackage) {
  {
    QTextDocument plain;
    plain.setPlainText("from rtf");
    QDir().mkpath(day(5));
    ASSERT_TRUE(pravella::writeRtfFile(day(5) + "/x.rtf", plain).ok);
    QTextDocument withFile;
    QTextCursor cursor(&withFile);
    cursor.insertText("clip ");
    pravella::rtf::insertAttachment(cursor, "notes.txt", "not a picture");
    QDir().mkpath(day());
    ASSERT_TRUE(pravella::writeRtfdFile(day() + "/z.rtfd", withFile).ok);
  }
  // The plain file's bytes are kept here to prove below that saving never rewrites it.
  const QByteArray plainBytes = [&] {
    QFile f(day(5) + "/x.rtf");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  open(day(5) + "/x.rtf");
  // Opens z.rtfd in the main memo, whose text with its attachment is then copied into the row
  // view.
  clickRow(0);
  ASSERT_EQ(calendar->nowDisplayedDocument(), day() + "/z.rtfd");
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
  rowView()->setFocus();
  QTest::keyClick(rowView(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(rowView(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(list->drawer()->durtyButton()->isChecked());
  auto* save = list->drawer()->findChild<QPushButton*>("saveDocAction");
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(save, Qt::LeftButton);

  EXPECT_FALSE(list->drawer()->durtyButton()->isChecked());
  const QString package = day(5) + "/x.rtfd";
  EXPECT_EQ(s(list->nowDisplayedDocPath()), s(package));
  // The pasted attachment reads as U+FFFC, the object replacement character, in the plain text.
  EXPECT_EQ(textOf(package), QString("from rtfclip ") + QChar(0xFFFC));
  QFile attached(package + "/notes.txt");
  ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
  EXPECT_EQ(attached.readAll(), "not a picture");
  QFile plain(day(5) + "/x.rtf");
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  EXPECT_EQ(plain.readAll(), plainBytes);
  EXPECT_EQ(s(window->statusBar()->currentMessage()),
            "Saved as \"x\": \"x.rtf\" cannot hold its attached file and stays as it was before the edit.");
  // The next edit goes to the package too.
  QTest::keyClicks(rowView(), " more");
  // A second save with the package already shown: it must go to x.rtfd again and not back to
  // x.rtf.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(textOf(package), QString("from rtfclip ") + QChar(0xFFFC) + " more");
  // The row names the package now: clicked again, it shows the edit.
  auto* table = list->drawer()->monthDiaryField();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(0, 1)).center());
  EXPECT_EQ(s(list->nowDisplayedDocPath()), s(package));
  EXPECT_EQ(rowView()->toPlainText(), QString("from rtfclip ") + QChar(0xFFFC) + " more");
  // The row still reads "x", the name without its extension, though it now points at the package.
  EXPECT_EQ(table->item(0, 1)->text(), "x");
}

TEST_F(RowMemoView, EnterRunsTheCodeIntoTheRowView) {
  writeRtfd(day(5) + "/Mine.rtfd", "2 * 21;");
  open(day(5) + "/Mine.rtfd");
  // Position 3 is inside "2 * 21;", so Enter runs the line instead of breaking it.
  caretAt(3);
  QTest::keyClick(rowView(), Qt::Key_Enter, Qt::KeypadModifier);
  QElapsedTimer clock;
  clock.start();
  while (memo()->isRunning() && clock.elapsed() < 20000) QTest::qWait(5);
  QCoreApplication::processEvents();
  // The result and the ".OK." line are written into the row view, after the code.
  EXPECT_EQ(rowView()->toPlainText(), "2 * 21;\n   42.0000\n.OK.\n");
  EXPECT_TRUE(list->drawer()->durtyButton()->isChecked());
}

}  // namespace

namespace {

using namespace day_documents_test;

TEST_F(RowMemoView, CtrlAltArrowsIndentAndMarkTheRowViewChanged) {
  writeRtfd(day(5) + "/Mine.rtfd", "line");
  open(day(5) + "/Mine.rtfd");
  ASSERT_FALSE(list->drawer()->durtyButton()->isChecked());
  const qreal before = rowView()->document()->firstBlock().blockFormat().leftMargin();
  QTest::keyClick(rowView(), Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_GT(rowView()->document()->firstBlock().blockFormat().leftMargin(), before);
  EXPECT_TRUE(list->drawer()->durtyButton()->isChecked());
  // Indenting in the row view marks only the drawer's changed button, not the main window's
  // modified mark.
  EXPECT_FALSE(window->isWindowModified());  // the main memo's mark stays
}

TEST_F(RowMemoView, WhileARunGoesEnterIsAPlainKey) {
  writeRtfd(day(5) + "/Mine.rtfd", "1;");
  open(day(5) + "/Mine.rtfd");
  // An endless loop in the main memo keeps a run going while the row view's Enter is tried.
  memo()->setPlainText("i = 0; while (1) i = i + 1;");
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(memo()->isRunning());
  rowView()->setFocus();
  caretAt(2);
  QTest::keyClick(rowView(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(rowView()->toPlainText(), "1;\n");
  // A nonzero value stands for a mouse button held down, which breaks the running loop.
  vkButtonDownSinceMs.store(1);  // the break, as the held mouse button gives it
  QElapsedTimer clock;
  clock.start();
  while (memo()->isRunning() && clock.elapsed() < 20000) QTest::qWait(5);
  // Cleared again so no later test sees a held button and breaks its own run.
  vkButtonDownSinceMs.store(0);
  QCoreApplication::processEvents();
  // Still "1;\n" after the loop stops: the Enter pressed during the run queued no run of its own.
  EXPECT_EQ(rowView()->toPlainText(), "1;\n");
}

}  // namespace
