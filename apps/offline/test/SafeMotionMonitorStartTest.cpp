// A drive whose description declares the safe motion monitor, simulated:
// the card the start builds, the identity the host fills in, the link state
// the start leaves and the keywords over telnet.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CHwInterface.h"
#include "CImageUploader.h"
#include "COffline.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CModelNumber.h"
#include "CmdStatus.h"
#include "CodeShowingDisplay.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "ProcessorPins.h"
#include "Safety/CSafeMotionMonitor.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

constexpr const char* kSafeMotionMonitorStartFullModel = "VRX7T-SPE-2V06S-A300-0000";
constexpr const char* kLimitedModel = "VRX7T-SPE-2V06S-A200-0000";
constexpr const char* kSafeMotionMonitorStartNotFound = "Error: [0085] Command was not found.";

// A started drive of the model with the simulated module, its identity
// filled in from the version text as the host does, and a telnet client.
class SafeMotionMonitorStart
{
public:
    SafeMotionMonitorStart(const char* model, const std::string& version)
        : m_drive([this, model](CDriveCore& core) { DescribeDrive(core, m_files, model); },
                  [model](CDriveCore&) { offline::COffline::MarkSafetyModule(CModelNumber(model).m_safety); },
                  [model, version](CDriveCore& core) {
                      offline::COffline::FillSafetyModuleIdentity(core, CModelNumber(model).m_safety, version);
                  })
    {
        EXPECT_TRUE(m_drive.IsTelnetStarted());
        EXPECT_TRUE(m_client.Connect(m_drive.Port()));
    }

    // The pin is process-wide; later drives of this program start without a module.
    ~SafeMotionMonitorStart() { offline::COffline::MarkSafetyModule(0); }

