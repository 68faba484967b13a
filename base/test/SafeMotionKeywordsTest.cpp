// The safe motion keyword records and the keywords they build (names, module
// parameter keys, cache entries, limits and defaults by generation), the
// parameter adapters' refusal of other types, and the data monitor words,
// with a card whose module reads and writes are recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CSetCommandData.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CSafeMotionKeywords.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSetSafeParametersCommandData.h"
#include "Safety/CSmmSimulation.h"
#include "ScopedLogCapture.h"

namespace Safety {

namespace {

using SafeKwRecord = CSafeMotionKeywords::CSafetyKeywordBase;

// A module access the card made: key, type, length and the bytes written.
struct SafeKwAccess
{
    std::uint16_t key;
    std::uint8_t type;
    std::uint8_t length;
    std::vector<std::uint8_t> bytes;
};

// The card with its module reads and writes recorded. Reads go on to the
// simulated module; writes answer `write_status` (the link is not cyclic in
// these tests, so nothing could be sent).
class SafeKwRecordingCard : public CSafeMotionMonitor
{
public:
    using CSafeMotionMonitor::CSafeMotionMonitor;
    std::uint16_t ReadValue(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length) override
    {
        reads.push_back({number, type, length, {}});
        return CSafeMotionMonitor::ReadValue(number, buffer, type, length);
    }
    std::uint16_t WriteParameter(std::uint16_t number, const void* value, std::uint8_t type,
                                 std::uint8_t length) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(value);
        writes.push_back({number, type, length, std::vector<std::uint8_t>(bytes, bytes + length)});
        return write_status;
    }

    std::vector<SafeKwAccess> reads;
    std::vector<SafeKwAccess> writes;
    std::uint16_t write_status = 0;
};

// A neighbour's AXIS#.ACTIVE: reads the value it points at.
CCommand* SafeKwActiveKeyword(std::uint16_t axis, const std::uint8_t* value)
{
    return new CReadOnlyCommand<std::uint8_t>(1291, "AXIS#.ACTIVE", axis, 0, 0, 0, 1,
                                              std::make_shared<CGetCmdDataDirect<std::uint8_t>>(value));
}

class SafeMotionKeywordsTest : public ::testing::Test
{
protected:
    // A two-axis, two-brake card of module type `option` with the module's
    // firmware of `generation`, its name map built.
    SafeKwRecordingCard& Card(std::uint8_t generation = 2, std::uint8_t option = 3, std::uint8_t axes = 2)
    {
        CSafeMotionMonitor::HardwareValues values;
        values.safety_option = option;
        values.axis_count = axes;
        values.brake_count = 2;
        values.drive_serial = "1234";
        values.drive_firmware_version = "M_02-12-00-001";
        m_lists.push_back(std::make_unique<CCommandList>());
        m_cards.push_back(std::make_unique<SafeKwRecordingCard>(values, *m_lists.back(), SafetyAxisContext{1},
                                                                CSafetySystem::Settings{}));
        SafeKwRecordingCard& card = *m_cards.back();
        card.AttachSmmSimulation(m_module);
        card.SetFirmwareVersionText(generation >= 2 ? "S_01-20-000" : "S_01-04-012");
        card.UpdateFirmwareGeneration();
        EXPECT_EQ(card.GetFirmwareGeneration(), generation);
        card.CreateFunctionGraphs(*m_lists.back());
        return card;
    }

    // The record of a command id for a generation, an axis (0 global) and a
    // function instance.
    static SafeKwRecord* Find(CSafeMotionMonitor& card, std::uint16_t id, std::uint8_t generation, std::uint8_t axis,
                              std::uint32_t instance = 0)
    {
        for (const auto& record : card.GetKeywords().Records()) {
            const std::vector<std::uint8_t> generations = record->GetGenerations();
            const std::vector<std::uint8_t> axes = record->GetAxes();
            if (record->GetCommandId() == id && record->GetInstance() == instance &&
                std::find(generations.begin(), generations.end(), generation) != generations.end() &&
                std::find(axes.begin(), axes.end(), axis) != axes.end()) {
                return record.get();
            }
        }
        ADD_FAILURE() << "no record " << id << " for generation " << int(generation) << ", axis " << int(axis);
        return nullptr;
    }

