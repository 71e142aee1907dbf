/*
 * Sends a client message to a window of its own and takes its return as the sign that earlier
 * display events were delivered. pass() queues the callback in waiting_ and sends the message;
 * nativeEventFilter() recognises it, takes the oldest callback and gives it to afterRounds(),
 * which runs it some turns of the event loop later. Messages come back in the order sent, so they
 * carry no number to match them.
 */
#include "controls/window/DisplayBarrier.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace {

// Rounds of posted events after the display's events, for the work their handlers posted.
constexpr int kPostedRounds = 3;
constexpr char kAtomName[] = "_JUKOVANT_DISPLAY_BARRIER";

}  // namespace

DisplayBarrier::DisplayBarrier() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    connection_ = x11->connection();
    // An input-only window of our own: a message sent to it with no event mask comes to us.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, sizeof kAtomName - 1, kAtomName);
    // The reply is allocated by xcb and freed here. Without one atom_ stays 0, and pass() then
    // waits for the posted rounds alone.
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr)) {
        atom_ = reply->atom;
        std::free(reply);
    }
    xcb_flush(connection_);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DisplayBarrier::~DisplayBarrier() {
    if (!connection_)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
}

void DisplayBarrier::pass(std::function<void()> done) {
    if (!connection_ || atom_ == 0) {
        afterRounds(kPostedRounds, std::move(done));
        return;
    }
    waiting_.push_back(std::move(done));
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = atom_;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

bool DisplayBarrier::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || waiting_.empty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event made by a send request and is masked off: 0xA1 becomes 0x21, the
    // client message type.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->window != window_ || client->type != atom_)
        return false;
    std::function<void()> done = std::move(waiting_.front());
    waiting_.pop_front();
    afterRounds(kPostedRounds, std::move(done));
    return true;
}

void DisplayBarrier::afterRounds(int rounds, std::function<void()> done) {
    // Queued anew each time, so each round runs behind the events already posted: from 3, done
    // runs in the third call. With this as the context, destroying the barrier drops the pending
    // call.
    QMetaObject::invokeMethod(
        this,
        [this, rounds, done = std::move(done)]() mutable {
            if (rounds <= 1)
                done();
            else
                afterRounds(rounds - 1, std::move(done));
        },
        Qt::QueuedConnection);
}
