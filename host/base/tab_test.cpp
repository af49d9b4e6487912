#include "host/base/tab.h"

#include <gtest/gtest.h>

#include "host/geom/point3.h"

namespace {

// Growing after a shrink reuses storage that still holds the old entries: every new entry must
// read as zero all the same, across more than one block of the zeros it is grown from.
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
