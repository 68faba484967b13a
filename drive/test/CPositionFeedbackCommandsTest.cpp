// A channel's FB#.* keywords in process: signal scaling, the Recordable
// decisions, unit texts, the Hall map, store-multiturn, fault numbers, the
// selection and the adapter monitors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFaultHandler.h"
#include "CFeedbackCfgGroup.h"
#include "CFpgaCyclicFake.h"
#include "CGantryControl.h"
#include "CPositionFeedback.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaFaults.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CNullPositionFeedback.h"
#include "CSfaFpgaFaults.h"
#include "CSmartFeedbackAdapter.h"
#include "ParameterFileTypes.h"
#include "SimulatedAdapterLink.h"
#include "CollectingReply.h"
#include "DriveOperational.h"
#include "Feedback/FeedbackType.h"
#include "ScriptedFpgaFeedback.h"

namespace {

constexpr std::uint16_t ID_SAFETYFILE = 403;
constexpr std::uint16_t ID_FAULTS = 381;
constexpr std::uint16_t ID_FAULT_FIRST = 382;
constexpr std::uint16_t ID_FAULT_ARRAY = 387;
constexpr std::uint16_t ID_SELECT = 360;
constexpr std::uint16_t ID_HALLSTATE = 361;
constexpr std::uint16_t ID_HALLMAP_U = 362;
constexpr std::uint16_t ID_RES = 367;
constexpr std::uint16_t ID_AMPLITUDE = 378;
constexpr std::uint16_t ID_COSINE = 379;
constexpr std::uint16_t ID_SINE = 380;
constexpr std::uint16_t ID_MECHTYPE = 397;
constexpr std::uint16_t ID_FBUSP = 377;
constexpr std::uint16_t ID_FBUSDIR = 424;
constexpr std::uint16_t ID_STORE_ENABLE = 413;
constexpr std::uint16_t ID_MONITOR1_SOURCE = 408;
constexpr std::uint16_t ID_MONITOR2_SOURCE = 409;
constexpr std::uint16_t ID_MONITOR1_DATA = 410;
constexpr std::uint16_t ID_MONITOR2_DATA = 411;

const std::vector<std::int16_t> kPositionFeedbackCommandsTypes{FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 10, 20, 30, 40, 45};

// An adapter that, once told so, comes up at once instead of through its
// link's start-up.
class ReadyTestAdapter : public CSmartFeedbackAdapter
{
public:
    using CSmartFeedbackAdapter::CSmartFeedbackAdapter;
    EStatus Initialize() override { return ready ? STATUS_SUCCESS : CSmartFeedbackAdapter::Initialize(); }
    bool ready = false;
};

// A smart feedback adapter over a link that answers from a table, whose FPGA
// description offers `monitors` monitors; `writes` are the monitor selector
// writes as (offset in the feedback module, value).
class MonitorTestAdapter
{
public:
    MonitorTestAdapter(std::uint16_t id, std::uint8_t monitors)
        : m_emm(id, 0, m_hw->GetGeneralPurposeFake()),
          m_link(m_emm),
          m_adapter(m_link, m_hw->GetGeneralPurposeFake(), m_hw->GetCyclic(), m_faults, 1)
    {
        m_link.up = true;
        (void)m_adapter.GetEdsParams().Fpga().SetFromRecord("MON#", ParamType::U8, 1, &monitors);
    }
    CSmartFeedbackAdapter* Get() { return &m_adapter; }
    // Up at once, with a feedback description that supports the types of
    // the mask (bit t - 100 for type t).
    void MakeReady(std::uint64_t supported)
    {
        m_adapter.ready = true;
        CFeedbackCfgGroup& group = m_adapter.GetEdsParams().Factory().Feedback();
        const std::uint8_t one = 1;
        ASSERT_EQ(group.SetFromRecord("Count", ParamType::U8, 1, &one), 0);
        CFeedbackCfgGroup::SetTypesSupported(group.GetRecord(0), supported);
    }
    // The link's writes of a register of the adapter's FPGA.
    std::size_t WritesOf(std::uint32_t address, std::uint32_t value) const
    {
        std::size_t count = 0;
        for (const auto& write : m_link.writes) {
            count += write == std::make_pair(address, value) ? 1U : 0U;
        }
        return count;
    }
    SimulatedAdapterLink& Link() { return m_link; }
    IFpgaModuleMaster& Emm() { return m_emm; }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Writes() const
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
        for (const auto& [address, value] : m_link.writes) {
            writes.emplace_back(address - CSmartFeedbackAdapter::FEEDBACK_WINDOW, value);
        }
        return writes;
    }

private:
    std::unique_ptr<CHwInterface> m_hw = std::make_unique<CHwInterface>();
    CFpgaFaults m_faults{*m_hw};
    CFpgaExternalModuleMaster m_emm;
    SimulatedAdapterLink m_link;
    ReadyTestAdapter m_adapter;
};

