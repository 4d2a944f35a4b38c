// The application command bridge seen from a program and from an observing window: what each
// argument form posts, what is refused, and how answers and failures come back.

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <utility>

#include "editors/text_services.h"
#include "graphics/picture.h"
#include "graphics/picture_clipboard.h"
#include "lang/builtins/bridge_fixture.h"
#include "lang/builtins/command_ranges.h"
#include "lang/builtins/command_table.h"
#include "support/test_home.h"

namespace {

using pravella::CalAnswer;
using pravella::CalForm;

// One argument of a call, in call order.
struct Arg {
  // kind selects the push helper used for the argument; rows is read only for Matrix.
  enum Kind { Number, String, Matrix, Ints } kind = Number;
  double number = 0;
  std::string text;
  std::vector<double> values;
  int rows = 1;
};
Arg N(double v) { return {Arg::Number, v, {}, {}, 1}; }
Arg S(std::string s) { return {Arg::String, 0, std::move(s), {}, 1}; }
Arg R(std::vector<double> v, int rows = 1) { return {Arg::Matrix, 0, {}, std::move(v), rows}; }
Arg I(std::vector<double> v) { return {Arg::Ints, 0, {}, std::move(v), 1}; }

class Commands : public BridgeTest {
 protected:
  // Arguments are pushed in call order, so the first one ends up deepest on the stack.
  void push(const std::vector<Arg>& args) {
    for (const Arg& a : args) {
      switch (a.kind) {
        case Arg::Number:
          pushNumber(a.number);
          break;
        case Arg::String:
          pushString(a.text);
          break;
        case Arg::Matrix:
          pushRow(a.values, a.rows);
          break;
        case Arg::Ints:
          // Each double becomes an int32_t through the vector's iterator constructor, so 256 stays
          // 256 and is not cut to a byte here.
          pushInts(std::vector<int32_t>(a.values.begin(), a.values.end()));
          break;
      }
    }
  }
  // argc is always the number of arguments just pushed, so a count mismatch can only come from the
  // table lookup.
  int run(const std::string& name, const std::vector<Arg>& args) {
    push(args);
    return call(name, static_cast<int>(args.size()));
  }
};

// --- The table ---------------------------------------------------------------------------

TEST(CommandTable, EveryEntryIsWellFormedAndNameAndCountSelectExactlyOne) {
  // A (name, argc) pair that is already in seen makes insert return false, which catches duplicate
  // rows.
  std::set<std::pair<std::string, int>> seen;
  int entries = 0;
  for (const pravella::CalCommand& c : pravella::calCommandTable()) {
    ++entries;
    const std::string name(c.name);
    SCOPED_TRACE(name);
    EXPECT_GT(name.size(), 4u);
    // rfind with position 0 is a starts-with test; together with a length over 4, at least one
    // character follows "cal_".
    EXPECT_EQ(name.rfind("cal_", 0), 0u);
    EXPECT_TRUE(seen.insert({name, c.argc}).second) << "listed twice";
    // Looking up a row by its name and count must give back this very row, so no earlier row
    // shadows it.
    EXPECT_EQ(pravella::findCalCommand(c.name, c.argc), &c);
    switch (c.form) {
      case CalForm::TextNumbers:
        EXPECT_TRUE(c.param >= 1 && c.param <= 4);
        break;
      case CalForm::NumberText:
      case CalForm::Menu3:
        EXPECT_GT(c.param, 0);
        break;
      default:
        break;
    }
    // The argument count a form implies: 3 for Menu3, 2 for the three two-part forms, the row's
    // own count for Special, and 1 otherwise. So a 4-argument row such as cal_addUserMenuItem can
    // only be Special.
    const int formArgc =
        c.form == CalForm::Menu3                                                                         ? 3
        : c.form == CalForm::TextNumbers || c.form == CalForm::TextText || c.form == CalForm::NumberText ? 2
        : c.form == CalForm::Special ? c.argc
                                     : 1;
    EXPECT_EQ(c.argc, formArgc);
  }
  // The three windows' tables and the bridge's own commands.
  EXPECT_EQ(entries, 275);
  // No row is named cal_memoCopy with a count of 2.
  EXPECT_EQ(pravella::findCalCommand("cal_memoCopy", 2), nullptr);
  EXPECT_EQ(pravella::findCalCommand("cal_memocopy", 1), nullptr);  // case matters
  EXPECT_EQ(pravella::findCalCommand("cal_memo", 1), nullptr);      // no prefix match
  // One name can have rows at two counts.
  EXPECT_NE(pravella::findCalCommand("cal_addUserMenuItem", 2), nullptr);
  EXPECT_NE(pravella::findCalCommand("cal_addUserMenuItem", 4), nullptr);
}

// --- What each form posts ----------------------------------------------------------------

struct PostCase {
  // command is the name called, and notification is the name expected in the post, which differs
  // for aliases and Menu3 rows.
  const char* command;
  std::vector<Arg> args;
  const char* notification;
  std::string payload;
};

TEST_F(Commands, EachFormPostsItsPayloadUnderItsNotification) {
  // Traced payloads: a trigger posts one space. A choice posts 0 for 0 and 1 for -0.5. Integers
  // truncate toward zero, so 12.9 becomes "12". Reals print in shortest form, so 1e-7 becomes
  // "1e-07". A number given where text or none is allowed posts "". Ranges truncate 4.9 to 4 and
  // join with a tab. Vector3 joins with spaces and the text forms with tabs. NumberText truncates
  // 13.5 to 13.
  const std::vector<PostCase> cases = {
      // trigger
      {"cal_memoCopy", {N(0)}, "cal_memoCopy", " "},
      {"cal_openFTPSheet", {N(12.5)}, "cal_openFTPSheet", " "},
      {"cal_toggleFTPSheet", {N(0)}, "cal_toggleFTPSheet", " "},
      {"cal_closeFTPSheet", {N(0)}, "cal_closeFTPSheet", " "},
      // choice
      {"cal_searchKindStateForMonthList", {N(0)}, "cal_searchKindStateForMonthList", "0"},
      {"cal_editStateOfManualSheet", {N(-0.5)}, "cal_editStateOfManualSheet", "1"},
      // integer: truncated toward zero
      {"cal_setMemoFontSize", {N(12.9)}, "cal_setMemoFontSize", "12"},
      {"cal_setSaveButtonNumber", {N(-3.7)}, "cal_setSaveButtonNumber", "-3"},
      {"cal_setNextButtonNumber", {N(-2147483648.5)}, "cal_setNextButtonNumber", "-2147483648"},
      {"cal_changeFileTableColor", {N(2)}, "cal_changeFileTableForeColor", "2"},  // alias
      // real
      {"cal_indentWidth", {N(2.5)}, "cal_indentWidth", "2.5"},
      {"cal_indentWidth", {N(1e-7)}, "cal_indentWidth", "1e-07"},
      // text
      {"cal_openEDicSheet", {S("word")}, "cal_openEDicSheet", "word"},
      {"cal_openEDicSheet", {S("")}, "cal_openEDicSheet", ""},
      // text-or-none
      {"cal_soundBeep", {S("Ping")}, "cal_soundBeep", "Ping"},
      {"cal_soundBeep", {N(0)}, "cal_soundBeep", ""},
      {"cal_soundBeep", {N(5)}, "cal_soundBeep", ""},
      {"cal_setFTPPW", {N(0)}, "cal_setFTPPW", ""},
      {"cal_setFTPPW", {S("s3cret\tx")}, "cal_setFTPPW", "s3cret\tx"},
      {"cal_setFindString", {I({256, 1})}, "cal_setFindString", ""},  // lowest byte of 256 is 0
      {"cal_setFindString", {R({0, 7})}, "cal_setFindString", ""},
      // range
      {"cal_setDocSelectedRange", {R({3, -1})}, "cal_setDocSelectedRange", "3\t-1"},
      {"cal_setMemoSelectedRange", {R({-2, 4.9})}, "cal_setMemoSelectedRange", "-2\t4"},
      // vector3
      {"cal_setLocation", {R({135, 35, 0})}, "cal_setLocation", "135 35 0"},
      {"cal_setAmModeDocFontColor", {R({0.5, 1, 0.25})}, "cal_setAmModeDocFontColor", "0.5 1 0.25"},
      // text+numbers
      {"cal_setNowValueToSliderButton", {S("s1"), N(0.25)}, "cal_setNowValueToSliderButton", "s1\t0.25"},
      {"cal_setAmModeBox", {S("box"), R({10, 20})}, "cal_setAmModeBox", "box\t10\t20"},
      {"cal_setMinNowMaxValueToSliderButton",
       {S("s"), R({0, 5, 10})},
       "cal_setMinNowMaxValueToSliderButton",
       "s\t0\t5\t10"},
      {"cal_setAmModeButtonFrame",
       {S("b1"), R({1, 2, 3.5, 4})},
       "cal_setAmModeButtonFrame",
       "b1\t1\t2\t3.5\t4"},
      // text+text
      {"cal_setAmModeButtonTitle", {S("b1"), S("Go")}, "cal_setAmModeButtonTitle", "b1\tGo"},
      {"cal_setFileType", {S("/tmp/a"), S("TEXT")}, "cal_setFileType", "/tmp/a\tTEXT"},
      // number+text
      {"cal_setDocMenuTitle", {N(10), S("Ten")}, "cal_setDocMenuTitle", "10\tTen"},
      {"cal_setSearchCellTitle", {N(13.5), S("t")}, "cal_setSearchCellTitle", "13\tt"},
      // menu3
      {"cal_setDocMenu", {N(20), S("a"), S("b")}, "cal_setDocMenuButton", "20\ta\tb"},
      {"cal_setDocMenuButton", {N(1.9), S("a"), S("b")}, "cal_setDocMenuButton", "1\ta\tb"},
      {"cal_setISSButton", {N(5), S("t"), S("s")}, "cal_setImageSegmentSheetButton", "5\tt\ts"},
      {"cal_setFinderSheet", {N(10), S("t"), S("s")}, "cal_setFinderSheetButton", "10\tt\ts"},
      // the special rows
      {"cal_setCalendarView", {N(0)}, "cal_setCalendarViewBase", " "},
      {"cal_setCalendarView", {N(2)}, "cal_setCalendarView_01", " "},
      {"cal_openURL", {S("http://example.org/")}, "cal_openURL_str", "http://example.org/"},
      {"cal_openURL", {N(0)}, "cal_openURL", " "},
      {"cal_buildAmModeObject", {S("/p/panel.txt")}, "buildAmModeObjectWithPath", "/p/panel.txt"},
      {"cal_buildAmModeObject", {N(1)}, "cal_buildAmModeObject", " "},
      {"cal_addUserMenuItem", {S("Title"), S("script")}, "cal_addUserMenuItem", "Title\tscript"},
      {"cal_addUserMenuItem",
       {S("Title"), S("script"), S("k"), N(3.2)},
       "cal_addUserMenuItem2",
       "Title\tscript\tk\t3"},
      {"cal_setAmModeButtonTitle_X",
       {S("a"), S("b"), S("c"), R({1.7, 12, 0.5, 0, 1})},
       "cal_setAmModeButtonTitle_X",
       "a\tb\tc\t1\t12\t0.5\t0\t1"},
      {"cal_command", {S("name"), S("body text")}, "cal_command", "body text"},
      {"cal_getDocLength", {N(0)}, "cal_getDocumentLength", " "},
  };
  // Several cases share a notification, so the set keeps one observer per name.
  std::set<std::string> names;
  for (const PostCase& c : cases) names.insert(c.notification);
  // Only the length question gets an answer; every other observer just lets the post be recorded.
  for (const std::string& n : names)
    observe(n, [this](const pravella::Notification& n) {
      // Questions must be answered, or the command fails for want of an answer.
      if (n.name == "cal_getDocumentLength") pravella::answerNumbers(std::vector<double>{1, 2});
    });
  for (const PostCase& c : cases) {
    SCOPED_TRACE(c.command);
    // posted, sp and ResultString are cleared per case, so an answer or message left by an earlier
    // case cannot leak into this one.
    posted.clear();
    sp = 0;
    ResultString.clear();
    EXPECT_EQ(run(c.command, c.args), 1) << ResultString;
    // Each call must post exactly once, and must leave no message behind.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, c.notification);
    EXPECT_EQ(posted[0].text, c.payload);
    EXPECT_EQ(ResultString, "");
  }
}

// A number the command's range takes: 1, or the nearest end of the range.
double taken(std::string_view command, int element) {
  // An element with no range takes 1.
  const pravella::CalNumberRange* r = pravella::calNumberRange(command, element);
  if (!r) return 1;
  // 1 is clamped into [low, high]. If low itself is excluded and the clamp landed on it, high is
  // used instead. For a range (1, 8]: fmax(1, 1) = 1 and fmin(1, 8) = 1, but 1 <= 1, so 8 is
  // returned.
  const double v = std::fmin(std::fmax(1.0, r->low), r->high);
  return r->aboveLow && v <= r->low ? r->high : v;
}

// Every row of the common forms, called with a valid argument, posts once under its
// notification; a question is answered with a value of its kind, which lands on the stack.
TEST_F(Commands, EveryRowOfTheCommonFormsRunsAndPostsUnderItsNotification) {
  // checked counts the rows run; it must pass 240 at the end, so a table that shrank or filtered
  // too much fails.
  int checked = 0;
  std::set<std::string> observed;  // an alias posts the same notification as its main name
  for (const pravella::CalCommand& c : pravella::calCommandTable()) {
    // Special rows and NoEffectMenu3 rows are skipped here.
    if (c.form == CalForm::Special || c.special == pravella::CalSpecial::NoEffectMenu3) continue;
    const std::string name(c.name);
    SCOPED_TRACE(name);
    // Numbers go through taken, so ranged elements get a value inside their range. TextNumbers
    // gets param ones. "CODE" has four characters, where the refused cases show three and five are
    // rejected for the file type and creator.
    std::vector<Arg> args;
    switch (c.form) {
      case CalForm::Trigger:
      case CalForm::Choice:
      case CalForm::Integer:
      case CalForm::Real:
        args = {N(taken(c.name, 1))};
        break;
      case CalForm::Text:
      case CalForm::TextOrNone:
        args = {S("t")};
        break;
      case CalForm::Range:
        args = {R({1, 2})};
        break;
      case CalForm::Vector3:
        args = {R({taken(c.name, 1), taken(c.name, 2), taken(c.name, 3)})};
        break;
      case CalForm::TextNumbers:
        args = {S("t"), R(std::vector<double>(c.param, 1.0))};
        break;
      case CalForm::TextText:
        args = {S("t"), S("CODE")};
        break;
      case CalForm::NumberText:
        args = {N(1), S("t")};
        break;
      case CalForm::Menu3:
        args = {N(1), S("a"), S("b")};
        break;
      // This case is never reached after the continue above.
      case CalForm::Special:
        break;
    }
    // This ties every common form to the argument count its rows declare.
    ASSERT_EQ(static_cast<int>(args.size()), c.argc);
    const CalAnswer answer = c.answer;
    // The observer is added only the first time a notification shows up, since an alias posts the
    // same name as its main row; the copy of answer is captured, not the loop's c.
    if (observed.insert(std::string(c.notification())).second)
      observe(std::string(c.notification()), [answer](const pravella::Notification&) {
        // Each answer kind gets a value of that kind: a string, one number, or a row of 2, 3 or 4.
        // Any other kind answers nothing.
        switch (answer) {
          case CalAnswer::String:
            pravella::answerString("answer");
            break;
          case CalAnswer::Number:
            pravella::answerNumber(1);
            break;
          case CalAnswer::Row2:
            pravella::answerNumbers(std::vector<double>{1, 2});
            break;
          case CalAnswer::Row3:
            pravella::answerNumbers(std::vector<double>{1, 2, 3});
            break;
          case CalAnswer::Row4:
            pravella::answerNumbers(std::vector<double>{1, 2, 3, 4});
            break;
          default:
            break;
        }
      });
    posted.clear();
    sp = 0;
    EXPECT_EQ(run(name, args), 1) << ResultString;
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, c.notification());
    // A question leaves exactly its answer on the stack, and any other row leaves the stack empty.
    EXPECT_EQ(sp, answer == CalAnswer::None ? 0 : 1);
    ++checked;
  }
  EXPECT_GT(checked, 240);
}

