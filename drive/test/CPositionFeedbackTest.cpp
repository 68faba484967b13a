// A feedback channel's identification: its start values, the automatic
// search and the selected type, inactive connectors and the fault bits.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "CFeedbackCfgGroup.h"
#include "CFpgaFaults.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CGantryControl.h"
#include "CPositionFeedback.h"
#include "CTessaformDrive.h"
#include "Feedback/CFeedback.h"
#include "Feedback/CHiperfaceAnalogFeedback.h"
#include "Feedback/CHiperfaceDSLFeedback.h"
#include "Feedback/CUniFeedback.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Feedback/FeedbackType.h"
#include "ScopedLogCapture.h"
#include "ScriptedFpgaFeedback.h"

namespace {

// FB1 on a board whose circuit serves No Encoder and an SFD.
const std::vector<std::int16_t> kPositionFeedbackTypes{FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 45};

TEST(PositionFeedback, FreshChannelIsNeverIdentified)
{
    for (std::uint16_t id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        CPositionFeedback channel(CId(id), 7, kPositionFeedbackTypes);
        EXPECT_EQ(channel.GetIdentificationState(), CPositionFeedback::STATE_NEVER);
        EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_NONE_IDENTIFIED);
        EXPECT_EQ(channel.GetLastIdentifiedType(), FEEDBACK_NO_ENCODER);
        EXPECT_EQ(channel.GetFaultBits(), 0U);
        EXPECT_EQ(channel.GetNumber(), id);
        EXPECT_EQ(channel.GetUserParameters().GetFeedbackType(), id <= 2 ? FEEDBACK_AUTO_IDENTIFY : FEEDBACK_NO_ENCODER);
        EXPECT_EQ(channel.GetConnectorModeKeyword(), "X7.MODE");
    }
}

// A channel clears its latches in its own feedback fault register, the one
// whose temperature bit the fault module clears as well.
TEST(PositionFeedback, ClearingHardwareFaultsWritesTheChannelsFaultRegister)
{
    CHwInterface hw;
    ScriptedFpgaFeedback fpga;
    CPositionFeedback channel(CId(3), 1, kPositionFeedbackTypes, CPositionFeedback::SHardware{&fpga.Feedback(), &hw});
    channel.ClearHardwareFaults();
    CFpgaGeneralPurposeFake& registers = hw.GetGeneralPurposeFake();
    EXPECT_EQ(registers.SimRead32(CFpgaFaults::FEEDBACK_FAULT_REGISTER_1 + 8), 0xFFFFFFFFU);
    EXPECT_EQ(registers.SimRead32(CFpgaFaults::FEEDBACK_FAULT_REGISTER_1 + 4), 0U);
}

TEST(PositionFeedback, NoEncoderIdentifiesEvenOnAnInactiveConnectorOthersFail)
{
    CPositionFeedback channel(CId(3), 1, kPositionFeedbackTypes);
    std::vector<std::int16_t> seen;
    channel.AddIdentificationObserver([&seen](CId, std::int16_t type) { seen.push_back(type); });
    channel.SetConnectorActive(false);
    EXPECT_TRUE(channel.IsUsable());
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_NO_ENCODER);
    EXPECT_NE(channel.GetIdentificationState(), CPositionFeedback::STATE_FAILED);
    EXPECT_FALSE(channel.IsDeviceIdentified());
    EXPECT_EQ(channel.GetFaultBits(), 0U);
    EXPECT_EQ(seen, std::vector<std::int16_t>{FEEDBACK_NO_ENCODER});

    ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(45), 0);
    EXPECT_FALSE(channel.IsUsable());
    channel.Identify();
    EXPECT_EQ(channel.GetIdentificationState(), CPositionFeedback::STATE_FAILED);
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_NONE_IDENTIFIED);
    EXPECT_EQ(channel.GetFaultBits(), CPositionFeedback::FAULT_SET_TYPE);
}

