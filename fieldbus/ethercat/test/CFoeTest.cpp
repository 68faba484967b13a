#include "../src/CEtherCatMailboxFoe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CCommandList.h"
#include "CImageLoader.h"
#include "CManager.h"
#include "CService.h"
#include "CStatusMessage.h"
#include "CUserVariableCollection.h"
#include "EtherCatSlave.h"
#include "ScopedLogCapture.h"
#include "SignedPackage.h"
#include "SimulatedFlash.h"

namespace {

using EtherCat::CFoeHandleFile;
using EtherCat::CFoeRequestHandler;

class FoeTest : public ::testing::Test
{
protected:
    FoeTest()
    {
        CStatusMessage::BuildTable();
        m_variables.RegisterCommands(m_list);
        m_nv_manager.RegisterCommands(m_list);
        m_service.SetCommandList(&m_list);
        m_service.GenerateKeywords();
        Foe().GetRequestHandler().GetParameterHandler().SetService(&m_service);
    }

    EtherCat::CEtherCatMailboxFoe& Foe() { return m_slave.controller.GetFoeMailbox(); }
    CFoeRequestHandler& Requests() { return Foe().GetRequestHandler(); }

    // Receives a parameter file in two packets and runs the completion step.
    bool ReceiveParameterFile(const std::string& text)
    {
        CFoeRequestHandler& requests = Requests();
        EXPECT_EQ(requests.Start(requests.GetParameterHandler()), 0U);
        const std::size_t half = text.size() / 2;
        requests.Write(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(half));
        requests.Write(reinterpret_cast<const std::uint8_t*>(text.data() + half),
                       static_cast<std::uint32_t>(text.size() - half));
        requests.MarkReceived();
        return requests.Complete();
    }

    std::int64_t UserInt1()
    {
        std::uint64_t value = 0;
        EXPECT_EQ(m_list.GetValue(291, value, 0, 1), 0);
        return static_cast<std::int64_t>(value);
    }

    // The messages posted to the send ring, as byte vectors.
    std::vector<std::vector<std::uint8_t>> Posted()
    {
        std::vector<std::vector<std::uint8_t>> messages;
        EtherCat::SSendRing& ring = m_slave.controller.GetSendRing();
        for (std::uint8_t slot = ring.read_index; slot != ring.write_index; slot = (slot + 1) % EtherCat::SSendRing::SLOTS) {
            const std::uint8_t* message = ring.slots[slot].data();
            messages.emplace_back(message, message + 6 + EtherCat::MailboxLength(message));
        }
        return messages;
    }

    EtherCatTest::CSlave m_slave;
    CCommandList m_list;
    CUserVariableCollection m_variables;
    CService m_service;
    SimulatedFlash m_flash;
    // Its DRV.NVVER guards a listing against another NV version.
    NvParameters::CManager m_nv_manager{m_list, m_service, &m_flash.Driver()};
    ScopedLogCapture m_log;
};

TEST_F(FoeTest, ErrorMessageCarriesCodeAndText)
{
    const std::string text = "Invalid file name for internal file.";
    m_slave.controller.GetMailboxBuffers().build[5] = 0x30;  // counter bits of the previous message
    Foe().SendError(0x800C, text);
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1U);
    const std::vector<std::uint8_t>& message = posted[0];
    ASSERT_EQ(message.size(), 6U + 43U);
    EXPECT_EQ(message[0] | (message[1] << 8), 43);
    EXPECT_EQ(message[5], 0x04);
    EXPECT_EQ(message[6], 5);
    EXPECT_EQ(message[7], 0);
    EXPECT_EQ(message[8] | (message[9] << 8) | (message[10] << 16) | (message[11] << 24), 0x800C);
    EXPECT_EQ(std::string(message.begin() + 12, message.end() - 1), text);
    EXPECT_EQ(message.back(), 0);
    EXPECT_EQ(m_log.Count("FoE Request has error with code: 32780"), 1U);
}

TEST_F(FoeTest, ParameterFileLinesRunAndTheFileFinishes)
{
    EXPECT_FALSE(ReceiveParameterFile("# Model: x\r\n# FW Version: y\r\nUSER.INT1 5\r\n"));
    EXPECT_EQ(UserInt1(), 5);
    EXPECT_GE(m_log.Count("Finished processing file"), 1U);
    EXPECT_EQ(Requests().GetState(), CFoeRequestHandler::Finished);
    EXPECT_TRUE(Posted().empty());
}

