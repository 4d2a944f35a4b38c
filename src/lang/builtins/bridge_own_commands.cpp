// The application commands that the bridge carries out itself, or with work around the post:
// the web sheet and memo search requests, the diary path, the pictures that travel over the
// clipboard, and the commands whose argument handling is their own.

#include "lang/builtins/bridge_own_commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <string>
#include <vector>

#include "diary/month_list_requests.h"
#include "editors/text_services.h"
#include "graphics/picture_clipboard.h"
#include "lang/builtins/command_args.h"
#include "lang/builtins/command_bridge.h"
#include "lang/builtins/command_ranges.h"
#include "lang/report.h"
#include "lang/stack.h"
#include "lang/stdlib/not_finite.h"
#include "lang/variables.h"
#include "net/web/web_sheet_requests.h"
#include "platform/cformat.h"
#include "platform/notification_center.h"

namespace pravella::bridge {

namespace {

// A request to a window that has no observer: the same message an unobserved post gives.
int noWindow(const CalCommand& c) {
  // The same wording cal_callNotification uses, so that a command the bridge carries out itself
  // reads like one that went through a post.
  error_disp(cformat("No window receives [%s].", std::string(c.name).c_str()));
  return 0;
}

// Whether a window observes the command's notification. Checked before a picture replaces
// what the user had on the clipboard, so that a command that cannot be carried out leaves it.
bool windowReceives(const CalCommand& c) {
  const std::string name(c.notification());
  // A picture must not reach the clipboard when no window will take it, so the observers are
  // checked here, before DoCopyPictureToScrap, rather than by the later post.
  if (NotificationCenter::defaultCenter().hasObservers(QString::fromStdString(name))) return true;
  error_disp(cformat("No window receives [%s].", name.c_str()));
  return false;
}

int openWebSheetCommand(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  // The argument only has to be some real matrix; its value and shape are not used.
  if (!popRealAnyShape(stack, sp)) return 0;
  return openWebSheet() ? 1 : noWindow(c);
}

int webRequest(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  std::string text;
  if (!popString(stack, sp, text)) return 0;
  bool taken = false;
  // Only the four web and search specials reach here; any other leaves taken false and is reported
  // as having no window.
  switch (c.special) {
    case CalSpecial::WebBrowser:
      taken = DoWebBrowser(text.c_str());
      break;
    case CalSpecial::WikiSearch:
      taken = DoWebBrowserWithWikiSearch(text.c_str());
      break;
    case CalSpecial::SpotlightSearch:
      taken = DoSpotlightSearchOnVK(text.c_str(), 0);
      break;
    case CalSpecial::SpotlightFooSearch:
      taken = DoSpotlightSearchOnVK(text.c_str(), 1);
      break;
    default:
      break;
  }
  return taken ? 1 : noWindow(c);
}

int userDiaryPath(CalcStackEntry* stack, int* sp) {
  double unused = 0.0;
  // The single number argument is popped and checked only so that the stack loses it; its value is
  // ignored.
  if (!popNumber(stack, sp, unused)) return 0;
  std::string path;
  getUserDiaryPath(path);
  return PushToStack(stack, sp, path.c_str(), kValueString, static_cast<int>(path.size()), 0);
}

// The observer puts the control's picture on the clipboard; the bridge brings it to the stack.
int getImage(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  std::string name;
  if (!popString(stack, sp, name)) return 0;
  // The post runs first because the observer is what puts the control's picture on the clipboard;
  // a failed post has already reported.
  if (!postCommand(c.notification(), name)) return 0;
  // The clipboard is read only under a GUI application, so a core-only instance reports instead.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    error_disp("Can not get currentScrap");
    return 0;
  }
  const QByteArray picture = pictureFromClipboard();
  if (picture.isEmpty()) {
    error_disp("No Picture in ClipBoard");
    return 0;
  }
  // A picture of TNumber * 8 bytes or more is refused before anything is pushed.
  if (static_cast<std::size_t>(picture.size()) >= static_cast<std::size_t>(TNumber) * 8) {
    error_disp("Too Big Text");
    return 0;
  }
  return PushToStack(stack, sp, picture.constData(), kValuePicture, static_cast<int>(picture.size()), 0);
}

// A picture for a control: it travels over the clipboard, the control's name in the payload.
int setImage(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  QByteArray picture;
  std::string name;
  // The picture is the last argument, so it is on top and popped before the name.
  if (!popPicture(stack, sp, picture)) return 0;
  if (!popString(stack, sp, name)) return 0;
  // Short-circuit order matters: with no receiving window the clipboard is left as the user had
  // it.
  if (!windowReceives(c) || !DoCopyPictureToScrap(picture)) return 0;
  return postCommand(c.notification(), name);
}

int saveToSTJ(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  double quality = 0.0;
  std::string file;
  QByteArray picture;
  if (!popNumber(stack, sp, quality)) return 0;
  // Written as a negated range so that nan fails too: 0 and nan are refused, 1 and 0.5 pass.
  if (!(quality > 0 && quality <= 1))
    return pravella::refuseArgument(pravella::kInvalidArguments, 3, 0, 1, 1, quality,
                                    "not a quality above 0 and at most 1");
  if (!popString(stack, sp, file)) return 0;
  if (!popPicture(stack, sp, picture)) return 0;
  std::string path;
  // changeFullPath turns the file argument into a full path; the command stops with 0 when it
  // fails.
  if (!changeFullPath(file, path)) return 0;
  if (!windowReceives(c) || !DoCopyPictureToScrap(picture)) return 0;
  // The payload is the path and the quality in "%g", for example a quality of 0.75 gives
  // "<path>\t0.75".
  return postCommand(c.notification(), path + '\t' + fieldReal(quality));
}

// A string goes to `onString` with the text; a number to the command's own name with " ".
int stringOrNumber(const CalCommand& c, CalcStackEntry* stack, int* sp, const char* onString) {
  StringOrNumber arg;
  if (!popStringOrNumber(stack, sp, arg)) return 0;
  if (arg.isString) return postCommand(onString, arg.text);
  // A number's value is not sent: the post carries " " only.
  return postCommand(c.notification(), " ");
}

int setCalendarView(CalcStackEntry* stack, int* sp) {
  double number = 0.0;
  if (!popNumber(stack, sp, number)) return 0;
  // Only exactly 0 selects the base view; every other number, nan included since nan == 0.0 is
  // false, selects "cal_setCalendarView_01".
  return postCommand(number == 0.0 ? "cal_setCalendarViewBase" : "cal_setCalendarView_01", " ");
}

int noEffect(CalcStackEntry* stack, int* sp) {
  double unused = 0.0;
  // Pops and checks one number and posts nothing, so the program sees success with the argument
  // consumed.
  return popNumber(stack, sp, unused) ? 1 : 0;
}

int command(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  std::string a, b;
  // The second argument is on top and popped first. Only b is posted; a is checked but never sent.
  if (!popString(stack, sp, b)) return 0;
  if (!popString(stack, sp, a)) return 0;
  // a must be 1 to 1,023 bytes and b non-empty, else Invalid arguments.
  if (a.empty() || a.size() >= 1024 || b.empty()) return invalidArguments();
  return postCommand(c.notification(), b);
}

int addUserMenuItem2(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  std::string a, b;
  if (!popString(stack, sp, b)) return 0;
  if (!popString(stack, sp, a)) return 0;
  if (a.empty() || b.empty()) return invalidArguments();
  // Payload is the two texts joined by a tab, for example "File\tOpen".
  return postCommand(c.notification(), a + '\t' + b);
}

int addUserMenuItem4(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  double k = 0.0;
  std::string a, b, key;
  if (!popNumber(stack, sp, k)) return 0;
  if (!popString(stack, sp, key)) return 0;
  if (!popString(stack, sp, b)) return 0;
  if (!popString(stack, sp, a)) return 0;
  // The key must be exactly one byte.
  if (a.empty() || b.empty() || key.size() != 1) return invalidArguments();
  std::string field;
  // fieldInteger refuses values outside 32-bit integers; the range check is then made on argument
  // 4. For k = 2.9 the field is "2".
  if (!fieldInteger(k, field) || !calNumbersInRange(c.name, 4, &k, 1, 1, true)) return 0;
  return postCommand(c.notification(), a + '\t' + b + '\t' + key + '\t' + field);
}

int setAmModeButtonTitleX(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  std::vector<double> e;
  std::string a, b, d;
  // popRow refuses anything but a 1 x 5 real row, so e[0] to e[4] exist below.
  if (!popRow(stack, sp, 5, e)) return 0;
  if (!popString(stack, sp, d)) return 0;
  if (!popString(stack, sp, b)) return 0;
  if (!popString(stack, sp, a)) return 0;
  // The control's name field holds 1,023 bytes.
  if (a.size() > 1023) return invalidArguments();
  std::string payload = a + '\t' + b + '\t' + d;
  std::string field;
  // Only e[0] becomes an integer field; the range check covers all five numbers.
  if (!fieldInteger(e[0], field) || !calNumbersInRange(c.name, 4, e.data(), 1, 5, false)) return 0;
  payload += '\t' + field;
  // The other four go as "%g" reals, giving for example "a\tb\td\t3\t0.5\t1\t2\t4".
  for (std::size_t i = 1; i < e.size(); ++i) payload += '\t' + fieldReal(e[i]);
  return postCommand(c.notification(), payload);
}

}  // namespace