TEST_F(Commands, CloseSheetCommandsPostTheirOwnNamesForOneObserverMethod) {
  observeAll({"cal_closeSheet", "cal_closeMemoSheet", "cal_closeToolSheet"});
  for (const char* name : {"cal_closeSheet", "cal_closeMemoSheet", "cal_closeToolSheet"})
    EXPECT_EQ(run(name, {N(0)}), 1);
  // The three commands post under their own names, in call order, each with a single space as the
  // text.
  EXPECT_EQ(posted, (std::vector<Posted>{{"cal_closeSheet", " ", {}},
                                         {"cal_closeMemoSheet", " ", {}},
                                         {"cal_closeToolSheet", " ", {}}}));
}

TEST_F(Commands, SaveToSTJPutsThePictureOnTheClipboardAndPostsTheFullPath) {
  // A relative file name is joined to current_fullPath with '/', while an absolute path is kept as
  // given. The payload is the path, a tab and the quality.
  current_fullPath = "/work/folder";
  const QByteArray picture = pravella::Picture::fromImage(QImage(4, 3, QImage::Format_RGB32)).bytes();
  QByteArray onClipboard;
  // The observer reads the clipboard at delivery, so matching bytes show the picture was placed
  // there before the post.
  observe("cal_saveToSTJ",
          [&](const pravella::Notification&) { onClipboard = pravella::pictureFromClipboard(); });

  // The picture goes deepest, then the file name and quality, for a count of 3.
  auto save = [&](const std::string& file, double quality) {
    pushPicture(picture);
    push({S(file), N(quality)});
    return call("cal_saveToSTJ", 3);
  };
  EXPECT_EQ(save("shot.jpg", 1), 1) << ResultString;
  EXPECT_EQ(save("/abs/shot.jpg", 0.5), 1) << ResultString;
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].text, "/work/folder/shot.jpg\t1");
  EXPECT_EQ(posted[1].text, "/abs/shot.jpg\t0.5");
  EXPECT_EQ(onClipboard, picture);

  // Quality must be above 0 and at most 1, so 0, 1.5 and NaN are refused, with NaN shown as "nan".
  // None of them posts, so posted stays at 2.
  for (const auto& [q, shown] : {std::pair{0.0, "0"}, {1.5, "1.5"}, {std::nan(""), "nan"}}) {
    ResultString.clear();
    EXPECT_EQ(save("x.jpg", q), 0);
    EXPECT_EQ(ResultString, std::string("...<Error>...Invalid arguments: argument 3 is ") + shown +
                                ", not a quality above 0 and at most 1.\n");
  }
  EXPECT_EQ(posted.size(), 2u);
}

