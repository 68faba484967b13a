// The NV keywords over telnet through the real program: save, load,
// restricted load, clear, the listing and the dump; the parameter file on the
// SD card; listings that print numbers whatever the channel's number format;
// the feedback source of a channel without an encoder saved and loaded back;
// keywords kept out of the save until first accessed, set by a parameter file
// or restored at start (a drive in process, whose flash the test fills).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BuildModelStringList.h"
#include "CCommand.h"
#include "CDriveCore.h"
#include "CManager.h"
#include "SdParameterFile.h"
#include "CService.h"
#include "CmdHndlDataTypes.h"
#include "DescribedTelnetDrive.h"
#include "FreshProgramTest.h"
#include "HaltedModelDrive.h"
#include "ScopedSdRoot.h"
#include "SimulatedFlash.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

const std::string NV_PARAMETERS_PROGRAM_SERIAL = "5-4321-98765";

// The reply to a line without its closing CR LF and prompt.
std::string NvParametersProgramAsk(TelnetClient& client, const std::string& line)
{
    EXPECT_TRUE(client.Send(line + "\r\n"));
    std::string reply = client.ReadUntil("-->", 20s);
    const std::string tail = "\r\n-->";
    if (reply.size() >= tail.size() && reply.compare(reply.size() - tail.size(), tail.size(), tail) == 0) {
        reply.erase(reply.size() - tail.size());
    }
    return reply;
}

class NvParametersProgramTest : public FreshProgramTest
{
protected:
    // The model string the program simulates; empty for its default.
    virtual std::string Model() const { return {}; }

    void BeforeStart() override
    {
        m_program->Command("serial=" + NV_PARAMETERS_PROGRAM_SERIAL);
        if (!Model().empty()) {
            ASSERT_EQ(m_program->Command("model=" + Model()), "");
        }
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FreshProgramTest::SetUp());
        // The drive model string: the firmware model line of DRV.INFO.
        const std::string info = NvParametersProgramAsk(m_client, "DRV.INFO");
        const std::string label = "\r\nFirmware model        : ";
        const std::size_t at = info.find(label);
        ASSERT_NE(at, std::string::npos);
        m_model = info.substr(at + label.size(), info.find("\r\n", at + label.size()) - at - label.size());
    }

    std::filesystem::path CardParameterFile() const { return SdParameterFile::Path(m_sd); }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
    std::string m_model;
};

TEST_F(NvParametersProgramTest, VersionKeywordChecksTheVersionText)
{
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVVER"), "2");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVVER 2"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVVER 3"),
              "Error: [0290] NV Parameters saved in drive are not compatible with firmware loaded.");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVVER 22"),
              "Error: [0290] NV Parameters saved in drive are not compatible with firmware loaded.");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVVER 2222"), "Error: [0005] Too many characters in command.");
}

TEST_F(NvParametersProgramTest, SaveLoadRestrictedLoadAndClear)
{
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NAME abc"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1 5"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NAME xyz"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1 7"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NAME"), "abc");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "5");

    // A restricted load resets everything but restores only the keywords of
    // the restricted group (DRV.NAME has it, USER.INT1 not).
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NAME def"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1 9"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD 1"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NAME"), "abc");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "0");

    // The guard's limits show nothing; a wrong value deletes nothing.
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVCLEAR 5"), "Error: [0364] Wrong password.");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "5");
    const std::string guard = std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD);
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVCLEAR " + guard), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NAME"), "no-name");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "0");
}

// Only DRV.NVLOAD takes a value (its restricted form); DRV.NVSAVE and
// DRV.RSTVAR refuse any value and then save or reset nothing.
TEST_F(NvParametersProgramTest, SaveAndResetRefuseAValue)
{
    const std::string wrong_count = "Error: [0091] Wrong number of arguments for parameter.";
    ASSERT_EQ(NvParametersProgramAsk(m_client, "USER.INT1 5"), "");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "USER.INT1 7"), "");
    for (const char* line : {"DRV.NVSAVE 1", "DRV.NVSAVE 0", "DRV.NVSAVE abc", "DRV.RSTVAR 5", "DRV.RSTVAR 0x5"}) {
        EXPECT_EQ(NvParametersProgramAsk(m_client, line), wrong_count) << line;
        EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "7") << line;
    }
    // The flash still holds the value saved first.
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "5");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD 0"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "5");
}

// A saved array keyword loads back whole: CMP1.WIDTHVAL elements (and
// CMP1.STARTVAL's) that keep their value but answer an error (a compare
// modulo range whose two boundaries are equal, which the load restores
// before them) are reported by the load once per keyword, and the elements
// after the first still come back.
TEST_F(NvParametersProgramTest, ArrayElementThatAnswersAnErrorKeepsTheLaterElementsOfTheLoad)
{
    const std::string equal = "Error: [0132] Compare modulo boundary 1 and 2 have the same value";
    EXPECT_EQ(NvParametersProgramAsk(m_client, "CMP1.MODVAL2 0"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "CMP1.MODEN 1"), equal);
    EXPECT_EQ(NvParametersProgramAsk(m_client, "CMP1.WIDTHVAL 2 10"), equal);
    EXPECT_EQ(NvParametersProgramAsk(m_client, "CMP1.WIDTHVAL 8 30"), equal);
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.RSTVAR"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "CMP1.WIDTHVAL 8"), "0.000 [Counts]");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"),
              "(CMP1.MODVAL2 0) Load Error: [132] Compare modulo boundary 1 and 2 have the same value\r\n"
              "(CMP1.STARTVAL) Load Error: [3] Data value is invalid.\r\n"
              "(CMP1.WIDTHVAL) Load Error: [3] Data value is invalid.\r\n"
              "Error: [0253] NV parameters error");
    for (const auto& [element, value] : std::vector<std::pair<std::string, std::string>>{
             {"1", "0.000 [Counts]"}, {"2", "10.000 [Counts]"}, {"7", "0.000 [Counts]"}, {"8", "30.000 [Counts]"}}) {
        SCOPED_TRACE(element);
        EXPECT_EQ(NvParametersProgramAsk(m_client, "CMP1.WIDTHVAL " + element), value);
    }
}

