// The HIPERFACE device against a scripted encoder behind the FPGA feedback
// module: identification from the type label and the extended type label,
// the resolution commands, the motor memory from data fields 6 to 11 and the
// prints.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CStringCharBuf.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CHiperfaceAnalogFeedback.h"
#include "ScopedLogCapture.h"
#include "ScriptedFpgaFeedback.h"

namespace {

using Command = ScriptedFpgaFeedback::Command;
using Response = ScriptedFpgaFeedback::Response;
using Bytes = std::vector<std::uint8_t>;

const Bytes TYPE_LABEL_REQUEST{0xFF, 0x52};
const Bytes SERIAL_REQUEST{0xFF, 0x56};
const Bytes MEMORY_REQUEST{0xFF, 0x4E};

Bytes FieldRequest(std::uint8_t field) { return {0xFF, 0x4A, field, 0x00, 0x40, 0x55}; }

// The serial reply: serial number at bytes 2 to 10, then the text from byte 11.
Bytes SerialReply(const std::string& serial, const std::string& rest)
{
    Bytes reply(40, 0);
    reply[0] = 0xFF;
    reply[1] = 0x56;
    std::memcpy(reply.data() + 2, serial.data(), std::min<std::size_t>(serial.size(), 9));
    std::memcpy(reply.data() + 11, rest.data(), std::min<std::size_t>(rest.size(), 29));
    return reply;
}

// A 64-byte extended type label whose checksum byte makes the XOR 0.
Bytes HiperfaceAnalogFeedbackLabel(std::uint8_t type, std::uint32_t resolution, std::uint32_t range, const std::string& designation)
{
    Bytes label(64, 0);
    label[1] = type;
    for (int i = 0; i < 4; ++i) {
        label[2 + i] = static_cast<std::uint8_t>(resolution >> (24 - 8 * i));
        label[6 + i] = static_cast<std::uint8_t>(range >> (24 - 8 * i));
    }
    std::memcpy(label.data() + 10, designation.data(), std::min<std::size_t>(designation.size(), 18));
    label[28] = 0x12;
    label[29] = 0x34;
    label[30] = 7;
    std::uint8_t check = 0;
    for (std::size_t i = 1; i < label.size(); ++i) {
        check ^= label[i];
    }
    label[0] = check;
    return label;
}

// The (command, data) pairs sent, without the serial transactions.
std::vector<Command> HiperfaceAnalogModuleCommands(const ScriptedFpgaFeedback& fpga)
{
    std::vector<Command> commands;
    for (const Command& command : fpga.Commands()) {
        if (command.first != 1) {
            commands.push_back(command);
        }
    }
    return commands;
}

class HiperfaceAnalogFeedbackTest : public ::testing::Test
{
protected:
    // A HIPERFACE encoder of the type code with 12 data fields, field f
    // filled with the byte f.
    void Encoder(std::uint8_t type_code, std::uint8_t settings = 0x24)
    {
        m_fpga.SetHiperfaceReply(TYPE_LABEL_REQUEST, Response{0, 0, {0xFF, 0x52, settings, type_code, 0x10, 0x03, 0}});
        m_fpga.SetHiperfaceReply(SERIAL_REQUEST, Response{0, 0, SerialReply("123456789", "V1.02 20240501")});
        m_fpga.SetHiperfaceReply(MEMORY_REQUEST, Response{0, 0, {0xFF, 0x4E, 0x08, 12, 0}});
        for (std::uint8_t field = 6; field <= 11; ++field) {
            Field(field, Bytes(64, field));
        }
    }
    void Field(std::uint8_t field, const Bytes& data)
    {
        Bytes reply(70, 0);
        std::memcpy(reply.data() + 5, data.data(), 64);
        m_fpga.SetHiperfaceReply(FieldRequest(field), Response{0, 0, reply});
    }
    std::string Print(bool diagnostics = false)
    {
        CStringCharBuf out(4096);
        diagnostics ? m_device.PrintDiagnostics(out) : m_device.PrintIdentity(out);
        out.OnFull();
        return out.GetCollected();
    }
    std::vector<Command> ModuleCommands() const { return HiperfaceAnalogModuleCommands(m_fpga); }

