// The finder's preview of files too big to show whole, clicked in its list: the click returns
// at once ("Reading …"), the first part follows with a word that it is a part, a big document
// shown so is never written back, and a picture that cannot be shown says why.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <utility>

#include "diary/diary_globals.h"
#include "editors/ui/tall_document_read.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "tools/finder/preview_head.h"
#include "tools/finder/ui/cal_finder.h"
#include "tools/finder/ui/finder_text_view.h"
#include "tools/finder/ui/fs_browser.h"

namespace {

using pravella::test::becomesTrue;
using pravella::test::home;

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Lines "line 1" ... up to about `bytes`.
QByteArray numberedLines(qint64 bytes) {
  QByteArray text;
  for (int i = 1; text.size() < bytes; ++i) text += "line " + QByteArray::number(i) + '\n';
  return text;
}

class FinderBigPreviews : public testing::Test {
 protected:
  void SetUp() override {
    pravella::DeskToolHost host;
    host.closeAllToggleView = [] {};
    host.setToggleStatus = [](int) { return 0; };
    host.toggleStatus = [] { return 0; };
    host.playSound = [](const char*) {};
    host.documentView = &memo;
    sheet = std::make_unique<CalFinder>(host);
    sheet->awakeFromNib();
    sheet->finderDrawer()->resize(700, 500);
    sheet->finderDrawer()->show();
  }
  void TearDown() override { QImageReader::setAllocationLimit(previousLimit); }

  // A real click on `name` in the browser's last column, showing `dir`.
  void clickOn(const QString& dir, const QString& name) {
    FSBrowser* browser = sheet->fsBrowser();
    ASSERT_TRUE(browser->setPath(dir));
    const int column = browser->columnCount() - 1;
    QListView* view = browser->columnView(column);
    const int row = browser->columnModel(column)->rowOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
  }
  QString shownText() const { return sheet->finderTextView()->toPlainText(); }
  // A first part is built into the preview in steps: all of it is in once no fill is going.
  bool partShown() const { return shownText().startsWith("Only the first part") && pravella::asideFillsGoing() == 0; }

  QTextEdit memo;
  std::unique_ptr<CalFinder> sheet;
  const int previousLimit = QImageReader::allocationLimit();
};

TEST_F(FinderBigPreviews, ABigTextOrDocumentShowsItsFirstPartReadAsideAndIsNeverWrittenBack) {
  const QString dir = home() + "/big";
  const QByteArray lines = numberedLines(3 << 20);
  writeFile(dir + "/big.txt", lines);
  QTextDocument doc;
  doc.setPlainText(QString::fromLatin1(numberedLines(1 << 20)));
  ASSERT_TRUE(pravella::writeRtfFile(dir + "/big.rtf", doc).ok);
  ASSERT_TRUE(pravella::writeRtfdFile(dir + "/big.rtfd", doc).ok);
  writeFile(dir + "/other.txt", "other");
  const auto before = pravella::test::FolderSnapshot::of(dir);

  for (const char* name : {"big.txt", "big.rtf", "big.rtfd"}) {
    SCOPED_TRACE(name);
    clickOn(dir, name);
    // The click did not read the file: the window answers while it is read.
    EXPECT_EQ(shownText(), QStringLiteral("Reading %1 …").arg(name));
    ASSERT_TRUE(becomesTrue([&] { return partShown(); }, 30000));
    const QString shown = shownText();
    EXPECT_TRUE(shown.startsWith("Only the first part is shown (")) << shown.left(120).toStdString();
    EXPECT_TRUE(shown.contains("line 1\nline 2\n"));
    // A part that ends at a line's end, far shorter than the file.
    EXPECT_LE(shown.size(), pravella::finder::kPreviewHeadChars + 200);
    EXPECT_TRUE(shown.endsWith('\n'));
    EXPECT_TRUE(sheet->finderTextView()->isReadOnly());
    // Typed into anyway, and another file clicked: nothing is written over the whole.
    sheet->finderTextView()->textCursor().insertText("typed");
    clickOn(dir, "other.txt");
    EXPECT_EQ(shownText(), "other");
  }
  EXPECT_TRUE(before.changedOnly({})) << before.changesSince().join(", ").toStdString();
}

// The first part is about 64 KB whatever ends the lines, cut at a line's end; a text with no
// line end is cut between characters, never inside one.
TEST_F(FinderBigPreviews, TheFirstPartIsAbout64KBWhateverEndsTheLines) {
  const QString dir = home() + "/ends";
  const struct {
    const char* name;
    QByteArray lineEnd;  // empty: one long line of three-byte characters
    qint64 bytes;
  } cases[] = {{"lf.txt", "\n", 700 << 10},
               {"crlf.txt", "\r\n", 700 << 10},
               {"cr.txt", "\r", 2 << 20},
               {"one-line.txt", "", 700 << 10}};
  QHash<QString, QByteArray> files;
  for (const auto& c : cases) {
    QByteArray bytes;
    if (c.lineEnd.isEmpty()) {
      while (bytes.size() < c.bytes) bytes += "\xe2\x82\xac";  // a euro sign
    } else {
      bytes = numberedLines(c.bytes);
      bytes.replace("\n", c.lineEnd);
    }
    files[c.name] = bytes;
    writeFile(dir + '/' + c.name, bytes);
  }
  const auto before = pravella::test::FolderSnapshot::of(dir);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clickOn(dir, c.name);
    ASSERT_TRUE(becomesTrue([&] { return partShown(); }, 30000));
    const QString shown = shownText();
    const QString total = QLocale::c().formattedDataSize(files[c.name].size(), 1, QLocale::DataSizeTraditionalFormat);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Only the first part is shown (64.0 kB of %1)").arg(total)))
        << shown.left(120).toStdString();
    const QString part = shown.mid(shown.indexOf("\n\n") + 2);
    QTextDocument whole;
    whole.setPlainText(QString::fromUtf8(files[c.name]));
    EXPECT_TRUE(whole.toPlainText().startsWith(part));
    EXPECT_FALSE(part.contains(QChar::ReplacementCharacter));
    // The part's bytes in the file: a "\r\n" is shown as one line end.
    const qint64 partBytes = part.toUtf8().size() + qMax(0, int(c.lineEnd.size()) - 1) * part.count(u'\n');
    EXPECT_GE(partBytes, (qint64{64} << 10) - 64);
    EXPECT_LE(partBytes, qint64{64} << 10);
    if (!c.lineEnd.isEmpty()) {
      EXPECT_TRUE(part.endsWith(u'\n'));
    }
  }
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
}

