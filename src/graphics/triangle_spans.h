#pragma once
// The rows of a triangle's region (see outline_region.h) one at a time, without building the
// region: a triangle with a corner 32,767 pixels away costs only the rows asked for.

#include <QPoint>

#include <array>

namespace pravella {

// The pixels of row y that the region of the outline through `corners` covers, as the half-open
// run [*left, *right); false when the row has none. The same pixels as outlineRegion of the
// same three points: scanlines from the top corner's y (included) to the bottom's (excluded),
// level edges left out, each edge's x at row y its top x plus ceil((y - top y) dx / dy).
bool triangleRow(const std::array<QPoint, 3>& corners, int y, int* left, int* right);

}  // namespace pravella
