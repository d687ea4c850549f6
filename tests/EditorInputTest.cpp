// Pointer, wheel and keyboard input on the editor, each ending in the bytes the instrument
// receives.
#include "EditorFixture.h"

#include "graphics/ValueEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using Messages = std::vector<std::vector<unsigned char>>;

// Builds the modifier state for a wheel event. Only ctrl and shift are set; every other field
// keeps the value IMouseKeys gives by default.
IMouseKeys Keys(bool ctrl, bool shift) {
    IMouseKeys keys;
    keys.ctrl = ctrl;
    keys.shift = shift;
    return keys;
}

// Every test here starts with an instance made, the editor open and the host's MIDI log empty.
// Each expectation therefore lists only the bytes that the test's own input causes.
class EditorInputTest : public EditorTest {
protected:
    void SetUp() override {
        MakeInstance();
        OpenEditor();
        // Drops anything sent while the instance was made and the editor opened, so it cannot show
        // up in a test's expected messages.
        Host().midiOut.clear();
    }
    // Gives a y 7 pixels below the row's top, which falls inside a 15-pixel row at scale 1.
    // ScaledRowTest computes the real midpoint instead because its rows grow with the scale.
    int Middle(int paramIndex) { return Row(paramIndex).Bounds().top + 7; }
    // The host sets the value the parameter already has: its binding learns the controller
    // value without sending, so an unchanged value sent again from the editor stays silent.
    void TellBindingCurrentValue(int paramIndex) {
        // Sends back the parameter's own value, normalized. Afterwards the binding holds the
        // controller value, so an editor gesture that ends on the same value sends nothing.
        const IParameter& parameter = Parameter(paramIndex);
        Plugin().effect->setParameter(Plugin().effect, paramIndex,
                                      float(parameter.NormalizedOf(parameter.value)));
        // Setting a value from the host must never echo MIDI back to the host.
        ASSERT_TRUE(Host().midiOut.empty());
    }
    // Opens the value entry of a row by pressing on its value text.
    void OpenEntry(int paramIndex) {
        // Pressing 3 pixels into the value column opens the text entry, not a jump on the track.
        const IBounds value = Row(paramIndex).ValueBounds();
        Window().Click(value.left + 3, Middle(paramIndex));
        ASSERT_TRUE(Window().IsEntryOpen());
        // The tick lets the field finish taking the focus. A press that comes before it cancels
        // the entry (see PressRightAfterTheEntryOpenedCancelsIt), so the tests that click
        // elsewhere to apply the text need this tick.
        Window().Tick();
    }
};

}  // namespace

// A press on the track jumps to the pointer, a drag follows it, even below the row and past
// the ends of the track.
TEST_F(EditorInputTest, DragOnVcfFrequencySendsEachNewControllerValue) {
    // The usable span runs from left + 2 to right - 2. A press at left + 2 maps to the minimum 1,
    // and anything past the right end maps to 127.
    const IBounds track = Row(kVcfFrequency).TrackBounds();
    const int y = Middle(kVcfFrequency);
    Window().Press(track.left + 2, y);
    // The move also goes 40 pixels below the row, and the value still follows the x alone.
    Window().Move(track.left + 2 + (track.Width() - 4) / 2, y + 40, platform::ScriptedWindowServices::Left());
    // Past the left end the drag clamps to 1 and sends 1 again, because the previous value was the
    // middle one.
    Window().Move(track.left - 30, y, platform::ScriptedWindowServices::Left());
    Window().Move(track.right - 1, y, platform::ScriptedWindowServices::Left());
    Window().Release(track.right - 1, y);
    // Mirrors the mapping value = round(1 + 126 * offset / span), with span = Width - 4. For a
    // span of 200 and an offset of 100: 1 + 63 = 64, then floor(64.5) = 64.
    const int middle = int(std::floor(1 + 126 * (double((track.Width() - 4) / 2) / (track.Width() - 4)) + 0.5));
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 48, 1), Bytes(0xB0, 48, middle),
                                         Bytes(0xB0, 48, 1), Bytes(0xB0, 48, 127)}));
    EXPECT_EQ(Parameter(kVcfFrequency).value, 127);
}