// A width or start write that leaves an armed compare setpoint invalid
// answers the arming check's status and stores its value, as auto-arm does:
// the user is told at the write. A modulo change that an armed setpoint does
// not pass disarms it (CMP#.ARM reads 0). The reset disarms every setpoint,
// and the load after it answers nothing: it arms each auto-arm setpoint that
// its saved settings let pass and leaves every other one disarmed. Writes
// that leave every armed setpoint valid answer nothing.
TEST_F(NvParametersProgramTest, CompareWriteThatLeavesAnArmedSetpointInvalidAnswersAtTheWrite)
{
    const std::string no_width = "Error: [0131] Compare width has not been set";
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> steps;  // line, reply
        std::vector<std::pair<std::string, std::string>> after;  // line, reply after the load
    };
    const SCase cases[] = {
        {"width value to 0 after arming",
         {{"CMP2.WIDTHVAL 4 10", ""}, {"CMP2.REARM 4 2", ""}, {"CMP2.WIDTHVAL 4 0", no_width}},
         {{"CMP2.REARM 4", "2"}, {"CMP2.WIDTHVAL 4", "0.000 [Counts]"}, {"CMP2.ARM 4", "0"}}},
        {"width type to time after arming",
         {{"CMP2.WIDTHVAL 1 10", ""}, {"CMP2.REARM 1 2", ""}, {"CMP2.WIDTHTYPE 1 1", no_width}},
         {{"CMP2.REARM 1", "2"}, {"CMP2.WIDTHTYPE 1", "1"}, {"CMP2.ARM 1", "0"}}},
        {"time width to 0 after arming",
         {{"CMP2.WIDTHTYPE 2 1", ""}, {"CMP2.WIDTHT 2 5", ""}, {"CMP2.ARM 2 1", ""}, {"CMP2.WIDTHT 2 0", no_width}},
         {{"CMP2.WIDTHT 2", "0.000 [ms]"}, {"CMP2.ARM 2", "0"}}},
        {"width type to position after arming, then back",
         {{"CMP2.WIDTHTYPE 3 1", ""}, {"CMP2.WIDTHT 3 5", ""}, {"CMP2.REARM 3 2", ""},
          {"CMP2.WIDTHTYPE 3 0", no_width}, {"CMP2.WIDTHTYPE 3 1", ""}},
         {{"CMP2.REARM 3", "2"}, {"CMP2.WIDTHTYPE 3", "1"}, {"CMP2.ARM 3", "1"}}},
        {"switches that keep the setpoint valid",
         {{"CMP2.WIDTHVAL 5 10", ""}, {"CMP2.WIDTHT 5 5", ""}, {"CMP2.REARM 5 2", ""}, {"CMP2.WIDTHTYPE 5 1", ""},
          {"CMP2.WIDTHTYPE 5 0", ""}, {"CMP2.WIDTHVAL 5 20", ""}, {"CMP2.STARTVAL 5 7", ""}},
         {{"CMP2.REARM 5", "2"}, {"CMP2.WIDTHVAL 5", "20.000 [Counts]"}, {"CMP2.ARM 5", "1"}}},
        {"setpoint not armed",
         {{"CMP2.WIDTHVAL 6 10", ""}, {"CMP2.WIDTHVAL 6 0", ""}, {"CMP2.WIDTHTYPE 6 1", ""}, {"CMP2.REARM 6 1", ""}},
         {{"CMP2.REARM 6", "1"}, {"CMP2.WIDTHTYPE 6", "1"}, {"CMP2.ARM 6", "0"}}},
        {"modulo range narrowed under an armed width",
         {{"CMP2.WIDTHVAL 7 10", ""}, {"CMP2.REARM 7 2", ""}, {"CMP2.MODVAL2 1000", ""}, {"CMP2.MODEN 1", ""},
          {"CMP2.WIDTHVAL 7 2000", "Error: [0122] Modulo range is smaller than the setpoint width."}},
         {{"CMP2.WIDTHVAL 7", "2000.000 [Counts]"}, {"CMP2.ARM 7", "0"}}},
        {"start value outside the modulo range after arming",
         {{"CMP2.WIDTHVAL 8 10", ""}, {"CMP2.MODVAL2 1000", ""}, {"CMP2.MODEN 1", ""}, {"CMP2.REARM 8 2", ""},
          {"CMP2.STARTVAL 8 5000", "Error: [0122] Modulo range is smaller than the setpoint width."}},
         {{"CMP2.STARTVAL 8", "5000.000 [Counts]"}, {"CMP2.ARM 8", "0"}}},
        {"modulo switched on, then narrowed, under an armed width wider than its range",
         {{"CMP1.WIDTHVAL 1 2000", ""}, {"CMP1.REARM 1 2", ""}, {"CMP1.MODVAL2 1000", ""},
          {"CMP1.MODEN 1", "Error: [0122] Modulo range is smaller than the setpoint width."},
          {"CMP1.ARM 1", "0"}, {"CMP1.MODVAL2 5000", ""}, {"CMP1.MODVAL2 1000", ""}},
         {{"CMP1.MODEN", "1"}, {"CMP1.MODVAL2", "1000.000 [Counts]"}, {"CMP1.ARM 1", "0"}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [line, reply] : c.steps) {
            EXPECT_EQ(NvParametersProgramAsk(m_client, line), reply) << line;
        }
        EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.RSTVAR"), "");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
        for (const auto& [line, reply] : c.after) {
            EXPECT_EQ(NvParametersProgramAsk(m_client, line), reply) << line;
        }
        // The reset leaves every setpoint of both channels disarmed.
        EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.RSTVAR"), "");
        for (const char* channel : {"CMP1", "CMP2"}) {
            for (int i = 1; i <= 8; ++i) {
                EXPECT_EQ(NvParametersProgramAsk(m_client, std::string(channel) + ".ARM " + std::to_string(i)), "0");
            }
        }
    }
}

