/*
 * Plays the desktop portal on the session bus, so that a client can be tested without a real one.
 * The constructor starts a thread that registers the offered interfaces, claims the portal's bus
 * name and runs a GLib main loop; it returns once that setup has succeeded or failed. Incoming
 * calls reach handle on that thread, which records each one, replies with a request path and then
 * sends the outcome as a Response signal. The recorded calls and the shortcuts session are shared
 * with the test's thread under lock_.
 */
#include "fake_portal.h"

#include <gio/gio.h>

#include <fstream>
#include <sstream>

namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";

// A file that cannot be read gives an empty string, which does not parse as XML; in run that ends
// the setup with ready_ false.
std::string interfaceFile(const char* name) {
    std::ifstream in(std::string("/usr/share/dbus-1/interfaces/") + name + ".xml");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Request and session paths hold the caller's unique name so.
std::string senderPart(const char* sender) {
    // A unique name such as ":1.42" becomes "1_42", since an object path element may hold neither
    // a colon nor a dot.
    std::string s = sender[0] == ':' ? sender + 1 : sender;
    for (char& c : s)
        if (c == '.') c = '_';
    return s;
}

void methodCall(GDBusConnection*, const char* sender, const char*, const char* interface, const char* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    // The user data is the FakePortal that was passed when the object was registered.
    static_cast<FakePortal*>(self)->handle(sender, interface, method, parameters, invocation);
}

// Every property the interfaces have is a version, or a device mask (the keyboard's 1).
GVariant* property(GDBusConnection*, const char*, const char*, const char*, const char*, GError**, gpointer) {
    return g_variant_new_uint32(1);
}

const GDBusInterfaceVTable kVtable = {methodCall, property, nullptr, {nullptr}};

// Returns an empty string when the key is missing or is not a string. The "&s" format only borrows
// the text from options, so it is copied into the result before the caller releases them.
std::string tokenOf(GVariant* options, const char* key) {
    const char* t = nullptr;
    return options && g_variant_lookup(options, key, "&s", &t) ? t : "";
}

}  // namespace

FakePortal::FakePortal(Offer offer) : offer_(offer) {
    thread_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate covers a thread that finishes its setup before this wait begins, as well as
    // spurious wakeups.
    started_.wait(hold, [this] { return done_; });
}

FakePortal::~FakePortal() {
    if (loop_) g_main_loop_quit(loop_);
    thread_.join();
}

void FakePortal::run() {
    context_ = g_main_context_new();
    // GDBus delivers an object's calls to the context that was the thread default when the object
    // was registered, so this push must come before any registration.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    GError* error = nullptr;
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    bool ok = connection_ != nullptr;
    if (error) g_error_free(error);
    std::vector<std::pair<const char*, bool>> offered = {
        {"org.freedesktop.portal.GlobalShortcuts", offer_.shortcuts},
        {"org.freedesktop.portal.RemoteDesktop", offer_.remoteDesktop}};
    std::vector<GDBusNodeInfo*> nodes;
    std::vector<unsigned> registered;
    for (const auto& [name, wanted] : offered) {
        // After one failure the remaining interfaces are skipped, and the name is not requested
        // either.
        if (!ok || !wanted) continue;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interfaceFile(name).c_str(), nullptr);
        if (!node || !node->interfaces || !node->interfaces[0]) {
            ok = false;
            continue;
        }
        nodes.push_back(node);
        registered.push_back(
            g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &kVtable, this, nullptr, nullptr));
    }
    // The name is requested only after the objects exist, so a client that sees it appear can call
    // them at once.
    if (ok) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
        ok = reply != nullptr;
        if (reply) g_variant_unref(reply);
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        ready_ = ok;
        // Set on failure too, or the constructor would wait forever; ready_ tells the two results
        // apart.
        done_ = true;
    }
    started_.notify_all();
    if (ok) g_main_loop_run(loop_);
    for (unsigned id : registered) g_dbus_connection_unregister_object(connection_, id);
    for (GDBusNodeInfo* node : nodes) g_dbus_node_info_unref(node);
    if (session_) g_dbus_node_info_unref(session_);
    if (connection_) g_object_unref(connection_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
}

// Hands out a copy, so the caller can read it while the portal's thread goes on recording.
std::vector<std::string> FakePortal::calls() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
}