class PositionFeedbackCommandsTest : public ::testing::Test
{
protected:
    void Build(const std::vector<std::int16_t>& types, CSmartFeedbackAdapter* adapter = nullptr,
               CHwInterface* hw = nullptr)
    {
        CPositionFeedback::SHardware hardware;
        hardware.fpga = &m_fpga.Feedback();
        hardware.hw = hw;
        m_channel = std::make_unique<CPositionFeedback>(CId(1), 1, types, hardware);
        CPositionFeedback::SKeywordServices services;
        services.cyclic = &m_cyclic;
        services.gantry = &m_gantry;
        m_channel->SetKeywordServices(services);
        m_channel->SetSmartFeedbackAdapter(adapter);
        m_channel->GetUserParameters().SetUsedByEnabledAxis([this] { return m_enabled_axis; });
        m_list = std::make_unique<CCommandList>();
        m_channel->RegisterCommands(*m_list);
    }
    // A channel whose adapter type identified on the adapter, which gave it
    // its monitor count: its monitors are live. The link's writes of the
    // identification are forgotten.
    void BuildIdentifiedOnAdapter(MonitorTestAdapter& adapter, std::int16_t type)
    {
        adapter.MakeReady(std::uint64_t{1} << (type - 100));
        std::vector<std::int16_t> types = kPositionFeedbackCommandsTypes;
        types.push_back(type);
        Build(types, adapter.Get());
        ASSERT_EQ(m_channel->GetUserParameters().SetFeedbackType(type), 0);
        m_channel->Identify();
        ASSERT_EQ(m_channel->GetIdentifiedType(), type);
        adapter.Link().writes.clear();
    }
    void TearDown() override { SetDriveOperational(false); }

    CCommand* Keyword(std::uint16_t id) { return m_list->GetCommandInstance(id, 1); }
    std::int64_t Read(std::uint16_t id)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(Keyword(id)->GetValue(value), 0);
        return static_cast<std::int64_t>(value);
    }
    std::string Print(std::uint16_t id)
    {
        CollectingReply reply;
        EXPECT_EQ(Keyword(id)->PrintInfo(&reply), 0);
        return reply.Text();
    }

    ScriptedFpgaFeedback m_fpga;
    CFpgaCyclicFake m_cyclic;
    CGantryControl m_gantry;
    bool m_enabled_axis = false;
    std::unique_ptr<CPositionFeedback> m_channel;
    std::unique_ptr<CCommandList> m_list;
};

TEST_F(PositionFeedbackCommandsTest, SignalsScaleByTheIdentifiedType)
{
    Build(kPositionFeedbackCommandsTypes);
    struct Case
    {
        std::int16_t type;
        std::uint16_t id;
        std::uint32_t register_value;
        std::int64_t thousandths;
    };
    const Case cases[] = {
        {30, ID_AMPLITUDE, 10182, 1000},
        {30, ID_AMPLITUDE, 5091, 500},
        {40, ID_AMPLITUDE, 519, 1000},
        {30, ID_SINE, 0xFFFFC400U, -1000},        // -15360 in the low half
        {30, ID_COSINE, 0x3C000000U, 1000},       // 15360 in the high half
        {10, ID_SINE, 22764, 500},
        {40, ID_SINE, 783, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.register_value);
        m_channel->SetIdentifiedType(c.type);
        m_fpga.SetRegister(c.id == ID_AMPLITUDE ? 52 : 56, c.register_value);
        EXPECT_EQ(Read(c.id), c.thousandths);
    }
    m_fpga.FailRegisterRead(52, 34);
    std::uint64_t value = 7;
    EXPECT_EQ(Keyword(ID_AMPLITUDE)->GetValue(value), 34);
}

