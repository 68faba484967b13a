// The simulated safety modules, driven frame by frame as the data link layer
// drives them: the start-up hand-shake against a scripted drive, the drive's
// requests in operation, the parameter channel with the firmware image read
// and the credentials, the firmware channel and safety over EtherCAT.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "ScopedLogCapture.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CPassThroughPlusSimulation.h"
#include "Safety/CSmmSimulation.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Safety::CUartFrame;

CUartFrame MakeFrame(std::uint8_t channel, const Bytes& payload)
{
    CUartFrame frame;
    frame.SetChannel(channel);
    frame.SetLength(static_cast<std::uint8_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), frame.Payload());
    return frame;
}

Bytes PayloadOf(const CUartFrame& frame)
{
    return {frame.Payload(), frame.Payload() + frame.Length()};
}

// One module frame of the cyclic channel taken apart.
struct ModuleFrame
{
    Bytes payload;
    std::uint8_t process_data_length = 0;
    Bytes request;  // code and data
    Bytes answer;   // code and data
};

ModuleFrame Split(const Bytes& payload)
{
    ModuleFrame frame;
    frame.payload = payload;
    std::size_t index = 0;
    frame.process_data_length = payload.at(index);
    index += 1 + frame.process_data_length;
    const std::size_t request_length = payload.at(index);
    frame.request.assign(payload.begin() + static_cast<std::ptrdiff_t>(index + 1),
                         payload.begin() + static_cast<std::ptrdiff_t>(index + 1 + request_length));
    index += 1 + request_length;
    const std::size_t answer_length = payload.at(index);
    frame.answer.assign(payload.begin() + static_cast<std::ptrdiff_t>(index + 1),
                        payload.begin() + static_cast<std::ptrdiff_t>(index + 1 + answer_length));
    return frame;
}

// A drive that follows the hand-shake: it answers each module request from
// its own parameter set while the request stands, and sends process data
// once the module has cleared its start-up flag. Its own request block is
// set by the test.
class ScriptedDrive
{
public:
    explicit ScriptedDrive(CSafetyDeviceSimulation& module) : m_module(module) {}

    // One cyclic exchange; nothing when the module gave no answer.
    std::optional<ModuleFrame> Cycle()
    {
        Bytes payload;
        if (m_parameters.GetStartupFlag()) {
            payload.push_back(0);
        } else {
            payload.push_back(18);
            payload.insert(payload.end(), 18, 0);
            payload[10] = drive_byte_2;
        }
        payload.push_back(static_cast<std::uint8_t>(request.size()));
        payload.insert(payload.end(), request.begin(), request.end());
        payload.push_back(static_cast<std::uint8_t>(m_answer.size()));
        payload.insert(payload.end(), m_answer.begin(), m_answer.end());
        EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xC4, payload), 0), 0);
        CUartFrame answer;
        if (m_module.GetAnswerFrame(answer, 0) != 0) {
            return std::nullopt;
        }
        if (answer.Channel() != 0xC4) {
            other_answers.push_back(PayloadOf(answer));
            return std::nullopt;
        }
        ModuleFrame frame = Split(PayloadOf(answer));
        Answer(frame.request);
        return frame;
    }

    // Cycles until the module sends process data in operation (state 6).
    bool RunStartUp()
    {
        for (int i = 0; i < 60; ++i) {
            const std::optional<ModuleFrame> frame = Cycle();
            if (frame && frame->process_data_length == 33 && frame->payload[1] == 6) {
                return true;
            }
        }
        return false;
    }

    Safety::CDriveParameters& Parameters() { return m_parameters; }

    // Every module request seen, one per frame that carried it.
    std::vector<Bytes> seen;
    // Payloads of answers on other channels given in place of a cyclic one.
    std::vector<Bytes> other_answers;
    Bytes request;
    // Answers withheld from the module's write of parameter 9.
    int withhold_version_answers = 0;
    std::uint8_t drive_byte_2 = 0;

private:
    void Answer(const Bytes& module_request)
    {
        m_answer.clear();
        if (module_request.empty()) {
            return;
        }
        seen.push_back(module_request);
        std::uint16_t id = static_cast<std::uint16_t>((module_request.at(1) << 8) | module_request.at(2));
        Safety::CParameterEntry* entry = nullptr;
        if (module_request[0] == 1 && m_parameters.PrepareRead(id) == 0 &&
            m_parameters.GetEntry(id, entry) == 0) {
            m_answer = {19};
            m_answer.resize(1 + entry->GetSize());
            entry->Serialize(m_answer.data() + 1);
        } else if (module_request[0] == 2 && m_parameters.GetEntry(id, entry) == 0) {
            if (id == 9 && withhold_version_answers > 0) {
                --withhold_version_answers;
                return;
            }
            entry->Deserialize(module_request.data() + 3);
            m_answer = {26};
        } else {
            m_answer = {21, 2};
        }
    }

    CSafetyDeviceSimulation& m_module;
    Safety::CDriveParameters m_parameters{2, {}};
    Bytes m_answer;
};

