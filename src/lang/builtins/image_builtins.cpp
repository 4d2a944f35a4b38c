#include "lang/builtins/image_builtins.h"

#include <QByteArray>

#include "graphics/picture.h"
#include "graphics/picture_filter.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace {

// A factor below 1 would correct every pixel toward its neighbours' spread.
int refuseFactor(double factor) {
  return pravella::refuseArgument("gazoHosei", 2, 0, 1, 1, factor, "a factor below 1");
}

// An outlier is judged against neighbours on every side: an image of fewer than three rows or
// columns has none to judge by. The refusal names the size given and the size needed.
int refuseSize(const char* what, const char* kind, int rows, int cols) {
  error_disp(pravella::cformat("%s: argument 1 is a %s of %d x %d, not one of 3 or more rows and columns.", what, kind,
                     rows, cols));
  return 0;
}

}  // namespace

int vkGazoHoseiBuiltin(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int argc = code[*pc].argc;
  if (argc < 1 || argc > 3) {
    error_disp_unknown("Unknown function.");
    return 0;
  }
  double factor = 1.0, halfWidth = 2;
  if (argc == 3) {
    if (!vkPopNumber(stack, sp, &halfWidth)) return 0;
    if (!(halfWidth >= 1))
      return pravella::refuseArgument(pravella::kInvalidArguments, 3, 0, 1, 1, halfWidth,
                                      "a window of no width");
  }
  if (argc >= 2 && !vkPopNumber(stack, sp, &factor)) return 0;
  // A half-width past the image's side covers the whole image, however far past it lies.
  const int k = vkClampToInt(halfWidth);
  VkArg image;
  if (!vkPopArg(stack, sp, vk_ta, &image)) return 0;
  if (image.isPicture()) {
    const QByteArray picture(reinterpret_cast<const char*>(vk_ta), image.rows);
    const pravella::Picture source(picture);
    // The correction needs three rows and columns of pixels and a factor of at least 1.
    if (source.width() <= 2 || source.height() <= 2)
      return refuseSize("gazoHosei", "picture", source.height(), source.width());
    if (!(factor >= 1)) return refuseFactor(factor);
    QByteArray out;
    if (!vkGazoHoseiPicture(picture, factor, k, out)) return 0;
    return PushToStack(stack, sp, out.constData(), kValuePicture, static_cast<int>(out.size()), 0);
  }
  if (!image.isReal()) return vkInvalidArguments();
  if (image.rows <= 2 || image.cols <= 2)
    return refuseSize(pravella::kInvalidArguments, "matrix", image.rows, image.cols);
  if (!(factor >= 1)) return refuseFactor(factor);
  // With the arguments tested, only the break or a lack of memory ends the routine, and each
  // has said so.
  if (!gazoHosei(vk_ta, image.rows, image.cols, vk_tc, factor, k)) return 0;
  // The corrected image is the last pass's work image, which equals the image.
  return vkPushReals(stack, sp, vk_ta, image.rows, image.cols);
}
