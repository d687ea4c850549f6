// The window-independent half of the editor window: which control an event reaches, the
// redraw cycle, and popup-menu numbering.
#include "EditorFixture.h"

#include "graphics/PopupMenuNumbering.h"

namespace {

// A control that writes down every event it receives.
class RecordingControl : public IControl {
public:
    // The control keeps a reference to the fixture's log rather than a copy, so every control
    // writes into the one list that the tests compare; in DispatchTest the log is declared before
    // graphics_, so it is destroyed after graphics_ and the controls handed to it.
    RecordingControl(const IBounds& bounds, std::vector<std::string>& log, std::string name)
        : IControl(nullptr, bounds), log_(log), name_(std::move(name)) {}
    void MousePressed(int x, int y, const IMouseKeys&) override { Note("press", x, y); }
    void MouseReleased(int x, int y, const IMouseKeys&) override { Note("release", x, y); }
    // The movement is logged before the position: a drag from 60,10 to 20,70 becomes "drag -40,60
    // 20,70".
    void MouseDragged(int x, int y, int dx, int dy, const IMouseKeys&) override {
        Note("drag " + std::to_string(dx) + "," + std::to_string(dy), x, y);
    }
    void MouseDoubleClicked(int x, int y, const IMouseKeys&) override { Note("double", x, y); }
    void WheelTurned(int x, int y, const IMouseKeys&, int notches) override {
        Note("wheel " + std::to_string(notches), x, y);
    }
    void MouseEntered(int x, int y, const IMouseKeys&) override { Note("enter", x, y); }
    // Leaving carries no position, so the entry is only the name and "leave".
    void MouseLeft() override { log_.push_back(name_ + " leave"); }
    bool Paint(IGraphics&) override {
        log_.push_back(name_ + " paint");
        return true;
    }

private:
    // Every positioned event is logged as name, event and then x,y, the form that the expected
    // logs below spell out.
    void Note(const std::string& what, int x, int y) {
        log_.push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string>& log_;
    std::string name_;
};

// A bare graphics object with two overlapping controls, lower (0..100) and upper (50..150).
class DispatchTest : public EditorTest {
protected:
    // The graphics object is separate from the instance's own editor. The scripted window replaces
    // the window services before any control is attached, and mouse-over tracking is switched on
    // so that the enter and leave events arrive. The opening tick paints everything once, and the
    // log is then cleared so each test starts from an empty list.
    void SetUp() override {
        MakeInstance();
        graphics_ = std::make_unique<IGraphics>(Plugin().Controller(), 200, 100, 120);
        auto window = std::make_unique<platform::ScriptedWindowServices>(*graphics_);
        window_ = window.get();
        graphics_->UseWindowServices(std::move(window));
        lower_ = Attach({0, 0, 100, 50}, "lower");
        upper_ = Attach({50, 0, 150, 50}, "upper");
        graphics_->SetMouseOverTracking(true);
        ASSERT_TRUE(graphics_->OpenWindow(nullptr));
        window_->Tick();
        log_.clear();
    }
    // AttachControl takes ownership and returns only an index, so the pointer is fetched back
    // through ControlAt. Attaching upper second makes it the one on top where the two overlap,
    // from 50 to 100.
    IControl* Attach(const IBounds& bounds, const char* name) {
        const int index = graphics_->AttachControl(std::make_unique<RecordingControl>(bounds, log_, name));
        return graphics_->ControlAt(index);
    }
    std::vector<std::string> log_;
    std::unique_ptr<IGraphics> graphics_;
    IControl* lower_ = nullptr;
    IControl* upper_ = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

// The press at 60,10 lands in the overlap and goes to upper. Upper keeps the drag to 20,70 and the
// release, although that point is outside both controls. A hidden control and a greyed-out control
// are both passed over in favour of lower.
TEST_F(DispatchTest, TopmostShownControlTakesThePressAndKeepsItUntilRelease) {
    window_->Press(60, 10);
    window_->Move(60, 10, platform::ScriptedWindowServices::Left());
    window_->Move(20, 70, platform::ScriptedWindowServices::Left());
    window_->Release(20, 70);
    EXPECT_EQ(log_, (Log{"upper press 60,10", "upper drag -40,60 20,70", "upper release 20,70"}));

    log_.clear();
    upper_->Hide(true);
    window_->Click(60, 10);
    upper_->Hide(false);
    upper_->GreyOut(true);
    window_->Click(70, 10);
    EXPECT_EQ(log_, (Log{"lower press 60,10", "lower release 60,10", "lower press 70,10",
                         "lower release 70,10"}));
}

// Nothing lies at 170,80, so the move produces no drag, and the release goes to upper, the control
// under 60,10.
TEST_F(DispatchTest, PressOnNothingCapturesNothing) {
    window_->Press(170, 80);
    window_->Move(60, 10, platform::ScriptedWindowServices::Left());
    window_->Release(60, 10);
    EXPECT_EQ(log_, (Log{"upper release 60,10"}));
}

// A notch is 120 units of delta, truncated toward zero: 60 gives 0, -240 gives -2 and 359 gives 2,
// not 3.
TEST_F(DispatchTest, WheelDeliversWholeNotchesTowardZero) {
    for (int delta : {60, 120, -240, 359}) window_->Wheel(20, 10, delta);
    EXPECT_EQ(log_, (Log{"lower wheel 0 20,10", "lower wheel 1 20,10", "lower wheel -2 20,10",
                         "lower wheel 2 20,10"}));
}

// The window's double click comes in as a press, a release, a double-click event and a second
// release, in that order.
TEST_F(DispatchTest, DoubleClickArrivesAsPressReleaseDoubleRelease) {
    window_->DoubleClick(20, 10);
    EXPECT_EQ(log_, (Log{"lower press 20,10", "lower release 20,10", "lower double 20,10",
                         "lower release 20,10"}));
}

// Each move sends an enter, even a move that stays within the same control. In the expected log
// every leave comes after all the enters, once the pointer leaves the window.
TEST_F(DispatchTest, PointerOverEntersOnEveryMoveAndLeavesTheControlBefore) {
    window_->Move(20, 10);
    window_->Move(21, 10);
    window_->Move(60, 10);
    window_->LeaveWindow();
    EXPECT_EQ(log_, (Log{"lower enter 20,10", "lower enter 21,10", "upper enter 60,10",
                         "lower leave", "lower leave", "upper leave"}));
}

// The dirty controls' union is painted, in design pixels times the scale with the far edges
// rounded up; a control that asked for a redraw is painted on one more cycle.
TEST_F(DispatchTest, RedrawCyclePaintsTheUnionOfDirtyControls) {
    // With no control marked dirty, a tick paints nothing.
    window_->Tick();
    EXPECT_TRUE(log_.empty()) << "nothing dirty, nothing painted";
    // The painted area is exactly lower's bounds, and upper is painted too because it overlaps
    // that area.
    lower_->MarkDirty(false);
    window_->Tick();
    EXPECT_EQ(window_->LastPaintedArea(), (IBounds{0, 0, 100, 50}));
    EXPECT_EQ(log_, (Log{"lower paint", "upper paint"})) << "every control meeting the area";

    log_.clear();
    // With a redraw requested on top of the dirty mark, two of the three ticks paint and the third
    // paints nothing.
    lower_->RequestRedraw();
    lower_->MarkDirty(false);
    window_->Tick();
    window_->Tick();
    window_->Tick();
    EXPECT_EQ(log_, (Log{"lower paint", "upper paint", "lower paint", "upper paint"}));
}

TEST_F(EditorTest, RedrawAreaAtAFractionalScaleCoversTheDirtyRow) {
    // The settings file sets the scale to 1.5. Changing the frequency through the host's
    // setParameter marks its row dirty, and the next tick repaints it exactly once.
    MakeInstance("[gui]\nguiscale=1.5\n");
    OpenEditor();
    Plugin().effect->setParameter(Plugin().effect, kVcfFrequency, 0.0f);
    const int before = Window().PaintCount();
    Window().Tick();
    EXPECT_EQ(Window().PaintCount(), before + 1);
    EXPECT_EQ(Window().LastPaintedArea(), (IBounds{15, 280, 653, 303}));
}

// While a value entry is open the editor repaints at most every other tick, around the
// control that owns the field.
TEST_F(EditorTest, OpenEntryKeepsItsControlsAreaForItself) {
    MakeInstance();
    OpenEditor();
    const VellSliderControl& row = Row(kVcfFrequency);
    // The click falls 2 pixels inside the left edge of the row's value area, which opens the value
    // entry.
    Window().Click(row.ValueBounds().left + 2, row.Bounds().top + 5);
    ASSERT_TRUE(Window().IsEntryOpen());
    Window().Tick();  // focused -> idle
    const int before = Window().PaintCount();
    // Key follow is the next parameter after frequency, so its row lies just below the row that
    // owns the entry.
    Plugin().effect->setParameter(Plugin().effect, kVcfKeyFollow, 0.0f);
    Window().Tick();
    EXPECT_EQ(Window().PaintCount(), before + 1);
    EXPECT_EQ(Window().LastPaintedArea(), (IBounds{10, 202, 435, 217})) << "the row below only";
    Window().Tick();
    EXPECT_EQ(Window().PaintCount(), before + 1) << "the tick after a repaint is the entry's";
}

TEST(PopupMenuNumbering, NumbersItemsThenSubmenusDepthFirstAndMapsTheChoiceBack) {
    IMenuModel menu;
    menu.AddItem("a");
    menu.AddItem("sub");
    menu.items[1].submenu = std::make_unique<IMenuModel>();
    menu.items[1].submenu->AddItem("s1");
    menu.items[1].submenu->AddItem("deeper");
    menu.items[1].submenu->items[1].submenu = std::make_unique<IMenuModel>();
    menu.items[1].submenu->items[1].submenu->AddItem("d1");
    menu.AddSeparator();
    menu.AddItem("b", kMenuItemChecked | kMenuItemGrayed);
    menu.AddItem("sub2");
    menu.items[4].submenu = std::make_unique<IMenuModel>();
    menu.items[4].submenu->AddItem("t1");

    // Top-level items are numbered by their position, and the separator counts, which gives 0 to
    // 4. Submenus follow depth first: s1 gets 5, deeper 6, d1 7 and t1 8.
    const auto items = popup_menu::Number(menu);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3].identifier, 3);
    EXPECT_TRUE(items[3].checked && items[3].grayed && !items[3].disabled);
    EXPECT_TRUE(items[2].separator);
    EXPECT_TRUE(items[1].hasSubmenu);
    EXPECT_EQ(items[1].submenu[0].identifier, 5);
    EXPECT_EQ(items[1].submenu[1].identifier, 6);
    EXPECT_EQ(items[1].submenu[1].submenu[0].identifier, 7);
    EXPECT_EQ(items[4].submenu[0].identifier, 8);

