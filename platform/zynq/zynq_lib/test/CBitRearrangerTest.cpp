#include <gtest/gtest.h>

#include "AssertException.h"
#include "CBitRearranger.h"

TEST(CBitRearrangerTest, GroupsBitsByDistance)
{
    CBitRearranger rearranger;
    rearranger.Add(0, 4);
    rearranger.Add(1, 5);
    rearranger.Add(2, 2);
    EXPECT_EQ(rearranger.GetGroup(0).mask, 0x3u);
    EXPECT_EQ(rearranger.GetGroup(0).shift, 4);
    EXPECT_EQ(rearranger.GetGroup(1).mask, 0x4u);
    EXPECT_EQ(rearranger.GetGroup(1).shift, 0);
    EXPECT_EQ(rearranger.GetGroup(2).mask, 0u);
    rearranger.Add(31, 0);
    EXPECT_EQ(rearranger.GetGroup(2).mask, 0x80000000u);
    EXPECT_EQ(rearranger.GetGroup(2).shift, -31);
    rearranger.Clear();
    EXPECT_EQ(rearranger.GetGroup(0).mask, 0u);
}

TEST(CBitRearrangerTest, AssertsOnBadBitsAndFullGroups)
{
    struct Case { std::uint32_t source; std::uint32_t target; int line; };
    for (const Case& c : {Case{32, 0, 15}, Case{0, 32, 16}}) {
        CBitRearranger rearranger;
        try {
            rearranger.Add(c.source, c.target);
            ADD_FAILURE() << "no assertion for " << c.source << " -> " << c.target;
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/src/CBitRearranger");
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
    CBitRearranger rearranger;
    for (std::uint32_t bit = 0; bit < 8; ++bit) {
        rearranger.Add(bit, 10 + 2 * bit);  // eight different distances
    }
    rearranger.Add(8, 18);  // distance 10 exists already
    EXPECT_EQ(rearranger.GetGroup(0).mask, 0x101u);
    try {
        rearranger.Add(9, 9);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.GetLine(), 42);
    }
}
