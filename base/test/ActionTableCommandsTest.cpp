// The row keywords of a table: the kind keywords' defaults, the per-row
// parameter keywords (blocked writes, the motion-task select bit conflict)
// and the action table's source text and command buffer, with the writer's
// role check against the keywords a text names; ids and attribute words
// come from the resources.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ActionTable/CActionTable.h"
#include "ActionTable/Commands.h"
#include "ActionTableTestSupport.h"
#include "ActionTaskBlock.h"
#include "CCommandHandler.h"
#include "CCommandList.h"
#include "CInfoCommand.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"

namespace ActionTable {

namespace {

// A keyword with the given attributes that answers every request with its
// answer (0 unless set); array keywords answer the index range 0 to 9.
class ActionTableCommandsFakeKeyword : public CCommand
{
public:
    ActionTableCommandsFakeKeyword(std::uint16_t id, const char* name, std::uint64_t flags, std::uint16_t instance = 1)
        : CCommand(id, name, instance, flags, 0, 1)
    {
        DetermineDataType();
    }
    EStatus Execute(CCommandRequest&) override { return m_answer; }
    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override
    {
        if (!IsArray()) {
            return CCommand::GetIndexRange(first, last);
        }
        first = 0;
        last = 9;
        return 0;
    }

    EStatus m_answer = 0;
};

class Blocked : public CCheckBlockedStatusFunction
{
public:
    EStatus GetBlockedStatus(std::uint16_t) override { return m_status; }
    EStatus m_status = 0;
};

class Resources : public acttest::TestResources<CActionTableResources>
{
public:
    using TestResources::TestResources;
    std::uint8_t GetDefaultOutputId() override { return m_default_output; }
    std::uint8_t m_default_output = 0;
};

class ActionTableCommandsTest : public ::testing::Test
{
protected:
    ActionTableCommandsTest()
    {
        m_service.SetCommandList(&m_list);
        m_service.SetRoleSource([this] { return m_level; }, [] { return false; });
        m_resources.SetBlockedCheck(m_blocked);
        const std::pair<const char*, std::uint64_t> keywords[] = {
            {"TEST.VALUE", ATT_INT32 | ATT_RECORDABLE},
            {"TEST.PLAIN", ATT_INT32},
            {"TEST.ARRAY", ATT_INT32 | ATT_ARRAY | ATT_RECORDABLE},
            {"TEST.GO", ATT_ACTION},
            {"TEST.INFO", ATT_INFO},
            {"TEST.MAINT", ATT_INT32 | ATT_RECORDABLE | ATT_MAINTAINER},
        };
        std::uint16_t id = 900;
        for (const auto& [name, flags] : keywords) {
            m_list.RegisterCommand(new ActionTableCommandsFakeKeyword(id++, name, flags));
        }
        m_table.RegisterCommands(m_list);
    }

    SResourceReferences References()
    {
        SResourceReferences references = acttest::AxesAndCard(&m_axes, &m_card);
        references.service = &m_service;
        return references;
    }

    CCommand& Keyword(const std::string& name)
    {
        const CExpected<CCommand*> found = m_list.FindCommand(name);
        if (!found.HasValue()) {
            ADD_FAILURE() << name;
            throw std::runtime_error(name);
        }
        return *found.Value();
    }

    EStatus WriteText(const std::string& name, const std::string& text, std::uint8_t operation = CmdOperation::Write)
    {
        CCommandRequest request;
        request.operation = operation;
        request.SetText(text.c_str());
        return Keyword(name).Execute(request);
    }
    std::string ReadText(const std::string& name)
    {
        CCommandRequest request;
        request.operation = CmdOperation::Read;
        EXPECT_EQ(Keyword(name).Execute(request), 0);
        return request.GetText();
    }
    EStatus WriteValue(const std::string& name, std::uint64_t value, std::uint8_t operation = CmdOperation::Write)
    {
        CCommandRequest request;
        request.operation = operation;
        request.value = value;
        return Keyword(name).Execute(request);
    }
    std::uint64_t DefaultOf(const std::string& name)
    {
        CCommandRequest request;
        request.operation = CmdOperation::Default;
        EXPECT_EQ(Keyword(name).Execute(request), 0);
        return request.value;
    }
    CTask& TaskOf(std::uint8_t row) { return m_table.GetAction(row)->GetTaskManager().GetTask(); }
    CSource& SourceOf(std::uint8_t row) { return m_table.GetAction(row)->GetSourceManager().GetSource(); }

