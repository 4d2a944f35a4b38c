// The manual browser: categories and filters, type-ahead, the memo's function look-ups, the
// per-category history, edits written back in the document's own format, date stamps.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "diary/diary_globals.h"
#include "editors/text_services.h"
#include "platform/notification_center.h"
#include "platform/rich_text_file.h"
#include "support/immutable_file.h"
#include "support/wait_for.h"
#include "tools/dictionaries/ui/cal_manual.h"

using namespace pravella;

namespace {

// Makes any missing parent folders first so a page can go into a category folder that does not
// exist yet. It then saves through the manual's own saver, so each test page is in the format the
// tool reads back; a failed save fails the test and returns from this helper only.
void writeDoc(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QTextDocument doc;
  doc.setPlainText(text);
  ASSERT_TRUE(manual::saveDocument(path, doc).ok);
}

// Reads the page back through the rich-text reader and trims leading and trailing whitespace, so
// comparisons look only at the words.
QString docText(const QString& path) { return plainTextOfRichTextFile(path).trimmed(); }

// The Host's callbacks write into these fields: toggle holds the side-view number the tool sets,
// sounds the names it plays, and opened the paths it asks the host to open.
struct Fixture {
  int toggle = 0;
  QStringList sounds;
  QStringList opened;
  std::unique_ptr<CalManual> tool;

  Fixture() {
    // SheetCanOpen is a global; setting it to 1 here lets the posted toggle notification open the
    // sheet, whatever an earlier test left in it.
    SheetCanOpen = 1;
    CalManual::Host host;
    host.closeAllToggleView = [] {};
    // Like a real host, setToggleStatus returns the number that was set before, via std::exchange.
    host.setToggleStatus = [this](int n) { return std::exchange(toggle, n); };
    host.toggleStatus = [this] { return toggle; };
    host.playSound = [this](const char* s) { sounds << s; };
    // Records the path and reports success, so Return in the list can be checked without opening
    // anything.
    host.open = [this](const QString& p) {
      opened << p;
      return true;
    };
    tool = std::make_unique<CalManual>(host);
    tool->awakeFromNib();
  }
  // Shows the displayed path as its file name only: a path ending "/cos.rtf" gives "cos.rtf", and
  // the empty path gives "".
  QString shown() const { return QFileInfo(tool->nowDisplayedDocPath()).fileName(); }
  // Posts on the default NotificationCenter, the same route the rest of the program uses; the text
  // is empty unless given.
  void post(const char* name, const QString& text = {}) {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), text);
  }
};

// Category 2 gets four pages that sort as cos, sign, sin, sinh, one of them an .rtfd package, and
// category 5 gets two cal_ pages, so look-ups must choose between categories.
void writeFunctions() {
  const QString f = manual::categoryFolder(2);
  writeDoc(f + "/cos.rtf", "Cosine of an angle");
  writeDoc(f + "/sign.rtf", "The sign of a number");
  writeDoc(f + "/sin.rtfd", "Sine of an angle");
  writeDoc(f + "/sinh.rtf", "hyperbolic");
  writeDoc(manual::categoryFolder(5) + "/cal_open.rtf", "opens");
  writeDoc(manual::categoryFolder(5) + "/cal_plot.rtf", "plots a graph");
}

}  // namespace

TEST(CalManual, OpensAsSideView17AndListsTheCategory) {
  writeFunctions();
  Fixture f;
  f.post("cal_toggleManualSheet");
  // Posting the toggle opens the tool as the side view, and the host records the tool's toggle
  // number.
  EXPECT_EQ(f.toggle, CalManual::kToggleNumber);
  EXPECT_TRUE(f.tool->manualList().isEmpty());  // category 0 has no folder
  EXPECT_TRUE(f.tool->manualDocField()->toPlainText().contains("Documents/diary/Manual"));
  EXPECT_EQ(f.tool->nowDisplayedDocPath(), "");
  EXPECT_EQ(f.sounds.last(), "Basso");

  // selectCategory only sets the choice; selectCategoryAction then lists the category and shows
  // its first page.
  f.tool->selectCategory(2);
  f.tool->selectCategoryAction();
  EXPECT_EQ(f.tool->manualList(), QStringList({"cos.rtf", "sign.rtf", "sin.rtfd", "sinh.rtf"}));
  // The list shows titles without their extension: row 2 holds "sin.rtfd" and shows "sin".
  EXPECT_EQ(f.tool->manualFileListField()->item(2, 0)->text(), "sin");
  EXPECT_EQ(f.shown(), "cos.rtf");

  // The filter looks in the pages' text: "Cosine of an angle" and "Sine of an angle" match, "The
  // sign of a number" and "hyperbolic" do not. The pages are read aside, so the test waits for
  // reading to end.
  f.post("cal_setFindStringForManualSheet", "ANGLE");  // capitals find small letters
  ASSERT_TRUE(test::becomesTrue([&] { return !f.tool->reading(); }));
  EXPECT_EQ(f.tool->manualList(), QStringList({"cos.rtf", "sin.rtfd"}));
  // An empty filter lists all four pages again.
  f.post("cal_setFindStringForManualSheet", "");
  EXPECT_EQ(f.tool->manualList().size(), 4);
}

