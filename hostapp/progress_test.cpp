/*
 * Checks that Progress draws on a terminal once its delay passes, clears its line at the end, and
 * stays silent otherwise.
 */
#include "hostapp/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace hostapp {
namespace {

// What progress wrote into a temporary file while work took about the given time.
std::string ShownWhile(bool terminal, double delaySeconds, int workMilliseconds) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    {
        Progress progress("writing floor.obj", file, terminal, delaySeconds);
        progress.Update(0.42);
        std::this_thread::sleep_for(std::chrono::milliseconds(workMilliseconds));
    }
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

TEST(Progress, ShownOnATerminalForLongWorkAndClearedAtTheEnd) {
    // A zero delay lets the 200 ms redraws run during the 500 ms of work.
    const std::string text = ShownWhile(true, 0.0, 500);
    EXPECT_NE(text.find("writing floor.obj: 42%"), std::string::npos) << text;
    // The last four bytes are the clear sequence that the destructor writes.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");
}

TEST(Progress, NothingForShortWorkOrWithoutATerminal) {
    // A 60 s delay is never reached, and a non-terminal starts no thread.
    EXPECT_EQ(ShownWhile(true, 60.0, 300), "");
    EXPECT_EQ(ShownWhile(false, 0.0, 300), "");
}

}  // namespace
}  // namespace hostapp