TEST(PositionFeedback, SearchWithoutADeviceEndsFailedAndSkipsNoEncoder)
{
    ScopedLogCapture log;
    CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentificationState(), CPositionFeedback::STATE_FAILED);
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_NONE_IDENTIFIED);
    EXPECT_EQ(channel.GetFaultBits(), CPositionFeedback::FAULT_SET_TYPE);
    EXPECT_FALSE(log.Contains("Identifying FB1, 1"));

    // With a last identified type the search tries it first and once more
    // without the automatic flag.
    channel.SetLastIdentifiedType(45);
    ScopedLogCapture second;
    channel.Identify();
    EXPECT_EQ(second.Count("Auto-Identifying FB1, 45"), 1U);
    EXPECT_EQ(second.Count(" Identifying FB1, 45"), 1U);
    EXPECT_EQ(channel.GetIdentificationState(), CPositionFeedback::STATE_FAILED);

    // The signed type code is logged as an unsigned 32-bit number.
    channel.SetLastIdentifiedType(-1);
    ScopedLogCapture third;
    channel.Identify();
    EXPECT_EQ(third.Count("Auto-Identifying FB1, 4294967295"), 1U);
    EXPECT_EQ(third.Count(" Identifying FB1, 4294967295"), 1U);
}

// An SFD on the channel's FPGA module: the search finds it, the position
// comes from the module's registers, and a failed position read is a fault
// that leaves the device identified.
TEST(PositionFeedback, SfdOnTheFpgaModuleIdentifiesWithItsPosition)
{
    ScriptedFpgaFeedback fpga;
    fpga.SetRegister(CPositionFeedback::REG_POSITION_LOW, 0x12345678U);
    fpga.SetRegister(CPositionFeedback::REG_POSITION_HIGH, 0x1U);
    CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes, CPositionFeedback::SHardware{&fpga.Feedback()});
    EXPECT_EQ(channel.GetDeviceState(), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), 45);
    EXPECT_TRUE(channel.IsDeviceIdentified());
    // The memory window holds no valid motor data, so the search does not
    // remember the type for the next time.
    EXPECT_EQ(channel.GetIdentificationState(), CPositionFeedback::STATE_NO_MOTOR_DATA);
    EXPECT_EQ(channel.GetLastIdentifiedType(), FEEDBACK_NO_ENCODER);
    EXPECT_TRUE(channel.GetDevice()->WasMemoryRead());
    EXPECT_EQ(*channel.GetPositionAddress(), 0x112345678);
    EXPECT_EQ(channel.GetInitialFpgaPosition(), 0x112345678U);
    EXPECT_EQ(channel.GetDeviceState(), 2);
    EXPECT_EQ(channel.GetFaultBits(), 0U);

    // A reconfigured device reads the position again.
    fpga.SetRegister(CPositionFeedback::REG_POSITION_HIGH, 0x2U);
    channel.GetUserParameters().Notify(CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);
    EXPECT_EQ(*channel.GetPositionAddress(), 0x212345678);

    fpga.FailRegisterRead(CPositionFeedback::REG_POSITION_HIGH, 5);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), 45);
    EXPECT_EQ(channel.GetFaultBits(), CPositionFeedback::FAULT_INIT_SEQUENCE);

    // Selecting No Encoder drops the SFD for the channel's own none device.
    ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(FEEDBACK_NO_ENCODER), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_NO_ENCODER);
    EXPECT_TRUE(channel.IsNoneDevice());
    EXPECT_EQ(channel.GetDeviceState(), 0);
}

