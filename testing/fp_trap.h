// Traps the floating-point exceptions that our own geometry must never raise (invalid
// operations and division by zero) for the lifetime of the object.
#pragma once

#include <cfenv>

class ScopedFpTrap {
  public:
    ScopedFpTrap() {
        std::feclearexcept(FE_ALL_EXCEPT);
        previous = fegetexcept();
        feenableexcept(FE_INVALID | FE_DIVBYZERO);
    }
    ~ScopedFpTrap() {
        fedisableexcept(FE_ALL_EXCEPT);
        feenableexcept(previous);
    }
    ScopedFpTrap(const ScopedFpTrap&) = delete;
    ScopedFpTrap& operator=(const ScopedFpTrap&) = delete;

  private:
    int previous;
};
