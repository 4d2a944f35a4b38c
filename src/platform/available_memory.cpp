/*
 * Reads MemAvailable from /proc/meminfo and turns its kibibytes into bytes, unless a test has
 * fixed the answer in fixedAvailable; also gives an amount as a message shows it.
 */
#include "platform/available_memory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/cformat.h"

namespace pravella {

namespace {
std::atomic<long long> fixedAvailable{-1};
}  // namespace

long long availableMemoryBytes() {
  const long long fixed = fixedAvailable.load();
  if (fixed >= 0) return fixed;
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return -1;
  long long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    // Only the first MemAvailable line counts; one whose number does not parse gives -1.
    if (std::strncmp(line, "MemAvailable:", 13) != 0) continue;
    if (std::sscanf(line + 13, "%lld", &kib) != 1) kib = -1;
    break;
  }
  std::fclose(f);
  return kib < 0 ? -1 : kib * 1024;
}

void setAvailableMemoryForTests(long long bytes) { fixedAvailable.store(bytes < 0 ? -1 : bytes); }

std::string memoryAmount(long long bytes) {
  constexpr long long kMiB = 1 << 20;
  // 5 MiB shows as "5242880 bytes"; 15.5 MiB as "15 MB", rounded down.
  if (bytes < 10 * kMiB) return cformat("%lld bytes", bytes);
  return cformat("%lld MB", bytes / kMiB);
}

}  // namespace pravella