class SmmSimulationTest : public ::testing::Test
{
protected:
    SmmSimulationTest() { m_module.SetPhase(1); }

    // A cyclic exchange in operation with the drive's request block.
    ModuleFrame Request(const Bytes& request)
    {
        m_drive.request = request;
        const std::optional<ModuleFrame> frame = m_drive.Cycle();
        EXPECT_TRUE(frame.has_value());
        return frame.value_or(ModuleFrame{});
    }

    // A frame on the parameter channel after a cyclic one; the module's answer.
    std::optional<Bytes> ParameterRequest(const Bytes& payload)
    {
        CUartFrame answer;
        m_drive.request.clear();
        EXPECT_TRUE(m_drive.Cycle().has_value());
        EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xA4, payload), 0), 0);
        if (m_module.GetAnswerFrame(answer, 0) != 0) {
            return std::nullopt;
        }
        EXPECT_EQ(answer.Channel(), 0xA4);
        return PayloadOf(answer);
    }

    ScopedLogCapture m_log;
    CSmmSimulation m_module;
    ScriptedDrive m_drive{m_module};
};

TEST_F(SmmSimulationTest, StartUpReadsTheDriveAndWritesItsVersion)
{
    const std::optional<ModuleFrame> first = m_drive.Cycle();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload, (Bytes{0, 3, 1, 0, 1, 0, 0}));

    ASSERT_TRUE(m_drive.RunStartUp());
    std::vector<Bytes> requests;
    for (const Bytes& r : m_drive.seen) {
        requests.push_back(r[0] == 2 ? Bytes(r.begin(), r.begin() + 3) : r);
    }
    // Parameters 1 to 7 are read, 9 is written with the version, then the
    // start-up flag is cleared; 8 is never asked for.
    const std::vector<Bytes> expected = {{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5},
                                         {1, 0, 6}, {1, 0, 7}, {2, 0, 9}, {2, 0, 1}};
    EXPECT_EQ(requests, expected);
    const auto& text = m_drive.Parameters().GetVersionText();
    EXPECT_EQ(std::string(text.data(), 11), "B_01-20-000");
    EXPECT_EQ(text[11], 0);
    EXPECT_FALSE(m_drive.Parameters().GetStartupFlag());
    // The module's copy took the drive's values.
    EXPECT_EQ(m_module.GetDriveParameters().m_capabilities, 0x11u);
    EXPECT_EQ(m_module.GetDriveParameters().m_value_3, 256);

    // In operation: 33 bytes of process data, empty request and answer blocks.
    const ModuleFrame operation = Request({});
    EXPECT_EQ(operation.payload.size(), 36u);
    EXPECT_EQ(operation.payload[1], 6);
    EXPECT_EQ(operation.payload[2], 0xC0);
    EXPECT_EQ(m_module.GetUserSafetyState(), 6u);

    // An empty request restarts the start-up at parameter 1.
    CUartFrame answer;
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xC4, {0, 0, 0}), 0), 0);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 2);
    EXPECT_EQ(m_module.GetPhase(), 1u);
}

