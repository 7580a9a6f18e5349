/*
    A minimal VST 2.4 host used by check_plugin_hosts.sh.

    Ardour's VST2 scanner does not report the effect or vendor version, and it
    never runs audio, so this host fills the gap: it loads the plug-in, asks it
    the identity questions a host asks, feeds it a note and runs a few blocks.

    It deliberately does not include the project's own VST2 headers. It reads
    the AEffect through the byte offsets of the public 64-bit ABI, so a layout
    mistake in those headers shows up here as wrong values instead of being
    repeated on both sides.

    Output is one "key=value" line per fact; check_plugin_hosts.sh does the
    comparing. Exit status: 0 when the plug-in loaded and processed, 2 on
    usage errors, 3 when it could not be loaded or opened.
*/

#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

_Static_assert(sizeof(void*) == 8, "offsets below are those of the 64-bit ABI");

enum
{
    offMagic = 0,
    offDispatcher = 8,
    offNumInputs = 48,
    offNumOutputs = 52,
    offFlags = 56,
    offUniqueId = 112,
    offVersion = 116,
    offProcessReplacing = 120
};

enum
{
    effOpen = 0,
    effClose = 1,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effProcessEvents = 25,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetVstVersion = 58
};

enum
{
    audioMasterVersion = 1,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17
};

enum
{
    flagHasEditor = 1 << 0,
    flagCanReplacing = 1 << 4,
    flagIsSynth = 1 << 8
};

enum
{
    blockSize = 512,
    numBlocks = 32,
    maxChannels = 64
};

static const double sampleRate = 48000.0;

typedef intptr_t (*Dispatcher)(void* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt);
typedef void (*ProcessReplacing)(void* effect, float** inputs, float** outputs, int32_t frames);
typedef void* (*EntryPoint)(intptr_t (*)(void*, int32_t, int32_t, intptr_t, void*, float));

struct MidiEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    unsigned char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

_Static_assert(sizeof(struct MidiEvent) == 32, "VstMidiEvent is 32 bytes");
_Static_assert(offsetof(struct MidiEvent, midiData) == 24, "midiData follows six ints");

// numEvents, a pointer-sized reserved word, then the event pointers.
struct EventList
{
    int32_t numEvents;
    intptr_t reserved;
    void* events[2];
};

_Static_assert(offsetof(struct EventList, events) == 16, "event pointers start at 16");

static intptr_t hostCallback(void* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt)
{
    (void)effect;
    (void)index;
    (void)value;
    (void)ptr;
    (void)opt;

    switch (opcode)
    {
        case audioMasterVersion:
            return 2400;
        case audioMasterGetSampleRate:
            return (intptr_t)sampleRate;
        case audioMasterGetBlockSize:
            return blockSize;
        default:
            return 0;
    }
}

static int32_t readInt(const unsigned char* base, size_t offset)
{
    int32_t v;
    memcpy(&v, base + offset, sizeof v);
    return v;
}

static void* readPointer(const unsigned char* base, size_t offset)
{
    void* p;
    memcpy(&p, base + offset, sizeof p);
    return p;
}

static void printString(Dispatcher dispatch, void* effect, const char* key, int32_t opcode)
{
    // Hosts hand over at least 64 bytes; a larger buffer catches plug-ins that overrun it.
    char text[256];
    memset(text, 0, sizeof text);
    dispatch(effect, opcode, 0, 0, text, 0.0f);
    text[sizeof text - 1] = '\0';
    printf("%s=%s\n", key, text);
}

static void printFourCC(int32_t id)
{
    const uint32_t u = (uint32_t)id;
    char code[5] = {(char)(u >> 24), (char)(u >> 16), (char)(u >> 8), (char)u, 0};

    for (int i = 0; i < 4; ++i)
        if (code[i] < 0x20 || code[i] > 0x7e)
            code[i] = '?';

    printf("unique_id=%d\nunique_id_fourcc=%s\n", id, code);
}

