// The memo sheet's own text made a million lines tall by another program: the start shows
// its window without reading those lines first, as it does for such a document on the day.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextEdit>

#include "app_fixture.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/tall_document_read.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kLines = 1000000;

// A package's text as another program writes it: the user's line on top, then " q" lines.
void writeTallRtfd(const QString& package) {
  ASSERT_TRUE(QDir().mkpath(package));
  QFile file(package + "/TXT.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\nmy own line\\par\n";
  rtf.reserve(rtf.size() + kLines * 8);
  for (int i = 0; i < kLines; ++i) rtf += " q\\par\n";
  rtf += "}";
  file.write(rtf);
}

class TallScratchMemo : public App {
 protected:
  void SetUp() override {}
};

TEST_F(TallScratchMemo, TheStartDoesNotReadItBeforeItsWindow) {
  writeTallRtfd(sheetFile());
  const auto before = pravella::test::FolderSnapshot::of(sheetFile());
  App::SetUp();  // the real start, up to its window shown
  QTextEdit* sheet = calendar().memoSheet()->toggleMemoField();
  // Read before the window came, the sheet would hold every line by now.
  EXPECT_LT(sheet->document()->blockCount(), kLines)
      << "the start read the memo sheet's million lines on the GUI thread before its window";
  ASSERT_TRUE(pravella::test::becomesTrue([] { return pravella::asideReadsGoing() == 0; }, 120000));
  EXPECT_TRUE(before.unchanged());
}

}  // namespace
