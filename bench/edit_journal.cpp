// What keeping unsaved edits against a crash costs in a memo of 10 MB: a keystroke with and
// without the journal watching the view, the GUI thread's part of a copy at a pause (the text
// taken from the document), a whole copy written to the recovery folder (on its own thread in
// the application), and the end's securing of the text before its saves (on the GUI thread),
// also of a memo of 30 million characters; then the GUI thread's part at a pause in a memo of
// 30,000, 50,000 and 75,000 short paragraphs in several formats (fonts, colours, bold, centred
// and indented paragraphs), under the characters of a long text, and in one of 240,000 empty
// paragraphs in formats that change at each (the most paragraphs such a text holds); the same
// at 30,000, 75,000 and 300,000 paragraphs holding a list (a numbered one nested in it), a
// table of merged cells or a picture (BM_PauseWithAListATableOrAPicture; at 300,000 the text
// is long and copied as its plain characters), and the GUI thread's part of taking such a text
// for a write aside, cloned against taken as runs (BM_TakenForAWriteAside). The copies go to
// the recovery folder of a temporary home.
// Intel Xeon family 6 model 167, 8 cores, three runs each at load 4.4 to 11.4, the pause with a
// list, a table, a picture: 30,000 paragraphs 209 to 279, 211 to 265, 220 to 239 ms while such a
// text was cloned, now 20 to 29, 17 to 19, 16 to 19 ms; 75,000 paragraphs 634 to 813, 660 to
// 759, 706 to 772 ms, now 53 to 57, 44 to 52, 43 to 59 ms. Taken aside, 300,000 paragraphs
// (load 5 to 7): cloned 2,773, 2,946, 3,015 ms, taken 229, 213, 255 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cstdlib>
#include <memory>
#include <optional>

#include "editors/edit_journal.h"
#include "editors/long_text_taken.h"
#include "platform/rich_text_file.h"

