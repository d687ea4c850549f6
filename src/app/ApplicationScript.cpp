/*
 * Runs one line of the editor script on the controller's graphics; the script's window is the
 * controller's own editor, opened and closed through the controller.
 */
#include "app/ApplicationScript.h"

#include "app/StandaloneController.h"
#include "editor/EditorScriptCommand.h"

int RunEditorScriptLine(StandaloneController& controller, const char* line, char* reply,
                        int replySize) {
    const EditorScriptWindow window{
        [&controller](void* parent) { return controller.OpenEditor(parent); },
        [&controller] { controller.CloseEditor(); }};
    return RunEditorScriptLine(controller.Graphics(), window, line, reply, replySize);
}