    std::string Ask(const std::string& line) { return m_client.Ask(line); }
    // Raises the session to the Maintainer role with the code that a display
    // of the test's own shows.
    void LogInMaintainer()
    {
        m_display.ShowFor(m_drive.Core().GetUserManager());
        ASSERT_EQ(Ask("DRV.PWDROOT"), "");
        ASSERT_EQ(Ask("DRV.PWDROOT " + m_display.Code()), "");
    }
    CDriveCore& Core() { return m_drive.Core(); }
    Safety::CSafeMotionMonitor* Card()
    {
        return dynamic_cast<Safety::CSafeMotionMonitor*>(m_drive.Core().GetSafetySystem());
    }

private:
    // Before the drive: it outlives the drive that shows codes on it.
    CodeShowingDisplay m_display;
    MemoryPowerBoardFiles m_files;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

// The host's start sets the module-present pin from its model: a model
// without the safe motion monitor clears what an earlier drive left.
TEST(SafeMotionMonitorStartTest, HostStartSetsTheModulePresentPinFromItsModel)
{
    offline::COffline::MarkSafetyModule(2);
    ScopedLogCapture log;
    {
        offline::COffline host;
        std::ostringstream out;
        host.WritePort(out, std::to_string(TelnetClient::FindFreePort()));
        host.Start(out);
        ASSERT_EQ(out.str(), "");
        ASSERT_TRUE(host.IsStarted());
        EXPECT_EQ(ProcessorPins::Get(CHwInterface::SAFETY_PRESENT_PIN), 0);
        host.Stop(out);
    }
    EXPECT_TRUE(log.Contains("smm_present_pin = 0, smm_present_eds = 0"));
}

TEST(SafeMotionMonitorStartTest, FullOptionDriveGetsTheCardWithItsIdentityAndKeywords)
{
    ScopedLogCapture log;
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    EXPECT_TRUE(log.Contains("smm_present_pin = 1, smm_present_eds = 1, pt_plus_present_eds = 0, mismatch_fault = 0"));
    EXPECT_TRUE(log.Contains("SMM Safety Card"));
    EXPECT_FALSE(log.Contains("Failed initializing safety system"));
    ASSERT_NE(start.Card(), nullptr);
    // The start resynchronised the link and left it restoring: nothing cycles it.
    EXPECT_EQ(start.Card()->GetLink()->GetState(), 7U);

    const std::string info = start.Ask("DRV.INFO");
    EXPECT_NE(info.find("Safety type           : Safe Motion Monitor\r\n"
                        "Safety assembly number: V700-0100-r4A\r\n"
                        "Safety serial         : 0000000000\r\n"
                        "Safety hw revision    : R4.0\r\n"
                        "Safety version        : 1.01\r\n"),
              std::string::npos)
        << info;
    EXPECT_EQ(start.Ask("SAFE.SMMHWREVISION"), "R4.0");
    EXPECT_EQ(start.Ask("SAFE.STATE"), "255");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS.ACTIVE"), "0");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS_2.ACTIVE"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SLS_1.ACTIVE"), "0");
}

// The drive serial the card hands the module is a read-only text.
TEST(SafeMotionMonitorStartTest, DriveSerialIsAReadOnlyText)
{
    ScopedLogCapture log;
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    EXPECT_EQ(start.Ask("DRV.HELP SAFE.SMM.DRIVESERIAL"),
              "Help for: SAFE.SMM.DRIVESERIAL [String] [ReadOnly]\r\nActual value = 000000000");
    EXPECT_EQ(start.Ask("SAFE.SMM.DRIVESERIAL"), "000000000");
    EXPECT_EQ(start.Ask("SAFE.SMM.DRIVESERIAL 1"), "Error: [0007] Command is read-only.");
}

// The drive hands the card each axis's encoder record, which the module's
// reads of the feedback records answer from, and push button 1.
TEST(SafeMotionMonitorStartTest, TheCardGetsTheAxesEncoderRecordsAndPushButton1)
{
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    Safety::CSafeMotionMonitor* card = start.Card();
    ASSERT_NE(card, nullptr);
    // A single-axis drive: axis 1 has a record, axis 2 none.
    std::uint16_t id = 0x10A;
    EXPECT_EQ(card->GetDriveParameters().PrepareRead(id), 0);
    id = 0x20A;
    EXPECT_EQ(card->GetDriveParameters().PrepareRead(id), CmdStatus::DataNotFound);
    EXPECT_EQ(card->GetPushButton(), &start.Core().GetPushButton(1));
}

TEST(SafeMotionMonitorStartTest, VersionTextChoosesTheShownVersionAndTheGeneration)
{
    struct Case
    {
        const char* version;
        const char* shown;
        bool second_generation;
    };
    const Case cases[] = {
        {"S_01-20-000", "S_01-20-000", true},
        {"S_01-04-012", "S_01-04-012", false},
        {"1.04", "1.04", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, c.version);
        const std::string info = start.Ask("DRV.INFO");
        EXPECT_NE(info.find(std::string("Safety version        : ") + c.shown + "\r\n"), std::string::npos) << info;
        EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS_1.ACTIVE"), c.second_generation ? "0" : kSafeMotionMonitorStartNotFound);
        EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS_2.ACTIVE"), c.second_generation ? "0" : kSafeMotionMonitorStartNotFound);
        EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS.ACTIVE"), c.second_generation ? kSafeMotionMonitorStartNotFound : "0");
    }
}

TEST(SafeMotionMonitorStartTest, LimitedOptionKeepsOnlyTheBasicFunctionNames)
{
    SafeMotionMonitorStart start(kLimitedModel, "1.01");
    ASSERT_NE(start.Card(), nullptr);
    EXPECT_EQ(start.Card()->GetSafetyOption(), 2);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SLS_1.ACTIVE"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SOS.ACTIVE"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SS1_1.ACTIVE"), "0");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SBC.ACTIVE"), "0");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.TEMPWARNING.ACTIVE"), "0");
}

