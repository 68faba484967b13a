// The NV manager and its parts on a keyword table of their own: error
// reports, observer notifications, refused records, the save's size pass,
// and the text parameter file processor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CConnector.h"
#include "CConvertCommandData.h"
#include "CExpected.h"
#include "CFileParserBuffer.h"
#include "CFlashDriver.h"
#include "CGetCommandData.h"
#include "CLoad.h"
#include "CManager.h"
#include "CParameterFileReader.h"
#include "CParameterFileWriter.h"
#include "CProcessor.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CService.h"
#include "CStatusMessage.h"
#include "CUserVariableCollection.h"
#include "CollectingReply.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "NvParameterActivity.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

namespace {

using NvParameters::CManager;

// A saved keyword whose reads can be made to fail or to grow.
class CTestTextKeyword : public CCommand
{
public:
    CTestTextKeyword(std::uint16_t id, const char* name) : CCommand(id, name, 1, ATT_NV | ATT_STRING) {}
    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal:
            if (fail) {
                return CmdStatus::UnknownFault;
            }
            if (grow) {
                text += "x";
            }
            request.SetText(text.c_str());
            return STATUS_SUCCESS;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal:
            if (refuse) {
                if (request.output != nullptr) {
                    *request.output << "Refused: " << request.GetText();
                }
                return CmdStatus::InvalidData;
            }
            text = request.GetText();
            written_while_loading = !NvParameters::IsNoLoadOrSaveRunning();
            return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    EStatus ResetToDefault() override
    {
        text = "t";
        return STATUS_SUCCESS;
    }
    bool fail = false;
    bool grow = false;
    bool refuse = false;  // writes are refused with a reply text
    bool written_while_loading = false;
    std::string text = "t";
};

class NvParametersTest : public ::testing::Test
{
protected:
    NvParametersTest()
    {
        CStatusMessage::BuildTable();
        m_service.SetCommandList(&m_list);
        m_users.RegisterCommands(m_list);
        m_manager.SetPreResetHook([] { return STATUS_SUCCESS; });
        m_manager.RegisterCommands(m_list);
        m_text = new CTestTextKeyword(3000, "TEST.TEXT");
        m_list.RegisterCommand(m_text);
        m_list.RegisterCommand(new CReadWriteArrayCommand<std::uint32_t>(
            3001, "TEST.ARRAY", 1, 0U, 0, 3, ATT_NV, 0U, 0, std::make_shared<CGetCmdArrayDataDirect<std::uint32_t>>(m_array),
            std::make_shared<CSetCmdArrayDataDirect<std::uint32_t>>(m_array),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU), [](std::uint16_t) { return 0U; }));
        // Stored in internal units, TEST.FACTOR (4 by default) times the user value.
        m_list.RegisterCommand(new CReadWriteScaledCommand<double, double>(
            3002, "TEST.SCALED", 1, 0.0, ATT_NV, 0U, 0, std::make_shared<CGetCmdDataDirect<double>>(&m_scaled),
            std::make_shared<CSetCmdDataDirect<double>>(&m_scaled),
            std::make_shared<CConvertCommandDataReturnsValue<double, double>>(
                [this](double user) { return user * m_factor; }, [this](double internal) { return internal / m_factor; }),
            std::make_shared<CCommandLimitsMinMax<double>>(0.0, 1e9)));
        m_list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
            3003, "TEST.FACTOR", 1, 4U, ATT_NV, 0U, 0, true, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_factor),
            std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&m_factor),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1U, 100U)));
        // A number whose reads fail while m_number_fails is set.
        m_list.RegisterCommand(new CReadWriteCommand<std::int32_t>(
            3004, "TEST.NUMBER", 1, 0, ATT_NV, 0U, 0, true,
            std::make_shared<CGetCmdDataReturnExpected<NvParametersTest, std::int32_t>>(
                this,
                [](NvParametersTest* test) -> CExpected<std::int32_t> {
                    if (test->m_number_fails) {
                        return CExpected<std::int32_t>::Failure(CmdStatus::InvalidData);
                    }
                    return test->m_number;
                }),
            std::make_shared<CSetCmdDataDirect<std::int32_t>>(&m_number),
            std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-1000, 1000)));
        m_service.GenerateKeywords();
        m_manager.AppendObserver(new CManager::CCustomisedObserverStdFunction(
            [this](NvParameters::NotificationType type) { m_seen.push_back(type); }));
    }

    std::int64_t Read(const char* name)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(m_list.FindCommand(name).Value()->GetValue(value), 0);
        return static_cast<std::int64_t>(value);
    }
    EStatus Write(const char* name, std::int64_t value)
    {
        return m_list.FindCommand(name).Value()->SetValue(static_cast<std::uint64_t>(value));
    }

    ScopedLogCapture m_log;
    SimulatedFlash m_flash;
    CCommandList m_list;
    CService m_service;
    CUserVariableCollection m_users;
    CManager m_manager{m_list, m_service, &m_flash.Driver()};
    CTestTextKeyword* m_text = nullptr;
    std::uint32_t m_array[4] = {1, 2, 3, 4};
    double m_scaled = 0;
    std::uint32_t m_factor = 4;
    std::int32_t m_number = 0;
    bool m_number_fails = false;
    std::vector<NvParameters::NotificationType> m_seen;
};