// One drag that ends off the track, the name used for the test instance, and the value it must end
// on.
struct DragEndCase {
    const char* name;
    int pastLeft;   // pixels left of the track where the drag ends (negative: right of it)
    int expected;
};

class DragPastTheEnds : public EditorInputTest, public ::testing::WithParamInterface<DragEndCase> {};

// One quick move from the middle of the track to beyond its end, as a fast hand gives it.
TEST_P(DragPastTheEnds, GivesTheLowestOrHighestValue) {
    const IBounds track = Row(kVcfFrequency).TrackBounds();
    const int y = Middle(kVcfFrequency);
    // A positive pastLeft lands left of the track. Zero or a negative value lands right of it: -1
    // gives x = right, -300 gives right + 299.
    const int x = GetParam().pastLeft > 0 ? track.left - GetParam().pastLeft
                                          : track.right - 1 - GetParam().pastLeft;
    // Starting in the middle means the single move has to cross the rest of the track at once and
    // still clamp.
    Window().Press(track.left + track.Width() / 2, y);
    Window().Move(x, y + 25, platform::ScriptedWindowServices::Left());
    Window().Release(x, y + 25);
    ASSERT_FALSE(Host().midiOut.empty());
    EXPECT_EQ(Host().midiOut.back(), Bytes(0xB0, 48, GetParam().expected));
    EXPECT_EQ(Parameter(kVcfFrequency).value, GetParam().expected);
}

// Cases on both sides, one pixel out and far out. All of them must clamp to the end value.
INSTANTIATE_TEST_SUITE_P(Drags, DragPastTheEnds,
                         ::testing::Values(DragEndCase{"OnePixelLeft", 1, 1},
                                           DragEndCase{"FarLeft", 150, 1},
                                           DragEndCase{"OnePixelRight", -1, 127},
                                           DragEndCase{"FarRight", -300, 127}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a drag follows the pointer past the ends: a press there leaves the value alone.
TEST_F(EditorInputTest, PressJustOutsideTheTrackChangesNothing) {
    // A normalized 0.5 gives the value 64, as checked below.
    Plugin().effect->setParameter(Plugin().effect, kVcfFrequency, 0.5f);
    TellBindingCurrentValue(kVcfFrequency);
    const IBounds track = Row(kVcfFrequency).TrackBounds();
    // left - 1 and right lie just outside the track's bounds on each side.
    for (int x : {track.left - 1, track.right}) {
        Window().Click(x, Middle(kVcfFrequency));
        EXPECT_EQ(Parameter(kVcfFrequency).value, 64) << x;
    }
    EXPECT_TRUE(Host().midiOut.empty());
}

// The fixture's VCF frequency starts at 127, so the handle sits at the right end of the track.
TEST_F(EditorInputTest, PressOnTheHandleLeavesTheValueWhereItIs) {
    TellBindingCurrentValue(kVcfFrequency);
    const VellSliderControl& row = Row(kVcfFrequency);
    // At the maximum, the 10-pixel handle starts at right - 10 + 1.
    const int handleLeft = row.TrackBounds().right - 10 + 1;
    Window().Click(handleLeft + 3, Middle(kVcfFrequency));
    EXPECT_TRUE(Host().midiOut.empty());
    EXPECT_EQ(Parameter(kVcfFrequency).value, 127);
}

struct WheelCase {
    int delta;
    bool ctrl;
    bool shift;
    // The value expected after the wheel event.
    int expected;  // "VCF - Key Follow" starts at 64
};

class WheelTest : public EditorInputTest, public ::testing::WithParamInterface<WheelCase> {};

// Runs one wheel event over the track of "VCF - Key Follow" and checks both the new value and the
// controller message sent for it.
TEST_P(WheelTest, StepsTheValueByNotchesAndModifiers) {
    TellBindingCurrentValue(kVcfKeyFollow);
    const WheelCase& wheel = GetParam();
    const IBounds track = Row(kVcfKeyFollow).TrackBounds();
    Window().Wheel(track.left + 10, Middle(kVcfKeyFollow), wheel.delta, Keys(wheel.ctrl, wheel.shift));
    EXPECT_EQ(Parameter(kVcfKeyFollow).value, wheel.expected);
    // An unchanged value sends no message, because the binding already knows 64.
    const Messages expected = wheel.expected == 64 ? Messages{} : Messages{Bytes(0xB0, 49, wheel.expected)};
    EXPECT_EQ(Host().midiOut, expected);
}

// The cases trace the step rules. A 120 notch steps 1, so 64 gives 65; with ctrl it steps 5 (64 to
// 69). Ctrl with shift gives 65 for both 120 and 240. A delta of -240 steps -2 (64 to 62), and a
// half notch of 60 changes nothing.
INSTANTIATE_TEST_SUITE_P(Notches, WheelTest,
                         ::testing::Values(WheelCase{120, false, false, 65},
                                           WheelCase{120, true, false, 69},
                                           WheelCase{120, true, true, 65},
                                           WheelCase{240, true, true, 65},
                                           WheelCase{-240, false, false, 62},
                                           WheelCase{60, false, false, 64}),
                         [](const auto& info) {
                             // Builds names such as "Plus120CtrlShift" or "Minus240" from the
                             // delta's sign, its size and the modifiers.
                             const WheelCase& wheel = info.param;
                             return std::string(wheel.delta < 0 ? "Minus" : "Plus") +
                                    std::to_string(std::abs(wheel.delta)) +
                                    (wheel.ctrl ? "Ctrl" : "") + (wheel.shift ? "Shift" : "");
                         });

// Without TellBindingCurrentValue, so the first change away from 64 is sent as 65.
TEST_F(EditorInputTest, WheelWorksOverTheValueTextButNotOverTheName) {
    const VellSliderControl& row = Row(kVcfKeyFollow);
    Window().Wheel(row.NameBounds().left + 5, Middle(kVcfKeyFollow), 120);
    EXPECT_TRUE(Host().midiOut.empty());
    Window().Wheel(row.ValueBounds().left + 5, Middle(kVcfKeyFollow), 120);
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 49, 65)}));
}

