#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// Long runs of the largest byte, across the points where the sums are
// reduced, against a byte-by-byte reduction.
TEST(ChecksumsTest, Fletcher16LongInputsMatchByteWiseReduction)
{
    const auto reference = [](const std::vector<std::uint8_t>& data, std::uint16_t initial) {
        std::uint32_t sum1 = initial & 0xFFu;
        std::uint32_t sum2 = initial >> 8;
        for (const std::uint8_t byte : data) {
            sum1 = (sum1 + byte) % 255;
            sum2 = (sum2 + sum1) % 255;
        }
        return static_cast<std::uint16_t>((sum2 << 8) | sum1);
    };
    for (const std::size_t length : {std::size_t{5801}, std::size_t{5802}, std::size_t{5803}, std::size_t{65536}}) {
        for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
            std::vector<std::uint8_t> data(length, fill);
            data[length / 2] = 0x01;
            for (const std::uint16_t initial : {std::uint16_t{0}, std::uint16_t{0xFEFE}, std::uint16_t{0xFFFF}}) {
                EXPECT_EQ(Fletcher16(data.data(), data.size(), initial), reference(data, initial))
                    << length << " " << int{fill} << " " << initial;
            }
        }
    }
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
