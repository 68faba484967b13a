#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CFlashDriverFactory.h"
#include "CHwInterface.h"
#include "CQSpiFake.h"
#include "CollectingReply.h"
#include "HexText.h"

namespace {

std::string HexTextTest_Printf(const char* format, unsigned long long value)
{
    char text[32];
    const int n = std::snprintf(text, sizeof text, format, value);
    return std::string(text, static_cast<std::size_t>(n));
}

// Every byte value somewhere in each 256 bytes, in an order that is not the
// plain count.
std::uint8_t HexTextTest_Pattern(std::uint32_t at)
{
    return static_cast<std::uint8_t>(at * 167U + (at >> 8));
}

TEST(HexTextTest, EveryByteValueAsPrintfWritesIt)
{
    std::vector<std::uint8_t> all(256);
    std::string plain;
    std::string spaced;
    for (unsigned value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        all[value] = static_cast<std::uint8_t>(value);
        char two[2];
        EXPECT_EQ(HexText::WriteByte(two, static_cast<std::uint8_t>(value)), two + 2);
        EXPECT_EQ(std::string(two, 2), HexTextTest_Printf("%02llX", value));
        plain += HexTextTest_Printf("%02llX", value);
        spaced += HexTextTest_Printf(" %02llX", value);
    }
    std::string text(3 * 256, '\0');
    EXPECT_EQ(std::string(text.data(), HexText::WriteBytes(text.data(), all.data(), all.size())), plain);
    EXPECT_EQ(std::string(text.data(), HexText::WriteBytesSeparated(text.data(), all.data(), all.size(), ' ')),
              spaced);
}

TEST(HexTextTest, WordsAndValuesAsPrintfWritesThem)
{
    for (const std::uint64_t value :
         {std::uint64_t{0}, std::uint64_t{0xF}, std::uint64_t{0x10}, std::uint64_t{0xFF}, std::uint64_t{0x100},
          std::uint64_t{0xABC}, std::uint64_t{0x1000}, std::uint64_t{0x12345}, std::uint64_t{0xDEADBEEF},
          std::uint64_t{0x100000000}, std::uint64_t{0x0123456789ABCDEF}, ~std::uint64_t{0}}) {
        SCOPED_TRACE(value);
        char word[8];
        HexText::WriteU32(word, static_cast<std::uint32_t>(value));
        EXPECT_EQ(std::string(word, 8), HexTextTest_Printf("%08llX", value & 0xFFFFFFFFU));
        char text[20];
        char* const first = HexText::WriteValueBackwards(text + sizeof text, value);
        EXPECT_EQ(std::string(first, text + sizeof text), HexTextTest_Printf("%llX", value));
    }
}

// The flash dump as the one-snprintf-a-byte writer printed it.
std::string HexTextTest_FlashDumpText(const std::uint8_t* memory, std::uint32_t address, std::uint32_t length)
{
    std::string text;
    while (length > 0) {
        const std::uint32_t count = std::min<std::uint32_t>(length, 256);
        if ((address & 0xFFFFU) == 0) {
            char line[32];
            std::snprintf(line, sizeof line, "\r\nAddress: 0x%08X\r\n", address);
            text += line;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            text += HexTextTest_Printf("%02llX", memory[address + i]);
        }
        address += count;
        length -= count;
    }
    return text + "\r\n";
}

TEST(HexTextTest, FlashDumpAsPrintfWroteIt)
{
    CQSpiFake flash;
    auto driver = CFlashDriverFactory::CreateFlashDriver(flash);
    ASSERT_NE(driver, nullptr);
    for (std::uint32_t at = 0xF000; at < 0x11000; ++at) {
        flash.Memory()[at] = HexTextTest_Pattern(at);
    }
    struct Range
    {
        std::uint32_t address;
        std::uint32_t length;
    };
    for (const Range range : {Range{0xF000, 0x2000}, Range{0xFF03, 0x207}, Range{0x10000, 1}}) {
        SCOPED_TRACE(range.address);
        CollectingReply out(1024);
        ASSERT_EQ(driver->Dump(out, range.address, range.length), 0);
        EXPECT_EQ(out.Text(), HexTextTest_FlashDumpText(flash.Memory(), range.address, range.length));
    }
}

TEST(HexTextTest, FlashSectorDumpAsPrintfWroteIt)
{
    CFlashDirectory::ResetSharedState();
    {
        CHwInterface hw;
        ASSERT_EQ(hw.InitializeQSpi(), 0);
        CFlashDriver* driver = hw.GetFlashDriver();
        ASSERT_NE(driver, nullptr);
        constexpr std::uint32_t kSector = 3;
        constexpr std::uint32_t kSectorBytes = 0x10000;
        std::vector<std::uint8_t> bytes(kSectorBytes);
        for (std::uint32_t i = 0; i < kSectorBytes; ++i) {
            bytes[i] = HexTextTest_Pattern(i);
        }
        ASSERT_EQ(driver->Write(kSector * kSectorBytes, bytes.data(), kSectorBytes), 0);

        std::string expected;
        for (std::uint32_t line = 0; line < kSectorBytes; line += 32) {
            expected += HexTextTest_Printf("%08llX ", kSector * kSectorBytes + line);
            for (std::uint32_t i = 0; i < 32; ++i) {
                expected += HexTextTest_Printf(" %02llX", bytes[line + i]);
            }
            expected += "\r\n";
        }
        CollectingReply out(1024);
        ASSERT_EQ(hw.DumpFlashSector(out, "3"), 0);
        EXPECT_EQ(out.Text(), expected);
    }
    CFlashDirectory::ResetSharedState();
}

TEST(HexTextTest, MemoryHexDumpAsPrintfWroteIt)
{
    for (const std::uint16_t count : {std::uint16_t{256}, std::uint16_t{300}}) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> bytes(count);
        std::string expected;
        for (std::uint32_t i = 0; i < count; ++i) {
            bytes[i] = HexTextTest_Pattern(i);
            if (i % 16 == 0) {
                expected += HexTextTest_Printf(count < 257 ? "%02llX" : "%08llX", i) + ": ";
            }
            expected += HexTextTest_Printf("%02llX", bytes[i]);
            expected += (i % 16 == 15 || i + 1 == count) ? "\r\n" : " ";
        }
        CollectingReply out(64);
        out.SetNumberFormat(CCharBuf::kModeHex);
        out.HexDump(bytes.data(), count, true);
        EXPECT_EQ(out.Text(), expected);
    }
}

}  // namespace
