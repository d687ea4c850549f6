#pragma once

#include <functional>

class IGraphics;

// How a script opens the editor window (in a parent, true when it opened) and closes it, as
// the editor's owner does for its host.
struct EditorScriptWindow {
    std::function<bool(void* parent)> open;
    std::function<void()> close;
};

// Works an instance's editor from a script line instead of a user, with the scripted window
// in place of a real one: the project's host uses it to open the editor without a display,
// replay pointer and menu actions, and save what the editor drew as a PNG. Lines:
//   open | close | tick [n] | size
//   move X Y | press X Y [right] | release X Y | click X Y [right] | dblclick X Y
//   drag X0 Y0 X1 Y1 | wheel X Y DELTA [ctrl] [shift] | key VIRTUAL-KEY
//   type TEXT | enter | escape | menu ITEM TEXT | dismiss-menu | file PATH | cancel-file
//   messages | png PATH | track PARAMETER-INDEX (the row's track rectangle)
// Writes a short answer into `reply` and returns 1, or 0 with the reason for a line that
// could not be carried out. Editor thread.
int RunEditorScriptLine(IGraphics& graphics, const EditorScriptWindow& window, const char* line,
                        char* reply, int replySize);
