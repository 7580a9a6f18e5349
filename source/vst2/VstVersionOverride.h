// Forced into the VST 2 wrapper only: hosts show the VST 2 version as a plain decimal number, and
// ours has always been written so (210 for 2.1.0). The other formats keep the dotted version.
#pragma once

#include "ReelboxVersion.h"

#undef JucePlugin_VersionCode
#define JucePlugin_VersionCode REELBOX_VST2_VERSION