// Takes the short interface name with the method, as handle records it: "RemoteDesktop.Start"
// returns the printed parameters of those calls. Comparing the space as well keeps out longer
// method names that begin the same way.
std::vector<std::string> FakePortal::callsOf(const std::string& method) {
    std::vector<std::string> out;
    for (const std::string& c : calls())
        if (c.compare(0, method.size() + 1, method + " ") == 0) out.push_back(c.substr(method.size() + 1));
    return out;
}

// Sends the signal to the caller alone. The results may be a floating variant, which g_variant_new
// takes over through "@a{sv}".
void FakePortal::respond(const char* sender, const std::string& token, unsigned code, GVariant* results) {
    const std::string path = std::string(kPath) + "/request/" + senderPart(sender) + "/" + token;
    g_dbus_connection_emit_signal(connection_, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", code, results), nullptr);
}

void FakePortal::handle(const char* sender, const char* interface, const char* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation) {
    std::string iface = interface;
    // "org.freedesktop.portal.RemoteDesktop" is cut to "RemoteDesktop"; a name without a dot stays
    // whole, because npos + 1 is 0.
    iface = iface.substr(iface.rfind('.') + 1);
    gchar* printed = g_variant_print(parameters, FALSE);
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Recorded before any reply goes out, so a client that has its answer will also find the
        // call in calls().
        calls_.push_back(iface + "." + method + " " + printed);
    }
    g_free(printed);
    const std::string m = method;
    // These calls get an empty reply and no Response signal.
    if (m == "NotifyKeyboardKeysym" || m == "Close") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    // Every other call is a request: its options are the last a{sv}.
    GVariant* options = g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
    const std::string token = tokenOf(options, "handle_token");
    const std::string path = std::string(kPath) + "/request/" + senderPart(sender) + "/" + token;
    // The reply with the request path goes out before the Response on that path, so the client
    // learns its handle first.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    unsigned code = 0;
    if (m == "CreateSession") {
        // Sender ":1.42" with session token "s1" gives
        // "/org/freedesktop/portal/desktop/session/1_42/s1".
        const std::string session =
            std::string(kPath) + "/session/" + senderPart(sender) + "/" + tokenOf(options, "session_handle_token");
        g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_object_path(session.c_str()));
        // Parsed for the first session and reused for later ones.
        if (!session_) session_ = g_dbus_node_info_new_for_xml(interfaceFile("org.freedesktop.portal.Session").c_str(), nullptr);
        if (session_ && session_->interfaces && session_->interfaces[0])
            g_dbus_connection_register_object(connection_, session.c_str(), session_->interfaces[0], &kVtable, this,
                                              nullptr, nullptr);
        // Only the shortcuts session is kept, because press has to name it in its signals.
        if (iface == "GlobalShortcuts") {
            std::lock_guard<std::mutex> hold(lock_);
            shortcutsSession_ = session;
        }
    } else if (m == "Start") {
        // A refusal answers 1 with empty results; otherwise the code stays 0 and the results carry
        // the device mask and a restore token, whose number rises with each accepted Start.
        if (offer_.refuseTyping) {
            code = 1;
        } else {
            g_variant_builder_add(&results, "{sv}", "devices", g_variant_new_uint32(1));
            const std::string next = "restore-" + std::to_string(++tokens_);
            g_variant_builder_add(&results, "{sv}", "restore_token", g_variant_new_string(next.c_str()));
        }
    }
    g_variant_unref(options);
    // Methods without a branch above also end here, with code 0 and an empty dictionary.
    respond(sender, token, code, g_variant_builder_end(&results));
}

// Needs an earlier CreateSession on GlobalShortcuts, since an empty string is no valid object path
// for the signal. The path is copied under the lock and the signal is sent after releasing it,
// with no destination, so it is broadcast.
void FakePortal::press(bool down) {
    std::string session;
    {
        std::lock_guard<std::mutex> hold(lock_);
        session = shortcutsSession_;
    }
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, "org.freedesktop.portal.GlobalShortcuts",
                                  down ? "Activated" : "Deactivated",
                                  g_variant_new("(ost@a{sv})", session.c_str(), "quillery-key", guint64(1234),
                                                g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
                                  nullptr);
}