TEST_F(NvParametersProgramTest, ListingHeaderValuesAndIpBlock)
{
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1 5"), "");
    const std::string listing = NvParametersProgramAsk(m_client, "DRV.NVLIST");
    const std::string header = "# Model: " + m_model + "\r\n# FW Version: M_02-12-00-001_00000_24ab745_alpha" +
                               "\r\n# Drive Serial Number: " + NV_PARAMETERS_PROGRAM_SERIAL + "\r\nDRV.NVVER 2\r\n";
    EXPECT_EQ(listing.substr(0, header.size()), header);
    EXPECT_NE(listing.find("\r\nUSER.INT1 5\r\n"), std::string::npos);
    EXPECT_NE(listing.find("\r\nDRV.NAME no-name\r\n"), std::string::npos);

    const std::string ip_block = "#\r\n# IP parameters are added to comments for special treatment.\r\n"
                                 "# Service Port Configuration\r\n#IP.MODE ";
    const std::size_t block = listing.find(ip_block);
    ASSERT_NE(block, std::string::npos) << listing;
    for (const char* name : {"IP.MODE ", "IP.ADDRESS ", "IP.SUBNET ", "IP.GATEWAY "}) {
        SCOPED_TRACE(name);
        const std::size_t at = listing.find(std::string("\n") + name);
        EXPECT_EQ(at, std::string::npos) << "listed outside the comment block";
        EXPECT_NE(listing.find(std::string("#") + name, block), std::string::npos);
    }
    EXPECT_NE(listing.find("#IP.ADDRESS 192.168.0.1\r\n", block), std::string::npos);
    // The IP keywords come in this order.
    EXPECT_LT(listing.find("#IP.MODE"), listing.find("#IP.ADDRESS"));
    EXPECT_LT(listing.find("#IP.ADDRESS"), listing.find("#IP.SUBNET"));
    EXPECT_LT(listing.find("#IP.SUBNET"), listing.find("#IP.GATEWAY"));
}

// The motor settings a user takes over, with the dynamic-brake current above
// the motor's default peak current, come back whole from the card after a
// new start and from the flash.
TEST_F(NvParametersProgramTest, SavedSettingsLoadBackFromTheCardAndFromFlash)
{
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"AXIS1.MOTOR.AUTOSET", "0"},
        {"AXIS1.MOTOR.POLES", "10"},
        {"AXIS1.MOTOR.TYPE", "6"},
        {"AXIS1.MOTOR.VOLTRATED", "400 [Vrms]"},
        {"AXIS1.MOTOR.IPEAK", "1.000 [Arms]"},
        {"AXIS1.DBILIMIT", "3.000 [Arms]"},
    };
    // The motor's peak current below the dynamic-brake current it held.
    for (const char* line : {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.POLES 10", "AXIS1.MOTOR.TYPE 6",
                             "AXIS1.MOTOR.VOLTRATED 400", "AXIS1.MOTOR.IPEAK 1"}) {
        ASSERT_EQ(NvParametersProgramAsk(m_client, line), "") << line;
    }
    // Above the motor's peak current a user cannot write it, but it holds it.
    ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.MOTOR.IPEAK"), "1.000 [Arms]");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.DBILIMIT 3"), "Error: [0004] Argument greater than maximum.");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.DBILIMIT"), "3.000 [Arms]");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");

    // A new start takes the motor from the feedback memory again (8 poles).
    Restart();
    ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.MOTOR.POLES"), "8");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
    for (const auto& [name, value] : settings) {
        EXPECT_EQ(NvParametersProgramAsk(m_client, name), value) << name;
    }

    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "AXIS1.MOTOR.POLES 6"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
    for (const auto& [name, value] : settings) {
        EXPECT_EQ(NvParametersProgramAsk(m_client, name), value) << name;
    }
}

// FB2 has nothing attached: its search finds no encoder (the FPGA's ideal
// encoder answers only where it is selected) and ends without a device, with
// the channel's fault. Axis 1 may still take FB2 as its current-loop
// feedback, and that setting saves and loads back.
TEST_F(NvParametersProgramTest, FeedbackWithoutEncoderFailsAndItsSourceLoadsBack)
{
    using Steps = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(NvParametersProgramAsk(m_client, "FB2.DIAG").rfind("Identification State: 0x0\r\nFault Bits: 0x20000\r\n", 0),
              0U);
    for (const auto& [line, reply] : Steps{{"FB2.IDENTIFIED", "0 (No Feedback Identified)"},
                                           {"FB2.FAULTS", "4215: Failed to set feedback type.\r\n"},
                                           {"AXIS1.IL.FBSOURCE 2", ""},
                                           {"SD.SAVEPARAM", ""}}) {
        ASSERT_EQ(NvParametersProgramAsk(m_client, line), reply) << line;
    }
    Restart();
    for (const auto& [line, reply] :
         Steps{{"AXIS1.IL.FBSOURCE", "1"}, {"SD.LOADPARAM", ""}, {"AXIS1.IL.FBSOURCE", "2"}}) {
        EXPECT_EQ(NvParametersProgramAsk(m_client, line), reply) << line;
    }
}

// A keyword whose read fails (an action row whose source lacks its
// parameter) ends DRV.DIFVAR with its answer, after the keywords before it.
// DRV.NVLIST and SD.SAVEPARAM leave it out and answer nothing, and the
// card's parameter file is replaced by the whole listing without it.
TEST_F(NvParametersProgramTest, ListingsAndAKeywordThatCannotBeRead)
{
    const std::string text = "Recordable Parameter on Action Source is not set, Condition Value range is undefined.";
    const std::string failure = "Error: [0338] " + text;
    std::string expected = NvParametersProgramAsk(m_client, "DRV.NVLIST");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
    const std::string saved = ScopedSdRoot::Read(CardParameterFile());
    ASSERT_NE(saved.find("\r\nACTION9.CONDITIONVALUE 0.000000\r\n"), std::string::npos);

    ASSERT_EQ(NvParametersProgramAsk(m_client, "ACTION9.SOURCE 26"), "");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "ACTION9.CONDITIONVALUE"), failure);
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\r\nACTION9.SOURCE 0\r\n", "\r\nACTION9.SOURCE 26\r\n"},
             {"\r\nACTION9.CONDITION 0\r\n", "\r\nACTION9.CONDITION 11\r\n"},
             {"\r\nACTION9.CONDITIONVALUE 0.000000\r\n", "\r\n"},
             {"\r\nACTION9.SOURCEID 0\r\n", "\r\nACTION9.SOURCEID 1\r\n"}}) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLIST"), expected);

    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.DIFVAR"),
              "ACTION9.SOURCE 26 (0)\r\nACTION9.CONDITION 11 (0)\r\n" + failure);

    EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
    const std::string replaced = ScopedSdRoot::Read(CardParameterFile());
    EXPECT_EQ(replaced.find("ACTION9.CONDITIONVALUE"), std::string::npos);
    EXPECT_NE(replaced.find("\r\nACTION9.CONDITION 11\r\nACTION9.SOURCEID 1\r\n"), std::string::npos);
    std::filesystem::path temporary = CardParameterFile();
    temporary += "~";
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(NvParametersProgramTest, DumpShowsStoredDoublesInUserUnits)
{
    ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.PL.KITHRESH 1234.5"), "");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
    EXPECT_NE(NvParametersProgramAsk(m_client, "DRV.NVLIST").find("\r\nAXIS1.PL.KITHRESH 1234.500000\r\n"), std::string::npos);
    const std::string dump = NvParametersProgramAsk(m_client, "DRV.NVDUMP");
    EXPECT_NE(dump.find("\r\nAXIS1.PL.KITHRESH 1234.500000\r\n"), std::string::npos) << dump;
}