// --- What is refused ---------------------------------------------------------------------

struct RefusedCase {
  const char* command;
  std::vector<Arg> args;
  // A reason that ends in '.' is the whole message; any other reason is wrapped as "Invalid
  // arguments: " + reason + ".".
  const char* reason = "Invalid arguments.";
};

TEST_F(Commands, WrongArgumentsAreRefusedBeforeAnythingIsPosted) {
  const std::vector<RefusedCase> cases = {
      {"cal_memoCopy", {S("0")}},          // trigger wants a number
      {"cal_memoCopy", {R({0, 0})}},       // ... of 1 x 1
      {"cal_setMemoFontSize", {I({12})}},  // an integer matrix is not a number
      {"cal_changeDocFontSize", {S("x")}},
      {"cal_openEDicSheet", {N(0)}},  // text wants a string
      {"cal_soundBeep", {N(0.1)}},    // stored bytes not starting with 0
      {"cal_soundBeep", {N(1e300)}},
      {"cal_setDocSelectedRange",
       {R({-1, -2})},
       "argument 1 is the range at -1 of length -2: a place and a length both below 0 select nothing"},
      {"cal_setDocSelectedRange", {R({1, 2}, 2)}},  // 2 x 1
      {"cal_setLocation", {R({135, 35})}},
      {"cal_setAmModeBox", {S("b"), R({1, 2, 3})}},
      {"cal_setNowValueToSliderButton", {S("b"), R({1, 2})}},
      {"cal_setAmModeBox", {N(1), R({1, 2})}},
      {"cal_setAmModeButtonTitle", {S("a"), N(0)}},
      {"cal_setFileType", {S("/tmp/a"), S("TEX")}},
      {"cal_setFileCreator", {S("/tmp/a"), S("ABCDE")}},
      {"cal_setDocMenuTitle", {N(11), S("t")}, "argument 1 is 11, not from 1 to 10"},
      {"cal_setDocMenuTitle", {N(0), S("t")}, "argument 1 is 0, not from 1 to 10"},
      {"cal_setSearchCellTitle", {N(14), S("t")}, "argument 1 is 14, not from 1 to 13"},
      {"cal_setDocMenu", {N(21), S("a"), S("b")}, "argument 1 is 21, not from 1 to 20"},
      {"cal_setDocMenu", {N(0), S("a"), S("b")}, "argument 1 is 0, not from 1 to 20"},
      {"cal_setDocMenu", {N(std::nan("")), S("a"), S("b")}, "argument 1 is nan, not from 1 to 20"},
      {"cal_setDocMenu", {N(1), S(""), S("b")}},
      {"cal_setDocMenu", {N(1), S("a"), S("")}},
      {"cal_setISSButton", {N(0), S("a"), S("b")}, "argument 1 is 0, not from 1 to 5"},
      {"cal_setISSButton", {N(6), S("a"), S("b")}, "argument 1 is 6, not from 1 to 5"},
      {"cal_setMemoSheetMenu", {N(11), S("a"), S("b")}, "argument 1 is 11, not from 1 to 10"},
      {"cal_addUserMenuItem", {S(""), S("b")}},
      {"cal_addUserMenuItem", {S("a"), S("b"), S("ab"), N(1)}},
      {"cal_addUserMenuItem", {S("a"), S("b"), S(""), N(1)}},
      {"cal_command", {S(""), S("b")}},
      {"cal_command", {S(std::string(1024, 'a')), S("b")}},
      {"cal_command", {S("a"), S("")}},
      {"cal_setAmModeButtonTitle_X", {S(std::string(1024, 'a')), S("b"), S("c"), R({1, 2, 3, 4, 5})}},
      {"cal_setAmModeButtonTitle_X", {S("a"), S("b"), S("c"), R({1, 2, 3, 4})}},
      {"cal_openURL", {R({1, 2})}},
      {"cal_setCalendarView", {S("0")}},
      {"cal_openWebSheet", {S("x")}},
      {"cal_getUserDiaryPath", {S("x")}},
      {"cal_FTPConnect", {S("x")}},
  };
  // Every command is observed, so a failure here cannot be the "No window receives" one and must
  // come from the argument checks.
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.command);
    observe(c.command);
  }
  // The names aliases and special rows post under are observed too, so any case that slipped past
  // its checks would show up in posted.
  observeAll({"cal_setDocMenuButton", "cal_setImageSegmentSheetButton", "cal_addUserMenuItem2",
              "cal_openURL_str", "cal_setCalendarViewBase", "cal_setCalendarView_01"});
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.command + std::string(" with ") + std::to_string(c.args.size()) + " arguments");
    sp = 0;
    ResultString.clear();
    EXPECT_EQ(run(c.command, c.args), 0);
    const std::string reason = c.reason;
    // For example, "argument 1 is 11, not from 1 to 10" becomes "...<Error>...Invalid arguments:
    // argument 1 is 11, not from 1 to 10.\n".
    EXPECT_EQ(
        ResultString,
        "...<Error>..." + (reason.back() == '.' ? reason : "Invalid arguments: " + reason + ".") + "\n");
  }
  // Across every case nothing was posted.
  EXPECT_TRUE(posted.empty());
}

