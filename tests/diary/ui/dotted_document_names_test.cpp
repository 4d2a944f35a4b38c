// Documents whose names hold full stops ("B.001", what Move Marked makes of a taken name,
// "notes.v2", "a.b.c", "trailing.") or begin with a blank: a plain RTF document shown in the
// memo and saved with Ctrl+S is saved as the package of its whole name beside it, whether it was
// opened from the day list, renamed by the name field or moved by the finder to a day that
// holds its name; no other document, and no package of a shorter name, is touched.

#include <QCheckBox>
#include <QPushButton>
#include <ostream>
#include <vector>

#include "shared_documents_fixture.h"
#include "support/folder_panel.h"
#include "support/folder_snapshot.h"

namespace {

using namespace day_documents_test;
using pravella::test::FolderSnapshot;

enum class Way { Opened, RenamedByTheField, MovedToATakenName };

struct NameCase {
  const char* label;
  const char* stem;       // the document's name without ".rtf"
  const char* neighbour;  // another document of the day, named as the name cut short
};

const NameCase kNames[] = {
    {"Numbered", "B.001", "B.rtf"},
    {"Versioned", "notes.v2", "notes.rtf"},
    {"ThreeParts", "a.b.c", "a.b.rtf"},
    {"TrailingStop", "trailing.", "trailing.rtf"},
    {"LeadingBlank", " lead", "lead.rtf"},
    // Its name without extension is the other document's whole name.
    {"NamedAsAnotherFile", "X.rtf", "X.rtf"},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

const char* nameOf(Way w) {
  switch (w) {
    case Way::Opened:
      return "Opened";
    case Way::RenamedByTheField:
      return "RenamedByTheField";
    case Way::MovedToATakenName:
      return "MovedToATakenName";
  }
  return "";
}

void PrintTo(Way w, std::ostream* os) { *os << nameOf(w); }

class DottedDocumentNames : public SharedDocuments,
                            public testing::WithParamInterface<std::tuple<NameCase, Way>> {
 protected:
  const NameCase& names() const { return std::get<0>(GetParam()); }
  Way way() const { return std::get<1>(GetParam()); }
  QString stem() const { return QString::fromUtf8(names().stem); }
  QString documents() { return QFileInfo(pravella::paths::diary()).absolutePath(); }

  static void writeRtf(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTextDocument doc;
    doc.setPlainText(text);
    ASSERT_TRUE(pravella::writeRtfFile(path, doc).ok) << s(path);
  }
  void pressSave() {
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), 2000);
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  }
  void typeIntoTheMemo(const QString& text) {
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), 2000);
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo(), text);
  }
};

TEST_P(DottedDocumentNames, TheSaveGoesIntoThePackageOfTheWholeName) {
  const QString neighbour = QString::fromUtf8(names().neighbour);
  // Where the document is when the user types into it.
  QString folder = day();
  QString name = stem();
  switch (way()) {
    case Way::Opened:
      writeRtf(day() + "/" + stem() + ".rtf", "first");
      writeRtf(day() + "/" + neighbour, "neighbour");
      open();
      showInMemo(stem() + ".rtf");
      break;
    case Way::RenamedByTheField: {
      writeRtf(day() + "/A.rtf", "first");
      writeRtf(day() + "/" + neighbour, "neighbour");
      open();
      showInMemo("A.rtf");
      const FolderSnapshot beforeRename = FolderSnapshot::of(day());
      QLineEdit* field = nameField();
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, stem());
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_TRUE(beforeRename.changedOnly({"A.rtf", stem() + ".rtf"}));
      ASSERT_TRUE(QFileInfo(day() + "/" + stem() + ".rtf").isFile());
      EXPECT_FALSE(QFileInfo::exists(day() + "/A.rtf"));
      break;
    }
    case Way::MovedToATakenName: {
      // The other day holds a document of its name: the finder moves it in as "name.001.rtf".
      writeRtf(day() + "/" + stem() + ".rtf", "first");
      writeRtf(day(29) + "/" + stem() + ".rtf", "taken");
      writeRtf(day(29) + "/" + neighbour, "neighbour");
      open();
      showInMemo(stem() + ".rtf");
      clickInFinder(day(), stem() + ".rtf");
      QTest::mouseClick(finder->markSwitch(), Qt::LeftButton);
      ASSERT_TRUE(finder->markSwitch()->isChecked());
      pravella::test::chooseFolderInPanels(watchdog, day(29));
      QTest::mouseClick(finderButton("Move Marked"), Qt::LeftButton);
      EXPECT_EQ(watchdog.pending(), 0u);
      folder = day(29);
      name = stem() + ".001";
      ASSERT_TRUE(QFileInfo(folder + "/" + name + ".rtf").isFile());
      break;
    }
  }
  EXPECT_EQ(calendar->nowDisplayedDocument(), folder + "/" + name + ".rtf");
  EXPECT_EQ(nameField()->text(), name);

  const FolderSnapshot before = FolderSnapshot::of(documents());
  typeIntoTheMemo("edit ");
  ASSERT_TRUE(window->isWindowModified());
  pressSave();
  EXPECT_FALSE(window->isWindowModified());
  const QString package = folder + "/" + name + ".rtfd";
  EXPECT_TRUE(before.changedOnly({QDir(documents()).relativeFilePath(package)}));
  EXPECT_EQ(textOf(package), "edit first");
  EXPECT_EQ(textOf(folder + "/" + name + ".rtf"), "first");
  EXPECT_EQ(textOf(folder + "/" + neighbour), "neighbour");
  EXPECT_EQ(calendar->nowDisplayedDocument(), package);
  EXPECT_EQ(nameField()->text(), name);
  EXPECT_TRUE(alerts.isEmpty()) << s(alerts.join(", "));

  // Saved again, it stays one document.
  typeIntoTheMemo("more ");
  pressSave();
  EXPECT_TRUE(before.changedOnly({QDir(documents()).relativeFilePath(package)}));
  EXPECT_EQ(textOf(package), "more edit first");
}

// Every name by every way, but for the name field given "X.rtf": a typed ".rtf" names the kind
// there, so that rename asks for the other document's name, and is refused.
std::vector<std::tuple<NameCase, Way>> namesAndWays() {
  std::vector<std::tuple<NameCase, Way>> all;
  for (const NameCase& n : kNames)
    for (Way w : {Way::Opened, Way::RenamedByTheField, Way::MovedToATakenName})
      if (!(w == Way::RenamedByTheField && QString::fromUtf8(n.stem).endsWith(".rtf")))
        all.emplace_back(n, w);
  return all;
}

INSTANTIATE_TEST_SUITE_P(NamesAndWays, DottedDocumentNames, testing::ValuesIn(namesAndWays()),
                         [](const testing::TestParamInfo<std::tuple<NameCase, Way>>& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  nameOf(std::get<1>(info.param));
                         });

}  // namespace