    // The keyword of a record as the registration builds it: keyword
    // instance and axis argument from the axis, function instance 1 for a
    // cyclic item stored without one.
    static std::unique_ptr<CCommand> Build(CSafeMotionMonitor& card, SafeKwRecord& record, std::uint8_t axis)
    {
        std::uint32_t instance = record.GetInstance();
        if (instance == 0 && (record.GetParameterNumber() & CSafeMotionKeywords::CYCLIC_ITEM) != 0) {
            instance = 1;
        }
        std::uint16_t keyword_instance = axis;
        if (axis == 0) {
            keyword_instance = record.GetCommandId() == 1446 && instance == 2 ? 2 : 1;
        }
        return std::unique_ptr<CCommand>(record.CreateCommand(card, keyword_instance, axis, instance));
    }

    ScopedLogCapture m_log;
    CSmmSimulation m_module;
    std::vector<std::unique_ptr<CCommandList>> m_lists;
    std::vector<std::unique_ptr<SafeKwRecordingCard>> m_cards;
};

// ---- the records ----

TEST_F(SafeMotionKeywordsTest, ListsHoldEveryRecordOnceAndEachGenerationRegistersEachKeywordOnce)
{
    SafeKwRecordingCard& card = Card();
    CSafeMotionKeywords& keywords = card.GetKeywords();
    EXPECT_EQ(keywords.Records().size(), 379U);
    EXPECT_EQ(keywords.GlobalList().size(), 32U);
    EXPECT_EQ(keywords.AxisList().size(), 64U);
    EXPECT_EQ(keywords.ExtendedList().size(), 273U);
    EXPECT_EQ(keywords.ConditionalRecords().size(), 10U);
    EXPECT_EQ(keywords.GetAxisCount(), 2);
    EXPECT_EQ(keywords.GetBrakeCount(), 2);

    // With every list and every conditional record registered, each
    // generation gives each (id, keyword instance) one keyword and every
    // keyword but the two nameless ones a name from its record.
    for (std::uint8_t generation = 1; generation <= 2; ++generation) {
        SCOPED_TRACE(generation);
        SafeKwRecordingCard& named = Card(generation);
        CSafeMotionKeywords& set = named.GetKeywords();
        std::vector<SafeKwRecord*> all;
        const CSafeMotionKeywords::RecordList* lists[] = {&set.GlobalList(), &set.AxisList(), &set.ExtendedList(),
                                                          &set.ConditionalRecords()};
        for (const CSafeMotionKeywords::RecordList* list : lists) {
            all.insert(all.end(), list->begin(), list->end());
        }
        std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
        std::size_t nameless = 0;
        for (std::uint8_t axis = 1; axis <= 2; ++axis) {
            for (SafeKwRecord* record : all) {
                const std::vector<std::uint8_t> generations = record->GetGenerations();
                if (std::find(generations.begin(), generations.end(), generation) == generations.end()) {
                    continue;
                }
                for (std::uint8_t entry : record->GetAxes()) {
                    if (entry != axis && !(entry == 0 && axis == 1)) {
                        continue;
                    }
                    std::uint16_t instance = entry == 0 ? 1 : axis;
                    if (entry == 0 && record->GetCommandId() == 1446 && record->GetInstance() == 2) {
                        instance = 2;
                    }
                    EXPECT_TRUE(seen.emplace(record->GetCommandId(), instance).second)
                        << "id " << record->GetCommandId() << " instance " << instance;
                    const std::string name = record->GetName(named);
                    nameless += name.empty() ? 1 : 0;
                    EXPECT_TRUE(name.empty() || name.find('*') == std::string::npos) << name;
                }
            }
        }
        // Id 1389, and the axis-2 keyword of id 1445.
        EXPECT_EQ(nameless, 2U);
    }
}

TEST_F(SafeMotionKeywordsTest, NamesComeFromTheMapWithTheInstanceInPlaceOfTheStar)
{
    struct Case
    {
        std::uint8_t generation;
        std::uint16_t id;
        std::uint8_t axis;
        std::uint32_t instance;
        const char* name;
    };
    const Case cases[] = {
        {2, 1561, 1, 2, "AXIS#.SAFEPARAM.SLS_2.VELLIMIT"},
        {1, 1522, 1, 0, "AXIS#.SAFEPARAM.SOS.FUNCTIONACTIVATION"},
        {2, 1523, 2, 2, "AXIS#.SAFEPARAM.SOS_2.FUNCTIONACTIVATION"},
        {2, 1451, 1, 2, "AXIS#.SAFE.BRAKE2.STATE"},
        {1, 1446, 0, 2, "AXIS#.SAFEPARAM.AXISCFGEN"},
        {1, 1396, 0, 0, "SAFEPARAM.ENCODERENDATTYPE"},
        {2, 1393, 0, 0, "SAFEPARAM.HDSLCHAN1SINGLETURNRES1"},
        {2, 1326, 2, 0, "AXIS#.SAFE.SS2_1.MODE"},
        {2, 1359, 0, 0, "SAFE.CRC"},
    };
    SafeKwRecordingCard* cards[2] = {&Card(1), &Card(2)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SafeKwRecord* record = Find(*cards[c.generation - 1], c.id, c.generation, c.axis, c.instance);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetName(*cards[c.generation - 1]), c.name);
    }
}