TEST(CalManual, TypingFindsATitleAndAPauseStartsAnew) {
  writeFunctions();
  Fixture f;
  f.post("cal_toggleManualSheet");
  f.tool->selectCategory(2);
  f.tool->selectCategoryAction();
  // A fake clock makes every pause an exact number of milliseconds.
  qint64 now = 5000;
  f.tool->manualFileListField()->setClock([&now] { return now; });
  const struct {
    char key;
    qint64 after;
    const char* shown;
  } keys[] = {{'s', 0, "sign.rtf"}, {'i', 900, "sign.rtf"}, {'n', 900, "sin.rtfd"}, {'h', 900, "sinh.rtf"},
              {'c', 1500, "cos.rtf"}, {'z', 100, "cos.rtf"}};
  // Traced: "s" shows sign (it sorts before sin); "si" still shows sign; "sin" shows sin; "sinh"
  // shows sinh. After a 1500 ms pause, "c" starts a new search and shows cos. "cz" then matches
  // nothing, and cos stays shown.
  for (const auto& k : keys) {
    now += k.after;
    QTest::keyClick(f.tool->manualFileListField(), k.key);
    EXPECT_EQ(f.shown(), k.shown) << k.key;
  }
  // Type-ahead shows without recording: only the category's first document is in the history.
  EXPECT_EQ(f.tool->rireki(2).entries().size(), 1);
}

// Each name is looked up across all categories and opens the page of that name. "SIN" finds
// sin.rtfd rather than sign or sinh, so the match ignores case and takes the whole name.
TEST(CalManual, FunctionLookUpsFromTheMemo) {
  writeFunctions();
  Fixture f;
  const struct {
    const char* name;
    int category;
    const char* shown;
  } cases[] = {{"cal_plot", 5, "cal_plot.rtf"}, {"sinh", 2, "sinh.rtf"}, {"cal_open", 5, "cal_open.rtf"},
               {"SIN", 2, "sin.rtfd"}};
  for (const auto& c : cases) {
    f.post("optionSearchManual", QString::fromLatin1(c.name));
    // The drawer shows even though no toggle was posted first.
    EXPECT_FALSE(f.tool->manualDrawer()->isHidden());
    EXPECT_EQ(f.tool->category(), c.category) << c.name;
    EXPECT_EQ(f.shown(), c.shown) << c.name;
  }
}

TEST(CalManual, HistoryPerCategory) {
  writeFunctions();
  Fixture f;
  f.post("cal_toggleManualSheet");
  f.tool->selectCategory(2);
  f.tool->selectCategoryAction();  // cos
  // Rows 1 and 3 are sign and sinh; each selectManualAction adds the shown page to category 2's
  // history after cos.
  for (const int row : {1, 3}) {
    f.tool->manualFileListField()->setCurrentCell(row, 0);
    f.tool->selectManualAction();
  }
  const QString folder = manual::categoryFolder(2);
  EXPECT_EQ(f.tool->rireki(2).entries(), QStringList({folder + "/cos.rtf", folder + "/sign.rtf", folder + "/sinh.rtf"}));
  // Stepping back from sinh shows sign, which enables Next.
  f.tool->beforeAction();
  EXPECT_EQ(f.shown(), "sign.rtf");
  EXPECT_EQ(f.tool->rireki(2).entries().size(), 3);  // the current entry is not reordered
  EXPECT_TRUE(f.tool->nextButton()->isEnabled());
  // The first step reaches cos, the oldest entry; the second leaves cos shown, and Before turns
  // off.
  f.tool->beforeAction();
  f.tool->beforeAction();
  EXPECT_EQ(f.shown(), "cos.rtf");
  EXPECT_FALSE(f.tool->beforeButton()->isEnabled());

  // Another category keeps its own history; coming back shows the current entry.
  f.tool->selectCategory(5);
  f.tool->selectCategoryAction();
  // Category 5 starts its own history with its first page.
  EXPECT_EQ(f.tool->rireki(5).entries().size(), 1);
  f.tool->selectCategory(2);
  f.tool->selectCategoryAction();
  // Coming back shows cos, where category 2's history was left, not its last entry.
  EXPECT_EQ(f.shown(), "cos.rtf");

  // Showing an older document moves it to the end.
  f.tool->manualFileListField()->setCurrentCell(3, 0);
  f.tool->selectManualAction();
  EXPECT_EQ(f.tool->rireki(2).entries().last(), folder + "/sinh.rtf");
  EXPECT_EQ(f.tool->rireki(2).entries().size(), 3);
}