    ScopedLogCapture m_log;
    CCommandHandler m_list;
    CService m_service;
    std::uint8_t m_level = 0;
    std::shared_ptr<Blocked> m_blocked = std::make_shared<Blocked>();
    acttest::FakeAxisManager m_axes{2};
    acttest::FakeSafetyCard m_card{Safety::CSafetySystem::CARD_PASS_THROUGH_PLUS, 0, 0};
    Resources m_resources{References()};
    CActionTable m_table{m_resources, 0};
};

}  // namespace

TEST_F(ActionTableCommandsTest, KindKeywordsOfRowOneDefaultToTheReadySignalOnTheDefaultOutput)
{
    for (const std::uint8_t output : {0, 3}) {
        SCOPED_TRACE(static_cast<int>(output));
        CCommandList list;
        Resources resources(References());
        resources.m_default_output = output;
        CActionTable table(resources, 0);
        table.RegisterCommands(list);
        const auto default_of = [&list](const char* name) {
            CCommandRequest request;
            request.operation = CmdOperation::Default;
            EXPECT_EQ(list.FindCommand(name).Value()->Execute(request), 0);
            return request.value;
        };
        const bool named = output != 0;
        EXPECT_EQ(default_of("ACTION1.SOURCE"), named ? 20u : 0u);
        EXPECT_EQ(default_of("ACTION1.CONDITION"), named ? 2u : 0u);
        EXPECT_EQ(default_of("ACTION1.TASK"), named ? 1u : 0u);
        EXPECT_EQ(default_of("ACTION1.TASKID"), output);
        for (const char* name : {"ACTION2.SOURCE", "ACTION2.CONDITION", "ACTION2.TASK", "ACTION2.TASKID"}) {
            EXPECT_EQ(default_of(name), 0u) << name;
        }
    }
    // Kinds are saved before the other row keywords.
    EXPECT_EQ(Keyword("ACTION5.SOURCE").GetNvOrder(), 1);
    EXPECT_EQ(Keyword("ACTION5.TASK").GetNvOrder(), 1);
    EXPECT_EQ(Keyword("ACTION5.SOURCEID").GetNvOrder(), 2);

    CollectingReply reply;
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    request.output = &reply;
    request.value = 1;  // one argument
    EXPECT_EQ(Keyword("ACTION1.ERROR").Execute(request), 91);
}

TEST_F(ActionTableCommandsTest, SourceTextBindsARecordableKeywordByItsUpperCaseName)
{
    ASSERT_EQ(WriteValue("ACTION3.SOURCE", SOURCE_RECORDABLE_PARAMETER), 0);
    struct Case
    {
        const char* text;
        EStatus status;
        const char* reads;  // the text afterwards
    };
    const Case cases[] = {
        {"  test.value ", 0, "TEST.VALUE"},
        {"NO.SUCH", 135, "TEST.VALUE"},
        {"NO.SUCH 2", 135, "TEST.VALUE"},
        {"TEST.VALUE x", 3, "TEST.VALUE"},
        {"TEST.PLAIN", 87, "TEST.VALUE"},
        {"TEST.ARRAY 10", 4, "TEST.VALUE"},
        {"TEST.ARRAY -1", 6, "TEST.VALUE"},
        {"TEST.VALUE 2", 3, "TEST.VALUE"},  // an index on a keyword without elements
        {"   ", 135, "TEST.VALUE"},         // no name at all
        {"test.array 7", 0, "TEST.ARRAY 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WriteText("ACTION3.SOURCETEXT", c.text), c.status);
        EXPECT_EQ(ReadText("ACTION3.SOURCETEXT"), c.reads);
    }
    const SourceBinding* binding = SourceOf(3).GetBinding();
    EXPECT_EQ(binding->command, &Keyword("TEST.ARRAY"));
    EXPECT_EQ(binding->has_index, 1);
    EXPECT_EQ(binding->index, 7);
    EXPECT_TRUE(Keyword("ACTION3.SOURCETEXT").IsInUse());

    EXPECT_EQ(WriteText("ACTION3.SOURCETEXT", "Clear"), 0);
    EXPECT_EQ(ReadText("ACTION3.SOURCETEXT"), "");
    EXPECT_EQ(SourceOf(3).GetBinding()->command, nullptr);

    // A read answers at most 233 characters.
    SourceBinding none;
    m_table.GetAction(3)->GetSourceManager().SetSourceText(none, std::string(300, 'A'));
    EXPECT_EQ(ReadText("ACTION3.SOURCETEXT"), std::string(233, 'A'));
}

TEST_F(ActionTableCommandsTest, CommandBufferIsReplacedOnlyByACompleteBuffer)
{
    ASSERT_EQ(WriteValue("ACTION4.TASK", TASK_COMMAND_BUFFER), 0);
    ASSERT_EQ(WriteText("ACTION4.TASKTEXT", "test.go; TEST.VALUE 5;TEST.ARRAY 2 7"), 0);
    EXPECT_EQ(ReadText("ACTION4.TASKTEXT"), "test.go; TEST.VALUE 5;TEST.ARRAY 2 7");
    const Tessaform::CPreparedCommandList* buffer = TaskOf(4).GetCommandList();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ((*buffer)[0].command, &Keyword("TEST.GO"));
    EXPECT_EQ((*buffer)[0].mode, Tessaform::CPreparedKeywordRequest::MODE_ACTION);
    EXPECT_EQ((*buffer)[1].id, Keyword("TEST.VALUE").GetId());
    EXPECT_EQ((*buffer)[1].mode, Tessaform::CPreparedKeywordRequest::MODE_WRITE);
    EXPECT_EQ((*buffer)[1].value, 5u);
    EXPECT_EQ((*buffer)[2].index, 2u);
    EXPECT_EQ((*buffer)[2].value, 7u);
    EXPECT_EQ((*buffer)[3].command, nullptr);

    const struct
    {
        const char* text;
        EStatus status;
    } failures[] = {
        {"TEST.GO;TEST.GO;TEST.GO;TEST.GO;TEST.GO;TEST.GO;TEST.GO;TEST.GO;TEST.GO", 301},
        {"TEST.GO;;TEST.GO", 302},
        {"NO.SUCH", 302},
        {"TEST.VALUE", 303},
        {"TEST.ARRAY", 303},
        {"TEST.INFO", 304},
        {"TEST.GO;TEST.VALUE abc", 3},
        {"TEST.ARRAY x 1", 3},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.text);
        EXPECT_EQ(WriteText("ACTION4.TASKTEXT", failure.text), failure.status);
        EXPECT_EQ(ReadText("ACTION4.TASKTEXT"), "test.go; TEST.VALUE 5;TEST.ARRAY 2 7");
        EXPECT_EQ(TaskOf(4).GetCommandList(), buffer);
    }

    // Nothing follows a final separator.
    ASSERT_EQ(WriteText("ACTION4.TASKTEXT", "TEST.GO;"), 0);
    ASSERT_NE(TaskOf(4).GetCommandList(), nullptr);
    EXPECT_EQ((*TaskOf(4).GetCommandList())[1].command, nullptr);

    EXPECT_EQ(WriteText("ACTION4.TASKTEXT", "0"), 0);
    EXPECT_EQ(ReadText("ACTION4.TASKTEXT"), "");
    EXPECT_EQ(TaskOf(4).GetCommandList(), nullptr);
}

// A request of the buffer that fails is recorded in the row's error record
// under the keyword's own instance: "TEST.N5 7" names instance 5.
TEST_F(ActionTableCommandsTest, CommandBufferRecordsAFailedRequestUnderItsKeywordsInstance)
{
    ActionTableCommandsFakeKeyword* fifth = nullptr;
    for (std::uint16_t instance = 1; instance <= 5; ++instance) {
        auto* keyword = new ActionTableCommandsFakeKeyword(950, "TEST.N#", ATT_INT32 | ATT_GROUPED, instance);
        m_list.RegisterCommand(keyword);
        fifth = keyword;
    }
    fifth->m_answer = CmdStatus::AboveMaximum;
    ASSERT_EQ(WriteValue("ACTION4.TASK", TASK_COMMAND_BUFFER), 0);
    ASSERT_EQ(WriteText("ACTION4.TASKTEXT", "TEST.N5 7"), 0);

    // The row's task block runs the buffer; its job goes through the
    // command handler the block-model drive serves.
    CTessaformDrive drive;
    drive.SetCommandList(&m_list);
    ActionTaskBlock task(TASK_COMMAND_BUFFER, 1, 0.0, 0.0, TaskOf(4).GetCommandList());
    task.Run(1);
    ASSERT_TRUE(m_list.ProcessJob());
    const Tessaform::CActionTableBlockHandler::SReport& report = task.Handler().GetReport();
    EXPECT_EQ(report.status, CmdStatus::AboveMaximum);
    EXPECT_EQ(report.command_id, 950);
    EXPECT_EQ(report.instance, 5);
}

TEST_F(ActionTableCommandsTest, TextWritesAreRefusedWhatTheWriterCouldNotRunItself)
{
    ASSERT_EQ(WriteValue("ACTION3.SOURCE", SOURCE_RECORDABLE_PARAMETER), 0);
    ASSERT_EQ(WriteValue("ACTION4.TASK", TASK_COMMAND_BUFFER), 0);
    EXPECT_EQ(WriteText("ACTION3.SOURCETEXT", "TEST.MAINT"), 291);
    EXPECT_EQ(WriteText("ACTION4.TASKTEXT", "TEST.GO;TEST.MAINT 1"), 291);
    EXPECT_EQ(ReadText("ACTION3.SOURCETEXT"), "");
    EXPECT_EQ(TaskOf(4).GetCommandList(), nullptr);

    // The NV restore writes internal values of what a permitted user saved.
    EXPECT_EQ(WriteText("ACTION3.SOURCETEXT", "TEST.MAINT", CmdOperation::WriteInternal), 0);
    EXPECT_EQ(WriteText("ACTION4.TASKTEXT", "TEST.MAINT 1", CmdOperation::WriteInternal), 0);

    m_level = 1;
    EXPECT_EQ(WriteText("ACTION5.SOURCETEXT", "TEST.MAINT"), 0);
    EXPECT_EQ(WriteText("ACTION5.TASKTEXT", "TEST.MAINT 2"), 0);
}

TEST_F(ActionTableCommandsTest, ValueKeywordsFollowTheRowAndRefuseWritesWhileBlocked)
{
    EXPECT_FALSE(Keyword("ACTION6.TASKPARAM").IsInUse());
    ASSERT_EQ(WriteValue("ACTION6.TASK", TASK_MT_SELECT_BIT), 0);
    EXPECT_TRUE(Keyword("ACTION6.TASKPARAM").IsInUse());
    EXPECT_EQ(Keyword("ACTION6.TASKPARAM").GetUnits(), std::string(" [MT Select Bit]"));

    m_blocked->m_status = 306;
    for (const char* name : {"ACTION6.SOURCEPARAM", "ACTION6.CONDITIONVALUE", "ACTION6.TASKPARAM"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteValue(name, CCommandValue::From(1.0)), 306);
        EXPECT_EQ(WriteValue(name, CCommandValue::From(1.0), CmdOperation::WriteInternal), 306);
        CCommandRequest read;
        read.operation = CmdOperation::Read;
        EXPECT_EQ(Keyword(name).Execute(read), 0);
        read.operation = CmdOperation::Help;
        EXPECT_EQ(Keyword(name).Execute(read), 3);
    }
    m_blocked->m_status = 0;
    EXPECT_EQ(WriteValue("ACTION6.TASKPARAM", CCommandValue::From(1.0)), 0);
    EXPECT_EQ(TaskOf(6).GetParam(), 1.0);
}

TEST_F(ActionTableCommandsTest, RowsSettingTheSameSelectBitOfAnAxisConflict)
{
    auto& five = Keyword("ACTION5.TASKPARAM");
    auto& seven = Keyword("ACTION7.TASKPARAM");
    // Asked before a conflict was found, the reasons are empty.
    EXPECT_TRUE(five.GetConfigConflictReasons().empty());
    ASSERT_EQ(WriteValue("ACTION5.TASK", TASK_MT_SELECT_BIT), 0);
    EXPECT_FALSE(five.HasConfigConflict());
    ASSERT_EQ(WriteValue("ACTION7.TASK", TASK_MT_SELECT_BIT), 0);
    ASSERT_EQ(TaskOf(5).GetId(), TaskOf(7).GetId());

    ASSERT_TRUE(five.HasConfigConflict());
    const CConfigConflictReasons reasons = five.GetConfigConflictReasons();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0].name, "ACTION7.TASKPARAM");
    EXPECT_EQ(reasons[0].template_index, 18);
    EXPECT_EQ(reasons[0].element_index, -1);
    ASSERT_TRUE(seven.HasConfigConflict());
    EXPECT_EQ(seven.GetConfigConflictReasons()[0].name, "ACTION5.TASKPARAM");

    // Another parameter or another axis ends the conflict.
    ASSERT_EQ(WriteValue("ACTION7.TASKPARAM", CCommandValue::From(1.0)), 0);
    EXPECT_FALSE(five.HasConfigConflict());
    ASSERT_EQ(WriteValue("ACTION7.TASKPARAM", CCommandValue::From(0.0)), 0);
    ASSERT_EQ(WriteValue("ACTION7.TASKID", 2), 0);
    EXPECT_FALSE(seven.HasConfigConflict());
}