TEST(SafeMotionMonitorStartTest, TheRestingLinkRefusesTheCardsRequests)
{
    ScopedLogCapture log;
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    Safety::CSafeMotionMonitor* card = start.Card();
    ASSERT_NE(card, nullptr);
    // Requests that need a linked state are refused at once.
    EXPECT_EQ(card->RebootModule(), 52);
    const std::uint32_t value = 1;
    EXPECT_EQ(card->WriteParameter(0x1060, &value, Safety::CParameterEntry::TYPE_U32, 4), 52);
    std::uint8_t buffer[16] = {};
    std::uint32_t length = 9;
    EXPECT_EQ(card->GetParameterHandler().Upload(buffer, sizeof(buffer), length), 52);
    EXPECT_EQ(length, 0U);
    // Other requests wait for their time-out: nothing cycles the link.
    EXPECT_EQ(card->GetCyclicHandler().CreateRequest(buffer, 3, nullptr, 0, nullptr, false), 125);
    // The card's image writer takes the module's images.
    ASSERT_NE(card->GetImageWriter(), nullptr);
    EXPECT_TRUE(card->GetImageWriter()->IsMyImage("FwSmmOperational"));
    // Its image reader serves the drive's image upload: the module's
    // parameter file is asked of the resting link and refused; other names
    // find no reader.
    CImageUploader& uploader = start.Core().GetImageUploader();
    EXPECT_EQ(uploader.GetReaderCount(), 1U);
    length = 9;
    EXPECT_EQ(uploader.ReadImage("ParamSmmUser", buffer, sizeof(buffer), length), 52);
    EXPECT_EQ(length, 0U);
    EXPECT_EQ(uploader.ReadImage("FwSmmOperational", buffer, sizeof(buffer), length), 2);
}

