#pragma once

class StandaloneController;

// One line of the editor script (editor/EditorScriptCommand.h) on the application's panel,
// whose window opens and closes as the application opens it. Editor thread; Linux.
int RunEditorScriptLine(StandaloneController& controller, const char* line, char* reply,
                        int replySize);
