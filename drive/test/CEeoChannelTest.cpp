// An emulated-encoder channel of the control board (engine 1 on connector
// 23 with a Z output) on a drive with two axes: the engine's registers, the
// PIN/POUT conflict, the source list and the connector's mode keywords.
#include <gtest/gtest.h>

#include "AxisTestBench.h"
#include "CCommand.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CReadWriteCommand.h"
#include "CCommandLimits.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaFaults.h"
#include "CDebugVariable.h"
#include "DebugVariableCheck.h"
#include "CSmartFeedbackAdapter.h"
#include "EEO/CChannel.h"
#include "Log.h"
#include "ScopedLogCapture.h"
#include "SimulatedAdapterLink.h"

namespace {

constexpr std::uint32_t kEngine = 0x2000;

class EeoChannelTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        EEO::PositionSources()[1] = &m_position;
        SEeoConfig item;
        item.Id = CId(1);
        item.ConnectorId = 23;
        item.AId = 3;
        item.BId = 4;
        item.ZId = 5;
        m_channel = std::make_unique<EEO::CChannel>(item, m_hw.GetGeneralPurposeFake(), m_manager, m_feedbacks,
                                                    m_hw.GetSystemInfo().GetControlFactoryParams().Feedback());
    }
    void TearDown() override { m_channel.reset(); }
    std::uint32_t Register(std::uint32_t offset) { return m_hw.GetGeneralPurposeFake().SimRead32(kEngine + offset); }

    std::int64_t m_position = 0x100000005LL;
    std::unique_ptr<EEO::CChannel> m_channel;
};

TEST_F(EeoChannelTest, PulseWidthCodesAndControlWords)
{
    struct Case
    {
        double width;
        std::uint32_t code;
    };
    for (const Case& c : {Case{4.08, 100}, Case{1.0, 23}, Case{0.08, 0}, Case{2621.4, 65533}, Case{0.12, 0}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(EEO::CChannel::PulseWidthCode(c.width), c.code);
    }
    EXPECT_EQ(EEO::CChannel::ControlWord(1, 1, 1), 0x75U);
    EXPECT_EQ(EEO::CChannel::ControlWord(0, 0, 0), 0x41U);
}

TEST_F(EeoChannelTest, ConfigureProgramsTheEngine)
{
    EXPECT_EQ(m_channel->Configure(true), CmdStatus::EeoSourceNotSupported);
    EXPECT_EQ(m_channel->SetSource(7), CmdStatus::UnknownFault);
    ASSERT_EQ(m_channel->SetSource(1), 0);
    m_channel->SetPin(3);
    m_channel->SetPout(2);
    m_channel->SetMode(1);
    m_channel->SetZMode(1);
    m_channel->SetZPosition(0x700000009LL);
    ASSERT_EQ(m_channel->Configure(true), 0);
    EXPECT_TRUE(m_channel->IsEnabled());
    EXPECT_EQ(Register(0x04), 1024U);
    EXPECT_EQ(Register(0x08), 100U);
    EXPECT_EQ(Register(0x10), 9U);
    EXPECT_EQ(Register(0x14), 7U);
    EXPECT_EQ(Register(0x18), 5U);
    EXPECT_EQ(Register(0x1C), 1U);
    EXPECT_EQ(Register(0x00), 0x65U);
    EXPECT_EQ(m_channel->GetScaledSourceValue(), 0x100000005LL * 3 / 2);
    ASSERT_EQ(m_channel->Configure(false), 0);
    EXPECT_EQ(Register(0x00), 0x25U);
    EXPECT_FALSE(m_channel->IsEnabled());
}

TEST_F(EeoChannelTest, KeywordsConflictsAndConnectorModes)
{
    // The connector's mode keywords, as the connector registers them.
    std::uint8_t mode = 0;
    std::uint8_t loopback = 0;
    for (auto [id, name, cell] : {std::tuple{1217, "X23.MODE", &mode}, std::tuple{1218, "X23.EEOLOOPBACK", &loopback}}) {
        m_list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
            static_cast<std::uint16_t>(id), name, 1, 0, 0, 0, 1, false,
            std::make_shared<CGetCmdDataDirect<std::uint8_t>>(cell), std::make_shared<CSetCmdDataDirect<std::uint8_t>>(cell),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 11)));
    }
    m_channel->RegisterCommands(m_list);
    EXPECT_TRUE(m_list.FindCommand("EEO1.ZP").HasValue());

    CCommand& pin = *m_list.FindCommand("EEO1.PIN").Value();
    ASSERT_EQ(pin.SetValue(32), 0);
    EXPECT_FALSE(pin.HasConfigConflict());
    ASSERT_EQ(pin.SetValue(33), 0);
    EXPECT_TRUE(pin.HasConfigConflict());
    const CConfigConflictReasons reasons = pin.GetConfigConflictReasons();
    ASSERT_EQ(reasons.size(), 1U);
    EXPECT_EQ(reasons[0].name, "EEO1.POUT");
    EXPECT_EQ(reasons[0].template_index, 15);
    EXPECT_TRUE(m_list.FindCommand("EEO1.POUT").Value()->HasConfigConflict());

    // A source while the connector is not in encoder mode: a conflict, the
    // engine stays off; the connector's mode then enables it.
    CCommand& source = *m_list.FindCommand("EEO1.SOURCE").Value();
    EXPECT_EQ(source.SetValue(2), CmdStatus::OutOfDataRange);
    ASSERT_EQ(source.SetValue(1), 0);
    EXPECT_TRUE(source.HasConfigConflict());
    EXPECT_EQ(source.GetConfigConflictReasons().at(0).name, "X23.MODE");
    ASSERT_EQ(m_list.FindCommand("X23.MODE").Value()->SetValue(1), 0);
    EXPECT_TRUE(m_channel->IsConnectorEnabled());
    EXPECT_FALSE(source.HasConfigConflict());
    ASSERT_EQ(m_list.FindCommand("X23.EEOLOOPBACK").Value()->SetValue(0), 0);
    EXPECT_FALSE(m_channel->IsConnectorEnabled());
}

