#pragma once

#include <functional>

// Asked now and then by work that may take long, such as decoding a whole file to count its frames:
// true abandons the work. An empty one never stops it. It is called on the thread doing the work,
// so it only reads a flag (a signal handler's, a thread's "should exit").
using StopCheck = std::function<bool()>;