// The row as drawn at every scale: a press on either edge of the drawn handle keeps the
// value, and the wheel works over the middle of the value column.
class ScaledRowTest : public EditorTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Settings text is handed to MakeInstance. Each instance takes the guiscale given by the test
    // parameter.
    void SetUp() override {
        MakeInstance((std::string("[gui]\nguiscale=") + GetParam() + "\n").c_str());
        OpenEditor();
        // 0.3 puts the handle away from both ends of the track. Two ticks let the editor draw it
        // before the pixels are read.
        Plugin().effect->setParameter(Plugin().effect, kVcfFrequency, 0.3f);
        Window().Tick(2);
        Host().midiOut.clear();
    }
    // Takes the true vertical midpoint, because the fixed offset of 7 only fits rows at scale 1.
    int Middle(int paramIndex) { return (Row(paramIndex).Bounds().top + Row(paramIndex).Bounds().bottom) / 2; }
    // The black pixels of the handle's top line: first and last x.
    std::pair<int, int> DrawnHandle(int paramIndex) {
        const IBounds track = Row(paramIndex).TrackBounds();
        const int y = Row(paramIndex).Bounds().top + 4;
        int first = -1;
        int last = -1;
        for (int x = track.left; x < track.right; ++x) {
            if (Pixel(x, y) != kBlack) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }
};

TEST_P(ScaledRowTest, PressOnEitherEdgeOfTheDrawnHandleKeepsTheValue) {
    // Keeps the value before the clicks, truncated to int, to compare against after each press.
    const int before = TruncateToInt(Parameter(kVcfFrequency).value);
    const auto [first, last] = DrawnHandle(kVcfFrequency);
    ASSERT_GE(first, 0);
    // The handle must stay at least 5 pixels wide at every scale, 0.7 included.
    EXPECT_GE(last - first + 1, 5);
    for (int x : {first, last}) {
        Window().Click(x, Middle(kVcfFrequency));
        Window().Tick(2);
        EXPECT_EQ(Parameter(kVcfFrequency).value, before) << "x = " << x;
    }
    EXPECT_TRUE(Host().midiOut.empty());
}