// The channel gives its EnDat and HIPERFACE devices the resolution format of
// its circuit: circuit type 1 takes resolutions as they are (command 47 with
// 1), any other circuit shifted left by 8 bits (47 with 0).
TEST(PositionFeedback, EndatAndHiperfaceTakeTheResolutionFormatOfTheCircuit)
{
    for (const std::uint8_t circuit : {1, 2}) {
        for (const std::int16_t type : {FEEDBACK_ENDAT_ANALOG, FEEDBACK_HIPERFACE}) {
            SCOPED_TRACE(testing::Message() << "circuit " << int{circuit} << ", type " << type);
            CHwInterface hw;
            SFeedbackConfig& record = hw.GetSystemInfo().GetControlFactoryParams().Feedback().GetRecord(0);
            ASSERT_EQ(record.Id.Get(), 1);
            record.CircuitType = circuit;
            ScriptedFpgaFeedback fpga;
            // A rotary EnDat 2.1 encoder of 2048 periods and 2^16 steps
            // (parameter words 10, 11 and 17, word 43 their checksum) ...
            const std::uint16_t words[][3] = {
                {0xA1, 14, 0xC000}, {0xA1, 15, 2048}, {0xA3, 5, 1}, {0xA5, 15, 0xC801}};
            for (const auto& word : words) {
                fpga.SetEndatWord(static_cast<std::uint8_t>(word[0]), static_cast<std::uint8_t>(word[1]), word[2]);
            }
            // ... and a HIPERFACE SRS.
            fpga.SetHiperfaceReply({0xFF, 0x52},
                                   ScriptedFpgaFeedback::Response{0, 0, {0xFF, 0x52, 0, 0x22, 0x10, 0, 0}});
            CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 30, 33},
                                      CPositionFeedback::SHardware{&fpga.Feedback(), &hw});
            ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(type), 0);
            channel.Identify();
            ASSERT_EQ(channel.GetIdentifiedType(), type);
            std::vector<std::uint32_t> formats;
            for (const ScriptedFpgaFeedback::Command& command : fpga.Commands()) {
                if (command.first == 47) {
                    formats.push_back(command.second);
                }
            }
            ASSERT_FALSE(formats.empty());
            EXPECT_EQ(formats.back(), circuit == 1 ? 1U : 0U);
            if (type == FEEDBACK_ENDAT_ANALOG) {
                const std::uint64_t periods = circuit == 1 ? 2048U : 2048U << 8;
                EXPECT_EQ(channel.GetDevice()->GetResolution(), periods << 24);
            }
        }
    }
}

TEST(PositionFeedback, HiperfaceTypesBuildTheirDevicesAndReplaceThemCleanly)
{
    ScriptedFpgaFeedback fpga;
    // A HIPERFACE SRS: the type label alone identifies it.
    fpga.SetHiperfaceReply({0xFF, 0x52}, ScriptedFpgaFeedback::Response{0, 0, {0xFF, 0x52, 0, 0x22, 0x10, 0, 0}});
    CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 33, 46},
                              CPositionFeedback::SHardware{&fpga.Feedback()});
    ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(FEEDBACK_HIPERFACE), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_HIPERFACE);
    EXPECT_NE(dynamic_cast<CHiperfaceAnalogFeedback*>(channel.GetDevice()), nullptr);
    EXPECT_EQ(channel.GetDevice()->GetSingleturnBits(), 15);

    ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(FEEDBACK_HIPERFACE_DSL), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_HIPERFACE_DSL);
    ASSERT_NE(dynamic_cast<CHiperfaceDSLFeedback*>(channel.GetDevice()), nullptr);
    EXPECT_TRUE(channel.GetDevice()->IsHiperfaceDsl());
    const EncoderSafetyInfo* safety = channel.GetDevice()->GetSafetyInfo();
    ASSERT_NE(safety, nullptr);
    EXPECT_EQ(safety->identity_valid, 1);
    // The replaced HIPERFACE device no longer observes the parameters; a
    // change reaches only the DSL device (rotary: nothing to reconfigure).
    const std::size_t sent = fpga.Commands().size();
    channel.GetUserParameters().SetMotorPitch(16000);
    EXPECT_EQ(fpga.Commands().size(), sent);
}