TEST_F(NvParametersTest, ReportPrintsTheValueOperationStatusAndText)
{
    CollectingReply reply;
    NvParameters::CErrorNotifier notifier("Load", &reply);
    int notified = 0;
    notifier.SetObserver([&](NvParameters::ErrorNotification::Value) { ++notified; });
    const std::int32_t value = 2;
    notifier.ReportStatus(4, "AXIS1.IL.KP", &value, DataType::S32);
    EXPECT_EQ(reply.Text(), "(AXIS1.IL.KP 2) Load Error: [4] Argument greater than maximum.\r\n");
    EXPECT_TRUE(m_log.Contains("(AXIS1.IL.KP 2) Load Error: [4] Argument greater than maximum."));
    notifier.ReportStatus(3, "AXIS1.IL.KI", nullptr, 0);
    EXPECT_NE(reply.Text().find("(AXIS1.IL.KI) Load Error: [3] Data value is invalid.\r\n"), std::string::npos);
    EXPECT_EQ(notified, 2);
}

TEST_F(NvParametersTest, ObserversSeeLoadResetAndSaveSteps)
{
    using N = NvParameters::NotificationType;
    EXPECT_EQ(m_manager.LoadAndNotify(nullptr, false), 0);
    EXPECT_EQ(m_seen, (std::vector<N>{N::LoadStarted, N::ResetStarted, N::ResetFinished, N::LoadFinished}));
    m_seen.clear();
    EXPECT_EQ(m_manager.Save(nullptr), 0);
    EXPECT_EQ(m_seen, (std::vector<N>{N::SaveFinished}));
    m_seen.clear();
    EXPECT_EQ(m_manager.LoadAndNotify(nullptr, false), 0);
    EXPECT_EQ(m_seen,
              (std::vector<N>{N::LoadStarted, N::ResetStarted, N::ResetFinished, N::FilesRead, N::LoadFinished}));
}

// The end of a parameter load is told once, when its outermost mark ends and
// the flag reads idle again: a load inside another (a card file's DRV.NVLOAD
// line) does not end the outer one.
TEST_F(NvParametersTest, TheEndOfTheOutermostLoadIsToldOnce)
{
    int told = 0;
    NvParameters::SetLoadEndedListener([&told] {
        EXPECT_TRUE(NvParameters::IsNoLoadOrSaveRunning());
        ++told;
    });
    EXPECT_EQ(m_manager.LoadAndNotify(nullptr, false), 0);
    EXPECT_EQ(told, 1);
    {
        const NvParameters::CLoadRunning outer;
        EXPECT_EQ(m_manager.LoadAndNotify(nullptr, false), 0);
        EXPECT_EQ(told, 1);
    }
    EXPECT_EQ(told, 2);
    NvParameters::SetLoadEndedListener(nullptr);
}

