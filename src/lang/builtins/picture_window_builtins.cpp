/*
 * Built-ins that open, close, move and size picture windows and open a movie window, each popping
 * its arguments last first from the language's value stack and returning 1, or 0 after a message.
 * Titles and file names pass through the shared text buffer vk_ta, so each title is copied into a
 * QString before the next pop reuses that buffer. When no window takes an open request, the
 * notification's name is reported.
 */
#include "lang/builtins/picture_window_builtins.h"

#include <QByteArray>
#include <QString>

#include <string>

#include "imaging/movie_windows.h"
#include "imaging/picture_windows.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/window_arguments.h"
#include "lang/report.h"
#include "lang/stack.h"
#include "lang/variables.h"
#include "platform/cformat.h"

namespace pravella::builtins {

namespace {

// The double scratch buffers are reused as byte text; the cast only reinterprets their storage.
char* text(double* buffer) { return reinterpret_cast<char*>(buffer); }

int popTitle(CalcStackEntry* stack, int* sp, QString& title) {
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  title = QString::fromUtf8(text(vk_ta));
  return 1;
}

// A 1 by 2 real (x, y or width, height).
int popPair(CalcStackEntry* stack, int* sp, double* pair) {
  VkArg a;
  if (!vkPopArg(stack, sp, vk_tb, &a)) return 0;
  // Anything but exactly one row of two reals is refused, so both pair values always come from a
  // popped 1 by 2 real.
  if (!a.isReal() || a.rows != 1 || a.cols != 2) return vkInvalidArguments();
  pair[0] = vk_tb[0];
  pair[1] = vk_tb[1];
  return 1;
}

int noReceiver(const char* name) {
  error_disp(cformat("No window receives [%s].", name));
  return 0;
}

}  // namespace

int showPictInWindow(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  QString title;
  if (!popTitle(stack, sp, title)) return 0;
  VkArg a;
  if (!vkPopArg(stack, sp, vk_tb, &a)) return 0;
  if (!a.isPicture() || a.rows <= 0) return vkInvalidArguments();
  // The argument's row count is taken as the picture's byte count, and that many bytes are copied
  // out of vk_tb.
  const QByteArray picture(text(vk_tb), a.rows);
  if (!picturewindows::openSubWindowWithImage(picture, title))
    return noReceiver(picturewindows::kOpenNotification);
  return 1;
}

int closePictWindowBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  QString title;
  if (!popTitle(stack, sp, title)) return 0;
  picturewindows::closePictWindow(title);
  return 1;
}

int closeAllPictWindowBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double ignored = 0;
  // The single argument is popped and ignored, so the call still consumes its operand.
  if (!vkPopNumber(stack, sp, &ignored)) return 0;
  picturewindows::closeAllPictWindow();
  return 1;
}

int movePictWindowBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double at[2];
  QString title;
  // The pair is on top, so it is popped before the title, the reverse of the argument order.
  if (!popPair(stack, sp, at) || !popTitle(stack, sp, title)) return 0;
  if (!windowPlaceAccepted(at[0], at[1])) return vkInvalidArguments();
  picturewindows::movePictWindow(title, at[0], at[1]);
  return 1;
}

int sizePictWindowBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double size[2];
  QString title;
  if (!popPair(stack, sp, size) || !popTitle(stack, sp, title)) return 0;
  if (!windowSizeAccepted(2, size)) return 0;
  picturewindows::sizePictWindow(title, size[0], size[1]);
  return 1;
}

int openMovieWindowBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  QString title;
  if (!popTitle(stack, sp, title)) return 0;
  if (!vkPopString(stack, sp, text(vk_ta))) return 0;
  // Relative names, as for the file built-ins, count from the working folder.
  std::string full;
  // A name too long for a path was reported as such: no second, wrong cause.
  if (!changeFullPath(text(vk_ta), full)) return 0;
  // Only the Opened outcome reaches the final return 1; the other two report and return 0.
  switch (motion::openMovieWindowWithMovie(QString::fromStdString(full), title)) {
    case motion::OpenMovieResult::NoReceiver:
      return noReceiver(motion::kOpenMovieWindowNotification);
    case motion::OpenMovieResult::NotAMovie:
      error_disp(motion::notAMovieReason(QString::fromStdString(full)));
      return 0;
    case motion::OpenMovieResult::Opened:
      break;
  }
  return 1;
}

}  // namespace pravella::builtins
