#pragma once
// Whether a text holds a letter that reads right to left (Hebrew, Arabic and the like): a
// document without one is laid out left to right without each paragraph being read for its
// direction (editors/ui/long_memo_layout.h).

#include <QStringView>

namespace pravella {

bool holdsRightToLeft(QStringView text);

}  // namespace pravella
