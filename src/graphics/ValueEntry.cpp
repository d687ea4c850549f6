/*
 * Keeps the one open field's owner, plugin and parameter, which Open sets and Close clears. The
 * platform reports focus, repaint, commit or cancel through the state setters. ServeTick acts on
 * that state at the next timer tick, so commit and close run on the editor thread. IsOpen depends
 * on owner_, so each path that ends the field clears it.
 */
#include "graphics/ValueEntry.h"

#include "graphics/IControl.h"
#include "graphics/IEditorDelegate.h"
#include "platform/WindowServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr unsigned kBackspace = 8;
}

bool ValueEntry::Open(platform::WindowServices& services, IEditorDelegate& plugin, IControl& owner,
                      int paramIndex, const IBounds& bounds, double shownValue) {
    if (IsOpen() || !plugin.IsValidParameter(paramIndex)) return false;
    plugin_ = &plugin;
    owner_ = &owner;
    paramIndex_ = paramIndex;
    state_ = State::kIdle;
    platform::EntryField field;
    field.text = InitialText(plugin.Parameter(paramIndex), shownValue);
    field.bounds = bounds;
    field.style = owner.TextStyle();
    field.maxLength = owner.EntryLengthLimit();
    // On failure the members set above are reset, so IsOpen stays false.
    if (services.OpenEntryField(field)) return true;
    owner_ = nullptr;
    plugin_ = nullptr;
    paramIndex_ = -1;
    state_ = State::kIdle;
    return false;
}

bool ValueEntry::ServeTick(platform::WindowServices& services) {
    if (!IsOpen() || state_ == State::kIdle) return false;
    switch (state_) {
    case State::kFocused:
    case State::kRepainted:
        // Focus and repaint need nothing more than spending this tick.
        state_ = State::kIdle;
        break;
    case State::kCancel:
        Close(services);
        break;
    case State::kCommit:
        Commit(services);
        break;
    case State::kIdle:
        break;
    }
    return true;
}

void ValueEntry::Commit(platform::WindowServices& services) {
    const std::string text = services.EntryFieldText();
    // Unparsable text gives 0, and an infinite or NaN result is also replaced by 0 before
    // normalizing.
    double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) value = 0.0;
    owner_->TakeValueFromUser(plugin_->Parameter(paramIndex_).NormalizedOf(value));
    Close(services);
}

void ValueEntry::Close(platform::WindowServices& services) {
    // Close also runs when no field is open; it only asks the platform to close one that is.
    if (IsOpen()) services.CloseEntryField();
    owner_ = nullptr;
    plugin_ = nullptr;
    paramIndex_ = -1;
    state_ = State::kIdle;
}

bool ValueEntry::AcceptsCharacter(unsigned character) const {
    if (!IsOpen()) return false;
    return KindAccepts(plugin_->Parameter(paramIndex_).kind, character);
}

bool ValueEntry::KindAccepts(ParameterKind kind, unsigned character) {
    // Backspace passes for every kind, so the user can always delete.
    if (character == kBackspace) return true;
    const bool sign = character == '+' || character == '-';
    const bool digit = character >= '0' && character <= '9';
    switch (kind) {
    case kKindBoolean:
    case kKindInteger:
    case kKindEnumerated:
        // Whole-number kinds take signs and digits only, so a decimal point is refused.
        return sign || digit;
    case kKindReal:
        return sign || digit || character == '.';
    case kKindNone:
        return true;
    }
    return true;
}

std::string ValueEntry::InitialText(const IParameter& parameter, double value) {
    char text[64];
    if (parameter.displayPrecision == 0) {
        std::snprintf(text, sizeof text, "%d", TruncateToInt(value));
    } else {
        // With precision 2, a value of 3.14159 starts the field as "3.14".
        std::snprintf(text, sizeof text, "%.*f", int(parameter.displayPrecision), value);
    }
    return text;
}
