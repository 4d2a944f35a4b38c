// Links followed by a double click in the main memo: bracketed documents and headings, plain
// web addresses.

#include "day_documents_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTextBlock>
#include <QWindow>
#include <QUrl>

#include "diary/diary_globals.h"
#include "editors/ui/flat_text_layout.h"
#include "editors/web_launch.h"

namespace {

using namespace day_documents_test;

// Fixture for following links in the main memo. It forces the shared openDocumentOnMemoStatus
// setting to 0 for each test, and after the base teardown it puts the setting back to 1.
class DocumentLinks : public DayDocuments {
 protected:
  void SetUp() override { openDocumentOnMemoStatus = 0; }  // documents open in the main memo
  void TearDown() override {
    DayDocuments::TearDown();
    openDocumentOnMemoStatus = 1;
  }
  // The day's document A holds `text`; it is shown with the caret at `caret`.
  void showMemo(const QString& text) {
    // Each call writes A.rtfd, starts the window and selects A by name, so the memo holds `text`
    // before any caret is placed.
    writeRtfd(day() + "/A.rtfd", text);
    start();
    calendar->selectDiaryFileFromNameAction("A.rtfd");
    ASSERT_EQ(calendar->nowDisplayedDocument(), day() + "/A.rtfd");
  }
  // Moving the cursor with no anchor leaves a bare caret, which is what checkDocumentLink and
  // checkURL read.
  void caretAt(int position) {
    QTextCursor c = memo()->textCursor();
    c.setPosition(position);
    memo()->setTextCursor(c);
  }
  void doubleClickAt(int position) {
    QTextCursor c(memo()->document());
    c.setPosition(position);
    // cursorRect is the thin caret line before `position`, and 2 px to the right puts the click on
    // that character's glyph instead of the gap before it.
    const QPoint at = memo()->cursorRect(c).center() + QPoint(2, 0);
    QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
};

// Position 7 falls inside "2008" within the brackets: the link's date moves the calendar and opens
// N in the memo, and nothing is handed to an outside program.
TEST_F(DocumentLinks, ALinkToAnotherDayMovesTheCalendarAndOpensItsDocument) {
  writeRtfd(paths::dayFolder(2008, 5, 1) + "/N.rtfd", "first of May");
  showMemo("see [2008/05/01/N] there");
  sounds.clear();
  doubleClickAt(7);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 5, 1));
  EXPECT_EQ(calendar->nowDisplayedDocument(), paths::dayFolder(2008, 5, 1) + "/N.rtfd");
  EXPECT_EQ(memo()->toPlainText(), "first of May");
  EXPECT_TRUE(sounds.contains("Tink"));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DocumentLinks, ABareNameLooksInTheSelectedDay) {
  writeRtfd(day() + "/B.rtfd", "bee");
  showMemo("go [B] now");
  // In "go [B] now", position 4 is the B itself, and the name alone is looked up in the day
  // already selected, 2008-02-28.
  caretAt(4);
  EXPECT_TRUE(calendar->checkDocumentLink());
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/B.rtfd");
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
}

TEST_F(DocumentLinks, WithTheMemoSheetSettingADocumentOpensThereUnlessCommandIsHeld) {
  writeRtfd(day() + "/B.rtfd", "bee");
  showMemo("go [B] now");
  // With the setting at 1, the link opens on the memo sheet: the main memo keeps A and the sheet
  // shows B. After the Command-key flag is set, the same link opens B in the main memo instead.
  openDocumentOnMemoStatus = 1;
  caretAt(4);
  EXPECT_TRUE(calendar->checkDocumentLink());
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/A.rtfd");
  EXPECT_EQ(calendar->toggleStatus(), 1);
  EXPECT_EQ(calendar->memoSheetDocument()->toPlainText(), "bee");
  calendar->doubleClickOnTextViewWithCommandKey(true);
  caretAt(4);
  EXPECT_TRUE(calendar->checkDocumentLink());
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/B.rtfd");
}