TEST(SafeMotionMonitorStartTest, ServiceCommandsCheckTheirArgumentsOverTelnet)
{
    const std::string invalid = "Error: [0003] Data value is invalid.";
    const std::string denied = "Error: [0052] Access denied.";
    const std::string word_count = "Error: [0268] Unexpected number of arguments";
    ScopedLogCapture log;
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    Safety::CSafeMotionMonitor* card = start.Card();
    ASSERT_NE(card, nullptr);

    // Module parameters and free text are not for access level 0.
    for (const char* line : {"SAFE.PARAM 5 ARRAY 5", "SAFE.PARAM", "SAFE.SMMCOMMAND status"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(start.Ask(line), "Error: [0291] Insufficient privilege.");
    }
    start.LogInMaintainer();

    for (const char* line : {"SAFE.PARAM 0 U8", "SAFE.PARAM 65536 U8", "SAFE.PARAM 5 UINT32", "SAFE.PARAM 5 U8 256",
                             "SAFE.PARAM 5 BOOL yes", "SAFE.PARAM 5 U8 0", "SAFE.PARAM 5", "SAFE.PARAM 5 ARRAY 0"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(start.Ask(line), invalid);
    }
    // A valid write reaches the card, which refuses it: the link rests.
    EXPECT_EQ(start.Ask("SAFE.PARAM 5 S32 -1"), denied);
    EXPECT_EQ(start.Ask("SAFE.PARAM 0x105 bool TRUE"), denied);
    EXPECT_TRUE(log.Contains("Write parameter: 0x105"));
    // Reads come from the module's parameter values.
    std::uint8_t bytes[5] = {};
    ASSERT_EQ(card->ReadValue(5, bytes, Safety::CParameterEntry::TYPE_ARRAY, sizeof(bytes)), 0);
    std::string expected;
    for (std::uint8_t byte : bytes) {
        expected += std::to_string(byte) + " ";
    }
    EXPECT_EQ(start.Ask("SAFE.PARAM 5 ARRAY 5"), expected);
    EXPECT_EQ(start.Ask("SAFE.PARAM 5 U8"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(start.Ask("SAFE.PARAM 5 ARRAY 4"), "Error: [0257] SMM request length mismatch");

    struct Case
    {
        std::string line;
        std::string reply;
        const char* logged;
    };
    const Case cases[] = {
        {"SAFE.VALIDATEPARAM", invalid, nullptr},
        {"SAFE.VALIDATEPARAM vrxuser1 secretpw1 2016-01-01T00:00:00Z", word_count, "Not enough arguments provided"},
        {"SAFE.VALIDATEPARAM vrxuser1 secretpw1 2016-01-01T00:00:00Z 5 6", word_count, "Too many arguments provided"},
        {"SAFE.VALIDATEPARAM vrxuser1 secretpw1 2016-01-01T00:00:00Z 256", invalid,
         "Provided SafeID is not a numerical value or is out of range (256)"},
        {"SAFE.VALIDATEPARAM vrxuser1 secretpw1 2016-01-01T00:00:00Z 5", denied, nullptr},
        {"SAFE.VERIFYFW vrxuser1 short 5", invalid, "Length of password must be min 8 bytes and max 25 bytes"},
        {"SAFE.VERIFYFW vrxuser1 secretpw1 -1", invalid,
         "Provided checksum is not a numerical value or is out of range (-1)"},
        {"SAFE.CHANGEPASSWORD secretpw1", word_count, "Not enough arguments provided"},
        {"SAFE.CLEARSAFEID vrxuser1 secretpw1 2016-01-01T00:00:00Z", denied, nullptr},
        {"SAFE.SMMCOMMAND " + std::string(48, 'x'), invalid, nullptr},
        {"SAFE.SMMCOMMAND " + std::string(47, 'x'), denied, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(start.Ask(c.line), c.reply);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
    EXPECT_EQ(start.Ask("SAFE.VERIFYFW vrxuser1 secretpw1 0x1234"), "");
    EXPECT_EQ(card->GetVerifyFirmwareInformation().checksum, 0x1234U);
    // The passwords typed above were never logged.
    EXPECT_FALSE(log.Contains("secretpw1"));
}

// The text commands act on write requests only: every other operation
// answers 3, argument text or not, and only an empty write text is a missing
// argument (268, logged).
TEST(SafeMotionMonitorStartTest, TextCommandsActOnWriteRequestsOnly)
{
    ScopedLogCapture log;
    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    const char* const names[] = {"SAFE.VALIDATEPARAM",    "SAFE.VERIFYFW",       "SAFE.INVALIDATEPARAMS",
                                 "SAFE.CLEARSAFEID",      "SAFE.CHANGEPASSWORD", "SAFE.SMMCOMMAND"};
    const struct
    {
        std::uint8_t operation;
        const char* text;
        EStatus status;
    } operations[] = {
        {CmdOperation::Read, "", CmdStatus::InvalidData},
        {CmdOperation::Read, "vrxuser1 secretpw1 2016-01-01T00:00:00Z 5", CmdStatus::InvalidData},
        {CmdOperation::ReadInternal, "", CmdStatus::InvalidData},
        {CmdOperation::Maximum, "", CmdStatus::InvalidData},
        {CmdOperation::Minimum, "", CmdStatus::InvalidData},
        {CmdOperation::Default, "", CmdStatus::InvalidData},
        {CmdOperation::ValueList, "", CmdStatus::InvalidData},
        {CmdOperation::Write, "", CmdStatus::UnexpectedArgumentCount},
        {CmdOperation::WriteInternal, "", CmdStatus::UnexpectedArgumentCount},
    };
    for (const char* name : names) {
        CCommand* command = start.Core().GetCommandList().FindCommand(name).Value();
        ASSERT_NE(command, nullptr) << name;
        for (const auto& o : operations) {
            SCOPED_TRACE(std::string(name) + " operation " + std::to_string(o.operation) + " '" + o.text + "'");
            const std::size_t missing = log.Count("No arguments provided");
            CCommandRequest request;
            request.id = command->GetId();
            request.operation = o.operation;
            request.SetText(o.text);
            EXPECT_EQ(command->Execute(request), o.status);
            EXPECT_EQ(log.Count("No arguments provided"), missing + (o.status == 268 ? 1U : 0U));
        }
    }
}

TEST(SafeMotionMonitorStartTest, RegisteredSafeMotionKeywordsFollowGenerationAxesAndStopModes)
{
    const std::string denied = "Error: [0052] Access denied.";
    for (const bool second_generation : {false, true}) {
        SCOPED_TRACE(second_generation);
        SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, second_generation ? "S_01-20-000" : "1.01");
        EXPECT_EQ(start.Ask("AXIS1.SAFE.FUNCTIONGRAPH"), "No configuration");
        EXPECT_EQ(start.Ask("AXIS1.SAFEPARAM.SOS.FUNCTIONACTIVATION") == kSafeMotionMonitorStartNotFound,
                  second_generation);
        EXPECT_EQ(start.Ask("AXIS1.SAFEPARAM.SOS_2.FUNCTIONACTIVATION") == kSafeMotionMonitorStartNotFound,
                  !second_generation);
        // One axis: nothing of axis 2 but the second global record of the
        // axis configuration, whose default follows the axis count.
        EXPECT_EQ(start.Ask("AXIS2.SAFEPARAM.STO.SAFEINPUT"), kSafeMotionMonitorStartNotFound);
        EXPECT_EQ(start.Ask("AXIS2.SAFE.SS1_1.DEC"), kSafeMotionMonitorStartNotFound);
        const std::string help = start.Ask("DRV.HELP AXIS2.SAFEPARAM.AXISCFGEN");
        EXPECT_NE(help.find("Default = 0"), std::string::npos) << help;
    }

    SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
    // A stop deceleration is in use only while the drive stops the axis itself.
    const auto listed_not_in_use = [&start] {
        const std::string help = start.Ask("DRV.HELP AXIS1.SAFE.SS1_2.DEC");
        EXPECT_EQ(help.rfind("Help for: AXIS1.SAFE.SS1_2.DEC [Float] [NV] [ReadWrite]", 0), 0U) << help;
        return help.find(" [NotInUse]") != std::string::npos;
    };
    EXPECT_FALSE(listed_not_in_use());
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SS1_2.MODE 1"), "");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SS1_2.MODE"), "1");
    EXPECT_TRUE(listed_not_in_use());

    // The FSoE watchdog time goes to the module: offline the link rests, so
    // a write within the limits is refused, and the module keeps its value.
    const std::string before = start.Ask("AXIS1.SAFE.FSOE.WATCHDOGTIME");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.FSOE.WATCHDOGTIME 6"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.FSOE.WATCHDOGTIME 100"), denied);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.FSOE.WATCHDOGTIME"), before);
    std::uint16_t module_value = 0;
    ASSERT_EQ(start.Card()->ReadValue(0x1000 + 228, &module_value, Safety::CParameterEntry::TYPE_U16, 2), 0);
    EXPECT_EQ(before, std::to_string(module_value));

    // The data monitor words keep what the user wrote.
    EXPECT_EQ(start.Ask("SAFE.MONITOR1.INSTANCE 2"), denied);
    EXPECT_EQ(start.Ask("SAFE.MONITOR1.SOURCE 6"), denied);
    EXPECT_EQ(start.Ask("SAFE.MONITOR1.SOURCE"), "6");
    EXPECT_EQ(start.Ask("SAFE.MONITOR1.INSTANCE"), "2");

    // Without an encoder source the live values read 0 and are not in use.
    EXPECT_EQ(start.Ask("AXIS1.SAFEPARAM.ENCODERSOURCE"), "0 (No Encoder)");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.POSITION"), "0");
    EXPECT_NE(start.Ask("DRV.HELP AXIS1.SAFE.ABSOLUTEPOSITION").find(" [NotInUse]"), std::string::npos);

    // The module's brake test is not activated.
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SBT.MOVE"),
              "Error: [0323] SBT is not ready for activation. Check the safety parameters.");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SBT.STATE"), "0");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SBT.ERROR"), "0");
}