// DRV.NVDUMP prints every stored value in the user units its keyword reads
// in: each line of the dump is the listing's line of that keyword, and the
// listing prints the keyword's read. Beside every default, the settings reach
// the keywords that convert their values themselves: the user home offset,
// an action row's condition value (rpm) and the velocity of its jog task.
TEST_F(NvParametersProgramTest, DumpShowsEveryStoredKeywordAsItReads)
{
    for (const char* line : {"AXIS1.HOME.OFFSETUSER 100", "ACTION2.SOURCE 4", "ACTION2.SOURCEID 1",
                             "ACTION2.CONDITIONVALUE 100", "ACTION3.TASK 8", "ACTION3.TASKID 1", "ACTION3.TASKPARAM 100"}) {
        ASSERT_EQ(NvParametersProgramAsk(m_client, line), "") << line;
    }
    ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
    const std::vector<std::string> listing = TelnetClient::SplitLines(NvParametersProgramAsk(m_client, "DRV.NVLIST"));
    std::set<std::string> listed(listing.begin(), listing.end());
    // The IP keywords are listed in comment lines.
    for (const std::string& line : listing) {
        if (line.size() > 1 && line[0] == '#' && line[1] != ' ') {
            listed.insert(line.substr(1));
        }
    }
    const std::vector<std::string> dump = TelnetClient::SplitLines(NvParametersProgramAsk(m_client, "DRV.NVDUMP"));
    ASSERT_GT(dump.size(), 1000U);
    std::string differences;
    for (const std::string& line : dump) {
        if (listed.count(line) == 0) {
            differences += line + "\n";
        }
    }
    EXPECT_EQ(differences, "");
}

TEST_F(NvParametersProgramTest, ModelListingsPrintDecimalWhateverTheReadFormat)
{
    const std::string models = NvParametersProgramAsk(m_client, "TF.MODELINFO");
    ASSERT_EQ(models.find("Tessaform Library Version: 3.003\r\n1: Name(VRX7TModel"), 0U) << models;
    const std::string tables = NvParametersProgramAsk(m_client, "TF.LOOKUPTABLELIST");
    ASSERT_NE(tables.find("\r\nModel:1\r\nSize:2\r\n"), std::string::npos) << tables;
    ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.READFORMAT 16"), "");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "USER.INT1 255"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "0xFF");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "TF.MODELINFO"), models);
    EXPECT_EQ(NvParametersProgramAsk(m_client, "TF.LOOKUPTABLELIST"), tables);
    EXPECT_EQ(NvParametersProgramAsk(m_client, "USER.INT1"), "0xFF") << "the channel keeps its format";
}

TEST_F(NvParametersProgramTest, HelpPrintsAValueListAsItsLimits)
{
    ASSERT_EQ(NvParametersProgramAsk(m_client, "ACTION4.TASK 27"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.HELP ACTION4.TASKPARAM"),
              "Help for: ACTION4.TASKPARAM [DoubleIEEE] [Float] [NV] [ReadWrite] [Grouped]\r\n"
              "Range: [0.000000, 1.000000, 2.000000, 9.000000, 10.000000, 11.000000, 12.000000, 19.000000, "
              "22.000000, 30.000000, 31.000000, 32.000000, 39.000000, 49.000000, 90.000000, 91.000000, 92.000000]\r\n"
              "Default = 0.000000\r\nActual value = 0.000000 [CmdSource/Op-Mode]");
}

}  // namespace

namespace {

// Settings written one after another and the values they leave to read.
struct SNvParametersSettingsCase
{
    const char* name;
    std::vector<std::string> writes;
    std::vector<std::pair<std::string, std::string>> reads;
};

// Values a listing prints before the keywords that set their units, modulo
// range or limits come back from the card as they were saved, and so do
// values the card's file shows rounded.
TEST_F(NvParametersProgramTest, CardFileRestoresValuesBeforeTheKeywordsTheyDependOn)
{
    const SNvParametersSettingsCase cases[] = {
        {"linear motor pitch",
         {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1", "AXIS1.MOTOR.PITCH 33"},
         {{"AXIS1.HOME.V", "33.000 [mm/s]"}, {"AXIS1.CS.DEC", "5499.970 [mm/s^2]"}}},
        {"modulo range",
         {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1", "AXIS1.PL.MODP1 400", "AXIS1.PL.MODP2 40",
          "AXIS1.PL.MODPEN 1"},
         {{"AXIS1.HOME.OFFSETUSER", "360.000 [mm]"}}},
        // A write of the shown value would land on a neighbouring internal value.
        {"untouched default", {}, {{"AXIS1.VL.THRESH", "8000.000 [rpm]"}}},
        {"raised limit",
         {"AXIS1.HOME.OFFSETUSERLIMIT 2000", "AXIS1.HOME.OFFSETUSER 1900"},
         {{"AXIS1.HOME.OFFSETUSERLIMIT", "2000.000 [Counts16Bit]"},
          {"AXIS1.HOME.OFFSETUSER", "1900.000 [Counts16Bit]"}}},
    };
    for (const SNvParametersSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& line : c.writes) {
            ASSERT_EQ(NvParametersProgramAsk(m_client, line), "") << line;
        }
        for (const auto& [name, value] : c.reads) {
            ASSERT_EQ(NvParametersProgramAsk(m_client, name), value) << name;
        }
        ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
        Restart();
        EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
        for (const auto& [name, value] : c.reads) {
            EXPECT_EQ(NvParametersProgramAsk(m_client, name), value) << name;
        }
        Restart();
    }
}

// The user home offset reads wrapped into the modulo range; the card's file
// keeps the offset itself, so that it loads back as it was saved: wrapped as
// before, the user's own value once modulo is off, also where the offset
// limit is below the wrapped value. The dump shows what the keyword reads.
TEST_F(NvParametersProgramTest, HomeOffsetInAModuloRangeComesBackFromTheCardAsSaved)
{
    const SNvParametersSettingsCase cases[] = {
        {"default limit", {}, {}},
        {"limit below the wrapped value", {"AXIS1.HOME.OFFSETUSERLIMIT 100"}, {}},
    };
    for (const SNvParametersSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& line : c.writes) {
            ASSERT_EQ(NvParametersProgramAsk(m_client, line), "") << line;
        }
        for (const char* line : {"AXIS1.PL.MODP1 0", "AXIS1.PL.MODP2 360", "AXIS1.PL.MODPEN 1", "AXIS1.HOME.OFFSETUSER -10"}) {
            ASSERT_EQ(NvParametersProgramAsk(m_client, line), "") << line;
        }
        ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.HOME.OFFSETUSER"), "350.000 [Counts16Bit]");
        ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
        ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
        EXPECT_NE(NvParametersProgramAsk(m_client, "DRV.NVDUMP").find("\r\nAXIS1.HOME.OFFSETUSER 350.000\r\n"),
                  std::string::npos);
        Restart();
        EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "AXIS1.HOME.OFFSETUSER"), "350.000 [Counts16Bit]");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "AXIS1.PL.MODPEN 0"), "");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "AXIS1.HOME.OFFSETUSER"), "-10.000 [Counts16Bit]");
        Restart();
    }
}