TEST_F(SmmSimulationTest, ServesTheDriveRequestsInOperation)
{
    ASSERT_TRUE(m_drive.RunStartUp());
    struct Step
    {
        const char* name;
        Bytes request;
        Bytes answer;
    };
    const Step steps[] = {
        {"write axis 1's number 176", {2, 0x10, 0xB0, 7}, {26}},
        {"request gone", {}, {}},
        {"read it back", {1, 0x10, 0xB0}, {19, 7}},
        {"the same request again", {1, 0x10, 0xB0}, {19, 7}},
        {"request gone", {}, {}},
        {"write a read-only parameter", {2, 0x00, 0x06, 1}, {21, 3}},
        {"request gone", {}, {}},
        {"read an absent id", {1, 0x0F, 0xFF}, {21, 2}},
        {"request gone", {}, {}},
        {"read a text", {1, 0x00, 0x13}, {19, 'R', '2', '.', '0', 0, 0, 0, 0}},
        {"request gone", {}, {}},
        {"write a U16 of axis 2", {2, 0x20, 0xE4, 0x01, 0x02}, {26}},
        {"request gone", {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const ModuleFrame frame = Request(step.request);
        EXPECT_EQ(frame.process_data_length, 33);
        EXPECT_TRUE(frame.request.empty());
        EXPECT_EQ(frame.answer, step.answer);
    }
    Safety::CParameterEntry* entry = nullptr;
    ASSERT_EQ(m_module.GetSmmParameters().GetEntry(0x20E4, entry), 0);
    EXPECT_EQ(*entry->m_u16, 0x0102);

    // Axis commands clear and set the axis bits of the process data.
    EXPECT_EQ(Request({5, 0x55, 0x80}).answer, Bytes{26});
    EXPECT_EQ(Request({}).payload[2], 0x40);
    EXPECT_EQ(Request({5, 0xAA, 0x80}).answer, Bytes{26});
    EXPECT_EQ(Request({}).payload[2], 0xC0);
}

TEST_F(SmmSimulationTest, ProtocolFaultsOfTheDriveAssert)
{
    ASSERT_TRUE(m_drive.RunStartUp());
    struct Case
    {
        const char* name;
        Bytes request;
        int line;
    };
    const Case cases[] = {
        {"read of wrong length", {1, 0x00}, 938},
        {"write of wrong length", {2, 0x20, 0xE4, 1}, 982},
        {"axis command for no axis", {5, 0xAA, 0x20}, 1013},
        {"unknown request", {9}, 1054},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request({});
        m_drive.request = c.request;
        try {
            m_drive.Cycle();
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/src/Safety/CSmmSimulation");
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
}

TEST_F(SmmSimulationTest, ReadsItsFirmwareImageInBlocks)
{
    Bytes image;
    int blocks = 0;
    Bytes last;
    std::optional<Bytes> reply = ParameterRequest({0x08});
    while (reply && !reply->empty()) {
        ++blocks;
        image.insert(image.end(), reply->begin() + 1, reply->end());
        if ((*reply)[0] == 0x68) {
            last = *reply;
            break;
        }
        ASSERT_EQ((*reply)[0], 0x78);
        ASSERT_EQ(reply->size(), 255u);
        reply = ParameterRequest({0x18});
    }
    EXPECT_EQ(blocks, 2065);
    EXPECT_EQ(last.size(), 45u);
    ASSERT_EQ(image.size(), 524300u);
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (image[i] != static_cast<std::uint8_t>(i)) {
            FAIL() << "byte " << i;
        }
    }
    // The read is over: a next block is refused.
    EXPECT_THROW(ParameterRequest({0x18}), AssertException);
}

// The parameter channel answers only after a cyclic answer.
TEST_F(SmmSimulationTest, ParameterRepliesFollowACyclicAnswer)
{
    CUartFrame answer;
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xA4, {0x01}), 0), 0);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 2);
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xC4, {0, 0, 0}), 0), 0);
    ASSERT_EQ(m_module.GetAnswerFrame(answer, 0), 0);
    EXPECT_EQ(answer.Channel(), 0xC4);
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0x11, {}), 0), 1);
    ASSERT_EQ(m_module.GetAnswerFrame(answer, 0), 0);
    EXPECT_EQ(PayloadOf(answer), Bytes{0x61});
    EXPECT_EQ(m_module.GetUserSafetyState(), 5u);
    // Data blocks close the download unless the frame is full.
    EXPECT_EQ(ParameterRequest(Bytes(255, 0x12)), Bytes{0x72});
    EXPECT_EQ(ParameterRequest({0x02, 0}), Bytes{0x62});
    EXPECT_THROW(ParameterRequest({0x02, 0}), AssertException);
}

Bytes CredentialRecord(std::uint8_t command, const std::string& user, const std::string& password)
{
    Bytes record(43, 0);
    record[0] = command;
    std::copy(user.begin(), user.end(), record.begin() + 1);
    std::copy(password.begin(), password.end(), record.begin() + 9);
    return record;
}

