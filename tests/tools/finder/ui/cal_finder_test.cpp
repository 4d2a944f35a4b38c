// The finder sheet on real widgets: opening from a program's command, the buttons, the
// previews by kind, the character-code switch, saving, renaming, new documents and stamps.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diary/diary_globals.h"
#include "editors/text_services.h"
#include "lang/builtins/startup.h"
#include "platform/notification_center.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "platform/text_encoding.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound_player.h"
#include "support/command_program.h"
#include "support/non_regular_files.h"
#include "support/recording_opener.h"
#include "support/test_home.h"
#include "support/test_movie.h"
#include "support/wait_for.h"
#include "tools/finder/ui/cal_finder.h"
#include "tools/finder/ui/finder_text_view.h"
#include "tools/finder/ui/fs_browser.h"
#include "tools/ui/media_movie_view.h"

namespace {

using pravella::NotificationCenter;
using pravella::test::becomesTrue;
using pravella::test::home;

// Makes missing parent folders and writes the bytes as they are; a failed open fails the test and
// returns from this helper only.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as an empty array, so a missing file compares equal to "".
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads .rtf and .rtfd alike through the rich-text reader and records a failure that names the
// path.
QString plainTextOf(const QString& path) {
  QTextDocument doc;
  EXPECT_TRUE(pravella::readRichTextFile(path, doc)) << path.toStdString();
  return doc.toPlainText();
}

class FinderSheet : public testing::Test {
 protected:
  void SetUp() override {
    pravella::DeskToolHost host;
    // Counts each close and hides the drawer; the null check covers a call made while sheet is not
    // yet set.
    host.closeAllToggleView = [this] {
      ++closes;
      if (sheet) sheet->finderDrawer()->hide();
    };
    host.setToggleStatus = [this](int s) { return std::exchange(toggle, s); };
    host.toggleStatus = [this] { return toggle; };
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    host.documentView = &memo;
    host.mainWindow = &window;
    sheet = std::make_unique<CalFinder>(host);
    // Alerts are recorded by title instead of shown, so a test can check which refusal it met.
    sheet->setAlert([this](const QString& title, const QString&) { alerts << title; });
    sheet->awakeFromNib();
  }
  // SheetCanOpen is a global that one test sets to 0; it is reset so later tests can open the
  // sheet.
  void TearDown() override { SheetCanOpen = 1; }

  // A click on the item at `path`.
  void click(const QString& path) {
    // Sets the browser's path and calls the single-click handler directly, without a mouse event.
    ASSERT_TRUE(sheet->fsBrowser()->setPath(path)) << path.toStdString();
    sheet->browserSingleClick();
  }
  QString shownText() const { return sheet->finderTextView()->toPlainText(); }
  void rename(const QString& name) {
    sheet->fileNameField()->setText(name);
    sheet->saveDocument();
  }
  void type(const QString& text) {
    sheet->finderTextView()->setFocus();
    // Inserts through the view's text cursor, as typing does, so the document counts as edited.
    sheet->finderTextView()->textCursor().insertText(text);
  }
  // Another program makes and then removes a file in `dir`, shown with a file chosen in it: the
  // column shows each change, and the chosen file stays chosen.
  void expectColumnToFollowItsFolder(const QString& dir) {
    QDir().mkpath(dir);
    // b.txt is chosen first, so the checks below can show that the choice survives the column's
    // rows changing.
    writeFile(dir + "/b.txt", "b");
    sheet->toggleFinderView();
    click(dir + "/b.txt");
    FSColumnModel* column = sheet->fsBrowser()->columnModel(sheet->fsBrowser()->columnCount() - 1);
    ASSERT_EQ(column->folder(), dir);
    // a.txt sorts before b.txt and shifts its row, so a choice kept by row number would move to
    // a.txt.
    writeFile(dir + "/a.txt", "a");  // sorts before the chosen one
    EXPECT_TRUE(becomesTrue([&] { return column->rowOf("a.txt") >= 0; }));
    EXPECT_EQ(sheet->fsBrowser()->path(), dir + "/b.txt");
    QFile::remove(dir + "/a.txt");
    EXPECT_TRUE(becomesTrue([&] { return column->rowOf("a.txt") < 0; }));
    EXPECT_EQ(sheet->fsBrowser()->path(), dir + "/b.txt");
  }

