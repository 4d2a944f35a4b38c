#include "imaging/video/active_contour.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "imaging/media_module.h"
#include "imaging/video/cv_picture.h"
#include "lang/report.h"
#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace {
// Past this a point lies beyond any picture and its coordinate beyond what the fit computes in.
constexpr double kFarthestPoint = 1e9;
}  // namespace

int DoRinkaku_cv(const void* bytes, std::size_t length, const double* points, int n,
                 pravella::Picture& picture, const double* weights) {
  using namespace pravella;
  // A weight the float cannot hold, or a point no picture reaches, would be fitted as some
  // other number; nan and the infinities never get here (the argument check refuses them).
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(weights[i]) <= std::numeric_limits<float>::max()))
      return refuseElement("Invalid rinkaku_cv weights", i, 1, 3, numberName(weights[i]),
                           "a number past the largest float");
  for (int i = 0; i < 2 * n; ++i)
    if (!(std::fabs(points[i]) <= kFarthestPoint))
      return refuseElement("Invalid rinkaku_cv points", i, n, 2, numberName(points[i]), kNoPlace);
  QImage colour;
  if (!pictData2IplImage(bytes, length, colour)) {
    error_disp("Invalid arguments.");
    return 0;
  }
  QString why;
  const media::MediaFunctions* module = media::mediaFunctions(&why);
  if (!module) {
    error_disp(("rinkaku_cv: " + why).toStdString());
    return 0;
  }
  const media::SnakeWeights w{static_cast<float>(weights[0]), static_cast<float>(weights[1]),
                              static_cast<float>(weights[2])};
  std::vector<QPoint> contour(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto coordinate = [](double v) {
      return static_cast<int>(std::trunc(v));
    };
    contour[i] = QPoint(coordinate(points[2 * i]), coordinate(points[2 * i + 1]));
  }
  return IplImage2pict(module->fitSnake(colour, contour, w), picture);
}
