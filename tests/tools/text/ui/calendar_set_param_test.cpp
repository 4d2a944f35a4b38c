// The handheld exports from the memo, the day and the memo search, and the numbered schedule
// and memo texts, with their alerts; programs reach them by their commands.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/rich_text_file.h"
#include "platform/ui/dialogs.h"
#include "support/test_home.h"
#include "tools/text/ui/calendar_set_param.h"

namespace {

using pravella::NotificationCenter;

// Fixture that gives CalendarSetParam a plain QTextEdit as its document field, a fixed selected
// day, a title read from the `title` member on each call, and a recorder for the sounds it plays.
// Dialog answers and alerts go through the scripted handler in `dialogs`.
class Handheld : public testing::Test {
 protected:
  void SetUp() override {
    dialogs = std::make_shared<pravella::dialogs::Scripted>();
    pravella::dialogs::setHandler(dialogs);
    CalendarSetParam::Host host;
    host.documentField = &memo;
    // The lambda captures `this`, so a test that changes or clears `title` changes what the next
    // action sees.
    host.title = [this] { return title; };
    host.selectedDay = [] { return QDate(2008, 3, 5); };
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    palm = std::make_unique<CalendarSetParam>(host);
    palm->awakeFromNib();
    // The install folder is created here but not chosen; a test must call chooseInstallFolder
    // before its exports can succeed.
    install = pravella::test::home() + "/Palm/Install";
    QDir().mkpath(install);
  }
  // Unsets the global dialog handler so that the next test starts without this one's scripted
  // answers.
  void TearDown() override { pravella::dialogs::setHandler(nullptr); }
  // Queues the install path as the scripted answer first, because the folder notification posted
  // next asks the dialog for it.
  void chooseInstallFolder() {
    dialogs->paths.push_back(install);
    NotificationCenter::defaultCenter().post("cal_setPalmHotSyncFolder", " ");
  }
  // Returns "<missing>" for a file that cannot be opened, so an equality check fails with a
  // readable value instead of matching empty content.
  QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // ASSERT_TRUE only returns from this helper, so the calling test goes on after a failed write.
  void saveMemo(const QString& path, const QString& text) {
    QTextDocument doc;
    doc.setPlainText(text);
    ASSERT_TRUE(pravella::writeRtfdFile(path, doc));
  }

