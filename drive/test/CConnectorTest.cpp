// The feedback connectors on a simulated digital-I/O block: connector 23
// with DIOs 3-6 and FB3, connector 22 with DIOs 1-2 and FB5, the pin
// registers each mode writes, the mode and loopback keywords, and the
// descriptions a connector cannot be set up from.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "CCommand.h"
#include "CCommandHandler.h"
#include "CDigitalIo.h"
#include "CDigitalIoCfgGroup.h"
#include "CDigitalIoManager.h"
#include "CEEOCfgGroup.h"
#include "CFeedbackManager.h"
#include "CFpgaControlModule.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaDigitalIO.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaGeneralPurpose_offline.h"
#include "CLegacyFeedbackConnector.h"
#include "CPositionFeedback.h"
#include "CX22Connector.h"
#include "CX41Connector.h"
#include "FakeAxis.h"
#include "ScopedLogCapture.h"

namespace {

constexpr std::uint32_t kRegisters = 0x1500;  // block at 0x1400, bit 0 at 0x100
constexpr std::uint32_t kSourceField = 0x1F0000;
const std::vector<std::int16_t> kConnectorTypes{-1, 1, 10, 40, 45, 110};

SEeoConfig EeoItem(std::uint8_t id, std::uint8_t connector, std::uint8_t a, std::uint8_t b, std::uint8_t z)
{
    SEeoConfig item;
    item.Id = CId(id);
    item.ConnectorId = connector;
    item.AId = a;
    item.BId = b;
    item.ZId = z;
    return item;
}

// The digital-I/O window, noting the last source that the block's pin
// selector wrote to each pin's register.
class PinSelectWindow : public CFpgaControlModule
{
public:
    using CFpgaControlModule::CFpgaControlModule;
    EStatus ModifyBits32(std::uint32_t offset, std::uint32_t mask, std::uint32_t value) override
    {
        if (mask == CFpgaDigitalIO::SOURCE_FIELD) {
            selected[static_cast<std::uint8_t>((offset - CFpgaDigitalIO::CONFIG_REGISTER_START) / 4u + 1u)] =
                value >> CFpgaDigitalIO::SOURCE_SHIFT;
        }
        return CFpgaControlModule::ModifyBits32(offset, mask, value);
    }
    // DIO number (bit + 1 in this block) to source.
    std::map<std::uint8_t, std::uint32_t> selected;
};

struct WriteCounter
{
    int count = 0;
    void OnWrite(CFpgaGeneralPurposeFake::WriteNotification /*write*/) { ++count; }
};

class ConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // DIOs 1-2 on X22, 3-6 on X23 (bit = number - 1), every termination allowed.
        const std::uint8_t count = 6;
        ASSERT_EQ(m_group.SetFromRecord("Count", 6, 1, &count), 0);
        for (std::uint8_t i = 0; i < count; ++i) {
            SDigitalIoConfig& record = m_group.GetRecord(i);
            record.Id = static_cast<std::uint8_t>(i + 1);
            record.Type = SDigitalIoConfig::TYPE_BIDIRECTIONAL;
            record.BitOffset = i;
            record.Cfg = 0x20;
            record.HwTypes = 3;
            record.ConnectorId = i < 2 ? 22 : 23;
        }
        // The offline FPGA's own observer first: the firmware reads back what
        // it wrote.
        ASSERT_TRUE(m_gp.Attach(m_bank, &vrx_offline::CFpgaGeneralPurpose::OnWrite));
        ASSERT_EQ(m_dios.CreateDigitalIos(m_group), 0);
        ASSERT_TRUE(m_gp.Attach(m_writes, &WriteCounter::OnWrite));
        m_feedbacks.RegisterFeedback(m_fb3);
        m_feedbacks.RegisterFeedback(m_fb5);
    }
    std::uint32_t Register(std::uint8_t dio) { return m_gp.SimRead32(kRegisters + 4u * (dio - 1u)); }
    CCommand& Keyword(const char* name) { return *m_list.FindCommand(name).Value(); }

    ScopedLogCapture m_log;
    WriteCounter m_writes;
    vrx_offline::CFpgaGeneralPurpose m_bank;
    CFpgaGeneralPurposeFake& m_gp = m_bank.Fake();
    CFpgaCyclicFake m_cyclic;
    PinSelectWindow m_window{m_gp, 0, 0x1400};
    CFpgaDigitalIO m_fpga{m_window, m_cyclic};
    CDigitalIoManager m_dios{m_fpga, CDigitalIoManager::NO_ENABLE_BIT, 0};
    CDigitalIoCfgGroup m_group;
    CPositionFeedback m_fb3{CId(3), 23, kConnectorTypes};
    CPositionFeedback m_fb5{CId(5), 22, kConnectorTypes};
    CFeedbackManager m_feedbacks;
    CEEOCfgGroup m_connector_list{{EeoItem(1, 23, 3, 4, 5)}};
    CCommandHandler m_list;
};

