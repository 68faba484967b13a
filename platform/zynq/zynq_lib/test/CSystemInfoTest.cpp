#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CFpgaControlModule.h"
#include "CFpga_offline.h"
#include "CParameterFileWriter.h"
#include "CSystemInfo.h"
#include "MemoryPowerBoardFiles.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

namespace {

struct SystemInfoSRecord
{
    std::string name;
    std::uint8_t type;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> Le(std::uint64_t value, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}
SystemInfoSRecord U8(const char* name, std::uint8_t value) { return {name, ParamType::U8, Le(value, 1)}; }
SystemInfoSRecord U16(const char* name, std::uint16_t value) { return {name, ParamType::U16, Le(value, 2)}; }
SystemInfoSRecord U32(const char* name, std::uint32_t value) { return {name, ParamType::U32, Le(value, 4)}; }
SystemInfoSRecord Mac(const char* name, std::uint64_t value) { return {name, ParamType::MacAddress, Le(value, 6)}; }

// A closed parameter file of the records.
std::vector<std::uint8_t> ParameterFile(const std::vector<SystemInfoSRecord>& records)
{
    CParameterFileWriter writer;
    EXPECT_EQ(writer.WriteHeader(1), 0);
    for (const SystemInfoSRecord& record : records) {
        EXPECT_EQ(writer.WriteData(record.name.c_str(), record.type, record.bytes.data(),
                                   static_cast<std::uint16_t>(record.bytes.size())),
                  0);
    }
    const std::uint8_t end = CParameterFileWriter::END_BYTE;
    EXPECT_EQ(writer.AppendBytes(&end, 1), 0);
    EXPECT_EQ(writer.AppendChecksum(), 0);
    return std::vector<std::uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

// The description block at the start of a register window, padded with 0xFF.
void WriteDescriptionBlock(CFpgaModule& window, const std::vector<SystemInfoSRecord>& records)
{
    std::vector<std::uint8_t> block = ParameterFile(records);
    block.resize(1024, 0xFF);
    for (std::uint32_t offset = 0; offset < block.size(); offset += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, block.data() + offset, 4);
        ASSERT_EQ(window.Write32(offset, word), 0);
    }
}

// A control board of drive type 2 (EtherCAT) with a good FPGA and no power files.
class SystemInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_fpga->RmmFake().Connect(0), 0); }

    void WriteControlFactory(std::vector<SystemInfoSRecord> records)
    {
        records.insert(records.begin(), {Mac("MACAddress", 0x112233445566ULL), U32("FeatureSelection", 18)});
        ASSERT_EQ(m_flash.WriteFile(CSystemInfo::CONTROL_FACTORY_FILE, ParameterFile(records)), 0);
    }
    void WriteControlFpga(std::uint16_t type, std::uint32_t version)
    {
        CFpgaControlModule window(m_fpga->GeneralPurpose(), 0, 0);
        WriteDescriptionBlock(window, {U16("TYPE", type), U32("VER", version), U8("FB#", 5), U8("IOBTS#", 28)});
    }
    void InitControlBoard(CSystemInfo& info) { info.InitControlBoard(&m_flash.Driver(), m_fpga->GeneralPurpose()); }
    std::unique_ptr<CSystemInfo> NewInfo() { return std::make_unique<CSystemInfo>(m_fpga->RmmFake()); }

    ScopedLogCapture m_log;
    SimulatedFlash m_flash;
    std::unique_ptr<vrx_offline::CFpga> m_fpga = std::make_unique<vrx_offline::CFpga>();
    std::unique_ptr<CFpgaModule> m_power_window = MakePowerFpgaWindow(m_fpga->RmmFake());
    MemoryPowerBoardFiles m_power_files;
};

