// The hardware description that "start" writes into the simulated hardware,
// and what the started drive makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BuildModelStringList.h"
#include "CControlFpgaParams.h"
#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CModuleMasterFiles.h"
#include "CodeShowingDisplay.h"
#include "CPowerBoard.h"
#include "COffline.h"
#include "CParameterFileReader.h"
#include "EdsGenerator/CEdsGenCtrlParams.h"
#include "GenerateHardwareDescription.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "TelnetClient.h"

namespace {

constexpr const char* kHardwareDescriptionDefaultModel = "VRX7T-OPE-2V03S-A100-0000";

std::vector<std::uint8_t> ControlFpgaBytes(CHwInterface& hw)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < 1024; ++i) {
        bytes.push_back(hw.GetGeneralPurposeFake().Read8(i));
    }
    return bytes;
}

std::vector<std::uint8_t> PowerFpgaBytes(CHwInterface& hw)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t offset = 0; offset < 1024; offset += 4) {
        std::uint32_t word = 0;
        EXPECT_EQ(hw.GetRmmFake().Read(offset, word), 0);
        for (int b = 0; b < 4; ++b) {
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
        }
    }
    return bytes;
}

std::vector<std::uint8_t> FromHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(token, nullptr, 16)));
    }
    return bytes;
}

// The image occupies `size` bytes ending in `tail`; erased bytes follow.
void ExpectImage(const std::vector<std::uint8_t>& bytes, std::size_t size, std::vector<std::uint8_t> tail)
{
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(size - 3), bytes.begin() + static_cast<long>(size)),
              tail);
    for (std::size_t i = size; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], 0xFF) << i;
    }
}

class HardwareDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFlashDirectory::ResetSharedState();
        ASSERT_EQ(m_hw->GetRmmFake().Connect(0), 0);
        // The power board's files held in memory in place of its module flash.
        m_hw->GetSystemInfo().SetPowerBoard(&m_files);
    }
    void TearDown() override { CFlashDirectory::ResetSharedState(); }

    ScopedLogCapture m_log;
    std::unique_ptr<CHwInterface> m_hw = std::make_unique<CHwInterface>();
    MemoryPowerBoardFiles m_files;
};

TEST_F(HardwareDescriptionTest, FpgaIdentificationBlocks)
{
    offline::GenerateHardwareDescription(*m_hw, CModelNumber(kHardwareDescriptionDefaultModel));
    const std::vector<std::uint8_t> control = ControlFpgaBytes(*m_hw);
    EXPECT_EQ(std::string(control.begin() + 4, control.begin() + 8), "TYPE");
    ExpectImage(control, 335, {0xFF, 0x9D, 0xF8});
    ExpectImage(PowerFpgaBytes(*m_hw), 235, {0xFF, 0xBB, 0x87});

    // Every other fieldbus letter: type 40, a netX module and no EtherCAT module.
    for (const char fieldbus : {'N', 'C', 'I', 'P'}) {
        SCOPED_TRACE(fieldbus);
        const std::vector<std::uint8_t> image = FromHex(offline::ControlFpgaImageText(fieldbus));
        EXPECT_EQ(image.size(), 335u);
        const std::string text(image.begin(), image.end());
        EXPECT_NE(text.find("NETX#"), std::string::npos);
        EXPECT_EQ(text.find("ECAT#"), std::string::npos);
        CControlFpgaParams params;
        CParameterFileReader::CCallback<CEdsParamsBase, std::uint16_t> callback(params, &CEdsParamsBase::SetFromRecord);
        ASSERT_EQ(CParameterFileReader().ParseBuffer(image.data(), static_cast<std::uint32_t>(image.size()), callback), 0);
        EXPECT_EQ(params.GetType(), 40);
        EXPECT_EQ(params.GetEcatCount(), 0);
        EXPECT_EQ(params.GetFeedbackSelection().size(), 5u);
    }
    EXPECT_EQ(offline::ControlFpgaImageText('S'), offline::ControlFpgaImageText('E'));
}

