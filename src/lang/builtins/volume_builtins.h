#pragma once
// The built-ins of the volume store, the volume files and the ACR-NEMA elements. Each letter's
// table holds a row for its names; the work is done by the routines in src/imaging.

#include "lang/values.h"

namespace pravella::builtins::volume {

#define VK_VOLUME_ENTRY(name) int name(int count, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp)

VK_VOLUME_ENTRY(acrNema);
VK_VOLUME_ENTRY(acrNemaList);
VK_VOLUME_ENTRY(changeCurrentVolumeData);
VK_VOLUME_ENTRY(copyVolumeData);
VK_VOLUME_ENTRY(cutVolumeData);
VK_VOLUME_ENTRY(createVolumeData);
VK_VOLUME_ENTRY(deleteVolumeData);
VK_VOLUME_ENTRY(getVolumeData);
VK_VOLUME_ENTRY(loadVolumeData);
VK_VOLUME_ENTRY(saveVolumeData);
VK_VOLUME_ENTRY(setVolumeData);
VK_VOLUME_ENTRY(showVolumeData);
VK_VOLUME_ENTRY(xLoadVolumeData);
VK_VOLUME_ENTRY(xSaveVolumeData);

#undef VK_VOLUME_ENTRY

// Whether each of the `count` numbers, arguments `firstPosition` on, names one of the three
// volumes (1 to 3, a fraction cut as the current-volume choice cuts it); false after
// "invalid volume number: argument 2 is -0.5, not a volume of 1 to 3." for the first that
// does not, rather than a cut that makes -0.5 volume 0 and says nothing of it.
bool volumeNumbersHold(const double* numbers, int count, int firstPosition = 1);

}  // namespace pravella::builtins::volume