TEST_F(SystemInfoTest, ControlBoardChecksAgainstTheFpgaDescription)
{
    struct SCase
    {
        std::uint32_t feature_selection;
        std::uint16_t fpga_type;
        std::uint32_t fpga_version;
        const char* message;  // null: the checks pass
        const char* version_text;
    };
    const SCase cases[] = {
        {18, 30, 0x10150001, nullptr, "FP001E_1015_00_01"},
        {18, 40, 0x10150001, "CB Fpga: Drive Type [0x02], Programmed Type [0x0028]", "FP0028_1015_00_01"},
        {18, 30, 0x11000000,
         "CB FPGA version mismatch: FPGA Version (FPGA EDS = 0x1100 different than FPGA topchip = 0x1000)",
         "FP001E_1100_00_00"},
        {18, 30, 0xF2000000, nullptr, "FP001E_F200_00_00"},
        {0, 30, 0x10150001, "CB Fpga: Drive Type [0x00], Programmed Type [0x001E]", "FP001E_1015_00_01"},
        {16, 40, 0x10150001, nullptr, "FP0028_1015_00_01"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.version_text);
        const std::vector<SystemInfoSRecord> records{Mac("MACAddress", 0x112233445566ULL),
                                           U32("FeatureSelection", c.feature_selection)};
        ASSERT_EQ(m_flash.WriteFile(CSystemInfo::CONTROL_FACTORY_FILE, ParameterFile(records)), 0);
        WriteControlFpga(c.fpga_type, c.fpga_version);
        ScopedLogCapture log;
        CSystemInfo info(m_fpga->RmmFake());
        InitControlBoard(info);
        EXPECT_STREQ(info.GetControlFpgaVersion(), c.version_text);
        EXPECT_EQ(info.GetStatus(), c.message != nullptr ? CSystemInfo::STATUS_CONTROL_CHECK : 0u);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.Contains(c.message));
        }
        EXPECT_TRUE(log.Contains("Version: M_02-12-00-001_00000_24ab745_alpha"));
        EXPECT_TRUE(log.Contains("MAC Address: 0x112233445566"));
    }
}

TEST_F(SystemInfoTest, MissingFilesSetTheirBits)
{
    WriteControlFpga(30, 0x10150001);
    auto info = NewInfo();
    InitControlBoard(*info);
    const std::uint32_t file_bits = CSystemInfo::STATUS_CONTROL_FACTORY | CSystemInfo::STATUS_NO_MAC_ADDRESS;
    EXPECT_EQ(info->GetStatus() & file_bits, file_bits);
    EXPECT_TRUE(m_log.Contains("Failed opening ParamCtrlFactory file"));
    EXPECT_TRUE(m_log.Contains("MAC Address not defined in EDS"));

    // Power factory only on the control board: read from there, no bit.
    const std::vector<SystemInfoSRecord> factory{U16("VBusScale", 2), U16("VBusAcNominal", 480)};
    ASSERT_EQ(m_flash.WriteFile(CSystemInfo::POWER_FACTORY_FILE, ParameterFile(factory)), 0);
    info->InitPowerBoard(&m_flash.Driver(), &m_power_files);
    EXPECT_EQ(info->GetPowerFactoryParams().GetVBusScale(), 2);
    EXPECT_EQ(info->GetStatus() & CSystemInfo::STATUS_POWER_FACTORY, 0u);
    EXPECT_EQ(info->GetStatus() & CSystemInfo::STATUS_POWER_UPDATEABLE, CSystemInfo::STATUS_POWER_UPDATEABLE);
    EXPECT_TRUE(m_log.Contains("Failed to locate ParamPowerUpdateable on any board"));

    // The power board's own file wins over the control board's.
    m_power_files.files[CSystemInfo::POWER_FACTORY_FILE] = ParameterFile({U16("VBusScale", 1)});
    auto second = NewInfo();
    second->InitPowerBoard(&m_flash.Driver(), &m_power_files);
    EXPECT_EQ(second->GetPowerFactoryParams().GetVBusScale(), 1);

    // Found nowhere.
    auto third = NewInfo();
    third->InitPowerBoard(nullptr, nullptr);
    EXPECT_EQ(third->GetStatus(), CSystemInfo::STATUS_POWER_FACTORY | CSystemInfo::STATUS_POWER_UPDATEABLE);
    EXPECT_TRUE(m_log.Contains("Failed to locate ParamPowerFactory on any board"));
}