TEST_F(SafeMotionKeywordsTest, DefaultsAndLimitsFollowTheGenerationAndTheAxis)
{
    struct Case
    {
        std::uint16_t id;
        std::uint8_t axis;
        std::uint64_t generation_1[3];  // minimum, maximum, default
        std::uint64_t generation_2[3];
    };
    const Case cases[] = {
        {1353, 0, {0, 1, 0}, {0, 1, 1}},
        {1373, 0, {0, 1, 1}, {0, 1, 0}},
        {1417, 1, {0, 6, 5}, {0, 6, 0}},
        {1417, 2, {0, 6, 6}, {0, 6, 0}},
        {1438, 1, {1, 4294967295ULL, 300}, {1, 10500, 300}},
        {1439, 2, {1, 4294967295ULL, 300}, {1, 10500, 300}},
        {1445, 2, {0, 0, 0}, {0, 0, 0}},
        {1363, 2, {102, 9902, 102}, {102, 9902, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (std::uint8_t generation = 1; generation <= 2; ++generation) {
            SafeKwRecordingCard& card = Card(generation);
            SafeKwRecord* record = Find(card, c.id, generation, c.axis);
            ASSERT_NE(record, nullptr);
            const std::unique_ptr<CCommand> keyword = Build(card, *record, c.axis);
            const std::uint64_t* expected = generation == 1 ? c.generation_1 : c.generation_2;
            std::uint64_t value = 0;
            EXPECT_EQ(keyword->GetMinValue(value), STATUS_SUCCESS);
            EXPECT_EQ(value, expected[0]);
            EXPECT_EQ(keyword->GetMaxValue(value), STATUS_SUCCESS);
            EXPECT_EQ(value, expected[1]);
            EXPECT_EQ(keyword->GetDefaultValue(value), STATUS_SUCCESS);
            EXPECT_EQ(value, expected[2]);
            // A write above the maximum is refused before the module is asked.
            if (expected[1] < 0xFFFFFFFFULL) {
                EXPECT_EQ(keyword->SetValue(expected[1] + 1), CmdStatus::AboveMaximum);
            }
        }
    }
    EXPECT_EQ(Card(1).GetKeywords().Records().size(), 379U);
    // The generation-1 delay before switching has no generation-2 record.
    SafeKwRecordingCard& second = Card(2);
    for (const auto& record : second.GetKeywords().Records()) {
        if (record->GetCommandId() == 1442) {
            EXPECT_EQ(record->GetGenerations(), std::vector<std::uint8_t>{1});
        }
    }
}

// ---- keys, cache entries and custom accessors ----

TEST_F(SafeMotionKeywordsTest, KeywordsReadAndWriteTheKeyOfParameterAxisAndInstance)
{
    struct Case
    {
        const char* what;
        std::uint16_t id;
        std::uint8_t axis;
        std::uint32_t instance;
        std::uint16_t key;
        bool cached;
        std::uint8_t length;
    };
    const Case cases[] = {
        {"SS1_3 safe input, axis 2", 1430, 2, 3, 109 + 0x2300, true, 1},
        {"AXISCFGEN instance 1", 1446, 0, 1, 66 + 0x3100, true, 1},
        {"AXISCFGEN instance 2", 1446, 0, 2, 66 + 0x3200, true, 1},
        {"SLS_2 velocity limit, axis 1", 1561, 1, 2, 131 + 0x1200, true, 4},
        {"SDIP internal state, axis 1", 1626, 1, 0, 16396 + 0x1100, false, 4},
        {"SS1_2 internal state, axis 1", 1448, 1, 2, 16386 + 0x1200, false, 4},
        {"FSoE protocol version, axis 2", 1362, 2, 0, 225 + 0x2000, false, 2},
        {"ID and CRC", 1358, 0, 0, 5, false, 5},
    };
    SafeKwRecordingCard& card = Card();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SafeKwRecord* record = Find(card, c.id, 2, c.axis, c.instance);
        ASSERT_NE(record, nullptr);
        const std::size_t cache_before = card.GetParameterCache().size();
        const std::unique_ptr<CCommand> keyword = Build(card, *record, c.axis);
        card.reads.clear();
        std::uint64_t value = 0;
        (void)keyword->GetValue(value);
        ASSERT_EQ(card.reads.size(), 1U);
        EXPECT_EQ(card.reads[0].key, c.key);
        EXPECT_EQ(card.reads[0].length, c.length);
        const CParameterCache::Entry* entry = card.GetParameterCache().Find(c.key);
        EXPECT_EQ(card.GetParameterCache().size(), cache_before + (c.cached ? 1U : 0U));
        if (c.cached) {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->size, c.length);
            EXPECT_EQ(entry->refresh, 1U);
            // A write goes to the same key, after the limit check.
            card.writes.clear();
            EXPECT_EQ(keyword->SetValue(1), STATUS_SUCCESS);
            ASSERT_EQ(card.writes.size(), 1U);
            EXPECT_EQ(card.writes[0].key, c.key);
            EXPECT_EQ(card.writes[0].length, c.length);
        } else {
            EXPECT_EQ(keyword->SetValue(1), CmdStatus::ReadOnly);
        }
    }
}

