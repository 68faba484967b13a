// The feedback devices against a scripted FPGA feedback module: the command
// protocol, setup mode, the memory devices and the block-model device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CStringCharBuf.h"
#include "CTessaformDrive.h"
#include "Feedback/CIdealFeedback.h"
#include "Feedback/CMemoryFeedback.h"
#include "Feedback/CNoFeedback.h"
#include "Feedback/CSfdFeedback.h"
#include "Feedback/CTessaformFeedback.h"
#include "Feedback/CUniFeedbackNone.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Feedback/FeedbackType.h"
#include "ScopedLogCapture.h"
#include "ScriptedFpgaFeedback.h"

namespace {

using Command = ScriptedFpgaFeedback::Command;
using Response = ScriptedFpgaFeedback::Response;

TEST(FpgaCommandTest, BusyBitThatNeverClearsTimesOutAfterFirstTestAndTimeoutMore)
{
    for (const std::uint32_t timeout : {0U, 1U, 5U}) {
        SCOPED_TRACE(timeout);
        ScriptedFpgaFeedback fpga;
        CUniFeedbackNone device(fpga.Feedback());
        fpga.SetStuckBusy(true);
        EXPECT_EQ(device.ExecuteFpgaCommand(6, 1, 0, nullptr, timeout), 125);
        EXPECT_EQ(fpga.BusyTests(), timeout + 1);
        EXPECT_TRUE(fpga.Commands().empty());
    }
}

TEST(FpgaCommandTest, BusyAfterTheCommandIsWaitedForWithinTheTimeout)
{
    ScriptedFpgaFeedback fpga;
    CUniFeedbackNone device(fpga.Feedback());
    fpga.Script(6, Response{3, 0, {}});
    EXPECT_EQ(device.ExecuteFpgaCommand(6, 1, 0, nullptr, 3), 0);
    fpga.Script(6, Response{4, 0, {}});
    EXPECT_EQ(device.ExecuteFpgaCommand(6, 1, 0, nullptr, 3), 125);
}

TEST(FpgaCommandTest, ErrorBitsFailTheCommandWithAWarning)
{
    ScopedLogCapture log;
    ScriptedFpgaFeedback fpga;
    CUniFeedbackNone device(fpga.Feedback());
    fpga.Script(6, Response{0, 0x04, {}});
    EXPECT_EQ(device.ExecuteFpgaCommand(6, 1, 0, nullptr, 10), 1);
    EXPECT_TRUE(log.Contains("Warning Error FPGA did not complete command successfully (cmd:0x6 data:0x1 status:0x4)"));
    fpga.Script(6, Response{0, 0x02, {}});
    EXPECT_EQ(device.ExecuteFpgaCommand(6, 1, 0, nullptr, 10), 0);
    EXPECT_EQ(fpga.Commands(), (std::vector<Command>{{6, 1}, {6, 1}}));
}

TEST(FpgaCommandTest, CopiesExactlyTheResponseLength)
{
    ScriptedFpgaFeedback fpga;
    CUniFeedbackNone device(fpga.Feedback());
    const std::vector<std::uint8_t> response{1, 2, 3, 4, 5, 6, 7, 8};
    for (const std::uint16_t length : {std::uint16_t{6}, std::uint16_t{0}}) {
        SCOPED_TRACE(length);
        fpga.Script(2, Response{0, 0, response});
        std::vector<std::uint8_t> buffer(8, 0xEE);
        EXPECT_EQ(device.ExecuteFpgaCommand(2, 0, length, buffer.data(), 1), 0);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], i < length ? response[i] : 0xEE) << i;
        }
    }
}

TEST(FpgaCommandTest, ResponseBeyondTheDataWindowIsRefused)
{
    ScriptedFpgaFeedback fpga;
    CUniFeedbackNone device(fpga.Feedback());
    std::vector<std::uint8_t> buffer(1100, 0);
    EXPECT_EQ(device.ExecuteFpgaCommand(2, 0, 1024, buffer.data(), 1), 0);
    EXPECT_EQ(device.ExecuteFpgaCommand(2, 0, 1025, buffer.data(), 1), CFpgaFeedback::STATUS_OUT_OF_WINDOW);
    EXPECT_EQ(device.ExecuteFpgaCommand(2, 0, 4, nullptr, 1), 3);
    EXPECT_EQ(CNoFeedback().ExecuteFpgaCommand(2, 0, 0, nullptr, 1), 3);
}