// A document shown whole but too long to parse at once: parsed aside and built in steps, read
// only until all is in; then it is the document, edited and written back as any.
TEST_F(FinderBigPreviews, AMidSizedDocumentIsBuiltAsideThenEditedAndWrittenBack) {
  const QString dir = home() + "/mid";
  QDir().mkpath(dir);
  QTextDocument doc;
  doc.setPlainText(QString::fromLatin1(numberedLines(200 << 10)));
  ASSERT_TRUE(pravella::writeRtfFile(dir + "/mid.rtf", doc).ok);
  writeFile(dir + "/other.txt", "other");
  const auto before = pravella::test::FolderSnapshot::of(dir);

  clickOn(dir, "mid.rtf");
  EXPECT_EQ(shownText(), QStringLiteral("Reading mid.rtf …"));
  EXPECT_TRUE(sheet->finderTextView()->isReadOnly());
  ASSERT_TRUE(becomesTrue([&] { return !sheet->finderTextView()->isReadOnly(); }, 30000));
  EXPECT_EQ(shownText(), doc.toPlainText());
  QTest::keyClicks(sheet->finderTextView(), "typed ");
  clickOn(dir, "other.txt");
  EXPECT_EQ(shownText(), "other");
  EXPECT_TRUE(before.changedOnly({"mid.rtf"})) << before.changesSince().join(", ").toStdString();
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(dir + "/mid.rtf").startsWith("typed line 1\n"));
}

// A text shown whole yet too long to lay out at once: read aside, built in steps, shown as the
// plain text view shows it (every kind of line end one line), never edited.
TEST_F(FinderBigPreviews, AMidSizedTextIsReadAsideAndShownWhole) {
  const QString dir = home() + "/midtext";
  const QByteArray lines = numberedLines(400 << 10);
  QByteArray crlf = numberedLines(100 << 10);
  crlf.replace("\n", "\r\n");
  crlf += "a lone\rreturn\ttab\n";
  writeFile(dir + "/mid.txt", lines);
  writeFile(dir + "/crlf.txt", crlf);
  writeFile(dir + "/other.txt", "other");
  const auto before = pravella::test::FolderSnapshot::of(dir);

  for (const auto& [name, bytes] : {std::pair{"mid.txt", lines}, std::pair{"crlf.txt", crlf}}) {
    SCOPED_TRACE(name);
    clickOn(dir, name);
    EXPECT_EQ(shownText(), QStringLiteral("Reading %1 …").arg(name));
    QTextDocument plain;
    plain.setPlainText(QString::fromLatin1(bytes));
    ASSERT_TRUE(becomesTrue([&] { return shownText() == plain.toPlainText(); }, 30000));
    EXPECT_TRUE(sheet->finderTextView()->isReadOnly());
    EXPECT_EQ(sheet->finderTextView()->textCursor().position(), 0);
    clickOn(dir, "other.txt");
    EXPECT_EQ(shownText(), "other");
  }
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
}

TEST_F(FinderBigPreviews, APictureThatCannotBeShownSaysWhy) {
  const QString dir = home() + "/pictures";
  QDir().mkpath(dir);
  QImage image(800, 400, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(dir + "/wide.bmp", "BMP"));
  ASSERT_TRUE(image.save(dir + "/wide.png", "PNG"));
  QFile png(dir + "/wide.png");
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  writeFile(dir + "/cut.png", png.readAll().left(400));
  // The decoders' memory limit, lowered so that a small picture stands for a huge one.
  QImageReader::setAllocationLimit(1);

  const struct {
    const char* name;
    const char* said;  // empty: the picture is shown, scaled as it was decoded
  } cases[] = {{"wide.bmp", "wide.bmp: too big: 800 x 400"}, {"cut.png", "cut.png: cut short"}, {"wide.png", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clickOn(dir, c.name);
    ASSERT_EQ(sheet->dispStatus(), CalFinder::kDispPicture);
    QLabel* view = sheet->pictView();
    ASSERT_TRUE(becomesTrue([&] { return !view->text().startsWith("Reading") || !view->pixmap().isNull(); }, 30000));
    EXPECT_EQ(view->text(), QString::fromUtf8(c.said));
    EXPECT_EQ(view->pixmap().isNull(), *c.said != 0);
    if (!view->pixmap().isNull()) {
      EXPECT_LE(view->pixmap().width(), sheet->previewArea()->width());
    }
  }
}

}  // namespace
