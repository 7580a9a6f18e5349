# Warnings are errors in our own code only; JUCE's sources are compiled without them.
add_library(reelbox_warnings INTERFACE)
target_compile_options(reelbox_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter -Werror)