TEST_F(NvParametersTest, SaveAndLoadKeepArraysTextsAndNumbers)
{
    ASSERT_EQ(Write("USER.INT3", -7), 0);
    m_array[2] = 99;
    m_text->text = "hello";
    ASSERT_EQ(m_manager.Save(nullptr), 0);
    ASSERT_EQ(Write("USER.INT3", 1), 0);
    m_array[2] = 0;
    m_text->text = "other";
    ASSERT_EQ(m_manager.LoadAndNotify(nullptr, false), 0);
    EXPECT_EQ(Read("USER.INT3"), -7);
    EXPECT_EQ(m_array[2], 99U);
    EXPECT_EQ(m_text->text, "hello");
}

// A text that cannot be read ends the size calculation: nothing is written,
// the file saved before stays, and a load brings back what it holds.
TEST_F(NvParametersTest, UnreadableTextKeepsTheFileSavedBefore)
{
    ASSERT_EQ(m_manager.Save(nullptr), 0);
    const std::vector<std::uint8_t> before = m_flash.ReadFile(CManager::USER_FILE);
    ASSERT_EQ(Write("USER.INT4", 44), 0);
    m_text->fail = true;
    CollectingReply reply;
    EXPECT_EQ(m_manager.Save(&reply), CmdStatus::NvError);
    EXPECT_EQ(reply.Text(), "");
    EXPECT_TRUE(m_log.Contains("Failed to calculate size of nv parameter file [status=1]"));
    EXPECT_EQ(m_flash.ReadFile(CManager::USER_FILE), before);
    m_text->fail = false;
    EXPECT_EQ(m_manager.LoadAndNotify(nullptr, false), 0);
    EXPECT_EQ(Read("USER.INT4"), 0);
}

// A number is read only when it is written: one that cannot be read is
// reported on one line and left out, the other keywords are saved, and the
// file validates when it is loaded.
TEST_F(NvParametersTest, UnreadableNumberIsLeftOutAndTheOthersAreSaved)
{
    ASSERT_EQ(Write("USER.INT4", 44), 0);
    m_array[1] = 22;
    m_text->text = "kept";
    m_number = 7;
    m_number_fails = true;
    CollectingReply reply;
    EXPECT_EQ(m_manager.Save(&reply), CmdStatus::NvError);
    EXPECT_EQ(reply.Text(), "(TEST.NUMBER) Save Error: [3] Data value is invalid.\r\n");
    m_number_fails = false;
    ASSERT_EQ(Write("USER.INT4", 1), 0);
    m_array[1] = 0;
    m_text->text = "other";
    EXPECT_EQ(m_manager.LoadAndNotify(nullptr, false), 0);
    EXPECT_EQ(Read("USER.INT4"), 44);
    EXPECT_EQ(m_array[1], 22U);
    EXPECT_EQ(m_text->text, "kept");
    EXPECT_EQ(m_number, 0);
}