TEST(CalManual, EditsAreWrittenBackInTheDocumentsOwnFormat) {
  writeFunctions();
  Fixture f;
  f.post("optionSearchManual", "cos");
  // "1" turns editing on: the field becomes writable and its background turns pale yellow.
  f.post("cal_editStateOfManualSheet", "1");
  EXPECT_FALSE(f.tool->manualDocField()->isReadOnly());
  EXPECT_EQ(f.tool->manualDocField()->palette().color(QPalette::Base), QColor::fromRgbF(1.0f, 1.0f, 0.95f));
  // Replacing the text counts as an edit and marks the page dirty.
  f.tool->manualDocField()->setPlainText("Cosine, edited");
  EXPECT_TRUE(f.tool->dirty());
  // Moving down the list from cos to sign.
  f.post("manualListDown");  // another document: the edited one is written first
  EXPECT_EQ(f.shown(), "sign.rtf");
  const QString cos = manual::categoryFolder(2) + "/cos.rtf";
  EXPECT_TRUE(QFileInfo(cos).isFile());  // still one RTF file, not a package
  EXPECT_EQ(docText(cos), "Cosine, edited");
  EXPECT_TRUE(f.tool->manualDocField()->isReadOnly());

  f.post("searchManual", "sin");
  // "yes" turns editing on too, as "1" did.
  f.post("cal_editStateOfManualSheet", "yes");
  f.tool->manualDocField()->setPlainText("Sine, edited");
  f.post("cal_editStateOfManualSheet", "0");  // turning editing off writes too
  EXPECT_EQ(docText(manual::categoryFolder(2) + "/sin.rtfd"), "Sine, edited");
  // With editing off, the background is white again.
  EXPECT_EQ(f.tool->manualDocField()->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(CalManual, FailedWriteKeepsTheEdit) {
  writeFunctions();
  Fixture f;
  f.post("optionSearchManual", "sinh");
  f.post("cal_editStateOfManualSheet", "1");
  const QString sinh = manual::categoryFolder(2) + "/sinh.rtf";
  // The page stays as it was shown but cannot be replaced, so the write fails; a folder in its
  // place would be a page gone, which is asked about instead.
  pravella::test::ImmutableFile locked(sinh);
  // Where the file cannot be locked, the test is skipped and gives the reason.
  if (!locked.ok()) GTEST_SKIP() << locked.why().toStdString();
  f.tool->manualDocField()->setPlainText("unsaved work");
  f.sounds.clear();
  // Moving up would leave sinh, but its write fails: Basso plays, the page stays dirty and shown,
  // and the typed text is kept.
  f.post("manualListUp");
  EXPECT_TRUE(f.sounds.contains("Basso"));
  EXPECT_TRUE(f.tool->dirty());
  EXPECT_EQ(f.shown(), "sinh.rtf");
  EXPECT_EQ(f.tool->manualDocField()->toPlainText(), "unsaved work");
}

TEST(CalManual, OpenElsewhereAndDateStamp) {
  writeFunctions();
  Fixture f;
  f.post("optionSearchManual", "cos");
  // Return in the list passes the shown page's path to the host's open callback.
  QTest::keyClick(f.tool->manualFileListField(), Qt::Key_Return);
  EXPECT_EQ(f.opened, QStringList({manual::categoryFolder(2) + "/cos.rtf"}));

  // Twenty characters, with the cursor placed after "9", at position 10.
  f.tool->manualDocField()->setPlainText("0123456789abcdefghij");
  QTextCursor c(f.tool->manualDocField()->document());
  c.setPosition(10);
  f.tool->manualDocField()->setTextCursor(c);
  f.tool->pasteDateTimeAction();
  const QColor date = QColor::fromRgbF(dateFontColor[0], dateFontColor[1], dateFontColor[2]);
  const QTextBlock block = f.tool->manualDocField()->document()->firstBlock();
  // A cursor at pos + 1 reports the format of the character before it, that is, the character at
  // pos.
  auto colourAt = [&](int pos) {
    QTextCursor at(f.tool->manualDocField()->document());
    at.setPosition(pos + 1);
    return at.charFormat().foreground().color();
  };
  // The stamp starts with " [" at 10 and 11; characters 12 to 30 carry the date colour, and the
  // "[" at 11 and the character at 31 do not.
  for (int pos = 12; pos <= 30; ++pos) EXPECT_EQ(colourAt(pos), date) << pos;
  EXPECT_NE(colourAt(11), date);
  EXPECT_NE(colourAt(31), date);
  EXPECT_EQ(block.text().mid(10, 2), " [");
}