namespace {

constexpr int kMemoBytes = 10 * 1000 * 1000;

// Diary lines of about 60 characters, a bold word in every tenth one.
void fill(QTextDocument& doc) {
  QTextCursor cursor(&doc);
  QTextCharFormat plain, bold;
  bold.setFontWeight(QFont::Bold);
  const QString line = QStringLiteral("Measured at the bench: 12.5, 13.25 and 14.0 ms; more text.\n");
  QString block;
  for (int i = 0; i < 100; ++i) block += line;
  for (int written = 0; written < kMemoBytes; written += static_cast<int>(block.size()) + 4) {
    cursor.insertText(block, plain);
    cursor.insertText(QStringLiteral("note"), bold);
  }
}

struct Memo {
  QTextEdit view;
  std::unique_ptr<pravella::EditJournal> journal;
  Memo() {
    fill(*view.document());
    view.resize(800, 600);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.setFocus();
    view.moveCursor(QTextCursor::End);
  }
  void watch(const QString& intended) {
    journal = std::make_unique<pravella::EditJournal>(
        view.document(), pravella::EditJournal::Source{[] { return true; }, [intended] { return intended; }},
        nullptr);
  }
};

// Made on first use and gone before the application (a widget must not outlive it).
std::unique_ptr<Memo>& memoHolder() {
  static std::unique_ptr<Memo> m;
  return m;
}

Memo& memo() {
  if (!memoHolder()) memoHolder() = std::make_unique<Memo>();
  return *memoHolder();
}

void BM_Keystroke(benchmark::State& state) {
  Memo& m = memo();
  if (state.range(0))
    m.watch(QDir::homePath() + QStringLiteral("/Big.rtfd"));
  else
    m.journal.reset();
  // Lines of 60 characters, as a diary is typed: a line that only grows would make each key
  // dearer for its layout, whatever watches the text.
  int column = 0;
  for (auto _ : state) {
    QTest::keyClick(&m.view, ++column % 60 ? Qt::Key_A : Qt::Key_Return);
    QApplication::processEvents();
  }
  m.journal.reset();
}
BENCHMARK(BM_Keystroke)->ArgName("journal")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The GUI thread's part at a pause: the text is cloned, the write starts on its own thread.
void BM_PauseOnGuiThread(benchmark::State& state) {
  Memo& m = memo();
  m.watch(QDir::homePath() + QStringLiteral("/Big.rtfd"));
  for (auto _ : state) {
    state.PauseTiming();
    QTest::keyClick(&m.view, Qt::Key_B);
    state.ResumeTiming();
    m.journal->keepNow();
    state.PauseTiming();
    (void)m.journal->copy();  // waits for the write
    state.ResumeTiming();
  }
  m.journal->covered();
  m.journal.reset();
}
BENCHMARK(BM_PauseOnGuiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole copy, clone and write, as the writing thread adds it to the pause.
void BM_WholeCopy(benchmark::State& state) {
  Memo& m = memo();
  m.watch(QDir::homePath() + QStringLiteral("/Big.rtfd"));
  for (auto _ : state) {
    QTest::keyClick(&m.view, Qt::Key_C);
    m.journal->keepNow();
    benchmark::DoNotOptimize(m.journal->copy());
  }
  m.journal->covered();
  m.journal.reset();
}
BENCHMARK(BM_WholeCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

// The end's first step: the text written at once, as plain text, on the GUI thread. Of the
// 10 MB memo, and of one of 30 million characters (300 lines of 50,000 " q").
void BM_SecureAtTheEnd(benchmark::State& state) {
  std::unique_ptr<QTextEdit> big;
  QTextEdit* view = &memo().view;
  if (state.range(0)) {
    big = std::make_unique<QTextEdit>();
    QStringList lines;
    for (int i = 0; i < 300; ++i) lines << QStringLiteral(" q").repeated(50000);
    big->document()->setPlainText(lines.join(QLatin1Char('\n')));
    view = big.get();
  }
  pravella::EditJournal journal(
      view->document(),
      pravella::EditJournal::Source{[] { return true; },
                                    [] { return QDir::homePath() + QStringLiteral("/Big.rtfd"); }},
      nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("d"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(journal.secureNow());
  }
  journal.covered();
}
BENCHMARK(BM_SecureAtTheEnd)
    ->ArgName("million_chars_30")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A memo of `paragraphs` lines of a few characters in several formats (under the 250,000
// characters of a long text): a bold one in every third, one in another font and colour in
// every seventh, every tenth paragraph centred, every eleventh indented, and empty paragraphs
// of their own character format between.
void fillInFormats(QTextDocument& doc, int paragraphs) {
  QTextCursor cursor(&doc);
  QTextCharFormat plain, bold, red, empty;
  bold.setFontWeight(QFont::Bold);
  red.setForeground(Qt::red);
  red.setFontFamilies({QStringLiteral("Courier")});
  empty.setFontPointSize(20);
  QTextBlockFormat left, centred, indented;
  centred.setAlignment(Qt::AlignHCenter);
  indented.setLeftMargin(30);
  for (int i = 0; i < paragraphs; ++i) {
    const QTextBlockFormat& paragraph = i % 10 == 0 ? centred : i % 11 == 0 ? indented : left;
    if (i) cursor.insertBlock(paragraph, i % 13 == 0 ? empty : plain);
    if (i % 13 == 0) continue;
    cursor.insertText(QStringLiteral(" q"), plain);
    if (i % 3 == 0) cursor.insertText(QStringLiteral("b"), bold);
    if (i % 7 == 0) cursor.insertText(QStringLiteral("r"), red);
  }
}

// Empty paragraphs, each in another paragraph or character format than the one before.
void fillEmptyInFormats(QTextDocument& doc, int paragraphs) {
  QTextCursor cursor(&doc);
  QTextCharFormat plain, bold;
  bold.setFontWeight(QFont::Bold);
  QTextBlockFormat left, right;
  right.setAlignment(Qt::AlignRight);
  for (int i = 1; i < paragraphs; ++i) cursor.insertBlock(i % 2 ? left : right, i % 3 ? plain : bold);
}

// The view shown and focused, a key typed before each pause; only the journal's keeping at the
// pause is timed (the write it starts is waited for outside the time).
void timeTheWindowsPartAtPauses(benchmark::State& state, QTextEdit& view, const QString& fileName) {
  view.resize(800, 600);
  view.show();
  (void)QTest::qWaitForWindowExposed(&view);
  view.setFocus();
  pravella::EditJournal journal(
      view.document(),
      pravella::EditJournal::Source{[] { return true; },
                                    [fileName] { return QDir::homePath() + QLatin1Char('/') + fileName; }},
      nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    QTest::keyClick(&view, Qt::Key_B);
    state.ResumeTiming();
    journal.keepNow();
    state.PauseTiming();
    (void)journal.copy();  // waits for the write
    state.ResumeTiming();
  }
  journal.covered();
}

// The GUI thread's part at a pause in a memo of many paragraphs in several formats.
void BM_PauseInManyParagraphsOfSeveralFormats(benchmark::State& state) {
  QTextEdit view;
  if (state.range(1))
    fillEmptyInFormats(*view.document(), static_cast<int>(state.range(0)));
  else
    fillInFormats(*view.document(), static_cast<int>(state.range(0)));
  if (view.document()->characterCount() > pravella::EditJournal::kLongestRichCopy)
    state.SkipWithError("a long text");
  timeTheWindowsPartAtPauses(state, view, QStringLiteral("Formats.rtfd"));
}
BENCHMARK(BM_PauseInManyParagraphsOfSeveralFormats)
    ->ArgNames({"paragraphs", "empty"})
    ->Args({30000, 0})
    ->Args({50000, 0})
    ->Args({75000, 0})
    ->Args({240000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A list (bulleted, with a numbered one nested in it), a table of merged cells or a picture
// among the paragraphs of fillInFormats, near the top where typing goes on.
void addStructure(QTextDocument& doc, int kind) {
  QTextCursor at(doc.findBlockByNumber(40));
  switch (kind) {
    case 0: {
      QTextList* bullets = at.createList(QTextListFormat::ListDisc);
      for (int i = 41; i < 60; ++i) bullets->add(doc.findBlockByNumber(i));
      QTextListFormat numbered;
      numbered.setStyle(QTextListFormat::ListDecimal);
      numbered.setIndent(2);
      QTextCursor inner(doc.findBlockByNumber(45));
      QTextList* nested = inner.createList(numbered);
      for (int i = 46; i < 50; ++i) nested->add(doc.findBlockByNumber(i));
      break;
    }
    case 1: {
      QTextTable* table = at.insertTable(3, 3);
      table->mergeCells(0, 0, 1, 2);
      table->cellAt(2, 2).firstCursorPosition().insertText(QStringLiteral("cell"));
      break;
    }
    default: {
      QImage picture(64, 48, QImage::Format_RGB32);
      picture.fill(Qt::darkCyan);
      doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("cyan.png")), picture);
      QTextImageFormat image;
      image.setName(QStringLiteral("cyan.png"));
      at.insertImage(image);
      break;
    }
  }
}

// The GUI thread's part at a pause in a memo of many paragraphs in several formats holding a
// list, a table or a picture (over a long text's characters, its copy is its plain text).
void BM_PauseWithAListATableOrAPicture(benchmark::State& state) {
  QTextEdit view;
  fillInFormats(*view.document(), static_cast<int>(state.range(0)));
  addStructure(*view.document(), static_cast<int>(state.range(1)));
  timeTheWindowsPartAtPauses(state, view, QStringLiteral("Structure.rtfd"));
  state.counters["chars"] = view.document()->characterCount();
}
BENCHMARK(BM_PauseWithAListATableOrAPicture)
    ->ArgNames({"paragraphs", "list0_table1_picture2"})
    ->ArgsProduct({{30000, 75000, 300000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The GUI thread's part of taking such a memo for a write on another thread (the memo sheet's
// save of a long text takes it so; a copy at a pause, of one under a long text's characters):
// cloned, as one with a list, a table or a picture was, or taken as it is now. The taken text
// goes (on the writer's thread in the application) untimed.
void BM_TakenForAWriteAside(benchmark::State& state) {
  QTextDocument doc;
  fillInFormats(doc, static_cast<int>(state.range(0)));
  addStructure(doc, static_cast<int>(state.range(1)));
  const bool cloned = state.range(2) == 0;
  for (auto _ : state) {
    std::unique_ptr<QTextDocument> clone;
    std::optional<pravella::LongTextTaken> taken;
    if (cloned)
      clone.reset(doc.clone());
    else
      taken = pravella::LongTextTaken::of(doc);
    state.PauseTiming();
    if (taken && !taken->asCharacters()) state.SkipWithError("cloned");
    clone.reset();
    taken.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TakenForAWriteAside)
    ->ArgNames({"paragraphs", "list0_table1_picture2", "clone0_taken1"})
    ->ArgsProduct({{75000, 300000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A home of its own, so that the copies never land in the user's recovery folder.
  QTemporaryDir home;
  ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
  ::setenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/.local/share").constData(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  memoHolder().reset();
}
