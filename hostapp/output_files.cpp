#include "hostapp/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace hostapp {

namespace {

// The temporary files that exist right now, for the signal handler, which may only call
// async-signal-safe functions: plain C strings in a fixed table, a slot taken before its
// count is published.
constexpr int kMaxTemporaries = static_cast<int>(OutputFiles::kMaxFiles);
const char* volatile temporaries[kMaxTemporaries] = {};

extern "C" void RemoveTemporariesAndDie(int sig) {
    for (int i = 0; i < kMaxTemporaries; ++i) {
        if (const char* path = temporaries[i]) ::unlink(path);
    }
    // Die of the signal as the program would have without the handler.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void InstallHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

void Track(const std::string& temp) {
    InstallHandlers();
    for (int i = 0; i < kMaxTemporaries; ++i) {
        if (!temporaries[i]) {
            temporaries[i] = temp.c_str();
            return;
        }
    }
}

void Untrack(const std::string& temp) {
    for (int i = 0; i < kMaxTemporaries; ++i) {
        if (temporaries[i] == temp.c_str()) temporaries[i] = nullptr;
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

OutputFiles::~OutputFiles() { Discard(); }

bool OutputFiles::Check(const std::string& path, std::string& error) {
    struct stat st {};
    if (path.empty() || path.back() == '/') {
        error = path + ": cannot be written: not a file name";
        return false;
    }
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ": cannot be written: it is a folder";
        return false;
    }
    const std::string folder = FolderOf(path);
    if (::stat(folder.c_str(), &st) != 0) {
        error = path + ": cannot be written: the folder " + folder + " does not exist";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = path + ": cannot be written: " + folder + " is not a folder";
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

const std::string& OutputFiles::Add(const std::string& path) {
    // The process id keeps two programs writing the same file from sharing a temporary.
    // The storage was reserved up front, so the signal handler's pointer into the entry stays
    // valid while the entry lives.
    entries.push_back({path, path + "." + std::to_string(::getpid()) + ".tmp"});
    Track(entries.back().temp);
    return entries.back().temp;
}

bool OutputFiles::Commit(std::string& error) {
    bool ok = true;
    for (const Entry& e : entries) {
        if (ok && std::rename(e.temp.c_str(), e.target.c_str()) != 0) {
            error = e.target + ": cannot be replaced: " + std::strerror(errno);
            ok = false;
        }
        if (!ok) std::remove(e.temp.c_str());
        Untrack(e.temp);
    }
    entries.clear();
    return ok;
}

void OutputFiles::Discard() {
    for (const Entry& e : entries) {
        Untrack(e.temp);
        std::remove(e.temp.c_str());
    }
    entries.clear();
}

}  // namespace hostapp