TEST_F(HardwareDescriptionTest, DescriptionFilesAndTheirFailures)
{
    MemoryPowerBoardFiles& files = m_files;
    offline::GenerateHardwareDescription(*m_hw, CModelNumber(kHardwareDescriptionDefaultModel));
    EXPECT_EQ(files.files.count("ParamPowerFactory"), 1u);
    EXPECT_EQ(files.files.count("ParamPowerUpdateable"), 1u);

    files.failing_write = "ParamPowerUpdateable";
    try {
        offline::GenerateHardwareDescription(*m_hw, CModelNumber(kHardwareDescriptionDefaultModel));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed saving PwrFactory");
    }

    const EdsGenerator::CEdsGenCtrlParams control(CModelNumber(kHardwareDescriptionDefaultModel), "00-00-00-00-00-00");
    EXPECT_THROW(
        {
            try {
                offline::WriteParameterSet(*m_hw, control, "ParamOther");
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Unrecognized file name ParamOther");
                throw;
            }
        },
        std::runtime_error);
}

// The Warning and Error lines of a clean start that report something true
// about the simulated drive (the README lists them): the four user slots of
// the loop models are empty.
const std::vector<std::string> kCleanStartLines = {
    "CFlashFile:134: Warning File ModelLoopsUser1 cannot be found in the directory or it is already opened",
    "CFlashFile:134: Warning File ModelLoopsUser2 cannot be found in the directory or it is already opened",
    "CFlashFile:134: Warning File ModelLoopsUser3 cannot be found in the directory or it is already opened",
    "CFlashFile:134: Warning File ModelLoopsUser4 cannot be found in the directory or it is already opened",
};

bool IsWarningOrError(const std::string& line)
{
    return line.find(": Warning ") != std::string::npos || line.find(": Error ") != std::string::npos;
}

// Every listed model starts with descriptions that agree with each other and
// a clean log; axis 1 takes the simulated motor from FB1's memory, and the
// debug variables of the parts built before the core switched registration on
// answer. The models start one after the other in one process, so every start
// but the first follows a stop.
TEST(OfflineStartDescriptionTest, EveryListedModelStartsClean)
{
    const std::string serial = "7-1234-56789";
    const std::vector<std::pair<const char*, const char*>> motor = {
        {"AXIS1.MOTOR.AUTOSET", "1"},
        {"AXIS1.MOTOR.IDDATAVALID", "1"},
        {"AXIS1.MOTOR.NAME", "VSM230-30-8P"},
        {"AXIS1.MOTOR.TYPE", "0"},
        {"AXIS1.MOTOR.POLES", "8"},
        {"AXIS1.MOTOR.IPEAK", "9.000 [Arms]"},
        {"AXIS1.MOTOR.ICONT", "3.000 [Arms]"},
        {"AXIS1.MOTOR.KT", "0.500 [Nm/Arms]"},
        {"AXIS1.MOTOR.KE", "30.270 [Vrms/k-rpm]"},
        {"AXIS1.MOTOR.INERTIA", "0.750 [kg*cm^2]"},
        {"AXIS1.MOTOR.R", "3.500 [Ohm]"},
        {"AXIS1.MOTOR.LQLL", "12.023 [mH]"},
        {"AXIS1.MOTOR.LDLL", "12.023 [mH]"},
        {"AXIS1.MOTOR.VMAX", "5120 [rpm]"},
        {"AXIS1.MOTOR.VOLTMAX", "480 [Vrms]"},
        {"AXIS1.MOTOR.CTF0", "15.625 [mHz]"},
        {"AXIS1.MOTOR.RTYPE", "0"},
        {"AXIS1.MOTOR.RSOURCE", "1"},
        {"AXIS1.MOTOR.TEMPFAULT", "1600 [Ohm]"},
        // Taken from the memory: the keyword is locked.
        {"AXIS1.MOTOR.ICONT 2", "Error: [0007] Command is read-only."},
        {"DRV.MEMADDR CSmmSimulation.m_brake1_current", ""},
        {"DRV.MEMDATA", "220"},
        {"DRV.MEMADDR RMMServiceChannel.m_max_error_retry", ""},
        {"DRV.MEMDATA", "4"},
    };
    for (const std::string& model : BuildModelStringList()) {
        // Outlives the drive, which may show it a code until it stops.
        CodeShowingDisplay display;
        SCOPED_TRACE(model);
        offline::COffline host;
        std::ostringstream out;
        const std::uint16_t port = TelnetClient::FindFreePort();
        host.WritePort(out, std::to_string(port));
        host.WriteModel(out, model);
        host.WriteSerial(out, serial);
        host.Start(out);
        ASSERT_EQ(out.str(), "");
        ASSERT_TRUE(host.IsStarted());
        CSystemInfo& info = host.GetDriveCore()->GetHwInterface().GetSystemInfo();
        EXPECT_EQ(info.GetStatus(), 0u);
        EXPECT_EQ(info.GetSerialNumber(), serial);
        EXPECT_EQ(info.GetModelNumber(), model);
        EXPECT_EQ(info.GetPowerFactoryParams().CurrentLoops().GetCount(), 1u);
        EXPECT_EQ(info.GetPowerUpdateableParams().CurrentLoops().GetCount(), 1u);

        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        for (const auto& [line, reply] : motor) {
            EXPECT_EQ(client.Ask(line), reply) << line;
        }
        // The listing needs the Maintainer role, with the code the display shows.
        display.ShowFor(host.GetDriveCore()->GetUserManager());
        ASSERT_EQ(client.Ask("DRV.PWDROOT"), "");
        ASSERT_EQ(client.Ask("DRV.PWDROOT " + display.Code()), "");
        const std::string listing = client.Ask("DRV.MEMLIST");
        for (const char* entry : {"CSmmSimulation.m_brake1_current.U16\r\n", "CSmmSimulation.safe_crc_id.U8\r\n",
                                  "RMMServiceChannel.m_num_read.U32\r\n",
                                  "RMMServiceChannel.m_is_request_enabled.U8\r\n",
                                  "CFpgaCurrentLoop.m_pwmCounts.U32\r\n"}) {
            EXPECT_NE(listing.find(entry), std::string::npos) << entry;
        }
        client.Close();

        std::ostringstream log;
        host.GetLog(log);
        std::istringstream lines(log.str());
        // FB2's search leaves out the FPGA's ideal encoder and the block-model
        // feedbacks, so it logs nothing beyond these lines.
        for (std::string line; std::getline(lines, line);) {
            if (IsWarningOrError(line)) {
                EXPECT_TRUE(std::find(kCleanStartLines.begin(), kCleanStartLines.end(), line) != kCleanStartLines.end())
                    << "not a line of a clean start: " << line;
            }
        }
        host.Stop(out);
    }
}

