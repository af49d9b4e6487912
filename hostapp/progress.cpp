#include "hostapp/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace hostapp {

namespace {

// Work shorter than this shows nothing.
constexpr double kDelaySeconds = 1.0;
// How often the line is redrawn.
constexpr auto kRedraw = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(std::string l)
    : Progress(std::move(l), stderr, ::isatty(STDERR_FILENO) == 1, kDelaySeconds) {}

Progress::Progress(std::string l, std::FILE* o, bool terminal, double delaySeconds)
    : label(std::move(l)), out(o), delay(delaySeconds) {
    // Not a terminal: no thread, no output.
    if (terminal && out) thread = std::thread([this] { Run(); });
}

Progress::~Progress() {
    if (!thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notify_all();
    thread.join();
    if (drawn) {
        // Clear the line, so that what follows starts on a clean one.
        std::fputs("\r\033[K", out);
        std::fflush(out);
    }
}

void Progress::Update(double fraction) {
    permille = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000.0);
}

void Progress::Run() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex);
    while (!wake.wait_for(lock, kRedraw, [this] { return done; })) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds >= delay) Draw(seconds);
    }
}

void Progress::Draw(double seconds) {
    const int done1000 = permille.load();
    if (done1000 >= 0) {
        std::fprintf(out, "\r\033[K%s: %d%%, %.1f s", label.c_str(), done1000 / 10, seconds);
    } else {
        std::fprintf(out, "\r\033[K%s: %.1f s", label.c_str(), seconds);
    }
    std::fflush(out);
    drawn = true;
}

}  // namespace hostapp
