// The smart feedback adapter over a link whose far side answers from a
// register table: its descriptions and version texts, the image files it
// reports, the motor-temperature reading, the version check of its fault
// update, its start-up refusals, its fault decoder and its image writer.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CExternalModuleMaster.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaFaults.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CParameterFileReader.h"
#include "CParameterFileWriter.h"
#include "CSfaImageWriter.h"
#include "CSmartFeedbackAdapter.h"
#include "CStringCharBuf.h"
#include "DriveOperational.h"
#include "NvParameterActivity.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "SimulatedAdapterLink.h"

namespace {

std::vector<std::uint8_t> SfaLe(std::uint64_t value, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// Every record of a parameter file, as name and value bytes.
struct SfaRecordCollector
{
    EStatus Record(const char* name, std::uint8_t /*type*/, std::uint16_t length, const std::uint8_t* value)
    {
        records[name] = std::vector<std::uint8_t>(value, value + length);
        return 0;
    }
    std::map<std::string, std::vector<std::uint8_t>> records;
};

class SmartFeedbackAdapterTest : public ::testing::Test
{
protected:
    void TearDown() override { SetDriveOperational(false); }

    // The FPGA description block at the start of the adapter's registers.
    void WriteDescription(std::uint16_t type, std::uint32_t version)
    {
        CParameterFileWriter writer;
        ASSERT_EQ(writer.WriteHeader(1), 0);
        ASSERT_EQ(writer.WriteData("TYPE", ParamType::U16, SfaLe(type, 2).data(), 2), 0);
        ASSERT_EQ(writer.WriteData("VER", ParamType::U32, SfaLe(version, 4).data(), 4), 0);
        const std::uint8_t end = CParameterFileWriter::END_BYTE;
        ASSERT_EQ(writer.AppendBytes(&end, 1), 0);
        ASSERT_EQ(writer.AppendChecksum(), 0);
        std::vector<std::uint8_t> block(writer.GetData(), writer.GetData() + writer.GetSize());
        block.resize(1024, 0xFF);
        for (std::uint32_t offset = 0; offset < block.size(); offset += 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, &block[offset], 4);
            m_link.registers[offset] = word;
        }
    }
    void SetVersion(std::uint32_t version)
    {
        ASSERT_EQ(m_adapter.GetEdsParams().Fpga().SetFromRecord("VER", ParamType::U32, 4, SfaLe(version, 4).data()), 0);
    }
    CSfaFlashEdsParams& Factory() { return m_adapter.GetEdsParams().Factory(); }

    std::unique_ptr<CHwInterface> m_hw = std::make_unique<CHwInterface>();
    CFpgaFaults m_faults{*m_hw};
    CFpgaExternalModuleMaster m_emm{1, 0, m_hw->GetGeneralPurposeFake()};
    SimulatedAdapterLink m_link{m_emm};
    CSmartFeedbackAdapter m_adapter{m_link, m_hw->GetGeneralPurposeFake(), m_hw->GetCyclic(), m_faults, 1};
};

TEST_F(SmartFeedbackAdapterTest, DescriptionBlocksGiveTheVersionTextsAndImageFiles)
{
    m_link.up = true;
    CStringCharBuf out(2048);
    EXPECT_EQ(m_adapter.PrintFlashFileVersions(out), 0);
    EXPECT_TRUE(out.IsEmpty());

    const struct
    {
        std::uint16_t type;
        std::uint32_t version;
        const char* installed;
        const char* fallback;
    } cases[] = {
        {0x0124, 0x10090002, "FP0124_1009_00_02", ""},
        {0x1001, 0x10090002, "FP0124_1009_00_02", "FP1001_1009_00_02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WriteDescription(c.type, c.version);
        ASSERT_EQ(m_adapter.GetEdsParams().ReadFpgaInfo(), 0);
        EXPECT_STREQ(m_adapter.GetEdsParams().GetInstalledVersion(), c.installed);
        EXPECT_STREQ(m_adapter.GetEdsParams().GetFallbackVersion(), c.fallback);
    }
    EXPECT_EQ(m_adapter.PrintFlashFileVersions(out), 0);
    EXPECT_EQ(out.GetView(),
              "FpgaSfaFallback(SFA 1):FP1001_1009_00_02\r\nFpgaSfaOperational(SFA 1):FP0124_1009_00_02\r\n");

    m_link.up = false;
    EXPECT_EQ(m_adapter.PrintFlashFileVersions(out), 143);
    EXPECT_EQ(m_adapter.GetEdsParams().ReadFpgaInfo(), 143);
    EXPECT_EQ(m_adapter.GetEdsParams().GetReadFailures(), CSfaEdsParams::FAILED_FPGA_DESCRIPTION);
}

TEST_F(SmartFeedbackAdapterTest, MotorTemperatureResistanceFromTheReading)
{
    const struct
    {
        std::uint32_t reading;
        std::uint32_t ohms;
    } cases[] = {{0, 0},
                 {32768, 2210},
                 {65435, 1446114},
                 {65436, 0xFFFFFFFFU},
                 {65535, 0xFFFFFFFFU},
                 // The whole 32-bit register counts: above full scale the
                 // divisor wraps, so the high half is not dropped.
                 {0x18000, 0},
                 {0xFFFFFFFFU, 144834560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        EXPECT_EQ(CSmartFeedbackAdapter::ResistanceFromReading(c.reading), c.ohms);
    }
    std::uint32_t ohms = 7;
    EXPECT_EQ(m_adapter.GetMotorTempResistance(ohms), 1);  // not initialised
    EXPECT_EQ(ohms, 7U);
    std::uint16_t reading = 7;
    EXPECT_EQ(m_adapter.ReadMotorTempSensor(reading), 1);  // not initialised
    EXPECT_EQ(reading, 7U);
}

// The feedback record a channel takes from the adapter: 32 bytes at byte
// 200 + 32 x (instance - 1) of the cyclic read area for adapters 1 and 2, a
// zero record outside that area for any other.
TEST_F(SmartFeedbackAdapterTest, FeedbackRecordSitsInTheCyclicReadArea)
{
    const std::uint16_t* area = m_hw->GetCyclic().ReadAreaPointer();
    EXPECT_EQ(m_adapter.GetFeedbackResources().record, area + 100);
    CFpgaExternalModuleMaster second_emm{2, 0, m_hw->GetGeneralPurposeFake()};
    SimulatedAdapterLink second_link{second_emm};
    CSmartFeedbackAdapter second{second_link, m_hw->GetGeneralPurposeFake(), m_hw->GetCyclic(), m_faults, 2};
    EXPECT_EQ(second.GetFeedbackResources().record, area + 116);
    m_hw->GetCyclic().SimWrite16(116, 0x1234);
    EXPECT_EQ(second.GetFeedbackResources().record[0], 0x1234);

    CFpgaExternalModuleMaster third_emm{3, 0, m_hw->GetGeneralPurposeFake()};
    SimulatedAdapterLink third_link{third_emm};
    CSmartFeedbackAdapter third{third_link, m_hw->GetGeneralPurposeFake(), m_hw->GetCyclic(), m_faults, 3};
    const std::uint16_t* record = third.GetFeedbackResources().record;
    EXPECT_NE(record, area + 100);
    EXPECT_NE(record, area + 116);
    for (std::uint16_t word = 0; word < CSmartFeedbackAdapter::CYCLIC_RECORD_WORDS; ++word) {
        EXPECT_EQ(record[word], 0U);
    }
}

// The connector descriptor names the adapter's encoder-output channel (3 for
// adapter 1, 4 for adapter 2, 1 beyond), the connector the drive gave it (none
// beyond adapter 2) and the DIOs 1 to 3; the factory description's own
// encoder-output record, which a client may edit, does not change it.
TEST_F(SmartFeedbackAdapterTest, ConnectorDescriptorFollowsTheInstance)
{
    const std::uint8_t edited = 7;
    ASSERT_EQ(Factory().SetFromRecord("EEO.ConnectorId", ParamType::U8, 1, &edited), 0);
    ASSERT_EQ(Factory().SetFromRecord("EEO.AId", ParamType::U8, 1, &edited), 0);
    CFpgaExternalModuleMaster second_emm{2, 0, m_hw->GetGeneralPurposeFake()};
    SimulatedAdapterLink second_link{second_emm};
    CSmartFeedbackAdapter second{second_link, m_hw->GetGeneralPurposeFake(), m_hw->GetCyclic(), m_faults, 21};
    CFpgaExternalModuleMaster third_emm{3, 0, m_hw->GetGeneralPurposeFake()};
    SimulatedAdapterLink third_link{third_emm};
    CSmartFeedbackAdapter third{third_link, m_hw->GetGeneralPurposeFake(), m_hw->GetCyclic(), m_faults, 5};
    const struct
    {
        const CSmartFeedbackAdapter& adapter;
        std::uint16_t channel;
        std::uint8_t connector;
    } cases[] = {{m_adapter, 3, 1}, {second, 4, 21}, {third, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        const SEeoConfig& descriptor = c.adapter.GetEeoItem();
        EXPECT_EQ(descriptor.Id.Get(), c.channel);
        EXPECT_EQ(descriptor.ConnectorId, c.connector);
        EXPECT_EQ(descriptor.AId, 1);
        EXPECT_EQ(descriptor.BId, 2);
        EXPECT_EQ(descriptor.ZId, 3);
    }
}

TEST_F(SmartFeedbackAdapterTest, VersionCheckSetsItsFaultAndLogsOncePerMismatch)
{
    ScopedLogCapture log;
    const std::string mismatch =
        "SFA FPGA version mismatch: FPGA Version (FPGA EDS = 0x2000 different than FPGA topchip = 0x1000)";
    const struct
    {
        std::uint32_t version;
        bool fault;
        std::size_t logged;
    } steps[] = {{0x20000000, true, 1}, {0x20000000, true, 1}, {0x10090002, false, 1},
                 {0xF0000000, false, 1}, {0x20000000, true, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.version);
        SetVersion(step.version);
        m_adapter.UpdateFaults();
        EXPECT_EQ((m_adapter.GetFaults() & CSmartFeedbackAdapter::FAULT_VERSION) != 0, step.fault);
        EXPECT_EQ(log.Count(mismatch), step.logged);
    }
}

TEST_F(SmartFeedbackAdapterTest, StartUpRefusals)
{
    ScopedLogCapture log;
    const std::uint32_t enable_register = CFpgaExternalModuleMaster::ADAPTER_ENABLE;
    m_hw->GetGeneralPurposeFake().Write32(enable_register, 0);
    // Before the drive is operational nothing is touched.
    EXPECT_EQ(m_adapter.Initialize(), 1);
    EXPECT_EQ(m_hw->GetGeneralPurposeFake().Read32(enable_register), 0U);
    EXPECT_EQ(m_adapter.ClearFaults(), 1);

    SetDriveOperational(true);
    // Nor while a parameter load or save runs.
    NvParameters::SetNoLoadOrSaveRunning(false);
    EXPECT_EQ(m_adapter.Initialize(), 1);
    NvParameters::SetNoLoadOrSaveRunning(true);
    EXPECT_EQ(m_hw->GetGeneralPurposeFake().Read32(enable_register), 0U);
    EXPECT_EQ(m_adapter.Initialize(), 143);
    EXPECT_TRUE(log.Contains("Failed to initialize EMM communication, status=143"));
    EXPECT_TRUE(log.Contains("Failing initializing SFA, Downloading FPGA"));
    EXPECT_FALSE(log.Contains("Downloaded SFA FPGA version"));
    EXPECT_FALSE(m_adapter.IsInitialized());

    // An enabled axis refuses the download before anything is touched.
    m_adapter.SetPreDownloadCheck([] { return CmdStatus::AxisEnabled; });
    EXPECT_EQ(m_adapter.DownloadFpgaAndInitializeDevice(), 11);
    EXPECT_TRUE(m_link.writes.empty());
    EXPECT_FALSE(log.Contains("Sfa begin file access error"));
}

TEST_F(SmartFeedbackAdapterTest, FactoryDescriptionDefaultsAndGroups)
{
    double gain = 0;
    double phase = 0;
    EXPECT_EQ(m_adapter.GetResolverGain(gain), 0);
    EXPECT_EQ(m_adapter.GetResolverPhase(phase), 0);
    EXPECT_EQ(gain, 100.0);
    EXPECT_EQ(phase, 180.0);

    CParameterFileWriter writer;
    ASSERT_EQ(writer.WriteHeader(1), 0);
    ASSERT_EQ(Factory().WriteDescription(writer), 0);
    const std::uint8_t end = CParameterFileWriter::END_BYTE;
    ASSERT_EQ(writer.AppendBytes(&end, 1), 0);
    ASSERT_EQ(writer.AppendChecksum(), 0);
    SfaRecordCollector collector;
    CParameterFileReader::CCallback<SfaRecordCollector, std::uint16_t> callback(collector, &SfaRecordCollector::Record);
    ASSERT_EQ(CParameterFileReader().ParseBuffer(writer.GetData(), writer.GetSize(), callback), 0);
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> value;
    } expected[] = {{"DigitalIo.Count", {4}}, {"Feedback.Count", {1}}, {"EEO.Count", {1}},
                    {"DigitalIo.HwTypes", {7, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                    {"EEO.ConnectorId", {41}}, {"BoardType", {50}}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(collector.records[e.name], e.value);
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(collector.records["ModelNumber"].data()), "VRX7T-SFA-0000000");

    // Group names compare over their own length; an empty feedback group
    // leaves the resolver keywords and the diagnosis without data.
    const std::uint8_t two = 2;
    const std::uint8_t zero = 0;
    EXPECT_EQ(Factory().SetFromRecord("DigitalIoX.Count", ParamType::U8, 1, &two), 0);
    EXPECT_EQ(Factory().DigitalIo().GetCount(), 2U);
    EXPECT_EQ(Factory().SetFromRecord("Feedback.Count", ParamType::U8, 1, &zero), 0);
    EXPECT_EQ(m_adapter.GetResolverGain(gain), 2);
    EXPECT_EQ(m_adapter.GetResolverPhase(phase), 2);
    CStringCharBuf out(2048);
    EXPECT_EQ(m_adapter.PrintDiagnostics(out), 2);
}

TEST(CSfaFpgaFaultsTest, FeedbackRegisterBitsAndUnknownRemainders)
{
    auto hw = std::make_unique<CHwInterface>();
    CFpgaExternalModuleMaster emm(1, 0, hw->GetGeneralPurposeFake());
    CExternalModuleMaster master(emm);
    CSfaFpgaFaults decoder(master, hw->GetGeneralPurposeFake(), 1);
    ScopedLogCapture log;
    const struct
    {
        std::uint32_t value;
        std::uint32_t faults;
        std::size_t logged;
    } cases[] = {{0, 0, 0},
                 {0x1FFFF, 0x1FFFF, 0},
                 {0x20001, 0x400001, 1},
                 {0x20000, 0x400000, 1},  // the same remainder again
                 {0x40000, 0x400000, 2},
                 {0x1, 0x1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::uint32_t faults = 0;
        decoder.DecodeFeedbackFaults(c.value, faults);
        EXPECT_EQ(faults, c.faults);
        EXPECT_EQ(log.Count("Unrecognized FPGA Fbk, bits = 0x"), c.logged);
    }
}

TEST_F(SmartFeedbackAdapterTest, ImageWriterTakesTheAdapterFilesWhileTheLinkIsUp)
{
    CSfaImageWriter writer(m_adapter.GetFlash(), m_link);
    EXPECT_FALSE(writer.IsMyImage("FpgaSfaOperational"));
    m_link.up = true;
    EXPECT_TRUE(writer.IsMyImage("FpgaSfaOperational"));
    EXPECT_TRUE(writer.IsMyImage("ParamSfaFactory"));
    EXPECT_FALSE(writer.IsMyImage("FpgaPowerOperational"));
}

}  // namespace
