/*
    Reelbox's own declarations of the VST 2.4 binary interface.

    These headers were written from public knowledge of the VST 2.4 ABI (type
    sizes, struct layouts, opcode numbers and flag bits as hosts see them on the
    wire) and hold only what JUCE's VST2 wrapper and its VST2-compatible VST3
    state code need. They are not a general-purpose SDK and carry nothing from
    one: anything the wrapper does not use is deliberately left out.

    The wrapper includes them inside `namespace Vst2 { ... }`, so they must not
    include any other header and must not declare anything that only makes sense
    at global scope. Only macros escape the namespace.
*/

#ifndef REELBOX_VST2_AEFFECT_H
#define REELBOX_VST2_AEFFECT_H

// Plain C integer types, because <stdint.h> cannot be pulled in from inside a
// namespace. The widths are fixed by the ABI on every platform we build for.
typedef short VstInt16;
typedef int VstInt32;
typedef long long VstInt64;

// Pointer-sized integer used for opcode values and return codes; it has to be
// able to carry a pointer through the dispatcher.
#if defined(_WIN64) || defined(__LP64__) || defined(__x86_64__) || defined(__aarch64__)
typedef VstInt64 VstIntPtr;
#else
typedef VstInt32 VstIntPtr;
#endif

#if defined(_WIN32)
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Interface version reported through effGetVstVersion. The wrapper refers to it
// unqualified, so it has to be a macro rather than a namespaced constant.
#define kVstVersion 2400

// Hosts compiled with MSVC, GCC and Clang all lay these structs out with 8-byte
// packing; spelling it out keeps the layout stable whatever packing the
// including translation unit has set.
#pragma pack(push, 8)

struct AEffect;

typedef VstIntPtr(VSTCALLBACK* audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                    VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr(VSTCALLBACK* AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
typedef void(VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float(VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// 'VstP': hosts refuse an AEffect whose magic field does not hold this.
enum
{
    kEffectMagic = 0x56737450
};

// The object a plug-in's entry point hands to the host. Every field's offset is
// part of the ABI: hosts read it directly, without going through any call.
struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // accumulating process, obsolete since 2.4
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;

    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;

    VstIntPtr resvd1;
    VstIntPtr resvd2;

    VstInt32 initialDelay;
    VstInt32 realQualities; // obsolete
    VstInt32 offQualities;  // obsolete
    float ioRatio;          // obsolete

    void* object;
    void* user;

    VstInt32 uniqueID;
    VstInt32 version;

    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;

    char future[56];
};

enum VstAEffectFlags
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host-to-plug-in opcodes of the original 1.0 interface.
enum AEffectOpcodes
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24
};

// Plug-in-to-host opcodes of the original 1.0 interface.
enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1
};

// Editor rectangle in host pixels; 16-bit fields are part of the ABI.
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

#pragma pack(pop)

#endif // REELBOX_VST2_AEFFECT_H