// A HIPERFACE encoder whose FPGA refuses the position bits or the
// resolution is not identified: the channel ends without a device, failed,
// with fault 4115.
TEST(PositionFeedback, HiperfaceWhoseConfigurationIsRefusedEndsWithoutADevice)
{
    for (const std::uint32_t refused : {7U, 43U}) {
        SCOPED_TRACE(refused);
        ScriptedFpgaFeedback fpga;
        // A HIPERFACE SRS: the type label alone identifies it.
        fpga.SetHiperfaceReply({0xFF, 0x52}, ScriptedFpgaFeedback::Response{0, 0, {0xFF, 0x52, 0, 0x22, 0x10, 0, 0}});
        fpga.Script(refused, ScriptedFpgaFeedback::Response{0, 0x04, {}});
        CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 33},
                                  CPositionFeedback::SHardware{&fpga.Feedback()});
        ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(FEEDBACK_HIPERFACE), 0);
        channel.Identify();
        EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_NONE_IDENTIFIED);
        EXPECT_EQ(channel.GetIdentificationState(), CPositionFeedback::STATE_FAILED);
        EXPECT_FALSE(channel.IsDeviceIdentified());
        EXPECT_EQ(channel.GetActiveFaultNumbers(), std::vector<std::uint16_t>{4115});
    }
}

// What the axes ask of the channel comes from the identified device: the
// absolute group, multi-turn when the device counts turns, a motor memory,
// the commutation information and the resolution; the mechanical type gives
// the linear flag. A channel that identified nothing answers no.
TEST(PositionFeedback, AxisQueriesAnswerFromTheIdentifiedDevice)
{
    struct Case
    {
        std::int16_t type;
        std::uint8_t hiperface_label;  // for type 33: SRS 0x22, SRM 0x27
        bool absolute;
        bool multiturn;
        bool memory;
    };
    const Case cases[] = {
        {45, 0, true, false, true},
        {FEEDBACK_HIPERFACE, 0x22, true, false, true},
        {FEEDBACK_HIPERFACE, 0x27, true, true, true},
        {FEEDBACK_NO_ENCODER, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ", label " << int{c.hiperface_label});
        ScriptedFpgaFeedback fpga;
        fpga.SetHiperfaceReply({0xFF, 0x52}, ScriptedFpgaFeedback::Response{
                                                  0, 0, {0xFF, 0x52, 0, c.hiperface_label, 0x10, 0, 0}});
        CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 33, 45},
                                  CPositionFeedback::SHardware{&fpga.Feedback()});
        EXPECT_FALSE(channel.IsAbsolute());
        EXPECT_EQ(channel.GetDeviceState(), 0);
        EXPECT_FALSE(channel.HasMotorMemory());
        ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(c.type), 0);
        channel.Identify();
        ASSERT_EQ(channel.GetIdentifiedType(), c.type);
        EXPECT_EQ(channel.IsAbsolute(), c.absolute);
        EXPECT_EQ(channel.IsAbsoluteMultiturn(), c.multiturn);
        EXPECT_EQ(channel.HasMotorMemory(), c.memory);
        EXPECT_FALSE(channel.IsModelFeedback());
        EXPECT_FALSE(channel.IsLinearMotor());
        ASSERT_EQ(channel.GetUserParameters().SetMechType(CFeedbackUserParameters::LINEAR), 0);
        EXPECT_TRUE(channel.IsLinearMotor());
    }
    // The SFD supplies the commutation angle and counts 2^24 per turn.
    ScriptedFpgaFeedback fpga;
    CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes, CPositionFeedback::SHardware{&fpga.Feedback()});
    EXPECT_EQ(channel.GetResolution(), 0U);
    channel.Identify();
    ASSERT_EQ(channel.GetIdentifiedType(), 45);
    EXPECT_EQ(channel.GetDeviceState(), 2);
    EXPECT_EQ(channel.GetResolution(), 1U << 24);
}