TEST_F(SafeMotionKeywordsTest, CustomAccessorsDecideWhatTheKeywordTouches)
{
    SafeKwRecordingCard& card = Card();
    // Custom getter and setter: the module and the cache are left alone.
    std::uint32_t stored = 7;
    SafeKwRecord* crc = Find(card, 1369, 2, 1);
    ASSERT_NE(crc, nullptr);
    crc->SetCustomGetter(std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&stored));
    crc->SetCustomSetter(std::make_shared<CSetCommandData>());
    const std::size_t cache_before = card.GetParameterCache().size();
    const std::unique_ptr<CCommand> custom = Build(card, *crc, 1);
    std::uint64_t value = 0;
    EXPECT_EQ(custom->GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 7U);
    EXPECT_EQ(card.GetParameterCache().size(), cache_before);
    EXPECT_TRUE(card.reads.empty());

    // A custom setter alone: the value is read from the module with the key
    // of the keyword instance, nothing enters the cache.
    SafeKwRecord* address = Find(card, 1363, 2, 2);
    ASSERT_NE(address, nullptr);
    address->SetCustomSetter(std::make_shared<CSetCommandData>());
    const std::unique_ptr<CCommand> read_only_module = Build(card, *address, 2);
    card.reads.clear();
    (void)read_only_module->GetValue(value);
    ASSERT_EQ(card.reads.size(), 1U);
    EXPECT_EQ(card.reads[0].key, 226 + 0x2000);
    EXPECT_EQ(card.GetParameterCache().size(), cache_before);
    // A key enters the cache once: building the same cached keyword again
    // is an assertion of the cache.
    SafeKwRecord* input = Find(card, 1430, 2, 2, 3);
    ASSERT_NE(input, nullptr);
    const std::unique_ptr<CCommand> first = Build(card, *input, 2);
    EXPECT_THROW(Build(card, *input, 2), AssertException);
}

