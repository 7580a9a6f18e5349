// Layout and numbering checks for our VST 2.4 declarations. Hosts never see these headers: they
// read the AEffect and the event, time and pin structs at fixed byte offsets, and they send fixed
// opcode numbers. Any drift here builds fine and fails only inside a host, so it is pinned down
// against the published 64-bit values.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Included the way JUCE's wrappers include them, inside a namespace, so the headers are also
// checked for not depending on anything declared at global scope.
namespace Vst2
{
#include "pluginterfaces/vst2.x/aeffect.h"
#include "pluginterfaces/vst2.x/aeffectx.h"
#include "pluginterfaces/vst2.x/vstfxstore.h"
} // namespace Vst2

namespace
{
using namespace Vst2;

// On a 32-bit build compilation stops here, because every offset pinned below assumes 8-byte
// pointers and the padding that comes with them.
static_assert(sizeof(void*) == 8, "the offsets below are those of the 64-bit interface");

// The fixed-width integer types underpin every offset: a wrong width would shift each field after
// it.
static_assert(sizeof(VstInt16) == 2 && sizeof(VstInt32) == 4 && sizeof(VstInt64) == 8);
// VstIntPtr must be pointer-sized so that the dispatcher's value argument and return can carry a
// pointer; the padding before resvd1 and before VstEvents::reserved also depends on this.
static_assert(sizeof(VstIntPtr) == sizeof(void*), "opcode values must be able to carry a pointer");

// The dispatcher's parameter list is pinned as well, since hosts call through this pointer with
// exactly these argument types and order.
static_assert(std::is_same_v<AEffectDispatcherProc,
                             VstIntPtr (*)(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)>);
// The host callback shares the dispatcher's signature, so a mismatch in either would show up here.
static_assert(std::is_same_v<audioMasterCallback, AEffectDispatcherProc>);
// The process callbacks are checked in both precisions; the double form is the one reached through
// processDoubleReplacing.
static_assert(std::is_same_v<AEffectProcessProc, void (*)(AEffect*, float**, float**, VstInt32)>);
static_assert(std::is_same_v<AEffectProcessDoubleProc, void (*)(AEffect*, double**, double**, VstInt32)>);
static_assert(std::is_same_v<AEffectSetParameterProc, void (*)(AEffect*, VstInt32, float)>);
static_assert(std::is_same_v<AEffectGetParameterProc, float (*)(AEffect*, VstInt32)>);

// The total size is 192: future starts at 136 and fills the remaining 56 bytes.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
// flags is a 4-byte field at 56, so resvd1 lands at 64 only after 4 bytes of padding that align
// the pointer-sized member.
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
// Bytes 84 to 91, between initialDelay and ioRatio, hold fields whose offsets are not pinned here.
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);

// ERect is four 2-byte fields with no padding, so it is 8 bytes in total.
static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, top) == 0 && offsetof(ERect, left) == 2);
static_assert(offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6);

// VstEvent is 32 bytes, the same as VstMidiEvent below, so a MIDI event can be handed to a host
// through a generic event pointer.
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvents, numEvents) == 0);
// numEvents is 4 bytes at 0, and the pointer-sized reserved field is padded out to 8; events
// therefore starts at 16, the offset the event-list test builds its block around.
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);

static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
// noteOffVelocity is the single byte right after detune.
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);

static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40);

static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72);
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);

static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(offsetof(VstPinProperties, future) == 80);

static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerProperties, name) == 16);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
// 904 is 8 header bytes plus eight 112-byte speaker entries (8 + 8 × 112).
static_assert(sizeof(VstSpeakerArrangement) == 904);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
// JUCE allocates arrangements of more than eight channels by growing the block past the end.
static_assert(offsetof(VstSpeakerArrangement, speakers) + sizeof(VstSpeakerArrangement::speakers) ==
              sizeof(VstSpeakerArrangement));

