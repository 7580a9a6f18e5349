// Forced into the VST 2 wrapper only: hosts show the VST 2 version as a plain decimal number, and
// ours has always been 210. The other formats keep 2.1.0.
#pragma once

#undef JucePlugin_VersionCode
#define JucePlugin_VersionCode 210
