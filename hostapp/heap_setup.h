// The host program's memory: it keeps what it frees and takes memory from the system in large
// steps and, where the system allows, in huge pages. On this kind of machine a first touch of
// fresh memory costs more than the floor's evaluation itself, so a fresh process would
// otherwise spend most of its time in page faults.
#pragma once

namespace hostapp {

// Sets up the C library's allocator for the rest of the process. Its huge-page setting can
// only be chosen when a process starts, so when it is not chosen yet this runs the program
// again (the same executable and arguments) with it chosen; it returns only when that is
// done, not possible, or not wanted (HOSTAPP_PLAIN_HEAP set), and then applies the settings
// that can be made at run time.
void SetUpHeap(char** argv);

// Makes about bytes of heap memory ready before work that will need it, touching its pages on
// every core, so that the work itself finds them in place; small amounts are left alone. At
// most half of the machine's memory is prepared.
void PrefaultHeap(double bytes);

// Gives the heap's free memory back to the system before work that needs the system's memory
// rather than the heap's, such as the pages of a large file being written: the system then
// reuses pages just touched, where fresh ones can cost many times more on this kind of machine.
void ReleaseFreeHeap();

}  // namespace hostapp