// A number that is no number, or whose integer part no receiver can read, is refused naming
// it before anything is posted (it went out as 0, "1", or a field the window then dropped).
TEST_F(Commands, NumbersThatAreNotIntegersOfAnyReceiverAreRefusedNamingThem) {
  // 4294967308 is above the int32 maximum of 2147483647, and -2147483649 is below its minimum.
  // 1e10 for cal_setDocMenuTitle is reported against its 1..10 range instead. NaN for a choice is
  // reported as not finite.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* command;
    std::vector<Arg> args;
    const char* reason;
  } cases[] = {
      {"cal_setMemoFontSize", {N(4294967308.0)}, "the number is 4294967308, past 2147483647"},
      {"cal_setMemoFontSize", {N(-2147483649.0)}, "the number is -2147483649, past -2147483648"},
      {"cal_setMemoFontSize", {N(std::nan(""))}, "the number is nan, a number with no integer part"},
      {"cal_setMemoFontSize", {N(inf)}, "the number is inf, a number with no integer part"},
      {"cal_searchKindStateForMonthList", {N(std::nan(""))}, "argument 1 is nan, not a finite number"},
      {"cal_setMemoSelectedRange", {R({1, -inf})}, "the number is -inf, a number with no integer part"},
      {"cal_setDocMenuTitle", {N(1e10), S("t")}, "argument 1 is 10000000000, not from 1 to 10"},
      {"cal_addUserMenuItem",
       {S("a"), S("b"), S("k"), N(std::nan(""))},
       "the number is nan, a number with no integer part"},
      {"cal_setAmModeButtonTitle_X",
       {S("a"), S("b"), S("c"), R({inf, 1, 2, 3, 4})},
       "the number is inf, a number with no integer part"},
  };
  // The targets are observed, so each refusal must come from the number checks.
  observeAll({"cal_setMemoFontSize", "cal_searchKindStateForMonthList", "cal_setMemoSelectedRange",
              "cal_setDocMenuTitle", "cal_addUserMenuItem2", "cal_setAmModeButtonTitle_X"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    sp = 0;
    ResultString.clear();
    EXPECT_EQ(run(c.command, c.args), 0);
    const std::string reason = c.reason;
    EXPECT_EQ(ResultString, "...<Error>..." + (reason.back() == '.' ? reason : "Invalid arguments: " + reason + ".") + "\n");
  }
  EXPECT_TRUE(posted.empty());
}