TEST_F(PositionFeedbackCommandsTest, RecordableFollowsTheSelectableTypesAtRegistration)
{
    Build({FEEDBACK_NO_ENCODER, 20});
    for (const std::uint16_t id : {ID_HALLSTATE, ID_AMPLITUDE, ID_COSINE, ID_SINE}) {
        EXPECT_TRUE(Keyword(id)->IsRecordable()) << id;
    }
    EXPECT_TRUE(Keyword(ID_HALLMAP_U)->IsRecordable());
    Build({FEEDBACK_NO_ENCODER, 36});
    for (const std::uint16_t id : {ID_HALLSTATE, ID_HALLMAP_U, ID_AMPLITUDE, ID_COSINE, ID_SINE}) {
        EXPECT_FALSE(Keyword(id)->IsRecordable()) << id;
    }
}

TEST_F(PositionFeedbackCommandsTest, ResolutionUnitsFollowTheMechanicalType)
{
    Build(kPositionFeedbackCommandsTypes);
    ASSERT_EQ(Keyword(ID_MECHTYPE)->SetValue(1), 0);
    Read(ID_RES);
    EXPECT_STREQ(Keyword(ID_RES)->GetUnits(), " [Enc Cnts/mm]");
    ASSERT_EQ(Keyword(ID_MECHTYPE)->SetValue(0), 0);
    Read(ID_RES);
    EXPECT_STREQ(Keyword(ID_RES)->GetUnits(), " [Enc Cnts/rev]");
}

