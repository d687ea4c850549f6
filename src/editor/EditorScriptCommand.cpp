/*
 * Turns one text line into an action on an editor. Parse splits the line into a command word, the
 * rest as written, and the words of that rest. ScriptRunner matches the command against window,
 * entry, menu, dialog and query commands, and falls back to pointer commands. The first line swaps
 * the instance's window services for a scripted window, and every later line reuses it.
 * RunEditorScriptLine turns any exception into a failure answer and copies the answer into the
 * caller's buffer.
 */
#include "editor/EditorScriptCommand.h"

#include "core/IParameter.h"
#include "editor/VellSliderControl.h"
#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::ScriptedWindowServices;

struct Line {
    std::string command;
    std::vector<std::string> words;
    std::string rest;  // everything after the command, as written
};

Line Parse(const char* text) {
    Line line;
    std::istringstream stream(text);
    stream >> line.command;
    std::getline(stream, line.rest);
    // Only the spaces after the command are stripped, so type, menu, file and png get their text
    // with inner and trailing spacing kept. A line holding only a command, or only spaces after
    // it, leaves rest empty.
    line.rest.erase(0, line.rest.find_first_not_of(' '));
    std::istringstream words(line.rest);
    for (std::string word; words >> word;) line.words.push_back(word);
    return line;
}

// Reads the first count words as numbers, in any base that strtol recognises by prefix: "0x1F"
// gives 31 and "017" gives 15. A word with trailing characters such as "10px", or a value outside
// ±100000, fails the whole call. Words after the first count are left for KeysFrom.
bool Numbers(const Line& line, std::size_t count, std::vector<int>& numbers) {
    if (line.words.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(line.words[i].c_str(), &end, 0);
        if (*end != '\0' || value < -100000 || value > 100000) return false;
        numbers.push_back(int(value));
    }
    return true;
}

// Modifier words are read from position first onward, and unknown words are ignored. "right" also
// turns the left button off, so "click 10 20 right ctrl" gives right and ctrl with left false.
IMouseKeys KeysFrom(const Line& line, std::size_t first, bool leftByDefault) {
    IMouseKeys keys;
    keys.left = leftByDefault;
    for (std::size_t i = first; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        if (word == "right") keys.right = true, keys.left = false;
        if (word == "ctrl") keys.ctrl = true;
        if (word == "shift") keys.shift = true;
        if (word == "alt") keys.alt = true;
    }
    return keys;
}

// The instance's window, switched to the scripted one the first time.
ScriptedWindowServices& ScriptedWindow(IGraphics& graphics) {
    // The cast tells whether this instance already uses the scripted window, so later lines reuse
    // it together with whatever earlier lines set up on it.
    auto* scripted = dynamic_cast<ScriptedWindowServices*>(&graphics.Services());
    if (scripted) return *scripted;
    auto window = std::make_unique<ScriptedWindowServices>(graphics);
    scripted = window.get();
    // The pointer is taken before ownership passes to graphics, which then keeps the scripted
    // window alive across lines.
    graphics.UseWindowServices(std::move(window));
    return *scripted;
}

// Built anew for each line and holding only references, so all state between lines lives in the
// scripted window and the graphics.
class ScriptRunner {
public:
    ScriptRunner(IGraphics& graphics, const EditorScriptWindow& editorWindow)
        : editorWindow_(editorWindow), graphics_(graphics), window_(ScriptedWindow(graphics_)) {}

    bool Run(const Line& line, std::string& answer);

private:
    bool Pointer(const Line& line, std::string& answer);
    std::string Size() const {
        return std::to_string(graphics_.Width()) + "x" + std::to_string(graphics_.Height());
    }

    const EditorScriptWindow& editorWindow_;
    IGraphics& graphics_;
    ScriptedWindowServices& window_;
};