    ScopedLogCapture m_log;
    ScriptedFpgaFeedback m_fpga;
    CFeedbackUserParameters m_parameters{{-1, 33}};
    CHiperfaceAnalogFeedback m_device{m_fpga.Feedback(), m_parameters};
};

TEST_F(HiperfaceAnalogFeedbackTest, KnownTypeConfiguresBitsAndResolutionAndReadsTheMotorFields)
{
    Encoder(0x27);
    ASSERT_TRUE(m_device.Initialize());
    EXPECT_EQ(m_fpga.Commands(),
              (std::vector<Command>{{45, 1}, {6, 33}, {1, 2}, {1, 2}, {1, 2}, {1, 6}, {1, 6}, {1, 6}, {1, 6},
                                    {1, 6}, {1, 6}, {7, 0x0C0F}, {47, 1}, {43, 1024}, {45, 0}}));
    EXPECT_EQ(m_device.GetSingleturnBits(), 15);
    EXPECT_EQ(m_device.GetMultiturnBits(), 12);
    EXPECT_EQ(m_device.GetResolution(), 1024ULL << 24);
    EXPECT_EQ(m_device.GetPositionResolution(), 1ULL << 32);
    EXPECT_TRUE(m_device.WasMemoryRead());
    EXPECT_EQ(m_device.GetImageLength(), 640);
    // Fields 6 to 11 fill the image from byte 256; the bytes before stay 0.
    EXPECT_EQ(m_device.GetImage()[255], 0);
    EXPECT_EQ(m_device.GetImage()[256], 6);
    EXPECT_EQ(m_device.GetImage()[639], 11);

    EXPECT_EQ(Print(), "Safety: None\r\nSerial number: 123456789\r\nFirmware version: V1.02\r\n"
                       "Firmware date: 20240501\r\nResolution: 17179869184\r\nSingle-turn bits: 15\r\n"
                       "Multi-turn bits: 12\r\nEncoder Type: 0x27 SRM\r\n");
    EXPECT_TRUE(m_log.Contains("Info Buffer Size: 182"));
    EXPECT_EQ(Print(true), "Read Motor Memory Error Code: " + std::to_string(m_device.GetDecodeResult()) +
                               "\r\nChecksum: " +
                               std::to_string(m_device.GetMotorDataFile().GetComputedChecksum()) +
                               "\r\nRs485: 9600 Bd Odd parity\r\nOptions: 3 \r\nMemory:\r\n256 bytes total.\r\n"
                               "128 bytes free.\r\n12 Datafields defined.\r\n");
}

TEST_F(HiperfaceAnalogFeedbackTest, ResolutionFormatZeroShiftsTheResolution)
{
    Encoder(0x32);
    m_device.SetResolutionFormat(0);
    ASSERT_TRUE(m_device.Initialize());
    EXPECT_EQ(ModuleCommands(), (std::vector<Command>{{45, 1}, {6, 33}, {7, 0x0C}, {47, 0}, {43, 128 << 8}, {45, 0}}));
}

TEST_F(HiperfaceAnalogFeedbackTest, ExtendedLabelGivesBitsFromResolutionAndRange)
{
    struct Case
    {
        std::uint8_t type;
        std::uint32_t resolution;
        std::uint32_t range;
        std::uint8_t singleturn;
        std::uint8_t multiturn;
    };
    const Case cases[] = {
        {0, 2048, 4096, 16, 12},
        {0, 2048, 0, 16, 0},
        {0, 0x10000, 1, 5, 0},  // no set bit in the low 16 bits
        {1, 40, 1U << 30, 32, 3},
        {1, 40, 1024, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        ScriptedFpgaFeedback fpga;
        CFeedbackUserParameters parameters{{-1, 33}};
        CHiperfaceAnalogFeedback device(fpga.Feedback(), parameters);
        fpga.SetHiperfaceReply(TYPE_LABEL_REQUEST, Response{0, 0, {0xFF, 0x52, 0, 0xFF, 0x10, 0, 0}});
        Bytes reply(70, 0);
        const Bytes label = HiperfaceAnalogFeedbackLabel(c.type, c.resolution, c.range, "TESTENC");
        std::memcpy(reply.data() + 5, label.data(), 64);
        fpga.SetHiperfaceReply(FieldRequest(0xFF), Response{0, 0, reply});
        // No serial number and no memory: both failures let identification go on.
        EXPECT_TRUE(device.Initialize());
        EXPECT_EQ(device.GetLabelState(), CHiperfaceAnalogFeedback::LABEL_VALID);
        EXPECT_EQ(device.GetSingleturnBits(), c.singleturn);
        EXPECT_EQ(device.GetMultiturnBits(), c.multiturn);
        EXPECT_EQ(parameters.GetMechType().Value(), c.type);
    }
}

TEST_F(HiperfaceAnalogFeedbackTest, LinearLabelSendsTheAbsoluteResolutionAndFollowsTheMotorPitch)
{
    // Range 1024: 15 single-turn bits, c = 10, factor 2^22.
    m_fpga.SetHiperfaceReply(TYPE_LABEL_REQUEST, Response{0, 0, {0xFF, 0x52, 0, 0xFF, 0x10, 0, 0}});
    Bytes reply(70, 0);
    const Bytes label = HiperfaceAnalogFeedbackLabel(1, 40, 1024, "LINEAR");
    std::memcpy(reply.data() + 5, label.data(), 64);
    m_fpga.SetHiperfaceReply(FieldRequest(0xFF), Response{0, 0, reply});
    ASSERT_TRUE(m_device.Initialize());
    // Without an axis the periods are 256.
    EXPECT_EQ(ModuleCommands(),
              (std::vector<Command>{{45, 1}, {6, 33}, {7, 15}, {47, 1}, {14, 256U << 22}, {43, 256}, {45, 0}}));
    EXPECT_EQ(m_device.GetResolution(), (1000000ULL << 24) / 40);
    EXPECT_EQ(m_device.GetPositionResolution(), m_device.GetResolution());

    // With an axis the motor pitch sets the periods: 32000 * 1000 / 40.
    m_parameters.SetUsedByAxis([] { return true; });
    std::uint64_t seen = 0;
    auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
        [&seen](std::uint64_t bits) { seen |= bits; });
    ASSERT_TRUE(m_parameters.AttachObserver(observer));
    const std::size_t before = ModuleCommands().size();
    m_parameters.SetMotorPitch(32000);
    const std::vector<Command> all = ModuleCommands();
    EXPECT_EQ(std::vector<Command>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (std::vector<Command>{{45, 1}, {7, 15}, {47, 1}, {14, 800000U << 22}, {43, 800000}, {45, 0}}));
    EXPECT_NE(seen & CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED, 0U);
    EXPECT_EQ(m_device.GetPositionResolution(), (1000ULL << 32) / 32000);
    EXPECT_TRUE(m_log.Contains("Error Failed initializing serial number and program version label (1)"));
}

// The FPGA refusing one of the configuration commands after the encoder
// parameters (a linear label, so that command 14 is sent too): the position
// bits and both resolutions fail the initialisation with their Info line and
// setup mode is left; the resolution format's answer is not used.
TEST_F(HiperfaceAnalogFeedbackTest, RefusedConfigurationCommandsFailTheInitialisation)
{
    const Command enter{45, 1}, type{6, 33}, bits{7, 15}, format{47, 1}, absolute{14, 256U << 22},
        incremental{43, 256}, exit{45, 0};
    struct Case
    {
        std::uint32_t refused;
        bool refused_exit;  // the second command 45 (leaving setup mode) is the refused one
        const char* log;
        bool initialized;
        std::vector<Command> sent;
    };
    const Case cases[] = {
        {7, false, "Info Failed to set number of position bits 15 (1)", false, {enter, type, bits, exit}},
        {47, false, "Warning Error FPGA did not complete command successfully (cmd:0x2f data:0x1 status:0x4)", true,
         {enter, type, bits, format, absolute, incremental, exit}},
        {14, false, "Info Failed to set absolute Resolution 1073741824 (1)", false,
         {enter, type, bits, format, absolute, exit}},
        {43, false, "Info Failed to set Resolution 256 (1)", false,
         {enter, type, bits, format, absolute, incremental, exit}},
        {45, true, "Warning Failed to exit setup mode, status = 1", false,
         {enter, type, bits, format, absolute, incremental, exit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        ScopedLogCapture log;
        ScriptedFpgaFeedback fpga;
        CFeedbackUserParameters parameters{{-1, 33}};
        CHiperfaceAnalogFeedback device(fpga.Feedback(), parameters);
        fpga.SetHiperfaceReply(TYPE_LABEL_REQUEST, Response{0, 0, {0xFF, 0x52, 0, 0xFF, 0x10, 0, 0}});
        Bytes reply(70, 0);
        const Bytes label = HiperfaceAnalogFeedbackLabel(1, 40, 1024, "LINEAR");
        std::memcpy(reply.data() + 5, label.data(), 64);
        fpga.SetHiperfaceReply(FieldRequest(0xFF), Response{0, 0, reply});
        if (c.refused_exit) {
            fpga.Script(45, Response{});
        }
        fpga.Script(c.refused, Response{0, 0x04, {}});
        EXPECT_EQ(device.Initialize(), c.initialized);
        EXPECT_TRUE(log.Contains(c.log));
        EXPECT_EQ(HiperfaceAnalogModuleCommands(fpga), c.sent);
    }
}

TEST_F(HiperfaceAnalogFeedbackTest, LabelWithABadChecksumIsInvalidAndFailsIdentification)
{
    m_fpga.SetHiperfaceReply(TYPE_LABEL_REQUEST, Response{0, 0, {0xFF, 0x52, 0, 0xFF, 0x10, 0, 0}});
    Bytes reply(70, 0);
    Bytes label = HiperfaceAnalogFeedbackLabel(0, 2048, 4096, "BROKEN");
    label[63] ^= 1;
    std::memcpy(reply.data() + 5, label.data(), 64);
    m_fpga.SetHiperfaceReply(FieldRequest(0xFF), Response{0, 0, reply});
    EXPECT_FALSE(m_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Error Failed initializing extended type label (3)"));
    EXPECT_EQ(m_fpga.Commands().back(), (Command{45, 0}));
    EXPECT_EQ(m_device.GetLabelState(), CHiperfaceAnalogFeedback::LABEL_INVALID);
    const std::string printed = Print();
    EXPECT_NE(printed.find("Encoder Type: 0xff BROKEN\r\nExtended Type Label:\r\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Extended Type Label:\r\n Checksum: "), std::string::npos);
    EXPECT_NE(printed.find(" (invalid)\r\n Type: 0\r\n"), std::string::npos) << printed;
}

TEST_F(HiperfaceAnalogFeedbackTest, ValidLabelPrintsItsFields)
{
    m_fpga.SetHiperfaceReply(TYPE_LABEL_REQUEST, Response{0, 0, {0xFF, 0x52, 0, 0xFF, 0x10, 0, 0}});
    Bytes reply(70, 0);
    const Bytes label = HiperfaceAnalogFeedbackLabel(0, 2048, 4096, "ABCDEFGHIJKLMNOPQR");
    std::memcpy(reply.data() + 5, label.data(), 64);
    m_fpga.SetHiperfaceReply(FieldRequest(0xFF), Response{0, 0, reply});
    ASSERT_TRUE(m_device.Initialize());
    const std::string printed = Print();
    const std::string expected_tail =
        "Encoder Type: 0xff ABCDEFGHIJKLMNOPQR\r\nExtended Type Label:\r\n Checksum: " + std::to_string(label[0]) +
        " (valid)\r\n Type: 0\r\n Resolution: 2048\r\n Range: 4096\r\n"
        " Designation: A B C D E F G H I J K L M N O P Q R \r\n Parameter Selector: 4660\r\n"
        " Parameter Values: 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \r\n";
    ASSERT_GE(printed.size(), expected_tail.size());
    EXPECT_EQ(printed.substr(printed.size() - expected_tail.size()), expected_tail);
}

TEST_F(HiperfaceAnalogFeedbackTest, FailuresOfTheIdentificationSteps)
{
    // An unknown type code.
    Encoder(0x50);
    EXPECT_FALSE(m_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Warning Unknown hiperface extended encoder type: 80"));
    EXPECT_TRUE(m_log.Contains("Error Failed initializing encoder params (3)"));
    EXPECT_EQ(m_fpga.Commands().back(), (Command{45, 0}));

    // No type label.
    ScriptedFpgaFeedback silent;
    CHiperfaceAnalogFeedback silent_device(silent.Feedback(), m_parameters);
    EXPECT_FALSE(silent_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Warning Failed initializing type label (1)"));
    EXPECT_EQ(silent.Commands().back(), (Command{45, 0}));

    // A refused type command leaves setup mode too.
    ScriptedFpgaFeedback refused;
    CHiperfaceAnalogFeedback refused_device(refused.Feedback(), m_parameters);
    refused.Script(6, Response{0, 0x04, {}});
    EXPECT_FALSE(refused_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Info Failed initializing feedback 1"));
    EXPECT_EQ(refused.Commands(), (std::vector<Command>{{45, 1}, {6, 33}, {45, 0}}));
}

TEST_F(HiperfaceAnalogFeedbackTest, SerialNumberWithoutAFirmwareBlankStillIdentifies)
{
    Encoder(0x22);
    // The blank at byte 11 ends an empty firmware version.
    m_fpga.SetHiperfaceReply(SERIAL_REQUEST, Response{0, 0, SerialReply("ABCDEFGHI", " 2024")});
    EXPECT_TRUE(m_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Error Failed initializing serial number and program version label (3)"));
    EXPECT_STREQ(m_device.GetSerialNumber(), "ABCDEFGHI");
    EXPECT_STREQ(m_device.GetFirmwareVersion(), "");
    EXPECT_EQ(Print().find("Firmware"), std::string::npos);
}

TEST_F(HiperfaceAnalogFeedbackTest, MotorMemoryNeedsTwelveFieldsAndEveryFieldRead)
{
    Encoder(0x22);
    m_fpga.SetHiperfaceReply(MEMORY_REQUEST, Response{0, 0, {0xFF, 0x4E, 0x08, 11, 0}});
    EXPECT_TRUE(m_device.Initialize());
    EXPECT_FALSE(m_device.WasMemoryRead());
    EXPECT_TRUE(m_log.Contains("Error Unexpected number of data fields. Expected 12, Actual 11"));

    ScriptedFpgaFeedback fpga;
    CHiperfaceAnalogFeedback device(fpga.Feedback(), m_parameters);
    fpga.SetHiperfaceReply(TYPE_LABEL_REQUEST, Response{0, 0, {0xFF, 0x52, 0x17, 0x22, 0x10, 0, 0}});
    fpga.SetHiperfaceReply(MEMORY_REQUEST, Response{0, 0, {0xFF, 0x4E, 0x08, 12, 0}});
    EXPECT_TRUE(device.Initialize());
    EXPECT_FALSE(device.WasMemoryRead());
    EXPECT_TRUE(m_log.Contains("Error Failed reading encoder memory - data field 6 (1)"));
    CStringCharBuf out(1024);
    device.PrintDiagnostics(out);
    out.OnFull();
    // Baud code 7 has no rate; parity bits 0x10 end the line.
    EXPECT_NE(out.GetCollected().find("Rs485: unknown Bd\r\n"), std::string::npos) << out.GetCollected();
}

}  // namespace