// The fieldbus direction keywords are in use while the board's fieldbus kind
// (from its feature selection, asked at each query) is 4 or 5.
TEST_F(PositionFeedbackCommandsTest, FieldbusDirectionFollowsTheBoardsFieldbusKind)
{
    CHwInterface hw;
    Build(kPositionFeedbackCommandsTypes, nullptr, &hw);
    const struct
    {
        std::uint32_t features;
        bool in_use;
    } cases[] = {{4, true}, {0, false}, {64, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        ASSERT_EQ(hw.GetSystemInfo().GetControlFactoryParams().SetFromRecord(
                      "FeatureSelection", ParamType::U32, 4, reinterpret_cast<const std::uint8_t*>(&c.features)),
                  0);
        EXPECT_EQ(Keyword(ID_FBUSP)->IsInUse(), c.in_use);
        EXPECT_EQ(Keyword(ID_FBUSDIR)->IsInUse(), c.in_use);
    }
    // The channel goes before the hardware it refers to.
    m_list.reset();
    m_channel.reset();
}

TEST_F(PositionFeedbackCommandsTest, HallMapWithoutHallsIsKeptAndNotSent)
{
    Build(kPositionFeedbackCommandsTypes);
    m_fpga.SetRegister(112, 0x210);
    ASSERT_EQ(Keyword(ID_HALLMAP_U)->SetValue(5), 0);
    EXPECT_EQ(Read(ID_HALLMAP_U), 5);
    EXPECT_EQ(m_fpga.GetRegister(112), 0x210U);
    EXPECT_FALSE(Keyword(ID_HALLMAP_U)->IsInUse());
}

TEST_F(PositionFeedbackCommandsTest, StoreMultiturnSwitchOffClearsFaultsOnlyWhenAccepted)
{
    Build(kPositionFeedbackCommandsTypes);
    SetDriveOperational(true);
    ASSERT_EQ(Keyword(ID_STORE_ENABLE)->SetValue(1), 0);
    // A stored word that does not match raises the restore fault.
    (void)m_channel->RestoreMultiturn(0x500000000LL, 0x7, 0, 12);
    ASSERT_NE(m_channel->GetFaultBits() & CPositionFeedback::FAULT_MULTITURN_RESTORE, 0U);
    ASSERT_NE(m_channel->GetStoredMultiturn(), 0U);

    m_enabled_axis = true;
    EXPECT_EQ(Keyword(ID_STORE_ENABLE)->SetValue(0), 11);
    EXPECT_EQ(Read(ID_STORE_ENABLE), 1);
    EXPECT_NE(m_channel->GetFaultBits() & CPositionFeedback::FAULT_MULTITURN_RESTORE, 0U);
    EXPECT_NE(m_channel->GetStoredMultiturn(), 0U);

    m_enabled_axis = false;
    EXPECT_EQ(Keyword(ID_STORE_ENABLE)->SetValue(0), 0);
    EXPECT_EQ(m_channel->GetFaultBits() & CPositionFeedback::FAULT_MULTITURN_RESTORE, 0U);
    EXPECT_EQ(m_channel->GetStoredMultiturn(), 0U);
}

TEST_F(PositionFeedbackCommandsTest, FaultListNumbersAndTexts)
{
    Build(kPositionFeedbackCommandsTypes);
    EXPECT_EQ(Print(ID_FAULTS), "No faults");
    EXPECT_EQ(Read(ID_FAULT_FIRST), 0);

    CFaultHandler::FillFaultTextTable();
    ASSERT_EQ(m_channel->GetUserParameters().SetFeedbackType(45), 0);
    m_channel->SetConnectorActive(false);
    (void)m_channel->RestoreMultiturn(0x500000000LL, 0x7, 0, 12);
    EXPECT_EQ(Print(ID_FAULTS),
              "4115: Failed to set feedback type.\r\n4128: Failed to restore multiturn bits.\r\n");
    EXPECT_EQ(Read(ID_FAULT_FIRST), 4115);
    EXPECT_EQ(Read(ID_FAULT_FIRST + 1), 4128);
    EXPECT_EQ(Read(ID_FAULT_FIRST + 2), 0);
    std::uint64_t value = 0;
    EXPECT_EQ(Keyword(ID_FAULT_ARRAY)->GetValue(value, 1), 0);
    EXPECT_EQ(value, 4128U);
    EXPECT_EQ(Keyword(ID_FAULT_ARRAY)->GetValue(value, 5), 60);
}

// FB#.SAFETYFILE of a rotary EnDat 2.2 encoder with functional safety: the
// 256-byte safety block as a hexadecimal dump with two-digit offsets, in a
// reply whose numbers are decimal; the reply's format is kept.
TEST_F(PositionFeedbackCommandsTest, SafetyFileDumpsTheBlockInHexadecimal)
{
    std::vector<std::int16_t> types = kPositionFeedbackCommandsTypes;
    types.push_back(FEEDBACK_ENDAT_DIGITAL);
    Build(types);
    CollectingReply reply;
    EXPECT_EQ(Keyword(ID_SAFETYFILE)->PrintInfo(&reply), 2) << "no safety block yet";
    reply.Reset();

    // Parameter words 10 (rotary), 16 (1024 steps), 33 (EnDat 2.2 with
    // functional safety) and 43 (their checksum), as the areas hold them.
    const std::uint16_t words[][3] = {{0xA1, 14, 0xC000}, {0xA3, 4, 1024}, {0xA5, 5, 0x5}, {0xA5, 15, 0xC405},
                                      {0xBD, 2, 0x0002}, {0xBD, 63, 0x7788}, {0xA7, 2, 0x99AA}};
    for (const auto& word : words) {
        m_fpga.SetEndatWord(static_cast<std::uint8_t>(word[0]), static_cast<std::uint8_t>(word[1]), word[2]);
    }
    ASSERT_EQ(m_channel->GetUserParameters().SetFeedbackType(FEEDBACK_ENDAT_DIGITAL), 0);
    m_channel->Identify();
    ASSERT_EQ(m_channel->GetIdentifiedType(), FEEDBACK_ENDAT_DIGITAL);

    ASSERT_EQ(Keyword(ID_SAFETYFILE)->PrintInfo(&reply), 0);
    reply << std::uint32_t{255};
    EXPECT_EQ(reply.Text(),
              "00: 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "10: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "20: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "30: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "40: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "50: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "60: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "70: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 88 77\r\n"
              "80: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "90: 00 00 00 00 00 C0 00 00 00 00 00 00 00 00 00 00\r\n"
              "A0: 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "B0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "C0: 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "D0: 00 00 00 00 00 00 05 C4 00 00 00 00 AA 99 00 00\r\n"
              "E0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "F0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
              "255");
}

// A selection past the blocked check sends an active gantry back to wait for
// homing before the type is checked, so a refused type has done that too.
TEST_F(PositionFeedbackCommandsTest, SelectionRequiresGantryHomingBeforeCheckingTheType)
{
    Build(kPositionFeedbackCommandsTypes);
    SetDriveOperational(true);
    ASSERT_EQ(m_gantry.SetState(3), 0);
    m_gantry.SetBypass(1);
    m_enabled_axis = true;
    EXPECT_EQ(Keyword(ID_SELECT)->SetValue(1), 11);
    EXPECT_EQ(m_gantry.GetState(), 3);
    m_enabled_axis = false;

    EXPECT_EQ(Keyword(ID_SELECT)->SetValue(33), 3);
    EXPECT_EQ(m_gantry.GetState(), 1);
    EXPECT_EQ(m_gantry.GetBypass(), 0);
    EXPECT_EQ(Read(ID_SELECT), -1);

    ASSERT_EQ(m_gantry.SetState(3), 0);
    m_gantry.SetBypass(1);
    EXPECT_EQ(Keyword(ID_SELECT)->SetValue(1), 0);
    EXPECT_EQ(m_gantry.GetState(), 1);
    EXPECT_EQ(m_gantry.GetBypass(), 0);
    EXPECT_EQ(m_channel->GetIdentifiedType(), FEEDBACK_NO_ENCODER);

    m_enabled_axis = true;
    EXPECT_EQ(Keyword(ID_SELECT)->SetValue(45), 11);
    EXPECT_TRUE(Keyword(ID_SELECT)->IsBlocked(1));
    EXPECT_EQ(Read(ID_SELECT), 1);

    std::uint64_t value = 0;
    ASSERT_EQ(Keyword(ID_SELECT)->GetDefaultValue(value), 0);
    EXPECT_EQ(static_cast<std::int16_t>(value), -1);
    ASSERT_EQ(Keyword(ID_SELECT)->GetMaxValue(value), 0);
    EXPECT_EQ(static_cast<std::int16_t>(value), 45);
}

TEST_F(PositionFeedbackCommandsTest, MonitorsWriteTheirSelectorWhenLive)
{
    MonitorTestAdapter adapter(1, 2);
    BuildIdentifiedOnAdapter(adapter, 120);
    EXPECT_EQ(Keyword(ID_MONITOR1_SOURCE)->SetValue(3), 0);
    EXPECT_EQ(Keyword(ID_MONITOR2_SOURCE)->SetValue(4), 0);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{64, 3128}, {68, 3128}};
    EXPECT_EQ(adapter.Writes(), expected);

    // Monitor 1 with source 3 reads word 96, monitor 2 with source 4 word 99.
    m_cyclic.SimWriteS16(96, 15360);
    m_cyclic.SimWriteS16(99, -15360);
    EXPECT_EQ(Read(ID_MONITOR1_DATA), 1000);
    EXPECT_EQ(Read(ID_MONITOR2_DATA), -1000);
}