// The motor parameters of the DISAUTOSET flags 0 to 27, in flag order: a
// value the user writes and how it reads, and how the keyword reads once
// the flag is cleared (the simulated motor memory's value; the brake delays
// and power settings the memory does not give keep the user's value).
struct SNvParametersAutoSetEntry
{
    const char* keyword;
    const char* write;
    const char* user_read;
    const char* memory_read;
    // With AUTOSET 1, for a value the memory holds none for: its default.
    const char* owned_read = nullptr;
};
const SNvParametersAutoSetEntry NV_PARAMETERS_AUTOSET_ENTRIES[] = {
    {"AXIS1.MOTOR.BRAKE", "1", "1", "0"},
    {"AXIS1.MOTOR.BRAKEPOWERDELAY", "300", "300 [ms]", "300 [ms]", "150 [ms]"},
    {"AXIS1.MOTOR.BRAKEPOWERLOW", "20", "20.000 [V]", "20.000 [V]", "17.001 [V]"},
    {"AXIS1.MOTOR.BRAKEPOWERSAVING", "1", "1", "0"},
    {"AXIS1.MOTOR.CTF0", "20", "20.000 [mHz]", "15.625 [mHz]"},
    {"AXIS1.MOTOR.ICONT", "2", "2.000 [Arms]", "3.000 [Arms]"},
    {"AXIS1.MOTOR.IDMAX", "5", "5.000 [Arms]", "9.000 [Arms]"},
    {"AXIS1.MOTOR.INERTIA", "1.5", "1.500 [kg*cm^2]", "0.750 [kg*cm^2]"},
    {"AXIS1.MOTOR.IPEAK", "6", "6.000 [Arms]", "9.000 [Arms]"},
    {"AXIS1.MOTOR.KE", "40", "40.000 [Vrms/k-rpm]", "30.270 [Vrms/k-rpm]"},
    {"AXIS1.MOTOR.KT", "0.7", "0.700 [Nm/Arms]", "0.500 [Nm/Arms]"},
    {"AXIS1.MOTOR.LDLL", "10", "10.000 [mH]", "12.023 [mH]"},
    {"AXIS1.MOTOR.LISAT", "10", "10.000 [Arms]", "18.000 [Arms]"},
    {"AXIS1.MOTOR.LQLL", "10", "10.000 [mH]", "12.023 [mH]"},
    {"AXIS1.MOTOR.NAME", "MYMOTOR", "MYMOTOR", "VSM230-30-8P"},
    {"AXIS1.MOTOR.PHASE", "90", "90 [deg]", "0 [deg]"},
    {"AXIS1.MOTOR.PHSADVK1", "1", "1.000", "0.000"},
    {"AXIS1.MOTOR.PHSADVK2", "0.01", "0.010 [1/Arms]", "0.000 [1/Arms]"},
    {"AXIS1.MOTOR.POLES", "6", "6", "8"},
    {"AXIS1.MOTOR.R", "2", "2.000 [Ohm]", "3.500 [Ohm]"},
    {"AXIS1.MOTOR.RSOURCE", "0", "0", "1"},
    {"AXIS1.MOTOR.RTYPE", "1", "1", "0"},
    {"AXIS1.MOTOR.TBRAKEAPP", "50", "50 [ms]", "50 [ms]", "75 [ms]"},
    {"AXIS1.MOTOR.TBRAKERLS", "60", "60 [ms]", "60 [ms]", "75 [ms]"},
    {"AXIS1.MOTOR.TEMPFAULT", "1000", "1000 [Ohm]", "1600 [Ohm]"},
    {"AXIS1.MOTOR.TYPE", "2", "2", "0"},
    {"AXIS1.MOTOR.VMAX", "4000", "4000 [rpm]", "5120 [rpm]"},
    {"AXIS1.MOTOR.VOLTMAX", "400", "400 [Vrms]", "480 [Vrms]"},
};

