// The description keywords and the role-bound drive keywords over telnet, on
// a drive prepared in process as the host prepares it (description files
// generated, the power board's files in memory). The drive has no display,
// so the test gives it a display of its own that shows the Maintainer code,
// and answers the Production and SuperUser challenges with its own key pair.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "CChallengeKey.h"
#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CModuleMasterFlash.h"
#include "CExternalModuleMaster.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CPowerBoard.h"
#include "CSmartFeedbackAdapter.h"
#include "CSystemInfo.h"
#include "ChallengeKeyPair.h"
#include "CodeShowingDisplay.h"
#include "GenerateHardwareDescription.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "DescribedDrive.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

constexpr auto kDescriptionKeywordsTimeout = std::chrono::seconds(20);
constexpr const char* kPrompt = "\r\n-->";
constexpr const char* kDescriptionKeywordsDefaultModel = "VRX7T-OPE-2V03S-A100-0000";

class DescriptionKeywordsTest : public ::testing::Test
{
protected:
    enum ERole
    {
        Maintainer = 1,
        Production = 2,
        SuperUser = 3
    };

    static void SetUpTestSuite() { s_keys = new UserTest::ChallengeKeyPair(); }
    static void TearDownTestSuite()
    {
        delete s_keys;
        s_keys = nullptr;
    }

    void SetUp() override
    {
        setenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE, s_keys->Path("pub.pem").c_str(), 1);
        m_drive = std::make_unique<StartedDriveCore>(
            [this](CDriveCore& core) { DescribeDrive(core, m_files, kDescriptionKeywordsDefaultModel); });
        ASSERT_TRUE(m_drive->IsTelnetStarted());
        ASSERT_TRUE(m_client.Connect(m_drive->Port()));
    }

    void TearDown() override
    {
        m_client.Close();
        m_drive.reset();
        unsetenv(UserMgmt::CChallengeKey::ENVIRONMENT_VARIABLE);
    }

    // The reply without its closing line end and prompt.
    std::string Line(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        std::string reply = m_client.ReadUntil("-->", kDescriptionKeywordsTimeout);
        const std::size_t end = reply.rfind(kPrompt);
        return end == std::string::npos ? reply : reply.substr(0, end);
    }

    // Logs in as admin and answers the challenges up to the role.
    void Raise(ERole role)
    {
        ASSERT_EQ(Line("DRV.LOGIN admin " + m_drive->SerialNumber()), "");
        m_display.ShowFor(m_drive->Core().GetUserManager());
        ASSERT_EQ(Line("DRV.PWDROOT"), "");
        const std::string code = m_display.Code();
        ASSERT_EQ(code.size(), 4u);
        ASSERT_EQ(Line("DRV.PWDROOT " + code), "");
        if (role != Maintainer) {
            const char* keyword = role == Production ? "DRV.PWDPRODMODE" : "DRV.PWDSUPERUSER";
            const std::string answer = s_keys->Decrypt(Line(keyword));
            ASSERT_FALSE(answer.empty());
            ASSERT_EQ(Line(std::string(keyword) + " " + answer), "");
        }
        const char* names[] = {"", "admin [Maintainer]", "admin [Maintainer] [Production]",
                               "admin [Maintainer] [Production] [SuperUser]"};
        ASSERT_EQ(Line("DRV.LOGIN"), names[role]);
    }

    inline static UserTest::ChallengeKeyPair* s_keys = nullptr;
    ScopedLogCapture m_log;
    // Before the drive: it outlives the drive that shows codes on it.
    CodeShowingDisplay m_display;
    MemoryPowerBoardFiles m_files;
    std::unique_ptr<StartedDriveCore> m_drive;
    TelnetClient m_client;
};

