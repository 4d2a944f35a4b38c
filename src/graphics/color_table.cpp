/*
 * Builds and hands out every colour the plots use. The rainbow channels are computed once at start
 * from a short list of knots. The popRGBColor tables are filled row by row from small formulas,
 * and the fixed colour numbers come from a constant list. UColor and ColorNumber hold the user's
 * named colours: initUnixColor must fill them before ColorNameToNum, colorForReference or
 * DoGetUnixColor can find any, and until then those lookups fall back to black or grey.
 */
#include "graphics/color_table.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/graphics_hooks.h"
#include "graphics/offscreen_world.h"
#include "lang/stdlib/not_finite.h"
#include "platform/bounded_read.h"
#include "platform/free_names.h"
#include "platform/paths.h"
#include "platform/settings_files.h"

namespace {

// The rainbow's defining rows; the rows between rise or fall in equal steps.
struct Knot {
  // index is the table row (0..255) at which the knot's red, green and blue hold exactly; knots
  // appear in rising index order.
  int index, r, g, b;
};
constexpr Knot kKnots[] = {
    {0, 0, 0, 0},       {19, 100, 0, 97},   {20, 97, 0, 102},   {39, 50, 0, 200},  {49, 25, 0, 213},
    {50, 22, 4, 215},   {59, 0, 40, 227},   {79, 0, 120, 255},  {80, 0, 124, 251}, {99, 0, 200, 191},
    {100, 0, 201, 188}, {129, 0, 255, 95},  {139, 0, 255, 63},  {140, 6, 255, 60}, {159, 127, 255, 0},
    {179, 255, 255, 0}, {189, 255, 255, 0}, {190, 255, 249, 0}, {191, 255, 255, 0}, {192, 255, 251, 0},
};

// Rows between two knots are rounded linear blends: between {0, 0,0,0} and {19, 100,0,97}, row 10
// has red lround(100 * 10 / 19) = 53. A knot row is written by both its segments with the same
// value, and indices strictly rise, so the division never meets 0.
std::array<std::uint8_t, 256> rainbow(int channel) {
  std::array<std::uint8_t, 256> out{};
  auto value = [channel](const Knot& k) { return channel == 0 ? k.r : channel == 1 ? k.g : k.b; };
  for (std::size_t i = 0; i + 1 < std::size(kKnots); ++i) {
    const Knot& a = kKnots[i];
    const Knot& b = kKnots[i + 1];
    for (int k = a.index; k <= b.index; ++k) {
      const double t = static_cast<double>(k - a.index) / (b.index - a.index);
      out[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(value(a) + t * (value(b) - value(a))));
    }
  }
  // From row 192 to 255 red stays 255, green falls by 4 a row down to 0 and blue stays 0.
  for (int k = 192; k < 256; ++k) {
    const int g = std::max(0, 251 - 4 * (k - 192));
    out[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(channel == 0 ? 255 : channel == 1 ? g : 0);
  }
  return out;
}

// The eight fixed colours as the old drawing system's standard colours draw them.
constexpr QRgb kFixedColors[9] = {
    0,                  // unused: 0 counts as 1
    qRgb(0, 0, 0),      // 1 black
    qRgb(221, 8, 6),    // 2 red
    qRgb(0, 128, 17),   // 3 green
    qRgb(0, 0, 212),    // 4 blue
    qRgb(2, 171, 234),  // 5 cyan
    qRgb(242, 8, 132),  // 6 magenta
    qRgb(252, 243, 5),  // 7 yellow
    qRgb(255, 255, 255) // 8 white
};

// kFixedNames[i] is the name of colour number i + 1, matching kFixedColors[i + 1].
constexpr const char* kFixedNames[8] = {"black", "red", "green", "blue", "cyan", "magenta", "yellow", "white"};

// Each entry out[3k + c] is row(k, c); the capture-free lambdas given convert to this function
// pointer.
void fillTable(double out[768], int (*row)(int k, int channel)) {
  for (int k = 0; k < 256; ++k)
    for (int c = 0; c < 3; ++c) out[3 * k + c] = row(k, c);
}

void fillRainbow(double out[768]) {
  for (int k = 0; k < 256; ++k) {
    out[3 * k] = RAINBOW_R[static_cast<std::size_t>(k)];
    out[3 * k + 1] = RAINBOW_G[static_cast<std::size_t>(k)];
    out[3 * k + 2] = RAINBOW_B[static_cast<std::size_t>(k)];
  }
}

bool isAny(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

}  // namespace

// Built once during static initialisation, channel 0 red, 1 green, 2 blue.
const std::array<std::uint8_t, 256> RAINBOW_R = rainbow(0);
const std::array<std::uint8_t, 256> RAINBOW_G = rainbow(1);
const std::array<std::uint8_t, 256> RAINBOW_B = rainbow(2);

// Empty until initUnixColor; ColorNumber counts the records actually read, so lookups stop there.
std::vector<UColorRecord> UColor;
std::int32_t ColorNumber = 0;

int GetRGBColorTable(std::uint8_t table[768]) {
  std::vector<double> rgb;
  if (pravella::graphics::readProgramVariable("RGB", rgb) && rgb.size() >= 768) {
    for (int i = 0; i < 768; ++i) {
      const double v = rgb[static_cast<std::size_t>(i)];
      // Truncation keeps the low byte, so 300 becomes 44 and -1 becomes 255. A value that is not
      // finite or is too large for long long becomes 0 rather than an undefined conversion.
      const long long n = std::isfinite(v) && std::fabs(v) < 9e18 ? static_cast<long long>(v) : 0;
      table[i] = static_cast<std::uint8_t>(n & 0xFF);
    }
    return 1;
  }
  for (int k = 0; k < 256; ++k) {
    table[3 * k] = RAINBOW_R[static_cast<std::size_t>(k)];
    table[3 * k + 1] = RAINBOW_G[static_cast<std::size_t>(k)];
    table[3 * k + 2] = RAINBOW_B[static_cast<std::size_t>(k)];
  }
  return 1;
}

int GetCheckedRGBColorTable(std::uint8_t table[768]) {
  std::vector<double> rgb;
  if (pravella::graphics::readProgramVariable("RGB", rgb) && rgb.size() >= 768) {
    const int rows = static_cast<int>(rgb.size() / 3);
    // Only the first 768 elements are checked, the same ones GetRGBColorTable uses. A missing or
    // short variable falls through to the rainbow.
    const long long at = pravella::firstNotFinite(rgb.data(), 768);
    if (at >= 0)
      return pravella::refuseElement("Invalid RGB colour table", at, rows, 3, pravella::notFiniteName(rgb[at]),
                                     pravella::kNoIntegerPart);
  }
  return GetRGBColorTable(table);
}

int vkColorTable_RGB(const std::string& name, double number, int type, double out[768]) {
  using pravella::graphics::reportError;
  int n = -1;
  if (type == 3) {
    // A number that is not finite or lies past ±2e9 becomes -1, which matches no table and ends in
    // the "No defined color number" report.
    n = std::isfinite(number) && std::fabs(number) < 2e9 ? static_cast<int>(number) : -1;
  } else if (type != 5) {
    reportError("Invalid arguments.");
    return 0;
  }
  // For type 3 the name is empty, so only the number branches can match. For type 5, n stays -1.
  const std::string s = type == 5 ? name : std::string();
  // Exact names are tried before the first-letter fallbacks below. So "RR" gives red fading to
  // white, not a red ramp, and "rainbow" and "RGB" are not caught by their leading 'r' or 'R'.
  if (isAny(s, {"B&W", "b&w", "mono"}) || n == 1) {
    fillTable(out, [](int k, int) { return k; });
  } else if (isAny(s, {"R&B", "r&b"})) {
    fillTable(out, [](int k, int c) {
      // Rows run from blue (0,0,252) through near white at 125 to (252,0,0) at row 255.
      if (k <= 125) return c == 2 ? 252 : 2 * k;
      if (k <= 128) return 252;
      return c == 0 ? 252 : 252 - 2 * (k - 129);
    });
  } else if (isAny(s, {"RR", "rr"})) {
    fillTable(out, [](int k, int c) { return c == 0 ? 255 : 255 - k; });
  } else if (isAny(s, {"BB", "bb"})) {
    fillTable(out, [](int k, int c) { return c == 2 ? 255 : 255 - k; });
  } else if (isAny(s, {"GG", "gg"})) {
    fillTable(out, [](int k, int c) { return c == 1 ? 255 : 255 - k; });
  } else if (isAny(s, {"RGB", "rgb"})) {
    fillTable(out, [](int k, int c) {
      if (c == 2) return k <= 125 ? 250 - 2 * k : 0;
      if (c == 0) return k <= 128 ? 0 : 2 * (k - 129);
      const double d = k - 128;
      // Green peaks at 252 on row 128 and halves 20 rows away: d = 20 gives 252 / 2 = 126.
      return static_cast<int>(252.0 / (d * d / 400.0 + 1.0));
    });
  } else if (s == "rainbow" || n == 0) {
    fillRainbow(out);
  } else if (n == 2) {
    fillTable(out, [](int k, int c) { return c == 0 ? k : c == 1 ? 0 : 255 - k; });
  } else if (n == 3) {
    // Green rises by 2 to 254 at rows 127 and 128, then falls to 0 at row 255.
    fillTable(out, [](int k, int c) { return c == 0 ? k : c == 2 ? 255 - k : (k < 128 ? 2 * k : 2 * (255 - k)); });
  } else if (type == 3) {
    reportError("No defined color number ! " + pravella::numberName(number) + " is none of 0 to 3.");
    return 0;
  } else if (!s.empty() && (s[0] == 'B' || s[0] == 'b')) {
    fillTable(out, [](int k, int c) { return c == 2 ? k : 0; });
  } else if (!s.empty() && (s[0] == 'G' || s[0] == 'g')) {
    fillTable(out, [](int k, int c) { return c == 1 ? k : 0; });
  } else if (!s.empty() && (s[0] == 'R' || s[0] == 'r')) {
    fillTable(out, [](int k, int c) { return c == 0 ? k : 0; });
  } else {
    fillRainbow(out);
  }
  return 1;
}

int DoPopRGBColor(double n, double out[768]) {
  // Only 0 is accepted; a NaN compares unequal and is refused.
  if (n == 0) {
    fillRainbow(out);
    return 1;
  }
  pravella::graphics::reportError("No defined color number ! " + pravella::numberName(n) + " is not 0.");
  return 0;
}

RGBColor getRGBColorFrom256value(double red, double green, double blue) {
  auto component = [](double v) {
    const int n = std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int>(v) : 0;
    // Values 0..255 become v * 256. Only the low byte of a larger whole number survives the 16-bit
    // cast, so 256 gives 0.
    return static_cast<std::uint16_t>(n << 8);
  };
  return {component(red), component(green), component(blue)};
}

std::int32_t ColorNameToNum(const std::string& name) {
  if (name.empty()) return 0;
  // Fixed names win: a user colour also named "red" still gives 2.
  for (int i = 0; i < 8; ++i)
    if (name == kFixedNames[i]) return i + 1;
  for (int i = 0; i < ColorNumber && i < static_cast<int>(UColor.size()); ++i)
    if (name == UColor[static_cast<std::size_t>(i)].name) return -(i + 1);
  // An unknown name is colour 1, black.
  return 1;
}

QColor colorForReference(std::int32_t reference) {
  if (reference < 0) {
    // Negating reference + 1, not reference, cannot overflow even for INT32_MIN; reference -1 is
    // UColor[0].
    const std::size_t i = static_cast<std::size_t>(-(reference + 1));
    if (i < UColor.size()) {
      const UColorRecord& c = UColor[i];
      // Each component is multiplied by 256 into 16 bits; a 32-bit pixel keeps the high byte,
      // which is the component's low byte.
      return QColor(qRgb(c.red & 0xFF, c.green & 0xFF, c.blue & 0xFF));
    }
    // A named reference past the list is black, as are 0 and numbers above 8 below.
    return QColor(kFixedColors[1]);
  }
  if (reference < 1 || reference > 8) reference = 1;
  return QColor(kFixedColors[reference]);
}

int setProgForeColor(std::int32_t reference) {
  // Without a current port nothing is set, yet 1 is returned.
  if (pravella::OffScreenWorld* port = pravella::currentPort()) port->setForeColor(colorForReference(reference));
  return 1;
}

namespace {

// Reads the colour names of `text` (an rgbColor.dat) into UColor; false, with the reason, when a
// record is cut short (a name without its three numbers).
bool readUnixColors(const QByteArray& text, QString* reason) {
  // The list is reset first, so records from an earlier read never linger past ColorNumber.
  UColor.assign(kUColorCapacity, UColorRecord{});
  ColorNumber = 0;
  // An empty text is an empty list, returned before fmemopen would see a size of 0.
  if (text.isEmpty()) return true;
  std::FILE* file = ::fmemopen(const_cast<char*>(text.constData()), size_t(text.size()), "r");
  if (!file) {
    *reason = QStringLiteral("it cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  // A name is at most 59 bytes: the field width keeps a longer word from overrunning the
  // record (its rest is read as the next name).
  bool whole = true;
  // Records past kUColorCapacity are left unread.
  while (ColorNumber < kUColorCapacity) {
    UColorRecord& record = UColor[static_cast<std::size_t>(ColorNumber)];
    const int got = std::fscanf(file, "%59s%hd%hd%hd", record.name, &record.red, &record.green, &record.blue);
    // EOF (-1) or no name at all ends the list normally.
    if (got <= 0) break;
    // A name cut at the field width leaves its rest for the next record: that is no damage.
    if (got < 4 && std::strlen(record.name) < 59) {
      *reason = QStringLiteral("the colour \"%1\" (entry %2) lacks its red, green and blue numbers")
                    .arg(QString::fromLocal8Bit(record.name))
                    .arg(ColorNumber + 1);
      whole = false;
      break;
    }
    // Only whole records, or names cut at the field width, are counted.
    ++ColorNumber;
  }
  std::fclose(file);
  return whole;
}

}  // namespace

void initUnixColor() {
  const QString own = pravella::paths::vkPreferences() + QStringLiteral("/rgbColor.dat");
  // With no file of the user's own the list stays empty; the shipped names are not read.
  if (pravella::nothingAt(own)) {
    UColor.assign(kUColorCapacity, UColorRecord{});
    ColorNumber = 0;
    return;
  }
  QString reason;
  if (const std::optional<QByteArray> text = pravella::settings_files::readBytes(own)) {
    // A file that exists but cannot be read skips the setting aside and goes straight to the
    // shipped names.
    if (readUnixColors(*text, &reason)) return;
    // A damaged list goes aside whole; the shipped names serve meanwhile and are copied in at
    // the next start.
    pravella::settings_files::setAside(own, reason);
  }
  const pravella::BoundedRead shipped =
      pravella::readRegularFile(pravella::paths::resource(QStringLiteral("rgbColor.dat")),
                                pravella::settings_files::kMaxSettingsBytes);
  // When the shipped file is missing or damaged too, the list ends empty.
  if (!shipped || !readUnixColors(shipped.data, &reason)) {
    UColor.assign(kUColorCapacity, UColorRecord{});
    ColorNumber = 0;
  }
}

int DoGetUnixColor(const std::string& name, double out[3]) {
  // A linear search that takes the first record of that exact name.
  for (int i = 0; i < ColorNumber && i < static_cast<int>(UColor.size()); ++i) {
    const UColorRecord& c = UColor[static_cast<std::size_t>(i)];
    if (name == c.name) {
      out[0] = c.red;
      out[1] = c.green;
      out[2] = c.blue;
      return 1;
    }
  }
  // A missing name is mid grey, and still returns 1.
  out[0] = out[1] = out[2] = 128;
  return 1;
}