TEST_F(PositionFeedbackCommandsTest, MonitorsBeyondTheCountOnlyStore)
{
    MonitorTestAdapter adapter(1, 1);
    BuildIdentifiedOnAdapter(adapter, 120);
    EXPECT_EQ(Keyword(ID_MONITOR2_SOURCE)->SetValue(4), 0);
    EXPECT_TRUE(adapter.Writes().empty());
    EXPECT_EQ(Read(ID_MONITOR2_SOURCE), 4);
    EXPECT_EQ(Read(ID_MONITOR2_DATA), 0);
}

TEST_F(PositionFeedbackCommandsTest, MonitorWordsOfTheAdapter)
{
    MonitorTestAdapter adapter(1, 2);
    BuildIdentifiedOnAdapter(adapter, 120);
    ASSERT_EQ(Keyword(ID_MONITOR1_SOURCE)->SetValue(4), 0);
    ASSERT_EQ(Keyword(ID_MONITOR2_SOURCE)->SetValue(3), 0);
    m_cyclic.SimWriteS16(97, 7680);
    m_cyclic.SimWriteS16(98, -7680);
    EXPECT_EQ(Read(ID_MONITOR1_DATA), 500);
    EXPECT_EQ(Read(ID_MONITOR2_DATA), -500);
}