TEST_F(DocumentLinks, AHeadingLinkJumpsToItsLineOrSelectsItsTextForASearch) {
  const QString mark = QStringLiteral("\u203B ");
  // The first link spans positions 3 to 11. The heading line starts at 30: 12 + 4 + 8 characters,
  // a newline, "body" and another newline. The second link names a heading that does not exist.
  showMemo("to [" + mark + "Intro] or [" + mark + "None]\nbody\n" + mark + "Intro\nend");
  caretAt(6);
  sounds.clear();
  EXPECT_TRUE(calendar->checkDocumentLink());
  EXPECT_EQ(memo()->textCursor().selectedText(), mark + "Intro");
  // A matching heading is selected in place, mark included, at its own line.
  EXPECT_EQ(memo()->textCursor().selectionStart(), 30);
  EXPECT_EQ(sounds, QStringList{"Tink"});

  // Position 20 is inside "[※ None]". With no such heading, only the name without its mark is
  // selected, ready for a search.
  caretAt(20);
  EXPECT_TRUE(calendar->checkDocumentLink());
  EXPECT_EQ(memo()->textCursor().selectedText(), "None");
}

TEST_F(DocumentLinks, OnlyACaretInsideOneLinesBracketsFindsALink) {
  // Positions: [0 x1 ]2 \n3 [4 a5 \n6 b7 ]8 9 c10 ]11 12 [13, and the end at 14.
  showMemo("[x]\n[a\nb] c] [");
  struct Case {
    int caret;
    bool found;
  } cases[] = {
      {0, false},  // on the opening bracket: the forward search meets it
      {1, true},   // the memo's first character is the bracket
      {2, false},  // on the closing bracket
      {5, false},  // the pair spans two lines
      {11, false}, // on a closing bracket
      {14, false}, // a caret at the very end
  };
  // Each caret is checked on its own, and a failure names the caret that failed.
  for (const Case& c : cases) {
    caretAt(c.caret);
    EXPECT_EQ(calendar->checkDocumentLink(), c.found) << c.caret;
  }
}

TEST_F(DocumentLinks, OtherFilesGoToTheDesktopAndWebArchivesToTheBrowser) {
  writeFile(day() + "/notes.txt", "words");
  writeFile(day() + "/a #b.webarchive", "archive");
  showMemo("[notes.txt] [a #b.webarchive]");
  opened.clear();
  // Position 2 is inside "[notes.txt]" and 14 is inside "[a #b.webarchive]", just after the "a".
  caretAt(2);
  EXPECT_TRUE(calendar->checkDocumentLink());
  caretAt(14);
  EXPECT_TRUE(calendar->checkDocumentLink());  // no web sheet: the browser
  QStringList posted;
  auto& center = pravella::NotificationCenter::defaultCenter();
  // While this observer is registered, the web archive goes to the web sheet. It is called on the
  // posting thread, so the list is filled before checkDocumentLink returns.
  const auto id = center.addObserver(
      QStringLiteral("openWebSheetAndConnectURL_X"), nullptr, [&](pravella::Notification& n) { posted << n.text; },
      pravella::Delivery::PostingThread);
  caretAt(14);
  EXPECT_TRUE(calendar->checkDocumentLink());  // the web sheet
  calendar->doubleClickOnTextViewWithShiftKey(true);
  caretAt(14);
  EXPECT_TRUE(calendar->checkDocumentLink());  // Shift: the browser
  center.removeObserver(id);
  // The file URL percent-encodes the blank and the '#' in the name, as %20 and %23.
  const QString address = "file://" + day() + "/a%20%23b.webarchive";
  // The web-sheet case is absent from this list: with the observer in place nothing is opened, and
  // the address is posted instead.
  EXPECT_EQ(opened, QStringList({"xdg-open " + day() + "/notes.txt in 28", "xdg-open " + address + " in 28",
                                 "xdg-open " + address + " in 28"}));
  EXPECT_EQ(posted, QStringList{address});
}

TEST_F(DocumentLinks, ADocumentOutsideTheDayFoldersIsNotFollowed) {
  // The file lies at the diary's top level, outside any year/month/day folder.
  writeRtfd(paths::diary() + "/top.rtfd", "top");
  showMemo("[top]");
  caretAt(1);
  EXPECT_FALSE(calendar->checkDocumentLink());
  EXPECT_EQ(calendar->nowDisplayedDocument(), day() + "/A.rtfd");
}