TEST_F(SmmSimulationTest, CredentialsAreLoggedWithoutPasswords)
{
    const std::string password = "Secret#Pass1";
    Bytes validate = CredentialRecord(3, "vrxuser1", password);
    validate[34] = 0x07;  // 2018
    validate[35] = 0xE2;
    validate[36] = 6;
    validate[42] = 38;
    EXPECT_EQ(ParameterRequest(validate), Bytes{0x63});
    EXPECT_TRUE(m_log.Contains("SAFE.VALIDATEPARAM: User name vrxuser1"));
    EXPECT_TRUE(m_log.Contains("SAFE.VALIDATEPARAM: Password ********"));
    EXPECT_TRUE(m_log.Contains("SAFE.VALIDATEPARAM: SafeID 38"));
    EXPECT_TRUE(m_log.Contains("SAFE.VALIDATEPARAM: Year: 2018, Month: 6"));

    Bytes clear = CredentialRecord(4, "commissn", password);
    clear[34] = 0xAA;
    EXPECT_EQ(ParameterRequest(clear), Bytes{0x64});
    EXPECT_TRUE(m_log.Contains("SAFE.CLEARSAFEID: User name commissn"));
    EXPECT_TRUE(m_log.Contains("SAFE.CLEARSAFEID: Password ********"));
    EXPECT_TRUE(m_log.Contains("SAFE.VALIDATE: Year: "));

    Bytes change(51, 0);
    change[0] = 6;
    std::copy(password.begin(), password.end(), change.begin() + 1);
    const std::string other = "Another#Pass2";
    std::copy(other.begin(), other.end(), change.begin() + 26);
    EXPECT_EQ(ParameterRequest(change), Bytes{0x66});
    EXPECT_TRUE(m_log.Contains("(Change password) New password: ********"));
    EXPECT_TRUE(m_log.Contains("(Change password) Confirmation password: ********"));

    EXPECT_EQ(m_log.Count(password), 0u);
    EXPECT_EQ(m_log.Count(other), 0u);

    // A password shorter than 8 characters and a bad action byte assert.
    EXPECT_THROW(ParameterRequest(CredentialRecord(3, "vrxuser1", "short")), AssertException);
    Bytes bad_action = CredentialRecord(4, "commissn", password);
    bad_action[34] = 0x12;
    EXPECT_THROW(ParameterRequest(bad_action), AssertException);
}

// Clearing the SafeID waits for the drive's confirmation: a falling edge of
// drive byte 2 opens the module's message, which the drive must acknowledge.
TEST_F(SmmSimulationTest, SafeIdConfirmationOpensAModuleMessage)
{
    ASSERT_TRUE(m_drive.RunStartUp());
    Bytes clear = CredentialRecord(4, "commissn", "Secret#Pass1");
    clear[34] = 0xAA;
    EXPECT_EQ(ParameterRequest(clear), Bytes{0x64});
    m_drive.drive_byte_2 = 1;
    ASSERT_TRUE(m_drive.Cycle());
    // The falling edge opens the message; it goes out in place of the cyclic answer.
    m_drive.drive_byte_2 = 0;
    EXPECT_FALSE(m_drive.Cycle());
    ASSERT_EQ(m_drive.other_answers.size(), 1u);
    EXPECT_EQ(m_drive.other_answers[0], (Bytes{0x05, 0x55, 19}));
    const std::optional<ModuleFrame> waiting = m_drive.Cycle();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->payload[1], 2);  // waiting for the confirmation
    CUartFrame answer;
    // Acknowledged: no reply, the message is closed.
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xA4, {0x65}), 0), 0);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 2);
    EXPECT_THROW(m_module.HandleRequestFrame(MakeFrame(0xA4, {0x65}), 0), AssertException);
}

TEST_F(SmmSimulationTest, UnacknowledgedModuleMessageAssertsAfterTenFrames)
{
    ASSERT_TRUE(m_drive.RunStartUp());
    Bytes clear = CredentialRecord(4, "commissn", "Secret#Pass1");
    clear[34] = 0xAA;
    EXPECT_EQ(ParameterRequest(clear), Bytes{0x64});
    m_drive.drive_byte_2 = 1;
    m_drive.Cycle();
    m_drive.drive_byte_2 = 0;
    m_drive.Cycle();
    int frames = 0;
    try {
        for (; frames < 20; ++frames) {
            m_drive.Cycle();
        }
    } catch (const AssertException& e) {
        EXPECT_EQ(e.GetLine(), 82);
    }
    EXPECT_EQ(frames, 9);
}