TEST(SafeMotionMonitorStartTest, LimitedModuleHasNoExtendedKeywordsAndItsOwnOutputSources)
{
    SafeMotionMonitorStart start(kLimitedModel, "1.01");
    EXPECT_EQ(start.Ask("AXIS1.SAFE.POSITION"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("SAFEPARAM.ENCODERHDSLTYPE1"), kSafeMotionMonitorStartNotFound);
    EXPECT_EQ(start.Ask("AXIS1.SAFE.SS2_1.DEC"), kSafeMotionMonitorStartNotFound);
    const std::string help = start.Ask("DRV.HELP SAFEPARAM.SOUT1.SOURCE");
    const std::size_t values = help.find("Values = ");
    ASSERT_NE(values, std::string::npos) << help;
    const std::string line = help.substr(values, help.find("\r\n", values) - values);
    std::string listed;
    for (std::size_t at = line.find(" ("); at != std::string::npos; at = line.find(" (", at + 2)) {
        const std::size_t begin = line.find_last_not_of("0123456789", at - 1);
        listed += line.substr(begin + 1, at - begin - 1) + " ";
    }
    EXPECT_EQ(listed, "0 1 3 4 5 59 61 63 67 69 255 ");
}

TEST(SafeMotionMonitorStartTest, TwentyStartStopCyclesOfTheFullOptionModel)
{
    // The sanitizers end the program on a leak or a bad access.
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        SafeMotionMonitorStart start(kSafeMotionMonitorStartFullModel, "1.01");
        ASSERT_NE(start.Card(), nullptr);
    }
}

}  // namespace