// Reconfiguring the channel has its identified device send its configuration
// to the FPGA again: an incremental encoder its resolution, inside setup mode.
TEST(PositionFeedback, ReconfigureResendsTheDeviceConfiguration)
{
    ScriptedFpgaFeedback fpga;
    CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, FEEDBACK_INCREMENTAL},
                              CPositionFeedback::SHardware{&fpga.Feedback()});
    ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(FEEDBACK_INCREMENTAL), 0);
    channel.Identify();
    ASSERT_EQ(channel.GetIdentifiedType(), FEEDBACK_INCREMENTAL);
    const std::size_t before = fpga.Commands().size();
    IPositionFeedback& feedback = channel;
    feedback.Reconfigure();
    const std::vector<ScriptedFpgaFeedback::Command> sent(fpga.Commands().begin() + static_cast<std::ptrdiff_t>(before),
                                                           fpga.Commands().end());
    // Without a circuit description the resolution goes shifted left by 8.
    const std::vector<ScriptedFpgaFeedback::Command> expected{
        {CUniFeedback::CMD_SETUP_MODE, 1},
        {CUniFeedback::CMD_RESOLUTION_FORMAT, 0},
        {CUniFeedback::CMD_RESOLUTION, channel.GetResolution() << 8},
        {CUniFeedback::CMD_SETUP_MODE, 0},
    };
    EXPECT_EQ(sent, expected);
    EXPECT_NE(channel.GetResolution(), 0U);
}

// A block-model type points the position record at its model-feedback slot
// (type - 57) and reports itself as a model feedback; the next
// identification takes the pointer back.
TEST(PositionFeedback, BlockModelTypePointsThePositionRecordAtItsSlot)
{
    ScriptedFpgaFeedback fpga;
    CTessaformDrive tessaform;
    const ModelFeedbackLink& slot = tessaform.ConnectFeedbackBlock(59, 1);
    CPositionFeedback::SHardware hardware{&fpga.Feedback()};
    hardware.tessaform = &tessaform;
    CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 57, 58, 59, 60, 61}, hardware);
    ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(59), 0);
    channel.Identify();
    ASSERT_EQ(channel.GetIdentifiedType(), 59);
    EXPECT_EQ(channel.GetModelFeedbackValue(), &slot);
    EXPECT_TRUE(channel.IsModelFeedback());

    ASSERT_EQ(channel.GetUserParameters().SetFeedbackType(FEEDBACK_NO_ENCODER), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetModelFeedbackValue(), nullptr);
    EXPECT_FALSE(channel.IsModelFeedback());
}

// The feedback mode is bit 16 of register 20 of the active module; a write
// is stored in the module and waits there for its update.
TEST(PositionFeedback, FeedbackModeReadsRegister20AndWritesPending)
{
    ScriptedFpgaFeedback fpga;
    CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes, CPositionFeedback::SHardware{&fpga.Feedback()});
    fpga.SetRegister(20, 0x10000U);
    EXPECT_TRUE(channel.GetFeedbackMode());
    fpga.SetRegister(20, 0xFFFEFFFFU);
    EXPECT_FALSE(channel.GetFeedbackMode());
    channel.SetFeedbackMode(true);
    EXPECT_TRUE(fpga.Feedback().GetRequestedBit16());
    EXPECT_TRUE(fpga.Feedback().IsBit16Pending());
}

// A fault clear on a channel that an axis uses sends a running gantry back
// to waiting for a homing, its homed flag cleared; a gantry that is off stays.
TEST(PositionFeedback, FaultClearOfAUsedChannelRequiresTheGantryToHomeAgain)
{
    ScriptedFpgaFeedback fpga;
    CTessaformDrive tessaform;
    CPositionFeedback::SHardware hardware{&fpga.Feedback()};
    hardware.tessaform = &tessaform;
    CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes, hardware);
    channel.Identify();
    ASSERT_EQ(channel.GetIdentifiedType(), 45);
    CGantryControl& gantry = tessaform.GetGantryControl();
    ASSERT_EQ(gantry.SetState(3), 0);
    gantry.SetBypass(1);
    (void)channel.ClearFeedbackFaults(false);
    EXPECT_EQ(gantry.GetState(), 3);
    (void)channel.ClearFeedbackFaults(true);
    EXPECT_EQ(gantry.GetState(), 1);
    EXPECT_EQ(gantry.GetBypass(), 0);
    ASSERT_EQ(gantry.SetState(0), 0);
    gantry.SetBypass(1);
    (void)channel.ClearFeedbackFaults(true);
    EXPECT_EQ(gantry.GetState(), 0);
    EXPECT_EQ(gantry.GetBypass(), 1);
}

