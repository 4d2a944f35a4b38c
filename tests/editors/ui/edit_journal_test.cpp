// The copy a view keeps of its unsaved edits: written once typing pauses, never over the
// view's own file, not again while the text stays as it was, gone when a save covers it (a
// copy being written is called off, never waited for), secured at once as plain text, one for
// each view of a document, and never made by a program's output alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "editors/edit_journal.h"
#include "editors/recovered_edits.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "platform/save_steps.h"
#include "support/documents_handed_over.h"
#include "support/folder_snapshot.h"
#include "support/test_files.h"
#include "support/test_home.h"
#include "support/wait_for.h"

namespace {

using pravella::EditJournal;
using pravella::test::becomesTrue;

std::string s(const QString& q) { return q.toStdString(); }

// A view of `document` (its file written first) that counts as edited once typed into.
struct View {
  QTextEdit edit;
  bool edited = false;
  std::unique_ptr<EditJournal> journal;
  explicit View(const QString& document) {
    if (document.endsWith(".rtf"))
      pravella::writeRtfFile(document, *edit.document());
    else
      pravella::writeRtfdFile(document, *edit.document());
    edit.show();
    QObject::connect(&edit, &QTextEdit::textChanged, [this] { edited = true; });
    journal = std::make_unique<EditJournal>(
        edit.document(), EditJournal::Source{[this] { return edited; }, [document] { return document; }},
        nullptr);
  }
  void type(const QString& text) {
    edit.setFocus();
    QTest::keyClicks(&edit, text);
  }
};

// The texts the recovery folder holds (hidden entries too: no temporary may stay behind).
std::string kept() {
  QStringList texts;
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
    texts << edit.intended + ": " + pravella::plainTextOfRichTextFile(edit.path);
  texts.sort();
  return s(texts.join(" | "));
}
QStringList entries() {
  return QDir(pravella::paths::recovered()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The copies' writer threads held at their first folder sync, before the copy takes its name,
// until let go: a copy surely under way. The GUI thread's own writes go through.
class HeldCopies {
 public:
  HeldCopies() {
    held_ = 0;
    letGo_ = false;
    pravella::save_steps::setFolderSyncHook(hold);
  }
  ~HeldCopies() {
    letGo();
    pravella::save_steps::setFolderSyncHook(nullptr);
  }
  static bool writerHeld() { return held_.load() > 0; }
  static void letGo() {
    letGo_ = true;
    // The threads it held end (they put nothing in place when called off).
    EXPECT_TRUE(becomesTrue([] { return !EditJournal::writesGoing(); }, 60000));
  }

 private:
  static int hold(const QString& folder) {
    if (!folder.contains("/.writing-") || QThread::currentThread() == qApp->thread()) return 0;
    ++held_;
    while (!letGo_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --held_;
    return 0;
  }
  static inline std::atomic<int> held_{0};
  static inline std::atomic<bool> letGo_{false};
};

// A copy's writer thread held in the write of the copy itself (its note has its name, the file of
// the text has just been made, empty) until let go; from then on, how many bytes of the text
// reach that file before it is flushed.
class HeldInTheWrite {
 public:
  HeldInTheWrite() {
    held_ = false;
    letGo_ = false;
    written_ = -1;
    pravella::save_steps::setHook(step);
  }
  ~HeldInTheWrite() {
    letGo();
    pravella::save_steps::setHook(nullptr);
  }
  static bool writerHeld() { return held_.load(); }
  static void letGo() {
    letGo_ = true;
    EXPECT_TRUE(becomesTrue([] { return !EditJournal::writesGoing(); }, 60000));
  }
  // The most the text's file held at any later step; -1 when it was never seen again.
  static qint64 writtenAfterwards() { return written_.load(); }

 private:
  // The files being written in the staging folder (and in a package's temporary folder there);
  // `noted`: only once the copy's note has its name (the call-off takes the note away).
  static QList<QFileInfo> beingWritten(bool noted) {
    QList<QFileInfo> files;
    for (const QFileInfo& staging : QDir(pravella::paths::recovered())
                                        .entryInfoList({".writing-*"}, QDir::Dirs | QDir::Hidden)) {
      if (noted && QDir(staging.filePath()).entryList({"*.from"}, QDir::Files | QDir::Hidden).isEmpty())
        continue;
      QDirIterator it(staging.filePath(), {".saving-*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) files << QFileInfo(it.next());
    }
    return files;
  }
  static void step() {
    if (QThread::currentThread() == qApp->thread()) return;
    if (held_.load()) {
      for (const QFileInfo& file : beingWritten(false)) written_ = std::max(written_.load(), file.size());
      return;
    }
    if (beingWritten(true).isEmpty()) return;
    held_ = true;
    while (!letGo_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  static inline std::atomic<bool> held_{false};
  static inline std::atomic<bool> letGo_{false};
  static inline std::atomic<qint64> written_{-1};
};

class Journal : public testing::Test {
 protected:
  const QString folder = pravella::test::home() + "/day";
  const QString document = folder + "/Shopping.rtfd";
  void SetUp() override { QDir().mkpath(folder); }
};

TEST_F(Journal, KeepsTheEditOnceTypingPausesAndASaveTakesItAway) {
  View view(document);
  const auto day = pravella::test::FolderSnapshot::of(folder);
  view.type("milk");
  ASSERT_TRUE(becomesTrue([] { return !kept().empty(); }, 20000));
  EXPECT_EQ(kept(), s(document + ": milk"));
  EXPECT_TRUE(day.unchanged());  // the document itself is never touched
  view.journal->covered();
  // The writer that put the copy in place drops its staging folder a moment later.
  EXPECT_TRUE(becomesTrue([] { return entries().isEmpty(); }, 20000)) << s(entries().join(", "));
}

TEST_F(Journal, TheNextCopyReplacesTheLastAndNothingIsWrittenWhileTheTextStays) {
  View view(document);
  view.type("milk");
  view.journal->keepNow();
  const QString copy = view.journal->copy();
  ASSERT_FALSE(copy.isEmpty());
  const auto before = pravella::test::FolderSnapshot::of(pravella::paths::recovered());
  view.journal->keepNow();
  EXPECT_EQ(view.journal->copy(), copy);
  EXPECT_TRUE(before.unchanged());
  view.type(" eggs");
  view.journal->keepNow();
  EXPECT_EQ(view.journal->copy(), copy);  // replaced whole, in place
  EXPECT_EQ(kept(), s(document + ": milk eggs"));
}

// A save covers the text while its copy is being written, a short rich copy or a long plain
// one: the save does not wait for it, nothing of it is offered, and it puts nothing in place
// once it ends.
class JournalCalledOff : public Journal, public testing::WithParamInterface<int> {};

TEST_P(JournalCalledOff, ASaveDoesNotWaitForTheCopyAndNothingOfItStays) {
  View view(document);
  view.edit.setPlainText(QString("a line of the memo\n").repeated(GetParam()));
  HeldCopies hold;
  view.journal->keepNow();
  ASSERT_TRUE(becomesTrue([] { return HeldCopies::writerHeld(); }, 60000));
  view.journal->covered();
  // Returned while the copy's thread is still held.
  EXPECT_TRUE(HeldCopies::writerHeld());
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
  HeldCopies::letGo();
  EXPECT_TRUE(entries().isEmpty()) << s(entries().join(", "));
  EXPECT_TRUE(view.journal->copy().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Copies, JournalCalledOff,
                         testing::Values(20, EditJournal::kMostClonedParagraphs + 1000, EditJournal::kLongestRichCopy / 10),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 20                                      ? "ShortRich"
                                              : info.param == EditJournal::kLongestRichCopy / 10 ? "LongPlain"
                                                                                                  : "ManyParagraphs");
                         });

// A save covers the text while the copy's own file is being written, for each kind of copy: a
// short rich text as a plain RTF file or as a package, one of many paragraphs, a long plain
// one. From the call-off on, not a byte more of the text is written (a long copy would go on
// for nothing, its thread holding the processor), and nothing of it stays.
struct StoppedCopy {
  const char* name;
  const char* document;
  int lines;
};

class JournalStopsTheWrite : public Journal, public testing::WithParamInterface<StoppedCopy> {};

TEST_P(JournalStopsTheWrite, OnceCalledOffTheCopyWritesNothingMore) {
  View view(folder + "/" + GetParam().document);
  view.edit.setPlainText(QString("a line of the memo\n").repeated(GetParam().lines));
  HeldInTheWrite hold;
  view.journal->keepNow();
  ASSERT_TRUE(becomesTrue([] { return HeldInTheWrite::writerHeld(); }, 60000));
  view.journal->covered();
  HeldInTheWrite::letGo();
  EXPECT_LE(HeldInTheWrite::writtenAfterwards(), 0);
  EXPECT_TRUE(entries().isEmpty()) << s(entries().join(", "));
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Copies, JournalStopsTheWrite,
    testing::Values(StoppedCopy{"RichFile", "Shopping.rtf", 20}, StoppedCopy{"RichPackage", "Shopping.rtfd", 20},
                    StoppedCopy{"ManyParagraphsFile", "Shopping.rtf", EditJournal::kMostClonedParagraphs + 1000},
                    StoppedCopy{"LongPlain", "Shopping.rtf", EditJournal::kLongestRichCopy / 10}),
    [](const testing::TestParamInfo<StoppedCopy>& info) { return std::string(info.param.name); });

// A text of more paragraphs than are cloned on the window's thread, but not long: in one format
// throughout, its copy keeps that format and every character; in several, every character and
// every format (both taken as their characters and formats).
TEST_F(Journal, ATextOfManyParagraphsKeepsEveryCharacterAndItsFormats) {
  for (const bool oneFormat : {true, false}) {
    SCOPED_TRACE(oneFormat ? "one format" : "two formats");
    View view(document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor at(view.edit.document());
    at.insertText(QString("a line\n").repeated(EditJournal::kMostClonedParagraphs + 100), bold);
    if (!oneFormat) at.insertText("plain", QTextCharFormat());
    view.journal->keepNow();
    const QString copy = view.journal->copy();
    QTextDocument read;
    ASSERT_TRUE(pravella::readRichTextFile(copy, read)) << s(copy);
    EXPECT_TRUE(read.toPlainText() == view.edit.toPlainText()) << read.characterCount() << " characters";
    EXPECT_EQ(read.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(read.lastBlock().previous().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    if (!oneFormat) {
      EXPECT_NE(read.lastBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    }
    view.journal->covered();
  }
}

// A text of more paragraphs than are cloned on the window's thread, in many formats (fonts,
// sizes, colours, bold, italic, a link; paragraphs centred, right, indented, spaced; empty ones
// in formats of their own), copied at the pause after typing: taken as its characters and the
// runs of their formats (no clone of its paragraphs goes to the writer's thread), its copy is
// the file the view's text itself makes, every character and format in it.
TEST_F(Journal, ATextOfManyParagraphsInManyFormatsIsCopiedWholeWithoutAClone) {
  View view(document);
  QTextCharFormat plain, bold, courier, italicRed, linked, empty;
  bold.setFontWeight(QFont::Bold);
  courier.setFontFamilies({"Courier"});
  courier.setFontPointSize(9);
  italicRed.setFontItalic(true);
  italicRed.setForeground(QColor(200, 10, 10));
  linked.setAnchor(true);
  linked.setAnchorHref("https://example.org/");
  empty.setFontPointSize(30);
  QTextBlockFormat left, centred, right, indented;
  centred.setAlignment(Qt::AlignHCenter);
  right.setAlignment(Qt::AlignRight);
  indented.setLeftMargin(36);
  indented.setTopMargin(4);
  const QTextBlockFormat paragraphs[] = {left, centred, right, indented, left};
  const int count = EditJournal::kMostClonedParagraphs + 100;
  QTextCursor at(view.edit.document());
  at.beginEditBlock();
  for (int i = 0; i < count; ++i) {
    if (i) at.insertBlock(paragraphs[i % 5], i % 9 == 4 ? empty : plain);
    if (i % 9 == 4) continue;
    at.insertText(QString::number(i), i % 2 ? courier : plain);
    if (i % 3 == 0) at.insertText(" bold", bold);
    if (i % 7 == 0) at.insertText(" red", italicRed);
    if (i % 11 == 0) at.insertText(" link", linked);
  }
  at.endEditBlock();
  ASSERT_LE(view.edit.document()->characterCount(), EditJournal::kLongestRichCopy);
  pravella::test::DocumentsHandedOver clones(count);
  view.edit.moveCursor(QTextCursor::End);
  view.type(" typed");
  ASSERT_TRUE(becomesTrue([&view] { return !view.journal->copy().isEmpty(); }, 20000));
  const QString copy = view.journal->copy();
  QFile text(copy + "/" + pravella::kRtfdTextName);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << s(copy);
  const QByteArray written = text.readAll();
  using pravella::rtf::AttachmentMode;
  const QByteArray own = pravella::rtf::write(*view.edit.document(), AttachmentMode::Separate).rtf;
  EXPECT_TRUE(written == own) << written.size() << " bytes written of " << own.size();
  QTextDocument read;
  ASSERT_TRUE(pravella::readRichTextFile(copy, read));
  EXPECT_TRUE(read.toPlainText() == view.edit.toPlainText()) << read.characterCount() << " characters";
  EXPECT_EQ(clones.count, 0);
  view.journal->covered();
}

// A text of more paragraphs than are cloned on the window's thread holding a bulleted list with
// a numbered one nested in it, a table of merged cells and a picture, copied at the pause after
// typing: no clone of its paragraphs goes to the writer's thread, and its copy is the package
// the view's text itself makes (the text and the picture's file beside it, to the byte).
TEST_F(Journal, ATextOfManyParagraphsWithListsATableAndAPictureIsCopiedWholeWithoutAClone) {
  View view(document);
  QTextDocument& doc = *view.edit.document();
  const int count = EditJournal::kMostClonedParagraphs + 100;
  QTextCursor at(&doc);
  at.insertText(QString("line\n").repeated(count - 1) + "end");
  QTextList* bullets = QTextCursor(doc.findBlockByNumber(10)).createList(QTextListFormat::ListDisc);
  for (int i = 11; i < 20; ++i) bullets->add(doc.findBlockByNumber(i));
  QTextListFormat numbered;
  numbered.setStyle(QTextListFormat::ListDecimal);
  numbered.setIndent(2);
  QTextList* nested = QTextCursor(doc.findBlockByNumber(13)).createList(numbered);
  nested->add(doc.findBlockByNumber(14));
  QTextTable* table = QTextCursor(doc.findBlockByNumber(30)).insertTable(2, 3);
  table->mergeCells(0, 0, 1, 2);
  table->cellAt(1, 2).firstCursorPosition().insertText("cell");
  QImage picture(5, 3, QImage::Format_RGB32);
  picture.fill(Qt::magenta);
  doc.addResource(QTextDocument::ImageResource, QUrl("magenta.png"), picture);
  QTextImageFormat image;
  image.setName("magenta.png");
  QTextCursor(doc.findBlockByNumber(50)).insertImage(image);
  ASSERT_LE(doc.characterCount(), EditJournal::kLongestRichCopy);
  pravella::test::DocumentsHandedOver clones(count);
  view.edit.moveCursor(QTextCursor::End);
  view.type(" typed");
  ASSERT_TRUE(becomesTrue([&view] { return !view.journal->copy().isEmpty(); }, 20000));
  const QString copy = view.journal->copy();
  using pravella::rtf::AttachmentMode;
  const pravella::rtf::WriteOutput own = pravella::rtf::write(doc, AttachmentMode::Separate);
  const QByteArray written = pravella::test::fileBytes(copy + "/" + pravella::kRtfdTextName);
  EXPECT_TRUE(written == own.rtf) << written.size() << " bytes written of " << own.rtf.size();
  ASSERT_EQ(own.attachments.size(), 1u);
  EXPECT_TRUE(pravella::test::fileBytes(copy + "/" + own.attachments.front().fileName) == own.attachments.front().data);
  EXPECT_EQ(clones.count, 0);
  view.journal->covered();
}

// The end secures the text while an older copy is being written: it does not wait, the copy
// there holds all that was typed, and the older one never takes its place.
TEST_F(Journal, SecuringCallsOffTheCopyUnderWayAndHoldsEverything) {
  View view(document);
  view.type("milk");
  view.journal->keepNow();
  const QString older = view.journal->copy();
  ASSERT_FALSE(older.isEmpty());
  HeldCopies hold;
  view.type(" eggs");
  view.journal->keepNow();
  ASSERT_TRUE(becomesTrue([] { return HeldCopies::writerHeld(); }, 60000));
  view.type(" bread");
  ASSERT_TRUE(view.journal->secureNow());
  EXPECT_TRUE(HeldCopies::writerHeld());
  EXPECT_EQ(kept(), s(document + ": milk eggs bread"));
  HeldCopies::letGo();
  EXPECT_EQ(kept(), s(document + ": milk eggs bread"));
  const QString copy = view.journal->copy();
  EXPECT_TRUE(copy.endsWith(".rtf")) << s(copy);              // plain text, one file
  EXPECT_EQ(entries().size(), 2) << s(entries().join(", "));  // the copy and its note
  // Nothing changed since: securing again writes nothing.
  const auto before = pravella::test::FolderSnapshot::of(pravella::paths::recovered());
  ASSERT_TRUE(view.journal->secureNow());
  EXPECT_TRUE(before.unchanged());
}

// A program's output alone makes no copy; the user's next pause, or the end of the runs, does.
TEST_F(Journal, AProgramsOutputIsCopiedWithTheUsersPauseOrAfterTheRun) {
  View printed(document), typed(folder + "/Other.rtfd");
  {
    const EditJournal::ProgramOutput output;
    printed.edit.append("1\n2\n3");
  }
  // Typed after the output: once its pause has passed and its copy is written, a pause the
  // output had started would have passed too.
  typed.type("x");
  ASSERT_TRUE(becomesTrue([&typed] { return !typed.journal->copy().isEmpty(); }, 20000));
  EXPECT_TRUE(printed.journal->copy().isEmpty());
  EXPECT_EQ(kept(), s(folder + "/Other.rtfd: x"));
  EditJournal::programsDone();
  ASSERT_TRUE(becomesTrue([&printed] { return !printed.journal->copy().isEmpty(); }, 20000));
  EXPECT_EQ(kept(), s(folder + "/Other.rtfd: x | " + document + ": " + printed.edit.toPlainText()));
}

TEST_F(Journal, TwoViewsOfOneDocumentKeepACopyEach) {
  View first(document), second(document);
  first.type("mine");
  second.type("theirs");
  first.journal->keepNow();
  second.journal->keepNow();
  ASSERT_FALSE(first.journal->copy().isEmpty());  // once written
  ASSERT_FALSE(second.journal->copy().isEmpty());
  EXPECT_EQ(kept(), s(document + ": mine | " + document + ": theirs"));
  // The first view saves: the second view's edit is still unsaved.
  first.journal->covered();
  EXPECT_EQ(kept(), s(document + ": theirs"));
}

TEST_F(Journal, AViewThatHoldsNothingUnsavedLeavesNoCopy) {
  View view(document);
  view.type("milk");
  view.journal->keepNow();
  ASSERT_FALSE(view.journal->copy().isEmpty());
  ASSERT_EQ(kept(), s(document + ": milk"));
  // Loaded again from its file: nothing is unsaved, and the next pause takes the copy away.
  view.edit.setPlainText("list");
  view.edited = false;
  view.journal->keepNow();
  EXPECT_TRUE(becomesTrue([] { return entries().isEmpty(); }, 20000)) << s(entries().join(", "));
}

// Before a program runs, every view's changed text is on disk once the wait returns.
TEST_F(Journal, BeforeARunEveryChangedViewIsKept) {
  View memo(document), sheet(folder + "/Sheet.rtfd");
  memo.type("code");
  sheet.type("note");
  EditJournal::keepAllNow()();
  EXPECT_EQ(kept(), s(folder + "/Sheet.rtfd: note | " + document + ": code"));
}

}  // namespace
