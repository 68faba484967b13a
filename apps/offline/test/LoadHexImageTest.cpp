#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CFpgaControlModule.h"
#include "CFpga_offline.h"
#include "LoadHexImage.h"

namespace {

struct Recorder
{
    std::vector<CFpgaGeneralPurposeFake::WriteNotification> seen;
    void OnWrite(CFpgaGeneralPurposeFake::WriteNotification n) { seen.push_back(n); }
};

class LoadHexImageTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Gp().Attach(m_recorder, &Recorder::OnWrite)); }
    CFpgaGeneralPurposeFake& Gp() { return m_fpga->GeneralPurpose(); }

    std::unique_ptr<vrx_offline::CFpga> m_fpga = std::make_unique<vrx_offline::CFpga>();
    Recorder m_recorder;
};

std::string HexText(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char token[4];
        std::snprintf(token, sizeof(token), "%02X", static_cast<unsigned>(i & 0xFF));
        text += (i == 0 ? "" : " ");
        text += token;
    }
    return text;
}

TEST_F(LoadHexImageTest, ImageIsPaddedWithErasedBytesAndWrittenAsWords)
{
    CFpgaControlModule window(Gp(), 0x40000u, 0x0u);
    ASSERT_EQ(LoadHexImage(window, HexText(235)), 0);

    ASSERT_EQ(m_recorder.seen.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(m_recorder.seen[i].address, 0x40000u + 4 * i);
        EXPECT_EQ(m_recorder.seen[i].type, 6);
    }
    for (std::uint32_t i = 0; i < 1024; ++i) {
        const std::uint8_t expected = i < 235 ? static_cast<std::uint8_t>(i) : 0xFF;
        ASSERT_EQ(Gp().Read8(0x40000 + i), expected) << i;
    }
    EXPECT_EQ(Gp().Read8(0x40000 + 1024), 0) << "nothing beyond the image";
}

TEST_F(LoadHexImageTest, TokensAreReadAsHexNumbersKeepingTheLowByte)
{
    CFpgaControlModule window(Gp(), 0u, 0x0u);
    ASSERT_EQ(LoadHexImage(window, "01 00 00 00 54 59 50 45 1FF 0x2a  7\t-1 "), 0);
    EXPECT_EQ(Gp().Read32(0), 1u);
    EXPECT_EQ(Gp().Read32(4), 0x45505954u);  // "TYPE"
    EXPECT_EQ(Gp().Read8(8), 0xFF);
    EXPECT_EQ(Gp().Read8(9), 0x2A);
    EXPECT_EQ(Gp().Read8(10), 0x07);
    EXPECT_EQ(Gp().Read8(11), 0xFF);
    EXPECT_EQ(Gp().Read8(12), 0xFF);
}

TEST_F(LoadHexImageTest, BadImagesAreRefusedBeforeAnyWrite)
{
    CFpgaControlModule window(Gp(), 0u, 0x0u);
    struct Case
    {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"01 zz 02", "invalid stoi argument"},
        {"01 02 -", "invalid stoi argument"},
        {"01 FFFFFFFFF", "stoi argument out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            LoadHexImage(window, c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_THROW(LoadHexImage(window, "01 ZZ"), std::invalid_argument);
    EXPECT_THROW(LoadHexImage(window, "7FFFFFFF 80000000"), std::out_of_range);
    EXPECT_THROW(LoadHexImage(window, HexText(1025)), std::length_error);
    EXPECT_TRUE(m_recorder.seen.empty());

    EXPECT_EQ(LoadHexImage(window, HexText(1024)), 0) << "a full image fits";
    EXPECT_EQ(LoadHexImage(window, ""), 0);
    EXPECT_EQ(Gp().Read32(0), 0xFFFFFFFFu);
}

}  // namespace