TEST_F(EeoChannelTest, MissingConnectorKeywordsKeepTheChannelDisabled)
{
    SEeoConfig item;
    item.Id = CId(2);
    item.ConnectorId = 22;
    EEO::CChannel channel(item, m_hw.GetGeneralPurposeFake(), m_manager, m_feedbacks,
                          m_hw.GetSystemInfo().GetControlFactoryParams().Feedback());
    channel.RegisterCommands(m_list);
    EXPECT_TRUE(m_log.Contains("EEO2: connector keyword X22.MODE missing"));
    EXPECT_FALSE(m_list.FindCommand("EEO2.ZMODE").HasValue());
    EXPECT_FALSE(channel.IsConnectorEnabled());
}

// The control board's engines publish their state and their slot in the
// FPGA's cyclic encoder-output data (8 and 10) as debug variables; engine 1
// under "EEO", engine 2 under "EEO2".
TEST_F(EeoChannelTest, ControlBoardEnginesPublishTheirCyclicSlots)
{
    CDebugVariable::Reset();
    CDebugVariable::EnableRegistration();
    struct Case
    {
        std::uint8_t id;
        const char* class_name;
        std::uint64_t index;
    };
    for (const Case& c : {Case{1, "EEO", 8}, Case{2, "EEO2", 10}}) {
        SCOPED_TRACE(c.class_name);
        SEeoConfig item;
        item.Id = CId(c.id);
        item.ConnectorId = 22;
        EEO::CChannel channel(item, m_hw.GetGeneralPurposeFake(), m_manager, m_feedbacks,
                              m_hw.GetSystemInfo().GetControlFactoryParams().Feedback());
        EXPECT_EQ(RegisteredDebugValue(c.class_name, "m_cyclic_eeo_index", CDebugVariable::TYPE_U32), c.index);
        EXPECT_EQ(RegisteredDebugValue(c.class_name, "enabled", CDebugVariable::TYPE_U8), 0U);
        EXPECT_EQ(RegisteredDebugValue(c.class_name, "connector_enabled", CDebugVariable::TYPE_U8), 0U);
        EXPECT_EQ(RegisteredDebugValue(c.class_name, "scaled_source_value", CDebugVariable::TYPE_S64), 0U);
    }
    CDebugVariable::Reset();
}

// Engine 3 lies on the first smart feedback adapter: configuring it brings
// the adapter up first, disabling it shuts the adapter down.
TEST_F(EeoChannelTest, AdapterEngineBringsItsAdapterUpAndDown)
{
    ScopedLogCapture log;
    CFpgaFaults faults(m_hw);
    CFpgaExternalModuleMaster emm(1, 0, m_hw.GetGeneralPurposeFake());
    SimulatedAdapterLink link(emm);
    CSmartFeedbackAdapter adapter(link, m_hw.GetGeneralPurposeFake(), m_hw.GetCyclic(), faults, 1);
    SEeoConfig item;
    item.Id = CId(3);
    item.ConnectorId = 41;
    item.AId = 1;
    item.BId = 2;
    item.ZId = 3;
    EEO::CChannel channel(item, m_hw.GetGeneralPurposeFake(), m_manager, m_feedbacks,
                          m_hw.GetSystemInfo().GetControlFactoryParams().Feedback(), &adapter);
    EXPECT_EQ(channel.GetAdapter(), &adapter);
    ASSERT_EQ(channel.SetSource(1), 0);
    link.up = true;

    // The adapter refuses before the drive is operational: nothing is programmed.
    EXPECT_EQ(channel.Configure(true), 1);
    EXPECT_TRUE(log.Contains("Failed initializing SFA 1"));
    EXPECT_FALSE(channel.IsEnabled());
    EXPECT_TRUE(link.writes.empty());

    // The engine's control register is the adapter's register 0x1800.
    link.registers[0x1800] = 0x65;
    EXPECT_EQ(channel.Configure(false), 0);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> disabled{{0x1800, 0x25}};
    EXPECT_EQ(link.writes, disabled);
    EXPECT_TRUE(log.Contains("SFA ShutDown"));
}

}  // namespace
