#include "host/base/tab.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "host/geom/point3.h"

namespace {

// Growing after a shrink reuses storage that still holds the old entries, and growth leaves a
// plain value's new entries unwritten until the table clears them: every new entry must read as
// zero all the same, within the capacity and past it.
TEST(Tab, SetCountGivesZeroEntriesWhereverItGrows) {
    for (const int start : {0, 1, 5, 300}) {
        for (const int grown : {1, 4, 255, 256, 257, 700}) {
            Tab<Point3> tab;
            tab.SetCount(start + grown);
            for (int i = 0; i < tab.Count(); ++i) tab[i] = Point3(1.0f, -2.0f, 3.0f);
            tab.SetCount(start);
            tab.SetCount(start + grown);
            ASSERT_EQ(tab.Count(), start + grown);
            for (int i = 0; i < start; ++i) EXPECT_EQ(tab[i], Point3(1.0f, -2.0f, 3.0f)) << i;
            for (int i = start; i < tab.Count(); ++i) {
                EXPECT_EQ(tab[i], Point3::Origin) << start << " + " << grown << ": entry " << i;
            }
        }
    }
}

// A value that is not plain is value-initialised on growth: its members without a default of
// their own read zero, never what the storage held before a shrink.
TEST(Tab, SetCountValueInitialisesValuesThatAreNotPlain) {
    struct Named {
        std::string name;
        int mark;
        int kept = 5;
    };
    static_assert(!std::is_trivial_v<Named>);
    Tab<Named> tab;
    tab.SetCount(4);
    for (int i = 0; i < 4; ++i) tab[i] = Named{"old", -1, -1};
    tab.SetCount(1);
    tab.SetCount(4);
    EXPECT_EQ(tab[0].mark, -1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(tab[i].name, "") << i;
        EXPECT_EQ(tab[i].mark, 0) << i;
        EXPECT_EQ(tab[i].kept, 5) << i;
    }
}

TEST(Tab, SetCountShrinksAndClearsOnNegative) {
    Tab<int> tab;
    tab.SetCount(3);
    tab[2] = 7;
    tab.SetCount(-1);
    EXPECT_EQ(tab.Count(), 0);
    tab.SetCount(3);
    EXPECT_EQ(tab[2], 0);
}

}  // namespace
