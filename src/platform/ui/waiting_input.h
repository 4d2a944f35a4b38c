#pragma once
// The keys and clicks the window system had sent to the application before now, delivered now.
// A signal or the session's end can come while the user's last keys still wait: in the X
// server's queue to this client, in the connection, or in Qt's own queue behind a long step of
// the window's thread (a key at the top of a long memo). An end that saved at once would leave
// them out. On X, a message sent to ourselves through the server comes back after every event
// the server sent before it, so once it is seen here all of those have reached Qt, which
// delivers them in the same turn. Other window systems are left as they are.

#include <functional>

class QEvent;
class QObject;

namespace pravella {

// Delivers what the window system sent before this call, for at most about `maxMs` (the turns
// of the event loop it takes; one event that is slow is not cut short). `beforeInput` sees each
// key, input method text and click before its receiver does. Socket notifiers wait meanwhile
// (a second signal, the session manager), and a window that a key opens (a modal panel, a
// popup menu) is closed again at once: nothing may hold the end. True when all of it was
// delivered (or there is nothing to wait for on this window system).
bool deliverWaitingInput(int maxMs, const std::function<void(QObject* receiver, QEvent* event)>& beforeInput = {});

}  // namespace pravella
