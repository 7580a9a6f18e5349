#include "FuzzTargets.h"

// Built once per target with REELBOX_FUZZ_ENTRY set to that target's function.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return REELBOX_FUZZ_ENTRY(data, size);
}
