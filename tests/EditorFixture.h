#pragma once

#include "FakeHost.h"
#include "editor/VellSliderControl.h"
#include "graphics/IGraphics.h"
#include "platform/scripted/ScriptedWindowServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// A fresh folder for the user's settings (XDG_CONFIG_HOME), removed afterwards, so that no
// test reads or writes the settings of the machine's user.
class SettingsFolder {
public:
    SettingsFolder();
    ~SettingsFolder();
    const std::string& Root() const { return root_; }
    std::string GuiScalePath() const;
    void WriteGuiScaleFile(const std::string& contents) const;
    std::string ReadGuiScaleFile() const;

private:
    std::string root_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// One instance with its fake host and a scripted editor window: the editor is real (cairo
// draws into its back buffer), only the window system is played by the script.
class EditorTest : public ::testing::Test {
protected:
    EditorTest();

    // Instantiates the plugin; `settingsFile` (when given) is the GuiScale.ini found first.
    void MakeInstance(const char* settingsFile = nullptr);
    // effEditOpen, then one timer tick so that everything is painted.
    void OpenEditor();
    void CloseEditor();

    IGraphics& Graphics() { return instance_->Controller().Graphics(); }
    platform::ScriptedWindowServices& Window() { return *window_; }
    FakeHost& Host() { return instance_->host; }
    Instance& Plugin() { return *instance_; }
    IParameter& Parameter(int index) { return instance_->Controller().Parameter(index); }
    // The slider row of a parameter (control list: background, menu button, then rows).
    VellSliderControl& Row(int paramIndex);
    IControl& ControlOf(int paramIndex);

    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) const;
    // Whether any pixel in the area has exactly this colour.
    bool AreaHas(const IBounds& area, std::uint32_t colour) const;
    void SavePng(const std::string& name) const;

    SettingsFolder settings_;
    std::unique_ptr<Instance> instance_;
    platform::ScriptedWindowServices* window_ = nullptr;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kTeal = 0x005A80;

// Parameter indices of the table.
constexpr int kMidiChannel = 0;
constexpr int kFirstSeparator = 1;
constexpr int kKeyShift = 2;
constexpr int kModWave = 5;
constexpr int kVcfFrequency = 12;
constexpr int kVcfKeyFollow = 13;
