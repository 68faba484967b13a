// The analog inputs and outputs on a simulated FPGA: the deadband, zeroing,
// the FPGA-driven output source and the AIN and AOUT keywords through the
// interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "AssertException.h"
#include "CAnalogInput.h"
#include "CAnalogIoCfgGroup.h"
#include "CAnalogIoManager.h"
#include "CAnalogOutput.h"
#include "CFpgaAnalogIO.h"
#include "CFpgaGeneralPurposeFake.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"

namespace {

class AnalogIoTest : public ::testing::Test
{
protected:
    std::string Ask(const std::string& line) { return m_svc.Reply(line); }
    void BuildKeywords()
    {
        CAnalogIoCfgGroup inputs(CAnalogIoCfgGroup::INPUTS);
        CAnalogIoCfgGroup outputs(CAnalogIoCfgGroup::OUTPUTS);
        const std::uint8_t two = 2;
        ASSERT_EQ(inputs.SetFromRecord("Count", 6, 1, &two), 0);
        ASSERT_EQ(outputs.SetFromRecord("Count", 6, 1, &two), 0);
        for (std::uint8_t i = 0; i < 2; ++i) {
            inputs.GetRecord(i).Id = static_cast<std::uint8_t>(i + 1);
            inputs.GetRecord(i).FpgaIndex = i;
            outputs.GetRecord(i).Id = static_cast<std::uint8_t>(i + 1);
            outputs.GetRecord(i).FpgaIndex = i;
        }
        ASSERT_EQ(m_manager.CreateInputs(inputs, m_gp), 0);
        ASSERT_EQ(m_manager.CreateOutputs(outputs, m_gp, m_svc.list), 0);
        m_manager.ApplyCalibration(inputs, outputs);
        m_role = m_svc.Add(new svctest::CPlainKeyword(235, "", ATT_READONLY));
        m_manager.RegisterCommands(m_svc.list);
        m_svc.Generate();
    }

    ScopedLogCapture m_log;
    CFpgaGeneralPurposeFake m_gp;
    CAnalogIoManager m_manager;
    svctest::ServiceFixture m_svc;
    svctest::CPlainKeyword* m_role = nullptr;
};

TEST_F(AnalogIoTest, DeadbandModesAndZero)
{
    CAnalogInput input(1, std::make_unique<CFpgaAnalogIO>(1, 0, m_gp, false));
    input.SetDeadband(100);
    struct Case
    {
        std::uint16_t mode;
        std::int32_t value;
        std::int64_t expected;
    };
    for (const Case c : {Case{0, 99, 0}, Case{0, 100, 100}, Case{0, -99, 0}, Case{1, 100, 0}, Case{1, -150, -50},
                         Case{1, 150, 50}}) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(input.SetDeadbandMode(c.mode), 0);
        input.SetValue(c.value);
        EXPECT_EQ(input.ApplyDeadband(), c.expected);
    }
    EXPECT_EQ(input.SetDeadbandMode(2), 3);

    input.SetFilteredInput(1000 * 128);
    EXPECT_EQ(input.Zero(), 0);
    EXPECT_EQ(input.GetOffset(), -1000);
    input.SetFilteredInput(-30000 * 128);
    EXPECT_EQ(input.Zero(), 0);
    EXPECT_EQ(input.GetOffset(), 26214);

    input.SetCalibration(2.0, 10.0);
    EXPECT_EQ(input.GetCalibrationGain(), 16384);
    EXPECT_EQ(input.GetCalibrationOffset(), -427819);  // -5 mV in counts with 15 fraction bits
}

TEST_F(AnalogIoTest, CalibrationFollowsTheChannelNumber)
{
    // A record numbered 0 is left out; the records after it still calibrate
    // the channels of their own numbers.
    CAnalogIoCfgGroup inputs(CAnalogIoCfgGroup::INPUTS);
    const std::uint8_t three = 3;
    ASSERT_EQ(inputs.SetFromRecord("Count", 6, 1, &three), 0);
    const std::uint8_t ids[] = {0, 2, 1};
    const double gains[] = {2.0, 4.0, 0.5};
    for (std::uint8_t i = 0; i < 3; ++i) {
        inputs.GetRecord(i).Id = ids[i];
        inputs.GetRecord(i).FpgaIndex = static_cast<std::uint8_t>(i % 2);
        inputs.GetRecord(i).CalScale = gains[i];
    }
    ASSERT_EQ(m_manager.CreateInputs(inputs, m_gp), 0);
    m_manager.ApplyCalibration(inputs, CAnalogIoCfgGroup(CAnalogIoCfgGroup::OUTPUTS));
    ASSERT_EQ(m_manager.GetInputs().size(), 2u);
    EXPECT_EQ(m_manager.GetInputs()[0]->GetId(), 2);
    EXPECT_EQ(m_manager.GetInputs()[0]->GetCalibrationGain(), 8192);
    EXPECT_EQ(m_manager.GetInputs()[1]->GetCalibrationGain(), 65536);
    EXPECT_TRUE(m_log.Contains("Analog IO record left out (Id 0)"));
}

