#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CQSpiFake.h"

namespace {

std::vector<std::uint8_t> Command(std::initializer_list<std::uint8_t> bytes, std::size_t data = 0,
                                  std::uint8_t fill = 0)
{
    std::vector<std::uint8_t> tx(bytes);
    tx.insert(tx.end(), data, fill);
    return tx;
}

EStatus Send(CQSpiFake& flash, std::vector<std::uint8_t>& tx, std::uint8_t* rx = nullptr)
{
    return flash.Transfer(1, tx.data(), rx, static_cast<std::uint32_t>(tx.size()));
}

}  // namespace

TEST(CQSpiFakeTest, IdentificationGivesCapacityCode)
{
    for (std::uint8_t type : {0, 2, 3}) {
        SCOPED_TRACE(type);
        CQSpiFake flash(type);
        auto tx = Command({0x9F}, 3, 0xEE);
        std::uint8_t rx[4] = {};
        ASSERT_EQ(Send(flash, tx, rx), 0);
        EXPECT_EQ(rx[0], 0x00);
        EXPECT_EQ(rx[1], 0x20);
        EXPECT_EQ(rx[2], 0xBA);
        EXPECT_EQ(rx[3], 0x16 + type);
    }
    CQSpiFake fresh;
    auto id = Command({0x9F}, 3);
    std::uint8_t rx[4] = {};
    ASSERT_EQ(Send(fresh, id, rx), 0);
    EXPECT_EQ(rx[3], 0x18);
    // The device-configuration read of seven bytes is refused.
    auto longer = Command({0x9F}, 6);
    std::uint8_t rx7[7] = {};
    EXPECT_EQ(Send(fresh, longer, rx7), 1);
}

TEST(CQSpiFakeTest, ConstructionStateAndReads)
{
    CQSpiFake flash;
    auto tx = Command({0x6B, 0xFE, 0x00, 0x00, 0x55}, 16, 0x77);
    std::vector<std::uint8_t> rx(tx.size(), 0x33);
    ASSERT_EQ(Send(flash, tx, rx.data()), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rx[i], 0);
    for (std::size_t i = 5; i < rx.size(); ++i) EXPECT_EQ(rx[i], 0xFF);

    // Same buffer for both directions, start of the device holds zeros.
    auto same = Command({0x6B, 0x00, 0x00, 0x00, 0x00}, 16, 0x77);
    ASSERT_EQ(Send(flash, same, same.data()), 0);
    for (auto b : same) EXPECT_EQ(b, 0);

    // A read ending exactly at the end of the device, both address widths.
    auto last3 = Command({0x6B, 0xFF, 0xFF, 0xF0, 0x00}, 16);
    EXPECT_EQ(Send(flash, last3, last3.data()), 0);
    auto beyond3 = Command({0x6B, 0xFF, 0xFF, 0xF0, 0x00}, 17);
    EXPECT_EQ(Send(flash, beyond3, beyond3.data()), 1);
    auto last4 = Command({0x0C, 0x00, 0xFF, 0xFF, 0xF0, 0x00}, 16);
    EXPECT_EQ(Send(flash, last4, last4.data()), 0);
    auto beyond4 = Command({0x6C, 0x00, 0xFF, 0xFF, 0xF1, 0x00}, 16);
    EXPECT_EQ(Send(flash, beyond4, beyond4.data()), 1);
}

TEST(CQSpiFakeTest, EraseNeedsWriteEnableUntilDisabled)
{
    CQSpiFake flash;
    auto erase = Command({0x20, 0x00, 0x10, 0x34});
    EXPECT_EQ(Send(flash, erase), 1);
    EXPECT_EQ(flash.Memory()[0x1000], 0x00);

    auto wren = Command({0x06});
    ASSERT_EQ(Send(flash, wren), 0);
    ASSERT_EQ(Send(flash, erase), 0);
    EXPECT_EQ(flash.Memory()[0x0FFF], 0x00);
    EXPECT_EQ(flash.Memory()[0x1000], 0xFF);
    EXPECT_EQ(flash.Memory()[0x1FFF], 0xFF);
    EXPECT_EQ(flash.Memory()[0x2000], 0x00);

    // The latch stays set: a second erase (64 KiB sector 2) is accepted.
    auto sector = Command({0xD8, 0x02, 0xAB, 0xCD});
    ASSERT_EQ(Send(flash, sector), 0);
    EXPECT_EQ(flash.Memory()[0x20000], 0xFF);
    EXPECT_EQ(flash.Memory()[0x2FFFF], 0xFF);
    EXPECT_EQ(flash.Memory()[0x30000], 0x00);

    auto wrdi = Command({0x04});
    ASSERT_EQ(Send(flash, wrdi), 0);
    auto sector4 = Command({0xDC, 0x00, 0x04, 0x00, 0x00});
    EXPECT_EQ(Send(flash, sector4), 1);
    EXPECT_EQ(flash.Memory()[0x40000], 0x00);
}

TEST(CQSpiFakeTest, FourByteEraseBeyondMemoryIsRefused)
{
    CQSpiFake flash(3);
    auto wren = Command({0x06});
    ASSERT_EQ(Send(flash, wren), 0);
    auto sector = Command({0xDC, 0x01, 0xFF, 0x00, 0x00});
    EXPECT_EQ(Send(flash, sector), 0);
    EXPECT_EQ(flash.Memory()[0x1FFFFFF], 0xFF);
    auto outside = Command({0xDC, 0x02, 0x00, 0x00, 0x00});
    EXPECT_EQ(Send(flash, outside), 1);
    auto outside_sub = Command({0x21, 0x0F, 0xFF, 0xF0, 0x00});
    EXPECT_EQ(Send(flash, outside_sub), 1);
}

