/*
 * Sets up the editor fixture. A SettingsFolder points XDG_CONFIG_HOME at a new temporary folder
 * for its lifetime, then restores or unsets the previous value and deletes the folder. EditorTest
 * writes any GuiScale.ini before it creates the instance and then installs the scripted window. It
 * also provides control lookup by parameter and pixel reads from the back buffer.
 */
#include "EditorFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// The path begins with a slash because it is appended directly to the root.
constexpr const char* kPluginFolder = "/Brackenmoor/Brackenmoor's Morvane Controller v1.0.0";
}

SettingsFolder::SettingsFolder() {
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/morvane-settings-XXXXXX";
    root_ = mkdtemp(pattern);
    if (const char* previous = std::getenv("XDG_CONFIG_HOME")) {
        previous_ = previous;
        hadPrevious_ = true;
    }
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
}

SettingsFolder::~SettingsFolder() {
    if (hadPrevious_) {
        setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root_);
}

std::string SettingsFolder::GuiScalePath() const {
    return root_ + kPluginFolder + "/GuiScale.ini";
}

void SettingsFolder::WriteGuiScaleFile(const std::string& contents) const {
    std::filesystem::create_directories(root_ + kPluginFolder);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the call returns.
    std::ofstream(GuiScalePath(), std::ios::binary) << contents;
}

std::string SettingsFolder::ReadGuiScaleFile() const {
    std::ifstream file(GuiScalePath(), std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

EditorTest::EditorTest() = default;

void EditorTest::MakeInstance(const char* settingsFile) {
    // The file has to exist before the Instance is created, so that the instance finds it.
    if (settingsFile) settings_.WriteGuiScaleFile(settingsFile);
    instance_ = std::make_unique<Instance>();
    auto window = std::make_unique<platform::ScriptedWindowServices>(Graphics());
    window_ = window.get();
    Graphics().UseWindowServices(std::move(window));
}

void EditorTest::OpenEditor() {
    int parent = 0;
    ASSERT_EQ(Plugin().Dispatch(vst::effEditOpen, 0, 0, &parent), 1);
    Window().Tick();
}

void EditorTest::CloseEditor() { Plugin().Dispatch(vst::effEditClose); }

IControl& EditorTest::ControlOf(int paramIndex) {
    for (const auto& control : Graphics().Controls()) {
        if (control->ParamIndex() == paramIndex) return *control;
    }
    // A parameter with no control throws instead of returning a dangling reference; the cast in
    // Row throws std::bad_cast if the control is not a slider row.
    throw std::runtime_error("no control for the parameter");
}

VellSliderControl& EditorTest::Row(int paramIndex) {
    return dynamic_cast<VellSliderControl&>(ControlOf(paramIndex));
}

std::uint32_t EditorTest::Pixel(int x, int y) const {
    const platform::PixelBuffer& buffer = instance_->Controller().Graphics().BackBuffer();
    // The sentinel is larger than 0xFFFFFF, so it never equals a masked colour, and AreaHas never
    // matches outside the buffer.
    if (x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) return 0xDEADBEEF;
    // The stride is in bytes, so the row is found in bytes before it is indexed as 32-bit pixels;
    // the mask then drops the top byte.
    const auto* row = reinterpret_cast<const std::uint8_t*>(buffer.pixels) + y * buffer.stride;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// The area is half-open, and an empty area returns false.
bool EditorTest::AreaHas(const IBounds& area, std::uint32_t colour) const {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (Pixel(x, y) == colour) return true;
        }
    }
    return false;
}

void EditorTest::SavePng(const std::string& name) const {
    // A PNG is saved only when MORVANE_TEST_PNG_DIR is set.
    if (const char* folder = std::getenv("MORVANE_TEST_PNG_DIR")) {
        window_->SaveBackBufferPng(std::string(folder) + "/" + name);
    }
}