TEST_F(SafeMotionKeywordsTest, BrokenRecordsAreAssertions)
{
    SafeKwRecordingCard& card = Card();
    using Record = CSafeMotionKeywords::CSafetyKeyword<std::uint8_t, CSafeMotionKeywords>;
    struct Case
    {
        const char* what;
        std::uint16_t id;
        std::uint32_t parameter;
        std::uint32_t instance;
        std::uint32_t type;
        std::uint8_t writable;
        std::uint8_t source;
        std::int32_t line;
    };
    const Case cases[] = {
        {"name without star", 1394, 79, 2, 2, 0, CSafeMotionKeywords::NAME_FROM_MAP_WITH_INSTANCE, 39},
        {"string other than the revision", 1387, 19, 0, 6, 0, CSafeMotionKeywords::NAME_EXPLICIT, 107},
        {"array other than the two", 1389, 5, 0, 7, 0, CSafeMotionKeywords::NAME_EXPLICIT, 125},
        {"read-only stop mode", 1320, 0, 0, 10, 0, CSafeMotionKeywords::NAME_EXPLICIT, 130},
        {"writable string", 1388, 19, 0, 6, 1, CSafeMotionKeywords::NAME_EXPLICIT, 171},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record record(c.id, c.parameter, c.instance, c.type, 0, 1, 0, 0, c.writable, c.source, {1, 2}, "", "X", 0, {0},
                      0);
        try {
            delete record.CreateCommand(card, 1, 0, c.instance);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), CSafeMotionKeywords::SOURCE_PATH);
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
}

TEST_F(SafeMotionKeywordsTest, TheRevisionKeywordShowsTheModuleText)
{
    SafeKwRecordingCard& card = Card();
    SafeKwRecord* record = Find(card, 1388, 2, 0);
    ASSERT_NE(record, nullptr);
    record->SetMaxLength(9);
    const std::unique_ptr<CCommand> keyword = Build(card, *record, 0);
    EXPECT_EQ(keyword->GetMaxLength(), 9);
    std::uint64_t value = 0;
    ASSERT_EQ(keyword->GetValue(value), STATUS_SUCCESS);
    std::string expected;
    ASSERT_EQ(card.GetHardwareRevision(expected), 0);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value))), expected);
}

TEST_F(SafeMotionKeywordsTest, AdaptersOfAnotherTypeLogAndAnswerOne)
{
    SafeKwRecordingCard& card = Card();
    CGetSafeParametersCommandData<std::uint8_t> getter(card, 0x105, 8);
    CSetSafeParametersCommandData<std::uint8_t> setter(card, 0x105, 8);
    std::uint64_t value = 0;
    EXPECT_EQ(getter.Get(value), 1);
    EXPECT_EQ(setter.SetValue(1), 1);
    EXPECT_EQ(m_log.Count("Unexpected type of safe parameter (parameter number: 105, type: 8)"), 2U);
    EXPECT_TRUE(card.reads.empty());
    EXPECT_TRUE(card.writes.empty());
}

// ---- the data monitor words ----