bool ScriptRunner::Run(const Line& line, std::string& answer) {
    const std::string& command = line.command;
    if (command == "open") {
        int parent = 0;
        // The parent handed to open is the address of a local int. On success the answer carries
        // the window size, for example "open 870x600".
        const bool opened = editorWindow_.open(&parent);
        window_.Tick();
        answer = opened ? "open " + Size() : "the editor did not open";
        return opened;
    }
    if (command == "close") {
        editorWindow_.close();
        answer = "closed";
        return true;
    }
    if (command == "size") {
        answer = Size();
        return true;
    }
    if (command == "tick") {
        std::vector<int> count;
        // A missing or unreadable count means one tick, and a zero or negative count is raised to
        // one, so "tick 0" ticks once.
        const int ticks = Numbers(line, 1, count) ? count[0] : 1;
        window_.Tick(ticks < 1 ? 1 : ticks);
        answer = "ticked";
        return true;
    }
    if (command == "type") {
        // The answer shows the entry's text after typing, and the line fails when no text entry is
        // open afterwards.
        window_.Type(line.rest);
        answer = "entry \"" + window_.EntryText() + "\"";
        return window_.IsEntryOpen();
    }
    if (command == "enter" || command == "escape") {
        if (command == "enter") window_.PressEnter();
        if (command == "escape") window_.PressEscape();
        window_.Tick();
        answer = window_.IsEntryOpen() ? "entry still open" : "entry closed";
        return true;
    }
    // "menu" without text falls through to Pointer and is reported there as an unknown or
    // incomplete command.
    if (command == "menu" && !line.rest.empty()) {
        window_.ChooseMenuItem(line.rest);
        answer = "next menu: " + line.rest;
        return true;
    }
    if (command == "dismiss-menu") {
        window_.DismissNextMenu();
        answer = "next menu: dismissed";
        return true;
    }
    if (command == "file" || command == "cancel-file") {
        // "file" with no path passes the same empty answer as "cancel-file", though its reply text
        // differs.
        window_.AnswerFileDialog(command == "file" ? line.rest : std::string());
        answer = "next file dialog: " + (command == "file" ? line.rest : std::string("cancelled"));
        return true;
    }
    if (command == "messages") {
        // Only the text of the latest message box is reported.
        answer = window_.Messages().empty() ? "no message box" : window_.Messages().back().text;
        return true;
    }
    if (command == "track") {
        std::vector<int> index;
        const IControl* row = nullptr;
        // If several controls share the parameter index, the last one attached wins. A control
        // there that is not a slider row gets the same answer as no row at all.
        if (Numbers(line, 1, index)) {
            for (const auto& control : graphics_.Controls()) {
                if (control->ParamIndex() == index[0]) row = control.get();
            }
        }
        const auto* slider = dynamic_cast<const VellSliderControl*>(row);
        if (!slider) {
            answer = "no row for that parameter";
            return false;
        }
        const IBounds& track = slider->TrackBounds();
        answer = "track " + std::to_string(track.left) + " " + std::to_string(track.top) + " " +
                 std::to_string(track.right) + " " + std::to_string(track.bottom);
        return true;
    }
    if (command == "png") {
        // An empty path is refused before any save is tried.
        if (line.rest.empty() || !window_.SaveBackBufferPng(line.rest)) {
            answer = "could not save a PNG to \"" + line.rest + "\"";
            return false;
        }
        answer = "saved " + Size() + " to " + line.rest;
        return true;
    }
    return Pointer(line, answer);
}

bool ScriptRunner::Pointer(const Line& line, std::string& answer) {
    const std::string& command = line.command;
    std::vector<int> n;
    // Set before dispatch, so every accepted pointer command answers "<command> done". Only "key"
    // overwrites it, reporting whether the editor took the key.
    answer = command + " done";
    if (command == "move" && Numbers(line, 2, n)) {
        window_.Move(n[0], n[1], KeysFrom(line, 2, false));
    } else if (command == "press" && Numbers(line, 2, n)) {
        window_.Press(n[0], n[1], KeysFrom(line, 2, true));
    } else if (command == "release" && Numbers(line, 2, n)) {
        window_.Release(n[0], n[1], KeysFrom(line, 2, true));
    } else if (command == "click" && Numbers(line, 2, n)) {
        window_.Click(n[0], n[1], KeysFrom(line, 2, true));
    } else if (command == "dblclick" && Numbers(line, 2, n)) {
        // dblclick and drag ignore any modifier words after their coordinates.
        window_.DoubleClick(n[0], n[1]);
    } else if (command == "drag" && Numbers(line, 4, n)) {
        window_.Drag(n[0], n[1], n[2], n[3]);
    } else if (command == "wheel" && Numbers(line, 3, n)) {
        window_.Wheel(n[0], n[1], n[2], KeysFrom(line, 3, false));
    } else if (command == "key" && Numbers(line, 1, n)) {
        answer = window_.Key(n[0]) ? "key taken" : "key passed to the host";
    } else {
        answer = "unknown or incomplete editor command: " + command;
        return false;
    }
    window_.Tick();
    return true;
}

}  // namespace

int RunEditorScriptLine(IGraphics& graphics, const EditorScriptWindow& window, const char* line,
                        char* reply, int replySize) {
    std::string answer;
    bool done = false;
    if (!line) {
        answer = "no line";
    } else {
        // Building the runner may install the scripted window, so it sits inside the try along
        // with the command. Any exception gives "the editor failed" and a result of 0.
        try {
            ScriptRunner runner(graphics, window);
            done = runner.Run(Parse(line), answer);
        } catch (...) {
            answer = "the editor failed";
        }
    }
    // The answer is copied only when a buffer with room is given, and the returned result does not
    // depend on it.
    if (reply && replySize > 0) CopyText(reply, std::size_t(replySize), answer.c_str());
    return done ? 1 : 0;
}
