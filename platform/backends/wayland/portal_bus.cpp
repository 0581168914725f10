/*
 * Talks to the desktop portal over a session bus connection of its own. GDBus runs the filter on
 * its worker thread, where portal signals are queued in the Inbox under a lock and an eventfd is
 * raised. On the caller's side, request sends a call and waits for the Response signal that
 * belongs to it, setting other signals aside in early_. The caller watches fd() and calls
 * dispatch, which hands the waiting signals to handler_.
 */
#include "portal_bus.h"

#include <gio/gio.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace platform::wayland {

void VariantUnref::operator()(GVariant* v) const {
    if (v) g_variant_unref(v);
}

namespace {

// Bounds each single bus call to five seconds; the wait for a portal's Response has its own limit
// in request.
constexpr int kCallWaitMs = 5000;

// Takes over the error and frees it, so the caller must not use it again; null is accepted.
std::string takeError(GError* error) {
    std::string why = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return why;
}

}  // namespace

// The bus object and the filter each hold a share of the Inbox, so the descriptor closes only when
// both are gone and the filter cannot write to a closed one.
PortalBus::Inbox::~Inbox() {
    if (wake >= 0) ::close(wake);
}

// Returning the message passes it on to GDBus's normal handling; replies to our own calls must get
// through that way.
GDBusMessage* PortalBus::filter(GDBusConnection*, GDBusMessage* message, int incoming, void* data) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) return message;
    const char* interface = g_dbus_message_get_interface(message);
    if (!interface || !g_str_has_prefix(interface, "org.freedesktop.portal.")) return message;
    Inbox& inbox = **static_cast<std::shared_ptr<Inbox>*>(data);
    Signal s;
    s.interface = interface;
    const char* path = g_dbus_message_get_path(message);
    const char* member = g_dbus_message_get_member(message);
    s.path = path ? path : "";
    s.member = member ? member : "";
    // The body belongs to the message, so a reference is taken to keep it for as long as the
    // signal is queued.
    if (GVariant* body = g_dbus_message_get_body(message)) s.body.reset(g_variant_ref(body));
    {
        // The signal is queued before the descriptor is raised, so a reader that wakes finds it
        // there.
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.signals.push_back(std::move(s));
    }
    const std::uint64_t one = 1;
    if (::write(inbox.wake, &one, sizeof one) < 0) {
        // Already readable (the counter is full): the signal is queued all the same.
    }
    return message;
}

void PortalBus::dropInbox(void* data) { delete static_cast<std::shared_ptr<Inbox>*>(data); }

std::unique_ptr<PortalBus> PortalBus::open(std::string& why) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        why = "no session bus: " + takeError(error);
        return nullptr;
    }
    // The message bus flag makes GDBus introduce itself to the bus, which is how the connection
    // gets the unique name used below.
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &error);
    g_free(address);
    if (!c) {
        why = "the session bus cannot be reached: " + takeError(error);
        return nullptr;
    }
    // Losing the bus must not end the whole process.
    g_dbus_connection_set_exit_on_close(c, FALSE);
    // From here on an early return destroys the bus object, and its destructor closes the
    // connection.
    std::unique_ptr<PortalBus> bus(new PortalBus);
    bus->connection_ = c;
    bus->inbox_ = std::make_shared<Inbox>();
    // Non-blocking, so that a read with nothing pending returns at once instead of stalling
    // dispatch.
    bus->inbox_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (bus->inbox_->wake < 0) {
        why = "no descriptor to wake on";
        return nullptr;
    }
    // The portal puts the caller's name into its request paths without the colon and with dots as
    // underscores: ":1.42" becomes "1_42".
    std::string name = g_dbus_connection_get_unique_name(c);
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    for (char& ch : name)
        if (ch == '.') ch = '_';
    bus->sender_ = name;
    // The filter gets a share of the Inbox on the heap, which dropInbox deletes when GDBus lets
    // the filter go. It is installed before the match is asked for, so no signal that the match
    // brings can arrive ahead of it.
    bus->filter_ = g_dbus_connection_add_filter(c, reinterpret_cast<GDBusMessageFilterFunction>(&PortalBus::filter),
                                                new std::shared_ptr<Inbox>(bus->inbox_), &PortalBus::dropInbox);
    // The portal's signals reach us only when we ask the bus for them.
    Variant added(g_dbus_connection_call_sync(
        c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
        g_variant_new("(s)", "type='signal',sender='org.freedesktop.portal.Desktop'"), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallWaitMs, nullptr, &error));
    if (!added) {
        why = "the session bus refused us its signals: " + takeError(error);
        return nullptr;
    }
    return bus;
}

PortalBus::~PortalBus() {
    if (!connection_) return;
    if (filter_) g_dbus_connection_remove_filter(connection_, filter_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

// The property comes boxed in a variant, which is opened and checked for type before it is read. A
// failed call and a value of another type both give 0.
unsigned PortalBus::version(const char* interface) {
    std::string why;
    Variant reply = call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, "version"), why);
    if (!reply) return 0;
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    Variant value(boxed);
    return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value.get()) : 0;
}

