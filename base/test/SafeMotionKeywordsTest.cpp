// The safe motion keyword records and the keywords they build (names, module
// parameter keys, cache entries, limits and defaults by generation), the
// parameter adapters' refusal of other types, and the data monitor words,
// with a card whose module reads and writes are recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandConvertFactory.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CCommandRequest.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CSetCommandData.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CSafeMotionKeywords.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSetSafeParametersCommandData.h"
#include "Safety/CSmmSimulation.h"
#include "Safety/SafetyEnumDataTypes.h"
#include "CUnits.h"
#include "ScopedLogCapture.h"
#include "SecretWords.h"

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
        const auto given = values.find(number);
        if (given != values.end() && length <= sizeof(given->second)) {
            std::memcpy(buffer, &given->second, length);
            return 0;
        }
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
    // Module values by key that reads answer instead of the module.
    std::map<std::uint16_t, std::uint32_t> values;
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
    // A card of module type `option` with the module's firmware of
    // `generation`, its name map built.
    SafeKwRecordingCard& Card(std::uint8_t generation = 2, std::uint8_t option = 3, std::uint8_t axes = 2,
                              std::uint8_t brakes = 2)
    {
        CSafeMotionMonitor::HardwareValues values;
        values.safety_option = option;
        values.axis_count = axes;
        values.brake_count = brakes;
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
    // The keyword shows the card's one revision buffer, which holds the
    // module's text.
    const CExpected<const char*> revision = card.GetHardwareRevision();
    ASSERT_TRUE(revision.HasValue());
    EXPECT_STREQ(revision.Value(), "R2.0");
    EXPECT_EQ(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value)), revision.Value());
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
    EXPECT_EQ(*word, 0x1100);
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
    EXPECT_EQ(card.writes[0].type, CParameterEntry::TYPE_U16);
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
    EXPECT_EQ(*card.GetDataMonitorWord(2), 0x1100);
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

// ---- the record tables, row by row ----

// The columns of a table row as the keyword set's documentation lists them:
// name text ("*" for the function instance, "#" for the keyword instance),
// function instances ("-", "1", "1..3"), command ids in instance order
// ("1447..1449", "1422, 1424", or one id for all instances), module
// parameter, value type, read-write, range, default, units text,
// description table, firmware generations, axes.
struct SafeKwTableRow
{
    const char* name;
    const char* instances;
    const char* ids;
    std::uint32_t parameter;
    std::uint8_t type;
    bool writable;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t default_value;
    const char* units;
    std::uint8_t table;
    std::uint8_t generations;
    std::uint8_t axes;
};

// Value type codes: the module's parameter types, and the drive's own values.
constexpr std::uint8_t kSafeKwTable_Bool = CParameterEntry::TYPE_BOOL;
constexpr std::uint8_t kSafeKwTable_U8 = CParameterEntry::TYPE_U8;
constexpr std::uint8_t kSafeKwTable_U16 = CParameterEntry::TYPE_U16;
constexpr std::uint8_t kSafeKwTable_U32 = CParameterEntry::TYPE_U32;
constexpr std::uint8_t kSafeKwTable_S32 = CParameterEntry::TYPE_S32;
constexpr std::uint8_t kSafeKwTable_String = CParameterEntry::TYPE_TEXT;
constexpr std::uint8_t kSafeKwTable_Array = CParameterEntry::TYPE_ARRAY;
constexpr std::uint8_t kSafeKwTable_BrakeTestError = CSafeMotionKeywords::TYPE_BRAKE_TEST_ERROR;
constexpr std::uint8_t kSafeKwTable_BrakeTestState = CSafeMotionKeywords::TYPE_BRAKE_TEST_STATE;
constexpr std::uint8_t kSafeKwTable_StopMode = CSafeMotionKeywords::TYPE_STOP_MODE;
constexpr std::uint8_t kSafeKwTable_Gen1 = 1;
constexpr std::uint8_t kSafeKwTable_Gen2 = 2;
constexpr std::uint8_t kSafeKwTable_GenBoth = 3;
constexpr std::uint8_t kSafeKwTable_Global = 0;
constexpr std::uint8_t kSafeKwTable_Axis1 = 1;
constexpr std::uint8_t kSafeKwTable_Axis2 = 2;
constexpr std::uint8_t kSafeKwTable_BothAxes = 3;
// The output sources' description table depends on the module and drive.
constexpr std::uint8_t kSafeKwTable_OutputSource = 0xFF;

