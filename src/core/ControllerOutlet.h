#pragma once

#include "core/IMidiMessage.h"

// How a controller core speaks to whatever wraps it (the VST 2.4 adapter, the application).
// The core calls these with its owner's lock held, as the owner calls the core.
class ControllerOutlet {
public:
    virtual ~ControllerOutlet() = default;

    // Any thread but the audio thread, with the owner's lock held (a setting changed, or a
    // transmission is paced): sends one message; true when it was taken.
    virtual bool SendMidiMessage(const IMidiMessage& message) = 0;
    // Editor thread, with the owner's lock held: the user moved a setting; hosts that were
    // told of it hear the new position (0..1).
    virtual void ReportParameterToHost(int index, double normalized) = 0;
};
