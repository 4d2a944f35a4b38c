// What the application empties or removes of its own never reaches through a symbolic link:
// a work folder vkData that is a link to another folder, a link inside it, a generation of the
// preferences' copies that is a link, or a module that is one. A start (and the module drawer's
// Delete) takes the link at most; the folder it leads to, outside the home, stays whole.

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "app_fixture.h"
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

}  // namespace