// A refused file goes back to the master as an FoE error. The keyword lines
// run through the parameter file processor: a failing line is logged and
// reported with its status text while the other lines still apply, and a
// listing of another NV version applies nothing.
TEST_F(FoeTest, RefusedParameterFilesGoBackToTheMaster)
{
    struct SCase
    {
        const char* what;
        std::string file;
        std::uint32_t code;
        std::string text;
        std::vector<const char*> lines;
        std::int64_t user_int1;
    };
    const SCase cases[] = {
        {"no header tags", "USER.INT1 5\nUSER.INT1 6\nUSER.INT1 7\nUSER.INT1 8\nUSER.INT1 9\nUSER.INT1 10\n", 0x8004,
         "Invalid parameter file.", {"Invalid parameter file, status=3"}, 0},
        {"a value out of range", "# Model: x\n# FW Version: y\nUSER.INT1 99999\nUSER.INT1 6\n", 0x800B,
         ": Argument greater than maximum.",
         {"Failed setting command USER.INT1 99999, status 4", "Failed processing parameter file: "}, 6},
        {"an unknown keyword", "# Model: x\n# FW Version: y\nNO.SUCH 1\nUSER.INT1 7\n", 0x800B,
         std::string(": ") + CStatusMessage::GetText(85),
         {"Failed converting command NO.SUCH 1, status 85", "Failed processing parameter file: "}, 7},
        {"another NV version", "# Model: x\n# FW Version: y\nDRV.NVVER 3\nUSER.INT1 8\n", 0x800B,
         std::string(": ") + CStatusMessage::GetText(290),
         {"Failed setting command DRV.NVVER 3, status 290", "Failed processing parameter file: "}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_list.FindCommand("USER.INT1").Value()->SetValue(0), 0);
        ScopedLogCapture log;
        EtherCat::SSendRing& ring = m_slave.controller.GetSendRing();
        ring.read_index = ring.write_index;
        EXPECT_FALSE(ReceiveParameterFile(c.file));
        EXPECT_EQ(UserInt1(), c.user_int1);
        for (const char* line : c.lines) {
            EXPECT_TRUE(log.Contains(line)) << line;
        }
        EXPECT_EQ(Requests().GetState(), CFoeRequestHandler::Idle);
        const auto posted = Posted();
        ASSERT_EQ(posted.size(), 1U);
        const std::vector<std::uint8_t>& message = posted[0];
        EXPECT_EQ(message[8] | (message[9] << 8), static_cast<int>(c.code));
        const std::string text(message.begin() + 12, message.end() - 1);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST_F(FoeTest, FirmwareFileIsStoredPrivatelyAndAFailedDownloadIsReported)
{
    PackageTest::ScopedWorkingDirectory work;
    CImageLoader loader(nullptr, m_slave.hw.GetSystemInfo());
    EtherCat::CEtherCatMailboxFoe foe(m_slave.esc, m_slave.controller.GetMailboxBuffers(), &loader);
    foe.SetSendRing(m_slave.controller.GetSendRing());
    foe.GetFirmwareHandler().AttachToLoader();
    CFoeRequestHandler& requests = foe.GetRequestHandler();

    ASSERT_EQ(requests.Start(foe.GetFirmwareHandler()), 0U);
    const std::string content = "not a firmware package";
    requests.Write(reinterpret_cast<const std::uint8_t*>(content.data()), static_cast<std::uint32_t>(content.size()));
    struct stat info {};
    ASSERT_EQ(::stat("foe_file", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_EQ(info.st_size, static_cast<off_t>(content.size()));

    requests.MarkReceived();
    EXPECT_FALSE(requests.Complete());
    EXPECT_EQ(m_log.Count("Failed downloading file: -"), 1U);
    EXPECT_EQ(requests.GetState(), CFoeRequestHandler::Idle);
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1U);
    EXPECT_EQ(posted[0][8] | (posted[0][9] << 8), 0x800B);
    EXPECT_EQ(std::string(posted[0].begin() + 12, posted[0].end() - 1), "Failed loading file to flash.");
}

TEST_F(FoeTest, OnlyTheSafetyUserParameterImageKeepsTheDriveRunning)
{
    PackageTest::ScopedWorkingDirectory work;
    CImageLoader loader(nullptr, m_slave.hw.GetSystemInfo());
    EtherCat::CFoeHandleFirmwareFile firmware(&loader);
    firmware.AttachToLoader();
    for (const auto& [name, restart] : {std::pair<const char*, bool>{"FwPackageA", true},
                                        std::pair<const char*, bool>{"ParamSmmUser", false}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(firmware.Begin(), 0U);
        EXPECT_TRUE(firmware.RestartRequested());
        loader.GetNameNotifier().Notify(name);
        EXPECT_EQ(firmware.RestartRequested(), restart);
        firmware.Close();
    }
}

TEST_F(FoeTest, TimeOutEndsTheDownloadWithoutAnswer)
{
    CFoeRequestHandler& requests = Requests();
    ASSERT_EQ(requests.Start(requests.GetParameterHandler()), 0U);
    requests.OnTimer();
    EXPECT_EQ(m_log.Count("FOE timeout while processing file"), 1U);
    EXPECT_EQ(requests.GetState(), CFoeRequestHandler::Idle);
    EXPECT_FALSE(requests.Complete());
    EXPECT_TRUE(Posted().empty());
}

}  // namespace
