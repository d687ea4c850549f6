// The generated layout: rows measured from the parameter table and stacked in columns.
#include "EditorFixture.h"

#include "editor/EditorLayout.h"
#include "editor/IBasicMainMenu.h"
#include "editor/LineBreakControl.h"
#include "graphics/IGuiResize.h"
#include "graphics/IPanelControl.h"

namespace {

// Top y of every row at a row height of 15, by parameter index.
constexpr int kRowTops[24] = {22,  37,  47,  62,  77,  87,  102, 117, 132, 147, 162, 177,
                              187, 202, 217, 232, 247, 257, 272, 287, 302, 312, 327, 342};
constexpr int kSeparators[] = {1, 4, 11, 16, 20};

bool IsSeparator(int index) {
    for (int separator : kSeparators) {
        if (separator == index) return true;
    }
    return false;
}

}  // namespace

TEST_F(EditorTest, ControlListRunsBackgroundMenuRowsThenTheScalingHandles) {
    MakeInstance();
    const auto& controls = Graphics().Controls();
    ASSERT_EQ(controls.size(), 2u + 24u + 3u);
    EXPECT_NE(dynamic_cast<IPanelControl*>(controls[0].get()), nullptr);
    EXPECT_EQ(controls[0]->Bounds(), (IBounds{0, 0, 400, 362}));
    EXPECT_NE(dynamic_cast<IBasicMainMenu*>(controls[1].get()), nullptr);
    for (int i = 0; i < 24; ++i) {
        const IControl& control = *controls[std::size_t(2 + i)];
        EXPECT_EQ(control.ParamIndex(), i);
        EXPECT_EQ(dynamic_cast<const LineBreakControl*>(&control) != nullptr, IsSeparator(i)) << i;
    }
    EXPECT_TRUE(controls[26]->IsHidden());
    EXPECT_TRUE(controls[27]->IsHidden());
    EXPECT_NE(dynamic_cast<IGuiResize*>(controls[28].get()), nullptr);
    EXPECT_EQ(controls[28]->Bounds(), (IBounds{384, 346, 400, 362}));
}

TEST_F(EditorTest, RowsOfFifteenPixelsFillTheFirstColumnExactly) {
    MakeInstance();
    for (int i = 0; i < 24; ++i) {
        const IControl& control = ControlOf(i);
        EXPECT_EQ(control.Bounds(), (IBounds{10, kRowTops[i], 435, kRowTops[i] + 15})) << i;
    }
    EXPECT_EQ(ControlOf(23).Bounds().bottom, 357);
    EXPECT_EQ(dynamic_cast<LineBreakControl&>(ControlOf(kFirstSeparator)).LineBounds(),
              (IBounds{10, 32, 435, 52}));
}

// Name column as wide as the widest name, value column 70 plus half the widest value text,
// and the track between them with 2 pixels on each side.
TEST_F(EditorTest, NameAndValueColumnsAreMeasuredFromTheTexts) {
    MakeInstance();
    const ITextStyle style = MakeLabelStyle();
    int widestName = 0;
    int widestValue = 0;
    for (int i = 0; i < 24; ++i) {
        const IParameter& parameter = Parameter(i);
        if (parameter.kind == kKindNone) continue;
        IBounds name;
        Graphics().MeasureText(style, parameter.name, name);
        EXPECT_EQ(name.Height(), 15);
        widestName = std::max(widestName, name.Width());
        for (const ValueText& text : parameter.valueTexts) {
            IBounds value;
            Graphics().MeasureText(style, text.text, value);
            widestValue = std::max(widestValue, value.Width());
        }
    }
    ASSERT_LE(widestValue, 140);
    const int valueWidth = 70 + widestValue / 2;
    const VellSliderControl& row = Row(kKeyShift);
    EXPECT_EQ(row.NameBounds(), (IBounds{10, 47, 10 + widestName, 62}));
    EXPECT_EQ(row.ValueBounds(), (IBounds{435 - valueWidth, 47, 435, 62}));
    EXPECT_EQ(row.TrackBounds(), (IBounds{10 + widestName + 2, 47, 435 - valueWidth - 2, 62}));
}

// With rows of 16 the row at index 22 ends at 360, past the bottom margin, so the last row
// opens a second column at (445, 2).
class SecondColumnTest : public EditorTest {
protected:
    void BuildWithRowHeight16() {
        MakeInstance();
        ITextStyle style = MakeLabelStyle();
        style.size = 16;
        graphics_ = std::make_unique<IGraphics>(Plugin().Controller(), 400, 362, 120);
        BuildEditorLayout(*graphics_, Plugin().Controller(), style);
    }
    const IControl& Built(int paramIndex) const {
        return *graphics_->Controls()[std::size_t(paramIndex)];
    }
    std::unique_ptr<IGraphics> graphics_;
};

TEST_F(SecondColumnTest, LastRowStartsASecondColumnOutsideTheEditor) {
    BuildWithRowHeight16();
    EXPECT_EQ(Built(22).Bounds(), (IBounds{10, 344, 435, 360}));
    EXPECT_EQ(Built(23).Bounds(), (IBounds{445, 2, 870, 18}));
}

TEST_F(SecondColumnTest, BooleanRowInTheSecondColumnEndsAtRightOverOnePointTwoFive) {
    MakeInstance();
    Parameter(23).kind = kKindBoolean;
    ITextStyle style = MakeLabelStyle();
    style.size = 16;
    IGraphics graphics(Plugin().Controller(), 400, 362, 120);
    BuildEditorLayout(graphics, Plugin().Controller(), style);
    EXPECT_EQ(graphics.Controls()[23]->Bounds(), (IBounds{445, 2, 696, 18}));
}

// The rule right / 2.5 would run a second-column line from 445 back to 348, across the gap;
// such a line instead runs from its own start for width / 2.5 and stays in its column.
TEST_F(EditorTest, SeparatorInASecondColumnStaysInsideItsColumn) {
    MakeInstance();
    LineBreakControl separator(Plugin().Controller(), IBounds{445, 100, 870, 115},
                               kFirstSeparator);
    EXPECT_EQ(separator.LineBounds(), (IBounds{445, 95, 870, 115}));
    IGraphics wide(Plugin().Controller(), 900, 362, 120);
    wide.UseWindowServices(std::make_unique<platform::ScriptedWindowServices>(wide));
    wide.FillBounds(IRgba{255, 255, 255, 255}, IBounds{0, 0, 900, 362}, 1.0);
    separator.Paint(wide);
    const auto pixel = [&](int x, int y) {
        const platform::PixelBuffer& buffer = wide.BackBuffer();
        return buffer.pixels[y * buffer.width + x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(444, 105), kWhite);
    EXPECT_EQ(pixel(445, 105), kBlack);
    EXPECT_EQ(pixel(614, 105), kBlack);
    EXPECT_EQ(pixel(615, 105), kWhite);
    EXPECT_EQ(pixel(400, 105), kWhite) << "nothing in the gap between the columns";
}