TEST_F(ConnectorTest, X23ModesWriteThePinRegisters)
{
    CLegacyFeedbackConnector x23(m_feedbacks, m_dios, 23, m_connector_list);
    ASSERT_EQ(x23.Initialize(), 0);
    ASSERT_EQ(x23.GetDios().size(), 4U);
    EXPECT_EQ(x23.GetFeedback(), &m_fb3);
    EXPECT_EQ(x23.GetVariantOffset(), 0);
    EXPECT_EQ(x23.GetPinTable(), (std::map<std::uint16_t, std::uint32_t>{{3, 6}, {4, 8}, {5, 10}}));
    x23.RegisterCommands(m_list);

    // Encoder output: A, B and Z codes, routed through the pin selector,
    // outputs; DIO 6 has no code.
    m_window.selected.clear();
    ASSERT_EQ(Keyword("X23.MODE").SetValue(1), 0);
    EXPECT_EQ(x23.GetMode(), 1);
    EXPECT_FALSE(m_fb3.IsConnectorActive());
    for (auto [dio, code] : {std::pair{3, 6U}, std::pair{4, 8U}, std::pair{5, 10U}, std::pair{6, 0U}}) {
        SCOPED_TRACE(dio);
        EXPECT_EQ((Register(static_cast<std::uint8_t>(dio)) & kSourceField) >> 16, code);
        EXPECT_NE(Register(static_cast<std::uint8_t>(dio)) & CConnector::BIT_OUTPUT, 0U);
        EXPECT_EQ(m_window.selected[static_cast<std::uint8_t>(dio)], code);
    }
    EXPECT_EQ(m_window.selected.size(), 4U);
    EXPECT_EQ(Keyword("X23.EEOLOOPBACK").SetValue(1), 1);

    // The current mode again: no register write.
    const int writes = m_writes.count;
    EXPECT_EQ(Keyword("X23.MODE").SetValue(1), 0);
    EXPECT_EQ(m_writes.count, writes);

    // Digital I/O: every part owned, no FPGA source.
    ASSERT_EQ(Keyword("X23.MODE").SetValue(2), 0);
    for (std::uint8_t dio = 3; dio <= 6; ++dio) {
        EXPECT_TRUE(m_dios.FindDio(dio)->OwnsWholeRegister());
        EXPECT_TRUE(m_dios.FindDio(dio)->IsConnectorInGpioMode());
        EXPECT_EQ(Register(dio) & kSourceField, 0U);
    }

    // Back to the feedback, then the loopback on and off.
    ASSERT_EQ(Keyword("X23.MODE").SetValue(0), 0);
    EXPECT_TRUE(m_fb3.IsConnectorActive());
    EXPECT_FALSE(m_dios.FindDio(3)->OwnsWholeRegister());
    EXPECT_EQ(Keyword("X23.EEOLOOPBACK").SetValue(0), 1);
    ASSERT_EQ(Keyword("X23.EEOLOOPBACK").SetValue(1), 0);
    EXPECT_NE(Register(4) & CConnector::BIT_LOOPBACK, 0U);
    EXPECT_EQ((Register(4) & kSourceField) >> 16, 8U);
    ASSERT_EQ(Keyword("X23.EEOLOOPBACK").SetValue(0), 0);
    EXPECT_EQ(Register(4) & CConnector::BIT_LOOPBACK, 0U);
}