// A file an older drive stored holds a connector's mode as "X2.MODE": the
// load puts it into connector 5 where the board has one; where the place of
// connector 5 holds only a placeholder (a board whose connectors are counted
// higher up), the record is passed over and the load succeeds.
TEST_F(NvParametersTest, OlderDrivesConnectorModeGoesOnlyIntoAConnectorThatIsThere)
{
    std::uint8_t modes[2] = {};
    const auto add_connector = [&](std::uint16_t instance, std::uint8_t& mode) {
        m_list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
            CConnector::ID_MODE, "X#.MODE", instance, 0, ATT_NV | ATT_GROUPED, 0U, 0, true,
            std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&mode), std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&mode),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 9)));
    };
    const auto load_older_file = [this]() {
        EXPECT_EQ(m_manager.Save(nullptr), 0);
        CParameterFileWriter writer;
        EXPECT_EQ(writer.WriteHeader(1), 0);
        const std::uint8_t mode = 3;
        EXPECT_EQ(writer.WriteData(NvParameters::CLoad::X2_MODE_NAME, ParamType::U8, &mode, 1), 0);
        EXPECT_EQ(writer.WriteFile(*IFileFactory::CreateFile(m_flash.Driver(), CManager::USER_FILE), false), 0);
        CollectingReply reply;
        const EStatus status = m_manager.LoadAndNotify(&reply, false);
        EXPECT_EQ(reply.Text(), "");
        return status;
    };
    add_connector(6, modes[1]);
    EXPECT_EQ(load_older_file(), 0);
    EXPECT_EQ(modes[1], 0);
    add_connector(NvParameters::CLoad::X2_MODE_INSTANCE, modes[0]);
    EXPECT_EQ(load_older_file(), 0);
    EXPECT_EQ(modes[0], 3);
    EXPECT_EQ(modes[1], 0);
}

TEST_F(NvParametersTest, SizeChangeBetweenThePassesKeepsTheOldFile)
{
    ASSERT_EQ(m_manager.Save(nullptr), 0);
    const std::vector<std::uint8_t> before = m_flash.ReadFile(CManager::USER_FILE);
    ASSERT_EQ(Write("USER.INT5", 55), 0);
    m_text->grow = true;
    EXPECT_EQ(m_manager.Save(nullptr), CmdStatus::NvError);
    EXPECT_EQ(m_flash.ReadFile(CManager::USER_FILE), before);
}

TEST_F(NvParametersTest, RecordsThatDoNotFitTheirKeywordAreRefused)
{
    NvParameters::CLoad load(m_list, m_service, m_flash.Driver(), NvParameters::CLoad::ALL_ATTRIBUTES, nullptr);
    const std::uint8_t no_nul[] = {'a', 'b'};
    const std::uint8_t one_byte[] = {1};
    const std::uint8_t twelve[12] = {};
    const std::uint8_t s32_70000[] = {0x70, 0x11, 0x01, 0x00};
    const std::uint8_t s32_minus_one[] = {0xFF, 0xFF, 0xFF, 0xFF};
    struct SCase
    {
        const char* name;
        std::uint8_t type;
        const std::uint8_t* value;
        std::uint32_t length;
        EStatus expected;
    } cases[] = {
        {"TEST.TEXT", ParamType::String, no_nul, sizeof no_nul, 3},
        {"USER.INT1", ParamType::S16, one_byte, sizeof one_byte, 3},
        {"TEST.ARRAY", ParamType::U32, twelve, sizeof twelve, 3},
        {"TEST.ARRAY", ParamType::U32, twelve, 10, 3},
        {"USER.INT1", ParamType::S32, s32_70000, 4, 4},
        {"USER.INT1", ParamType::S32, s32_minus_one, 4, 0},
        {"USER.INT1", ParamType::S16, one_byte, 0, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " length " + std::to_string(c.length));
        EXPECT_EQ(load.OnRecord(c.name, c.type, c.length, c.value), c.expected);
    }
    EXPECT_EQ(m_text->text, "t");
    EXPECT_EQ(Read("USER.INT1"), -1);

    std::uint64_t value = 0;
    const std::uint8_t half[] = {0, 0, 0x20, 0x40};  // 2.5f
    EXPECT_EQ(NvParameters::CLoad::ConvertStoredValue(ParamType::Float, half, DataType::S16, value), 0);
    EXPECT_EQ(static_cast<std::int64_t>(value), 3);
    const std::uint8_t minus_half[] = {0, 0, 0x20, 0xC0};  // -2.5f
    EXPECT_EQ(NvParameters::CLoad::ConvertStoredValue(ParamType::Float, minus_half, DataType::S16, value), 0);
    EXPECT_EQ(static_cast<std::int64_t>(value), -3);
    EXPECT_EQ(NvParameters::CLoad::ConvertStoredValue(ParamType::S32, s32_minus_one, DataType::U16, value), 6);
}