// A refused type command ends the initialisation in setup mode.
TEST(UniFeedbackTest, InitializeStaysInSetupModeWhenTheTypeCommandFails)
{
    ScopedLogCapture log;
    ScriptedFpgaFeedback fpga;
    CTessaformDrive drive;
    CTessaformFeedback device(fpga.Feedback(), drive, nullptr, 57);
    (void)drive.ConnectFeedbackBlock(57, 0);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (std::vector<Command>{{45, 1}, {6, 63}, {45, 0}}));

    ScriptedFpgaFeedback failing;
    CTessaformFeedback failing_device(failing.Feedback(), drive, nullptr, 57);
    failing.Script(6, Response{0, 0x08, {}});
    EXPECT_FALSE(failing_device.Initialize());
    EXPECT_EQ(failing.Commands(), (std::vector<Command>{{45, 1}, {6, 63}}));
    EXPECT_TRUE(log.Contains("Info Failed to set FB type (1)"));

    ScriptedFpgaFeedback no_setup;
    CTessaformFeedback no_setup_device(no_setup.Feedback(), drive, nullptr, 57);
    no_setup.Script(45, Response{0, 0x20, {}});
    EXPECT_FALSE(no_setup_device.Initialize());
    EXPECT_EQ(no_setup.Commands(), (std::vector<Command>{{45, 1}}));
    EXPECT_TRUE(log.Contains("Warning Failed to enter setup mode, status = 1"));
}

TEST(UniFeedbackTest, NoneDeviceSetsTypeOneWithoutSetupMode)
{
    ScopedLogCapture log;
    ScriptedFpgaFeedback fpga;
    CUniFeedbackNone device(fpga.Feedback());
    EXPECT_TRUE(device.Initialize());
    fpga.Script(6, Response{0, 0x10, {}});
    EXPECT_FALSE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (std::vector<Command>{{6, 1}, {6, 1}}));
    EXPECT_TRUE(log.Contains("Info Failed setting FB type to None (1)"));
    EXPECT_EQ(device.GetResolution(), 0U);
    EXPECT_FALSE(CNoFeedback().Initialize());
    EXPECT_EQ(CNoFeedback().GetResolution(), 1U);
}

TEST(UniFeedbackTest, TrackingCalibrationThresholdAndReadBacks)
{
    ScriptedFpgaFeedback fpga;
    CSfdFeedback sine(fpga.Feedback(), 41);
    CTessaformDrive drive;
    EXPECT_EQ(sine.SetTrackingCalibration(true), 0);
    EXPECT_EQ(sine.SetTrackingCalibration(false), 0);
    EXPECT_EQ(sine.SetCalibrationThreshold(1536, 99), 0);
    EXPECT_EQ(fpga.Commands(), (std::vector<Command>{{18, 7}, {18, 0}, {11, 1030}}));

    fpga.SetRegister(64, 0x11112222);
    fpga.SetRegister(68, 0x33334444);
    fpga.SetRegister(72, 0x55556666);
    EXPECT_EQ(sine.GetSineGainCalibration(), 0x4444);
    EXPECT_EQ(sine.GetCosineGainCalibration(), 0x3333);
    EXPECT_EQ(sine.GetCosineOffsetCalibration(), 0x1111);
    EXPECT_EQ(sine.GetSineOffsetCalibration(), 0x2222);
    EXPECT_EQ(sine.GetPhaseOffsetCalibration(), 0x6666);
    fpga.FailRegisterRead(68, 77);
    EXPECT_EQ(sine.GetSineGainCalibration(), 77);
}

TEST(FeedbackTypeTest, AbsoluteTypes)
{
    for (const std::int16_t type : {35, 43, 63, 135, -1, 143}) {
        EXPECT_FALSE(IsAbsoluteFeedbackType(type)) << type;
    }
    for (const std::int16_t type : {42, 64, 30, 46, 141}) {
        EXPECT_TRUE(IsAbsoluteFeedbackType(type)) << type;
    }
}

TEST(EncoderSafetyInfoTest, IdentityIsSerialisedIntoItsBytes)
{
    EncoderSafetyInfo info;
    info.SetIdentity(20, 12, "ECN1325", "123456789012345");
    EXPECT_EQ(info.identity_valid, 1);
    EXPECT_EQ(info.identity[0], 20);
    EXPECT_EQ(info.identity[1], 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info.identity[2])), "ECN1325");
    EXPECT_EQ(info.identity[31], 0);
    // The serial number is cut to ten characters and its terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info.identity[32]), 10), "1234567890");
    EXPECT_EQ(info.identity[42], 0);
    info.state = EncoderSafetyInfo::STATE_COMPLETE;
    info.Clear();
    EXPECT_EQ(info.identity_valid, 0);
    EXPECT_EQ(info.state, EncoderSafetyInfo::STATE_EMPTY);
    EXPECT_EQ(info.identity[0], 0);
}