TEST_F(PositionFeedbackCommandsTest, MonitorSourceThatDoesNotFitIsStoredNotWritten)
{
    MonitorTestAdapter adapter(2, 2);
    BuildIdentifiedOnAdapter(adapter, 110);
    EXPECT_EQ(Keyword(ID_MONITOR2_SOURCE)->SetValue(2), 0);
    EXPECT_TRUE(adapter.Writes().empty());
    EXPECT_EQ(Read(ID_MONITOR2_SOURCE), 2);
    EXPECT_EQ(Read(ID_MONITOR2_DATA), 0);
    EXPECT_FALSE(Keyword(ID_MONITOR2_DATA)->IsInUse());
    EXPECT_EQ(Keyword(ID_MONITOR1_SOURCE)->SetValue(5), 4);
}

// The monitor count is the channel's: set up with the adapter's interface,
// 0 again once the channel lets the adapter go. A released adapter's
// monitors are not live: a source is only stored and the data reads 0.
TEST_F(PositionFeedbackCommandsTest, MonitorsOfAReleasedAdapterAreNotLive)
{
    MonitorTestAdapter adapter(1, 2);
    BuildIdentifiedOnAdapter(adapter, 120);
    ASSERT_TRUE(Keyword(ID_MONITOR1_SOURCE)->IsInUse());
    ASSERT_EQ(m_channel->AcquireSfa(), 0);
    m_channel->ReleaseSfa();
    adapter.Link().writes.clear();

    EXPECT_EQ(Keyword(ID_MONITOR1_SOURCE)->SetValue(3), 0);
    EXPECT_TRUE(adapter.Writes().empty());
    EXPECT_EQ(Read(ID_MONITOR1_SOURCE), 3);
    EXPECT_FALSE(Keyword(ID_MONITOR1_SOURCE)->IsInUse());
    EXPECT_FALSE(Keyword(ID_MONITOR1_DATA)->IsInUse());
    m_cyclic.SimWriteS16(96, 15360);
    EXPECT_EQ(Read(ID_MONITOR1_DATA), 0);
}

// While the adapter serves the channel, the analog signals and the Hall state
// are read from the adapter's feedback module, not from the channel's own;
// the adapter's resolver (140) scales like every encoder but the drive's own
// resolver.
TEST_F(PositionFeedbackCommandsTest, SignalsAndHallStateComeFromTheActiveInterface)
{
    MonitorTestAdapter adapter(1, 0);
    BuildIdentifiedOnAdapter(adapter, 140);
    m_fpga.SetRegister(52, 5091);
    m_fpga.SetRegister(56, 0x1E001E00U);
    m_fpga.SetRegister(76, 3);
    const struct
    {
        std::uint16_t id;
        std::uint32_t offset;
        std::uint32_t adapter_value;
        std::int64_t expected;
    } cases[] = {
        {ID_AMPLITUDE, 52, 10182, 1000},
        {ID_SINE, 56, 0x3C00C400U, -1000},  // -15360 in the low half
        {ID_COSINE, 56, 0x3C00C400U, 1000},  // 15360 in the high half
        {ID_HALLSTATE, 76, 5, 5},            // raw: the adapter maps its Halls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        adapter.Link().registers[CSmartFeedbackAdapter::FEEDBACK_WINDOW + c.offset] = c.adapter_value;
        EXPECT_EQ(Read(c.id), c.expected);
    }
}