// The started drive's power-board descriptions are named files of the power
// board's module flash, in the areas of its flash layout, and nowhere in the
// control board's file system: the system information found them there.
TEST(OfflineStartDescriptionTest, PowerBoardDescriptionsLiveInThePowerBoardFlash)
{
    CFlashDirectory::ResetSharedState();
    offline::COffline host;
    std::ostringstream out;
    host.WritePort(out, std::to_string(TelnetClient::FindFreePort()));
    host.Start(out);
    ASSERT_TRUE(host.IsStarted());
    CHwInterface& hw = host.GetDriveCore()->GetHwInterface();
    EXPECT_EQ(hw.GetSystemInfo().GetStatus(), 0u);
    const std::uint32_t features = hw.GetSystemInfo().GetPowerFactoryParams().GetFeatures();
    EXPECT_EQ(hw.GetPowerBoard().m_is_parallel_mode, features & 0x1U);
    EXPECT_EQ(hw.GetPowerBoard().m_is_dual_mode, (features >> 1) & 0x1U);

    const struct
    {
        const char* name;
        std::uint32_t address;
    } files[] = {{"ParamPowerFactory", 0xC0000}, {"ParamPowerUpdateable", 0xD0000}};
    CModuleMasterFiles module_files(hw.GetPowerBoard().GetFlash());
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::uint32_t size = 0;
        std::uint32_t address = 0;
        ASSERT_EQ(module_files.FindFile(file.name, size, address), 0);
        EXPECT_EQ(address, file.address);
        EXPECT_EQ(size, 0x10000u);

        std::vector<std::uint8_t> content;
        ASSERT_EQ(module_files.ReadFile(file.name, content, nullptr, false), 0);
        std::size_t records = 0;
        struct Count : CParameterFileReader::CCallbackBase
        {
            std::size_t& count;
            explicit Count(std::size_t& c) : count(c) {}
            EStatus OnParameter(const char*, std::uint8_t, std::uint32_t, const std::uint8_t*) override
            {
                ++count;
                return 0;
            }
        } count(records);
        EXPECT_EQ(CParameterFileReader().ParseBuffer(content.data(), static_cast<std::uint32_t>(content.size()), count),
                  0);
        EXPECT_GT(records, 0u);

        std::unique_ptr<IFile> control_board_file = IFileFactory::CreateFile(*hw.GetFlashDriver(), file.name);
        ASSERT_TRUE(control_board_file);
        EXPECT_NE(control_board_file->Exists(), 0);
    }
    host.Stop(out);
    EXPECT_EQ(out.str(), "");
    CFlashDirectory::ResetSharedState();
}

}  // namespace