// A memory device whose memory read is scripted.
class ScriptedMemoryFeedback : public CMemoryFeedback
{
public:
    using CMemoryFeedback::CMemoryFeedback;
    std::uint64_t GetResolution() const override { return 1; }
    std::uint64_t GetPositionResolution() const override { return 1; }
    EStatus ReadMotorMemory() override
    {
        ++reads;
        return read_status;
    }
    EStatus ReadSafetyData() override
    {
        ++safety_reads;
        return CmdStatus::UnknownFault;
    }
    bool IsSil2() const override { return sil2; }

    EStatus read_status = 0;
    bool sil2 = false;
    int reads = 0;
    int safety_reads = 0;
};

TEST(MemoryFeedbackTest, SetMemorySizeAcceptsUpTo640)
{
    ScriptedFpgaFeedback fpga;
    ScriptedMemoryFeedback device(fpga.Feedback(), 30);
    EXPECT_EQ(device.GetImageLength(), 512);
    device.SetMemorySize(640);
    EXPECT_EQ(device.GetImageLength(), 640);
    EXPECT_THROW(device.SetMemorySize(641), AssertException);
}

TEST(MemoryFeedbackTest, LoadKeepsFlagsClearWhenTheReadFailsAndReadsSafetyDataOnlyForSil)
{
    ScriptedFpgaFeedback fpga;
    ScriptedMemoryFeedback device(fpga.Feedback(), 30);
    device.read_status = 5;
    device.LoadMotorMemory();
    EXPECT_FALSE(device.WasMemoryRead());
    EXPECT_FALSE(device.HasValidMotorData());
    EXPECT_EQ(device.safety_reads, 0);

    // An image of 0xFF bytes is read but does not decode.
    device.read_status = 0;
    device.sil2 = true;
    device.LoadMotorMemory();
    EXPECT_TRUE(device.WasMemoryRead());
    EXPECT_FALSE(device.HasValidMotorData());
    EXPECT_NE(device.GetDecodeResult(), 0U);
    EXPECT_EQ(device.safety_reads, 1);

    CStringCharBuf out(256);
    device.PrintIdentity(out);
    device.PrintDiagnostics(out);
    out.OnFull();
    EXPECT_EQ(out.GetCollected(), "Safety: SIL2\r\nRead Motor Memory Error Code: " +
                                      std::to_string(device.GetDecodeResult()) + "\r\nChecksum: 0\r\n");
}

TEST(MemoryFeedbackTest, PrintMotorMemory)
{
    CStringCharBuf out(256);
    EXPECT_EQ(CNoFeedback().PrintMotorMemory(out), 0);
    out.OnFull();
    EXPECT_EQ(out.GetCollected(), "No motor memory available\r\n");

    ScriptedFpgaFeedback fpga;
    ScriptedMemoryFeedback device(fpga.Feedback(), 30);
    device.SetMemorySize(20);
    CStringCharBuf dump(256);
    EXPECT_EQ(device.PrintMotorMemory(dump), 0);
    dump.OnFull();
    EXPECT_NE(dump.GetCollected().find("00 00"), std::string::npos) << dump.GetCollected();
    EXPECT_EQ(dump.GetSignedMode(), CCharBuf::kModeDecimal);
}

TEST(SfdFeedbackTest, InitializeSendsSetupTypeAndStaysInSetupModeOnFailure)
{
    ScriptedFpgaFeedback fpga;
    CSfdFeedback device(fpga.Feedback(), 41);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (std::vector<Command>{{45, 1}, {6, 41}, {45, 0}}));
    EXPECT_TRUE(device.WasMemoryRead());

    // The type command may take up to 3200 busy tests.
    ScriptedFpgaFeedback slow;
    CSfdFeedback slow_device(slow.Feedback(), 41);
    slow.Script(6, Response{3200, 0, {}});
    EXPECT_TRUE(slow_device.Initialize());
    slow.Script(6, Response{3201, 0, {}});
    EXPECT_FALSE(slow_device.Initialize());
    EXPECT_EQ(slow.Commands().back(), (Command{6, 41}));

    ScopedLogCapture log;
    ScriptedFpgaFeedback failing;
    CSfdFeedback failing_device(failing.Feedback(), 45);
    failing.Script(6, Response{0, 0x04, {}});
    EXPECT_FALSE(failing_device.Initialize());
    EXPECT_EQ(failing.Commands(), (std::vector<Command>{{45, 1}, {6, 45}}));
    EXPECT_FALSE(failing_device.WasMemoryRead());
    EXPECT_TRUE(log.Contains("Info Failed setting feedback type (1)"));
}