// The module's values named for diagnosis, in their registration order.
TEST(SmmSimulationDebugTest, RegistersItsDebugVariables)
{
    CDebugVariable::EnableRegistration();
    {
        CSmmSimulation module;
        std::vector<std::string> names;
        CDebugVariable::ForEachListLine([&](const std::string& line) {
            if (line.rfind("CSmmSimulation.", 0) == 0) {
                names.push_back(line.substr(0, line.find_first_of("\r\n")));
            }
        });
        EXPECT_EQ(names.size(), 10u);
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find("CSmmSimulation", "m_brake2_current", address, type));
        EXPECT_EQ(type, CDebugVariable::TYPE_U16);
        EXPECT_EQ(*reinterpret_cast<const std::uint16_t*>(address), 220);
        ASSERT_TRUE(CDebugVariable::Find("CSmmSimulation", "safe_crc_id", address, type));
        EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(address), 38);
    }
    CDebugVariable::Reset();
}

class FirmwareChannelTest : public SmmSimulationTest
{
protected:
    Bytes Firmware(const Bytes& payload)
    {
        EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0x84, payload), 0), 0);
        CUartFrame answer;
        EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 0);
        EXPECT_EQ(answer.Channel(), 0x84);
        return PayloadOf(answer);
    }

    static Bytes Verify()
    {
        Bytes verify(38, 0);
        verify[0] = 7;
        const std::string user = "vrxuser1";
        const std::string password = "Firmware#Pass";
        std::copy(user.begin(), user.end(), verify.begin() + 1);
        std::copy(password.begin(), password.end(), verify.begin() + 9);
        verify[37] = 42;
        return verify;
    }

    static Bytes Data(std::uint32_t offset, std::size_t length)
    {
        Bytes data(length, 0xEE);
        data[0] = 9;
        data[1] = static_cast<std::uint8_t>(offset >> 24);
        data[2] = static_cast<std::uint8_t>(offset >> 16);
        data[3] = static_cast<std::uint8_t>(offset >> 8);
        data[4] = static_cast<std::uint8_t>(offset);
        return data;
    }
};

TEST_F(FirmwareChannelTest, DownloadsAndVerifiesWithoutLoggingThePassword)
{
    EXPECT_EQ(Firmware({1}), Bytes{0x61});
    EXPECT_EQ(Firmware(Verify()), Bytes{0x67});
    EXPECT_TRUE(m_log.Contains("Verifying firmware"));
    EXPECT_TRUE(m_log.Contains("(Verify Firmware) Username: vrxuser1"));
    EXPECT_TRUE(m_log.Contains("(Verify Firmware) Password: ********"));
    EXPECT_TRUE(m_log.Contains("(Verify Firmware) Checksum: 42"));
    EXPECT_EQ(m_log.Count("Firmware#Pass"), 0u);

    // Data frames of 6 to 205 bytes at the running offset.
    EXPECT_EQ(Firmware(Data(0, 6)), Bytes{0x69});
    EXPECT_EQ(Firmware(Data(1, 205)), Bytes{0x69});
    EXPECT_THROW(Firmware(Data(1, 6)), AssertException);  // wrong offset
    EXPECT_EQ(Firmware({3}), Bytes{0x63});
    EXPECT_TRUE(m_log.Contains("Finished downloading binary."));
    // A finished download can be followed by a new one.
    EXPECT_EQ(Firmware({1}), Bytes{0x61});
    EXPECT_EQ(Firmware(Verify()), Bytes{0x67});
    EXPECT_EQ(Firmware(Data(0, 6)), Bytes{0x69});
}

TEST_F(FirmwareChannelTest, DataFramesOfBadLengthOrCommandsOutOfOrderAssert)
{
    for (const std::size_t length : {5u, 206u}) {
        SCOPED_TRACE(length);
        CSmmSimulation module;
        module.SetPhase(1);
        EXPECT_EQ(module.HandleRequestFrame(MakeFrame(0x84, {1}), 0), 0);
        EXPECT_EQ(module.HandleRequestFrame(MakeFrame(0x84, Verify()), 0), 0);
        EXPECT_THROW(module.HandleRequestFrame(MakeFrame(0x84, Data(0, length)), 0), AssertException);
    }
    EXPECT_THROW(Firmware(Data(0, 6)), AssertException);  // before start and verify
    EXPECT_EQ(Firmware({1}), Bytes{0x61});
    EXPECT_THROW(Firmware({1}), AssertException);  // started twice
    EXPECT_THROW(Firmware({3}), AssertException);  // finished before verify
    EXPECT_THROW(Firmware({}), AssertException);
    EXPECT_THROW(Firmware({0x22}), AssertException);
    EXPECT_TRUE(m_log.Contains("Simulation not setup to handle firmware update command 34"));
}

