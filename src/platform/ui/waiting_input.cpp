#include "platform/ui/waiting_input.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace pravella {

namespace {

// Sees our own message come back through the X server; it stays installed once made, so that a
// message that comes after the wait gave up is still taken here and not reported as unknown.
class ReturnWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (atom == XCB_ATOM_NONE || client->type != atom) return false;
    if (client->data.data32[0] == awaited) {
      seen = true;
      if (loop) loop->quit();
    }
    return true;
  }

  xcb_atom_t atom = XCB_ATOM_NONE;
  std::uint32_t awaited = 0;
  bool seen = false;
  QEventLoop* loop = nullptr;
};

// What the user gave while the waiting input goes in: each input event is shown to
// `beforeInput` first, and a window it opens that would wait for an answer (a modal panel, a
// popup menu, both with event loops of their own) is closed on the next turn.
class InputWatch : public QObject {
 public:
  explicit InputWatch(const std::function<void(QObject*, QEvent*)>& beforeInput) : beforeInput_(beforeInput) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        if (beforeInput_) beforeInput_(watched, event);
        break;
      case QEvent::Show:
        if (watched->isWidgetType()) {
          auto* widget = static_cast<QWidget*>(watched);
          if (widget->isWindow() && (widget->isModal() || widget->windowType() == Qt::Popup))
            QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] {
              if (!window) return;
              if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->reject();
              else
                window->close();
            });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  const std::function<void(QObject*, QEvent*)>& beforeInput_;
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

bool deliverWaitingInput(int maxMs, const std::function<void(QObject* receiver, QEvent* event)>& beforeInput) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || xcb_connection_has_error(connection)) return true;

  static ReturnWatch* watch = nullptr;
  if (!watch) {
    watch = new ReturnWatch;
    QCoreApplication::instance()->installNativeEventFilter(watch);
  }
  // A round trip of its own: once it is answered, Qt has read the atom's name and the server
  // has taken our window; the message below follows every event already sent to us.
  if (watch->atom == XCB_ATOM_NONE) watch->atom = internAtom(connection, "_PRAVELLA_INPUT_TAKEN");
  if (watch->atom == XCB_ATOM_NONE) return false;
  ++watch->awaited;
  watch->seen = false;

  // Sent to a window of our own with no event mask, the server gives the message back to us.
  const xcb_window_t window = xcb_generate_id(connection);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = watch->atom;
  message.data.data32[0] = watch->awaited;
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_destroy_window(connection, window);
  xcb_flush(connection);

  // Qt handles the message among the events around it and delivers what they gave (the keys)
  // in the same turn, before the loop below looks at its end.
  QEventLoop loop;
  watch->loop = &loop;
  InputWatch input(beforeInput);
  QCoreApplication::instance()->installEventFilter(&input);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.start(maxMs);
  if (!watch->seen) loop.exec(QEventLoop::ExcludeSocketNotifiers);
  QCoreApplication::instance()->removeEventFilter(&input);
  watch->loop = nullptr;
  return watch->seen;
}

}  // namespace pravella