static_assert(offsetof(fxProgram, numParams) == 24);
static_assert(offsetof(fxProgram, prgName) == 28);
static_assert(offsetof(fxProgram, content) == 56);
// The chunk follows the 4-byte size field that opens content, at 56 + 4.
static_assert(offsetof(fxProgram, content.data.chunk) == 60);
static_assert(offsetof(fxBank, numPrograms) == 24);
static_assert(offsetof(fxBank, currentProgram) == 28);
static_assert(offsetof(fxBank, future) == 32);
// content at 156 is where the bank's chunk size sits, and the bank-header test reads it from
// there.
static_assert(offsetof(fxBank, content) == 156);
// The VST3 wrapper writes exactly this many header bytes before the chunk.
static_assert(offsetof(fxBank, content.data.chunk) == 160);

// Packs the four characters into one integer with the first character in the most significant
// byte. The cast to unsigned char stops a character above 0x7F from sign-extending into the upper
// bits, and the shifting happens in an unsigned type before the final conversion.
VstInt32 fourCC(const char (&code)[5])
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(code[i]);
    return static_cast<VstInt32>(value);
}

// Reads four bytes as a big-endian number, with the first byte most significant, whatever the
// host's byte order.
std::uint32_t readBigEndian(const unsigned char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Returns a value whose bytes in memory are in big-endian order. On a little-endian host this
// swaps the bytes; on a big-endian one the value comes back unchanged. Copying a struct built from
// such values therefore yields bytes in file order.
std::uint32_t toBigEndian(std::uint32_t value)
{
    unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value)};
    std::uint32_t stored = 0;
    std::memcpy(&stored, bytes, sizeof stored);
    return stored;
}

// Each row holds a constant's actual value next to its published one, with the name kept for the
// failure message.
struct NamedValue
{
    const char* name;
    // long long holds negative enumerators such as -2 as well as every flag value without
    // narrowing.
    long long actual;
    long long expected;
};

// Checks every row rather than stopping at the first mismatch, and tags each failure with the
// row's name.
void expectAll(const std::vector<NamedValue>& table)
{
    for (const auto& entry : table)
        EXPECT_EQ(entry.actual, entry.expected) << entry.name;
}

// Each magic constant must equal its four-character code packed by fourCC, first character
// highest.
TEST(Vst2Abi, MagicNumbersSpellTheirFourCharacterCodes)
{
    struct Case
    {
        long long value;
        // Five bytes, so that a four-character string literal with its terminator fits.
        const char code[5];
    };

    const Case cases[] = {
        {kEffectMagic, "VstP"}, {cMagic, "CcnK"},           {fMagic, "FxCk"},
        {bankMagic, "FxBk"},    {chunkPresetMagic, "FPCh"}, {chunkBankMagic, "FBCh"},
    };

    for (const auto& c : cases)
        EXPECT_EQ(c.value, fourCC(c.code)) << c.code;
}