TEST_F(AnalogIoTest, FpgaDrivenOutput)
{
    const std::uint8_t config = 0x10;
    std::uint16_t cell = 7;
    CAnalogOutput first(std::make_unique<CFpgaAnalogIO>(1, 0, m_gp, true, &config, &cell), nullptr);
    EXPECT_EQ(first.SetSource(CAnalogOutput::SOURCE_FPGA), 0);
    EXPECT_EQ(cell, 13056);
    EXPECT_EQ(first.GetFpga().GetFpgaOutput(), 0);

    // Without the configuration bit the converter register is cleared.
    const std::uint8_t plain = 0;
    CAnalogOutput second(std::make_unique<CFpgaAnalogIO>(2, 1, m_gp, true, &plain, nullptr), nullptr);
    m_gp.Write16(0x41C00, 0x1234);
    EXPECT_EQ(second.SetSource(CAnalogOutput::SOURCE_FPGA), 0);
    EXPECT_EQ(m_gp.SimRead16(0x41C00), 0);

    EXPECT_EQ(second.SetSource(2), 0);
    EXPECT_EQ(&second.SelectedValue(), &second.FieldbusValue());
    EXPECT_EQ(second.SetSource(7), 3);
    EXPECT_TRUE(m_log.Contains("Unknown AOUT source (AOUT2: source 7)"));
}

// An analog block sits at the start of its FPGA module; the FPGA has eight
// modules, so a description's module index of 8 is a broken invariant.
TEST_F(AnalogIoTest, BlockSitsAtTheStartOfItsModule)
{
    const struct
    {
        std::uint8_t index;
        std::uint32_t start;
        std::uint8_t code;
    } cases[] = {{0, 0, 10}, {1, 0x40000, 11}, {7, 0x1C0000, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        CFpgaAnalogIO block(1, c.index, m_gp, true);
        EXPECT_EQ(block.Registers().GetStart(), c.start);
        EXPECT_EQ(block.GetModuleCode(), c.code);
    }
    try {
        CFpgaAnalogIO beyond(1, 8, m_gp, true);
        ADD_FAILURE() << "module index 8 was placed at " << beyond.Registers().GetStart();
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/src/CFpga");
        EXPECT_EQ(e.GetLine(), 25);
    }
}

TEST_F(AnalogIoTest, Keywords)
{
    BuildKeywords();
    EXPECT_EQ(Ask("AIN1.OFFSET 10.000"), "");
    EXPECT_EQ(Ask("AIN1.OFFSET"), "10.000 [V]");
    EXPECT_EQ(Ask("AIN1.OFFSET 10.1"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("AIN1.DEADBAND 12.5"), "");
    EXPECT_EQ(Ask("AIN1.DEADBAND 12.6"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("AIN1.CUTOFF 3.794"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Ask("AIN1.CUTOFF 5000"), "");
    EXPECT_EQ(m_gp.SimRead32(0x1800), 1318u);
    EXPECT_EQ(Ask("AIN1.CUTOFF"), "5001.216 [Hz]");
    EXPECT_EQ(Ask("AIN2.CUTOFF 3.795"), "");
    EXPECT_EQ(m_gp.SimRead32(0x41800), 1u);
    EXPECT_EQ(Ask("AIN1.VALUE"), "0.000 [V]");
    EXPECT_EQ(Ask("AOUT1.VALUE"), "5.000 [V]");
    EXPECT_EQ(Ask("AOUT1.SOURCE 3"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Ask("AOUT1.SOURCE 100"), "Error: [0009] Argument is out of data-range.");
    m_role->value = 1;
    EXPECT_EQ(Ask("AOUT1.SOURCE 100"), "");
    EXPECT_EQ(Ask("AOUT1.CUTOFF 1000"), "");
    EXPECT_EQ(Ask("AOUT1.CUTOFF"), "1000.000 [Hz]");
    EXPECT_EQ(Ask("FBUS.AOUT2.VALUE 10.001"), "Error: [0004] Argument greater than maximum.");
}

}  // namespace