namespace {
// A table of its own over resources of type R, outside the fixture.
template <typename R>
struct ActionTableCommandsOwnTable
{
    ScopedLogCapture log;
    acttest::FakeAxisManager axes{2};
    acttest::FakeSafetyCard card{Safety::CSafetySystem::CARD_PASS_THROUGH_PLUS, 0, 0};
    R resources{acttest::AxesAndCard(&axes, &card)};
    CActionTable table{resources, 0};
};
}  // namespace

TEST(ActionTableCommandRowTest, RowNumbersOutsideTheTableAssert)
{
    ActionTableCommandsOwnTable<Resources> own;
    CActionTable& table = own.table;
    for (const std::uint32_t row : {0u, 33u}) {
        try {
            ActionSourceParamCommand command(table, row);
            ADD_FAILURE() << row;
        } catch (const CIdAssertException&) {
            ADD_FAILURE() << row;
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/src/ActionTable/Commands");
            EXPECT_EQ(e.GetLine(), 19);
        }
    }
    EXPECT_THROW(ActionTaskParamCommand(table, 256), CIdAssertException);
}

namespace {
// Resources whose identity block names other ids, with the recordable bit in
// every attribute word: every row keyword of the table, the activation
// keyword among them, takes its id and attribute word from there.
class ActionTableCommandsRenumberedResources : public Resources
{
public:
    static constexpr std::uint16_t SHIFT = 1000;
    explicit ActionTableCommandsRenumberedResources(const SResourceReferences& references) : Resources(references)
    {
        std::map<std::uint16_t, std::uint64_t> words;
        for (const auto& [id, word] : m_attributes) {
            words[static_cast<std::uint16_t>(id + SHIFT)] = word | ATT_RECORDABLE;
        }
        m_attributes = words;
        for (std::uint16_t* id : {&m_source_id, &m_source_id_id, &m_source_param_id, &m_condition_id,
                                  &m_condition_value_id, &m_task_id, &m_task_id_id, &m_task_param_id, &m_active_id,
                                  &m_errors_id, &m_error_id}) {
            *id = static_cast<std::uint16_t>(*id + SHIFT);
        }
    }
};
}  // namespace