// Only the listed opcodes are pinned; the numbers skipped between them are not asserted either
// way.
TEST(Vst2Abi, HostToPlugInOpcodesHaveTheirWireNumbers)
{
    expectAll({
        {"effOpen", effOpen, 0},
        {"effClose", effClose, 1},
        {"effSetProgram", effSetProgram, 2},
        {"effGetProgram", effGetProgram, 3},
        {"effSetProgramName", effSetProgramName, 4},
        {"effGetProgramName", effGetProgramName, 5},
        {"effGetParamLabel", effGetParamLabel, 6},
        {"effGetParamDisplay", effGetParamDisplay, 7},
        {"effGetParamName", effGetParamName, 8},
        {"effSetSampleRate", effSetSampleRate, 10},
        {"effSetBlockSize", effSetBlockSize, 11},
        {"effMainsChanged", effMainsChanged, 12},
        {"effEditGetRect", effEditGetRect, 13},
        {"effEditOpen", effEditOpen, 14},
        {"effEditClose", effEditClose, 15},
        {"effEditIdle", effEditIdle, 19},
        {"effIdentify", effIdentify, 22},
        {"effGetChunk", effGetChunk, 23},
        {"effSetChunk", effSetChunk, 24},
        {"effProcessEvents", effProcessEvents, 25},
        {"effCanBeAutomated", effCanBeAutomated, 26},
        {"effString2Parameter", effString2Parameter, 27},
        {"effGetProgramNameIndexed", effGetProgramNameIndexed, 29},
        {"effGetInputProperties", effGetInputProperties, 33},
        {"effGetOutputProperties", effGetOutputProperties, 34},
        {"effGetPlugCategory", effGetPlugCategory, 35},
        {"effSetSpeakerArrangement", effSetSpeakerArrangement, 42},
        {"effSetBypass", effSetBypass, 44},
        {"effGetEffectName", effGetEffectName, 45},
        {"effGetVendorString", effGetVendorString, 47},
        {"effGetProductString", effGetProductString, 48},
        {"effGetVendorVersion", effGetVendorVersion, 49},
        {"effVendorSpecific", effVendorSpecific, 50},
        {"effCanDo", effCanDo, 51},
        {"effGetTailSize", effGetTailSize, 52},
        {"effKeysRequired", effKeysRequired, 57},
        {"effGetVstVersion", effGetVstVersion, 58},
        {"effGetCurrentMidiProgram", effGetCurrentMidiProgram, 63},
        {"effGetSpeakerArrangement", effGetSpeakerArrangement, 69},
        {"effSetTotalSampleToProcess", effSetTotalSampleToProcess, 73},
        {"effSetProcessPrecision", effSetProcessPrecision, 77},
        {"effGetNumMidiInputChannels", effGetNumMidiInputChannels, 78},
        {"effGetNumMidiOutputChannels", effGetNumMidiOutputChannels, 79},
    });
}

// These are the numbers the plug-in sends to the host's callback.
TEST(Vst2Abi, PlugInToHostOpcodesHaveTheirWireNumbers)
{
    expectAll({
        {"audioMasterAutomate", audioMasterAutomate, 0},
        {"audioMasterVersion", audioMasterVersion, 1},
        {"audioMasterWantMidi", audioMasterWantMidi, 6},
        {"audioMasterGetTime", audioMasterGetTime, 7},
        {"audioMasterProcessEvents", audioMasterProcessEvents, 8},
        {"audioMasterIOChanged", audioMasterIOChanged, 13},
        {"audioMasterSizeWindow", audioMasterSizeWindow, 15},
        {"audioMasterGetCurrentProcessLevel", audioMasterGetCurrentProcessLevel, 23},
        {"audioMasterVendorSpecific", audioMasterVendorSpecific, 35},
        {"audioMasterCanDo", audioMasterCanDo, 37},
        {"audioMasterUpdateDisplay", audioMasterUpdateDisplay, 42},
        {"audioMasterBeginEdit", audioMasterBeginEdit, 43},
        {"audioMasterEndEdit", audioMasterEndEdit, 44},
    });
}