  QTextEdit memo;
  QString title = "Shopping.rtfd";
  std::shared_ptr<pravella::dialogs::Scripted> dialogs;
  std::unique_ptr<CalendarSetParam> palm;
  std::vector<std::string> sounds;
  QString install;
};

// With no folder chosen, the export alerts and plays Sosumi. Once the folder is chosen, the title
// "Shopping.rtfd" gives the file name Shopping.pdb.
TEST_F(Handheld, TheShownMemoGoesOutUnderItsTitleOrTheSelection) {
  memo.setPlainText("milk\neggs");
  NotificationCenter::defaultCenter().post("cal_saveMeDocFile", " ");
  EXPECT_EQ(dialogs->asked.last(), "Installation Folder is not Exist!: You have to set a location of its Folder.");
  EXPECT_EQ(sounds, std::vector<std::string>{"Sosumi"});

  chooseInstallFolder();
  NotificationCenter::defaultCenter().post("cal_saveMeDocFile", " ");
  EXPECT_EQ(dialogs->asked.last(), "Success! Convert To MeDoc and Save to the Install Folder: Shopping");
  const QByteArray file = read(install + "/Shopping.pdb");
  EXPECT_TRUE(file.endsWith("#!Medoc index 0\nmilk\neggs")) << file.toStdString();

  // A selection of 16 kanji (32 bytes) is passed over for the title; a short one names it;
  // a name holding "/" stays in the folder.
  memo.setPlainText(QString(16, QChar(0x65E5)) + "\nmore");
  // Selects only the first line: 16 kanji at two Shift JIS bytes each, which is 32 bytes.
  QTextCursor c(memo.document());
  c.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
  memo.setTextCursor(c);
  palm->saveMeDocFileAction();
  EXPECT_TRUE(dialogs->asked.last().endsWith(": Shopping"));
  // With the whole "a/b" selected, the name becomes a_b, so the file stays directly in the install
  // folder.
  memo.setPlainText("a/b");
  memo.selectAll();
  palm->saveMeDocFileAction();
  EXPECT_TRUE(QFile::exists(install + "/a_b.pdb"));
  // An empty title and no selection leave no name to use, so the export is refused.
  title.clear();
  memo.setPlainText("text");
  palm->saveMeDocFileAction();
  EXPECT_EQ(dialogs->asked.last(), "Title is too long or None!: needs valid Title !");
}

// What Shift JIS lacks is written as "?", and the alert says how many; a file that cannot be
// written says the system's reason.
TEST_F(Handheld, TheAlertsSayWhatWasReplacedAndWhyAWriteFailed) {
  chooseInstallFolder();
  // Each euro sign is written as "?", and the alert counts 2.
  memo.setPlainText(QString::fromUtf8("milk \xE2\x82\xAC \xE2\x82\xAC"));  // two euro signs
  NotificationCenter::defaultCenter().post("cal_saveMeDocFile", " ");
  EXPECT_EQ(dialogs->asked.last(),
            "Success! Convert To MeDoc and Save to the Install Folder: Shopping\n"
            "2 characters Shift JIS lacks were written as \"?\".");
  EXPECT_TRUE(read(install + "/Shopping.pdb").endsWith("milk ? ?"));

  // A folder in the way of the file.
  QFile::remove(install + "/Shopping.pdb");
  // A directory at the target path makes the write fail. The alert then gives the path and the
  // reason, and Pong2003 is played.
  ASSERT_TRUE(QDir().mkpath(install + "/Shopping.pdb"));
  NotificationCenter::defaultCenter().post("cal_saveMeDocFile", " ");
  EXPECT_EQ(dialogs->asked.last(),
            "UnSuccess! Convert To MeDoc and Save to the Install Folder: Shopping\n"
            "Cannot save \"" +
                install + "/Shopping.pdb\": a folder of that name is in the way.");
  EXPECT_EQ(sounds.back(), "Pong2003");

  const QString memos = pravella::test::home() + "/Palm/AddMemo folder";
  QDir().mkpath(memos);
  // The memo export writes the converted bytes only, so the file holds exactly "a?".
  memo.setPlainText(QString::fromUtf8("a\xE2\x82\xAC"));
  palm->addMemoAction();
  EXPECT_EQ(dialogs->asked.last(),
            "Success! Convert To Memo and Save to the AddMemo folderr: addMemo000.txt\n"
            "1 character Shift JIS lacks was written as \"?\".");
  EXPECT_EQ(read(memos + "/addMemo000.txt"), "a?");
}

TEST_F(Handheld, TheDayAndTheSearchResultsGoOutAsOneFile) {
  chooseInstallFolder();
  const QString day = pravella::paths::dayFolder(2008, 3, 5);
  // Only the two rich-text files are exported, in the order a then b, each followed by a newline.
  // The plain .txt is left out, and the file is named after the day as 20080305.
  saveMemo(day + "/a.rtfd", "first");
  saveMemo(day + "/b.rtfd", "second");
  QFile plain(day + "/c.txt");
  plain.open(QIODevice::WriteOnly);
  plain.write("not rich text");
  plain.close();
  NotificationCenter::defaultCenter().post("cal_saveAllDocToPalm", " ");
  EXPECT_TRUE(read(install + "/20080305.pdb").endsWith("#!Medoc index 0\nfirst\nsecond\n"));

  QDir().mkpath(pravella::paths::vkData());
  // fa01 and fa02 pair dates with file names by position. missing.rtfd has no file, so only b's
  // text is written, under "find_" plus the search string.
  pravella::plist::writeStringArray(pravella::paths::vkData() + "/fa01.dat", {"2008/3/5", "2008/3/5"});
  pravella::plist::writeStringArray(pravella::paths::vkData() + "/fa02.dat", {"b.rtfd", "missing.rtfd"});
  NotificationCenter::defaultCenter().post("toPalmBelowAction_A", "seco");
  EXPECT_TRUE(read(install + "/find_seco.pdb").endsWith("#!Medoc index 0\nsecond\n"));
}

TEST_F(Handheld, ScheduleAndMemoTextsTakeTheNextFreeNumberAndTheirLimits) {
  chooseInstallFolder();
  memo.setPlainText("Dentist\nat 3");
  // The AddSchedule folder does not exist yet, so this call only alerts.
  palm->addScheduleAction();
  EXPECT_EQ(dialogs->asked.last(), "AddSchedule folder is not Exist!: You have to create an AddSchedule folder.");
  const QString schedules = pravella::test::home() + "/Palm/AddSchedule folder";
  const QString memos = pravella::test::home() + "/Palm/AddMemo folder";
  QDir().mkpath(schedules);
  QDir().mkpath(memos);
  // An existing addSchedule000.txt is not overwritten; the export takes the next free number, 001.
  QFile taken(schedules + "/addSchedule000.txt");
  taken.open(QIODevice::WriteOnly);
  taken.write("theirs");
  taken.close();
  NotificationCenter::defaultCenter().post("cal_addSchedule", " ");
  EXPECT_EQ(dialogs->asked.last(), "Success! Convert To Schedule and Save to the AddSchedule folder: addSchedule001.txt");
  // Fields are separated by "\r". The description is the first line, the date is not zero-padded,
  // and the comment keeps the whole text with its "\n".
  EXPECT_EQ(read(schedules + "/addSchedule001.txt"), "[start]\r[description]Dentist\r[date]2008-3-5\r[comment]Dentist\nat 3\r");
  EXPECT_EQ(read(schedules + "/addSchedule000.txt"), "theirs");

  // 2049 characters is one more than the 2048-character limit for a comment.
  memo.setPlainText(QString(2049, u'x'));
  palm->addScheduleAction();
  EXPECT_EQ(dialogs->asked.last(), "Comment is too big!: less than the number of 2048-letters");
  // 2048 hiragana at two bytes each is exactly the 4096-byte memo limit. The 2049 used later come
  // to 4098 bytes and are refused.
  memo.setPlainText(QString(2048, QChar(0x3042)));  // 4,096 bytes
  NotificationCenter::defaultCenter().post("cal_addMemo", " ");
  EXPECT_EQ(dialogs->asked.last(), "Success! Convert To Memo and Save to the AddMemo folderr: addMemo000.txt");
  EXPECT_EQ(read(memos + "/addMemo000.txt").size(), 4096);
  memo.setPlainText(QString(2049, QChar(0x3042)));
  palm->addMemoAction();
  EXPECT_EQ(dialogs->asked.last(), "Document is too big!: less than the number of 4096-letters");
}

}  // namespace
