#include "platform/x11/PortalFileChooser.h"

#include <X11/Xlib.h>
#include <dbus/dbus.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace platform::x11 {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// The portal answers the call at once (the dialog's answer comes later as a signal), so a
// silent bus is given up on after this and the dialog programs are tried.
constexpr int kCallTimeoutMs = 5000;

struct Connection {
    // Owns a private connection, which must be closed before its last reference is dropped.
    DBusConnection* bus = nullptr;
    ~Connection() {
        if (!bus) return;
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
};

struct Message {
    // Owns one reference to a message; a null message is allowed and left alone.
    DBusMessage* message = nullptr;
    explicit Message(DBusMessage* m) : message(m) {}
    ~Message() {
        if (message) dbus_message_unref(message);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

std::string SessionBusAddress() {
    // A set, non-empty DBUS_SESSION_BUS_ADDRESS wins.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    // The well-known socket of a systemd user session; libdbus's X11 autolaunch is not wanted.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    const std::string socket = std::string(runtime) + "/bus";
    // With XDG_RUNTIME_DIR=/run/user/N the address becomes "unix:path=/run/user/N/bus" when that
    // socket exists; otherwise empty, and Choose reports the portal as unavailable.
    return access(socket.c_str(), F_OK) == 0 ? "unix:path=" + socket : std::string();
}

bool Connect(Connection& connection) {
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    DBusError error;
    dbus_error_init(&error);
    // A private connection keeps the host's shared one untouched; the bus must not end the process
    // when it goes, and registering gives the unique name that RequestPath needs.
    connection.bus = dbus_connection_open_private(address.c_str(), &error);
    if (connection.bus) {
        dbus_connection_set_exit_on_disconnect(connection.bus, FALSE);
        dbus_bus_register(connection.bus, &error);
    }
    // Any error in opening or registering counts as no connection; a bus that was opened stays in
    // `connection` for its destructor.
    const bool connected = !dbus_error_is_set(&error);
    dbus_error_free(&error);
    return connected;
}

std::string RequestToken() {
    static unsigned counter = 0;
    // The pid and a counter make each token differ from any other this process has used.
    return "morvane" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// /org/freedesktop/portal/desktop/request/SENDER/TOKEN, SENDER being ":1.42" as "1_42".
std::string RequestPath(const std::string& uniqueName, const std::string& token) {
    // Only a leading ':' is dropped and each dot becomes '_': ":1.42" with token "t" gives
    // .../request/1_42/t.
    std::string sender = uniqueName.substr(uniqueName.rfind(':') == 0 ? 1 : 0);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

std::string FileNameOf(const std::string& path) {
    // "/a/b.wav" gives "b.wav"; "/a/" gives an empty name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AppendString(DBusMessageIter& iter, const std::string& text) {
    const char* value = text.c_str();
    // libdbus takes the address of the char pointer for a string.
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// One entry of an a{sv}: the caller fills the variant of signature `signature`.
template <typename Fill>
void AppendOption(DBusMessageIter& options, const char* key, const char* signature, Fill fill) {
    // The entry and variant are closed in the reverse order they were opened, as libdbus requires.
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    fill(variant);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&options, &entry);
}

// a(sa(us)): one filter naming every extension, each a glob pattern (kind 0).
void AppendFilters(DBusMessageIter& variant, const std::string& extensions) {
    // For "wav flac" the patterns are "*.wav" and "*.flac" and the label "Files (*.wav *.flac)".
    std::istringstream words(extensions);
    std::vector<std::string> patterns;
    std::string label;
    for (std::string word; words >> word;) {
        patterns.push_back("*." + word);
        label += (label.empty() ? "" : " ") + patterns.back();
    }
    DBusMessageIter filters, filter, list, pattern;
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &filters);
    dbus_message_iter_open_container(&filters, DBUS_TYPE_STRUCT, nullptr, &filter);
    AppendString(filter, "Files (" + label + ")");
    dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &list);
    for (const std::string& glob : patterns) {
        const dbus_uint32_t kind = 0;
        dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &pattern);
        dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &kind);
        AppendString(pattern, glob);
        dbus_message_iter_close_container(&list, &pattern);
    }
    dbus_message_iter_close_container(&filter, &list);
    dbus_message_iter_close_container(&filters, &filter);
    dbus_message_iter_close_container(&variant, &filters);
}

DBusMessage* ChooserCall(FileAction action, const std::string& token, const std::string& path,
                         const std::string& folder, const std::string& extensions, unsigned long owner,
                         const std::string& title) {
    // The returned message belongs to the caller; null when it could not be made.
    const bool save = action == FileAction::kSave;
    DBusMessage* call = dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface,
                                                     save ? "SaveFile" : "OpenFile");
    if (!call) return nullptr;
    char parent[32] = "";
    // With no owner the parent is an empty string; otherwise the host window in hex, e.g.
    // "x11:4a00003".
    if (owner) std::snprintf(parent, sizeof parent, "x11:%lx", owner);
    DBusMessageIter arguments, options;
    dbus_message_iter_init_append(call, &arguments);
    AppendString(arguments, parent);
    AppendString(arguments, FileChooser::TitleOf(action, title));
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
    // handle_token makes the request path predictable, so Choose can listen for its signal before
    // the reply arrives.
    AppendOption(options, "handle_token", "s", [&](DBusMessageIter& v) { AppendString(v, token); });
    AppendOption(options, "modal", "b", [](DBusMessageIter& v) {
        const dbus_bool_t yes = TRUE;
        dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes);
    });
    if (!extensions.empty()) {
        AppendOption(options, "filters", "a(sa(us))",
                     [&](DBusMessageIter& v) { AppendFilters(v, extensions); });
    }
    AppendOption(options, "current_folder", "ay", [&](DBusMessageIter& v) {
        DBusMessageIter bytes;
        const char* data = folder.c_str();
        dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "y", &bytes);
        // The folder is sent as bytes with its terminating zero, hence size + 1.
        dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(folder.size() + 1));
        dbus_message_iter_close_container(&v, &bytes);
    });
    // Only a save proposes a name, and only when the path has one.
    if (save && !FileNameOf(path).empty()) {
        AppendOption(options, "current_name", "s", [&](DBusMessageIter& v) { AppendString(v, FileNameOf(path)); });
    }
    dbus_message_iter_close_container(&arguments, &options);
    return call;
}