// This covers the version number, bit flags and enumerations, including the negative
// speaker-arrangement values.
TEST(Vst2Abi, FlagsAndEnumeratedValuesMatchTheInterface)
{
    expectAll({
        {"kVstVersion", kVstVersion, 2400},
        {"effFlagsHasEditor", effFlagsHasEditor, 0x1},
        {"effFlagsCanReplacing", effFlagsCanReplacing, 0x10},
        {"effFlagsProgramChunks", effFlagsProgramChunks, 0x20},
        {"effFlagsIsSynth", effFlagsIsSynth, 0x100},
        {"effFlagsNoSoundInStop", effFlagsNoSoundInStop, 0x200},
        {"effFlagsCanDoubleReplacing", effFlagsCanDoubleReplacing, 0x1000},
        {"kVstMidiType", kVstMidiType, 1},
        {"kVstSysExType", kVstSysExType, 6},
        {"kVstTransportPlaying", kVstTransportPlaying, 0x2},
        {"kVstTransportCycleActive", kVstTransportCycleActive, 0x4},
        {"kVstTransportRecording", kVstTransportRecording, 0x8},
        {"kVstNanosValid", kVstNanosValid, 0x100},
        {"kVstPpqPosValid", kVstPpqPosValid, 0x200},
        {"kVstTempoValid", kVstTempoValid, 0x400},
        {"kVstBarsValid", kVstBarsValid, 0x800},
        {"kVstCyclePosValid", kVstCyclePosValid, 0x1000},
        {"kVstTimeSigValid", kVstTimeSigValid, 0x2000},
        {"kVstSmpteValid", kVstSmpteValid, 0x4000},
        {"kVstClockValid", kVstClockValid, 0x8000},
        {"kVstSmpteFilm35mm", kVstSmpteFilm35mm, 7},
        {"kVstSmpte239fps", kVstSmpte239fps, 10},
        {"kVstSmpte60fps", kVstSmpte60fps, 13},
        {"kVstPinIsActive", kVstPinIsActive, 1},
        {"kVstPinIsStereo", kVstPinIsStereo, 2},
        {"kVstPinUseSpeaker", kVstPinUseSpeaker, 4},
        {"kVstMaxLabelLen", kVstMaxLabelLen, 64},
        {"kVstMaxShortLabelLen", kVstMaxShortLabelLen, 8},
        {"kPlugCategEffect", kPlugCategEffect, 1},
        {"kPlugCategSynth", kPlugCategSynth, 2},
        {"kPlugCategShell", kPlugCategShell, 10},
        {"kPlugCategGenerator", kPlugCategGenerator, 11},
        {"kVstProcessPrecision64", kVstProcessPrecision64, 1},
        {"kSpeakerArrUserDefined", kSpeakerArrUserDefined, -2},
        {"kSpeakerArrEmpty", kSpeakerArrEmpty, -1},
        {"kSpeakerArrMono", kSpeakerArrMono, 0},
        {"kSpeakerArrStereo", kSpeakerArrStereo, 1},
        {"kSpeakerArr30Cine", kSpeakerArr30Cine, 6},
        {"kSpeakerArr50", kSpeakerArr50, 14},
        {"kSpeakerArr51", kSpeakerArr51, 15},
        {"kSpeakerArr71Music", kSpeakerArr71Music, 23},
        {"kSpeakerArr102", kSpeakerArr102, 28},
        {"kSpeakerL", kSpeakerL, 1},
        {"kSpeakerR", kSpeakerR, 2},
        {"kSpeakerS", kSpeakerS, 9},
        {"kSpeakerTrr", kSpeakerTrr, 18},
        {"kSpeakerLfe2", kSpeakerLfe2, 19},
    });
}