TEST_F(DescriptionKeywordsTest, MaintainerListsFilesAndSelectsTheCacheMetric)
{
    Raise(Maintainer);
    const std::string files = Line("DRV.FILES");
    EXPECT_NE(files.find("ParamCtrlFactory (Control board): "), std::string::npos) << files;
    const std::string tail =
        "ParamPowerFactory(Power Board): Unversioned\r\nParamPowerUpdateable(Power Board): Unversioned\r\n";
    ASSERT_GE(files.size(), tail.size());
    EXPECT_EQ(files.substr(files.size() - tail.size()), tail) << files;
    EXPECT_TRUE(m_log.Contains("Power board FPGA version is not set."));

    const std::string map = Line("FLASH.DIR");
    EXPECT_NE(map.find("**************** Power Board Memory Map ****************\r\n"), std::string::npos) << map;
    EXPECT_NE(map.find("\t\tName: ParamPowerUpdateable\r\n"), std::string::npos);
    // Both adapters' flashes are mapped, none holding a file yet.
    const std::string no_file_map = "\r\nTotal Sectors: 32\r\nUsed Sectors: 0\r\n";
    EXPECT_NE(map.find("**************** SFA 1 Memory Map ****************" + no_file_map), std::string::npos) << map;
    const std::string last = "**************** SFA 2 Memory Map ****************" + no_file_map;
    ASSERT_GE(map.size(), last.size());
    EXPECT_EQ(map.substr(map.size() - last.size()), last);

    // Adapter 1's link comes up and its flash holds the operational image:
    // DRV.FILES lists it after the power board's files, FLASH.DIR maps it.
    // Adapter 2's link stays down: it lists no file.
    CHwInterface& hw = m_drive->Core().GetHwInterface();
    ASSERT_EQ(hw.GetSystemInfo().GetAdapterCount(), 2U);
    CSmartFeedbackAdapter& adapter = hw.GetSystemInfo().GetAdapter(0);
    const std::uint32_t control =
        adapter.GetModuleMaster().GetFpgaModuleMaster().GetBase() + CFpgaExternalModuleMaster::CONTROL;
    hw.GetGeneralPurposeFake().SimWrite32(control, IFpgaModuleMaster::CONTROL_LINK_UP);
    adapter.GetFlash().GetFileTable()[1].valid = 1;
    const std::string with_adapter = Line("DRV.FILES");
    const std::string adapter_tail = tail + "FpgaSfaOperational(SFA 1):\r\n";
    ASSERT_GE(with_adapter.size(), adapter_tail.size());
    EXPECT_EQ(with_adapter.substr(with_adapter.size() - adapter_tail.size()), adapter_tail) << with_adapter;
    EXPECT_NE(Line("FLASH.DIR").find("**************** SFA 1 Memory Map ****************\r\nTotal Sectors: 32\r\n"
                                     "Entry: 0\r\n\t\tName: FpgaSfaOperational\r\n\t\tSectors [9]: 9 10 11 12 13 "
                                     "14 15 16 17 \r\nUsed Sectors: 9\r\n"),
              std::string::npos);

    EXPECT_EQ(Line("PERF.L2CACHEMETRIC 2"), "Error: [0004] Argument greater than maximum.");
    ASSERT_EQ(Line("PERF.L2CACHEMETRIC 1"), "");
    EXPECT_EQ(Line("PERF.L2CACHEMETRIC"), "1");
    const std::string diag = Line("DRV.DIAG");
    EXPECT_NE(diag.find("\r\n16 kHz L2-cache (instr) Miss 0\r\n16 kHz L2-cache (instr) Miss:Min"), std::string::npos)
        << diag;
    EXPECT_EQ(Line("DRV.TICKCOUNT"), "0");
    EXPECT_EQ(Line("DRV.CRASHDUMP"), "No Crash Information Available\r\n");
    // Production keywords stay hidden from a Maintainer.
    EXPECT_EQ(Line("HW.PRINTEDS"), "Error: [0085] Command was not found.");
}