TEST(PositionFeedback, StoredMultiturnIsRestoredWithinOneCompareUnit)
{
    // 12 multi-turn bits; 7 stored bits leave 24 single-turn bits uncompared,
    // so a compare unit is one step of the stored single-turn byte.
    const std::int64_t encoder = 0x53A000000LL;
    struct Case
    {
        std::uint32_t multiturn;
        std::uint8_t singleturn;
        std::int64_t expected;
        bool fault;
    };
    const Case cases[] = {
        {0x5, 0x3A, encoder, false},
        {0x10005, 0x3B, 0x100053A000000LL, false},  // upper bits come from the store
        {0x10005, 0x39, 0x100053A000000LL, false},
        {0x5, 0x3C, encoder, true},
        {0x6, 0x3A, encoder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.singleturn);
        ScopedLogCapture log;
        CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes);
        ASSERT_EQ(channel.GetUserParameters().SetStoreMultiturnBits(7), 0);
        EXPECT_EQ(channel.RestoreMultiturn(encoder, c.multiturn, c.singleturn, 12), c.expected);
        EXPECT_EQ((channel.GetFaultBits() & CPositionFeedback::FAULT_MULTITURN_RESTORE) != 0, c.fault);
        EXPECT_EQ(log.Contains("Failed to restore multiturn feedback fault."), c.fault);
        if (c.fault) {
            EXPECT_EQ(channel.GetStoredMultiturn(), 5U);
            EXPECT_EQ(channel.GetStoredSingleturn(), 0x3A);
        }
        EXPECT_TRUE(log.Contains("Feedback position to compare: 0X0000000000053A"));
    }
    // Without multi-turn bits only the single-turn byte is compared.
    CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes);
    ASSERT_EQ(channel.GetUserParameters().SetStoreMultiturnBits(7), 0);
    EXPECT_EQ(channel.RestoreMultiturn(0x3A000000, 0x7, 0x3A, 0), 0x73A000000LL);
}

TEST(PositionFeedback, HallWindowIsPlusMinus8191AndOneMissIsTolerated)
{
    CPositionFeedback channel(CId(1), 1, kPositionFeedbackTypes);
    // State 1 centres on 0x3FFF; its window is 0x3FFF +- 8191.
    channel.EvaluateHallState(1, 0x3FFF + 8191, 0);
    channel.EvaluateHallState(1, 0x3FFF - 8191, 0);
    EXPECT_FALSE(channel.IsHallSequenceFaulty());
    channel.EvaluateHallState(1, 0x3FFF + 8192, 0);
    EXPECT_FALSE(channel.IsHallSequenceFaulty());
    EXPECT_EQ(channel.GetWarningBits(), 0U);
    // State 3 centres on 0x1555: the window wraps below zero; an offset moves it.
    channel.EvaluateHallState(3, 0x10000 - 2730, 0);
    EXPECT_FALSE(channel.IsHallSequenceFaulty());
    channel.EvaluateHallState(3, 0x1555 + 8192, 0);
    EXPECT_TRUE(channel.IsHallSequenceFaulty());
    EXPECT_EQ(channel.GetWarningBits(), CPositionFeedback::WARNING_HALL_SEQUENCE);
    channel.EvaluateHallState(3, 0x1555 + 8192, 100);
    channel.EvaluateHallState(7, 0, 0);
    EXPECT_FALSE(channel.IsHallSequenceFaulty());
    // A new identification starts the check afresh.
    channel.EvaluateHallState(3, 0x8000, 0);
    ASSERT_TRUE(channel.IsHallSequenceFaulty());
    channel.Identify();
    EXPECT_FALSE(channel.IsHallSequenceFaulty());
}

}  // namespace
