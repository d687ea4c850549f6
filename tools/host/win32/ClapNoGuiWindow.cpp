// The Windows CLAP host has no editor window yet.
#include "../ClapGuiWindow.h"

std::unique_ptr<ClapGuiWindow> MakeClapGuiWindow() { return nullptr; }
