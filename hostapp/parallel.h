// Running the host program's own work on every core (the plug-ins start no thread).
#pragma once

#include <cstddef>
#include <functional>

namespace hostapp {

// The threads worth starting for work spread over every core: one per core, at most 64.
std::size_t CoreThreads();

// Runs task(0) .. task(count - 1), each on a thread of its own (task 0 on the calling thread),
// and returns when all have ended. When the system gives no more threads, the tasks left run
// one after another on the calling thread after task 0, so every task runs whatever happens;
// a task must therefore not wait for one with a higher number.
void RunTasks(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace hostapp