// While a channel has selected the adapter's interface it reports the
// adapter's folded fault word; an adapter that does not come up leaves the
// channel on its own interface. The adapter is let go (its link stops
// running) when the last channel user releases it and when the channel falls
// back to no device without an adapter type selected, but not while an
// adapter type is selected.
TEST_F(PositionFeedbackCommandsTest, AdapterInterfaceFaultsAndRelease)
{
    MonitorTestAdapter adapter(1, 2);
    Build({FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 10, 120}, adapter.Get());
    adapter.Link().registers[CSfaFpgaFaults::WINDOW_OFFSET + CSfaFpgaFaults::REG_GLOBAL_SOFT_FAULTS] = 1;
    adapter.Get()->UpdateFaults();
    constexpr std::uint32_t under_voltage = CSmartFeedbackAdapter::FAULT_UNDER_VOLTAGE;
    ASSERT_EQ(adapter.Get()->GetFaults(), under_voltage);
    EXPECT_EQ(m_channel->GetFaultBits() & under_voltage, 0U);

    // The adapter refuses to come up before the drive runs: the user still
    // holds it, but the channel reads its own interface.
    adapter.Emm().SetRunEnable(true);
    EXPECT_EQ(m_channel->AcquireSfa(), 1);
    EXPECT_EQ(m_channel->GetFaultBits() & under_voltage, 0U);
    EXPECT_EQ(m_channel->GetSfaCyclicRecord(), nullptr);
    EXPECT_TRUE(adapter.Emm().IsRunEnabled());
    m_channel->ReleaseSfa();
    EXPECT_FALSE(adapter.Emm().IsRunEnabled());

    // An adapter type selected: the failed identification keeps the adapter,
    // on the channel's own interface.
    adapter.Emm().SetRunEnable(true);
    ASSERT_EQ(m_channel->GetUserParameters().SetFeedbackType(120), 0);
    m_channel->Identify();
    EXPECT_EQ(m_channel->GetIdentifiedType(), 0);
    EXPECT_TRUE(adapter.Emm().IsRunEnabled());
    EXPECT_EQ(m_channel->GetSfaCyclicRecord(), nullptr);

    // An adapter that comes up serves the user through its interface.
    adapter.MakeReady(std::uint64_t{1} << (120 - 100));
    EXPECT_EQ(m_channel->AcquireSfa(), 0);
    EXPECT_EQ(m_channel->GetFaultBits() & under_voltage, under_voltage);
    EXPECT_EQ(m_channel->GetSfaCyclicRecord(), adapter.Get()->GetFeedbackResources().record);
    m_channel->ReleaseSfa();
    // No Encoder: the channel's own interface again, the adapter let go.
    ASSERT_EQ(m_channel->GetUserParameters().SetFeedbackType(FEEDBACK_NO_ENCODER), 0);
    m_channel->Identify();
    EXPECT_EQ(m_channel->GetFaultBits() & under_voltage, 0U);
    EXPECT_FALSE(adapter.Emm().IsRunEnabled());
    EXPECT_EQ(m_channel->GetSfaCyclicRecord(), nullptr);
}

// An adapter type that identifies on the adapter: the channel's own module
// is marked as handing its feedback to the adapter (with the adapter's old
// firmware noted), the adapter's soft faults are cleared while it serves the
// selected type, the monitors take their stored sources again and the Hall
// map is left to the adapter.
TEST_F(PositionFeedbackCommandsTest, AdapterTypeIdentifiesWithItsMonitorsAndSoftFaultClears)
{
    MonitorTestAdapter adapter(1, 2);
    adapter.MakeReady(std::uint64_t{1} << (110 - 100));
    Build({FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 10, 110}, adapter.Get());
    constexpr std::uint32_t soft_faults = CSfaFpgaFaults::WINDOW_OFFSET + CSfaFpgaFaults::REG_GLOBAL_SOFT_FAULTS;
    ASSERT_EQ(Keyword(ID_MONITOR1_SOURCE)->SetValue(1), 0);
    EXPECT_TRUE(adapter.Writes().empty());
    m_channel->ClearHardwareFaults();
    EXPECT_EQ(adapter.WritesOf(soft_faults, 0xFFFFFFFFU), 0U);
    EXPECT_FALSE(m_fpga.Feedback().IsAdapterAttached());

    ASSERT_EQ(m_channel->GetUserParameters().SetFeedbackType(110), 0);
    m_channel->Identify();
    ASSERT_EQ(m_channel->GetIdentifiedType(), 110);
    EXPECT_TRUE(m_fpga.Feedback().IsAdapterAttached());
    EXPECT_TRUE(m_fpga.Feedback().IsOldAdapterVersion());
    EXPECT_EQ(adapter.WritesOf(CSmartFeedbackAdapter::FEEDBACK_WINDOW + 64, 3148), 1U);
    // The adapter maps its Halls: the channel's own Hall map stays unwritten.
    EXPECT_TRUE(m_channel->IsHallMapApplied());
    EXPECT_EQ(m_fpga.GetRegister(CFpgaFeedback::REG_HALL_MAP), 0U);
    const std::size_t clears = adapter.WritesOf(soft_faults, 0xFFFFFFFFU);
    EXPECT_GE(clears, 1U);
    m_channel->ClearHardwareFaults();
    EXPECT_EQ(adapter.WritesOf(soft_faults, 0xFFFFFFFFU), clears + 1);
}