TEST_P(ScaledRowTest, WheelStepsOverTheMiddleOfTheValueText) {
    const IBounds value = Row(kVcfKeyFollow).ValueBounds();
    Window().Wheel((value.left + value.right) / 2, Middle(kVcfKeyFollow), 120);
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 49, 65)}));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledRowTest, ::testing::Values("0.7", "1", "1.5", "2", "2.5"),
                         [](const auto& info) {
                             std::string name = std::string("Scale") + info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Value 3 is the last of the four list entries, and PostValueToEditor shows it in the editor
// before the wheel acts.
TEST_F(EditorInputTest, WheelOnTheLastListEntryStaysThere) {
    Parameter(kModWave).value = 3;
    Plugin().Controller().PostValueToEditor(kModWave);
    Window().Wheel(Row(kModWave).TrackBounds().left + 5, Middle(kModWave), 120);
    EXPECT_EQ(Parameter(kModWave).value, 3);
}

// "VCF - Velocity Amount" has the default 0 below its minimum 1: a reset gives 1.
TEST_F(EditorInputTest, DoubleClickResetsToTheDefaultInRange) {
    constexpr int kVelocityAmount = 14;
    const IBounds track = Row(kVelocityAmount).TrackBounds();
    // The first press of the double click jumps to the track's end and sends 127. The reset then
    // sends 1, so two messages arrive.
    Window().DoubleClick(track.right - 1, Middle(kVelocityAmount));
    EXPECT_EQ(Parameter(kVelocityAmount).value, 1);
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 50, 127), Bytes(0xB0, 50, 1)}));
}

TEST_F(EditorInputTest, TypedMinusFiveThenEnterClampsToTheMinimum) {
    OpenEntry(kVcfFrequency);
    // The entry opens holding the current value, takes at most 7 characters and is placed at the
    // row's entry bounds.
    EXPECT_EQ(Window().Entry()->text, "127");
    EXPECT_EQ(Window().Entry()->maxLength, 7);
    EXPECT_EQ(Window().Entry()->bounds, Row(kVcfFrequency).EntryBounds());
    Window().Type("-x5");
    EXPECT_EQ(Window().EntryText(), "-5") << "the letter is swallowed";
    // The typed -5 lies below the minimum 1, so applying it gives 1.
    Window().PressEnter();
    Window().Tick();
    EXPECT_FALSE(Window().IsEntryOpen());
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 48, 1)}));
    EXPECT_EQ(Parameter(kVcfFrequency).value, 1);
}

TEST_F(EditorInputTest, AllSevenTypedCharactersAreApplied) {
    OpenEntry(kVcfKeyFollow);
    // Eight characters are typed against a maximum of 7, so the last 9 is dropped. "0000009" is
    // applied as 9.
    Window().Type("00000099");
    Window().PressEnter();
    Window().Tick();
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 49, 9)}));
}

TEST_F(EditorInputTest, ClickingElsewhereAppliesTheText) {
    OpenEntry(kVcfKeyFollow);
    Window().Type("100");
    // A press far from the entry, with the focus settled by OpenEntry's tick, applies the text.
    Window().Click(5, 200);
    Window().Tick();
    EXPECT_FALSE(Window().IsEntryOpen());
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 49, 100)}));
}

TEST_F(EditorInputTest, EscapeAndTheWheelCloseTheEntryWithoutChange) {
    // Each pass opens the entry again and closes it one of two ways: by a wheel event anywhere or
    // by escape. In both cases the typed 100 is dropped.
    for (bool byWheel : {false, true}) {
        OpenEntry(kVcfKeyFollow);
        Window().Type("100");
        if (byWheel) {
            Window().Wheel(50, 50, 120);
        } else {
            Window().PressEscape();
        }
        Window().Tick();
        EXPECT_FALSE(Window().IsEntryOpen()) << byWheel;
    }
    EXPECT_TRUE(Host().midiOut.empty());
    EXPECT_EQ(Parameter(kVcfKeyFollow).value, 64);
}

