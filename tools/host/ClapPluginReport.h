#pragma once

#include "clap/ClapInterface.h"

// What the project's CLAP host prints about a plugin, one fact per line. Main thread.

// The descriptor: id, name, vendor, version, urls, description and features.
void PrintClapDescriptor(const clap::PluginDescriptor& descriptor);
// The extensions the plugin answers, then its audio and note ports.
void PrintClapExtensionsAndPorts(const clap::Plugin& plugin);
// Every parameter: id, name, module, range, default, flags, value and its text, and whether
// the text of the value reads back as the value. False when the plugin has no params
// extension or a call failed.
bool PrintClapParams(const clap::Plugin& plugin);