Variant PortalBus::call(const char* interface, const char* method, GVariant* parameters, std::string& why) {
    return callOn(kPath, interface, method, parameters, why);
}

// The call consumes a freshly built, floating parameters value, so callers create it in place and
// do not release it. why is written only on failure.
Variant PortalBus::callOn(const char* path, const char* interface, const char* method, GVariant* parameters,
                          std::string& why) {
    GError* error = nullptr;
    Variant reply(g_dbus_connection_call_sync(connection_, kService, path, interface, method, parameters, nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, kCallWaitMs, nullptr, &error));
    if (!reply) why = std::string(method) + ": " + takeError(error);
    return reply;
}

// The process id and a running count keep the names apart: process 77 at count 3 gives
// "quillery77_3".
std::string PortalBus::token() { return "quillery" + std::to_string(::getpid()) + "_" + std::to_string(++tokens_); }

std::string PortalBus::createSession(const char* interface, std::string& why) {
    // The two tokens name different things, the request and the session. The first must also go to
    // request, which builds the path to wait on from it.
    const std::string handleToken = token(), sessionToken = token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handleToken.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
    Response created;
    if (!request(interface, "CreateSession", g_variant_new("(a{sv})", &options), handleToken, created, why)) return {};
    // A session handle comes as an object path (some desktops give a string).
    const char* handle = nullptr;
    // Code 0 means the request was granted. The handle only borrows its text from the results, and
    // the returned string copies it before they are released.
    if (created.code == 0 && created.results &&
        (g_variant_lookup(created.results.get(), "session_handle", "&o", &handle) ||
         g_variant_lookup(created.results.get(), "session_handle", "&s", &handle)) &&
        handle && *handle)
        return handle;
    why = std::string("the desktop gave no session for ") + interface;
    return {};
}

// The lock is held just long enough to move one signal out. The eventfd is left alone, so it may
// still be readable when the queue is already empty.
bool PortalBus::take(Signal& out) {
    std::lock_guard<std::mutex> hold(inbox_->lock);
    if (inbox_->signals.empty()) return false;
    out = std::move(inbox_->signals.front());
    inbox_->signals.pop_front();
    return true;
}

bool PortalBus::request(const char* interface, const char* method, GVariant* parameters, const std::string& token,
                        Response& out, std::string& why, int timeoutMs) {
    // The path is worked out in advance from the sender and the token, for example
    // ".../request/1_42/quillery77_3".
    std::string path = std::string(kPath) + "/request/" + sender_ + "/" + token;
    Variant reply = call(interface, method, parameters, why);
    if (!reply) return false;
    // An older portal names the request its own way; what it answers is the path to wait on.
    const char* answered = nullptr;
    if (g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(o)"))) g_variant_get(reply.get(), "(&o)", &answered);
    if (answered && *answered) path = answered;
    // A fixed deadline on the steady clock: unrelated signals wake the loop but do not lengthen
    // the wait, and changes to the system time do not matter.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Signal s;
        while (take(s)) {
            // The body's type is checked first because g_variant_get needs a value that fits its
            // format string. The results come out as a new reference, which out takes over.
            if (s.path == path && s.member == "Response" && s.body &&
                g_variant_is_of_type(s.body.get(), G_VARIANT_TYPE("(ua{sv})"))) {
                guint32 code = 2;
                GVariant* results = nullptr;
                g_variant_get(s.body.get(), "(u@a{sv})", &code, &results);
                out.code = code;
                out.results.reset(results);
                return true;
            }
            // Other signals are kept for the next dispatch, so waiting here does not lose them.
            early_.push_back(std::move(s));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            why = std::string(method) + ": the desktop did not answer";
            return false;
        }
        pollfd p{inbox_->wake, POLLIN, 0};
        // Reading resets the counter, so the next poll sleeps until something new arrives. After a
        // wake or a timeout the loop looks at the queue once more before it checks the deadline.
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
            std::uint64_t count = 0;
            if (::read(inbox_->wake, &count, sizeof count) < 0) count = 0;
        }
    }
}

int PortalBus::fd() const { return inbox_->wake; }

// The counter is reset before the queue is emptied. A signal that comes in between raises it
// again, whereas the other order could wipe out the wake-up for a signal still in the queue.
void PortalBus::dispatch() {
    std::uint64_t count = 0;
    if (::read(inbox_->wake, &count, sizeof count) < 0) count = 0;
    std::deque<Signal> ready;
    // Signals set aside by request are older than those in the queue, so they go first and the
    // order of arrival is kept.
    ready.swap(early_);
    Signal s;
    while (take(s)) ready.push_back(std::move(s));
    // Handlers run on a local list with the lock free, so one may call request itself; what that
    // sets aside goes into early_ and waits for the next dispatch.
    for (const Signal& one : ready)
        if (handler_) handler_(one);
}

}  // namespace platform::wayland