// The first entry of results["uris"] (as), empty when there is none.
std::string FirstUri(DBusMessageIter& results) {
    // A missing or non-array results gives an empty URI.
    if (dbus_message_iter_get_arg_type(&results) != DBUS_TYPE_ARRAY) return {};
    DBusMessageIter entries;
    dbus_message_iter_recurse(&results, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
        DBusMessageIter entry, variant, uris;
        dbus_message_iter_recurse(&entries, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        // Entries other than "uris" are skipped; the first element of the string array is the
        // answer, and an empty array gives nothing.
        if (std::string(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return {};
        dbus_message_iter_recurse(&variant, &uris);
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return {};
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        return uri;
    }
    return {};
}

// Response(u response, a{sv} results): the chosen path, empty when the user cancelled.
std::string ChosenPath(DBusMessage* response) {
    DBusMessageIter arguments;
    if (!dbus_message_iter_init(response, &arguments) ||
        dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_UINT32) {
        return {};
    }
    // Only response 0 yields a path; any other code, or a missing results argument, reads as
    // cancelled.
    dbus_uint32_t code = 2;
    dbus_message_iter_get_basic(&arguments, &code);
    if (code != 0 || !dbus_message_iter_next(&arguments)) return {};
    return PortalFileChooser::PathOfFileUri(FirstUri(arguments));
}

// Waits for the Response signal of one of `paths` while serving the editor's window; empty
// when the user cancelled, the bus went away or the editor closed.
std::string AwaitResponse(ModalEvents& events, DBusConnection* bus, const std::vector<std::string>& paths) {
    // Without a socket to wait on, the loop ends after the queue is drained.
    const int socket = [&] {
        int fd = -1;
        return dbus_connection_get_unix_fd(bus, &fd) ? fd : -1;
    }();
    XEvent event;
    for (;;) {
        // Messages already queued are checked first, since the reply's read may have brought the
        // signal with it; every other message is dropped.
        while (DBusMessage* raw = dbus_connection_pop_message(bus)) {
            Message message(raw);
            if (!dbus_message_is_signal(raw, kRequestInterface, "Response")) continue;
            const char* path = dbus_message_get_path(raw);
            for (const std::string& request : paths) {
                if (path && request == path) return ChosenPath(raw);
            }
        }
        // event.type 0 means the bus socket is readable; a non-blocking read that fails means the
        // bus has gone, which reads as cancelled.
        if (socket < 0 || !events.NextEvent(event, socket)) break;
        if (event.type != 0) {
            events.ServeElsewhere(event);
        } else if (!dbus_connection_read_write(bus, 0)) {
            return {};
        }
    }
    // Close needs no answer; the flush sends it before the connection is closed on return.
    for (const std::string& request : paths) {  // the editor closes: take the dialog away
        DBusMessage* close = dbus_message_new_method_call(kPortalName, request.c_str(), kRequestInterface, "Close");
        if (!close) continue;
        dbus_message_set_no_reply(close, TRUE);
        dbus_connection_send(bus, close, nullptr);
        dbus_message_unref(close);
    }
    dbus_connection_flush(bus);
    return {};
}

int HexDigit(char c) {
    // Returns the value of one hex digit, or -1 for any other character.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PortalFileChooser::PathOfFileUri(const std::string& uri) {
    constexpr const char* kScheme = "file://";
    if (uri.rfind(kScheme, 0) != 0) return {};
    const std::size_t start = uri.find('/', 7);
    const std::string authority = uri.substr(7, start == std::string::npos ? std::string::npos : start - 7);
    if (start == std::string::npos || (!authority.empty() && authority != "localhost")) return {};
    std::string path;
    for (std::size_t i = start; i < uri.size(); ++i) {
        // A '%' needs two characters after it; a bad or cut-short escape such as "%2G" is kept as
        // written.
        const int high = i + 2 < uri.size() && uri[i] == '%' ? HexDigit(uri[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(uri[i + 2]) : -1;
        if (low < 0) {
            path += uri[i];
            continue;
        }
        path += char(high * 16 + low);
        i += 2;
    }
    return path;
}

FileChooser::Outcome PortalFileChooser::Choose(ModalEvents& events, FileAction action, std::string& path,
                                               std::string& folder, const std::string& extensions,
                                               unsigned long owner, const std::string& title) {
    Connection connection;
    if (!Connect(connection)) return FileChooser::Outcome::kUnavailable;
    DBusConnection* bus = connection.bus;
    const std::string token = RequestToken();
    std::vector<std::string> requests{RequestPath(dbus_bus_get_unique_name(bus), token)};
    // The match is added before the call is sent, so a Response that comes early is not lost.
    const std::string match = std::string("type='signal',interface='") + kRequestInterface + "',member='Response'";
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_add_match(bus, match.c_str(), &error);
    Message call(ChooserCall(action, token, path, folder, extensions, owner, title));
    // A failed match, a message that could not be made, an error reply or five silent seconds all
    // leave `reply` null: the portal counts as unavailable.
    DBusMessage* reply = dbus_error_is_set(&error) || !call.message ? nullptr
        : dbus_connection_send_with_reply_and_block(bus, call.message, kCallTimeoutMs, &error);
    dbus_error_free(&error);
    if (!reply) return FileChooser::Outcome::kUnavailable;
    Message answer(reply);
    const char* handle = nullptr;
    // The reply names the request object; when it differs from the predicted path both are
    // awaited.
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID) &&
        requests.front() != handle) {
        requests.push_back(handle);  // a portal older than handle_token answers on a path of its own
    }
    const std::string chosen = AwaitResponse(events, bus, requests);
    // Cancel, a lost bus and a closing editor all end here with the path cleared.
    if (chosen.empty()) {
        path.clear();
        return FileChooser::Outcome::kCancelled;
    }
    // A saved name gets the default extension if it has none; the folder follows the chosen path
    // for the next call.
    path = action == FileAction::kSave ? FileChooser::WithDefaultExtension(chosen, extensions) : chosen;
    folder = FileChooser::FolderOf(path);
    return FileChooser::Outcome::kChosen;
}

}  // namespace platform::x11