// The serial number as a number: every digit of the text; 0 without digits
// or beyond 32 bits. The description's text gives it when it is read.
TEST_F(SystemInfoTest, SerialNumberIsEveryDigitOfTheSerialText)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"0-0000-00000", 0U}, {"1-2345-67890", 1234567890U}, {"4294967295", 4294967295U},
        {"9-9999-99999", 0U}, {"", 0U},  {"A-B", 0U}, {nullptr, 0U},
    };
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text != nullptr ? text : "null");
        EXPECT_EQ(CSystemInfo::SerialNumberFromText(text), number);
    }
    WriteControlFactory({{"SerialNumber", ParamType::String, {'7', '-', '1', '2', '3', 0}}});
    WriteControlFpga(30, 0x10150001);
    auto info = NewInfo();
    EXPECT_EQ(info->GetSerialNumberValue(), 0U);
    InitControlBoard(*info);
    EXPECT_STREQ(info->GetSerialNumber(), "7-123");
    EXPECT_EQ(info->GetSerialNumberValue(), 7123U);
}

TEST_F(SystemInfoTest, FormerMacNameIsRewrittenOnce)
{
    const std::vector<SystemInfoSRecord> records{Mac("MAC", 0x0A0B0C0D0E0FULL), U32("FeatureSelection", 18)};
    ASSERT_EQ(m_flash.WriteFile(CSystemInfo::CONTROL_FACTORY_FILE, ParameterFile(records)), 0);
    WriteControlFpga(30, 0x10150001);
    {
        auto info = NewInfo();
        InitControlBoard(*info);
        EXPECT_EQ(info->GetControlFactoryParams().MacAddress().GetValue(), 0x0A0B0C0D0E0FULL);
        EXPECT_FALSE(info->GetControlFactoryParams().HasFormerMacItem());
        EXPECT_EQ(info->GetStatus(), 0u);
        EXPECT_TRUE(m_log.Contains("Update the control board factory EDS"));
    }
    ScopedLogCapture reload_log;
    auto reloaded = NewInfo();
    InitControlBoard(*reloaded);
    EXPECT_EQ(reloaded->GetControlFactoryParams().MacAddress().GetValue(), 0x0A0B0C0D0E0FULL);
    EXPECT_EQ(reloaded->GetStatus(), 0u);
    EXPECT_FALSE(reload_log.Contains("Update the control board factory EDS"));
}

TEST_F(SystemInfoTest, ProgrammedDescriptionsKeepUnderVoltageAndCustomerCode)
{
    WriteControlFactory({});
    WriteControlFpga(30, 0x10150001);
    m_power_files.files[CSystemInfo::POWER_FACTORY_FILE] =
        ParameterFile({U8("Fan", 1), U8("TempSensor.Count", 1), U8("TempSensor.Id", 1)});
    auto info = NewInfo();
    InitControlBoard(*info);
    info->InitPowerBoard(&m_flash.Driver(), &m_power_files);

    const std::uint8_t customer = 7;
    ASSERT_EQ(info->GetControlFactoryParams().SetFromRecord("CustomerCode", ParamType::U8, 1, &customer), 0);
    const std::vector<std::uint8_t> under = Le(10, 2);
    ASSERT_EQ(info->GetPowerUpdateableParams().SetFromRecord("VUnder", ParamType::U16, 2, under.data()), 0);
    EXPECT_EQ(info->ProgramControlFactory(), 0);
    EXPECT_EQ(info->ProgramPowerUpdateable(), 0);
    EXPECT_EQ(info->ProgramPowerFactory(), 0);

    auto reloaded = NewInfo();
    InitControlBoard(*reloaded);
    reloaded->InitPowerBoard(&m_flash.Driver(), &m_power_files);
    EXPECT_EQ(reloaded->GetStatus(), 0u);
    EXPECT_EQ(reloaded->GetControlFactoryParams().GetCustomerCode(), 7);
    EXPECT_EQ(reloaded->GetPowerUpdateableParams().GetVUnder(), 10);
    EXPECT_EQ(reloaded->GetPowerFactoryParams().Fans().GetFanCount(), 1u);

    // Without the power board's files nothing is written, and the caller is told.
    auto without = NewInfo();
    EXPECT_EQ(without->ProgramPowerUpdateable(), 1);
    EXPECT_TRUE(m_log.Contains("Power board flash driver is not valid."));
}