// A press that comes while the field has only just taken the focus drops the entry.
TEST_F(EditorInputTest, PressRightAfterTheEntryOpenedCancelsIt) {
    const IBounds value = Row(kVcfKeyFollow).ValueBounds();
    // A click without OpenEntry's tick, so the later press arrives while the field is still taking
    // the focus.
    Window().Click(value.left + 3, Middle(kVcfKeyFollow));
    Window().Type("100");
    Window().Press(5, 200);
    Window().Tick();
    EXPECT_FALSE(Window().IsEntryOpen());
    EXPECT_TRUE(Host().midiOut.empty());
}

TEST_F(EditorInputTest, ListValueIsPickedFromAMenuWithTheCurrentEntryChecked) {
    const VellSliderControl& row = Row(kModWave);
    // Set before the click so that the menu the click shows is answered with "Saw -".
    Window().ChooseMenuItem("Saw -");
    Window().Click(row.ValueBounds().left + 3, Middle(kModWave));
    ASSERT_EQ(Window().ShownMenus().size(), 1u);
    const auto& menu = Window().ShownMenus().front();
    EXPECT_EQ(menu.x, row.EntryBounds().left);
    EXPECT_EQ(menu.y, row.EntryBounds().bottom);
    ASSERT_EQ(menu.items.size(), 4u);
    const char* texts[] = {"Square", "Triangle", "Saw -", "Saw +"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu.items[std::size_t(i)].text, texts[i]);
        // Only "Triangle", the current entry 1 before the pick, carries the check mark.
        EXPECT_EQ(menu.items[std::size_t(i)].checked, i == 1);
    }
    EXPECT_EQ(Parameter(kModWave).value, 2);
    // Entry 2 of the four is sent on controller 42 as 64.
    EXPECT_EQ(Host().midiOut, (Messages{Bytes(0xB0, 42, 64)}));
}

TEST_F(EditorInputTest, KeysTheEditorDoesNotTakeGoOnToTheHost) {
    const IBounds track = Row(kVcfFrequency).TrackBounds();
    Window().Move(track.left + 5, Middle(kVcfFrequency));
    // Key returns false for a key the editor does not take, even with the pointer over a track.
    // Such keys are collected as forwarded to the host.
    EXPECT_FALSE(Window().Key('A', track.left + 5, Middle(kVcfFrequency)));
    EXPECT_FALSE(Window().Key(0x70 /* F1 */));
    EXPECT_EQ(Window().ForwardedKeys(), (std::vector<int>{'A', 0x70}));
    EXPECT_TRUE(Host().midiOut.empty());
}

TEST(ValueEntryFilter, LetsThroughWhatTheParameterKindCanHold) {
    struct Case {
        ParameterKind kind;
        const char* passes;
        const char* swallowed;
    };
    // Characters listed under passes must be accepted for the kind, and those under swallowed must
    // be refused. kKindNone has an empty refused list, so only its accepted characters are
    // checked.
    const Case cases[] = {
        {kKindInteger, "+-0123456789\b", "a.\t\x03\x16\x18 e"},
        {kKindEnumerated, "+-09\b", "a.\t"},
        {kKindBoolean, "+-01\b", "x.\x03"},
        {kKindReal, "+-.09\b", "a,\t\x16"},
        {kKindNone, "a.\t\x03+", ""},
    };
    for (const Case& c : cases) {
        for (const char* p = c.passes; *p; ++p) {
            EXPECT_TRUE(ValueEntry::KindAccepts(c.kind, static_cast<unsigned char>(*p)))
                << c.kind << " '" << *p << "'";
        }
        for (const char* p = c.swallowed; *p; ++p) {
            EXPECT_FALSE(ValueEntry::KindAccepts(c.kind, static_cast<unsigned char>(*p)))
                << c.kind << " code " << int(*p);
        }
    }
}
