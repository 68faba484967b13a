// The firmware channel: the verification information opens the download,
// the file goes in blocks of 200 bytes, the end request follows whatever
// happened to the blocks, and the information is used once and expires.
// The module is played on a std::thread (SafetyModulePlayer).
#include <gtest/gtest.h>

#include "ProcessTempDir.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Safety/CFirmwareUpdateDataHandler.h"
#include "SafetyModulePlayer.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CFirmwareUpdateDataHandler;
using Safety::CVerifyFirmwareInformation;
using SafetyTest::Bytes;
using SafetyTest::SafetyModulePlayer;

std::string FirmwareUpdateDataHandlerHostFile(std::size_t size)
{
    const std::string path = ProcessTempDir() + "FwSmmOperational.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (std::size_t i = 0; i < size; ++i) {
        std::fputc(static_cast<int>(i & 0xFF), file);
    }
    std::fclose(file);
    return path;
}

// The offset of a block request.
std::uint32_t Offset(const Bytes& block)
{
    return (std::uint32_t{block.at(1)} << 24) | (std::uint32_t{block.at(2)} << 16) |
           (std::uint32_t{block.at(3)} << 8) | block.at(4);
}

class FirmwareUpdateDataHandlerTest : public ::testing::Test
{
protected:
    FirmwareUpdateDataHandlerTest() { m_handler.SetLinkState(4); }

    // The module acknowledges every request with bit 5 and its command.
    static Bytes Acknowledge(const Bytes& sent) { return Bytes{static_cast<std::uint8_t>(0x20 | (sent.at(0) & 0x0F))}; }

    ScopedLogCapture m_log;
    CVerifyFirmwareInformation m_information;
    CFirmwareUpdateDataHandler m_handler{m_information, 1000};
};