  // Declared before sheet, so both are destroyed after it: the host hands the sheet pointers to
  // them.
  QMainWindow window;  // its status line
  QTextEdit memo;
  std::unique_ptr<CalFinder> sheet;
  int closes = 0;
  int toggle = 0;
  std::vector<std::string> sounds;
  QStringList alerts;
};

// The browser lists nothing before the sheet first shows it: what was made in the home folder
// since start is in its column then.
TEST_F(FinderSheet, TheBrowserListsTheHomeFolderWhenTheSheetFirstShowsIt) {
  // Made after the fixture builds the sheet but before the sheet first shows, so it appears only
  // if the listing is made at first show.
  QDir().mkpath(home() + "/made-after-start");
  sheet->toggleFinderView();
  ASSERT_TRUE(sheet->isOpen());
  FSColumnModel* homeColumn = sheet->fsBrowser()->columnModel(sheet->fsBrowser()->columnCount() - 1);
  ASSERT_NE(homeColumn, nullptr);
  EXPECT_EQ(homeColumn->folder(), home());
  EXPECT_GE(homeColumn->rowOf("made-after-start"), 0);
}

TEST_F(FinderSheet, AProgramOpensTheSheetOnATildePath) {
  QDir().mkpath(home() + "/Documents/inner");
  // Before any command the browser stands at the home folder, with the sheet closed.
  EXPECT_EQ(sheet->fsBrowser()->path(), home());  // where it starts
  EXPECT_FALSE(sheet->isOpen());
  // The "~" is expanded to the home folder.
  NotificationCenter::defaultCenter().post("cal_openFinderSheetWithPath", "~/Documents");
  EXPECT_TRUE(sheet->isOpen());
  EXPECT_EQ(toggle, CalFinder::kToggleNumber);
  EXPECT_EQ(sheet->fsBrowser()->path(), home() + "/Documents");
  // The last column lists the folder.
  FSColumnModel* last = sheet->fsBrowser()->columnModel(sheet->fsBrowser()->columnCount() - 1);
  EXPECT_EQ(last->folder(), home() + "/Documents");
  // inner is the only entry, so it is row 0.
  EXPECT_EQ(last->rowOf("inner"), 0);

  // The toggle closes the open sheet; with SheetCanOpen at 0 the next toggle leaves it closed.
  NotificationCenter::defaultCenter().post("cal_toggleFinderSheet", " ");
  EXPECT_FALSE(sheet->isOpen());
  SheetCanOpen = 0;
  NotificationCenter::defaultCenter().post("cal_toggleFinderSheet", " ");
  EXPECT_FALSE(sheet->isOpen());
}

TEST_F(FinderSheet, ProgramCommandsReachTheSheet) {
  // Starts the language's built-ins so that program commands reach the notification center.
  vkStartUp();
  QDir().mkpath(home() + "/Documents");
  CommandProgram open;
  open.text("~/Documents");
  // The call returns 1 when the command was taken.
  EXPECT_EQ(open.call("cal_openFinderSheetWithPath", 1), 1);
  EXPECT_TRUE(sheet->isOpen());
  EXPECT_EQ(sheet->fsBrowser()->path(), home() + "/Documents");

  CommandProgram button;  // the short name maps onto the button command
  // Button numbers start at 1, so number 3 sets the cell at index 2.
  button.number(3);
  button.text("Run");
  button.text("run.rtf");
  EXPECT_EQ(button.call("cal_setFinderSheet", 3), 1);
  EXPECT_EQ(sheet->finderButtons()->button(2)->text(), "Run");
  EXPECT_EQ(sheet->scriptFileName()[2], "run.rtf");

  CommandProgram toggle;
  EXPECT_EQ(toggle.trigger("cal_toggleFinderSheet"), 1);
  EXPECT_FALSE(sheet->isOpen());
}

TEST_F(FinderSheet, ButtonNumbersOneToTenSetTheirCell) {
  auto& center = NotificationCenter::defaultCenter();
  const QString before0 = sheet->finderButtons()->button(0)->text();
  // 0 and 11 lie outside 1 to 10 and change nothing; "3" sets index 2.
  center.post("cal_setFinderSheetButton", "0\tNo\tx.rtf");
  center.post("cal_setFinderSheetButton", "11\tNo\tx.rtf");
  center.post("cal_setFinderSheetButton", "3\tCalc\tcalc.rtf");
  EXPECT_EQ(sheet->finderButtons()->button(0)->text(), before0);
  EXPECT_EQ(sheet->finderButtons()->button(2)->text(), "Calc");
  EXPECT_EQ(sheet->scriptFileName()[2], "calc.rtf");
  // Every other script name stays empty.
  for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(sheet->scriptFileName()[std::size_t(i)], "") << i;
}

TEST_F(FinderSheet, ButtonsGoToFoldersOrRunTheirScripts) {
  QDir().mkpath(home() + "/Pictures");
  // Default buttons: 3 goes to Pictures in the home folder and 8 back to the home folder itself.
  sheet->setOrgPathAction(3);
  EXPECT_EQ(sheet->fsBrowser()->path(), home() + "/Pictures");
  sheet->setOrgPathAction(8);
  EXPECT_EQ(sheet->fsBrowser()->path(), home());

  QStringList memoMenu, editModule;
  QObject context;
  auto& center = NotificationCenter::defaultCenter();
  // Both observers record the text posted, to show where each button's script goes.
  center.addObserver("calculationOnMemoMenu", &context, [&](auto& n) { memoMenu << n.text; });
  center.addObserver("calculationOnEditModule", &context, [&](auto& n) { editModule << n.text; });
  QTextDocument script;
  script.setPlainText("a=1+2");
  QDir().mkpath(home() + "/Documents/diary/vkPreferences/Command");
  ASSERT_TRUE(pravella::writeRtfFile(home() + "/Documents/diary/vkPreferences/Command/s.rtf", script));
  // Button 6 names an .rtf in the Command folder, and its text goes to calculationOnMemoMenu;
  // button 7's text goes to calculationOnEditModule as it stands.
  center.post("cal_setFinderSheetButton", "6\tS\ts.rtf");
  center.post("cal_setFinderSheetButton", "7\tP\tb=2");
  center.post("cal_setFinderSheetButton", "8\tOne\tx");  // one character: a folder button
  sheet->setOrgPathAction(5);
  sheet->setOrgPathAction(6);
  sheet->setOrgPathAction(7);
  // Each script reached its observer once, and none of buttons 5 to 7 moved the browser from home.
  EXPECT_EQ(memoMenu, QStringList({"a=1+2"}));
  EXPECT_EQ(editModule, QStringList({"b=2"}));
  EXPECT_EQ(sheet->fsBrowser()->path(), home());
}

TEST_F(FinderSheet, EachKindShowsItsPreview) {
  const QString dir = home() + "/kinds";
  writeFile(dir + "/a.txt", "plain words");
  // Two bytes that are not text.
  writeFile(dir + "/b.bin", "\x01\x02");
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QDir().mkpath(dir);
  // The extension is upper case and the file is still previewed as a picture.
  ASSERT_TRUE(image.save(dir + "/c.PNG", "PNG"));
  QTextDocument doc;
  doc.setPlainText("rich words");
  ASSERT_TRUE(pravella::writeRtfFile(dir + "/d.rtf", doc));
  ASSERT_TRUE(pravella::writeRtfdFile(dir + "/e.rtfd", doc));
  QDir().mkpath(dir + "/f");

  // Plain text is shown read-only, with its full name in the field.
  click(dir + "/a.txt");
  EXPECT_EQ(shownText(), "plain words");
  EXPECT_TRUE(sheet->finderTextView()->isReadOnly());
  EXPECT_EQ(sheet->fileNameField()->text(), "a.txt");
  EXPECT_EQ(sheet->nowDisplayedDocumentPath(), dir + "/a.txt");

  click(dir + "/b.bin");
  // A binary file is shown as a dump: the offset 0000, then each byte in hex, separated by tabs.
  EXPECT_EQ(shownText(), "0000\t01\t02\t\n");

  click(dir + "/c.PNG");
  EXPECT_EQ(sheet->dispStatus(), CalFinder::kDispPicture);
  // The picture loads after the click, so the test waits for the pixmap.
  EXPECT_TRUE(becomesTrue([&] { return !sheet->pictView()->pixmap().isNull(); }));

  click(dir + "/d.rtf");
  EXPECT_EQ(sheet->dispStatus(), CalFinder::kDispText);
  EXPECT_EQ(shownText(), "rich words");
  // RTF is editable, unlike plain text.
  EXPECT_FALSE(sheet->finderTextView()->isReadOnly());
  EXPECT_EQ(sheet->fileNameField()->text(), "d.rtf");

  click(dir + "/e.rtfd");  // a document, never entered as a folder
  EXPECT_EQ(shownText(), "rich words");
  // The package's name is shown without ".rtfd", while d.rtf kept its extension.
  EXPECT_EQ(sheet->fileNameField()->text(), "e");
  EXPECT_EQ(sheet->fsBrowser()->columnModel(sheet->fsBrowser()->columnCount() - 1)->folder(), dir);

  writeFile(dir + "/g.rtf", "not rich text at all");  // shown, never edited over
  click(dir + "/g.rtf");
  // Bytes that do not parse as RTF show a fixed message and stay read-only, so no save can write
  // that message over the file.
  EXPECT_EQ(shownText(), "< Could not encord this file ! >");
  EXPECT_TRUE(sheet->finderTextView()->isReadOnly());

  // A folder shows no text but still gives its name and becomes the displayed path.
  click(dir + "/f");
  EXPECT_EQ(shownText(), "");
  EXPECT_EQ(sheet->fileNameField()->text(), "f");
  EXPECT_EQ(sheet->nowDisplayedDocumentPath(), dir + "/f");
}

TEST_F(FinderSheet, CodeSwitchRedecodesOnlyWithinTheSizeLimit) {
  // The text is written as Shift JIS bytes; the small file alone gives them, and the large one
  // adds 200 KiB of spaces.
  const QString text = QString::fromUtf8("漢字かな");
  const QByteArray sjis = pravella::encoding::encode(text, pravella::encoding::kShiftJIS);
  writeFile(home() + "/small.bin", sjis);
  writeFile(home() + "/large.bin", sjis + QByteArray(200 * 1024, ' '));

  click(home() + "/small.bin");
  // Shift JIS is not decoded at a click, so the first view is a dump.
  ASSERT_TRUE(shownText().startsWith("0000\t"));
  // Switch 2 decodes these bytes back to the text; switch 0 cannot decode them and shows the
  // failure message.
  sheet->charCodeSwitch()->button(2)->setChecked(true);
  sheet->charCodeAction();
  EXPECT_EQ(shownText(), text);
  sheet->charCodeSwitch()->button(0)->setChecked(true);
  sheet->charCodeAction();
  EXPECT_EQ(shownText(), "< Could not encord this file ! >");

  // Beyond the limit the switch previews the file again as a click does: still a dump.
  click(home() + "/large.bin");
  // Past the size limit, switch 2 gives the same dump a click gives, not decoded text.
  sheet->charCodeSwitch()->button(2)->setChecked(true);
  sheet->charCodeAction();
  EXPECT_TRUE(shownText().startsWith("0000\t")) << shownText().left(20).toStdString();
}

TEST_F(FinderSheet, TheCodeSwitchWritesAnEditedDocumentBeforeReplacingItsText) {
  QTextDocument doc;
  doc.setPlainText("body");
  ASSERT_TRUE(pravella::writeRtfFile(home() + "/edited.rtf", doc));
  click(home() + "/edited.rtf");
  type("new ");
  // Switch 1 shows the file's RTF source read-only, and the edit is written before the view's text
  // is replaced, so "new " reaches the file.
  sheet->charCodeSwitch()->button(1)->setChecked(true);
  sheet->charCodeAction();
  EXPECT_EQ(plainTextOf(home() + "/edited.rtf"), "new body");
  EXPECT_TRUE(shownText().startsWith("{\\rtf")) << shownText().left(10).toStdString();
  EXPECT_TRUE(sheet->finderTextView()->isReadOnly());
}

// A folder button shows its folder as a click on it would: its name in the field, its mark on
// the switch, nothing left of the item shown before.
TEST_F(FinderSheet, AFolderButtonShowsItsFolderInTheFieldAndTheMark) {
  const QString dir = home() + "/shown";
  QDir().mkpath(dir);
  QTextDocument doc;
  doc.setPlainText("n");
  ASSERT_TRUE(pravella::writeRtfdFile(dir + "/n.rtfd", doc).ok);
  sheet->toggleFinderView();
  click(dir + "/n.rtfd");
  // The mark switch is on for n.rtfd before the folder button is pressed.
  QTest::mouseClick(sheet->markSwitch(), Qt::LeftButton);
  ASSERT_TRUE(sheet->markSwitch()->isChecked());
  ASSERT_EQ(sheet->fileNameField()->text(), "n");

  QAbstractButton* homeButton = sheet->finderButtons()->button(1);
  // Button 1 is the default Home button.
  ASSERT_EQ(homeButton->text(), "Home");
  QTest::mouseClick(homeButton, Qt::LeftButton);
  EXPECT_EQ(sheet->fsBrowser()->path(), home());
  // The field shows the home folder's own name, the mark switch is off for it, and the previous
  // text is cleared.
  EXPECT_EQ(sheet->fileNameField()->text(), QFileInfo(home()).fileName());
  EXPECT_FALSE(sheet->markSwitch()->isChecked());
  EXPECT_EQ(sheet->nowDisplayedDocumentPath(), home());
  EXPECT_TRUE(shownText().isEmpty());
}

// What another program or view makes or removes in a shown column's folder shows there without
// leaving it; the item chosen stays chosen.
TEST_F(FinderSheet, AShownColumnFollowsItsFolderOnDisk) { expectColumnToFollowItsFolder(home() + "/live"); }

// A folder shown in another column that never stops changing (a busy parent folder, /tmp on a
// loaded machine) does not hold back what changes in the chosen column's folder.
TEST_F(FinderSheet, AShownColumnFollowsItsFolderWhileAnotherKeepsChanging) {
  // Another program that answers each change in the home folder with another one.
  int changes = 0;
  const QString busy = home() + "/busy";
  // Each change flips the busy file, which changes the home folder again, so the watcher keeps
  // firing.
  const auto change = [&] {
    ++changes;
    if (QFileInfo::exists(busy))
      QFile::remove(busy);
    else
      writeFile(busy, "x");
  };
  QFileSystemWatcher otherProgram({home()});
  QObject::connect(&otherProgram, &QFileSystemWatcher::directoryChanged, change);
  change();
  // Waits until the changes keep coming before checking a quiet folder in that same home folder.
  ASSERT_TRUE(becomesTrue([&] { return changes >= 3; }));
  expectColumnToFollowItsFolder(home() + "/quiet");
}

// A shown folder that another program removes and makes again at once keeps its column, and
// the column goes on following the new folder.
TEST_F(FinderSheet, AShownColumnFollowsItsFolderMadeAgain) {
  const QString dir = home() + "/again";
  QDir().mkpath(dir);
  writeFile(dir + "/b.txt", "b");
  writeFile(dir + "/c.txt", "c");
  sheet->toggleFinderView();
  click(dir + "/b.txt");
  FSColumnModel* column = sheet->fsBrowser()->columnModel(sheet->fsBrowser()->columnCount() - 1);
  ASSERT_EQ(column->folder(), dir);
  // The whole folder goes and comes back with b.txt only.
  ASSERT_TRUE(QDir(dir).removeRecursively());
  QDir().mkpath(dir);
  writeFile(dir + "/b.txt", "b");
  // c.txt was not made again, so its row leaving shows the removal was seen.
  ASSERT_TRUE(becomesTrue([&] { return column->rowOf("c.txt") < 0; }));  // the removal was seen
  writeFile(dir + "/a.txt", "a");
  // a.txt appears, so the column follows the new folder, and b.txt stays chosen.
  EXPECT_TRUE(becomesTrue([&] { return column->rowOf("a.txt") >= 0; }));
  EXPECT_EQ(sheet->fsBrowser()->path(), dir + "/b.txt");
}

TEST_F(FinderSheet, RenamesThroughTheNameField) {
  const QString dir = home() + "/names";
  QTextDocument doc;
  doc.setPlainText("n");
  QDir().mkpath(dir);
  // "m" and "m.rtf" both give m.rtf: a name typed without an extension keeps the document's.
  for (const char* typed : {"m", "m.rtf"}) {
    ASSERT_TRUE(pravella::writeRtfFile(dir + "/n.rtf", doc));
    click(dir + "/n.rtf");
    rename(typed);
    EXPECT_TRUE(QFileInfo::exists(dir + "/m.rtf")) << typed;
    EXPECT_FALSE(QFileInfo::exists(dir + "/n.rtf")) << typed;
    EXPECT_EQ(sheet->nowDisplayedDocumentPath(), dir + "/m.rtf");
    EXPECT_EQ(sheet->fsBrowser()->path(), dir + "/m.rtf");
    QFile::remove(dir + "/m.rtf");
  }

  writeFile(dir + "/a.txt", "a");
  writeFile(dir + "/b.txt", "b");
  click(dir + "/a.txt");
  // Renaming onto an existing file is refused with "Same Name !": the field returns to a.txt and
  // b.txt is untouched.
  rename("b.txt");
  EXPECT_EQ(alerts, QStringList({"Same Name !"}));
  EXPECT_EQ(sheet->fileNameField()->text(), "a.txt");
  EXPECT_EQ(readFile(dir + "/b.txt"), "b");
  // After the refusal a free name works; c.txt holds a's content.
  rename("c.txt");
  EXPECT_EQ(readFile(dir + "/c.txt"), "a");

  // A name that climbs out of the folder is refused as "Particular Name !", and the file stays.
  rename("../escaped.txt");
  EXPECT_EQ(alerts.last(), "Particular Name !");
  EXPECT_TRUE(QFileInfo::exists(dir + "/c.txt"));
}

TEST_F(FinderSheet, TheDesktopFolderIsNeverRenamedWhateverItsCase) {
  // The refusal holds for any case of the name on disk, and the field keeps the name as it stands
  // on disk.
  for (const char* onDisk : {"Desktop", "desktop", "DESKTOP"}) {
    alerts.clear();
    QDir().mkpath(home() + "/" + onDisk);
    click(home() + "/" + onDisk);
    rename("Elsewhere");
    EXPECT_EQ(alerts, QStringList({"Particular Name !"})) << onDisk;
    EXPECT_EQ(sheet->fileNameField()->text(), onDisk);
    EXPECT_TRUE(QFileInfo(home() + "/" + onDisk).isDir()) << onDisk;
    QDir(home() + "/" + onDisk).removeRecursively();
  }
}

TEST_F(FinderSheet, AnEditedDocumentIsSavedOnTheWayOut) {
  QTextDocument doc;
  doc.setPlainText("old");
  ASSERT_TRUE(pravella::writeRtfFile(home() + "/memo.rtf", doc));
  click(home() + "/memo.rtf");
  type("new ");
  // Typing marks the document dirty and enables Save.
  EXPECT_TRUE(sheet->durtySwitch()->isChecked());
  EXPECT_TRUE(sheet->saveButton()->isEnabled());
  // Leaving through folder button 1 writes the edit first, and then clears the dirty mark and
  // Save.
  sheet->setOrgPathAction(1);  // leaving through a folder button
  EXPECT_EQ(plainTextOf(home() + "/memo.rtf"), "new old");
  EXPECT_FALSE(sheet->durtySwitch()->isChecked());
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
}

TEST_F(FinderSheet, AFailedWriteSaysSoAndKeepsTheEdits) {
  QTextDocument doc;
  doc.setPlainText("old");
  for (const char* name : {"locked/memo.rtf", "locked/memo.rtfd"}) {
    const QString path = home() + "/" + name;
    QDir().mkpath(home() + "/locked");
    // Both forms are tried: an .rtf file and an .rtfd package.
    ASSERT_TRUE(QString(name).endsWith("d") ? pravella::writeRtfdFile(path, doc).ok
                                            : pravella::writeRtfFile(path, doc).ok);
    click(path);
    type("edit ");
    // The folder becomes read-only: no write can succeed, whoever runs the test (the document
    // stays as it was read: one that is gone is asked about instead).
    ASSERT_TRUE(QFile::setPermissions(home() + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    sounds.clear();
    sheet->saveDocument();
    // A failed save plays Basso once and keeps the dirty mark, Save, and the text.
    EXPECT_EQ(sounds, std::vector<std::string>({"Basso"})) << name;
    EXPECT_TRUE(sheet->durtySwitch()->isChecked()) << name;
    EXPECT_TRUE(sheet->saveButton()->isEnabled()) << name;
    EXPECT_EQ(shownText(), "edit old") << name;
    // Write permission is given back before the next form, so the folder can take the package.
    ASSERT_TRUE(QFile::setPermissions(
        home() + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }
}

// A plain RTF document has no place for an attached file that is no picture: its save writes
// such an edit into a package of its name (a free one beside another document of that name),
// which the finder shows from then on; the plain file stays as it was.
TEST_F(FinderSheet, APlainRtfDocumentsEditHoldingAnAttachedFileGoesToAPackage) {
  QTextDocument plain;
  plain.setPlainText("old");
  ASSERT_TRUE(pravella::writeRtfFile(home() + "/memo.rtf", plain));
  // The bytes are kept to show later that memo.rtf itself is never rewritten.
  const QByteArray plainBytes = readFile(home() + "/memo.rtf");
  QTextDocument withFile;
  QTextCursor cursor(&withFile);
  cursor.insertText("clip ");
  // An attachment that is not a picture, which an .rtfd package can hold.
  pravella::rtf::insertAttachment(cursor, "notes.txt", "not a picture");
  ASSERT_TRUE(pravella::writeRtfdFile(home() + "/z.rtfd", withFile));
  click(home() + "/z.rtfd");
  QTextEdit* view = sheet->finderTextView();
  view->setFocus();
  // Copies all of z.rtfd, attachment included, to paste at the end of memo.rtf.
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  click(home() + "/memo.rtf");
  ASSERT_EQ(shownText(), "old");
  view->setFocus();
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  // Qt shows the attachment in plain text as U+FFFC, the object replacement character.
  ASSERT_EQ(shownText(), QString("oldclip ") + QChar(0xFFFC));
  ASSERT_TRUE(sheet->saveButton()->isEnabled());
  sounds.clear();
  QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

  // The save succeeds (Pop): memo.rtf keeps its bytes, and memo.rtfd holds the attachment and the
  // edited text.
  EXPECT_EQ(sounds, std::vector<std::string>({"Pop"}));
  EXPECT_EQ(readFile(home() + "/memo.rtf"), plainBytes);
  EXPECT_EQ(readFile(home() + "/memo.rtfd/notes.txt"), "not a picture");
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(home() + "/memo.rtfd", saved));
  EXPECT_EQ(saved.toPlainText(), QString("oldclip ") + QChar(0xFFFC));
  EXPECT_FALSE(sheet->durtySwitch()->isChecked());
  EXPECT_EQ(shownText(), QString("oldclip ") + QChar(0xFFFC));
  // The status line says where the edit went and why the plain file was left as it was.
  EXPECT_EQ(window.statusBar()->currentMessage(),
            "Saved as \"memo\": \"memo.rtf\" cannot hold its attached file and stays as it was before the edit.");
  // Typed on, the next save goes to the package too.
  view->setFocus();
  QTest::keyClicks(view, " more");
  QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pravella::readRichTextFile(home() + "/memo.rtfd", saved));
  EXPECT_EQ(saved.toPlainText(), QString("oldclip ") + QChar(0xFFFC) + " more");
  EXPECT_EQ(readFile(home() + "/memo.rtf"), plainBytes);
}

TEST_F(FinderSheet, AMouseClickAwayFromAnEditedDocumentSavesItAndShowsTheClickedItem) {
  const QString dir = home() + "/deep/er";
  writeFile(dir + "/other.txt", "other");
  sheet->finderDrawer()->resize(700, 500);
  sheet->finderDrawer()->show();
  ASSERT_TRUE(sheet->fsBrowser()->setPath(dir));
  // A new document in dir; as the later test shows, it is the package untitled.rtfd.
  sheet->newAction();
  type("typed");
  // Saving moves the browser back to the document while the click is still being handled.
  FSBrowser* browser = sheet->fsBrowser();
  const int column = browser->columnCount() - 1;
  QListView* view = browser->columnView(column);
  const QModelIndex other = view->model()->index(browser->columnModel(column)->rowOf("other.txt"), 0);
  view->scrollTo(other);
  // A real click on the other.txt row in the last column.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(other).center());
  // The new document got the typed text, and the clicked file is shown, not the document the save
  // moved the browser back to.
  EXPECT_EQ(plainTextOf(dir + "/untitled.rtfd"), "typed");
  EXPECT_EQ(shownText(), "other");
  EXPECT_EQ(sheet->nowDisplayedDocumentPath(), dir + "/other.txt");
  QCoreApplication::processEvents();
}

TEST_F(FinderSheet, APipeOrADeviceIsNamedWithItsKindAndNeverRead) {
  const QString dir = home() + "/special";
  QDir().mkpath(dir);
  ASSERT_TRUE(pravella::test::makeFifo(dir + "/pipe.txt"));
  ASSERT_TRUE(pravella::test::makeFifo(dir + "/pipe.png"));
  ASSERT_TRUE(pravella::test::makeFifo(dir + "/pipe.bin"));
  // Links to /dev/zero: a character device reached through a link.
  ASSERT_TRUE(pravella::test::makeLink("/dev/zero", dir + "/zero.txt"));
  ASSERT_TRUE(pravella::test::makeLink("/dev/zero", dir + "/zero.bin"));
  writeFile(dir + "/plain.txt", "plain words");
  sheet->finderDrawer()->resize(700, 500);
  sheet->finderDrawer()->show();
  ASSERT_TRUE(sheet->fsBrowser()->setPath(dir));
  FSBrowser* browser = sheet->fsBrowser();
  const int column = browser->columnCount() - 1;
  QListView* view = browser->columnView(column);
  auto clickOn = [&](const QString& name) {
    const QModelIndex index = view->model()->index(browser->columnModel(column)->rowOf(name), 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
  };
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"pipe.txt", "named pipe"},
               {"pipe.png", "named pipe"},
               {"pipe.bin", "named pipe"},
               {"zero.txt", "character device"},
               {"zero.bin", "character device"}};
  // The guard is held over the pipes while they are clicked, as opening a pipe for reading blocks
  // until a writer opens it.
  pravella::test::HangGuard guard({dir + "/pipe.txt", dir + "/pipe.png", dir + "/pipe.bin"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sounds.clear();
    clickOn(c.name);
    // For example "pipe.txt is a named pipe, which is not opened.", with Basso; neither the
    // extension nor the link leads to the file being read.
    EXPECT_EQ(shownText(), QString("%1 is a %2, which is not opened.").arg(c.name, c.kind));
    EXPECT_EQ(sheet->fileNameField()->text(), c.name);
    EXPECT_EQ(sounds, std::vector<std::string>{"Basso"});
  }
  clickOn("plain.txt");  // and the sheet still answers
  EXPECT_EQ(shownText(), "plain words");
}

TEST_F(FinderSheet, NewDocumentsNeverReplaceOneAndRtfdRenamesAtTheNextSave) {
  const QString dir = home() + "/new";
  QTextDocument doc;
  doc.setPlainText("keep me");
  QDir().mkpath(dir);
  ASSERT_TRUE(pravella::writeRtfdFile(dir + "/untitled.rtfd", doc));
  sheet->fsBrowser()->setPath(dir);
  sheet->newAction();
  // untitled.rtfd is taken, so the new document becomes untitled.001.rtfd, made at once as a
  // package, and the existing one keeps its text.
  EXPECT_EQ(sheet->nowDisplayedDocumentPath(), dir + "/untitled.001.rtfd");
  EXPECT_EQ(sheet->fileNameField()->text(), "untitled.001");
  EXPECT_TRUE(QFileInfo(dir + "/untitled.001.rtfd").isDir());
  EXPECT_EQ(plainTextOf(dir + "/untitled.rtfd"), "keep me");
  EXPECT_EQ(sheet->fsBrowser()->path(), dir + "/untitled.001.rtfd");

  type("body");
  sheet->fileNameField()->setText("note");
  sheet->saveDocument();  // writes; the name waits
  EXPECT_EQ(plainTextOf(dir + "/untitled.001.rtfd"), "body");
  EXPECT_FALSE(QFileInfo::exists(dir + "/note.rtfd"));
  // The second save applies the typed name, so the package becomes note.rtfd.
  sheet->saveDocument();
  EXPECT_EQ(plainTextOf(dir + "/note.rtfd"), "body");
  EXPECT_FALSE(QFileInfo::exists(dir + "/untitled.001.rtfd"));
  EXPECT_EQ(sheet->nowDisplayedDocumentPath(), dir + "/note.rtfd");
}

TEST_F(FinderSheet, AStampAtTenColoursTheDate) {
  sheet->fsBrowser()->setPath(home());
  sheet->newAction();
  sheet->finderTextView()->setPlainText("0123456789abcdef");
  QTextCursor at(sheet->finderTextView()->document());
  at.setPosition(10);
  sheet->finderTextView()->setTextCursor(at);
  NotificationCenter::defaultCenter().post("pasteDateInFinderText");
  const QString text = shownText();
  // " [" takes 10 and 11, and "] " 22 and 23.
  EXPECT_EQ(text.mid(10, 2), " [");
  EXPECT_EQ(text.mid(22, 2), "] ");
  const QColor stamp = QColor::fromRgbF(dateFontColor[0], dateFontColor[1], dateFontColor[2]);
  auto colourAt = [&](int position) {
    QTextCursor c(sheet->finderTextView()->document());
    c.setPosition(position + 1);  // the format of the character before the cursor
    return c.charFormat().foreground().color().rgb();
  };
  // Only the ten characters between the brackets take the date colour; the brackets do not. Tink
  // plays.
  for (int i = 12; i <= 21; ++i) EXPECT_EQ(colourAt(i), stamp.rgb()) << i;
  EXPECT_NE(colourAt(11), stamp.rgb());
  EXPECT_NE(colourAt(22), stamp.rgb());
  EXPECT_EQ(sounds.back(), "Tink");
}

TEST_F(FinderSheet, CopiesToAndFromTheMainMemo) {
  memo.setPlainText("memo text");
  sheet->fsBrowser()->setPath(home());
  sheet->newAction();
  sheet->finderTextView()->setPlainText("finder text");
  memo.moveCursor(QTextCursor::End);  // pasted at the memo's insertion point
  // toMemo inserts the finder's whole text at the memo's cursor.
  sheet->toMemoAction();
  EXPECT_EQ(memo.toPlainText(), "memo textfinder text");
  memo.setPlainText("from memo");
  sheet->finderTextView()->moveCursor(QTextCursor::End);
  // fromMemo inserts the memo's whole text at the finder's cursor.
  sheet->fromMemoAction();
  EXPECT_EQ(shownText(), "finder textfrom memo");
}

TEST_F(FinderSheet, DoubleClickOpensWithTheDesktop) {
  // The opener records the request in place of the desktop; the path is also previewed as a single
  // click would.
  pravella::test::RecordingOpener opener;
  writeFile(home() + "/open.txt", "x");
  ASSERT_TRUE(sheet->fsBrowser()->setPath(home() + "/open.txt"));
  sheet->browserDoubleClick();
  EXPECT_EQ(opener.recorded(), "1\n" + home() + "/open.txt\n");
  EXPECT_EQ(shownText(), "x");
}

TEST_F(FinderSheet, HandOffsPostTheBrowsedPath) {
  writeFile(home() + "/pics/p.png", "x");
  QObject context;
  QStringList posted;
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {"pictFolderPathFromFinderSheet", "openMedImageWithPath",
                           "cal_openImageSegmentSheetWithPath", "setImageFilePath"})
    center.addObserver(name, &context, [&](auto& n) { posted << n.name + "=" + n.text; });
  ASSERT_TRUE(sheet->fsBrowser()->setPath(home() + "/pics/p.png"));
  // The three calls post four notifications, in this order: the picture viewer gets the folder,
  // and the rest get the file path.
  sheet->gotoPictViewer();
  sheet->openROISheet();
  sheet->openImageSegSheet();
  const QString p = home() + "/pics/p.png";
  EXPECT_EQ(posted,
            QStringList({"pictFolderPathFromFinderSheet=" + home() + "/pics", "openMedImageWithPath=" + p,
                         "cal_openImageSegmentSheetWithPath=" + p, "setImageFilePath=" + p}));
}

TEST_F(FinderSheet, BrowserMarksLinksAndListsPackagesAsLeaves) {
  const QString dir = home() + "/browse";
  QDir().mkpath(dir + "/doc.rtfd");
  QDir().mkpath(dir + "/sub");
  writeFile(dir + "/file.txt", "x");
  ASSERT_TRUE(QFile::link(dir + "/file.txt", dir + "/link.txt"));
  ASSERT_TRUE(sheet->fsBrowser()->setPath(dir));
  FSBrowser* browser = sheet->fsBrowser();
  FSColumnModel* column = browser->columnModel(browser->columnCount() - 1);
  // doc.rtfd, sub, file.txt and link.txt.
  ASSERT_EQ(column->rowCount(), 4);
  const QModelIndex link = column->index(column->rowOf("link.txt"));
  // A link is underlined; a regular file is not.
  EXPECT_TRUE(column->data(link, Qt::FontRole).value<QFont>().underline());
  EXPECT_FALSE(
      column->data(column->index(column->rowOf("file.txt")), Qt::FontRole).value<QFont>().underline());

  const int before = browser->columnCount();
  // A package is a leaf: clicking it opens no column.
  browser->clickRow(before - 1, column->rowOf("doc.rtfd"));
  EXPECT_EQ(browser->columnCount(), before);
  EXPECT_EQ(browser->path(), dir + "/doc.rtfd");
  // A real folder opens a new column listing it.
  browser->clickRow(before - 1, browser->columnModel(before - 1)->rowOf("sub"));
  EXPECT_EQ(browser->columnCount(), before + 1);
  EXPECT_EQ(browser->pathToColumn(before), dir + "/sub");
}

TEST_F(FinderSheet, AMoviePreviewLoadsAndABrokenOneLeavesThePreviewCleared) {
  const QString movie = home() + "/clip.AVI";
  ASSERT_TRUE(pravella::test::writeGreyMovie(movie, 10));
  sheet->openFinderView();
  click(movie);
  // The movie is recognised despite the upper-case extension, and loading finishes later.
  EXPECT_EQ(sheet->dispStatus(), CalFinder::kDispMovie);
  EXPECT_EQ(sheet->fileNameField()->text(), "clip.AVI");
  EXPECT_EQ(sheet->movieView()->file(), movie);
  ASSERT_TRUE(becomesTrue([&] { return sheet->movieView()->isLoaded(); }, 10000));
  EXPECT_EQ(sheet->movieView()->loopMode(), 1);
  // For a movie, the dirty switch changes the loop mode from 1 to 2.
  sheet->durtySwitch()->click();
  EXPECT_EQ(sheet->movieView()->loopMode(), 2);

  writeFile(home() + "/broken.mov", "not a movie");
  click(home() + "/broken.mov");
  // A file that fails to load clears the movie view, empties the name field, and is not kept as
  // the displayed document.
  ASSERT_TRUE(becomesTrue([&] { return sheet->movieView()->file().isEmpty(); }, 10000));
  EXPECT_EQ(sheet->fileNameField()->text(), "");
  EXPECT_NE(sheet->nowDisplayedDocumentPath(), home() + "/broken.mov");
}

// The Delete buttons never take away the home, the diary's tree or a standard folder (they
// failed to only because the Trash lies inside home); the question lists what is marked.
TEST_F(FinderSheet, DeleteButtonsRefuseTheFoldersTheDiaryAndTheDesktopNeed) {
  const QString home = pravella::test::home();
  for (const char* folder : {"Documents/diary/2026/12", "Documents/diary/Preferences", "Music", "docs"})
    QDir().mkpath(home + "/" + folder);
  QFile note(home + "/docs/note.txt");
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.close();
  // Scripted answers dialogs from alertAnswers and records each question; the sound recorder
  // records the names played.
  auto panels = std::make_shared<pravella::dialogs::Scripted>();
  pravella::dialogs::setHandler(panels);
  QStringList played;
  pravella::setSoundRecorder([&](const QString& s) { played << s; });
  sheet->openFinderSheetWithPath_X(home);
  sheet->finderDrawer()->show();
  auto button = [&](const char* text) -> QPushButton* {
    for (QPushButton* b : sheet->finderDrawer()->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  };
  // "" stands for the home folder itself; the others are the diary's tree and a standard folder.
  for (const char* folder : {"", "Documents", "Documents/diary", "Documents/diary/2026",
                             "Documents/diary/2026/12", "Documents/diary/Preferences", "Music"}) {
    const QString path = folder[0] ? home + "/" + folder : home;
    ASSERT_TRUE(sheet->fsBrowser()->setPath(path)) << folder;
    panels->asked.clear();
    played.clear();
    panels->alertAnswers = {pravella::dialogs::kOther};  // "Delete", were it asked
    QTest::mouseClick(button("Delete"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(path).isDir()) << folder;
    ASSERT_EQ(panels->asked.size(), 1) << folder;
    // Each refusal asks once, says nothing was done, plays Basso, and leaves the folder in place.
    EXPECT_TRUE(panels->asked[0].contains("nothing was done")) << panels->asked[0].toStdString();
    EXPECT_EQ(played, QStringList{"Basso"}) << folder;
  }

  // Marked with a file, the diary's year folder refuses the whole deletion.
  sheet->operations().addMarkWithPath(home + "/docs/note.txt");
  sheet->operations().addMarkWithPath(home + "/Documents/diary/2026");
  panels->asked.clear();
  QTest::mouseClick(button("Delete Marked"), Qt::LeftButton);
  EXPECT_TRUE(QFileInfo::exists(home + "/docs/note.txt"));
  EXPECT_TRUE(QFileInfo(home + "/Documents/diary/2026").isDir());
  ASSERT_EQ(panels->asked.size(), 1);
  EXPECT_TRUE(panels->asked[0].endsWith(home + "/Documents/diary/2026")) << panels->asked[0].toStdString();
  // Without it, the question names what goes.
  sheet->operations().deleteMarkWithPath(home + "/Documents/diary/2026");
  panels->asked.clear();
  panels->alertAnswers = {pravella::dialogs::kOther};
  QTest::mouseClick(button("Delete Marked"), Qt::LeftButton);
  ASSERT_EQ(panels->asked.size(), 1);
  // With only the file marked, the question lists it, and the answer deletes it.
  EXPECT_EQ(panels->asked[0], "Delete: Do you want to delete All Marked Files?\n" + home + "/docs/note.txt");
  EXPECT_FALSE(QFileInfo::exists(home + "/docs/note.txt"));
  // The recorders are reset so later tests use the default sound and dialog handlers.
  pravella::setSoundRecorder(nullptr);
  pravella::dialogs::setHandler(nullptr);
}

}  // namespace