TEST_F(ConnectorTest, ModeChangeRefusedWhileTheFeedbackDrivesAnEnabledAxis)
{
    FakeAxis axis(1);
    m_feedbacks.RegisterAxis(axis);
    ASSERT_EQ(m_feedbacks.ConnectPLFeedback(3, 1), 0);
    CLegacyFeedbackConnector x23(m_feedbacks, m_dios, 23, m_connector_list);
    ASSERT_EQ(x23.Initialize(), 0);
    x23.RegisterCommands(m_list);
    axis.enabled = true;
    const int writes = m_writes.count;
    EXPECT_EQ(Keyword("X23.MODE").SetValue(1), CmdStatus::AxisEnabled);
    EXPECT_EQ(x23.GetMode(), CConnector::MODE_FEEDBACK);
    EXPECT_EQ(m_writes.count, writes);
    axis.enabled = false;
    EXPECT_EQ(Keyword("X23.MODE").SetValue(1), 0);
}

TEST_F(ConnectorTest, X23FeedbackModeFollowsTheSelectedType)
{
    CLegacyFeedbackConnector x23(m_feedbacks, m_dios, 23, m_connector_list);
    ASSERT_EQ(x23.Initialize(), 0);
    // An encoder type outside the listed groups: DIO 5 and 6 carry the
    // feedback interface's signals, the others are terminated inputs.
    ASSERT_EQ(m_fb3.GetUserParameters().SetFeedbackType(45), 0);
    EXPECT_EQ((Register(5) & kSourceField) >> 16, 4U);
    EXPECT_EQ((Register(6) & kSourceField) >> 16, 2U);
    EXPECT_EQ(Register(3) & (kSourceField | CConnector::BIT_OUTPUT), 0U);
    EXPECT_NE(Register(3) & CConnector::BIT_TERMINATION, 0U);
    // Incremental: every pin an input without FPGA source.
    ASSERT_EQ(m_fb3.GetUserParameters().SetFeedbackType(10), 0);
    for (std::uint8_t dio = 3; dio <= 6; ++dio) {
        EXPECT_EQ(Register(dio) & (kSourceField | CConnector::BIT_OUTPUT), 0U);
    }
}

TEST_F(ConnectorTest, X22FeedbackModeWithAnIncrementalEncoder)
{
    CX22Connector x22(m_feedbacks, m_dios);
    ASSERT_EQ(x22.Initialize(), 0);
    EXPECT_EQ(x22.GetPinTable(), (std::map<std::uint16_t, std::uint32_t>{{1, 7}, {2, 9}}));
    EXPECT_FALSE(m_fb5.IsConnectorActive());
    x22.RegisterCommands(m_list);
    EXPECT_EQ(Keyword("X22.MODE").GetId(), CConnector::ID_MODE);
    EXPECT_EQ(x22.GetMode(), CConnector::MODE_GPIO);
    EXPECT_TRUE(m_dios.FindDio(1)->OwnsWholeRegister());

    ASSERT_EQ(m_fb5.GetUserParameters().SetFeedbackType(10), 0);
    ASSERT_EQ(Keyword("X22.MODE").SetValue(0), 0);
    EXPECT_TRUE(m_fb5.IsConnectorActive());
    for (std::uint8_t number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        const CDigitalIo& dio = *m_dios.FindDio(number);
        // Ownership 0x01000000: the termination part only.
        EXPECT_FALSE(dio.OwnsWholeRegister());
        EXPECT_FALSE(dio.InputSettingsInUse());
        EXPECT_TRUE(dio.TerminationInUse());
        EXPECT_EQ(dio.GetTermination(), 1);
        EXPECT_EQ(Register(number) & (kSourceField | CConnector::BIT_OUTPUT), 0U);
        EXPECT_NE(Register(number) & CConnector::BIT_TERMINATION, 0U);
    }

    // Encoder output: channel 2's A and B.
    ASSERT_EQ(Keyword("X22.MODE").SetValue(1), 0);
    EXPECT_EQ((Register(1) & kSourceField) >> 16, 7U);
    EXPECT_EQ((Register(2) & kSourceField) >> 16, 9U);
}