TEST_F(FirmwareChannelTest, AnswerOrderAcrossChannels)
{
    CUartFrame answer;
    // A firmware and a cyclic answer both ready: the firmware answer first,
    // the cyclic one on the next request.
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xC4, {0, 0, 0}), 0), 0);
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0x84, {1}), 0), 0);
    ASSERT_EQ(m_module.GetAnswerFrame(answer, 0), 0);
    EXPECT_EQ(answer.Channel(), 0x84);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 2);
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0x11, {}), 0), 1);
    ASSERT_EQ(m_module.GetAnswerFrame(answer, 0), 0);
    EXPECT_EQ(answer.Channel(), 0xC4);
    EXPECT_EQ(PayloadOf(answer), (Bytes{0, 3, 1, 0, 1, 0, 0}));

    // Two requests without a take in between: one answer.
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xC4, {0, 0, 0}), 0), 0);
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xC4, {0, 0, 0}), 0), 0);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 0);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 2);

    // A cyclic payload whose blocks do not fill it, and an unknown link.
    EXPECT_THROW(m_module.HandleRequestFrame(MakeFrame(0xC4, {0, 0, 0, 0}), 0), AssertException);
    EXPECT_THROW(m_module.HandleRequestFrame(MakeFrame(0xC4, {0, 0, 0}), 0x20000), AssertException);
}

TEST_F(FirmwareChannelTest, SafetyOverEtherCatAnswersOneRecordPerConnection)
{
    Bytes master(22, 0x11);
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0x34, master), 0x40000), 0);
    EXPECT_THROW(m_module.HandleRequestFrame(MakeFrame(0x34, Bytes(21, 0)), 0x40000), AssertException);
    EXPECT_THROW(m_module.HandleRequestFrame(MakeFrame(0xC4, master), 0x40000), AssertException);
    CUartFrame answer;
    answer.bytes.fill(0x77);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0x40000), 0);
    EXPECT_EQ(answer.Channel(), 0x34);
    EXPECT_EQ(answer.Flags(), 0);
    EXPECT_EQ(PayloadOf(answer), Bytes(31, 0));
    m_module.SetFsoeConnections(2);
    EXPECT_EQ(m_module.GetFsoeAnswer(answer), 0);
    EXPECT_EQ(answer.Length(), 62);
    m_module.SetFsoeConnections(200);
    EXPECT_EQ(m_module.GetFsoeAnswer(answer), 0);
    EXPECT_EQ(answer.Length(), 248);
}

class PassThroughPlusSimulationTest : public ::testing::Test
{
protected:
    PassThroughPlusSimulationTest() { m_module.SetPhase(1); }

    ScopedLogCapture m_log;
    CPassThroughPlusSimulation m_module;
    ScriptedDrive m_drive{m_module};
};

TEST_F(PassThroughPlusSimulationTest, HasNoParameterChannel)
{
    CUartFrame answer;
    EXPECT_EQ(m_module.HandleRequestFrame(MakeFrame(0xA4, {0x08}), 0), 1);
    EXPECT_EQ(m_module.GetAnswerFrame(answer, 0), 2);
    EXPECT_THROW(m_module.HandleRequestFrame(MakeFrame(0xA4, {0x08}), 4), AssertException);
}

TEST_F(PassThroughPlusSimulationTest, StartUpWritesAnEmptyVersionUntilAnswered)
{
    m_drive.withhold_version_answers = 2;
    ASSERT_TRUE(m_drive.RunStartUp());
    int version_writes = 0;
    for (const Bytes& r : m_drive.seen) {
        if (r[0] == 2 && r[2] == 9) {
            ++version_writes;
            EXPECT_EQ(r.size(), 23u);
            EXPECT_EQ(Bytes(r.begin() + 3, r.end()), Bytes(20, 0));
        }
    }
    EXPECT_EQ(version_writes, 3);
    EXPECT_FALSE(m_drive.Parameters().GetStartupFlag());

    // Reads are served from its own set; writes are not part of its protocol.
    m_drive.request = {1, 0x00, 0x06};
    EXPECT_EQ(m_drive.Cycle()->answer, (Bytes{19, 170}));
    m_drive.request = {};
    m_drive.Cycle();
    m_drive.request = {2, 0x00, 0x06, 1};
    try {
        m_drive.Cycle();
        FAIL() << "a write must assert";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/Safety/CPassThroughPlusSimulation");
        EXPECT_EQ(e.GetLine(), 496);
    }
}

}  // namespace