// Reached from runCommand for the Special form; each case pops its own arguments and posts, or
// reports and returns 0.
int runSpecialCommand(const CalCommand& c, CalcStackEntry* stack, int* sp) {
  switch (c.special) {
    case CalSpecial::OpenWebSheet:
      return openWebSheetCommand(c, stack, sp);
    case CalSpecial::WebBrowser:
    case CalSpecial::WikiSearch:
    case CalSpecial::SpotlightSearch:
    case CalSpecial::SpotlightFooSearch:
      return webRequest(c, stack, sp);
    case CalSpecial::UserDiaryPath:
      return userDiaryPath(stack, sp);
    case CalSpecial::GetImage:
      return getImage(c, stack, sp);
    case CalSpecial::SetImage:
      return setImage(c, stack, sp);
    case CalSpecial::SaveToSTJ:
      return saveToSTJ(c, stack, sp);
    case CalSpecial::BuildAmModeObject:
      return stringOrNumber(c, stack, sp, "buildAmModeObjectWithPath");
    case CalSpecial::OpenURL:
      return stringOrNumber(c, stack, sp, "cal_openURL_str");
    case CalSpecial::SetCalendarView:
      return setCalendarView(stack, sp);
    case CalSpecial::NoEffect:
      return noEffect(stack, sp);
    case CalSpecial::Command:
      return command(c, stack, sp);
    case CalSpecial::AddUserMenuItem2:
      return addUserMenuItem2(c, stack, sp);
    case CalSpecial::AddUserMenuItem4:
      return addUserMenuItem4(c, stack, sp);
    case CalSpecial::SetAmModeButtonTitleX:
      return setAmModeButtonTitleX(c, stack, sp);
    // These never arrive through the shown callers: runCommand handles NoEffectMenu3 through
    // buildPayload, and FileCode is a TextText check there. If one does arrive, it is refused
    // below.
    case CalSpecial::None:
    case CalSpecial::NoEffectMenu3:
    case CalSpecial::FileCode:
      break;
  }
  return invalidArguments();
}

}  // namespace pravella::bridge
