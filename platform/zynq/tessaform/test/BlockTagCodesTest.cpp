#include <gtest/gtest.h>

#include "BlockTagCodes.h"
#include "TfLoader.h"

TEST(BlockTagCodesTest, LoaderFillsAllTagsAndEmptiesTheTableWhenDestroyed)
{
    {
        TfLoader loader;
        EXPECT_EQ(BlockTagCodes::Size(), BlockTagCodes::TAG_COUNT);
        const struct
        {
            const char* tag;
            std::int16_t code;
        } cases[] = {{"ABORT", 0}, {"ACCDEC_LIMITER", 71}, {"VL.CMD", 73}, {"MODELINFO", 92},
                     {"LOOKUP_INT", 119}, {"FIELDBUSMAPPING", 134}, {"VL_FB_TFOFFSET", 141}};
        for (const auto& entry : cases) {
            SCOPED_TRACE(entry.tag);
            std::int16_t code = -1;
            ASSERT_TRUE(BlockTagCodes::Find(entry.tag, code));
            EXPECT_EQ(code, entry.code);
        }
        std::int16_t code = -1;
        EXPECT_FALSE(BlockTagCodes::Find("abort", code));  // case-sensitive
        EXPECT_FALSE(BlockTagCodes::Find("", code));
    }
    EXPECT_FALSE(BlockTagCodes::IsFilled());
    TfLoader again;
    EXPECT_EQ(BlockTagCodes::Size(), BlockTagCodes::TAG_COUNT);
}
