// What the application empties or removes of its own never reaches through a symbolic link:
// a work folder vkData that is a link to another folder, a link inside it, a generation of the
// preferences' copies that is a link, or a module that is one. A start (and the module drawer's
// Delete) takes the link at most; the folder it leads to, outside the home, stays whole.

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "app_fixture.h"
#include "support/console_capture.h"
#include "support/folder_snapshot.h"

namespace {

using namespace app_test;

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

void link(const QString& target, const QString& at) {
  QDir().mkpath(QFileInfo(at).absolutePath());
  ASSERT_TRUE(QFile::link(target, at)) << s(at);
}

QString diary() { return pravella::paths::diary(); }

// The places a link stands before the start, each leading to a folder of its own outside the
// home; what the start does with the link itself.
struct Place {
  const char* name;
  QString (*at)();
  bool linkStays;  // left as it is, or taken as a link
};

const Place kPlaces[] = {
    {"TheWorkFolder", [] { return diary() + "/vkData"; }, true},
    {"InsideTheWorkFolder", [] { return diary() + "/vkData/elsewhere"; }, false},
    {"TheOldestPreferencesCopy", [] { return diary() + "/PrefBackup/Preferences.007"; }, false},
    // Not a copy it began: it stays, and no copy is made through it.
    {"AnUnfinishedPreferencesCopy", [] { return diary() + "/PrefBackup/Preferences.000"; }, true},
};

class StartWithALink : public App, public testing::WithParamInterface<Place> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outside.isValid());
    writeFile(outside.path() + "/kept.txt", "kept");
    writeFile(outside.path() + "/inner/deeper.txt", "deeper");
    // Another start put work files in the real folder; the preferences were copied before.
    if (QString(GetParam().name) != "TheWorkFolder") writeFile(diary() + "/vkData/work.dat", "work");
    writeFile(pravella::paths::preferences() + "/old.dat", "old");
    link(outside.path(), GetParam().at());
    before =
        std::make_unique<pravella::test::FolderSnapshot>(pravella::test::FolderSnapshot::of(outside.path()));
    App::SetUp();
  }

  QTemporaryDir outside;
  std::unique_ptr<pravella::test::FolderSnapshot> before;
};

TEST_P(StartWithALink, LeavesWhatTheLinkLeadsToWhole) {
  waitLaunched();
  EXPECT_TRUE(before->unchanged());
  const QFileInfo at(GetParam().at());
  EXPECT_EQ(at.isSymLink(), GetParam().linkStays) << s(at.filePath());
  // The work files of the real folder go as before.
  EXPECT_FALSE(QFileInfo::exists(diary() + "/vkData/work.dat"));
}

INSTANTIATE_TEST_SUITE_P(Places, StartWithALink, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Place>& info) {
                           return std::string(info.param.name);
                         });

// A module that is a link to a package elsewhere, deleted in the module drawer: the link goes,
// the package stays.
class DeleteLinkedModule : public App {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outside.isValid());
    QTextDocument doc;
    doc.setPlainText("module shared(x) { return(x); }");
    ASSERT_TRUE(pravella::writeRtfdFile(outside.path() + "/shared.rtfd", doc).ok);
    link(outside.path() + "/shared.rtfd", pravella::paths::modules() + "/shared.rtfd");
    App::SetUp();
  }
  QTemporaryDir outside;
};

TEST_F(DeleteLinkedModule, TakesTheLinkAndLeavesThePackage) {
  waitLaunched();
  const auto elsewhere = pravella::test::FolderSnapshot::of(outside.path());
  const auto home = pravella::test::FolderSnapshot::of(pravella::test::home());
  clickMenuItem(menuEntry({"&Tools", "&Modules"}));
  QWidget* drawer = window().findChild<QWidget*>("prefDrawer");
  ASSERT_NE(drawer, nullptr);
  auto* list = drawer->findChild<QListWidget*>("listView");
  ASSERT_TRUE(pravella::test::becomesTrue([list] { return list && list->count() == 1; }));
  auto* remove = drawer->findChild<QPushButton*>("deleteAction");
  ASSERT_NE(remove, nullptr);
  watchdog->answer("Delete");
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(watchdog->answered().size(), 1);
  EXPECT_FALSE(QFileInfo(pravella::paths::modules() + "/shared.rtfd").isSymLink());
  EXPECT_TRUE(elsewhere.unchanged());
  const QString module =
      QDir(pravella::test::home()).relativeFilePath(pravella::paths::modules() + "/shared.rtfd");
  EXPECT_TRUE(home.changedOnly({module, ".cache"})) << s(home.changesSince({module, ".cache"}).join(", "));
}

// An own folder that is itself a link to a folder of the user's, holding what the application
// would rotate or tidy in a folder of its own: before, a start rotated the preferences' copies
// through the link (the oldest lost) and removed a dead process's staging folder and a lone
// note from the linked recovery folder. Now the start changes nothing there and says why, once.
struct LinkedFolder {
  const char* name;
  QString (*at)();
  std::vector<std::pair<const char*, QByteArray>> files;  // what the folder holds
  const char* said;  // the console's line about it
};

void PrintTo(const LinkedFolder& folder, std::ostream* out) { *out << folder.name; }

std::vector<std::pair<const char*, QByteArray>> generations() {
  std::vector<std::pair<const char*, QByteArray>> files{{"top.txt", "top\n"}};
  static const char* names[] = {"Preferences.001/my.txt", "Preferences.002/my.txt", "Preferences.003/my.txt",
                                "Preferences.004/my.txt", "Preferences.005/my.txt", "Preferences.006/my.txt",
                                "Preferences.007/my.txt"};
  for (int i = 0; i < 7; ++i) files.emplace_back(names[i], QByteArray("mine ") + QByteArray::number(i + 1));
  return files;
}

const LinkedFolder kLinkedFolders[] = {
    {"ThePreferencesCopies", [] { return diary() + "/PrefBackup"; }, generations(),
     "is a link to another folder, so no copy of the preferences was made"},
    {"TheRecoveryFolder", [] { return pravella::paths::recovered(); },
     {{".writing-99999/x.rtf", "mine\n"},
      {".lonely (recovered 2026-01-01 00.00.00).rtf.from", "note\n"},
      {"plain.txt", "keep\n"}},
     "is a link to another folder: nothing in it is removed"},
};

class StartWithALinkedOwnFolder : public App, public testing::WithParamInterface<LinkedFolder> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outside.isValid());
    for (const auto& [name, bytes] : GetParam().files) writeFile(outside.path() + '/' + name, bytes);
    link(outside.path(), GetParam().at());
    before =
        std::make_unique<pravella::test::FolderSnapshot>(pravella::test::FolderSnapshot::of(outside.path()));
    App::SetUp();
  }

  pravella::test::ConsoleCapture console;
  QTemporaryDir outside;
  std::unique_ptr<pravella::test::FolderSnapshot> before;
};

TEST_P(StartWithALinkedOwnFolder, ChangesNothingThereAndSaysWhyOnce) {
  waitLaunched();
  EXPECT_TRUE(before->unchanged());
  EXPECT_TRUE(QFileInfo(GetParam().at()).isSymLink());
  const QString said = QString::fromStdString(console.text());
  EXPECT_EQ(said.count(QString::fromUtf8(GetParam().said)), 1) << s(said);
}

INSTANTIATE_TEST_SUITE_P(Folders, StartWithALinkedOwnFolder, testing::ValuesIn(kLinkedFolders),
                         [](const testing::TestParamInfo<LinkedFolder>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
