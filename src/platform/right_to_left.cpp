#include "platform/right_to_left.h"

namespace pravella {

bool holdsRightToLeft(QStringView text) {
  for (const QChar c : text) {
    // Below Hebrew no letter reads right to left.
    if (c.unicode() < 0x0590) continue;
    const QChar::Direction direction = c.direction();
    if (direction == QChar::DirR || direction == QChar::DirAL) return true;
  }
  return false;
}

}  // namespace pravella
