#pragma once
// Checks a triangulation's result in exact whole numbers of the test's own (GMP), on the doubles
// it returned: every corner is a point given, every triangle has an area, the triangles on
// either side of an edge lie on either side of it, an edge of one triangle has no point beyond
// it, the areas add up exactly to the hull's, every point is a corner, there are 2n - h - 2
// triangles for n distinct points with h on the hull, and no point lies inside a triangle's
// circle.

#include <vector>

// `given`: the rows (x, y, value) as passed; `out`: 9 values a triangle. With `everyPoint`,
// every point is tested against every triangle's circle; else each inner edge's far corner
// against its neighbour's circle (which, in a mesh that passed the other checks, is the same).
void expectExactDelaunayTiling(const std::vector<double>& given, const std::vector<double>& out, int count,
                               bool everyPoint = true);