TEST_F(SystemInfoTest, PowerBoardChecksUnlessTheFpgaTypeTurnsThemOff)
{
    WriteControlFactory({});
    WriteControlFpga(30, 0x10150001);
    // "InRushOn" keeps its default 100 while the FPGA has no inrush control,
    // and the version is not supported.
    for (const std::uint16_t type : {std::uint16_t{31}, std::uint16_t{0x101F}}) {
        SCOPED_TRACE(type);
        WriteDescriptionBlock(*m_power_window, {U16("TYPE", type), U32("VER", 0x20000000), U8("CL#", 2)});
        ScopedLogCapture log;
        auto info = NewInfo();
        InitControlBoard(*info);
        info->InitPowerBoard(&m_flash.Driver(), &m_power_files);
        const std::uint32_t before = info->GetStatus();
        info->LoadPowerFpgaDescription(false);
        info->CheckPowerBoard();
        const bool checked = type == 31;
        EXPECT_EQ(info->GetStatus() & CSystemInfo::STATUS_POWER_CHECK, checked ? CSystemInfo::STATUS_POWER_CHECK : 0u);
        EXPECT_EQ(log.Contains("PB FPGA version mismatch: FPGA Version (FPGA EDS = 0x2000 different than FPGA "
                               "topchip = 0x1000)"),
                  checked);
        EXPECT_EQ(log.Contains("PB EDS parameter mismatch: Inrush (Factory=1 greater than FPGA=0)"), checked);
        EXPECT_EQ(before & CSystemInfo::STATUS_POWER_CHECK, 0u);
    }
    EXPECT_EQ(m_power_files.present_images, (std::vector<std::string>{"FpgaPowerOperational", "FpgaPowerOperational"}));
}

TEST_F(SystemInfoTest, AdjustedRegenLowFollowsTheMainsVoltage)
{
    struct SCase
    {
        std::uint16_t nominal;
        std::uint16_t mains;
        std::uint16_t expected;
    };
    // "RegenLow" 760, "RegenHigh" 800: the floor is 760 - 800 + 55 = 15.
    const SCase cases[] = {{480, 240, 380}, {65535, 240, 760}, {0, 240, 760}, {480, 0, 15}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nominal);
        auto info = NewInfo();
        const std::vector<std::uint8_t> low = Le(760, 2);
        const std::vector<std::uint8_t> high = Le(800, 2);
        const std::vector<std::uint8_t> nominal = Le(c.nominal, 2);
        ASSERT_EQ(info->GetPowerUpdateableParams().SetFromRecord("RegenLow", ParamType::U16, 2, low.data()), 0);
        ASSERT_EQ(info->GetPowerUpdateableParams().SetFromRecord("RegenHigh", ParamType::U16, 2, high.data()), 0);
        ASSERT_EQ(info->GetPowerFactoryParams().SetFromRecord("VBusAcNominal", ParamType::U16, 2, nominal.data()), 0);
        info->SetMainsVoltage(c.mains);
        EXPECT_EQ(info->GetAdjustedRegenLow(), c.expected);
    }
}

}  // namespace
