// Plays the instrument for the application's end-to-end test: a JACK client "morvane-feed"
// with the output port "out" that sends each line of hexadecimal bytes read from standard
// input ("b0 30 14") as one message, and answers "sent" once it went out. A line of several
// messages separated by ";" sends them back to back, within one JACK cycle.
#include <rtmidi/RtMidi.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main() {
    try {
        RtMidiOut output(RtMidi::UNIX_JACK, "morvane-feed");
        output.openVirtualPort("out");
        std::printf("ready\n");
        std::fflush(stdout);
        for (std::string line; std::getline(std::cin, line);) {
            std::istringstream messages(line);
            bool sent = false;
            for (std::string message; std::getline(messages, message, ';');) {
                std::istringstream words(message);
                std::vector<unsigned char> bytes;
                for (unsigned value = 0; words >> std::hex >> value;) bytes.push_back(static_cast<unsigned char>(value));
                if (bytes.empty()) continue;
                output.sendMessage(&bytes);
                sent = true;
            }
            if (!sent) continue;
            std::printf("sent\n");
            std::fflush(stdout);
        }
    } catch (const RtMidiError& failure) {
        std::fprintf(stderr, "midi-feed: %s\n", failure.getMessage().c_str());
        return 1;
    }
    return 0;
}