TEST_F(Commands, AnotherArgumentCountIsAnUnknownFunctionAndPopsNothing) {
  // Observers exist, so "Unknown function" can only come from the name-and-count lookup: wrong
  // counts, an unknown name, and a case change.
  observeAll({"cal_memoCopy", "cal_addUserMenuItem", "cal_addUserMenuItem2"});
  const std::vector<std::pair<const char*, std::vector<Arg>>> cases = {
      {"cal_memoCopy", {N(0), N(0)}},
      {"cal_memoCopy", {}},
      {"cal_addUserMenuItem", {S("a"), S("b"), S("c")}},
      {"cal_noSuchCommand", {N(0)}},
      {"cal_MemoCopy", {N(0)}},
  };
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(name);
    sp = 0;
    ResultString.clear();
    EXPECT_EQ(run(name, args), 0);
    EXPECT_EQ(ResultString, "...<Error>...Unknown function.\n");
    // sp still equals the number of values pushed, so a refused lookup pops none of them.
    EXPECT_EQ(sp, static_cast<int>(args.size()));
  }
  EXPECT_TRUE(posted.empty());
}

TEST_F(Commands, MissingArgumentValuesFailWithTheStackMessage) {
  // One value is pushed but the call claims 2, which gives the stack message and no post.
  observe("cal_setAmModeBox");
  pushRow({1, 2});
  EXPECT_EQ(call("cal_setAmModeBox", 2), 0);
  EXPECT_EQ(ResultString, "...<Error>...Stack (calc)\n");
  EXPECT_TRUE(posted.empty());
}

