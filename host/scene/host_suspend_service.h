// An optional service of the core interface that a plug-in brackets its refresh of dependent
// textures with: between Begin and End the host holds back work that the refresh would set
// off again and again. A host may offer none; the stand-in offers one only when a program or
// test installs it, and counts the calls.
#pragma once

class HostSuspendService {
  public:
    virtual ~HostSuspendService() = default;
    virtual void Begin() {
        ++beginCount;
        ++depth;
    }
    virtual void End() {
        ++endCount;
        --depth;
    }

    int beginCount = 0;
    int endCount = 0;
    // Begins not yet ended.
    int depth = 0;
};
