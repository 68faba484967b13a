// The supervision as a whole: the AC and DC nominal keywords, the start-up
// application of the board's values, the measurement step and the fault
// collection that reports sources 6 and 7 to every axis.
#include <gtest/gtest.h>

#include "CCommandList.h"
#include "CFpgaRmmFake.h"
#include "CSupervision.h"
#include "CmdStatus.h"
#include "PowerStageBoard.h"
#include "ScopedLogCapture.h"

namespace {

using PowerStageTest::FakeAxes;
using PowerStageTest::SetU16;
using PowerStageTest::SetU8;

CCommand* SupervisionFind(const CCommandList& list, const char* name)
{
    auto found = list.FindCommand(name);
    return found.HasValue() ? found.Value() : nullptr;
}

std::uint64_t SupervisionRead(const CCommandList& list, const char* name)
{
    std::uint64_t value = 0;
    EXPECT_EQ(SupervisionFind(list, name)->GetValue(value), 0) << name;
    return value;
}

class CSupervisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SetU16(Info().GetPowerFactoryParams(), "VBusAcNominal", 230), 0);
        PowerStageTest::DescribeSensors(Info(), {1});
    }
    CSystemInfo& Info() { return m_board.hw.GetSystemInfo(); }
    void Build(std::uint8_t axes)
    {
        m_axes = std::make_unique<FakeAxes>(m_board.hw, axes);
        m_supervision = std::make_unique<CSupervision>(m_board.hw, *m_axes, m_board.users);
    }
    std::uint32_t Latched(std::uint8_t axis, std::uint8_t source)
    {
        return m_axes->Axis(axis).handler->GetLatchedWord(source);
    }

    PowerStageTest::Board m_board;
    std::unique_ptr<FakeAxes> m_axes;
    std::unique_ptr<CSupervision> m_supervision;
};

TEST_F(CSupervisionTest, NominalKeywordsLimitsDefaultsAndConversion)
{
    Build(1);
    CCommandList list;
    m_supervision->RegisterCommands(list);
    CCommand* ac = SupervisionFind(list, "VBUS.ACNOMINAL");
    CCommand* dc = SupervisionFind(list, "VBUS.DCNOMINAL");
    ASSERT_NE(ac, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ac->SetValue(231), CmdStatus::AboveMaximum);
    EXPECT_EQ(dc->SetValue(326), CmdStatus::AboveMaximum);
    ASSERT_EQ(dc->SetValue(325), 0);
    EXPECT_EQ(SupervisionRead(list, "VBUS.ACNOMINAL"), 230U);
    EXPECT_EQ(SupervisionRead(list, "VBUS.DCNOMINAL"), 325U);
    EXPECT_EQ(m_axes->Axis(1).bus_voltage, 230.0F);
    // One is in use at a time.
    EXPECT_TRUE(ac->IsInUse());
    EXPECT_FALSE(dc->IsInUse());
    m_supervision->GetSupplyMonitor().SetDcOperation(true);
    EXPECT_FALSE(ac->IsInUse());
    EXPECT_TRUE(dc->IsInUse());

    // An enabled axis refuses the change.
    m_axes->Axis(1).disable_sources = 0x0002;
    EXPECT_EQ(ac->SetValue(200), 11);
    EXPECT_EQ(m_supervision->GetAcNominal(), 230);
    EXPECT_EQ(m_supervision->GetRegenControl().StartTest(), 11);
}

TEST_F(CSupervisionTest, WithoutBoardNominalThereAreNoNominalKeywords)
{
    ASSERT_EQ(SetU16(Info().GetPowerFactoryParams(), "VBusAcNominal", 0xFFFF), 0);
    Build(1);
    CCommandList list;
    m_supervision->RegisterCommands(list);
    EXPECT_EQ(SupervisionFind(list, "VBUS.ACNOMINAL"), nullptr);
    EXPECT_EQ(SupervisionFind(list, "VBUS.DCNOMINAL"), nullptr);
    EXPECT_NE(SupervisionFind(list, "VBUS.INRUSHON"), nullptr);
}

TEST_F(CSupervisionTest, PrivilegedKeywordsFollowTheRole)
{
    Build(1);
    CCommandList list;
    m_supervision->RegisterCommands(list);
    for (const char* name : {"VBUS.OVFTHRESH", "VBUS.INRUSHON", "VBUS.INRUSHOFF", "REGEN.VOLTSHIGH",
                             "REGEN.VOLTSLOW", "VBUS.ICAPLIMIT"}) {
        SCOPED_TRACE(name);
        CCommand* command = SupervisionFind(list, name);
        ASSERT_NE(command, nullptr);
        EXPECT_NE(command->GetFlags() & ATT_READONLY, 0U);
        m_board.PublishRole(1);
        EXPECT_EQ(command->GetFlags() & ATT_READONLY, 0U);
        m_board.PublishRole(0);
        EXPECT_NE(command->GetFlags() & ATT_READONLY, 0U);
        EXPECT_EQ(command->GetFlags() & ATT_NV, 0U);
    }
}

