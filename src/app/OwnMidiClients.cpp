/*
 * Recognizes port names whose client part is one of the application's own client names, with an
 * optional dash and digits.
 */
#include "app/OwnMidiClients.h"

#include <cctype>

namespace {

// "CLIENT:..." or "CLIENT-NN:..."
bool NamesPortOf(const std::string& portName, const std::string& client) {
    if (portName.compare(0, client.size(), client) != 0) return false;
    std::size_t at = client.size();
    if (at < portName.size() && portName[at] == '-') {
        const std::size_t digits = ++at;
        while (at < portName.size() && std::isdigit(static_cast<unsigned char>(portName[at]))) {
            ++at;
        }
        // "Morvane Controller out-01:x" matches; "...out-:x" and "...outer:x" do not.
        if (at == digits) return false;
    }
    return at < portName.size() && portName[at] == ':';
}

}  // namespace

bool OwnMidiClients::Owns(const std::string& portName) {
    return NamesPortOf(portName, kOutput) || NamesPortOf(portName, kInput);
}