static int runAudio(Dispatcher dispatch, ProcessReplacing process, void* effect, int numIn, int numOut)
{
    static float buffers[2 * maxChannels][blockSize];
    float* inputs[maxChannels];
    float* outputs[maxChannels];

    for (int c = 0; c < maxChannels; ++c)
    {
        inputs[c] = buffers[c];
        outputs[c] = buffers[maxChannels + c];
    }

    dispatch(effect, effSetSampleRate, 0, 0, NULL, (float)sampleRate);
    dispatch(effect, effSetBlockSize, 0, blockSize, NULL, 0.0f);
    dispatch(effect, effMainsChanged, 0, 1, NULL, 0.0f);

    // A note that starts and ends inside the first block, so the plug-in's MIDI path runs too.
    struct MidiEvent noteOn = {
        .type = 1, .byteSize = sizeof(struct MidiEvent), .midiData = {0x90, 60, 100, 0}};
    struct MidiEvent noteOff = {
        .type = 1, .byteSize = sizeof(struct MidiEvent), .deltaFrames = 256, .midiData = {0x80, 60, 0, 0}};
    struct EventList events = {2, 0, {&noteOn, &noteOff}};

    int finite = 1;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int c = 0; c < numIn; ++c)
            for (int i = 0; i < blockSize; ++i)
                inputs[c][i] = 0.25f * sinf((float)(block * blockSize + i) * 0.05f);

        if (block == 0)
            dispatch(effect, effProcessEvents, 0, 0, &events, 0.0f);

        process(effect, inputs, outputs, blockSize);

        for (int c = 0; c < numOut; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (!isfinite(outputs[c][i]))
                    finite = 0;
    }

    dispatch(effect, effMainsChanged, 0, 0, NULL, 0.0f);

    printf("processed_blocks=%d\n", numBlocks);
    printf("output_finite=%d\n", finite);
    return finite;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s PLUGIN.so\n", argv[0]);
        return 2;
    }

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);

    if (library == NULL)
    {
        fprintf(stderr, "dlopen failed: %s\n", dlerror());
        return 3;
    }

    const char* entryName = "VSTPluginMain";
    EntryPoint entry = NULL;
    *(void**)&entry = dlsym(library, entryName);

    if (entry == NULL)
    {
        // Hosts older than 2.4 look for the entry point under its historic name.
        entryName = "main";
        *(void**)&entry = dlsym(library, entryName);
    }

    if (entry == NULL)
    {
        fprintf(stderr, "no VSTPluginMain or main entry point\n");
        return 3;
    }

    printf("entry_point=%s\n", entryName);

    unsigned char* effect = (unsigned char*)entry(hostCallback);

    if (effect == NULL)
    {
        fprintf(stderr, "entry point returned no effect\n");
        return 3;
    }

    const int32_t magic = readInt(effect, offMagic);
    printf("magic=%c%c%c%c\n", (char)(magic >> 24), (char)(magic >> 16), (char)(magic >> 8), (char)magic);

    if (magic != 0x56737450)
    {
        fprintf(stderr, "bad AEffect magic 0x%08x\n", (unsigned)magic);
        return 3;
    }

    Dispatcher dispatch = NULL;
    ProcessReplacing process = NULL;
    *(void**)&dispatch = readPointer(effect, offDispatcher);
    *(void**)&process = readPointer(effect, offProcessReplacing);

    if (dispatch == NULL)
    {
        fprintf(stderr, "AEffect has no dispatcher\n");
        return 3;
    }

    dispatch(effect, effOpen, 0, 0, NULL, 0.0f);

    // Fields are read after effOpen because plug-ins may only settle their
    // channel counts once opened.
    const int32_t numIn = readInt(effect, offNumInputs);
    const int32_t numOut = readInt(effect, offNumOutputs);
    const int32_t flags = readInt(effect, offFlags);

    printFourCC(readInt(effect, offUniqueId));
    printf("version=%d\n", readInt(effect, offVersion));
    printf("vendor_version=%ld\n", (long)dispatch(effect, effGetVendorVersion, 0, 0, NULL, 0.0f));
    printf("vst_version=%ld\n", (long)dispatch(effect, effGetVstVersion, 0, 0, NULL, 0.0f));
    printString(dispatch, effect, "name", effGetEffectName);
    printString(dispatch, effect, "vendor", effGetVendorString);
    printString(dispatch, effect, "product", effGetProductString);
    printf("category=%ld\n", (long)dispatch(effect, effGetPlugCategory, 0, 0, NULL, 0.0f));
    printf("num_inputs=%d\n", numIn);
    printf("num_outputs=%d\n", numOut);
    printf("is_synth=%d\n", (flags & flagIsSynth) != 0);
    printf("can_replacing=%d\n", (flags & flagCanReplacing) != 0);
    printf("has_editor=%d\n", (flags & flagHasEditor) != 0);

    char canDo[] = "receiveVstMidiEvent";
    printf("receives_midi=%ld\n", (long)dispatch(effect, effCanDo, 0, 0, canDo, 0.0f));

    int status = 0;

    if (process == NULL || numIn < 0 || numOut < 0 || numIn > maxChannels || numOut > maxChannels)
    {
        fprintf(stderr, "cannot run audio: processReplacing=%p inputs=%d outputs=%d\n", *(void**)&process,
                numIn, numOut);
        status = 3;
    }
    else if (!runAudio(dispatch, process, effect, numIn, numOut))
    {
        fprintf(stderr, "plug-in produced non-finite samples\n");
        status = 3;
    }

    dispatch(effect, effClose, 0, 0, NULL, 0.0f);
    dlclose(library);
    printf("closed=1\n");
    fflush(stdout);
    return status;
}
