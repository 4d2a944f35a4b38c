/*
 * Loads a user-edited table that maps 16-bit gaiji codes to two-byte replacements and lets callers
 * look codes up. DoLoadGaijiTable empties the map and refills it from the diary's
 * MODULE/gaijiTable.dat, one mapping per line. gaijiSubstitute then reads the same map.
 */
#include "net/edic/gaiji_table.h"

#include <QByteArray>

#include <cstdio>
#include <optional>

#include "platform/paths.h"
#include "platform/settings_files.h"

// Display switch, on by default; only SetDispJisyoGaijiCodeSwitch changes it here.
unsigned char jisyoGaijiCodeDisp = 1;

namespace pravella::edic {
namespace {

std::map<uint16_t, uint16_t>& mapping() {
  static std::map<uint16_t, uint16_t> table;
  return table;
}

}  // namespace

bool gaijiSubstitute(uint16_t code, unsigned char out[2]) {
  const auto found = mapping().find(code);
  if (found == mapping().end()) return false;
  // The replacement is written high byte first: 0x3040 gives out[0]=0x30, out[1]=0x40.
  out[0] = static_cast<unsigned char>(found->second >> 8);
  out[1] = static_cast<unsigned char>(found->second & 0xFF);
  return true;
}

}  // namespace pravella::edic

void SetDispJisyoGaijiCodeSwitch(unsigned char on) { jisyoGaijiCodeDisp = on; }

void disposeGaijiTable() { pravella::edic::mapping().clear(); }

int DoLoadGaijiTable() {
  // Cleared first, so a failed read leaves an empty map and returns 0.
  disposeGaijiTable();
  // The user's own table, only ever read: one that cannot be read stays where it is.
  const std::optional<QByteArray> text =
      pravella::settings_files::readBytesLeftInPlace(pravella::paths::diary() + "/MODULE/gaijiTable.dat");
  if (!text) return 0;
  for (QByteArray line : text->split('\n')) {
    line.truncate(255);
    unsigned row = 0, cell = 0, first = 0, second = 0;
    // Lines without four hex fields, such as blank or comment lines, are skipped.
    if (std::sscanf(line.constData(), "%X %X %X %X", &row, &cell, &first, &second) != 4) continue;
    // Each field is masked to one byte: "A1 21 30 40" maps code 0xA121 to 0x3040. emplace keeps
    // the first line for a code that appears twice.
    const auto code = static_cast<uint16_t>((row & 0xFF) << 8 | (cell & 0xFF));
    pravella::edic::mapping().emplace(code, static_cast<uint16_t>((first & 0xFF) << 8 | (second & 0xFF)));
  }
  return 1;
}
