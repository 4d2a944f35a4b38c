#pragma once
// What the reads of the files the application keeps could not use (settings_files.h: a file set
// aside as "name.damaged", a pipe or a folder left where it is), said on a window's status
// line: reports of one moment together in one line, those made before the window (at start) as
// soon as it shows.

class QStatusBar;

namespace pravella {

// From now on, until `line` goes.
void showSettingsReportsOn(QStatusBar* line);

}  // namespace pravella
