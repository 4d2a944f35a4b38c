// Return at the start of a line of the memo, typed as keys: the new empty line above and what is
// typed into it take the font of the memo's text, the first line of a memo read in too (its
// paragraph has no formats of its own).

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "editors/ui/main_text_view.h"
#include "lang/builtins/startup.h"
#include "platform/rtf.h"

namespace {

const QString kFamily = QStringLiteral("Courier");
// Two lines in 14-point Courier, as a memo is read from its file.
const QByteArray kMemo = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs28 first\\par\nsecond}";

class ReturnKeys : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    view = new mainTextView(window.get());
    layout->addWidget(view);
    view->awakeFromNib();
    window->resize(500, 400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    view->setFocus();
  }

  // The font of the memo's empty lines and of the line typed into (what an empty line shows and
  // saves, and gives what is typed into it), and of the characters at `from`, `length` of them.
  static void expectMemoFont(const QTextDocument& doc, int from, int length) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
      if (block.length() > 1 && !block.contains(from)) continue;
      EXPECT_EQ(block.charFormat().fontFamilies().toStringList().value(0), kFamily)
          << "line " << block.blockNumber() << ", " << block.text().toStdString();
      EXPECT_EQ(block.charFormat().fontPointSize(), 14) << "line " << block.blockNumber();
    }
    for (int at = from + 1; at <= from + length; ++at) {
      QTextCursor c(const_cast<QTextDocument*>(&doc));
      c.setPosition(at);
      EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), kFamily) << "at " << at;
      EXPECT_EQ(c.charFormat().fontPointSize(), 14) << "at " << at;
    }
  }

  std::unique_ptr<QWidget> window;
  mainTextView* view = nullptr;
};

TEST_F(ReturnKeys, ANewLineAtTheTopTakesTheMemosFont) {
  const struct {
    const char* name;
    std::function<void(QWidget*)> keys;
    const char* text;
    int at;  // where the typed "new" is
  } cases[] = {
      // Return at the start of the first line, then up into the new line.
      {"return at the start", [](QWidget* v) {
         QTest::keyClick(v, Qt::Key_Return);
         QTest::keyClick(v, Qt::Key_Up);
         QTest::keyClicks(v, "new");
       }, "new\nfirst\nsecond", 0},
      // Two of them, the paragraph typed into the second.
      {"two returns", [](QWidget* v) {
         QTest::keyClick(v, Qt::Key_Return);
         QTest::keyClick(v, Qt::Key_Return);
         QTest::keyClick(v, Qt::Key_Up);
         QTest::keyClicks(v, "new");
       }, "\nnew\nfirst\nsecond", 1},
      // At the start of the second line.
      {"return at the second line", [](QWidget* v) {
         QTest::keyClick(v, Qt::Key_Down);
         QTest::keyClick(v, Qt::Key_Return);
         QTest::keyClick(v, Qt::Key_Up);
         QTest::keyClicks(v, "new");
       }, "first\nnew\nsecond", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(pravella::rtf::read(kMemo, *view->document()).ok);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    c.keys(view);
    ASSERT_EQ(view->toPlainText(), QString::fromLatin1(c.text));
    expectMemoFont(*view->document(), c.at, 3);
    // Undone, the memo is as read.
    while (view->document()->isUndoAvailable()) view->document()->undo();
    EXPECT_EQ(view->toPlainText(), "first\nsecond");
  }
}

// The new empty line above a first line in a font of its own, saved and read again: what is
// typed into it is in that font, size and colour.
TEST_F(ReturnKeys, TheNewLineKeepsItsFontThroughASave) {
  const QByteArray memo =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
      "{\\fonttbl\\f0\\fnil\\fcharset0 Monaco;\\f1\\froman\\fcharset0 DejaVu Serif;}\n"
      "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}\n"
      "\\pard\\f1\\fs48\\cf2 First line big serif\\par\n"
      "second line\\par\n"
      "}\n";
  ASSERT_TRUE(pravella::rtf::read(memo, *view->document()).ok);
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Return);
  const QByteArray saved = pravella::rtf::write(*view->document(), pravella::rtf::AttachmentMode::Separate).rtf;
  ASSERT_TRUE(pravella::rtf::read(saved, *view->document()).ok);
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(view, "new");
  ASSERT_TRUE(view->toPlainText().startsWith("new\nFirst line big serif\n")) << saved.toStdString();
  QTextCursor c(view->document());
  for (int at = 1; at <= 3; ++at) {
    c.setPosition(at);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), "DejaVu Serif")
        << "at " << at << "\n" << saved.toStdString();
    EXPECT_EQ(c.charFormat().fontPointSize(), 24) << "at " << at;
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(200, 0, 0)) << "at " << at;
  }
}

}  // namespace
