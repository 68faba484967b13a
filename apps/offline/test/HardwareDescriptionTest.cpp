// The hardware description that "start" writes into the simulated hardware,
// and what the started drive makes of it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BuildModelStringList.h"
#include "CControlFpgaParams.h"
#include "CDriveCore.h"
#include "CFlashDirectory.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CModuleMasterFiles.h"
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

constexpr const char* kDefaultModel = "VRX7T-OPE-2V03S-A100-0000";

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
    offline::GenerateHardwareDescription(*m_hw, CModelNumber(kDefaultModel));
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
    offline::GenerateHardwareDescription(*m_hw, CModelNumber(kDefaultModel));
    EXPECT_EQ(files.files.count("ParamPowerFactory"), 1u);
    EXPECT_EQ(files.files.count("ParamPowerUpdateable"), 1u);

    files.failing_write = "ParamPowerUpdateable";
    try {
        offline::GenerateHardwareDescription(*m_hw, CModelNumber(kDefaultModel));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed saving PwrFactory");
    }

    const EdsGenerator::CEdsGenCtrlParams control(CModelNumber(kDefaultModel), "00-00-00-00-00-00");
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

// Every listed model starts with descriptions that agree with each other.
TEST(OfflineStartDescriptionTest, EveryListedModelStartsClean)
{
    const std::string serial = "7-1234-56789";
    for (const std::string& model : BuildModelStringList()) {
        SCOPED_TRACE(model);
        offline::COffline host;
        std::ostringstream out;
        host.WritePort(out, std::to_string(TelnetClient::FindFreePort()));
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
