#pragma once

#include "core/IParameter.h"
#include "graphics/GraphicsTypes.h"

#include <string>

class IControl;
class IEditorDelegate;
namespace platform {
class WindowServices;
}

// The text field that lets the user type a parameter's value: opened over a control, served
// by the redraw timer, applied or dropped there. One field at a time.
class ValueEntry {
public:
    enum class State { kIdle, kFocused, kRepainted, kCancel, kCommit };

    // Editor thread. Opens the field with the value the editor shows for the parameter;
    // false when a field is already open or the platform could not make one.
    bool Open(platform::WindowServices& services, IEditorDelegate& plugin, IControl& owner,
              int paramIndex, const IBounds& bounds, double shownValue);
    // Editor thread, each timer tick. True when the tick was spent on the field (its state
    // was not idle); the redraw cycle then waits for the next tick.
    bool ServeTick(platform::WindowServices& services);
    void Close(platform::WindowServices& services);

    bool IsOpen() const { return owner_ != nullptr; }
    State CurrentState() const { return state_; }
    IControl* Owner() const { return owner_; }

    void Focused() { state_ = State::kFocused; }
    void CommitRequested() { state_ = State::kCommit; }
    void CancelRequested() { state_ = State::kCancel; }
    void Repainted() { state_ = State::kRepainted; }

    // Whether a typed character may enter the field of the open parameter.
    bool AcceptsCharacter(unsigned character) const;
    static bool KindAccepts(ParameterKind kind, unsigned character);
    // The text the field starts with: "%.*f" with the display precision, or the whole part.
    static std::string InitialText(const IParameter& parameter, double value);

private:
    void Commit(platform::WindowServices& services);

    IEditorDelegate* plugin_ = nullptr;
    IControl* owner_ = nullptr;
    int paramIndex_ = -1;
    State state_ = State::kIdle;
};