TEST_F(DocumentLinks, AWebAddressAroundTheCaretOpensInTheBrowser) {
  // The address runs from position 4 to 27, a blank follows at 28, and "then" fills 29 to 32. The
  // second line starts at 34.
  showMemo("see http://example.com/a?b=\u3042 then\nftp://h/x");
  struct Case {
    int caret;
    bool found;
    QString address;
  } cases[] = {
      {10, true, "http://example.com/a?b=\u3042"},  // as it is, in UTF-8
      {4, true, "http://example.com/a?b=\u3042"},
      {30, false, ""},  // "then": no address before the blank
      {36, false, ""},  // a caret within the last 7 characters finds no start
  };
  // The opened list is cleared before each case, so a case that finds nothing must open nothing.
  for (const Case& c : cases) {
    opened.clear();
    caretAt(c.caret);
    EXPECT_EQ(calendar->checkURL(), c.found) << c.caret;
    EXPECT_EQ(opened, c.found ? QStringList{"xdg-open " + c.address + " in 28"} : QStringList()) << c.caret;
  }
}

TEST_F(DocumentLinks, ADoubleClickOnAnAddressOpensIt) {
  showMemo("see http://example.com/page here");
  opened.clear();
  // Position 13 falls inside "example.com".
  doubleClickAt(13);
  EXPECT_EQ(opened, QStringList{"xdg-open http://example.com/page in 28"});
}


TEST_F(DocumentLinks, ClickedLinkValuesReachTheirTargets) {
  writeFile(day() + "/doc.pdf", "pdf");
  showMemo("links");
  QStringList programs, dictionary, searches;
  auto& center = pravella::NotificationCenter::defaultCenter();
  // Both observers are called on the posting thread, so their lists are complete once
  // textViewClickedOnLink returns. Both are removed at the end.
  const auto p = center.addObserver(
      QStringLiteral("calculationOnEditModule"), nullptr, [&](pravella::Notification& n) { programs << n.text; },
      pravella::Delivery::PostingThread);
  const auto d = center.addObserver(
      QStringLiteral("edicLinkFromMainMemo"), nullptr, [&](pravella::Notification& n) { dictionary << n.text; },
      pravella::Delivery::PostingThread);
  // Search links are this prefix followed by the clicked value, percent-encoded: "a:b" becomes
  // "a%3Ab".
  const QString search = QString::fromStdString(std::string(pravella::kWebSearchHost)) + "/search?q=";
  struct Case {
    QString value;
    QString program, dictionary, opened;
  } cases[] = {
      {"%21vkx%20%3D%201", "x = 1", "", ""},           // decoded before the program is looked for
      {"http://h/a!vk1%2B2", "1+2", "", ""},           // in an address too
      {"ab!vk", "", "", "xdg-open " + search + "ab%21vk in 28"},  // "!vk" with no code after it
      {"a:b:c", "", "a:b:c", ""},
      {"a%3A:b:c:d", "", "a%3A:b:c:d", ""},            // undecoded
      {"a:b", "", "", "xdg-open " + search + "a%3Ab in 28"},
      {"https://example.com/a:b:c", "", "/a:b:c", ""},  // the address's path splits in three
      {"https://example.com/x", "", "", "xdg-open https://example.com/x in 28"},
      {QUrl::fromLocalFile(day() + "/doc.pdf").toString(), "", "", "xdg-open " + day() + "/doc.pdf in 28"},
  };
  // Each value is checked against all three targets, so every case must reach exactly one of them
  // or none, as listed.
  for (const Case& c : cases) {
    programs.clear();
    dictionary.clear();
    opened.clear();
    EXPECT_TRUE(calendar->textViewClickedOnLink(c.value));
    EXPECT_EQ(programs, c.program.isEmpty() ? QStringList() : QStringList{c.program}) << s(c.value);
    EXPECT_EQ(dictionary, c.dictionary.isEmpty() ? QStringList() : QStringList{c.dictionary}) << s(c.value);
    EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened}) << s(c.value);
  }
  center.removeObserver(p);
  center.removeObserver(d);
}