TEST(ActionTableCommandRowTest, RowKeywordsTakeTheirIdsAndAttributeWordsFromTheResources)
{
    ActionTableCommandsOwnTable<ActionTableCommandsRenumberedResources> own;
    CCommandList list;
    own.table.RegisterCommands(list);
    const struct
    {
        const char* name;
        std::uint16_t id;
        bool has_word;
    } cases[] = {
        {"ACTION1.SOURCE", 263, true},        {"ACTION1.SOURCEID", 264, true},
        {"ACTION1.SOURCEPARAM", 265, true},   {"ACTION1.CONDITION", 260, true},
        {"ACTION1.CONDITIONVALUE", 261, true}, {"ACTION1.TASK", 267, true},
        {"ACTION1.TASKID", 268, true},        {"ACTION1.TASKPARAM", 269, true},
        {"ACTION32.ACTIVE", 259, true},       {"ACTION.ERRORS", 273, false},
        {"ACTION1.ERROR", 271, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CExpected<CCommand*> found = list.FindCommand(c.name);
        ASSERT_TRUE(found.HasValue());
        EXPECT_EQ(found.Value()->GetId(), c.id + ActionTableCommandsRenumberedResources::SHIFT);
        if (c.has_word) {
            const std::uint64_t word = own.resources.GetAttributes(found.Value()->GetId());
            EXPECT_EQ(found.Value()->GetFlags() & word, word);
            EXPECT_NE(found.Value()->GetFlags() & ATT_RECORDABLE, 0U);
        }
    }
    EXPECT_FALSE(own.log.Contains("No such attribute"));
}

}  // namespace ActionTable
