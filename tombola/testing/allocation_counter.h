// Counts every allocation of the test program (the program's operator new is replaced), so a
// test can tell whether a stretch of code allocated.
#pragma once

namespace tombola::testing {

// The number of operator new calls since the program started.
long AllocationCount();

}  // namespace tombola::testing