TEST_F(FirmwareUpdateDataHandlerTest, TheFileFollowsTheVerificationInformationIn200ByteBlocks)
{
    const struct
    {
        std::size_t size;
        std::vector<std::pair<std::uint32_t, std::size_t>> blocks;
    } cases[] = {{400, {{0, 200}, {200, 200}}}, {201, {{0, 200}, {200, 1}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        m_information.Set("admin", "password", 0x01020304);
        const std::string path = FirmwareUpdateDataHandlerHostFile(c.size);
        SafetyModulePlayer module(m_handler, Acknowledge);
        ASSERT_EQ(m_handler.StartDownload(path.c_str()), 0);
        EXPECT_EQ(m_information.state, CVerifyFirmwareInformation::IN_USE);
        EXPECT_EQ(m_handler.Transfer(), 0);
        const std::vector<Bytes> sent = module.Sent();
        ASSERT_EQ(sent.size(), 3U + c.blocks.size());
        EXPECT_EQ(sent[0], Bytes{1});
        Bytes verify(38, 0);
        verify[0] = 7;
        std::copy_n("admin", 5, verify.begin() + 1);
        std::copy_n("password", 8, verify.begin() + 9);
        std::copy_n("\x01\x02\x03\x04", 4, verify.begin() + 34);
        EXPECT_EQ(sent[1], verify);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            const Bytes& block = sent[2 + i];
            EXPECT_EQ(block.at(0), 9);
            EXPECT_EQ(Offset(block), c.blocks[i].first);
            EXPECT_EQ(block.size(), c.blocks[i].second + 5);
            EXPECT_EQ(block.at(5), static_cast<std::uint8_t>(c.blocks[i].first & 0xFF));
        }
        EXPECT_EQ(sent.back(), Bytes{3});
        EXPECT_TRUE(m_log.Contains("Starting SMM Firmware Download"));
        EXPECT_TRUE(m_log.Contains("SMM Downloaded binary size: " + std::to_string(c.size)));
        // The whole file was read: no read past its end.
        EXPECT_FALSE(m_log.Contains("Failed reading firmware update file"));
        // Used once: forgotten and zeroed.
        EXPECT_EQ(m_information.state, CVerifyFirmwareInformation::EMPTY);
        EXPECT_EQ(m_information.password, (std::array<char, 25>{}));
    }
    EXPECT_EQ(m_handler.StartDownload(FirmwareUpdateDataHandlerHostFile(10).c_str()), 52);
    EXPECT_TRUE(m_log.Contains("Firmware verification information is not present or not ready to be used"));
}

TEST_F(FirmwareUpdateDataHandlerTest, ARefusedBlockStopsTheBlocksButNotTheEndRequest)
{
    m_information.Set("admin", "password", 7);
    SafetyModulePlayer module(m_handler, [](const Bytes& sent) {
        return sent.at(0) == 9 ? Bytes{0x89, 0x0E} : Bytes{static_cast<std::uint8_t>(0x20 | sent.at(0))};
    });
    ASSERT_EQ(m_handler.StartDownload(FirmwareUpdateDataHandlerHostFile(400).c_str()), 0);
    EXPECT_EQ(m_handler.Transfer(), 0);
    EXPECT_TRUE(m_log.Contains("Failed sending transmit software block command - 2"));
    const std::vector<Bytes> sent = module.Sent();
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_EQ(Offset(sent[2]), 0U);
    EXPECT_EQ(sent[3], Bytes{3});
}

TEST_F(FirmwareUpdateDataHandlerTest, InformationOlderThan600SecondsIsAbsent)
{
    m_information.Set("admin", "password", 7, std::chrono::steady_clock::now() - std::chrono::seconds(601));
    EXPECT_EQ(m_handler.StartDownload(FirmwareUpdateDataHandlerHostFile(10).c_str()), 52);
    EXPECT_TRUE(m_log.Contains("Firmware verification information is not present or not ready to be used"));
    EXPECT_EQ(m_information.state, CVerifyFirmwareInformation::EMPTY);
    EXPECT_EQ(m_information.user_name, (std::array<char, 8>{}));
    EXPECT_FALSE(m_handler.IsDownloadInProgress());
    // Fresh information opens the download.
    m_information.Set("admin", "password", 7, std::chrono::steady_clock::now() - std::chrono::seconds(599));
    SafetyModulePlayer module(m_handler, Acknowledge);
    EXPECT_EQ(m_handler.StartDownload(FirmwareUpdateDataHandlerHostFile(10).c_str()), 0);
    EXPECT_EQ(m_handler.Transfer(), 0);
}

// A refusal names the command in its low four bits and carries the code in a
// second byte; an acknowledge that names a command (bit 5 or 6) must name
// the request's; any other header acknowledges.
TEST_F(FirmwareUpdateDataHandlerTest, AnswersEndTheRequestByTheirHeader)
{
    const struct
    {
        const char* name;
        Bytes answer;
        EStatus status;
    } cases[] = {
        {"acknowledge with bit 5", {0x29}, 0},
        {"acknowledge with bit 6", {0x49}, 0},
        {"acknowledge with bits 5 and 6", {0x69}, 0},
        {"acknowledge naming no command", {0x03}, 0},
        {"acknowledge of zero", {0x00, 7}, 0},
        {"acknowledge of another command, bit 5", {0x23}, 125},
        {"acknowledge of another command, bit 6", {0x43}, 125},
        {"refusal", {0x89, 14}, 2},
        {"refusal with bit 4", {0x99, 46}, 380},
        {"refusal without its code", {0x89}, 3},
        {"refusal of three bytes", {0x89, 14, 0}, 3},
        {"refusal of another command", {0x83, 14}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFirmwareUpdateDataHandler handler(m_information, 300);
        handler.SetLinkState(4);
        SafetyModulePlayer module(handler, [&](const Bytes&) { return c.answer; });
        const std::uint8_t block[] = {9, 0, 0, 0, 0, 0xAB};
        EXPECT_EQ(handler.CreateRequest(block, sizeof(block), nullptr, 0, nullptr, false), c.status);
        EXPECT_EQ(module.Sent().size(), 1U);
        EXPECT_EQ(handler.GetRejectedResponses(), 0U);
    }
    // Answers without a request, or empty ones, match nothing.
    const std::uint8_t acknowledge = 0x29;
    EXPECT_EQ(m_handler.ReceiveFrame(&acknowledge, 1), 1);
    EXPECT_EQ(m_handler.ReceiveFrame(&acknowledge, 0), 1);
    EXPECT_EQ(m_handler.GetRejectedResponses(), 2U);
}

TEST_F(FirmwareUpdateDataHandlerTest, OnlyReadyInformationOpensTheDownload)
{
    const std::string path = FirmwareUpdateDataHandlerHostFile(10);
    for (const std::uint8_t state :
         {CVerifyFirmwareInformation::EMPTY, CVerifyFirmwareInformation::IN_USE, CVerifyFirmwareInformation::READY}) {
        SCOPED_TRACE(int(state));
        m_information.Set("admin", "password", 7);
        m_information.state = state;
        SafetyModulePlayer module(m_handler, Acknowledge);
        const bool ready = state == CVerifyFirmwareInformation::READY;
        EXPECT_EQ(m_handler.StartDownload(path.c_str()), ready ? 0 : 52);
        EXPECT_EQ(module.Sent().size(), ready ? 2U : 0U);
        if (ready) {
            EXPECT_EQ(m_handler.Transfer(), 0);
        }
        // Used or refused, the information is gone.
        EXPECT_EQ(m_information.state, CVerifyFirmwareInformation::EMPTY);
    }
    // Ready information lasts 600 s from its entry.
    const auto entered = std::chrono::steady_clock::now();
    m_information.Set("admin", "password", 7, entered);
    EXPECT_TRUE(m_information.IsReady(entered + std::chrono::seconds(600) - std::chrono::nanoseconds(1)));
    EXPECT_FALSE(m_information.IsReady(entered + std::chrono::seconds(600)));
    EXPECT_EQ(m_information.checksum, 0U);
}

}  // namespace
