// Progress of long work on a terminal: after a delay, one line on stderr that is redrawn in
// place ("writing floor.obj: 42%, 3.1 s") until the work ends and the line is cleared. Nothing
// is shown when stderr is not a terminal, so logs and pipes stay clean.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace hostapp {

class Progress {
  public:
    // Shows label's progress on stderr when it is a terminal, after about a second.
    explicit Progress(std::string label);
    // Shows on out when terminal is true, after delaySeconds; for tests.
    Progress(std::string label, std::FILE* out, bool terminal, double delaySeconds);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The fraction done, 0 to 1; without it only the time passed is shown.
    void Update(double fraction);

  private:
    void Run();
    void Draw(double seconds);

    std::string label;
    std::FILE* out;
    double delay;
    // Fraction done times 1000, or -1 while no fraction was given.
    std::atomic<int> permille{-1};
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool drawn = false;
    std::thread thread;
};

}  // namespace hostapp