// The drive's own feedback interface serves the selected type unless an
// adapter is fitted and the selected type is one of the adapter's; a
// channel without hardware always answers that its own interface serves.
TEST_F(PositionFeedbackCommandsTest, DriveInterfaceIsSelectedUnlessTheAdapterServesTheType)
{
    const struct
    {
        const char* what;
        bool adapter_fitted;
        std::int16_t selected;
        bool drive_interface;
    } cases[] = {
        {"no adapter, adapter type", false, 120, true},
        {"adapter, type of the drive's interface", true, 10, true},
        {"adapter, No Encoder", true, FEEDBACK_NO_ENCODER, true},
        {"adapter, first adapter type", true, 100, false},
        {"adapter, adapter type", true, 120, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorTestAdapter adapter(1, 0);
        Build({FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 10, 100, 120}, c.adapter_fitted ? adapter.Get() : nullptr);
        ASSERT_EQ(m_channel->GetUserParameters().SetFeedbackType(c.selected), 0);
        const IPositionFeedback& feedback = *m_channel;
        EXPECT_EQ(feedback.IsDriveInterfaceSelected(), c.drive_interface);
    }
    CNullPositionFeedback placeholder(3);
    EXPECT_TRUE(static_cast<const IPositionFeedback&>(placeholder).IsDriveInterfaceSelected());
}

// Without a reading of the device the channel's motor temperature comes from
// the sensor its description ties it to: a sensor on the adapter counts only
// while the adapter is in use for the channel and is not valid while the
// adapter is not up; circuits 2, 6 and 7 give the drive's own motor
// temperature input (X23) and its valid flag; other channels report 0 and
// leave the valid flag.
TEST_F(PositionFeedbackCommandsTest, MotorTemperatureFromTheSensorOfTheDescription)
{
    const struct
    {
        std::uint8_t circuit;
        bool adapter_fitted;
        bool adapter_held;
        bool valid_after;
    } cases[] = {
        {1, true, true, false},   // the adapter's sensor, adapter not initialised
        {1, true, false, true},   // the adapter neither serves nor is held
        {1, false, false, true},  // no adapter fitted
        {3, true, true, true},    // a circuit without a temperature sensor
    };
    // The drive-level input's reading for circuits 2, 6 and 7, whatever the
    // adapter does.
    const struct
    {
        std::uint8_t circuit;
        std::uint32_t ohms;
        std::uint8_t valid_flag;
        std::int32_t value_after;
        bool valid_after;
    } drive_level[] = {
        {2, 0, 1, 0, true},
        {6, 1234, 0, 1234, false},
        {7, 0xFFFFFFFFU, 1, -1, true},
        {4, 1234, 1, 0, true},  // no sensor: nothing but the zero
    };
    for (const auto& c : drive_level) {
        SCOPED_TRACE(testing::Message() << "circuit " << int{c.circuit});
        MonitorTestAdapter adapter(1, 0);
        CHwInterface hw;
        hw.GetSystemInfo().GetControlFactoryParams().Feedback().GetRecord(0).CircuitType = c.circuit;
        hw.m_x23_resistance = c.ohms;
        hw.m_x23_resistance_valid = c.valid_flag;
        CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 120},
                                  CPositionFeedback::SHardware{&m_fpga.Feedback(), &hw});
        channel.SetSmartFeedbackAdapter(adapter.Get());
        std::int32_t value = 5;
        bool valid = true;
        bool supported = false;
        channel.GetMotorTemperature(value, valid, supported);
        EXPECT_EQ(value, c.value_after);
        EXPECT_EQ(valid, c.valid_after);
        EXPECT_FALSE(supported);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "circuit " << int{c.circuit} << ", fitted " << c.adapter_fitted
                                        << ", held " << c.adapter_held);
        MonitorTestAdapter adapter(1, 0);
        CHwInterface hw;
        hw.GetSystemInfo().GetControlFactoryParams().Feedback().GetRecord(0).CircuitType = c.circuit;
        CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 120},
                                  CPositionFeedback::SHardware{&m_fpga.Feedback(), &hw});
        channel.SetSmartFeedbackAdapter(c.adapter_fitted ? adapter.Get() : nullptr);
        if (c.adapter_held) {
            (void)channel.AcquireSfa();
        }
        std::int32_t value = 5;
        bool valid = true;
        bool supported = false;
        channel.GetMotorTemperature(value, valid, supported);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(valid, c.valid_after);
        EXPECT_FALSE(supported);
    }
}

}  // namespace