// --- Without a window --------------------------------------------------------------------

TEST_F(Commands, ACommandThatNoWindowObservesFailsWithAMessage) {
  // With no observer at all, the command fails and its message names the notification.
  EXPECT_EQ(run("cal_memoCopy", {N(0)}), 0);
  EXPECT_EQ(ResultString, "...<Error>...No window receives [cal_memoCopy].\n");

  ResultString.clear();
  EXPECT_EQ(run("cal_setDocMenu", {N(2), S("a"), S("b")}), 0);
  // The alias cal_setDocMenu is reported under the name it posts, cal_setDocMenuButton.
  EXPECT_EQ(ResultString, "...<Error>...No window receives [cal_setDocMenuButton].\n");

  // Nothing in the application observes cal_command at all.
  ResultString.clear();
  EXPECT_EQ(run("cal_command", {S("a"), S("b")}), 0);
  EXPECT_EQ(ResultString, "...<Error>...No window receives [cal_command].\n");

  for (const char* request :
       {"cal_openWebSheet", "cal_webBrowser", "cal_wikiSearch", "cal_spotlightSearch"}) {
    ResultString.clear();
    // cal_openWebSheet takes a number here and the other three take text.
    EXPECT_EQ(run(request, {request == std::string("cal_openWebSheet") ? N(0) : S("word")}), 0);
    EXPECT_EQ(ResultString, "...<Error>...No window receives [" + std::string(request) + "].\n");
  }
}

TEST_F(Commands, APictureCommandWithoutItsWindowLeavesTheClipboardAlone) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QByteArray picture = pravella::Picture::fromImage(image).bytes();
  // Text put on the clipboard first must still be there after both commands fail, so neither
  // command wrote the picture to the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
  pushString("image1");
  pushPicture(picture);
  EXPECT_EQ(call("cal_setImageToAmModeButton", 2), 0);
  EXPECT_EQ(ResultString, "...<Error>...No window receives [cal_setImageToAmModeButton].\n");
  pushPicture(picture);
  push({S("a.jpg"), N(1)});
  EXPECT_EQ(call("cal_saveToSTJ", 3), 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));
}

TEST_F(Commands, TheBridgesOwnCommandsNeedNoWindow) {
  // This row needs no observer. It pushes the diary path under the test home as a string, and
  // msize equals the path's length.
  EXPECT_EQ(run("cal_getUserDiaryPath", {N(0)}), 1);
  ASSERT_EQ(sp, 1);
  std::string diary;
  getUserDiaryPath(diary);
  EXPECT_EQ(topString(), diary);
  EXPECT_EQ(diary, pravella::test::home().toStdString() + "/Documents/diary");
  EXPECT_EQ(top().msize, static_cast<int>(diary.size()));

  sp = 0;
  // These rows succeed with no observer and push nothing, as sp 0 below shows.
  for (const char* name :
       {"cal_FTPConnect", "cal_toggleGraphDispStatus"})
    EXPECT_EQ(run(name, {N(1)}), 1) << name;
  // 10 is the top of cal_setMemoSheetMenu's range, since 11 is refused above.
  EXPECT_EQ(run("cal_setMemoSheetMenu", {N(10), S("a"), S("b")}), 1);
  EXPECT_EQ(run("cal_setMemoSheetMenuButton", {N(1), S("a"), S("b")}), 1);
  EXPECT_EQ(sp, 0);
  EXPECT_EQ(ResultString, "");
}

TEST_F(Commands, WebSheetAndMemoSearchRequestsReachTheirWindows) {
  observeAll({"openWebViewSheet", "openWebSheetAndConnectURL_Y", "openWebSheetAndConnectURL_Wiki",
              "DoSpotlightSearch"});
  EXPECT_EQ(run("cal_openWebSheet", {R({1, 2, 3, 4}, 2)}), 1);  // only the type is tested
  EXPECT_EQ(run("cal_openWebBrowser", {N(0)}), 1);
  EXPECT_EQ(run("cal_googleSearch", {S("http://example.org/")}), 1);
  EXPECT_EQ(run("cal_wikiSearch", {S("moon")}), 1);
  EXPECT_EQ(run("cal_spotlightSearch", {S("sun")}), 1);
  EXPECT_EQ(run("cal_spotlightFooSearch", {S("sun")}), 1);
  // Two commands post openWebViewSheet with empty text. The two search commands post the same name
  // with the text "sun" and are told apart only by the last part, "0" or "1".
  EXPECT_EQ(posted, (std::vector<Posted>{{"openWebViewSheet", "", {}},
                                         {"openWebViewSheet", "", {}},
                                         {"openWebSheetAndConnectURL_Y", "http://example.org/", {}},
                                         {"openWebSheetAndConnectURL_Wiki", "moon", {}},
                                         {"DoSpotlightSearch", "sun", {"0"}},
                                         {"DoSpotlightSearch", "sun", {"1"}}}));
  EXPECT_EQ(sp, 0);
}

