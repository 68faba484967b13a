#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "CCrc32.h"
#include "Checksums.h"

TEST(ChecksumsTest, Fletcher16)
{
    EXPECT_EQ(Fletcher16("abcde", 5), 0xC8F0);
    EXPECT_EQ(Fletcher16("abcdef", 6), 0x2057);
    EXPECT_EQ(Fletcher16("abcdefgh", 8), 0x0627);
    EXPECT_EQ(Fletcher16("", 0, 0x1234), 0x1234);
    // Chained over pieces gives the same as over the whole.
    EXPECT_EQ(Fletcher16("defgh", 5, Fletcher16("abc", 3)), 0x0627);
}

TEST(ChecksumsTest, Crc16StepWithCcittTable)
{
    SCrc16 crc{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint16_t entry = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            entry = static_cast<std::uint16_t>((entry & 0x8000) ? (entry << 1) ^ 0x1021 : entry << 1);
        }
        crc.table[i] = entry;
    }
    crc.value = 0xFFFF;
    Crc16Update(crc, "12345", 5);
    Crc16Update(crc, "6789", 4);
    EXPECT_EQ(crc.value, 0x29B1);
}

TEST(ChecksumsTest, Crc32BothVariants)
{
    CCrc32 reflected(0);
    EXPECT_EQ(reflected.m_table[128], 0xEDB88320u);
    reflected.Update("abc", 3);
    EXPECT_EQ(reflected.m_value, 0xCA6598D0u);

    CCrc32 msb_first(1);
    msb_first.Update("a", 1);
    msb_first.Update("bc", 2);
    EXPECT_EQ(msb_first.GetValue(), 0x2C17398Cu);
}