TEST_F(ConnectorTest, X41TakesItsPinsFromTheAdapterItem)
{
    CX41Connector x41(m_fb5, m_feedbacks, m_dios, EeoItem(1, 41, 1, 2, 0));
    EXPECT_EQ(x41.GetPinTable(), (std::map<std::uint16_t, std::uint32_t>{{1, 6}, {2, 8}}));
    // The DIOs of connector 41: the adapter's own, here those of X22.
    for (std::uint8_t number = 1; number <= 2; ++number) {
        m_dios.FindDio(number)->SetConnectorId(41);
    }
    ASSERT_EQ(x41.Initialize(), 0);
    x41.RegisterCommands(m_list);
    // Named after its feedback's connector; that one is 22 here.
    EXPECT_EQ(Keyword("X22.MODE").SetValue(2), CmdStatus::AboveMaximum);
    ASSERT_EQ(Keyword("X22.MODE").SetValue(1), 0);
    EXPECT_EQ((Register(2) & kSourceField) >> 16, 8U);

    CX41Connector broken(m_fb5, m_feedbacks, m_dios, EeoItem(1, 41, 0, 2, 3));
    EXPECT_EQ(broken.Initialize(), 1);
    EXPECT_TRUE(m_log.Contains("Connector 41: encoder output DIOs missing"));
}

TEST_F(ConnectorTest, MissingDiosOrFeedbackAreReported)
{
    CLegacyFeedbackConnector x55(m_feedbacks, m_dios, 55, m_connector_list);
    EXPECT_EQ(x55.Initialize(), 1);
    EXPECT_TRUE(m_log.Contains("No DIOs for connector 55"));

    CFeedbackManager no_feedbacks;
    CLegacyFeedbackConnector x23(no_feedbacks, m_dios, 23, m_connector_list);
    EXPECT_EQ(x23.Initialize(), 1);
    EXPECT_TRUE(m_log.Contains("Failed to find a feedback for connector 23"));

    // A variant the feedback does not fit (FB3 or FB4 on variant 3, FB5 here).
    m_dios.FindDio(1)->SetConnectorId(56);
    CPositionFeedback fb_on_56(CId(5), 56, kConnectorTypes);
    CFeedbackManager on_56;
    on_56.RegisterFeedback(fb_on_56);
    CLegacyFeedbackConnector x56(on_56, m_dios, 56, m_connector_list, 3);
    EXPECT_EQ(x56.Initialize(), 1);
    EXPECT_TRUE(m_log.Contains("Connector 56: FB5 does not fit feedback variant 3"));

    // Without a variant to check FB5 is taken, with the other feedback
    // interface's signals from the start: DIO 4 and 5 are the list's third
    // and fourth DIO.
    m_dios.FindDio(2)->SetConnectorId(56);
    m_dios.FindDio(3)->SetConnectorId(56);
    m_dios.FindDio(4)->SetConnectorId(56);
    m_dios.FindDio(5)->SetConnectorId(56);
    ASSERT_EQ(fb_on_56.GetUserParameters().SetFeedbackType(45), 0);
    CLegacyFeedbackConnector any_variant(on_56, m_dios, 56, m_connector_list);
    ASSERT_EQ(any_variant.Initialize(), 0);
    EXPECT_EQ(any_variant.GetVariantOffset(), 1);
    EXPECT_EQ((Register(3) & kSourceField) >> 16, 5U);
    EXPECT_EQ((Register(4) & kSourceField) >> 16, 3U);
}

}  // namespace