    // ResolveChoice returns the menu that holds the identifier and sets its chosenIndex to the
    // item's position there. An identifier outside 0 to 8 gives nullptr.
    IMenuModel* chosen = popup_menu::ResolveChoice(menu, 7);
    ASSERT_EQ(chosen, menu.items[1].submenu->items[1].submenu.get());
    EXPECT_EQ(chosen->chosenIndex, 0);
    chosen = popup_menu::ResolveChoice(menu, 8);
    ASSERT_EQ(chosen, menu.items[4].submenu.get());
    EXPECT_EQ(popup_menu::ResolveChoice(menu, 3), &menu);
    EXPECT_EQ(menu.chosenIndex, 3);
    EXPECT_EQ(popup_menu::ResolveChoice(menu, 9), nullptr);
    EXPECT_EQ(popup_menu::ResolveChoice(menu, -1), nullptr);
}

TEST(PopupMenuNumbering, NumberingStylesCountSeparators) {
    IMenuModel menu;
    menu.AddSeparator();
    menu.AddItem("first");
    // The separator counts, so "first" is item 2. Style 0 adds no number, and styles 1 to 3 pad
    // the number to that many digits.
    for (int style : {0, 1, 2, 3}) {
        menu.numbering = style;
        const auto items = popup_menu::Number(menu);
        const char* expected[] = {"first", "2: first", "02: first", "002: first"};
        EXPECT_EQ(items[1].text, expected[style]);
    }
    menu.numbering = 2;
    // The separator gets a number too, but it has no text after it.
    EXPECT_EQ(popup_menu::Number(menu)[0].text, "01: ");
}