// The global keywords.
const SafeKwTableRow kSafeKwTable_GlobalRows[] = {
    {"SAFEPARAM.SAFEFIELDBUS.ACTIVATION", "-", "1353", 88, kSafeKwTable_Bool, true, 0, 1, 0, "", 0, kSafeKwTable_Gen1, kSafeKwTable_Global},
    {"SAFEPARAM.SAFEFIELDBUS.ACTIVATION", "-", "1353", 88, kSafeKwTable_Bool, true, 0, 1, 1, "", 0, kSafeKwTable_Gen2, kSafeKwTable_Global},
    {"AXIS#.SAFEPARAM.AXISCFGEN", "1..2", "1446", 66, kSafeKwTable_U8, true, 0, 1, 1, "", 1, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFEPARAM.SIN.DISTINCTPULSE", "-", "1373", 68, kSafeKwTable_U8, true, 0, 1, 1, "", 1, kSafeKwTable_Gen1, kSafeKwTable_Global},
    {"SAFEPARAM.SIN.DISTINCTPULSE", "-", "1373", 68, kSafeKwTable_U8, true, 0, 1, 0, "", 1, kSafeKwTable_Gen2, kSafeKwTable_Global},
    {"SAFEPARAM.SINDUAL*.EN", "1..2", "1374..1375", 92, kSafeKwTable_U8, true, 0, 1, 1, "", 25, kSafeKwTable_Gen1, kSafeKwTable_Global},
    {"SAFEPARAM.SINDUAL*.EN", "1..2", "1374..1375", 92, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_Gen2, kSafeKwTable_Global},
    {"SAFEPARAM.SOUTDUAL*.EN", "1..2", "1376..1377", 89, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFEPARAM.SOUTDUAL*.SOURCE", "1..2", "1378..1379", 90, kSafeKwTable_U8, true, 0, 255, 0, "", kSafeKwTable_OutputSource, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFEPARAM.SOUT*.SOURCE", "1..4", "1380..1383", 91, kSafeKwTable_U8, true, 0, 255, 0, "", kSafeKwTable_OutputSource, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFEPARAM.IOFAILUREACKSOURCE", "-", "1354", 67, kSafeKwTable_U8, true, 0, 4, 0, "", 10, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"BRAKE1.SAFE.SBT.ELAPSED", "-", "1384", 13, kSafeKwTable_U32, false, 0, 0, 0, " [ms]", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"BRAKE1.CURRENT", "-", "1385", 11, kSafeKwTable_U16, false, 0, 0, 0, " [mA]", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.SWITCH", "-", "1355", 6, kSafeKwTable_U8, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.ERROR", "-", "1356", 4, kSafeKwTable_U16, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.DEVICECRC", "-", "1360", 16, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.SMMHWREVISION", "-", "1388", 19, kSafeKwTable_String, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"", "-", "1389", 1, kSafeKwTable_U16, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.ERRORINSTANCE", "-", "1390", 20, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"HW.SMMTEMP1", "-", "833", 10, kSafeKwTable_U32, false, 0, 0, 0, " [degC]", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"HW.SMMTEMP2", "-", "834", 9, kSafeKwTable_U32, false, 0, 0, 0, " [degC]", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.CRC", "-", "1359", 0, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.ID", "-", "1357", 0, kSafeKwTable_U8, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"SAFE.IDANDCRC", "-", "1358", 5, kSafeKwTable_Array, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
};

// The global keywords of a drive with two brakes, and the axis brake state
// of the second brake.
const SafeKwTableRow kSafeKwTable_SecondBrakeRows[] = {
    {"BRAKE2.SAFE.SBT.ELAPSED", "-", "1386", 14, kSafeKwTable_U32, false, 0, 0, 0, " [ms]", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"BRAKE2.CURRENT", "-", "1387", 12, kSafeKwTable_U16, false, 0, 0, 0, " [mA]", 0, kSafeKwTable_GenBoth, kSafeKwTable_Global},
    {"AXIS#.SAFE.BRAKE*.STATE", "2", "1451", 16388, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
};

// The global encoder keywords of a module of type code 3.
const SafeKwTableRow kSafeKwTable_EncoderRows[] = {
    {"SAFEPARAM.ENCODERHDSLTYPE1", "-", "1392", 78, kSafeKwTable_U8, true, 0, 1, 0, "", 15, kSafeKwTable_Gen1, kSafeKwTable_Global},
    {"SAFEPARAM.ENCODERHDSLTYPE1", "-", "1392", 78, kSafeKwTable_U8, true, 0, 8, 0, "", 16, kSafeKwTable_Gen2, kSafeKwTable_Global},
    {"SAFEPARAM.ENCODERHDSLTYPE2", "-", "1394", 79, kSafeKwTable_U8, true, 0, 1, 0, "", 15, kSafeKwTable_Gen1, kSafeKwTable_Global},
    {"SAFEPARAM.ENCODERHDSLTYPE2", "-", "1394", 79, kSafeKwTable_U8, true, 0, 8, 0, "", 16, kSafeKwTable_Gen2, kSafeKwTable_Global},
    {"SAFEPARAM.HDSLCHAN1SINGLETURNRES1", "-", "1393", 217, kSafeKwTable_U8, true, 0, 24, 0, "", 17, kSafeKwTable_Gen2, kSafeKwTable_Global},
    {"SAFEPARAM.HDSLCHAN1SINGLETURNRES2", "-", "1395", 218, kSafeKwTable_U8, true, 0, 24, 0, "", 17, kSafeKwTable_Gen2, kSafeKwTable_Global},
    {"SAFEPARAM.ENCODERENDATTYPE", "-", "1396", 80, kSafeKwTable_U8, true, 0, 2, 0, "", 18, kSafeKwTable_Gen1, kSafeKwTable_Global},
};

// The per-axis keywords.
const SafeKwTableRow kSafeKwTable_AxisRows[] = {
    {"AXIS#.SAFEPARAM.SBC.BRAKE1ATTACHED", "-", "1445", 96, kSafeKwTable_U8, true, 0, 2, 1, "", 2, kSafeKwTable_Gen1, kSafeKwTable_Axis1},
    {"AXIS#.SAFEPARAM.SBC.BRAKE1ATTACHED", "-", "1445", 96, kSafeKwTable_U8, true, 0, 2, 0, "", 2, kSafeKwTable_Gen2, kSafeKwTable_Axis1},
    {"", "-", "1445", 96, kSafeKwTable_U8, true, 0, 0, 0, "", 3, kSafeKwTable_GenBoth, kSafeKwTable_Axis2},
    {"AXIS#.SAFE.SBT.STATE", "-", "1332", 0, kSafeKwTable_BrakeTestState, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SBT.ERROR", "-", "1333", 0, kSafeKwTable_BrakeTestError, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.LASTERROR", "-", "1361", 224, kSafeKwTable_U8, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.PROTOCOLVERSION", "-", "1362", 225, kSafeKwTable_Array, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.SAFETYADDR", "-", "1363", 226, kSafeKwTable_U16, true, 101, 9901, 101, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Axis1},
    {"AXIS#.SAFE.FSOE.SAFETYADDR", "-", "1363", 226, kSafeKwTable_U16, true, 102, 9902, 102, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_Axis2},
    {"AXIS#.SAFE.FSOE.CONNECTIONID", "-", "1364", 227, kSafeKwTable_U16, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.WATCHDOGTIME", "-", "1365", 228, kSafeKwTable_U16, true, 7, 65535, 100, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.CONNECTIONTYPE", "-", "1366", 230, kSafeKwTable_U16, true, 0, 1, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.COMMPARAMLENGTH", "-", "1367", 231, kSafeKwTable_U16, true, 0, 65535, 2, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.APPLPARAMLENGTH", "-", "1368", 232, kSafeKwTable_U16, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.FSOE.SRACRC", "-", "1369", 233, kSafeKwTable_U32, true, 0, 4294967295, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SS1_1.MODE", "-", "1320", 0, kSafeKwTable_StopMode, true, 0, 1, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SS1_2.MODE", "-", "1321", 0, kSafeKwTable_StopMode, true, 0, 1, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SS1_3.MODE", "-", "1322", 0, kSafeKwTable_StopMode, true, 0, 1, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.STO.FUNCTIONACTIVATION", "-", "1415", 183, kSafeKwTable_U8, true, 1, 1, 1, "", 23, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.STO.FSOE", "-", "1416", 194, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.STO.FSOE", "-", "1416", 194, kSafeKwTable_Bool, true, 0, 1, 1, "", 21, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.STO.SAFEINPUT", "-", "1417", 93, kSafeKwTable_U8, true, 0, 6, 5, "", 11, kSafeKwTable_Gen1, kSafeKwTable_Axis1},
    {"AXIS#.SAFEPARAM.STO.SAFEINPUT", "-", "1417", 93, kSafeKwTable_U8, true, 0, 6, 6, "", 11, kSafeKwTable_Gen1, kSafeKwTable_Axis2},
    {"AXIS#.SAFEPARAM.STO.SAFEINPUT", "-", "1417", 93, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.STO.RESTARTACKMODE", "-", "1418", 94, kSafeKwTable_Bool, true, 0, 1, 0, "", 30, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.STO.RESTARTACKSOURCE", "-", "1419", 95, kSafeKwTable_U8, true, 0, 4, 0, "", 10, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.FUNCTIONACTIVATION", "1", "1420", 184, kSafeKwTable_U8, true, 1, 1, 1, "", 23, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.FUNCTIONACTIVATION", "2..3", "1422, 1424", 184, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.FSOE", "1..3", "1421, 1423, 1425", 195, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.SAFEINPUT", "1..3", "1426, 1428, 1430", 109, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.TIMETOSTO", "1..3", "1427, 1429, 1431", 110, kSafeKwTable_U16, true, 2, 60000, 2, " [ms]", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBC.BRAKE2ATTACHED", "-", "1432", 97, kSafeKwTable_U8, true, 0, 2, 0, "", 2, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBC.BRAKETIMEDELAY", "-", "1433", 98, kSafeKwTable_U16, true, 1, 60000, 100, " [ms]", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBC.MUTINGSOURCE", "-", "1434", 176, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.FUNCTIONACTIVATION", "-", "1435", 177, kSafeKwTable_U8, true, 0, 1, 1, "", 22, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.FUNCTIONACTIVATION", "-", "1435", 177, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.MAXTIMEINTERVAL", "-", "1436", 178, kSafeKwTable_U32, true, 1, 480, 480, " [min]", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.MAXAPPLOAD", "-", "1437", 179, kSafeKwTable_U32, true, 1, 200000, 1000, " [mA]", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE1", "-", "1438", 180, kSafeKwTable_U32, true, 1, 4294967295, 300, " [arc min]", 0, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE1", "-", "1438", 180, kSafeKwTable_U32, true, 1, 10500, 300, " [arc min]", 0, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE2", "-", "1439", 181, kSafeKwTable_U32, true, 1, 4294967295, 300, " [arc min]", 0, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.MAXMOTIONBRAKE2", "-", "1439", 181, kSafeKwTable_U32, true, 1, 10500, 300, " [arc min]", 0, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SBT.TORQUEDURATION", "-", "1440", 182, kSafeKwTable_U16, true, 500, 60000, 500, " [ms]", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDB.FUNCTIONACTIVATION", "-", "1441", 106, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDB.DELAYBEFORESWITCHING", "-", "1442", 107, kSafeKwTable_U16, true, 1, 60000, 1, " [ms]", 0, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDB.DELAYBEFOREDIAGNOSE", "-", "1443", 108, kSafeKwTable_U16, true, 1, 60000, 1, " [ms]", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDB.READBACKSOURCE", "-", "1444", 175, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SS1_*.INTERNALSTATE", "1..3", "1447..1449", 16386, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.BRAKE*.STATE", "1", "1450", 16388, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
};

// The extended keywords of a module of type code 3.
const SafeKwTableRow kSafeKwTable_ExtendedRows[] = {
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSEN", "-", "1484", 214, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSRANGE", "-", "1485", 215, kSafeKwTable_U8, true, 0, 1, 0, "", 26, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSRESETVALUE", "-", "1486", 216, kSafeKwTable_S32, true, -2147483647, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.TIMEDELAYDECMONITORING", "1..3", "1487..1489", 111, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.TIMEFORVELZERO", "1..3", "1490..1492", 112, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.VELZEROWINDOW", "1..3", "1493..1495", 113, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.DECLIMIT", "1..3", "1496..1498", 114, kSafeKwTable_U32, true, 0, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS1_*.VELDECMONITOREN", "1..3", "1499..1501", 209, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.FUNCTIONACTIVATION", "1..2", "1502..1503", 185, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.FSOE", "1..2", "1504..1505", 196, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.SAFEINPUT", "1..2", "1506..1507", 115, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.TIMEDELAYDECMONITORING", "1..2", "1508..1509", 116, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.TIMETOSOS", "1..2", "1510..1511", 117, kSafeKwTable_U16, true, 2, 60000, 2, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.TIMEFORVELZERO", "1..2", "1512..1513", 118, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.DECLIMIT", "1..2", "1514..1515", 119, kSafeKwTable_U32, true, 0, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.FAULTREACTION", "1..2", "1516..1517", 120, kSafeKwTable_U8, true, 1, 2, 1, "", 19, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SS2_*.INTERNALSTATE", "1..2", "1518..1519", 16401, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SS2_*.DECMONITOREN", "1..2", "1520..1521", 210, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SS2_1.MODE", "-", "1326", 0, kSafeKwTable_StopMode, true, 0, 1, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SS2_2.MODE", "-", "1327", 0, kSafeKwTable_StopMode, true, 0, 1, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.FUNCTIONACTIVATION", "-", "1522", 186, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.FUNCTIONACTIVATION", "1..2", "1522..1523", 186, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.FSOE", "-", "1524", 197, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.FSOE", "1..2", "1524..1525", 197, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.SAFEINPUT", "-", "1526", 121, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.SAFEINPUT", "1..2", "1526..1527", 121, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.TIMEDELAYMONITORING", "-", "1528", 122, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.TIMEDELAYMONITORING", "1..2", "1528..1529", 122, kSafeKwTable_U16, true, 0, 60000, 1, "", 0, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.VELZEROWINDOW", "-", "1530", 123, kSafeKwTable_U32, true, 0, 2147483647, 0, "", 0, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.VELZEROWINDOW", "1..2", "1530..1531", 123, kSafeKwTable_U32, true, 0, 2147483647, 0, "", 0, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.POSZEROWINDOW", "-", "1532", 124, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.POSZEROWINDOW", "1..2", "1532..1533", 124, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.RESTARTACKBEHAVIOR", "-", "1534", 125, kSafeKwTable_Bool, true, 0, 1, 0, "", 30, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.RESTARTACKBEHAVIOR", "1..2", "1534..1535", 125, kSafeKwTable_Bool, true, 0, 1, 0, "", 30, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.RESTARTACKSOURCE", "-", "1536", 126, kSafeKwTable_U8, true, 0, 4, 0, "", 10, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.RESTARTACKSOURCE", "1..2", "1536..1537", 126, kSafeKwTable_U8, true, 0, 4, 0, "", 10, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SOS.INTERNALSTATE", "-", "1538", 16394, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SOS_*.INTERNALSTATE", "1..2", "1538..1539", 16394, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS.VELMONITOREN", "-", "1540", 211, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SOS_*.VELMONITOREN", "1..2", "1540..1541", 211, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.FUNCTIONACTIVATION", "1..3", "1542..1544", 187, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.FSOE", "1..3", "1545..1547", 198, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.SAFEINPUT", "1..3", "1548..1550", 127, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.TIMETOVELMONITORING", "1..3", "1551..1553", 128, kSafeKwTable_U16, true, 2, 60000, 2, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.TIMEDELAYDECMONITORING", "1..3", "1554..1556", 129, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.TIMEFORVELINLIMITS", "1..3", "1557..1559", 130, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.VELLIMIT", "1..3", "1560..1562", 131, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.DECLIMIT", "1..3", "1563..1565", 132, kSafeKwTable_U32, true, 0, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.FAULTREACTION", "1..3", "1566..1568", 133, kSafeKwTable_U8, true, 1, 3, 1, "", 20, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SLS_*.INTERNALSTATE", "1..3", "1569..1571", 16400, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLS_*.DECMONITOREN", "1..3", "1572..1574", 212, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSM_*.FUNCTIONACTIVATION", "1..2", "1575..1576", 172, kSafeKwTable_U8, true, 0, 2, 0, "", 24, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSM_*.VELLOWERLIMIT", "1..2", "1577..1578", 134, kSafeKwTable_S32, true, -2147483647, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSM_*.VELUPPERLIMIT", "1..2", "1579..1580", 135, kSafeKwTable_S32, true, -2147483647, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SSM_*.INTERNALSTATE", "1..2", "1581..1582", 16393, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.FUNCTIONACTIVATION", "1..3", "1583..1585", 188, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.FSOE", "1..3", "1586..1588", 199, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.SAFEINPUT", "1..3", "1589..1591", 136, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.TIMETOVELMONITORING", "1..3", "1592..1594", 137, kSafeKwTable_U16, true, 2, 60000, 2, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.DECLIMIT", "1..3", "1595..1597", 138, kSafeKwTable_U32, true, 0, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.TIMEDELAYDECMONITORING", "1..3", "1598..1600", 139, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.TIMEFORVELINLIMITS", "1..3", "1601..1603", 140, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.VELLOWERLIMIT", "1..3", "1604..1606", 141, kSafeKwTable_S32, true, -2147483647, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.VELUPPERLIMIT", "1..3", "1607..1609", 142, kSafeKwTable_S32, true, -2147483647, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.FAULTREACTION", "1..3", "1610..1612", 143, kSafeKwTable_U8, true, 1, 3, 1, "", 20, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SSR_*.INTERNALSTATE", "1..3", "1613..1615", 16395, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SSR_*.DECMONITOREN", "1..3", "1616..1618", 213, kSafeKwTable_U8, true, 0, 1, 0, "", 25, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDI.FUNCTIONACTIVATION", "-", "1619", 189, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDIP.FSOE", "-", "1620", 200, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDIN.FSOE", "-", "1621", 201, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDIP.SAFEINPUT", "-", "1622", 144, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDIN.SAFEINPUT", "-", "1623", 145, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDIP.TIMEDELAYMONITORING", "-", "1624", 146, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDIN.TIMEDELAYMONITORING", "-", "1625", 147, kSafeKwTable_U16, true, 1, 60000, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDI.POSZEROWINDOW", "-", "1628", 148, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDI.VELZEROWINDOW", "-", "1629", 149, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SDI.FAULTREACTION", "-", "1630", 150, kSafeKwTable_U8, true, 1, 3, 1, "", 20, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SDIP.INTERNALSTATE", "-", "1626", 16396, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SDIN.INTERNALSTATE", "-", "1627", 16397, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLA.FUNCTIONACTIVATION", "-", "1631", 190, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLA.FSOE", "-", "1632", 202, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLA.SAFEINPUT", "-", "1633", 151, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLA.ACCLIMIT", "-", "1634", 152, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLA.FAULTREACTION", "-", "1635", 153, kSafeKwTable_U8, true, 1, 3, 1, "", 20, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SLA.INTERNALSTATE", "-", "1636", 16399, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SAR_*.FUNCTIONACTIVATION", "1..3", "1637..1639", 191, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SAR_*.FSOE", "1..3", "1640..1642", 203, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SAR_*.SAFEINPUT", "1..3", "1643..1645", 154, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SAR_*.ACCLOWERLIMIT", "1..3", "1646..1648", 155, kSafeKwTable_S32, true, -2147483647, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SAR_*.ACCUPPERLIMIT", "1..3", "1649..1651", 156, kSafeKwTable_S32, true, -2147483647, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SAR_*.FAULTREACTION", "1..3", "1652..1654", 157, kSafeKwTable_U8, true, 1, 3, 1, "", 20, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SAR_*.INTERNALSTATE", "1..3", "1655..1657", 16404, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLI_*.FUNCTIONACTIVATION", "1..3", "1658..1660", 192, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLI_*.FSOE", "1..3", "1661..1663", 204, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLI_*.SAFEINPUT", "1..3", "1664..1666", 158, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLI_*.TIMEDELAYMONITORING", "1..3", "1667..1669", 159, kSafeKwTable_U16, true, 0, 60000, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLI_*.POSRELLOWERLIMIT", "1..3", "1670..1672", 160, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLI_*.POSRELUPPERLIMIT", "1..3", "1673..1675", 161, kSafeKwTable_U32, true, 1, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLI_*.FAULTREACTION", "1..3", "1676..1678", 162, kSafeKwTable_U8, true, 1, 3, 1, "", 20, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SLI_*.INTERNALSTATE", "1..3", "1679..1681", 16402, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLP_*.FUNCTIONACTIVATION", "1..3", "1682..1684", 193, kSafeKwTable_U8, true, 0, 1, 0, "", 22, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLP_*.FSOE", "1..3", "1685..1687", 205, kSafeKwTable_Bool, true, 0, 1, 0, "", 21, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLP_*.SAFEINPUT", "1..3", "1688..1690", 163, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLP_*.POSLOWERLIMIT", "1..3", "1691..1693", 164, kSafeKwTable_S32, true, -2147483647, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLP_*.POSUPPERLIMIT", "1..3", "1694..1696", 165, kSafeKwTable_S32, true, -2147483647, 2147483647, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLP_*.TIMEDELAYMONITORING", "1..3", "1697..1699", 166, kSafeKwTable_U16, true, 0, 60000, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SLP_*.FAULTREACTION", "1..3", "1700..1702", 167, kSafeKwTable_U8, true, 1, 3, 1, "", 20, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SLP_*.INTERNALSTATE", "1..3", "1703..1705", 16403, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SCA_*.FUNCTIONACTIVATION", "1..3", "1706..1708", 173, kSafeKwTable_U8, true, 0, 2, 0, "", 24, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SCA_*.POSLOWERLIMIT", "1..3", "1709..1711", 168, kSafeKwTable_S32, true, -2147483647, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SCA_*.POSUPPERLIMIT", "1..3", "1712..1714", 169, kSafeKwTable_S32, true, -2147483647, 2147483647, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.SCA_*.INTERNALSTATE", "1..3", "1715..1717", 16398, kSafeKwTable_U32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.POSINUSER", "-", "1399", 69, kSafeKwTable_U32, true, 1, 2147483647, 3600, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.POSINENC", "-", "1400", 70, kSafeKwTable_U32, true, 1, 65535, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.POSFACTOR", "-", "1401", 206, kSafeKwTable_U8, true, 0, 8, 4, "", 12, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.POSLABEL", "-", "1402", 71, kSafeKwTable_U8, true, 0, 6, 1, "", 27, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.VELINUSER", "-", "1403", 72, kSafeKwTable_U32, true, 1, 2147483647, 60, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.VELINENC", "-", "1404", 73, kSafeKwTable_U32, true, 1, 65535, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.VELFACTOR", "-", "1405", 207, kSafeKwTable_U8, true, 0, 8, 5, "", 12, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.VELLABEL", "-", "1406", 74, kSafeKwTable_U8, true, 0, 7, 5, "", 28, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.ACCINUSER", "-", "1407", 75, kSafeKwTable_U32, true, 1, 2147483647, 60, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.ACCINENC", "-", "1408", 76, kSafeKwTable_U32, true, 1, 65535, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.ACCFACTOR", "-", "1409", 208, kSafeKwTable_U8, true, 0, 8, 5, "", 12, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.UNIT.ACCLABEL", "-", "1410", 77, kSafeKwTable_U8, true, 0, 7, 5, "", 29, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.ENCODERSOURCE", "-", "1411", 81, kSafeKwTable_U8, true, 0, 3, 0, "", 13, kSafeKwTable_Gen1, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.ENCODERSOURCE", "-", "1411", 81, kSafeKwTable_U8, true, 0, 2, 0, "", 14, kSafeKwTable_Gen2, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.SPEEDCOMPUTATIONINTERVAL", "-", "1412", 85, kSafeKwTable_U8, true, 1, 100, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.ACCCOMPUTATIONINTERVAL", "-", "1413", 86, kSafeKwTable_U8, true, 1, 100, 1, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFEPARAM.ABSOLUTEPOSRESETSOURCE", "-", "1414", 87, kSafeKwTable_U8, true, 0, 6, 0, "", 11, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.POSITION", "-", "1718", 16389, kSafeKwTable_S32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.ABSOLUTEPOSITION", "-", "1719", 16390, kSafeKwTable_S32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.VELOCITY", "-", "1720", 16392, kSafeKwTable_S32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
    {"AXIS#.SAFE.ACCELERATION", "-", "1721", 16391, kSafeKwTable_S32, false, 0, 0, 0, "", 0, kSafeKwTable_GenBoth, kSafeKwTable_BothAxes},
};

// The numbers of a column text: "-" none, "7", "1..3" or "1422, 1424".
std::vector<std::uint32_t> SafeKwTable_Numbers(const std::string& text)
{
    std::vector<std::uint32_t> numbers;
    if (text == "-") {
        return numbers;
    }
    const std::size_t dots = text.find("..");
    if (dots != std::string::npos) {
        const auto last = static_cast<std::uint32_t>(std::stoul(text.substr(dots + 2)));
        for (auto n = static_cast<std::uint32_t>(std::stoul(text.substr(0, dots))); n <= last; ++n) {
            numbers.push_back(n);
        }
        return numbers;
    }
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        numbers.push_back(static_cast<std::uint32_t>(std::stoul(part)));
    }
    return numbers;
}

// One keyword a row stands for on a drive: its command id, the instance the
// command list files it under, the axis (0 global), the function instance
// and the full name.
struct SafeKwTableKeyword
{
    const SafeKwTableRow* row;
    std::uint16_t id;
    std::uint16_t keyword_instance;
    std::uint8_t axis;
    std::uint32_t instance;
    std::string name;
};

// The keywords of a row for a module generation and an axis count.
std::vector<SafeKwTableKeyword> SafeKwTable_Expand(const SafeKwTableRow& row, std::uint8_t generation,
                                                   std::uint8_t axis_count)
{
    std::vector<SafeKwTableKeyword> keywords;
    if ((row.generations & generation) == 0) {
        return keywords;
    }
    std::vector<std::uint32_t> instances = SafeKwTable_Numbers(row.instances);
    if (instances.empty()) {
        instances.push_back(0);
    }
    const std::vector<std::uint32_t> ids = SafeKwTable_Numbers(row.ids);
    std::vector<std::uint8_t> axes;
    if (row.axes == kSafeKwTable_Global) {
        axes = {0};
    } else if (row.axes == kSafeKwTable_BothAxes) {
        axes = {1, 2};
    } else {
        axes = {row.axes};
    }
    for (std::size_t n = 0; n < instances.size(); ++n) {
        // One id for several instances: the keyword instance tells them apart.
        const bool shared_id = ids.size() == 1 && instances.size() > 1;
        const auto id = static_cast<std::uint16_t>(ids.size() == 1 ? ids[0] : ids.at(n));
        for (std::uint8_t axis : axes) {
            if (axis > axis_count) {
                continue;
            }
            std::uint16_t keyword_instance = axis;
            if (axis == 0) {
                keyword_instance = shared_id ? static_cast<std::uint16_t>(instances[n]) : 1;
            }
            std::string name = row.name;
            const std::size_t star = name.find('*');
            if (instances[n] != 0 && star != std::string::npos) {
                name.replace(star, 1, std::to_string(instances[n]));
            }
            const std::size_t hash = name.find('#');
            if (hash != std::string::npos) {
                name.replace(hash, 1, std::to_string(keyword_instance));
            }
            keywords.push_back({&row, id, keyword_instance, axis, instances[n], name});
        }
    }
    return keywords;
}

// The module parameter key of parameter p, axis a (0 global) and function
// instance i.
std::uint16_t SafeKwTable_Key(std::uint32_t p, std::uint8_t a, std::uint32_t i)
{
    if (p < 63) {
        return static_cast<std::uint16_t>(p + (i << 8));
    }
    if (a == 0) {
        return static_cast<std::uint16_t>(p + ((i + 0x30) << 8));
    }
    return static_cast<std::uint16_t>(p + (((a << 4U) + i) << 8));
}

// The bytes a value of a type takes in the module's parameter set.
std::uint8_t SafeKwTable_Length(const SafeKwTableKeyword& keyword)
{
    switch (keyword.row->type) {
    case kSafeKwTable_U16: return 2;
    case kSafeKwTable_U32:
    case kSafeKwTable_S32: return 4;
    case kSafeKwTable_String: return 8;
    case kSafeKwTable_Array: return keyword.id == 1358 ? 5 : 2;
    default: return 1;
    }
}

// The output sources' description table by module type code, axis count
// and generation.
std::uint8_t SafeKwTable_OutputSourceTable(std::uint8_t option, std::uint8_t axis_count, std::uint8_t generation)
{
    if (option == 3) {
        if (axis_count == 1) {
            return generation == 1 ? 7 : 9;
        }
        return generation == 1 ? 6 : 8;
    }
    return axis_count == 1 ? 5 : 4;
}

// The drive configuration a table is checked on.
struct SafeKwTableDrive
{
    std::uint8_t generation;
    std::uint8_t option;
    std::uint8_t axes;
    std::uint8_t brakes;
};

// Keyword values that a row's module accessors do not serve: the live
// values, whose custom reads first test the encoder source.
bool SafeKwTable_IsLiveValue(std::uint16_t id)
{
    return id >= 1718 && id <= 1721;
}

class SafeMotionKeywordTablesTest : public SafeMotionKeywordsTest
{
protected:
    // The safe stop decelerations convert through the axes' units.
    SafeMotionKeywordTablesTest()
    {
        CCommandConvertFactory::Install();
        for (std::uint16_t axis = 1; axis <= 2; ++axis) {
            CConvert::SetPeakCurrent(CId(axis), 20.0);
        }
        CConvert::SetupLimits();
        for (std::uint16_t axis = 1; axis <= 2; ++axis) {
            CConvert::Setup(m_units[axis - 1], CId(axis));
        }
    }
    ~SafeMotionKeywordTablesTest() override { CConvert::Release(); }

    // A card of the drive with all its keywords registered as at start.
    SafeKwRecordingCard& Registered(const SafeKwTableDrive& drive)
    {
        SafeKwRecordingCard& card = Card(drive.generation, drive.option, drive.axes, drive.brakes);
        card.RegisterCommands(*m_lists.back());
        return card;
    }

    // Every keyword of `rows` exists on the drive (when `present`) with the
    // row's name, access, limits, default, units, description table,
    // attributes and module parameter; every keyword the rows give on
    // other drives and not on this one is absent.
    void ExpectRows(const SafeKwTableDrive& drive, const SafeKwTableRow* begin, const SafeKwTableRow* end,
                    bool present = true)
    {
        SafeKwRecordingCard& card = Registered(drive);
        CCommandList& list = *m_lists.back();
        std::set<std::pair<std::uint16_t, std::uint16_t>> expected;
        for (const SafeKwTableRow* row = begin; row != end && present; ++row) {
            for (const SafeKwTableKeyword& keyword : SafeKwTable_Expand(*row, drive.generation, drive.axes)) {
                SCOPED_TRACE(keyword.name + " id " + std::to_string(keyword.id) + " instance " +
                             std::to_string(keyword.keyword_instance));
                EXPECT_TRUE(expected.emplace(keyword.id, keyword.keyword_instance).second) << "twice in the table";
                ExpectKeyword(card, list, keyword, drive);
            }
        }
        for (const SafeKwTableRow* row = begin; row != end; ++row) {
            for (std::uint8_t generation : {1, 2}) {
                for (const SafeKwTableKeyword& keyword : SafeKwTable_Expand(*row, generation, 2)) {
                    if (expected.count({keyword.id, keyword.keyword_instance}) == 0) {
                        EXPECT_FALSE(list.IsInstanceAvailable(keyword.id, keyword.keyword_instance))
                            << keyword.name << " id " << keyword.id << " instance " << keyword.keyword_instance;
                    }
                }
            }
        }
    }

    CUnits m_units[2];

    void ExpectKeyword(SafeKwRecordingCard& card, CCommandList& list, const SafeKwTableKeyword& keyword,
                       const SafeKwTableDrive& drive)
    {
        const SafeKwTableRow& row = *keyword.row;
        CCommand* command = list.GetCommandInstance(keyword.id, keyword.keyword_instance);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetNameString(), keyword.name);
        EXPECT_EQ((command->GetFlags() & ATT_READONLY) == 0, row.writable);
        EXPECT_STREQ(command->GetUnits(), row.units);
        std::uint64_t attributes = 0;
        if (row.type == kSafeKwTable_BrakeTestState || row.type == kSafeKwTable_BrakeTestError) {
            attributes = ATT_RECORDABLE;
        } else if (row.type == kSafeKwTable_StopMode) {
            attributes = ATT_NV;
        }
        EXPECT_EQ(command->GetFlags() & (ATT_RECORDABLE | ATT_NV), attributes);
        // The revision text is cut to nine characters.
        EXPECT_EQ(command->GetMaxLength(), row.type == kSafeKwTable_String ? 9 : 0);

        const std::uint8_t table = row.table == kSafeKwTable_OutputSource
                                       ? SafeKwTable_OutputSourceTable(drive.option, drive.axes, drive.generation)
                                       : row.table;
        EXPECT_EQ((command->GetFlags() & ATT_ENUM) != 0, table != 0);
        // Table 17 has no texts: the keyword keeps the attribute alone.
        EXPECT_EQ(command->GetEnumDescriptions(), table != 0 ? FindSafetyEnumDataType(table) : nullptr)
            << "table " << int(table);
        if (table != 0 && table != 17) {
            EXPECT_NE(command->GetEnumDescriptions(), nullptr);
        }

        // A read asks the module for the row's parameter, with the key of
        // the axis and the function instance (1 for a cyclic item stored
        // without one).
        const std::uint32_t instance =
            keyword.instance == 0 && (row.parameter & 0x4000) != 0 ? 1 : keyword.instance;
        const std::uint16_t key = SafeKwTable_Key(row.parameter, keyword.axis, instance);
        const std::uint8_t length = SafeKwTable_Length(keyword);
        card.reads.clear();
        std::uint64_t value = 0;
        (void)command->GetValue(value);
        if (row.parameter == 0) {
            EXPECT_TRUE(card.reads.empty() || keyword.id == 1357 || keyword.id == 1359);
        } else if (!SafeKwTable_IsLiveValue(keyword.id)) {
            ASSERT_EQ(card.reads.size(), 1U);
            EXPECT_EQ(card.reads[0].key, key);
            EXPECT_EQ(card.reads[0].type, row.type);
            EXPECT_EQ(card.reads[0].length, length);
        }

        if (!row.writable) {
            EXPECT_EQ(command->SetValue(0), CmdStatus::ReadOnly);
            return;
        }
        std::uint64_t bound = 0;
        EXPECT_EQ(command->GetMinValue(bound), STATUS_SUCCESS);
        EXPECT_EQ(bound, static_cast<std::uint64_t>(row.minimum));
        EXPECT_EQ(command->GetMaxValue(bound), STATUS_SUCCESS);
        EXPECT_EQ(bound, static_cast<std::uint64_t>(row.maximum));
        std::int64_t default_value = row.default_value;
        if (keyword.id == 1446 && keyword.instance == 2) {
            // The second axis configuration follows the drive's axis count.
            default_value = drive.axes != 1 ? 1 : 0;
        }
        EXPECT_EQ(command->GetDefaultValue(bound), STATUS_SUCCESS);
        EXPECT_EQ(bound, static_cast<std::uint64_t>(default_value));
        // Both limits at both sides: outside refused before the module is
        // asked, inside written to the row's parameter.
        card.writes.clear();
        EXPECT_EQ(command->SetValue(static_cast<std::uint64_t>(row.maximum + 1)), CmdStatus::AboveMaximum);
        if (row.minimum > 0 || row.type == kSafeKwTable_S32) {
            EXPECT_EQ(command->SetValue(static_cast<std::uint64_t>(row.minimum - 1)), CmdStatus::BelowMinimum);
        }
        EXPECT_TRUE(card.writes.empty());
        EXPECT_EQ(command->SetValue(static_cast<std::uint64_t>(row.maximum)), STATUS_SUCCESS);
        EXPECT_EQ(command->SetValue(static_cast<std::uint64_t>(row.minimum)), STATUS_SUCCESS);
        if (row.parameter == 0) {
            EXPECT_TRUE(card.writes.empty());
            return;
        }
        ASSERT_EQ(card.writes.size(), 2U);
        for (const SafeKwAccess& write : card.writes) {
            EXPECT_EQ(write.key, key);
            EXPECT_EQ(write.type, row.type);
            EXPECT_EQ(write.length, length);
        }
    }
};

// Generation, module type code, axes and brakes of the drives the tables
// are checked on.
constexpr SafeKwTableDrive kSafeKwTable_Drives[] = {
    {1, 3, 2, 2}, {2, 3, 2, 2}, {1, 3, 1, 1}, {2, 3, 1, 1}, {1, 2, 2, 2}, {2, 2, 2, 1}, {1, 2, 1, 2}, {2, 2, 1, 1},
};

TEST_F(SafeMotionKeywordTablesTest, KeywordsBesideTheRecordsFollowTheAxesAndTheModule)
{
    for (const SafeKwTableDrive& drive : kSafeKwTable_Drives) {
        SCOPED_TRACE(::testing::Message() << "generation " << int(drive.generation) << ", module "
                                          << int(drive.option) << ", axes " << int(drive.axes));
        SafeKwRecordingCard& card = Registered(drive);
        CCommandList& list = *m_lists.back();
        const CCommand* log = list.GetCommandInstance(1391, 1);
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->GetNameString(), "SAFE.VALIDATIONLOG");
        for (const char* name : {"SAFE.MONITOR1.SOURCE", "SAFE.MONITOR2.SOURCE", "SAFE.MONITOR1.AXIS",
                                 "SAFE.MONITOR2.AXIS", "SAFE.MONITOR1.INSTANCE", "SAFE.MONITOR2.INSTANCE",
                                 "SAFE.CFGERROR"}) {
            EXPECT_TRUE(list.FindCommand(name).HasValue()) << name;
        }
        for (std::uint16_t axis = 1; axis <= 2; ++axis) {
            SCOPED_TRACE(axis);
            const std::string prefix = "AXIS" + std::to_string(axis) + ".SAFE.";
            ASSERT_EQ(list.IsInstanceAvailable(1370, axis), axis <= drive.axes);
            if (axis <= drive.axes) {
                EXPECT_EQ(list.GetCommandInstance(1370, axis)->GetNameString(), prefix + "FUNCTIONGRAPH");
            }
            // The safe stop decelerations: SS1 on every axis, SS2 with module type 3.
            struct Deceleration
            {
                std::uint16_t id;
                const char* name;
                std::uint16_t mode_id;
                bool needs_type3;
            };
            const Deceleration decelerations[] = {
                {1323, "SS1_1.DEC", 1320, false}, {1324, "SS1_2.DEC", 1321, false}, {1325, "SS1_3.DEC", 1322, false},
                {1328, "SS2_1.DEC", 1326, true},  {1329, "SS2_2.DEC", 1327, true},
            };
            for (const Deceleration& d : decelerations) {
                SCOPED_TRACE(d.name);
                const bool present = axis <= drive.axes && (!d.needs_type3 || drive.option == 3);
                ASSERT_EQ(list.IsInstanceAvailable(d.id, axis), present);
                if (!present) {
                    continue;
                }
                CCommand* command = list.GetCommandInstance(d.id, axis);
                EXPECT_EQ(command->GetNameString(), prefix + d.name);
                EXPECT_EQ(command->GetFlags() & (ATT_NV | ATT_FLOAT), ATT_NV | ATT_FLOAT);
                EXPECT_EQ(command->GetFieldbusType(), 8);
                // The default, 44739 in internal units, shown in the axis's units.
                std::uint64_t shown = 0;
                std::uint64_t expected = 0;
                ASSERT_EQ(command->GetDefaultValue(shown), STATUS_SUCCESS);
                ASSERT_EQ(command->ToUser(std::uint64_t{44739}, &expected), STATUS_SUCCESS);
                EXPECT_EQ(shown, expected);
                ASSERT_EQ(command->ToUser(std::uint64_t{44740}, &expected), STATUS_SUCCESS);
                EXPECT_NE(shown, expected);
                // In use only while the stop mode of the same safe stop is 0.
                CCommand* mode = list.GetCommandInstance(d.mode_id, axis);
                ASSERT_NE(mode, nullptr);
                EXPECT_TRUE(command->IsInUse());
                ASSERT_EQ(mode->SetValue(1), STATUS_SUCCESS);
                EXPECT_FALSE(command->IsInUse());
                ASSERT_EQ(mode->SetValue(0), STATUS_SUCCESS);
                EXPECT_TRUE(command->IsInUse());
            }
        }
        (void)card;
    }
}

// A line of the keywords that take the module's password, as a log shows
// it: the password masked (both words of a new password), every other word
// as it stands; a line of any other keyword as it is.
TEST_F(SafeMotionKeywordTablesTest, LoggedLinesShowTheModulesPasswordMasked)
{
    (void)Registered({2, 3, 2, 2});
    const struct
    {
        const char* line;
        const char* shown;
    } cases[] = {
        {"SAFE.VALIDATEPARAM user pass 2016-01-01 3", "SAFE.VALIDATEPARAM user ******** 2016-01-01 3"},
        {"safe.verifyfw  user  pass  1234", "safe.verifyfw  user  ********  1234"},
        {"SAFE.INVALIDATEPARAMS user pass 2016", "SAFE.INVALIDATEPARAMS user ******** 2016"},
        {"SAFE.CLEARSAFEID user pass", "SAFE.CLEARSAFEID user ********"},
        {"SAFE.CHANGEPASSWORD new1 new1  ", "SAFE.CHANGEPASSWORD ********"},
        {"SAFE.PARAM 1 2 3", "SAFE.PARAM 1 2 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecretWords::Masked(m_lists.back().get(), c.line), c.shown) << c.line;
    }
}

TEST_F(SafeMotionKeywordTablesTest, CustomReadsAnswerAsTheModuleHoldsTheirValues)
{
    SafeKwRecordingCard& card = Registered({2, 3, 2, 2});
    CCommandList& list = *m_lists.back();
    // The error instance: the module's count from 0, with 100 and all ones
    // for "none".
    CCommand* instance = list.GetCommandInstance(1390, 1);
    struct Case
    {
        std::uint32_t stored;
        std::uint64_t shown;
    };
    for (const Case c : {Case{0, 1}, Case{99, 100}, Case{100, 0}, Case{101, 102}, Case{0xFFFFFFFE, 0xFFFFFFFF},
                         Case{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(c.stored);
        m_module.SetErrorInstance(c.stored);
        std::uint64_t value = 7;
        EXPECT_EQ(instance->GetValue(value), STATUS_SUCCESS);
        EXPECT_EQ(value, c.shown);
        EXPECT_EQ(instance->IsInUse(), c.stored != 100 && c.stored != 0xFFFFFFFF);
    }

    // The live values: the module is asked for them only while the axis has
    // an encoder source (and, for the absolute position, the absolute
    // position enabled).
    struct Live
    {
        std::uint16_t id;
        std::uint16_t value;
        bool absolute;
    };
    const Live live[] = {{1718, 16389, false}, {1719, 16390, true}, {1720, 16392, false}, {1721, 16391, false}};
    for (std::uint8_t axis = 1; axis <= 2; ++axis) {
        for (const Live& l : live) {
            for (const std::uint32_t source : {0U, 1U, 2U}) {
                for (const std::uint32_t absolute : {0U, 1U}) {
                    SCOPED_TRACE(::testing::Message() << "id " << l.id << ", axis " << int(axis) << ", source "
                                                      << source << ", absolute " << absolute);
                    const std::uint16_t key = static_cast<std::uint16_t>(axis * 0x1000 + l.value);
                    card.values = {{static_cast<std::uint16_t>(axis * 0x1000 + 81), source},
                                   {static_cast<std::uint16_t>(axis * 0x1000 + 214), absolute},
                                   {key, 0xFFFFFFFE}};
                    CCommand* command = list.GetCommandInstance(l.id, axis);
                    const bool in_use = source != 0 && (!l.absolute || absolute != 0);
                    EXPECT_EQ(command->IsInUse(), in_use);
                    card.reads.clear();
                    std::uint64_t value = 7;
                    EXPECT_EQ(command->GetValue(value), STATUS_SUCCESS);
                    EXPECT_EQ(static_cast<std::int64_t>(value), in_use ? -2 : 0);
                    // Read as S32 of four bytes.
                    const bool asked = std::any_of(card.reads.begin(), card.reads.end(), [key](const SafeKwAccess& read) {
                        return read.key == key && read.type == kSafeKwTable_S32 && read.length == 4;
                    });
                    EXPECT_EQ(asked, in_use);
                }
            }
        }
    }
}

TEST_F(SafeMotionKeywordTablesTest, GlobalKeywordsRowByRowWithTheOutputSourceTableOfEachDrive)
{
    for (const SafeKwTableDrive& drive : kSafeKwTable_Drives) {
        SCOPED_TRACE(::testing::Message() << "generation " << int(drive.generation) << ", module "
                                          << int(drive.option) << ", axes " << int(drive.axes));
        ExpectRows(drive, std::begin(kSafeKwTable_GlobalRows), std::end(kSafeKwTable_GlobalRows));
    }
}

TEST_F(SafeMotionKeywordTablesTest, SecondBrakeAndEncoderKeywordsOnlyWhereTheDriveHasThem)
{
    for (const SafeKwTableDrive& drive : kSafeKwTable_Drives) {
        SCOPED_TRACE(::testing::Message() << "generation " << int(drive.generation) << ", module "
                                          << int(drive.option) << ", axes " << int(drive.axes) << ", brakes "
                                          << int(drive.brakes));
        ExpectRows(drive, std::begin(kSafeKwTable_SecondBrakeRows), std::end(kSafeKwTable_SecondBrakeRows),
                   drive.brakes >= 2);
        ExpectRows(drive, std::begin(kSafeKwTable_EncoderRows), std::end(kSafeKwTable_EncoderRows),
                   drive.option == 3);
    }
}

TEST_F(SafeMotionKeywordTablesTest, AxisKeywordsRowByRow)
{
    for (const SafeKwTableDrive& drive : kSafeKwTable_Drives) {
        SCOPED_TRACE(::testing::Message() << "generation " << int(drive.generation) << ", module "
                                          << int(drive.option) << ", axes " << int(drive.axes));
        ExpectRows(drive, std::begin(kSafeKwTable_AxisRows), std::end(kSafeKwTable_AxisRows));
    }
}

TEST_F(SafeMotionKeywordTablesTest, ExtendedKeywordsRowByRowOnlyWithModuleType3)
{
    for (const SafeKwTableDrive& drive : kSafeKwTable_Drives) {
        SCOPED_TRACE(::testing::Message() << "generation " << int(drive.generation) << ", module "
                                          << int(drive.option) << ", axes " << int(drive.axes));
        ExpectRows(drive, std::begin(kSafeKwTable_ExtendedRows), std::end(kSafeKwTable_ExtendedRows),
                   drive.option == 3);
    }
}

}  // namespace

}  // namespace Safety