TEST_F(SafeMotionKeywordsTest, MonitorWordKeepsTheUsersFieldsAndSendsTheDerivedWord)
{
    SafeKwRecordingCard& card = Card();
    std::uint16_t* word = card.GetDataMonitorWord(1);
    EXPECT_EQ(*word, CSafeMonitorSourceParameter::WORD_AT_START);
    CSafeMonitorSourceParameter source(card, "SAFE.MONITOR1.SOURCE", 7, word, CSafeMonitorSourceParameter::FIELD_SOURCE);
    CSafeMonitorSourceParameter axis(card, "SAFE.MONITOR1.AXIS", 7, word, CSafeMonitorSourceParameter::FIELD_AXIS);
    CSafeMonitorSourceParameter instance(card, "SAFE.MONITOR1.INSTANCE", 7, word,
                                         CSafeMonitorSourceParameter::FIELD_INSTANCE);
    std::uint64_t value = 0;
    EXPECT_EQ(instance.GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 1U);
    EXPECT_EQ(axis.GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 1U);

    EXPECT_EQ(instance.SetValue(2), STATUS_SUCCESS);
    card.writes.clear();
    EXPECT_EQ(source.SetValue(6), STATUS_SUCCESS);
    ASSERT_EQ(card.writes.size(), 1U);
    EXPECT_EQ(card.writes[0].key, 7);
    EXPECT_EQ(card.writes[0].type, CSafetyDevice::VALUE_TYPE_U16);
    std::uint16_t sent = 0;
    ASSERT_EQ(card.writes[0].bytes.size(), sizeof(sent));
    std::memcpy(&sent, card.writes[0].bytes.data(), sizeof(sent));
    EXPECT_EQ(sent, 0x1006);
    EXPECT_EQ(instance.GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 2U);
    EXPECT_EQ(*word, 0x1206);

    // A refused module write keeps the user's word.
    card.write_status = CmdStatus::AccessDenied;
    EXPECT_EQ(source.SetValue(2), CmdStatus::AccessDenied);
    EXPECT_EQ(source.GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 2U);
    EXPECT_EQ(*word, 0x1202);

    // Limits: the source up to 20 on this module, the axis up to the axis
    // count, the instance by the source (2 allows three); nothing is stored.
    EXPECT_EQ(source.SetValue(21), CmdStatus::AboveMaximum);
    EXPECT_EQ(source.SetValue(0x10000), CmdStatus::AboveMaximum);
    EXPECT_EQ(axis.SetValue(0), CmdStatus::BelowMinimum);
    EXPECT_EQ(axis.SetValue(3), CmdStatus::AboveMaximum);
    EXPECT_EQ(instance.SetValue(4), CmdStatus::AboveMaximum);
    EXPECT_EQ(*word, 0x1202);
    EXPECT_EQ(source.GetMaxValue(value), CmdStatus::InvalidData);
    EXPECT_EQ(instance.GetMaxValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 3U);
    EXPECT_EQ(axis.GetDefaultValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 1U);

    // The second monitor has its own word.
    EXPECT_EQ(*card.GetDataMonitorWord(2), CSafeMonitorSourceParameter::WORD_AT_START);
}

TEST_F(SafeMotionKeywordsTest, ModuleWordInstanceFollowsTheSource)
{
    struct Case
    {
        std::uint16_t word;
        std::uint8_t source10_instances;
        std::uint16_t sent;
    };
    const Case cases[] = {
        {0x1200, 1, 0x1000}, {0x2315, 1, 0x1000}, {0x2301, 1, 0x2101}, {0x1003, 1, 0x1103},
        {0x1206, 1, 0x1006}, {0x2008, 1, 0x2008}, {0x1002, 1, 0x1102}, {0x1311, 1, 0x1311},
        {0x100A, 2, 0x110A}, {0x120A, 2, 0x120A}, {0x120A, 1, 0x110A}, {0x1014, 1, 0x1114},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(CSafeMonitorSourceParameter::DeriveModuleWord(c.word, c.source10_instances), c.sent);
    }
}