// Clearing a DISAUTOSET flag takes that one value from the motor memory,
// with AUTOSET 1 and with AUTOSET 0 alike. With AUTOSET 1 the memory owns it:
// the keyword is locked and not saved, the memory gives its value again at
// each start, and it stays locked after a load. With AUTOSET 0 the user owns
// it: the keyword stays writable and saved, in the flash and in the card's
// file, and a load gives it back. A value the memory holds none for (the
// brake's delays and power settings) reads its default while the memory
// owns it, and keeps the user's while the user does. The dynamic-brake current (flag 28) follows
// the continuous current only while AUTOSET is 1.
TEST_F(NvParametersProgramTest, ClearedAutoSetFlagTakesTheMemoryValueWithAutoSetOnAndOff)
{
    const std::string read_only = "Error: [0007] Command is read-only.";
    for (const bool autoset : {true, false}) {
        SCOPED_TRACE(autoset ? "AUTOSET 1" : "AUTOSET 0");
        ASSERT_EQ(NvParametersProgramAsk(m_client, autoset ? "AXIS1.MOTOR.AUTOSET 1" : "AXIS1.MOTOR.AUTOSET 0"), "");
        std::vector<std::string> at_start;
        std::uint32_t flag = 0;
        for (const SNvParametersAutoSetEntry& e : NV_PARAMETERS_AUTOSET_ENTRIES) {
            SCOPED_TRACE(e.keyword);
            const std::string flag_line = "AXIS1.MOTOR.DISAUTOSET " + std::to_string(flag++);
            const std::string write = std::string(e.keyword) + " " + e.write;
            at_start.push_back(NvParametersProgramAsk(m_client, e.keyword));
            ASSERT_EQ(NvParametersProgramAsk(m_client, flag_line + " 1"), "");
            ASSERT_EQ(NvParametersProgramAsk(m_client, write), "");
            EXPECT_EQ(NvParametersProgramAsk(m_client, e.keyword), e.user_read);
            ASSERT_EQ(NvParametersProgramAsk(m_client, flag_line + " 0"), "");
            EXPECT_EQ(NvParametersProgramAsk(m_client, e.keyword),
                      autoset && e.owned_read != nullptr ? e.owned_read : e.memory_read);
            // With AUTOSET 1 the memory owns the value again; with AUTOSET 0
            // the user does, and keeps what the memory gave.
            const std::string memory_value = std::string(e.memory_read).substr(0, std::string(e.memory_read).find(" ["));
            EXPECT_EQ(NvParametersProgramAsk(m_client, autoset ? write : std::string(e.keyword) + " " + memory_value),
                      autoset ? read_only : "");
        }
        ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.MOTOR.DISAUTOSET 28 1"), "");
        ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.DBILIMIT 1"), "");
        ASSERT_EQ(NvParametersProgramAsk(m_client, "AXIS1.MOTOR.DISAUTOSET 28 0"), "");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "AXIS1.DBILIMIT"), autoset ? "3.000 [Arms]" : "1.000 [Arms]");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "AXIS1.DBILIMIT 1.5"), autoset ? read_only : "");

        ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
        ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
        const std::string listing = NvParametersProgramAsk(m_client, "DRV.NVLIST");
        const std::string dump = NvParametersProgramAsk(m_client, "DRV.NVDUMP");
        for (const SNvParametersAutoSetEntry& e : NV_PARAMETERS_AUTOSET_ENTRIES) {
            const std::string value = e.memory_read;
            const std::string line = "\r\n" + std::string(e.keyword) + " " + value.substr(0, value.find(" [")) + "\r\n";
            EXPECT_EQ(listing.find(line) != std::string::npos, !autoset) << e.keyword;
            EXPECT_EQ(dump.find(line) != std::string::npos, !autoset) << e.keyword;
        }
        Restart();
        EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
        for (std::size_t i = 0; i < std::size(NV_PARAMETERS_AUTOSET_ENTRIES); ++i) {
            const SNvParametersAutoSetEntry& e = NV_PARAMETERS_AUTOSET_ENTRIES[i];
            SCOPED_TRACE(e.keyword);
            EXPECT_EQ(NvParametersProgramAsk(m_client, e.keyword), autoset ? at_start[i] : std::string(e.memory_read));
        }
        for (const SNvParametersAutoSetEntry& e : NV_PARAMETERS_AUTOSET_ENTRIES) {
            EXPECT_EQ(NvParametersProgramAsk(m_client, std::string(e.keyword) + " " + e.write), autoset ? read_only : "")
                << e.keyword;
        }
        Restart();
    }
}

// With no encoder selected the memory gives no value: clearing a DISAUTOSET
// flag answers the failure, and the flag stays cleared, so the parameter is
// taken from the memory again once an encoder with one is identified. A
// reset or load is no failure there: a flag it cannot take the value for
// does not stop the flags after it, which all go back to their defaults and
// come back as saved.
TEST_F(NvParametersProgramTest, ClearedAutoSetFlagStaysClearedWhenTheMemoryGivesNoValue)
{
    const std::string no_value = "Error: [0003] Data value is invalid.";
    using Steps = std::vector<std::pair<std::string, std::string>>;
    const auto run = [this](const Steps& steps) {
        for (const auto& [line, reply] : steps) {
            EXPECT_EQ(NvParametersProgramAsk(m_client, line), reply) << line;
        }
    };
    run(Steps{{"FB1.SELECT 1", ""},
              {"AXIS1.MOTOR.DISAUTOSET 5 1", ""},
              {"AXIS1.MOTOR.ICONT 2", ""},
              {"AXIS1.MOTOR.DISAUTOSET 5 0", no_value},
              {"AXIS1.MOTOR.DISAUTOSET 5", "0"},
              {"AXIS1.MOTOR.ICONT", "2.000 [Arms]"},
              {"FB1.SELECT -1", ""},
              {"AXIS1.MOTOR.ICONT", "3.000 [Arms]"},
              {"AXIS1.MOTOR.ICONT 2", "Error: [0007] Command is read-only."}});

    run(Steps{{"FB1.SELECT 1", ""},
              {"AXIS1.MOTOR.DISAUTOSET 7 1", ""},
              {"DRV.NVSAVE", ""},
              {"AXIS1.MOTOR.DISAUTOSET 5 1", ""},
              {"AXIS1.MOTOR.DISAUTOSET 6 1", ""},
              {"AXIS1.MOTOR.DISAUTOSET 7 0", no_value},
              {"DRV.RSTVAR", ""},
              {"AXIS1.MOTOR.DISAUTOSET 5", "0"},
              {"AXIS1.MOTOR.DISAUTOSET 6", "0"},
              {"AXIS1.MOTOR.DISAUTOSET 7", "0"},
              {"FB1.SELECT 1", ""},
              {"AXIS1.MOTOR.DISAUTOSET 5 1", ""},
              {"AXIS1.MOTOR.DISAUTOSET 6 1", ""},
              {"DRV.NVLOAD", ""},
              {"AXIS1.MOTOR.DISAUTOSET 5", "0"},
              {"AXIS1.MOTOR.DISAUTOSET 6", "0"},
              {"AXIS1.MOTOR.DISAUTOSET 7", "1"}});
}

