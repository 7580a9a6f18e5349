/*
    Reelbox's declarations of the VST 2.x preset (.fxp) and bank (.fxb) file
    layout. The VST3 build embeds its state in a VST2 bank so that hosts can
    swap a saved VST2 instance for the VST3 one. See aeffect.h for why these
    headers exist.

    Every integer in these files is stored big-endian, whatever the platform;
    the structs describe the byte layout only, and readers and writers swap.
*/

#ifndef REELBOX_VST2_VSTFXSTORE_H
#define REELBOX_VST2_VSTFXSTORE_H

#include "aeffect.h"

#pragma pack(push, 8)

// Four-character codes as they read when the big-endian field is loaded into an
// integer in host order after swapping.
enum VstFxStoreMagic
{
    cMagic = 0x43636e4b,           // 'CcnK': every preset or bank file starts with this
    fMagic = 0x4678436b,           // 'FxCk': preset holding parameter values
    bankMagic = 0x4678426b,        // 'FxBk': bank of parameter-value presets
    chunkPresetMagic = 0x46504368, // 'FPCh': preset holding an opaque chunk
    chunkBankMagic = 0x46424368    // 'FBCh': bank holding an opaque chunk
};

enum
{
    kFxProgramNameLength = 28
};

struct fxProgram
{
    VstInt32 chunkMagic;
    VstInt32 byteSize; // size of the rest of the file, i.e. excluding chunkMagic and byteSize
    VstInt32 fxMagic;
    VstInt32 version;
    VstInt32 fxID;
    VstInt32 fxVersion;
    VstInt32 numParams;
    char prgName[kFxProgramNameLength];

    union
    {
        float params[1];

        struct
        {
            VstInt32 size;
            char chunk[1];
        } data;
    } content;
};

struct fxBank
{
    VstInt32 chunkMagic;
    VstInt32 byteSize; // size of the rest of the file, i.e. excluding chunkMagic and byteSize
    VstInt32 fxMagic;
    VstInt32 version;
    VstInt32 fxID;
    VstInt32 fxVersion;
    VstInt32 numPrograms;
    VstInt32 currentProgram; // only meaningful from bank version 2 on
    char future[124];

    union
    {
        fxProgram programs[1];

        struct
        {
            VstInt32 size;
            char chunk[1];
        } data;
    } content;
};

#pragma pack(pop)

#endif // REELBOX_VST2_VSTFXSTORE_H