// Mirrors how the VST3 build writes its VST2-compatible state: a zeroed bank header, big-endian
// fields, the first 160 bytes written verbatim and the chunk right behind them.
TEST(Vst2Abi, BankHeaderBytesAreWhereHostsReadThem)
{
    // The chunk never exists; only its size goes into the header fields.
    const std::uint32_t stateSize = 37;

    fxBank bank;
    // Zeroing the whole bank makes every unset header byte, such as the reserved area, come out as
    // zero in the image.
    std::memset(&bank, 0, sizeof bank);
    // The header's magic is stored as big-endian, so its bytes in memory spell the code in reading
    // order.
    bank.chunkMagic = static_cast<VstInt32>(toBigEndian(static_cast<std::uint32_t>(cMagic)));
    // byteSize counts everything after the first two 4-byte fields: 160 - 8 + 37 = 189.
    bank.byteSize = static_cast<VstInt32>(toBigEndian(160 - 8 + stateSize));
    bank.fxMagic = static_cast<VstInt32>(toBigEndian(static_cast<std::uint32_t>(chunkBankMagic)));
    bank.version = static_cast<VstInt32>(toBigEndian(2));
    // The plug-in ID is built from the same four-character packing as the magic constants.
    bank.fxID = static_cast<VstInt32>(toBigEndian(static_cast<std::uint32_t>(fourCC("rlbx"))));
    bank.fxVersion = static_cast<VstInt32>(toBigEndian(0x020100));
    bank.content.data.size = static_cast<VstInt32>(toBigEndian(stateSize));

    // Only the 160 header bytes are copied, which is what the writer emits before the chunk.
    std::array<unsigned char, 160> image{};
    std::memcpy(image.data(), &bank, image.size());

    // These byte compares pass only if fourCC packing and toBigEndian together put the first
    // character first in memory.
    EXPECT_EQ(0, std::memcmp(image.data(), "CcnK", 4));
    EXPECT_EQ(readBigEndian(image.data() + 4), 160 - 8 + stateSize);
    EXPECT_EQ(0, std::memcmp(image.data() + 8, "FBCh", 4));
    EXPECT_EQ(readBigEndian(image.data() + 12), 2u);
    EXPECT_EQ(0, std::memcmp(image.data() + 16, "rlbx", 4));
    EXPECT_EQ(readBigEndian(image.data() + 20), 0x020100u);
    // The chunk size is read back from byte 156, the offset pinned for content above.
    EXPECT_EQ(readBigEndian(image.data() + 156), stateSize);

    // The chunk's address is measured from the start of the struct, so this checks the 160-byte
    // header length in a real object as well as through offsetof.
    const auto* chunkStart = reinterpret_cast<const unsigned char*>(bank.content.data.chunk);
    EXPECT_EQ(chunkStart - reinterpret_cast<const unsigned char*>(&bank), 160);
}

// Hosts pass a VstEvents block sized for however many events they have; the plug-in walks the
// pointer array past its declared length.
TEST(Vst2Abi, EventListWithMoreThanTwoEventsIsReadAtTheHostsOffsets)
{
    constexpr int numEvents = 5;
    VstMidiEvent midi[numEvents]{};
    // The block is 16 header bytes plus one pointer per event, here 16 + 5 × 8 = 56 bytes, laid
    // out as a host would send it.
    std::vector<unsigned char> block(16 + numEvents * sizeof(void*));

    const std::int32_t count = numEvents;
    // The count is written as raw bytes into the first four bytes, as a host would fill its block;
    // bytes 8 to 15 stay zero.
    std::memcpy(block.data(), &count, sizeof count);

    for (int i = 0; i < numEvents; ++i)
    {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        // Each event gets a distinct deltaFrames value, so reading it back identifies which event
        // a pointer reached.
        midi[i].deltaFrames = i * 10;
        void* pointer = &midi[i];
        // Pointer i lands at byte 16 + i × 8, past the length of the declared events array once i
        // exceeds one.
        std::memcpy(block.data() + 16 + static_cast<std::size_t>(i) * sizeof(void*), &pointer,
                    sizeof pointer);
    }

    // The raw block is read back through the declared VstEvents layout, the way the plug-in
    // receives it.
    const auto* events = reinterpret_cast<const VstEvents*>(block.data());
    ASSERT_EQ(events->numEvents, numEvents);

    // Indexing starts from the events member, so the loop exercises the offset 16 pinned earlier.
    const VstEvent* const* list = events->events;
    for (int i = 0; i < numEvents; ++i)
    {
        // The pointer must match the address of the event it was written for.
        EXPECT_EQ(list[i], reinterpret_cast<const VstEvent*>(&midi[i])) << "event " << i;
        // deltaFrames is read through the generic VstEvent type, so this relies on it sitting at
        // the same offset as in VstMidiEvent.
        EXPECT_EQ(list[i]->deltaFrames, i * 10) << "event " << i;
    }
}

} // namespace