// Stored keywords of every kind set away from their defaults: the motor type,
// pitch, user units, modulo range and a raised limit that others depend on,
// values in user units, motor-parameter auto-set elements, an action row,
// digital output sources, the fieldbus sample period, texts and arrays.
const char* const NV_PARAMETERS_ROUND_TRIP_SETTINGS[] = {
    "AXIS1.MOTOR.AUTOSET 0",
    "AXIS1.MOTOR.TYPE 1",
    "AXIS1.MOTOR.PITCH 33",
    "AXIS1.UNIT.PIN 90",
    "AXIS1.UNIT.POUT 7",
    "AXIS1.PL.MODP1 400",
    "AXIS1.PL.MODP2 40",
    "AXIS1.PL.MODPEN 1",
    "AXIS1.HOME.OFFSETUSERLIMIT 2000",
    "AXIS1.HOME.OFFSETUSER 30",
    "AXIS1.HOME.V 40",
    "AXIS1.CS.DEC 4000",
    "AXIS1.JOG.V 20",
    "AXIS1.SWLS.LIMIT1 300",
    "AXIS1.MT.V 2 12",
    "AXIS1.MOTOR.DISAUTOSET 3 1",
    "AXIS1.MOTOR.DISAUTOSET 10 1",
    "DOUT1.SOURCE 1",
    "DOUT2.SOURCE 6",
    "ACTION2.SOURCE 2",
    "ACTION2.TASK 2",
    "ACTION2.TASKID 1",
    "ACTION2.ACTIVE 1",
    "CANOPEN.SAMPLEPERIOD 1000",
    "AXIS1.NAME Left axis",
    "FB1.SCALED.LABEL mm",
    "USER.INT3 -7",
    "AXIS1.PL.KITHRESH 1234.5",
    "AXIS1.VL.ARPF1 4000.25",
    "AXIS1.IL.LIMITP 5",
    "DIN1.FILTER 3",
    "ECAT.PLLOFFSET 400",
    "MODBUS.MAP 40005 USER.INT1",
};