TEST(CQSpiFakeTest, PageProgramBoundAndOverwrite)
{
    CQSpiFake flash;
    auto five = Command({0x02, 0xFF, 0xFF, 0xFC}, 5, 0xA5);
    EXPECT_EQ(Send(flash, five), 1);
    EXPECT_EQ(flash.Memory()[0xFFFFFC], 0xFF);
    auto four = Command({0x02, 0xFF, 0xFF, 0xFC}, 4, 0xA5);
    EXPECT_EQ(Send(flash, four), 0);
    EXPECT_EQ(flash.Memory()[0xFFFFFC], 0xA5);
    EXPECT_EQ(flash.Memory()[0xFFFFFF], 0xA5);

    // Programming overwrites; old bits do not mask the new value.
    flash.Memory()[0x100] = 0x0F;
    auto byte = Command({0x02, 0x00, 0x01, 0x00, 0x5A});
    ASSERT_EQ(Send(flash, byte), 0);
    EXPECT_EQ(flash.Memory()[0x100], 0x5A);

    auto four_byte = Command({0x12, 0x01, 0x00, 0x00, 0x00}, 2, 0x3C);
    EXPECT_EQ(Send(flash, four_byte), 1);  // beyond the 16 MiB device
    CQSpiFake big(3);
    EXPECT_EQ(Send(big, four_byte), 0);
    EXPECT_EQ(big.Memory()[0x1000001], 0x3C);
}

TEST(CQSpiFakeTest, UnknownCommandsAndBadLengthsAreRefused)
{
    CQSpiFake flash;
    auto wren = Command({0x06});
    ASSERT_EQ(Send(flash, wren), 0);
    for (auto tx : {Command({0xC7}), Command({0x05}, 1), Command({0x35}, 1), Command({0x01}, 2),
                    Command({0x06}, 1), Command({0x20, 0, 0}), Command({0x02, 0, 0}), Command({0x9F}, 4)}) {
        SCOPED_TRACE(static_cast<int>(tx[0]));
        std::vector<std::uint8_t> rx(tx.size());
        EXPECT_EQ(Send(flash, tx, rx.data()), 1);
    }
    std::uint8_t dummy = 0x06;
    EXPECT_EQ(flash.Transfer(1, &dummy, nullptr, 0), 1);
    EXPECT_EQ(flash.Memory()[0], 0x00);  // the chip erase did nothing
}

// What a read command returns, byte by byte, after a sequence of erases and
// programs on a 32 MiB device: fresh memory is zero except the erased block
// just below 16 MiB, an erase gives 0xFF, a program gives its bytes.
TEST(CQSpiFakeTest, ReadsShowEraseAndProgramAcrossTheDevice)
{
    CQSpiFake flash(CQSpiFake::CAPACITY_32MIB);
    auto ReadByte = [&flash](std::uint32_t address) {
        auto tx = Command({0x0C, static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                           static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0x00},
                          1, 0x77);
        std::vector<std::uint8_t> rx(tx.size(), 0x33);
        EXPECT_EQ(Send(flash, tx, rx.data()), 0);
        return static_cast<int>(rx.back());
    };
    struct SStep
    {
        const char* what;
        std::vector<std::uint8_t> command;  // empty: read only
        std::vector<std::pair<std::uint32_t, int>> bytes;
    };
    const std::vector<SStep> steps = {
        {"fresh device", {},
         {{0x0, 0x00}, {0xFDFFFF, 0x00}, {0xFE0000, 0xFF}, {0xFFFFFF, 0xFF}, {0x1000000, 0x00}, {0x1FFFFFF, 0x00}}},
        {"subsector erase", Command({0x20, 0x00, 0x30, 0x10}),
         {{0x2FFF, 0x00}, {0x3000, 0xFF}, {0x3FFF, 0xFF}, {0x4000, 0x00}}},
        {"program into the erased subsector", Command({0x02, 0x00, 0x30, 0x10, 0x01, 0x02, 0x03}),
         {{0x300F, 0xFF}, {0x3010, 0x01}, {0x3012, 0x03}, {0x3013, 0xFF}}},
        {"program into fresh memory", Command({0x12, 0x00, 0x50, 0x00, 0x00, 0xA5}),
         {{0x4FFFFF, 0x00}, {0x500000, 0xA5}, {0x500001, 0x00}}},
        {"four-byte sector erase above 16 MiB", Command({0xDC, 0x01, 0x01, 0x23, 0x45}),
         {{0x100FFFF, 0x00}, {0x1010000, 0xFF}, {0x101FFFF, 0xFF}, {0x1020000, 0x00}}},
        {"erase over programmed bytes", Command({0x20, 0x00, 0x30, 0x00}), {{0x3010, 0xFF}, {0x3012, 0xFF}}},
        {"program the erased block below 16 MiB", Command({0x02, 0xFE, 0x00, 0x00, 0x5A}),
         {{0xFE0000, 0x5A}, {0xFE0001, 0xFF}}},
    };
    auto wren = Command({0x06});
    ASSERT_EQ(Send(flash, wren), 0);
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.command.empty()) {
            auto command = step.command;
            ASSERT_EQ(Send(flash, command), 0);
        }
        for (const auto& [address, value] : step.bytes) {
            SCOPED_TRACE(address);
            EXPECT_EQ(ReadByte(address), value);
            EXPECT_EQ(flash.Memory()[address], value);
        }
    }
}