// --- Answers and failures ----------------------------------------------------------------

TEST_F(Commands, ObserversAnswerOntoTheRunningStack) {
  observe("cal_getAllMemo", [](const pravella::Notification&) { pravella::answerString("memo\ntext"); });
  observe("cal_getOpenedSheet", [](const pravella::Notification&) { pravella::answerNumber(7); });
  observe("cal_getMemoSelectedRange", [](const pravella::Notification&) {
    pravella::answerNumbers(std::vector<double>{4, 2});
  });
  observe("cal_getLocation", [](const pravella::Notification&) {
    pravella::answerNumbers(std::vector<double>{35, 135, 9});
  });
  observe("cal_getAmModeButtonFrame", [](const pravella::Notification& n) {
    pravella::answerNumbers(std::vector<double>{1, 2, 3, n.text.isEmpty() ? 0.0 : 4.0});
  });
  observe("cal_getStringOfAmModeTextField", [](const pravella::Notification& n) {
    pravella::answerString(QStringLiteral("field of ") + n.text);
  });

  // 99 stays under everything. Each call pops its argument and pushes its answer above it, so
  // after six questions sp is 7 and stack[0] is still 99.
  pushNumber(99);  // a value of the program's own below the answers
  EXPECT_EQ(run("cal_getAllMemo", {N(0)}), 1);
  EXPECT_EQ(sp, 2);
  EXPECT_EQ(topString(), "memo\ntext");
  // "memo\ntext" is 9 characters, counting the newline.
  EXPECT_EQ(top().msize, 9);

  EXPECT_EQ(run("cal_getOpenedSheet", {N(0)}), 1);
  // A number answer is 1 x 1. A row answer is 1 x N, with msize 1 and nsize the count.
  EXPECT_EQ(topReals(), std::vector<double>{7});
  EXPECT_EQ(top().msize, 1);
  EXPECT_EQ(run("cal_getMemoSelectedRange", {N(0)}), 1);
  EXPECT_EQ(topReals(), (std::vector<double>{4, 2}));
  EXPECT_EQ(top().msize, 1);
  EXPECT_EQ(top().nsize, 2);
  EXPECT_EQ(run("cal_getLocation", {N(0)}), 1);
  EXPECT_EQ(top().nsize, 3);
  // The text "b1" is not empty, so the observer answers 4 as the last element.
  EXPECT_EQ(run("cal_getAmModeButtonFrame", {S("b1")}), 1);
  EXPECT_EQ(topReals(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(run("cal_getStringOfAmModeTextField", {S("t1")}), 1);
  EXPECT_EQ(topString(), "field of t1");
  EXPECT_EQ(sp, 7);
  EXPECT_EQ(stack[0].data.doubles()[0], 99);
  EXPECT_EQ(ResultString, "");
}

TEST_F(Commands, AnObserverFailureFailsTheCommandWithoutAMessageOfItsOwn) {
  // failCommand makes the command return 0 and sets pv_ErrorCheck, with no message. The argument
  // is popped and nothing is pushed, so sp is 0.
  observe("cal_getDocumentPath", [](const pravella::Notification&) { pravella::failCommand(); });
  observe("cal_memoCopy");
  EXPECT_EQ(run("cal_getDocumentPath", {N(0)}), 0);
  EXPECT_EQ(pv_ErrorCheck, 1);
  EXPECT_EQ(sp, 0);
  EXPECT_EQ(ResultString, "");
  // The flag stays until the next command, which starts clean.
  EXPECT_EQ(run("cal_memoCopy", {N(0)}), 1);
  EXPECT_EQ(pv_ErrorCheck, 0);
}

TEST_F(Commands, AQuestionLeftWithoutAnswerFails) {
  // An observer that never answers a question makes it fail with a message naming the
  // notification.
  observe("cal_getAllMemo");  // answers nothing
  EXPECT_EQ(run("cal_getAllMemo", {N(0)}), 0);
  EXPECT_EQ(ResultString, "...<Error>...No answer came back from [cal_getAllMemo].\n");
}

TEST_F(Commands, AnAnswerThatCannotBePushedFailsTheCommand) {
  observe("cal_getAllMemo", [](const pravella::Notification&) {
    // A string of TNumber * 8 characters cannot be pushed, so answerString returns false. The
    // command then fails with "Too long string." and leaves sp at 0.
    EXPECT_FALSE(pravella::answerString(std::string(static_cast<std::size_t>(TNumber) * 8, 'x')));
  });
  EXPECT_EQ(run("cal_getAllMemo", {N(0)}), 0);
  EXPECT_EQ(pv_ErrorCheck, 1);
  EXPECT_EQ(ResultString, "...<Error>...Too long string.\n");
  EXPECT_EQ(sp, 0);
}

TEST_F(Commands, AnswerHelpersOutsideACommandFailInsteadOfWritingAnywhere) {
  // With no calculation stack set, an answer has nowhere to go: answerNumber returns false and
  // sets the flag instead.
  pv_calc = nullptr;
  pv_sp = nullptr;
  EXPECT_FALSE(pravella::answerNumber(1));
  EXPECT_EQ(pv_ErrorCheck, 1);
}

TEST_F(Commands, PicturesComeBackFromTheClipboardAndGoToIt) {
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QByteArray picture = pravella::Picture::fromImage(image).bytes();
  // cal_getImageFromAmMode posts under cal_getImageFromAmModeButton, which is observed here. For
  // "full" the picture goes onto the clipboard and comes back as a kValuePicture with the same
  // bytes; for anything else the clipboard is cleared.
  observe("cal_getImageFromAmModeButton", [&](const pravella::Notification& n) {
    if (n.text == "full") {
      DoCopyPictureToScrap(picture);
    } else {
      QGuiApplication::clipboard()->clear();
    }
  });
  EXPECT_EQ(run("cal_getImageFromAmMode", {S("full")}), 1) << ResultString;
  ASSERT_EQ(sp, 1);
  EXPECT_EQ(top().type, kValuePicture);
  EXPECT_EQ(top().msize, picture.size());
  EXPECT_EQ(QByteArray(top().data.chars(), top().msize), picture);

  sp = 0;
  EXPECT_EQ(run("cal_getImageFromAmModeButton", {S("empty")}), 0);
  EXPECT_EQ(ResultString, "...<Error>...No Picture in ClipBoard\n");
  EXPECT_EQ(sp, 0);

  QByteArray received;
  observe("cal_setImageToAmModeButton",
          [&](const pravella::Notification&) { received = pravella::pictureFromClipboard(); });
  ResultString.clear();
  // Name first, then picture. The observer reads the clipboard, so the bridge put the picture
  // there before posting, and the text of the post is the name alone.
  pushString("image1");
  pushPicture(picture);
  EXPECT_EQ(call("cal_setImageToAmModeButton", 2), 1) << ResultString;
  EXPECT_EQ(received, picture);
  EXPECT_EQ(posted.back(), (Posted{"cal_setImageToAmModeButton", "image1", {}}));

  // A number where the picture belongs is refused with the plain message.
  pushString("image1");
  pushNumber(0);
  EXPECT_EQ(call("cal_setImageToAmModeButton", 2), 0);
  EXPECT_EQ(ResultString, "...<Error>...Invalid arguments.\n");
}

// A window controller lives on the GUI thread and a program on its worker: the post waits for
// the observer there, and the answer is on the program's stack when the command returns.
TEST_F(Commands, DeliveryFromAWorkerThreadWaitsForTheWindowsThread) {
  // window belongs to this thread and is the observer's context. The worker's call returns only
  // after delivery, and the loop keeps this thread handling events until result leaves -1.
  QObject window;  // on this (the GUI) thread
  std::atomic<bool> ranOnGuiThread{false};
  const pravella::ObserverId id = pravella::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("cal_getFindString"), &window, [&](pravella::Notification& n) {
        // Records whether the observer ran on window's thread rather than on the worker.
        ranOnGuiThread = QThread::currentThread() == window.thread();
        pravella::answerString(QStringLiteral("found:") + n.text);
      });
  pushNumber(0);
  std::atomic<int> result{-1};
  std::thread worker([&] { result = call("cal_getFindString", 1); });
  while (result == -1) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  pravella::NotificationCenter::defaultCenter().removeObserver(id);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(ranOnGuiThread);
  ASSERT_EQ(sp, 1);
  // The number argument posts a single space, so the answer reads "found: ".
  EXPECT_EQ(topString(), "found: ");
}

// An observer that runs a program (a command script, say) starts a nested run whose commands
// use the bridge too; the outer command's answer must still land on the outer stack.
TEST_F(Commands, ANestedRunInsideAnObserverKeepsTheOuterCommandsStackAndFlag) {
  // inner and innerSp stand in for the nested run's own stack. Its command pops its argument
  // (innerSp back to 0) and fails, yet the outer answer still lands on the outer stack and the
  // outer flag ends at 0.
  VkCalcStack inner(kCalcStackSize);
  int innerSp = 0;
  observe("cal_memoCopy", [](const pravella::Notification&) { pravella::failCommand(); });
  observe("cal_getFileList", [&](const pravella::Notification&) {
    vkPushScalar(inner.data(), &innerSp, 0);
    vk_Code record;
    record.kind = kCodeFunction;
    record.name = "cal_memoCopy";
    record.argc = 1;
    int pc = 0;
    EXPECT_EQ(DoFunctionPravellaCommand(1, &record, &pc, inner.data(), &innerSp), 0);  // fails inside
    pravella::answerString("outer answer");
  });
  EXPECT_EQ(run("cal_getFileList", {S("/tmp")}), 1);
  EXPECT_EQ(innerSp, 0);
  ASSERT_EQ(sp, 1);
  EXPECT_EQ(topString(), "outer answer");
  EXPECT_EQ(pv_ErrorCheck, 0);
}

TEST_F(Commands, OtherBuiltInsAskForAnswersOnTheirOwnStack) {
  observe("cal_getFilePath", [](const pravella::Notification&) { pravella::answerString("/chosen/file"); });
  // A flag left at 1 must not stop this post.
  pv_ErrorCheck = 1;  // left over from an earlier failed command; must not fail this post
  // The answer is pushed onto the stack passed in, here the fixture's own stack.
  EXPECT_EQ(vkCallNotificationForAnswer(stack.data(), &sp, "cal_getFilePath", " "), 1);
  ASSERT_EQ(sp, 1);
  EXPECT_EQ(topString(), "/chosen/file");
  // With no observer, cal_callNotification returns 0 and leaves the "No window receives" message.
  EXPECT_EQ(cal_callNotification("calculationOnRunFunction", "1+1"), 0);
  EXPECT_EQ(ResultString, "...<Error>...No window receives [calculationOnRunFunction].\n");
}

}  // namespace
