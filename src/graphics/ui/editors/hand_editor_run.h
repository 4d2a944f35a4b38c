#pragma once
// A hand editor's panel, run while the program that opened it waits. It stays in front of the
// main window without shutting the user out of it: Quit (by its key, here as there), File > Quit
// and the window's close button end the application while the panel is up. The end takes the
// panel down as aborted (the program hears it was cancelled) and waits for nothing in it; the
// panel is on the list of views the end walks, so the end's console names it.

#include <QString>

class QDialog;

namespace pravella {

// Shows `panel` and returns the code it ended with: kPanelAccepted, kPanelCanceled, or
// kPanelAborted when the end took it down (or the application's loops ended under it).
// `name` is how the end's console names it.
int runHandEditorPanelWhileProgramWaits(QDialog& panel, const QString& name);

// The panel a program waits for now, or null. The end of the application takes it down before
// anything else, as it does a modal question, so that the program is free to stop.
QDialog* handEditorPanelShown();

}  // namespace pravella
