/*
 * Builds without a scripted window link this, so callers get null.
 */
#include "app/ScriptMode.h"

ScriptRunner ScriptMode() { return nullptr; }
