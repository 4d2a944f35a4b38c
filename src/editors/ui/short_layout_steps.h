#pragma once
// Qt lays a long document out lazily, on a timer of its layout, in steps that grow to 200,000
// characters each: some 75 ms of the window's thread at load 6 for short lines, several times
// that under a heavy load. A view showing a document of megabytes (a manual page) hands those
// steps to this, which takes each of them as a step of its own of about `ms`: the layout goes
// as far as the characters it laid out in the last step's time allow, then the event loop
// runs again. Whatever else needs the layout further down (a paint, a scroll, a find) still
// lays it out there at once, as Qt does.

class QTextDocument;

namespace pravella {

// Takes over the lazy layout steps of `doc`'s layout, when it is Qt's own, for as long as it is
// that document's layout; a layout swapped in later is left alone.
void takeLayoutSteps(QTextDocument* doc, int ms = 20);

}  // namespace pravella