TEST_F(NvParametersTest, HeaderTagsMustLeadTheFirstFiveLines)
{
    NvParameters::CFileParserBuffer good;
    const std::string good_text = "# Model: X\r\n# FW Version: Y\r\n";
    good.Append(good_text.data(), good_text.size());
    EXPECT_EQ(good.CheckHeader(), 0);

    NvParameters::CFileParserBuffer late;
    const std::string late_text = "# Model: X\n#\n#\n#\n#\n# FW Version: Y\n";
    late.Append(late_text.data(), late_text.size());
    EXPECT_EQ(late.CheckHeader(), 3);
    EXPECT_TRUE(m_log.Contains("Tag # FW Version: not found after searching 5 lines"));

    NvParameters::CFileParserBuffer short_file;
    const std::string short_text = "# Model: X\n";
    short_file.Append(short_text.data(), short_text.size());
    EXPECT_EQ(short_file.CheckHeader(), 124);
}

TEST_F(NvParametersTest, ProcessorAppliesEveryLineItCanAndAnswersTheFirstFailure)
{
    struct SCase
    {
        std::string text;
        EStatus expected;
        std::int64_t int1;
        std::int64_t int2;
        std::vector<std::string> failed;
    } cases[] = {
        {"# Model: X\r\n\r\nUSER.INT1 11\nNO.SUCH 1\r\nUSER.INT2 99999999999\nUSER.INT2 12\nUSER.INT1 13\n", 85, 13,
         12, {"NO.SUCH 1", "USER.INT2 99999999999"}},
        {"USER.INT1 21\nUSER.INT2 22", 124, 21, 0, {""}},
        {"NO.SUCH 1\nUSER.INT1 23\nUSER.INT2 24", 85, 23, 0, {"NO.SUCH 1", ""}},
        {"DRV.NVVER 2\nUSER.INT1 31\n", 0, 31, 0, {}},
        // A listing of another NV version is not applied at all.
        {"DRV.NVVER 3\nUSER.INT1 41\n", 290, 0, 0, {"DRV.NVVER 3"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Write("USER.INT1", 0), 0);
        ASSERT_EQ(Write("USER.INT2", 0), 0);
        NvParameters::CFileParserBuffer parser;
        parser.Append(c.text.data(), c.text.size());
        NvParameters::CProcessor processor(m_service);
        std::vector<std::string> failed;
        processor.SetFailureObserver([&failed](EStatus, const std::string& line) { failed.push_back(line); });
        EXPECT_EQ(processor.Process(parser), c.expected);
        EXPECT_EQ(Read("USER.INT1"), c.int1);
        EXPECT_EQ(Read("USER.INT2"), c.int2);
        EXPECT_EQ(failed, c.failed);
    }
}

// A value is converted with the units the file itself sets, before or after
// the value's line, and in whatever number format the line gives it.
TEST_F(NvParametersTest, ProcessorConvertsWithTheUnitsTheFileSetsWhereverItSetsThem)
{
    for (const std::string text : {"TEST.SCALED 10.000000\nTEST.FACTOR 5\n", "TEST.FACTOR 5\nTEST.SCALED 10.000000\n",
                                   "TEST.SCALED 10\nTEST.FACTOR 5\n"}) {
        SCOPED_TRACE(text);
        m_factor = 4;
        m_scaled = 0;
        NvParameters::CFileParserBuffer parser;
        parser.Append(text.data(), text.size());
        NvParameters::CProcessor processor(m_service);
        EXPECT_EQ(processor.Process(parser), 0);
        EXPECT_EQ(m_factor, 5U);
        EXPECT_EQ(m_scaled, 50.0);
    }
}

// The caller's reply buffer gets the reply text of the line whose failure
// Process answers, and nothing else: not the replies of other lines, nor of
// a later failing line.
TEST_F(NvParametersTest, ProcessorHandsTheAnsweredLinesReplyToItsCaller)
{
    m_text->refuse = true;
    struct SCase
    {
        std::string text;
        EStatus expected;
        std::string reply;
    } cases[] = {
        {"USER.INT1\nTEST.TEXT x\nUSER.INT2 5\n", CmdStatus::InvalidData, "Refused: x"},
        {"NO.SUCH 1\nTEST.TEXT y\n", 85, ""},
        {"USER.INT1\nUSER.INT2 5\n", 0, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        NvParameters::CFileParserBuffer parser;
        parser.Append(c.text.data(), c.text.size());
        CollectingReply reply;
        NvParameters::CProcessor processor(m_service, &reply);
        EXPECT_EQ(processor.Process(parser), c.expected);
        EXPECT_EQ(reply.Text(), c.reply);
    }
}

TEST_F(NvParametersTest, ProcessorMarksAParameterLoadWhileItRuns)
{
    const std::string text = "TEST.TEXT loaded\n";
    NvParameters::CFileParserBuffer parser;
    parser.Append(text.data(), text.size());
    NvParameters::CProcessor processor(m_service);
    ASSERT_TRUE(NvParameters::IsNoLoadOrSaveRunning());
    EXPECT_EQ(processor.Process(parser), 0);
    EXPECT_EQ(m_text->text, "loaded");
    EXPECT_TRUE(m_text->written_while_loading);
    EXPECT_TRUE(NvParameters::IsNoLoadOrSaveRunning());
}

// A keyword that cannot be read is reported where DRV.NVLIST would list it,
// and the listing goes on to its end before it answers the keyword's status;
// with a separate reply (the SD card's parameter file) the report goes there
// and the listing is the same without it. DRV.DIFVAR ends at the keyword:
// the keywords before it are written, nothing of it or after it.
TEST_F(NvParametersTest, ListingsAndAKeywordThatCannotBeRead)
{
    ASSERT_EQ(Write("TEST.FACTOR", 5), 0);
    ASSERT_EQ(Write("USER.INT1", 5), 0);
    m_text->fail = true;

    CollectingReply listing;
    EXPECT_EQ(m_manager.ListParameters(listing), 1);
    const std::string text = listing.Text();
    const std::string report = "(TEST.TEXT) List Error: [1] Unknown Fault!\r\n";
    EXPECT_NE(text.find("\r\nTEST.SCALED 0.000000\r\n" + report + "USER.INT1 5\r\n"), std::string::npos) << text;
    const std::string end = "\r\nTEST.ARRAY 3 4\r\n#\r\n# IP parameters are added to comments for special treatment.\r\n"
                            "# Service Port Configuration\r\n#\r\n# Lines below are for diagnostic purposes\r\n";
    ASSERT_GE(text.size(), end.size()) << text;
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;

    CollectingReply file;
    CollectingReply reply;
    EXPECT_EQ(m_manager.ListParameters(file, &reply, "Save"), 1);
    EXPECT_EQ(reply.Text(), "(TEST.TEXT) Save Error: [1] Unknown Fault!\r\n");
    std::string without_report = text;
    without_report.erase(without_report.find(report), report.size());
    EXPECT_EQ(file.Text(), without_report);

    CollectingReply difference;
    EXPECT_EQ(m_service.PrintDifVar(difference), 1);
    EXPECT_EQ(difference.Text(), "TEST.FACTOR 5 (4)\r\n");
}

TEST_F(NvParametersTest, DumpShowsStoredDoublesInUserUnits)
{
    ASSERT_EQ(m_list.FindCommand("TEST.SCALED").Value()->SetValue(CCommandValue::From(1234.5)), 0);
    ASSERT_EQ(m_scaled, 4938.0);
    ASSERT_EQ(m_manager.Save(nullptr), 0);
    CollectingReply dump;
    EXPECT_EQ(m_manager.DumpParameters(dump), 0);
    EXPECT_NE(dump.Text().find("\r\nTEST.SCALED 1234.500000\r\n"), std::string::npos) << dump.Text();
}

}  // namespace