// Empty when two listings agree line for line; else the lines only the
// expected one has ("-") and those only the actual one has ("+").
std::string NvParametersListingDifferences(const std::string& expected, const std::string& actual)
{
    std::vector<std::string> want = TelnetClient::SplitLines(expected);
    std::vector<std::string> got = TelnetClient::SplitLines(actual);
    if (want == got) {
        return {};
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    std::string differences = missing.empty() && extra.empty() ? "the same lines in another order\n" : "";
    for (const std::string& line : missing) {
        differences += "-" + line + "\n";
    }
    for (const std::string& line : extra) {
        differences += "+" + line + "\n";
    }
    return differences;
}

class NvParametersRoundTripTest : public NvParametersProgramTest, public ::testing::WithParamInterface<std::string>
{
protected:
    std::string Model() const override { return GetParam(); }

    // Writes the settings and answers the listing that has to come back.
    std::string ChangeSettings()
    {
        for (const char* line : NV_PARAMETERS_ROUND_TRIP_SETTINGS) {
            EXPECT_EQ(NvParametersProgramAsk(m_client, line), "") << line;
        }
        return NvParametersProgramAsk(m_client, "DRV.NVLIST");
    }
};

TEST_P(NvParametersRoundTripTest, SavedListingComesBackFromFlashAndFromTheCard)
{
    const std::string listing = ChangeSettings();
    ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
    ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
    EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(NvParametersListingDifferences(listing, NvParametersProgramAsk(m_client, "DRV.NVLIST")), "");

    Restart();
    EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
    EXPECT_EQ(NvParametersListingDifferences(listing, NvParametersProgramAsk(m_client, "DRV.NVLIST")), "");
}

TEST_P(NvParametersRoundTripTest, CardFileInReverseOrderLoadsTheSame)
{
    const std::string listing = ChangeSettings();
    ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
    ASSERT_NO_FATAL_FAILURE(SdParameterFile::ReverseBeforeRowSwitches(CardParameterFile()));

    Restart();
    EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
    EXPECT_EQ(NvParametersListingDifferences(listing, NvParametersProgramAsk(m_client, "DRV.NVLIST")), "");
}

// Settings whose values depend on each other or on what the drive sets
// itself come back whole from the flash and from the card's file in either
// order, and every load answers success.
TEST_F(NvParametersProgramTest, DependentSettingsLoadBackFromFlashAndFromTheCardInEitherOrder)
{
    const SNvParametersSettingsCase cases[] = {
        // The new type's maximum is below the limits the type change left.
        {"velocity limits above the new motor type's maximum",
         {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 2"},
         {{"AXIS1.VL.LIMITP", "30000.000 [rpm]"}, {"AXIS1.VL.LIMITN", "-30000.000 [rpm]"}}},
        // The automatic value bounded by the motor's peak current (the ideal
        // encoder selected on FB2 brings its motor, 1 A peak).
        {"automatic dynamic-brake current",
         {"FB2.SELECT 63", "AXIS1.MOTOR.DISAUTOSET 5 1", "AXIS1.IL.FBSOURCE 2"},
         {{"AXIS1.DBILIMIT", "1.000 [Arms]"}}},
        {"last identified feedback", {"FB1.LASTIDENTIFIED 46"}, {{"FB1.LASTIDENTIFIED", "46 "}}},
    };
    const std::string guard = "DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD);
    const auto expect_saved = [&](const SNvParametersSettingsCase& c, const std::string& listing) {
        EXPECT_EQ(NvParametersListingDifferences(listing, NvParametersProgramAsk(m_client, "DRV.NVLIST")), "");
        for (const auto& [name, value] : c.reads) {
            EXPECT_EQ(NvParametersProgramAsk(m_client, name).substr(0, value.size()), value) << name;
        }
    };
    for (const SNvParametersSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& line : c.writes) {
            ASSERT_EQ(NvParametersProgramAsk(m_client, line), "") << line;
        }
        const std::string listing = NvParametersProgramAsk(m_client, "DRV.NVLIST");
        ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
        ASSERT_EQ(NvParametersProgramAsk(m_client, "DRV.NVSAVE"), "");
        EXPECT_EQ(NvParametersProgramAsk(m_client, "DRV.NVLOAD"), "");
        expect_saved(c, listing);

        // The card's file alone, after a start with an empty flash.
        ASSERT_EQ(NvParametersProgramAsk(m_client, guard), "");
        Restart();
        EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
        expect_saved(c, listing);
        ASSERT_NO_FATAL_FAILURE(SdParameterFile::ReverseBeforeRowSwitches(CardParameterFile()));
        Restart();
        EXPECT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
        expect_saved(c, listing);
        Restart();
    }
}

// A keyword of a drive that stays out of the NV save and listing until a
// client first accesses it, with a value in its limits other than its
// default, as a listing prints it.
struct SNvParametersHiddenKeyword
{
    std::string name;
    std::string value;
};

// Every such NV keyword of the drive, from its keyword table.
std::vector<SNvParametersHiddenKeyword> NvParametersHiddenKeywords(CDriveCore& core)
{
    std::vector<SNvParametersHiddenKeyword> keywords;
    CService& service = *core.GetService();
    for (const CService::SKeywordEntry& entry : service.GetKeywordTable()) {
        CCommand* command = core.GetCommandList().GetCommandInstance(entry.id, entry.instance);
        if (command == nullptr || (command->GetFlags() & (ATT_NV | ATT_NOT_SAVED)) != (ATT_NV | ATT_NOT_SAVED)) {
            continue;
        }
        std::uint64_t value = 0;
        std::uint64_t default_value = 0;
        EXPECT_EQ(command->GetMaxValue(value), STATUS_SUCCESS) << entry.name;
        EXPECT_EQ(command->GetDefaultValue(default_value), STATUS_SUCCESS) << entry.name;
        if (value == default_value) {
            EXPECT_EQ(command->GetMinValue(value), STATUS_SUCCESS) << entry.name;
        }
        keywords.push_back({entry.name, service.FormatValue(value, command->GetFlags())});
        EXPECT_FALSE(keywords.back().value.empty()) << entry.name;
    }
    return keywords;
}

// The listing shows each keyword with its value.
void NvParametersExpectListed(const std::vector<SNvParametersHiddenKeyword>& keywords, const std::string& listing)
{
    for (const SNvParametersHiddenKeyword& k : keywords) {
        EXPECT_NE(listing.find("\r\n" + k.name + " " + k.value + "\r\n"), std::string::npos) << k.name;
    }
}

// The keywords are in the save: after a save, a reset to the defaults and a
// load the listing shows them and each reads its value (with its unit,
// where it has one).
void NvParametersExpectSaved(TelnetClient& client, const std::vector<SNvParametersHiddenKeyword>& keywords)
{
    for (const char* line : {"DRV.NVSAVE", "DRV.RSTVAR", "DRV.NVLOAD"}) {
        ASSERT_EQ(NvParametersProgramAsk(client, line), "") << line;
    }
    NvParametersExpectListed(keywords, NvParametersProgramAsk(client, "DRV.NVLIST"));
    for (const SNvParametersHiddenKeyword& k : keywords) {
        const std::string read = NvParametersProgramAsk(client, k.name);
        EXPECT_TRUE(read == k.value || read.rfind(k.value + " [", 0) == 0) << k.name << ": " << read;
    }
}

// The default model's keywords that stay out of the save until first
// accessed: a value a client's parameter file sets counts as an access, so
// the next save keeps it (before any read of the keyword by the client).
TEST_F(NvParametersProgramTest, HiddenKeywordsAParameterFileSetsStayInTheSave)
{
    std::vector<SNvParametersHiddenKeyword> hidden;
    {
        HaltedModelDrive drive(BuildModelStringList().front().c_str());
        hidden = NvParametersHiddenKeywords(drive.Core());
    }
    ASSERT_FALSE(hidden.empty());
    EXPECT_TRUE(std::any_of(hidden.begin(), hidden.end(),
                            [](const SNvParametersHiddenKeyword& k) { return k.name == "HW.PUSHBUTTON"; }));
    ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.SAVEPARAM"), "");
    std::string file = ScopedSdRoot::Read(CardParameterFile());
    for (const SNvParametersHiddenKeyword& k : hidden) {
        ASSERT_EQ(file.find("\r\n" + k.name + " "), std::string::npos) << k.name;
        file += k.name + " " + k.value + "\r\n";
    }
    ScopedSdRoot::Write(CardParameterFile(), file);
    ASSERT_EQ(NvParametersProgramAsk(m_client, "SD.LOADPARAM"), "");
    NvParametersExpectListed(hidden, NvParametersProgramAsk(m_client, "DRV.NVLIST"));
    NvParametersExpectSaved(m_client, hidden);
}

// A drive of the default model started in process, so that its flash holds
// a save of the test's own when it restores at start.
class NvParametersStartRestoreTest : public ::testing::Test, public DescribedTelnetDrive
{
protected:
    void TearDown() override { StopDescribed(); }
};

// A keyword that stays out of the save until first accessed, restored at
// start from a save that held it, is in the next save too.
TEST_F(NvParametersStartRestoreTest, HiddenKeywordsRestoredAtStartStayInTheSave)
{
    const std::string model = BuildModelStringList().front();
    StartDescribed(model.c_str());
    const std::vector<SNvParametersHiddenKeyword> hidden = NvParametersHiddenKeywords(m_drive->Core());
    ASSERT_FALSE(hidden.empty());
    for (const SNvParametersHiddenKeyword& k : hidden) {
        ASSERT_EQ(Ask(k.name + " " + k.value), "") << k.name;
    }
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    const char* const file = NvParameters::CManager::USER_FILE;
    const std::vector<std::uint8_t> saved =
        SimulatedFlash::ReadFileFrom(*Halt().GetHwInterface().GetFlashDriver(), file);
    ASSERT_FALSE(saved.empty());
    StopDescribed();

    StartDescribed(model.c_str(), {}, [&saved, file](CDriveCore& core) {
        ASSERT_EQ(SimulatedFlash::WriteFileTo(*core.GetHwInterface().GetFlashDriver(), file, saved, "2"),
                  STATUS_SUCCESS);
    });
    NvParametersExpectListed(hidden, Ask("DRV.NVLIST"));
    NvParametersExpectSaved(m_client, hidden);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, NvParametersRoundTripTest, ::testing::ValuesIn(BuildModelStringList()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