TEST_F(SafeMotionKeywordsTest, MonitorValueListAndUseDependOnTheModuleAndTheSource)
{
    const auto list_of = [](CSafeMonitorSourceParameter& keyword) {
        CCommandRequest request;
        request.operation = CmdOperation::ValueList;
        EXPECT_EQ(keyword.Execute(request), STATUS_SUCCESS);
        const auto* values = static_cast<const std::uint64_t*>(request.GetListAddress());
        return std::vector<std::uint64_t>(values, values + request.GetListCount());
    };
    SafeKwRecordingCard& full = Card(2, 3);
    CSafeMonitorSourceParameter full_source(full, "SAFE.MONITOR2.SOURCE", 8, full.GetDataMonitorWord(2),
                                            CSafeMonitorSourceParameter::FIELD_SOURCE);
    const std::vector<std::uint64_t> all = list_of(full_source);
    ASSERT_EQ(all.size(), 20U);
    EXPECT_EQ(std::find(all.begin(), all.end(), 3U), all.end());
    EXPECT_EQ(all.back(), 20U);

    SafeKwRecordingCard& basic = Card(2, 2, 1);
    std::uint16_t* word = basic.GetDataMonitorWord(2);
    CSafeMonitorSourceParameter source(basic, "SAFE.MONITOR2.SOURCE", 8, word,
                                       CSafeMonitorSourceParameter::FIELD_SOURCE);
    CSafeMonitorSourceParameter axis(basic, "SAFE.MONITOR2.AXIS", 8, word, CSafeMonitorSourceParameter::FIELD_AXIS);
    CSafeMonitorSourceParameter instance(basic, "SAFE.MONITOR2.INSTANCE", 8, word,
                                         CSafeMonitorSourceParameter::FIELD_INSTANCE);
    EXPECT_EQ(list_of(source), (std::vector<std::uint64_t>{0, 1, 2, 4}));
    EXPECT_EQ(source.SetValue(5), CmdStatus::AboveMaximum);
    EXPECT_EQ(axis.SetValue(2), CmdStatus::AboveMaximum);

    struct Case
    {
        std::uint8_t source;
        bool axis_in_use;
        bool instance_in_use;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {4, false, true}, {10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.source));
        *word = static_cast<std::uint16_t>(0x1100 | c.source);
        EXPECT_TRUE(source.IsInUse());
        EXPECT_EQ(axis.IsInUse(), c.axis_in_use);
        EXPECT_EQ(instance.IsInUse(), c.instance_in_use);
    }
    basic.SetSource10InstanceCount(2);
    EXPECT_TRUE(instance.IsInUse());
}

// ---- the text commands in process ----

TEST_F(SafeMotionKeywordsTest, InvalidationIsRefusedWhileAnAxisIsEnabled)
{
    SafeKwRecordingCard& card = Card();
    std::uint8_t active[2] = {0, 1};
    m_lists.back()->RegisterCommand(SafeKwActiveKeyword(1, &active[0]));
    m_lists.back()->RegisterCommand(SafeKwActiveKeyword(2, &active[1]));
    CSafeInvalidateCommands clear(CSafeInvalidateCommands::ID_CLEAR_SAFE_ID, "SAFE.CLEARSAFEID", card);
    CSafeInvalidateCommands invalidate(CSafeInvalidateCommands::ID_INVALIDATE, "SAFE.INVALIDATEPARAMS", card);
    for (CSafeInvalidateCommands* command : {&clear, &invalidate}) {
        EXPECT_EQ(command->GetBlockedStatus(CmdRequester::Interpreter), CmdStatus::AxisEnabled);
        CCommandRequest request;
        request.operation = CmdOperation::Write;
        request.SetText("a b c");
        EXPECT_EQ(command->Execute(request), CmdStatus::AxisEnabled);
    }
    active[1] = 0;
    EXPECT_EQ(clear.GetBlockedStatus(CmdRequester::Interpreter), STATUS_SUCCESS);

    try {
        CSafeInvalidateCommands wrong(1230, "SAFE.CHANGEPASSWORD", card);
        ADD_FAILURE() << "built";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid object id passed to CSafeInvalidateCommands");
    }
}

TEST_F(SafeMotionKeywordsTest, ArgumentWordsAreSplitAtBlanks)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"user  pass   2016", {"user", "pass", "2016"}},
        {" a b ", {"a", "b"}},
        {"   ", {}},
        {"1 2 3 4 5 6 7 8 9 10", {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CSafeCommandWords words(c.text);
        const std::size_t kept = std::min(words.Count(), CSafeCommandWords::MAX_WORDS);
        EXPECT_EQ(kept, c.words.size());
        for (std::size_t i = 0; i < kept && i < c.words.size(); ++i) {
            EXPECT_EQ(std::string(words[i]), c.words[i]);
        }
    }
    EXPECT_EQ(CSafeCommandWords("1 2 3 4 5 6 7 8 9 10").Count(), 10U);
}

}  // namespace

}  // namespace Safety
