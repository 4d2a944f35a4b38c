#pragma once
// Another program that copied: a client of the test's X display of its own that owns the
// clipboard and the selection with a text, answers the requests for it on a thread of its own,
// and ends (its connection closed, as when a program quits) whenever the test says. The X
// server then gives both to no one, and a paste finds nothing where a moment before there was
// text. The xcb platform only.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace pravella::test {

class XClipboardOwner {
 public:
  explicit XClipboardOwner(const QByteArray& text) : text_(text) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    targets_ = atom("TARGETS");
    utf8_ = atom("UTF8_STRING");
    plain_ = atom("text/plain;charset=utf-8");
    const xcb_timestamp_t now = serverTime();
    owns_ = true;
    for (const char* name : {"CLIPBOARD", "PRIMARY"}) {
      const xcb_atom_t selection = atom(name);
      xcb_set_selection_owner(connection_, window_, selection, now);
      xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
          connection_, xcb_get_selection_owner(connection_, selection), nullptr);
      owns_ = owns_ && owner && owner->owner == window_;
      std::free(owner);
    }
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (owns_ && stop_ >= 0) server_ = std::thread([this] { serve(); });
  }
  ~XClipboardOwner() {
    end();
    if (stop_ >= 0) ::close(stop_);
  }
  XClipboardOwner(const XClipboardOwner&) = delete;
  XClipboardOwner& operator=(const XClipboardOwner&) = delete;

  // Empty when it owns both; else why not.
  QString missing() const {
    if (!connection_ || xcb_connection_has_error(connection_)) return "no X display";
    if (!owns_) return "the clipboard could not be taken";
    return {};
  }

  // The program ends: its connection closes, its window goes and with it what it owned.
  void end() {
    if (server_.joinable()) {
      const std::uint64_t one = 1;
      (void)!::write(stop_, &one, sizeof one);
      server_.join();
    }
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }

  // The server's time, from the change of a property of its own (owning a selection as of
  // CurrentTime is what the conventions forbid).
  xcb_timestamp_t serverTime() {
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        "");
    xcb_flush(connection_);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      const xcb_timestamp_t time = changed ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
      std::free(event);
      if (changed) return time;
    }
    return XCB_CURRENT_TIME;
  }

  void serve() {
    pollfd waits[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
          answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        std::free(event);
      }
      if (xcb_connection_has_error(connection_)) return;
      if (::poll(waits, 2, -1) < 0) continue;
      if (waits[1].revents) return;
    }
  }

  // The text as UTF-8 in either of its names, and the list of those; nothing else.
  void answer(const xcb_selection_request_event_t& request) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = request.property ? request.property : request.target;
    if (request.target == targets_) {
      const std::vector<xcb_atom_t> offered{targets_, utf8_, plain_};
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, notify.property,
                          XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(offered.size()), offered.data());
    } else if (request.target == utf8_ || request.target == plain_) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, notify.property,
                          request.target, 8, static_cast<std::uint32_t>(text_.size()), text_.constData());
    } else {
      notify.property = XCB_ATOM_NONE;
    }
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
  }

  QByteArray text_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t targets_ = 0, utf8_ = 0, plain_ = 0;
  bool owns_ = false;
  int stop_ = -1;
  std::thread server_;
};

}  // namespace pravella::test
