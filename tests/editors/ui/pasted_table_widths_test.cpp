// A table pasted into the memo whose columns were automatic or a share of the table keeps
// those widths through the memo's Ctrl-S and when the memo is opened again, saved as a package
// and as a single .rtf file: it still follows the window's width.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextTable>

#include "diary/ui/day_documents_fixture.h"
#include "support/table_description.h"

namespace {

using namespace day_documents_test;

// The memo's first table: its width, each column's, and the span of its first cell.
std::string tableWidths(const QTextDocument* doc) {
  QTextTable* table = pravella::test::firstTable(*doc);
  if (!table) return "no table";
  return pravella::test::tableWidths(*doc) + " | first cell spans " +
         std::to_string(table->cellAt(0, 0).columnSpan());
}

class PastedTableWidths : public DayDocuments {
 protected:
  void pasteSaveAndOpenAgain(const char* name) {
    QTextDocument before;
    before.setPlainText(QStringLiteral("before"));
    const QString path = day() + "/" + name;
    ASSERT_TRUE(QDir().mkpath(day()));
    ASSERT_TRUE(
        (path.endsWith(".rtf") ? pravella::writeRtfFile(path, before) : pravella::writeRtfdFile(path, before))
            .ok);
    writeRtfd(day() + "/other.rtfd", "other");
    // A plain RTF memo is saved into a package of its name, unless a document of that name is
    // there: then it is written back in place as RTF.
    if (path.endsWith(".rtf")) writeRtfd(path + "d", "package");
    start();
    const auto open = [this](const char* file) {
      clickRow(static_cast<int>(calendar->diaryFiles().indexOf(file)));
      return calendar->nowDisplayedDocument() == day() + "/" + file;
    };
    ASSERT_TRUE(open(name));
    ASSERT_EQ(memo()->toPlainText(), "before");

    auto* pasted = new QMimeData;
    pasted->setHtml(
        "<table border=1 width=100%><tr><td colspan=2>wide</td><td>c</td></tr>"
        "<tr><td width=30%>x</td><td>y</td><td width=72>z</td></tr></table>");
    pasted->setText("wide c x y z");
    QGuiApplication::clipboard()->setMimeData(pasted);
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo(), Qt::Key_Return);
    QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
    const std::string expected = "table 100% | 30% auto 72pt | first cell spans 2";
    ASSERT_EQ(tableWidths(memo()->document()), expected);

    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    QTextDocument saved;
    ASSERT_TRUE(pravella::readRichTextFile(path, saved));
    EXPECT_EQ(tableWidths(&saved), expected);

    ASSERT_TRUE(open("other.rtfd"));
    ASSERT_EQ(memo()->toPlainText(), "other");
    ASSERT_TRUE(open(name));
    EXPECT_EQ(tableWidths(memo()->document()), expected);
  }
};

TEST_F(PastedTableWidths, KeptByThePackage) { pasteSaveAndOpenAgain("table.rtfd"); }

TEST_F(PastedTableWidths, KeptByTheSingleFile) { pasteSaveAndOpenAgain("table.rtf"); }

}  // namespace
