// The files a command writes, replaced together or not at all. Every path is checked before
// anything is written; each file is then written to "<path>.<pid>.tmp" beside its target, and
// only when all are written do they replace their targets. A temporary file is removed when a
// write fails, when the command ends without committing, and when SIGINT or SIGTERM stops it.
#pragma once

#include <string>
#include <vector>

namespace hostapp {

class OutputFiles {
  public:
    // At most this many files, so that the signal handler's table never moves.
    static constexpr std::size_t kMaxFiles = 16;

    OutputFiles() { entries.reserve(kMaxFiles); }
    // Removes the temporary files not committed.
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Whether path can be written: its folder exists and is a folder, and path is not a folder.
    // False, with "path: cannot be written: why" in error.
    static bool Check(const std::string& path, std::string& error);

    // Adds a target (at most kMaxFiles) and returns the temporary path to write it to.
    const std::string& Add(const std::string& path);
    // Moves every temporary file onto its target. False, with a message in error, when one
    // cannot be moved; those not yet moved are removed.
    bool Commit(std::string& error);
    // Removes every temporary file not yet committed.
    void Discard();

  private:
    struct Entry {
        std::string target;
        std::string temp;
    };
    std::vector<Entry> entries;
};

}  // namespace hostapp
