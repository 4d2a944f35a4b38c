// A memo of many short lines in several formats (30,000: fonts, sizes, colours, bold, italic,
// underline; centred, right, indented and spaced paragraphs; empty ones in character formats of
// their own), read from its file: a word typed at its top is copied at the pause into the
// recovery folder as the file the memo's own text makes, every character and format in it. The
// text is taken on the window's thread as its characters and the runs of their formats, no clone
// of its paragraphs (which held the window some 200 ms at each pause). Run through the real
// keys, in a process of its own.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "long_memo_child.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "support/documents_handed_over.h"

namespace {

using namespace app_test;

constexpr int kLines = 30000;

void linesInFormats(QTextDocument& doc) {
  QTextCharFormat plain, bold, courier, italicRed, underlined, empty;
  bold.setFontWeight(QFont::Bold);
  courier.setFontFamilies({QStringLiteral("Courier")});
  courier.setFontPointSize(10);
  italicRed.setFontItalic(true);
  italicRed.setForeground(QColor(200, 10, 10));
  underlined.setFontUnderline(true);
  underlined.setBackground(QColor(250, 250, 120));
  empty.setFontPointSize(28);
  QTextBlockFormat left, centred, right, indented;
  centred.setAlignment(Qt::AlignHCenter);
  right.setAlignment(Qt::AlignRight);
  indented.setLeftMargin(36);
  indented.setTopMargin(4);
  const QTextBlockFormat paragraphs[] = {left, centred, right, indented, left};
  QTextCursor at(&doc);
  for (int i = 0; i < kLines; ++i) {
    if (i) at.insertBlock(paragraphs[i % 5], i % 9 == 4 ? empty : plain);
    if (i % 9 == 4) continue;
    at.insertText(QStringLiteral("q"), i % 2 ? courier : plain);
    if (i % 3 == 0) at.insertText(QStringLiteral(" b"), bold);
    if (i % 7 == 0) at.insertText(QStringLiteral(" r"), italicRed);
    if (i % 11 == 0) at.insertText(QStringLiteral(" u"), underlined);
  }
}

// The TXT.rtf of the memo's copy in the recovery folder; empty while there is none.
QByteArray copiedText() {
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
    if (edit.intended == longMemoPath()) {
      QFile text(edit.path + QStringLiteral("/") + QLatin1String(pravella::kRtfdTextName));
      return text.open(QIODevice::ReadOnly) ? text.readAll() : QByteArray();
    }
  return {};
}

[[noreturn]] void typeAtTheTop() {
  QTextDocument formatted;
  linesInFormats(formatted);
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(formatted);
  mainTextView* memo = application->window().documentView();
  QTextDocument* doc = memo->document();
  if (doc->characterCount() > 250000 || doc->blockCount() < kLines) std::_Exit(5);
  pravella::test::DocumentsHandedOver clones(kLines);
  memo->setFocus();
  memo->moveCursor(QTextCursor::Start);
  QTest::keyClicks(memo, QStringLiteral("typed "));
  if (doc->firstBlock().text() != QStringLiteral("typed q b r u")) std::_Exit(6);
  // The copy at the pause is the file the memo's text makes: every character and format.
  const QByteArray own = pravella::rtf::write(*doc, pravella::rtf::AttachmentMode::Separate).rtf;
  if (!pravella::test::becomesTrue([&own] { return copiedText() == own; }, 120000)) std::_Exit(7);
  // No clone of the memo was handed to the copy's writer.
  if (clones.count != 0) std::_Exit(8);
  std::_Exit(0);
}

TEST(TypingIntoAMemoOfManyLinesInSeveralFormats, CopiesItsTextAndFormatsWithoutCloningIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(typeAtTheTop(), testing::ExitedWithCode(0), "");
  forgetChildHome();
}

}  // namespace
