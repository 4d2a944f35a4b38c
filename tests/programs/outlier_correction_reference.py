#!/usr/bin/env python3
"""The outlier correction (gazoHosei) taken apart from the application, with exact fractions,
for the golden cases of values spread over the doubles' range in builtins_g.case: prints each
case's program and the text it must give. Every sum is exact and rounded once where the
routine rounds it; everything else is the same double arithmetic. Slow: minutes for a 16 x 16
image, seconds for the cases here."""

import math
from fractions import Fraction


def to_double(x):
    try:
        return float(x)  # rounded once, to nearest with ties to even
    except OverflowError:
        return math.inf if x > 0 else -math.inf


def spread_scale(largest):
    # Values past 2^+-400 are taken times a power of two that brings the largest near 1.
    if not largest > 0 or largest == math.inf:
        return 1.0
    exponent = math.frexp(largest)[1]
    return 1.0 if -400 < exponent < 400 else math.ldexp(1.0, min(-exponent, 1000))


def judge(values, f):
    """The window's mean, bound and whether its outliers move; None where a value is not finite."""
    if not all(math.isfinite(v) for v in values):
        return None
    n = len(values)
    scale = spread_scale(max(abs(v) for v in values))
    shift = Fraction(2) ** (0 if scale == 1 else round(math.log2(scale)))
    exact = [Fraction(v) for v in values]
    s, q = sum(exact), sum(x * x for x in exact)
    mean = values[0] * scale + to_double((s - n * exact[0]) * shift) / n
    mean = mean if scale == 1 else mean / scale
    deviation = math.sqrt(to_double((n * q - s * s) / n * shift * shift) / n) / scale
    return mean, f * deviation, deviation > 1e-12


def correct(image, rows, cols, f, k):
    """Passes until none corrects a pixel; the image after them and the number of passes."""
    k = max(0, min(k, max(rows, cols)))
    h_r, h_c = min(2 * k + 1, rows), min(2 * k + 1, cols)
    for passes in range(1, 1001):
        windows, out, count = {}, list(image), 0
        for r in range(rows):
            for c in range(cols):
                a, b = max(0, min(r - k, rows - h_r)), max(0, min(c - k, cols - h_c))
                if (a, b) not in windows:
                    values = [image[i * cols + j] for i in range(a, a + h_r) for j in range(b, b + h_c)]
                    judged = judge(values, f)
                    inliers = []
                    if judged:
                        inliers = [Fraction(v) for v in values if abs(v - judged[0]) <= judged[1]]
                    windows[(a, b)] = judged, inliers
                judged, inliers = windows[(a, b)]
                v = image[r * cols + c]
                if judged and judged[2] and abs(v - judged[0]) > judged[1]:
                    count += 1
                    if inliers:
                        out[r * cols + c] = to_double(sum(inliers)) / len(inliers)
        if count == 0:
            return image, passes
        image = out
    return image, passes


def case(name, literals, k):
    rows, cols = len(literals), len(literals[0])
    image = [float(x) for row in literals for x in row]
    result, passes = correct(image, rows, cols, 1.0, k)
    print(f"~ {passes} passes")
    print(f"{name} = " + " ".join("|" + ", ".join(row) + "|" for row in literals) + ";")
    print(f'setFormat("%.17g"); gazoHosei({name}, 1, {k});')
    print("---")
    for i in range(rows):
        print(" ".join("%.17g" % result[i * cols + j] for j in range(cols)))
    print(".OK.\n")


if __name__ == "__main__":
    case("a", [["%de%+d" % (1 + (7 * i + 3 * j) % 9, (37 * (5 * i + j)) % 601 - 300) for j in range(5)]
               for i in range(5)], 1)
    case("b", [["%s%de%+d" % ("-" if (5 * i + j) % 3 == 1 else "", 1 + (5 * i + 2 * j) % 9,
                               (53 * (5 * i + j)) % 601 - 300) for j in range(5)] for i in range(6)], 1)
