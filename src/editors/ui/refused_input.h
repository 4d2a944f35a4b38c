#pragma once
// A memo view that shows no document (a launcher memo with no item chosen, the row memo with no
// row) is read-only, and a read-only editor drops typing, pastes and drops without a word. This
// hears them instead and calls `refuse`, which says why (a sound and the status line); nothing
// is taken in. The keys that move, select, copy or run code go on as ever. With `when`, only
// while it says so (a memo read-only for a while, as while its document is being read).

#include <functional>

class QTextEdit;

namespace pravella {

void refuseInputWhileReadOnly(QTextEdit* view, std::function<void()> refuse, std::function<bool()> when = {});

// While `when` says so (its document being read into it), the view takes only the keys that
// move, select or copy: a key that would type, paste, cut, delete, undo or run code (which
// puts its result into the text) would change a document not yet in, and the save after it
// would write it cut short. Each other key calls `refuse` and goes nowhere.
void takeOnlyMovesWhile(QTextEdit* view, std::function<void()> refuse, std::function<bool()> when);

}  // namespace pravella
