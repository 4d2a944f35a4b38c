// A module typed into the module drawer where the modules folder held none, with a name typed
// for it: the drawer's Save writes it under that name (a kill right after loses nothing), the
// end by SIGTERM saves it there, and a kill before any save leaves its copy in the recovery
// folder, offered at the next start. With no name typed it is saved as "untitled.vk.rtfd", a
// module the next start runs.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "child_app.h"
#include "diary/startup_files.h"
#include "editors/recovered_edits.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kWait = 60000;  // a deadline for a loaded machine, never a measure
const QString kModule = QStringLiteral("module newmod(x) { return(x + 41); }");


enum class Then { Save, Term, Kill };

struct Case {
  const char* name;
  Then then;
  const char* typedName = "newmod";  // "": none typed
  const char* file = "newmod.rtfd";   // where it is saved
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

template <typename T>
T* named(const char* name) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == QLatin1String(name)) return qobject_cast<T*>(widget);
  return nullptr;
}

bool copied() {
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
    if (pravella::plainTextOfRichTextFile(edit.path).contains(kModule)) return true;
  return false;
}

[[noreturn]] void typeNewModuleThen(Then then, const QString& typedName, const QString& file) {
  takeParentsHome();
  auto application = startEndingOnSignals();
  if (!QTest::qWaitFor([] { return named<QWidget>("ftpDrawer") != nullptr; }, kWait)) std::_Exit(4);
  pravella::NotificationCenter::defaultCenter().post("cal_openPreferencePanel");
  // Other drawers have fields of these names too.
  QWidget* drawer = named<QWidget>("prefDrawer");
  if (!drawer) std::_Exit(5);
  auto* view = drawer->findChild<QTextEdit*>("progView");
  auto* edit = drawer->findChild<QCheckBox*>("editSwitch");
  auto* name = drawer->findChild<QLineEdit*>("fileNameField");
  auto* save = drawer->findChild<QPushButton*>("saveAction");
  if (!view || !edit || !name || !save || !QTest::qWaitFor([view] { return view->isVisible(); }, kWait))
    std::_Exit(5);
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
  if (!edit->isChecked()) std::_Exit(6);
  typeInto(view, kModule);
  if (!typedName.isEmpty()) typeInto(name, typedName);
  if (view->toPlainText() != kModule || name->text() != typedName) {
    std::fprintf(stderr, "typed: %s / %s\n", qPrintable(view->toPlainText()), qPrintable(name->text()));
    std::_Exit(7);
  }
  switch (then) {
    case Then::Save:
      QTest::mouseClick(save, Qt::LeftButton);
      if (!pravella::plainTextOfRichTextFile(pravella::paths::modules() + "/" + file).contains(kModule))
        std::_Exit(8);
      ::raise(SIGKILL);
      std::_Exit(9);
    case Then::Kill:
      if (!QTest::qWaitFor(copied, 120000)) std::_Exit(8);
      ::raise(SIGKILL);
      std::_Exit(9);
    case Then::Term:
      endBy(std::move(application), SIGTERM);
  }
  std::_Exit(10);
}

class NewModule : public testing::TestWithParam<Case> {};

TEST_P(NewModule, IsSavedUnderTheTypedNameOrKeptAgainstTheKill) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Then then = GetParam().then;
  const QString file = QString::fromLatin1(GetParam().file);
  const QString typedName = QString::fromLatin1(GetParam().typedName);
  QDir().mkpath(today());
  const auto day = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  if (then == Then::Term)
    EXPECT_EXIT(typeNewModuleThen(then, typedName, file), testing::ExitedWithCode(0), "");
  else
    EXPECT_EXIT(typeNewModuleThen(then, typedName, file), testing::KilledBySignal(SIGKILL), "");
  forgetChildHome();
  EXPECT_TRUE(day.unchanged());
  const QStringList modules = QDir(pravella::paths::modules()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  if (then == Then::Kill) {
    EXPECT_EQ(modules, QStringList()) << modules.join(' ').toStdString();
    EXPECT_TRUE(copied()) << "the new module is in no file";
  } else {
    EXPECT_EQ(modules, QStringList{file}) << modules.join(' ').toStdString();
    EXPECT_TRUE(pravella::plainTextOfRichTextFile(pravella::paths::modules() + "/" + file).contains(kModule));
    // With no name typed it is named to run: the next start runs it.
    if (typedName.isEmpty()) {
      EXPECT_EQ(pravella::moduleFilesToRun(pravella::paths::modules()),
                QStringList{pravella::paths::modules() + "/" + file});
    }
    EXPECT_FALSE(copied()) << "a copy stays of a module that was saved";
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, NewModule,
                         testing::Values(Case{"SaveThenKill", Then::Save}, Case{"Term", Then::Term},
                                         Case{"Kill", Then::Kill},
                                         Case{"NoNameSaveThenKill", Then::Save, "", "untitled.vk.rtfd"},
                                         Case{"NoNameTerm", Then::Term, "", "untitled.vk.rtfd"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
