/*
 * RunTasks starts one helper thread per task above 0 until creation throws. Task 0 then runs on
 * the calling thread, then any tasks left unstarted, then the helpers are joined.
 */
#include "hostapp/parallel.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace hostapp {

std::size_t CoreThreads() {
    // hardware_concurrency gives 0 when unknown, which the clamp raises to 1.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 64);
}

void RunTasks(std::size_t count, const std::function<void(std::size_t)>& task) {
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        helpers.reserve(count);
        for (; started < count; ++started) helpers.emplace_back(task, started);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (count > 0) task(0);
    for (std::size_t t = started; t < count; ++t) task(t);
    for (std::thread& h : helpers) h.join();
}

}  // namespace hostapp