TEST_F(CSupervisionTest, ApplyPowerBoardParametersCopiesTheBoardValues)
{
    Info().SetMainsVoltage(115);
    ASSERT_EQ(SetU8(Info().GetPowerUpdateableParams(), "RegenPwmFrequency", 1), 0);
    Build(1);
    CHwInterface::s_regeneration_flag = 0;
    m_supervision->ApplyPowerBoardParameters();
    EXPECT_EQ(m_supervision->GetBusVoltage().GetOverVoltageFaultThreshold(), 420);
    EXPECT_EQ(m_supervision->GetInRush().GetSwitchOnThreshold(), 50);
    EXPECT_EQ(m_supervision->GetInRush().GetSwitchOffThreshold(), 35);
    EXPECT_EQ(m_supervision->GetBusCapacitorOverload().GetLimit(), 51200);
    EXPECT_EQ(CHwInterface::s_regeneration_flag, 1);
    std::uint32_t calibration = 0xFFFF;
    ASSERT_EQ(m_board.hw.GetRmmFake().Read(0x1014, calibration), 0);
    EXPECT_EQ(calibration & 0xFFFFU, 0U);

    CHwInterface::s_regeneration_flag = 0;
}

TEST_F(CSupervisionTest, CollectFaultsWithoutAxesSetsTheMotorVoltageLimit)
{
    Build(0);
    EXPECT_EQ(m_supervision->CollectFaults() & 0x11U, 0x11U);
    EXPECT_EQ(m_supervision->GetBusVoltage().GetMotorVoltageLimit(), 4000);
    Build(1);
    m_axes->Axis(1).volt_max = 300;
    (void)m_supervision->CollectFaults();
    EXPECT_EQ(m_supervision->GetBusVoltage().GetMotorVoltageLimit(), 600);
}

TEST_F(CSupervisionTest, MissingControlSensorRaisesControlTemperatureFaultsAndWarnings)
{
    Build(1);
    // No sensors created: the control board's location is empty.
    const std::uint32_t warning = m_supervision->CollectFaults();
    EXPECT_EQ(warning & 0x11U, 0x11U);
    EXPECT_EQ(Latched(1, 6) & 0x3000U, 0x3000U);
    // A missing regeneration sensor raises nothing.
    EXPECT_EQ(warning & 0x6U, 0U);
    EXPECT_EQ(Latched(1, 6) & 0x18000U, 0U);
}

TEST_F(CSupervisionTest, PhaseLossWarnsWithAxesDisabledAndFaultsAnEnabledAxis)
{
    Build(1);
    ASSERT_EQ(m_supervision->GetTemperatureSensorManager().CreateSensors(m_board.hw), 0);
    ASSERT_EQ(m_supervision->SetAcNominal(230), 0);
    m_supervision->GetSupplyMonitor().SetThreePhase(true);
    // The power board reports a missing phase for two steps.
    ASSERT_EQ(m_board.hw.GetRmmFake().Write(0x1024, 1), 0);
    m_supervision->StepSupplyMonitor();
    m_supervision->StepSupplyMonitor();
    ASSERT_TRUE(m_supervision->GetSupplyMonitor().IsPhaseLossDetected());

    EXPECT_NE(m_supervision->CollectFaults() & CSupervision::WARNING_PHASE_LOSS, 0U);
    EXPECT_EQ(Latched(1, 6) & CSupervision::FAULT_PHASE_LOSS, 0U);
    m_axes->Axis(1).disable_sources = 0x0002;
    EXPECT_EQ(m_supervision->CollectFaults() & CSupervision::WARNING_PHASE_LOSS, 0U);
    EXPECT_NE(Latched(1, 6) & CSupervision::FAULT_PHASE_LOSS, 0U);
}

TEST_F(CSupervisionTest, MeasurementsFillTheRecordsAndHandTheRelayToTheAxes)
{
    Build(2);
    ASSERT_EQ(m_supervision->GetTemperatureSensorManager().CreateSensors(m_board.hw), 0);
    m_supervision->UpdateMeasurements();
    const auto& record = m_supervision->GetTemperatureSensorManager().GetRecord(0);
    // The control board's ADC reads 0: 0 degrees with the description's a1 1.
    EXPECT_EQ(record.degrees, 0);
    EXPECT_EQ(record.peak, 0);
    EXPECT_EQ(m_axes->Axis(1).inrush_active, 1);
    EXPECT_EQ(m_axes->Axis(2).inrush_active, 1);
}

}  // namespace