TEST(SfdFeedbackTest, MotorTemperature)
{
    struct Case
    {
        std::int16_t type;
        std::uint32_t reg;
        bool valid;
        std::uint32_t value;
    };
    const Case cases[] = {
        {41, 0x4000, true, 6810},    // x = 64: 64 x 6810 / 64
        {41, 0x0100, true, 53},      // x = 1: 6810 / 127
        {41, 0x8000, false, 0},      // x = 128
        {41, 0xFF00, false, 0},
        {45, 0x12345678, true, 0x5678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        ScriptedFpgaFeedback fpga;
        CSfdFeedback device(fpga.Feedback(), c.type);
        fpga.SetRegister(48, c.reg);
        std::uint32_t value = 0;
        bool valid = false;
        bool supported = false;
        device.ReadMotorTemperature(value, valid, supported);
        EXPECT_TRUE(supported);
        EXPECT_EQ(valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
    ScriptedFpgaFeedback fpga;
    CSfdFeedback device(fpga.Feedback(), 41);
    fpga.FailRegisterRead(48, 9);
    std::uint32_t value = 0;
    bool valid = true;
    bool supported = false;
    device.ReadMotorTemperature(value, valid, supported);
    EXPECT_TRUE(supported);
    EXPECT_FALSE(valid);
}

TEST(SfdFeedbackTest, MemoryReadSwapsTheBytesOfEachHalfWord)
{
    ScriptedFpgaFeedback fpga;
    CSfdFeedback device(fpga.Feedback(), 41);
    fpga.SetData(0, {0x11, 0x22, 0x33, 0x44});
    fpga.SetData(380, {0xA1, 0xA2, 0xA3, 0xA4});
    fpga.SetData(384, {0x55, 0x55, 0x55, 0x55});
    ASSERT_EQ(device.ReadMotorMemory(), 0);
    const std::uint8_t* image = device.GetImage();
    for (std::size_t i = 0; i < 128; ++i) {
        ASSERT_EQ(image[i], 0xFF) << i;
    }
    EXPECT_EQ((std::vector<std::uint8_t>(image + 128, image + 132)), (std::vector<std::uint8_t>{0x22, 0x11, 0x44, 0x33}));
    EXPECT_EQ((std::vector<std::uint8_t>(image + 508, image + 512)), (std::vector<std::uint8_t>{0xA2, 0xA1, 0xA4, 0xA3}));
    EXPECT_EQ(device.GetResolution(), 1ULL << 24);
    EXPECT_EQ(device.GetPositionResolution(), 1ULL << 32);
}

TEST(IdealFeedbackTest, MotorDataComeFromTheIdealFile)
{
    std::uint32_t simulated_bits = 0x40;
    ScriptedFpgaFeedback fpga;
    CIdealFeedback device(fpga.Feedback(), simulated_bits);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (std::vector<Command>{{45, 1}, {6, 63}, {45, 0}}));
    EXPECT_TRUE(device.WasMemoryRead());
    EXPECT_TRUE(device.HasValidMotorData());
    std::string id;
    EXPECT_EQ(device.GetMotorDataFile().GetMotorIdText(id), 0);
    EXPECT_EQ(id, "000000063ideal");
    EXPECT_EQ(device.GetMotorDataFile().GetBrakeCharacteristics().Value(), 240);
    simulated_bits = 0;
    EXPECT_EQ(device.GetMotorDataFile().GetBrakeCharacteristics().Value(), 0);
}

TEST(TessaformFeedbackTest, InitializeAnswersTheValidFlagOfItsModelSlot)
{
    CTessaformDrive drive;
    ScriptedFpgaFeedback fpga;
    CTessaformFeedback device(fpga.Feedback(), drive, nullptr, 59);
    EXPECT_EQ(device.GetSlot(), 2U);
    EXPECT_FALSE(device.Initialize());
    (void)drive.ConnectFeedbackBlock(59, 0);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands().at(1), (Command{6, 63}));
    EXPECT_FALSE(device.WasMemoryRead());
    EXPECT_EQ(device.GetResolution(), 1ULL << 32);
    EXPECT_THROW(CTessaformFeedback(fpga.Feedback(), drive, nullptr, 62), AssertException);
}

}  // namespace