TEST_F(DocumentLinks, AClickOnALinkInTheMemoFollowsIt) {
  showMemo("x");
  // setHtml replaces the memo's text, so position 7 lies inside the anchor text "the page".
  memo()->setHtml("see <a href=\"https://example.com/x\">the page</a> now");
  opened.clear();
  QTextCursor c(memo()->document());
  c.setPosition(7);
  const QPoint at = memo()->cursorRect(c).center();
  QTest::mouseClick(memo()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The short wait gives the event loop time before the list is checked.
  QTest::qWait(20);
  EXPECT_EQ(opened, QStringList{"xdg-open https://example.com/x in 28"});
}

TEST_F(DocumentLinks, AClickOnALinkOnTheMemoSheetFollowsItToo) {
  showMemo("x");
  calendar->openMemoView();
  // The memo sheet's text field is a separate QTextEdit, and its link clicks must take the same
  // route as the main memo's.
  QTextEdit* sheet = calendar->memoSheet()->toggleMemoField();
  ASSERT_TRUE(sheet->isVisible());
  sheet->setHtml("see <a href=\"https://example.com/y\">the page</a> now");
  opened.clear();
  QTextCursor c(sheet->document());
  c.setPosition(7);
  QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, sheet->cursorRect(c).center());
  QTest::qWait(20);
  EXPECT_EQ(opened, QStringList{"xdg-open https://example.com/y in 28"});
}

// Far down a long memo laid out by paragraph, scrolled there: the link under the click is
// found from the paragraph hit, the paragraphs above still waiting for their layout.
TEST_F(DocumentLinks, AClickOnALinkFarDownALongMemoLaidOutByParagraphFollowsIt) {
  showMemo("x");
  // 100000 lines with the link appended at the end. The FlatTextLayout is installed afterwards,
  // and Ctrl+End scrolls to the end before any full layout, as the ASSERT confirms.
  memo()->setPlainText(QStringLiteral("a line\n").repeated(100000));
  QTextCursor end(memo()->document());
  end.movePosition(QTextCursor::End);
  end.insertHtml("see <a href=\"https://example.com/z\">the page</a> now");
  auto* flat = new pravella::FlatTextLayout(memo()->document());
  memo()->document()->setDocumentLayout(flat);
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  ASSERT_FALSE(flat->laidOutWhole());
  opened.clear();
  QTextCursor c(memo()->document());
  // characterCount includes the final paragraph separator, so minus 10 lands nine positions before
  // the end, between "the" and "page" inside the anchor.
  c.setPosition(memo()->document()->characterCount() - 10);
  const QPoint at = memo()->cursorRect(c).center();
  ASSERT_TRUE(memo()->viewport()->rect().contains(at));
  QTest::mouseClick(memo()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The opening may arrive later than the click itself, so the test waits for it.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{"xdg-open https://example.com/z in 28"});
  // Nothing above the link was laid out for the click.
  EXPECT_FALSE(flat->laidOutWhole());
}

// A right click far down such a memo: the menu comes without the paragraphs above the point
// laid out for it (Qt's own menu looks for a link under the point from the first paragraph on).
TEST_F(DocumentLinks, TheContextMenuFarDownALongMemoLaidOutByParagraphLaysNothingOutAboveIt) {
  showMemo("x");
  memo()->setPlainText(QStringLiteral("a line\n").repeated(100000) + "the last line");
  auto* flat = new pravella::FlatTextLayout(memo()->document());
  memo()->document()->setDocumentLayout(flat);
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  // On a letter of the last line.
  QTextCursor c(memo()->document());
  c.setPosition(memo()->document()->characterCount() - 6);
  const QPoint at = memo()->cursorRect(c).center() + QPoint(2, 0);
  QWidget* viewport = memo()->viewport();
  // The click goes through the window handle, in top-level coordinates, so the platform's
  // context-menu path runs instead of a direct widget event.
  QWindow* window = viewport->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(window, Qt::RightButton, {}, viewport->mapTo(viewport->window(), at));
  ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
  EXPECT_FALSE(flat->laidOutWhole());
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
  // 100000 × 7 characters, plus 13 for the last line and 1 for the final separator, gives 700014:
  // the menu shown and dismissed left the text unchanged.
  EXPECT_EQ(memo()->document()->characterCount(), 100000 * 7 + 14);
}

}  // namespace