TEST_F(DescriptionKeywordsTest, ProductionListsReadsAndChangesItsParameters)
{
    Raise(Production);
    EXPECT_EQ(Line("HW.PRINTEDS"),
              "0 = Control Board EDS \r\n1 = Power Board EDS \r\n2 = Power Board Updateable EDS \r\n"
              "3 = Control Board FPGA EDS \r\n4 = Power Board FPGA EDS \r\n");
    EXPECT_EQ(Line("HW.PRINTEDS 1").rfind("BoardID (U8): 1\r\n", 0), 0u);
    EXPECT_NE(Line("HW.PRINTEDS 0").find("ModelNumber (String): VRX7T-OPE-2V03S-A100-0000\r\n"), std::string::npos);
    EXPECT_NE(Line("HW.PRINTEDS 3").find("TYPE (U16): 30\r\n"), std::string::npos);
    EXPECT_EQ(Line("HW.PRINTEDS 5"), "Error: [0004] Argument greater than maximum.");

    EXPECT_EQ(Line("HW.EDSPARAM 1 VBusScale"), "1");
    EXPECT_EQ(Line("HW.EDSPARAM 0x1 VBusScale"), "1");
    const struct
    {
        const char* line;
        const char* reply;
        const char* log;
    } refusals[] = {
        {"HW.EDSPARAM", "Error: [0003] Data value is invalid.", nullptr},
        {"HW.EDSPARAM 1", "Error: [0268] Unexpected number of arguments", "Not enough arguments provided"},
        {"HW.EDSPARAM 1 VBusScale 2 extra", "Error: [0268] Unexpected number of arguments",
         "Too many arguments provided"},
        {"HW.EDSPARAM x VBusScale", "Error: [0003] Data value is invalid.", "File number not in range (x)"},
        {"HW.EDSPARAM 3 VBusScale", "Error: [0003] Data value is invalid.", "Invalid file number 3"},
        {"HW.EDSPARAM 2 VOver 400", "Error: [0291] Insufficient privilege.", nullptr},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.line);
        EXPECT_EQ(Line(refusal.line), refusal.reply);
        if (refusal.log != nullptr) {
            EXPECT_TRUE(m_log.Contains(refusal.log));
        }
    }
    // Names of the production list; the beginning of one passes the
    // privilege check and then is no parameter of the set.
    EXPECT_EQ(Line("HW.EDSPARAM 1 GateDriveDelayUH 3"), "");
    EXPECT_EQ(Line("HW.EDSPARAM 1 GateDriveDelayUH"), "3");
    EXPECT_EQ(Line("HW.EDSPARAM 1 BoardSerial 77-1"), "Error: [0002] Data Not Found");
    EXPECT_EQ(Line("HW.EDSPARAM 1 BoardSerialNumber 77-1"), "");
    EXPECT_EQ(Line("HW.EDSPARAM 1 BoardSerialNumber"), "77-1");
    EXPECT_EQ(Line("HW.PROGRAMEDS 3"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Line("HW.PROGRAMEDS"), "Error: [0003] Data value is invalid.");
}

TEST_F(DescriptionKeywordsTest, SuperUserChangesAndProgramsAnyParameter)
{
    Raise(SuperUser);
    EXPECT_EQ(Line("HW.EDSPARAM 1 VBusScale 3"), "Error: [0004] Argument greater than maximum.");
    EXPECT_TRUE(m_log.Contains("Param VBusScale value 3 above maximum 2"));
    EXPECT_EQ(Line("HW.EDSPARAM 1 VBusScale"), "1");

    ASSERT_EQ(Line("HW.EDSPARAM 2 VOver 400"), "");
    // Changed in memory only until programmed.
    EXPECT_EQ(Line("HW.PRINTEDS 2").find("VOver (U16): 400\r\n"), std::string::npos);
    ASSERT_EQ(Line("HW.PROGRAMEDS 2"), "");
    EXPECT_NE(Line("HW.PRINTEDS 2").find("VOver (U16): 400\r\n"), std::string::npos);
}

TEST_F(DescriptionKeywordsTest, RebootLeavesTheFlashLockedButTheDriveAnswering)
{
    Raise(Production);
    EXPECT_EQ(Line("DRV.REBOOT 1"), "Error: [0009] Argument is out of data-range.");
    EXPECT_NE(Line("HW.PRINTEDS 0").find("ModelNumber (String): "), std::string::npos);
    ASSERT_EQ(Line("DRV.REBOOT 1448237122"), "");
    EXPECT_TRUE(m_log.Contains("DRV.REBOOT"));
    // The drive's pass-through card accepts the module reboot silently.
    EXPECT_FALSE(m_log.Contains("Safety system is null"));
    EXPECT_FALSE(m_log.Contains("Unable to reboot the SMM"));
    EXPECT_TRUE(m_drive->Core().GetHwInterface().GetQSpiFlash().IsLockedForRestart());
    // The flash answers at once that it is busy; the drive goes on answering.
    EXPECT_EQ(Line("HW.PRINTEDS 0").rfind("Error: [", 0), 0u);
    EXPECT_EQ(Line("DRV.REBOOT 1448237138"), "");
    EXPECT_EQ(Line("FIRMWARE.MAJOR"), "2");
    m_client.Close();

    // A fresh drive has a flash of its own.
    m_drive.reset();
    StartedDriveCore fresh;
    ASSERT_TRUE(fresh.IsTelnetStarted());
    TelnetClient client;
    ASSERT_TRUE(client.Connect(fresh.Port()));
    ASSERT_TRUE(client.Send("DRV.LOGIN admin " + fresh.SerialNumber() + "\r\n"));
    EXPECT_EQ(client.ReadUntil("-->", kDescriptionKeywordsTimeout), "\r\n-->");
    EXPECT_FALSE(fresh.Core().GetHwInterface().GetQSpiFlash().IsLockedForRestart());
}

}  // namespace
