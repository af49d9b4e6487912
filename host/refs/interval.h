// Interval: a validity range of two host times, both ends included.
#pragma once

#include <climits>

#include "host/base/win_types.h"

constexpr TimeValue TIME_NegInfinity = INT_MIN;
constexpr TimeValue TIME_PosInfinity = INT_MAX;

class Interval {
  public:
    // The empty marker is the pair (TIME_NegInfinity + 1, TIME_NegInfinity + 1); SetInstant at
    // that time gives the same pair and so reads as empty.
    constexpr Interval() : s(TIME_NegInfinity + 1), e(TIME_NegInfinity + 1) {}  // empty
    constexpr Interval(TimeValue start, TimeValue end) : s(start), e(end) {}

    TimeValue Start() const { return s; }
    TimeValue End() const { return e; }
    void Set(TimeValue start, TimeValue end) {
        s = start;
        e = end;
    }
    void SetInfinite() {
        s = TIME_NegInfinity;
        e = TIME_PosInfinity;
    }
    void SetEmpty() { *this = Interval(); }
    void SetInstant(TimeValue t) { s = e = t; }
    // Only that exact pair counts as empty; Interval(5, 3) is not Empty, yet it holds no time,
    // since s <= t <= e can never hold.
    bool Empty() const { return s == TIME_NegInfinity + 1 && e == TIME_NegInfinity + 1; }
    bool InInterval(TimeValue t) const { return !Empty() && s <= t && t <= e; }
    // Intersection; an empty result when the two do not overlap.
    Interval operator&(const Interval& o) const;
    Interval& operator&=(const Interval& o) { return *this = *this & o; }
    bool operator==(const Interval& o) const { return s == o.s && e == o.e; }

  private:
    TimeValue s, e;
};

inline Interval Interval::operator&(const Interval& o) const {
    if (Empty() || o.Empty()) return Interval();
    // Takes the latest start and the earliest end: [0, 10] & [5, 20] gives [5, 10], while [0, 10]
    // & [11, 20] gives 11 > 10 and so an empty interval.
    TimeValue ns = s > o.s ? s : o.s;
    TimeValue ne = e < o.e ? e : o.e;
    return ns > ne ? Interval() : Interval(ns, ne);
}

inline constexpr Interval FOREVER{TIME_NegInfinity, TIME_PosInfinity};
inline constexpr Interval NEVER{};
