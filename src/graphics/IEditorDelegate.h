#pragma once

#include "core/GuiLayoutValues.h"
#include "core/IParameter.h"

// The only view of the effect that the editor's controls get: the parameters to show, the
// changes the user makes, the editor's size and layout values, and the main menu's commands.
// Whatever wraps the controller (the VST 2.4 adapter, the application) implements it.
class IEditorDelegate {
public:
    virtual ~IEditorDelegate() = default;

    // Any thread. A parameter's description (name, kind, range, value texts), which never
    // changes; the value in it is not the editor's to draw (the mailbox brings that).
    virtual int ParameterCount() const = 0;
    virtual const IParameter& Parameter(int index) const = 0;
    bool IsValidParameter(int index) const { return index >= 0 && index < ParameterCount(); }

    // Editor thread. The user changed a value in the editor. Returns the parameter's new
    // value (natural units; 0 for an index out of range), which the value texts show.
    virtual double SetParameterFromEditor(int index, double normalized) = 0;
    // Editor thread (the host's thread when the editor closes): the user begins and ends one
    // continuous change of a parameter, such as a drag on its row. The values set between
    // them are one gesture for a host that records them; a value set outside them is a
    // gesture of its own. Every begin is followed by its end.
    virtual void BeginParameterGesture(int /*index*/) {}
    virtual void EndParameterGesture(int /*index*/) {}
    // Editor thread: the editor took a new size.
    virtual void ResizeEditorWindow(int width, int height) = 0;
    // Editor thread: the controls take the values posted since the last call. Takes no lock.
    virtual void DeliverPostedValuesToEditor() = 0;
    // Editor thread, at every tick of the editor's redraw timer before it repaints.
    virtual void EditorTimerTick() = 0;
    // Editor thread: the layout values a state chunk carries, read and written whole.
    virtual GuiLayoutValues EditorLayoutValues() = 0;
    virtual void SetEditorLayoutValues(const GuiLayoutValues& values) = 0;
    // Editor thread: runs the main menu's command at that position in the menu; it ends
    // before the menu returns.
    virtual void RunMenuCommand(int command) = 0;
    // Editor thread: whether the main menu offers "Transmit on project load" (a face that
    // keeps the panel in a host's project), and whether it is on.
    virtual bool OffersTransmitOnProjectLoad() const { return false; }
    virtual bool TransmitsOnProjectLoad() const { return false; }
};
