// The object factories: names, headers and sub-index registration, entry
// defaults, deferral, actions, data objects, and the small helpers of the
// drive-level objects (reserved names, legacy and placeholder adapters).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CActionCommand.h"
#include "CObjectDictionaryHelper.h"
#include "CReadWriteCommand.h"

namespace CanOpen {
namespace {

using Helper = CObjectDictionaryHelper;
constexpr const char* kObjectFactoryTest_HelperPath = "fieldbus/canopen/include/CObjectDictionaryHelper";
constexpr const char* kObjectFactoryTest_NarrowPath = "base/include/CmdHndlDataTypes";

template <typename F>
void ObjectFactoryTest_ExpectAssert(F&& action, const char* path, std::int32_t line)
{
    try {
        action();
        ADD_FAILURE() << "no assertion, expected " << path << ":" << line;
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), path);
        EXPECT_EQ(e.GetLine(), line);
    }
}

// A keyword of chosen attributes, default and extended time-out.
class CObjectFactoryTest_Keyword : public CCommand
{
public:
    CObjectFactoryTest_Keyword(std::uint64_t default_value, std::uint64_t flags_low, std::uint32_t flags_high = 0)
        : CCommand(700, "TEST.FACTORY", 1, flags_low, flags_high), m_default(default_value)
    {
        SetGetter(std::make_shared<CGetCmdDataDirect<const char*>>(&m_text));
        SetSetter(std::make_shared<CSetCmdSubIndexDoesNotExist>());
    }
    EStatus Execute(CCommandRequest& request) override
    {
        request.value = request.operation == CmdOperation::Default ? m_default : m_value;
        return STATUS_SUCCESS;
    }
    std::uint64_t m_default;
    std::uint64_t m_value = 0;
    const char* m_text = "text";
};

// A getter that counts its calls.
class CObjectFactoryTest_Counter : public CGetCommandData
{
public:
    EStatus Get(std::uint64_t& value) override
    {
        ++m_calls;
        value = m_value;
        return STATUS_SUCCESS;
    }
    int m_calls = 0;
    std::uint64_t m_value = 7;
};

class CObjectFactoryTest_Action : public CActionCommandData
{
public:
    EStatus RunElement(std::uint16_t index, std::uint16_t, std::uint32_t, std::uint32_t) override
    {
        m_elements.push_back(index);
        return STATUS_SUCCESS;
    }
    std::vector<std::uint16_t> m_elements;
};

template <typename T>
T ObjectFactoryTest_Default(const CObject& object)
{
    T value{};
    std::memcpy(&value, object.m_entry.sub_entries[0].default_value, sizeof(T));
    return value;
}

TEST(CanOpenObjectFactory, HeadersNamesAndSubIndexOrder)
{
    CObjectDictionary dictionary;
    auto action = std::make_shared<CObjectFactoryTest_Action>();
    CActionArrayCommand array(701, "AXIS#.X", 2, 0, 2, 0, action);
    Helper::AddActionArrayObject(dictionary, "AXIS#.X", 0x2100, array, 2);
    EXPECT_EQ(dictionary.GetIndexName(0x2100), "AXIS2.X");
    for (std::uint8_t sub = 1; sub <= 3; ++sub) {
        CObject* element = dictionary.Find(0x2100, sub);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->m_name, "AXIS2.X " + std::to_string(sub - 1));
        EXPECT_EQ(element->WriteValue(0), STATUS_SUCCESS);
    }
    EXPECT_EQ(action->m_elements, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(dictionary.Find(0x2100, 4), nullptr);

    ASSERT_NE(Helper::AddNumElementsObject(dictionary, "AXIS#.X#", 0x2200, OBJECT_CODE_RECORD, 1), nullptr);
    EXPECT_EQ(dictionary.GetIndexName(0x2200), "AXIS1.X#");
    EXPECT_EQ(dictionary.Find(0x2200, 0)->m_name, "Highest sub-index supported");
    // A second header for an index is discarded.
    EXPECT_EQ(Helper::AddNumElementsObject(dictionary, "again", 0x2200, OBJECT_CODE_RECORD, 1), nullptr);
    EXPECT_EQ(dictionary.GetIndexName(0x2200), "AXIS1.X#");

    std::uint8_t array_value = 0;
    auto add_u8 = [&](std::uint16_t index, std::uint8_t sub) {
        Helper::AddVariableObject<std::uint8_t>(dictionary, "v", index, sub, ACCESS_READ_ONLY, &array_value, 1, 0);
    };
    ObjectFactoryTest_ExpectAssert([&] { add_u8(0x2200, 2); }, kObjectFactoryTest_HelperPath, 52);
    ObjectFactoryTest_ExpectAssert([&] { add_u8(0x2300, 1); }, kObjectFactoryTest_HelperPath, 41);
    ObjectFactoryTest_ExpectAssert(
        [&] { (void)Helper::AddNumElementsObject(dictionary, "var", 0x2400, OBJECT_CODE_VAR, 1); },
        kObjectFactoryTest_HelperPath, 102);
}

TEST(CanOpenObjectFactory, CommandObjectDefaults)
{
    struct SCase
    {
        const char* what;
        std::uint64_t default_value;
        std::uint64_t low;
        std::uint32_t high;
        std::uint8_t milli;
        std::int32_t expected;
    };
    const SCase cases[] = {
        {"double 1.5, milli 2", CCommandValue::From(1.5), 0, 0x10, 2, 1500},
        {"double 1.5, milli 1", CCommandValue::From(1.5), 0, 0x10, 1, 1},
        {"double -1.5, milli 1", CCommandValue::From(-1.5), 0, 0x10, 1, -1},
        {"thousandths 2500, milli 1", 2500, ATT_FLOAT, 0, 1, 2500},
        {"integer 300", 300, 0, 0, 0, 300},
    };
    std::uint16_t index = 0x2000;
    for (const SCase& c : cases) {
        CObjectDictionary dictionary;
        CObjectFactoryTest_Keyword keyword(c.default_value, c.low, c.high);
        CObject* object = Helper::AddCommandObject<std::int32_t>(dictionary, "K#", ++index, 0, ACCESS_READ_WRITE,
                                                                 PDO_MAPPING_NONE, keyword, 3, c.milli, false, false);
        ASSERT_NE(object, nullptr) << c.what;
        EXPECT_EQ(object->m_name, "K3") << c.what;
        EXPECT_EQ(ObjectFactoryTest_Default<std::int32_t>(*object), c.expected) << c.what;
    }

    CObjectDictionary dictionary;
    CObjectFactoryTest_Keyword big(256, 0);
    ObjectFactoryTest_ExpectAssert(
        [&] {
            (void)Helper::AddCommandObject<std::uint8_t>(dictionary, "K", 0x2100, 0, ACCESS_READ_WRITE,
                                                         PDO_MAPPING_NONE, big, 1, 0, false, false);
        },
        kObjectFactoryTest_NarrowPath, 453);
    CObjectFactoryTest_Keyword two(2, 0);
    ObjectFactoryTest_ExpectAssert(
        [&] {
            (void)Helper::AddCommandObject<bool>(dictionary, "B", 0x2101, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, two,
                                                 1, 0, false, false);
        },
        kObjectFactoryTest_NarrowPath, 453);
}

TEST(CanOpenObjectFactory, CommandObjectsLinkOnlyEsiDataTypeTables)
{
    const EnumDescription data_type{"DT0800EN08", {{0, "Off"}}};
    const EnumDescription too_short{"DT", {{0, "Off"}}};
    const EnumDescription other{"Mode", {{0, "Off"}}};
    struct SCase
    {
        const EnumDescription* table;
        bool linked;
    };
    const SCase cases[] = {{&data_type, true}, {&too_short, false}, {&other, false}};
    std::uint16_t index = 0x2000;
    for (const SCase& c : cases) {
        CObjectDictionary dictionary;
        CObjectFactoryTest_Keyword keyword(0, 0);
        keyword.SetEnumDescriptions(c.table);
        CObject* object = Helper::AddCommandObject<std::uint8_t>(dictionary, "E", ++index, 0, ACCESS_READ_WRITE,
                                                                 PDO_MAPPING_NONE, keyword, 1, 0, false, false);
        EXPECT_EQ(object->m_enum_description, c.linked ? c.table : nullptr) << c.table->title;
    }
}

TEST(CanOpenObjectFactory, ScaledDefaultsFollowTheScaleName)
{
    double factor = 1.0;
    bool unit_mode = false;
    const CScale velocity(&factor, &unit_mode, "Velocity units");
    const CScale position(&factor, &unit_mode, "Position units");
    CObjectDictionary dictionary;
    CObjectFactoryTest_Keyword keyword(3000, 0);
    CObject* scaled_velocity = Helper::AddScaledCommandObject<std::uint32_t>(
        dictionary, "V", 0x6081, 0, ACCESS_READ_ONLY, PDO_MAPPING_NONE, keyword, velocity, 1, CATEGORY_OPTIONAL,
        false, 0, nullptr);
    CObject* scaled_position = Helper::AddScaledCommandObject<std::uint32_t>(
        dictionary, "P", 0x6082, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, keyword, position, 1, CATEGORY_OPTIONAL,
        false, 0, std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 10000));
    EXPECT_EQ(ObjectFactoryTest_Default<std::uint32_t>(*scaled_velocity), 3U);
    EXPECT_EQ(ObjectFactoryTest_Default<std::uint32_t>(*scaled_position), 3000U);
    ObjectFactoryTest_ExpectAssert(
        [&] {
            (void)Helper::AddScaledCommandObject<std::int32_t>(dictionary, "W", 0x6083, 0, ACCESS_WRITE_ONLY,
                                                               PDO_MAPPING_NONE, keyword, position, 1,
                                                               CATEGORY_OPTIONAL, false, 0, nullptr);
        },
        kObjectFactoryTest_HelperPath, 445);
}

TEST(CanOpenObjectFactory, ExtendedTimeOutDefersKeywordObjectsOnly)
{
    double factor = 1.0;
    bool unit_mode = false;
    const CScale scale(&factor, &unit_mode, "Position");
    CObjectDictionary dictionary;
    CObjectFactoryTest_Keyword keyword(0, ATT_STRING);
    keyword.SetExtendedTimeout(30);
    keyword.SetAction(std::make_shared<CObjectFactoryTest_Action>());
    std::uint8_t variable = 0;
    Helper::AddCommandObject<std::uint16_t>(dictionary, "C", 0x2001, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, keyword,
                                            1, 0, false, false);
    Helper::AddScaledCommandObject<std::int32_t>(dictionary, "S", 0x2002, 0, ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                                 keyword, scale, 1, CATEGORY_OPTIONAL, false, 0, nullptr);
    Helper::AddStringCommandObject(dictionary, "T", 0x2003, 0, ACCESS_READ_ONLY, keyword, 8, 1);
    Helper::AddActionObject(dictionary, "A", 0x2004, 0, keyword, 1, true);
    Helper::AddDataObject<std::uint16_t>(dictionary, "D", 0x2005, 0, ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1,
                                         CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 700,
                                         std::make_shared<CObjectFactoryTest_Counter>(), nullptr, nullptr);
    Helper::AddVariableObject<std::uint8_t>(dictionary, "V", 0x2006, 0, ACCESS_READ_WRITE, &variable, 1, 0);
    for (std::uint16_t index = 0x2001; index <= 0x2006; ++index) {
        EXPECT_EQ(dictionary.Find(index, 0)->m_deferred, index <= 0x2004) << std::hex << index;
    }

    CObject* action = dictionary.Find(0x2004, 0);
    EXPECT_EQ(action->m_access, ACCESS_WRITE_ONLY);
    EXPECT_EQ(action->m_command_id, 700);
    EXPECT_EQ(ObjectFactoryTest_Default<std::uint32_t>(*action), 0U);
    const auto* limits = static_cast<const std::uint32_t*>(action->m_entry.sub_entries[0].limits);
    EXPECT_EQ(limits[0], 0U);
    EXPECT_EQ(limits[1], 0xFFFFFFFFU);
}

TEST(CanOpenObjectFactory, DataObjectDefaultReadsTheGetterOnlyWithoutAGivenOne)
{
    CObjectDictionary dictionary;
    auto with_default = std::make_shared<CObjectFactoryTest_Counter>();
    auto without = std::make_shared<CObjectFactoryTest_Counter>();
    Helper::AddDataObject<std::uint16_t>(dictionary, "D", 0x2001, 0, ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1,
                                         CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0,
                                         with_default, nullptr, nullptr, std::optional<std::uint16_t>(42));
    CObject* read_back = Helper::AddDataObject<std::uint16_t>(
        dictionary, "E", 0x2002, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false, 0, 0,
        without, std::make_shared<CSetCmdSubIndexDoesNotExist>(),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 9));
    EXPECT_EQ(with_default->m_calls, 0);
    EXPECT_EQ(ObjectFactoryTest_Default<std::uint16_t>(*dictionary.Find(0x2001, 0)), 42);
    EXPECT_EQ(without->m_calls, 1);
    ASSERT_NE(read_back, nullptr);
    EXPECT_EQ(ObjectFactoryTest_Default<std::uint16_t>(*read_back), 7);
    EXPECT_EQ(read_back->m_write_state, 0);

    // The INTEGER32 read-only form is read-only whatever its access; its
    // default must fit.
    Helper::AddReadOnlyDataObject<std::int32_t>(dictionary, "R", 0x2003, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1,
                                                CATEGORY_OPTIONAL, false, false, 0, without);
    EXPECT_EQ(dictionary.Find(0x2003, 0)->m_access, ACCESS_READ_ONLY);
    without->m_value = 0x80000000U;
    ObjectFactoryTest_ExpectAssert(
        [&] {
            Helper::AddReadOnlyDataObject<std::int32_t>(dictionary, "R", 0x2004, 0, ACCESS_READ_ONLY,
                                                        PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false, 0,
                                                        without);
        },
        kObjectFactoryTest_NarrowPath, 453);
    ObjectFactoryTest_ExpectAssert(
        [&] {
            Helper::AddReadOnlyDataObject<std::uint16_t>(dictionary, "R", 0x2005, 0, ACCESS_READ_WRITE,
                                                         PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false, 0,
                                                         without);
        },
        kObjectFactoryTest_HelperPath, 393);
}

TEST(CanOpenObjectFactory, ReservedSubIndexNames)
{
    EXPECT_EQ(Helper::ReservedSubIndexName(0x3500, 31), "Reserved 3500h sub 1fh");
    EXPECT_EQ(Helper::ReservedSubIndexName(0x3500, 5), "Reserved 3500h sub 05h");
    EXPECT_EQ(Helper::ReservedSubIndexName(0x60FD, 10), "Reserved 60fdh sub 0ah");
}

TEST(CanOpenObjectFactory, LegacyAndPlaceholderAdaptersAndTheBackupFlag)
{
    std::int32_t value = 0;
    std::unique_ptr<CReadWriteCommand<std::int32_t>> keyword(MakeSingleInstanceCommand<CReadWriteCommand<std::int32_t>>(
        702, "FB1.SELECT", 0, ATT_NV, 0, 0, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&value),
        std::make_shared<CSetCmdDataDirect<std::int32_t>>(&value),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-100000, 100000)));
    CObjectDictionary dictionary;
    CObject* legacy = Helper::AddDataObject<std::int16_t>(
        dictionary, "FB#.SELECT", 0x3000, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false,
        CObject::DEFAULT_WRITE_STATE, 702, std::make_shared<CGetCmdDataLecacy<short>>(keyword.get()),
        std::make_shared<CSetCmdDataLecacy<short>>(keyword.get()),
        std::make_shared<CCommandLimitsMinMax<std::int16_t>>(-32768, 32767));
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->WriteValue(40000), CmdStatus::AboveMaximum);
    EXPECT_EQ(value, 0);
    // The setter narrows by itself too, whatever limits the object has.
    CCommandRequest request;
    request.value = 40000;
    EXPECT_EQ(CSetCmdDataLecacy<short>(keyword.get()).Set(request), CmdStatus::AboveMaximum);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(legacy->WriteValue(-300), STATUS_SUCCESS);
    EXPECT_EQ(value, -300);
    value = -40000;
    std::int64_t read = 0;
    EXPECT_EQ(legacy->ReadValue(read), CmdStatus::BelowMinimum);

    CObject* placeholder = Helper::AddDataObject<std::uint8_t>(
        dictionary, "P", 0x3001, 0, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false,
        CObject::DEFAULT_WRITE_STATE, 0, std::make_shared<CGetCmdSubIndexDoesNotExist>(),
        std::make_shared<CSetCmdSubIndexDoesNotExist>(), std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1));
    EXPECT_EQ(placeholder->ReadValue(read), CmdStatus::SubIndexDoesNotExist);
    EXPECT_EQ(placeholder->WriteValue(1), CmdStatus::SubIndexDoesNotExist);
    EXPECT_EQ(placeholder->WriteRawValue(1), CmdStatus::SubIndexDoesNotExist);

    // Objects bound to a keyword back up as the keyword is saved.
    CObjectFactoryTest_Keyword plain(0, 0);
    CObject* saved = Helper::AddCommandObject<std::uint8_t>(dictionary, "G", 0x300E, 0, ACCESS_READ_WRITE,
                                                            PDO_MAPPING_NONE, *keyword, 1, 0, false, false);
    CObject* unsaved = Helper::AddCommandObject<std::uint8_t>(dictionary, "H", 0x300F, 0, ACCESS_READ_ONLY,
                                                              PDO_MAPPING_NONE, plain, 1, 0, false, false);
    EXPECT_TRUE(saved->m_backup);
    EXPECT_FALSE(unsaved->m_backup);
}

TEST(CanOpenObjectFactory, EnumInfoReplacesTheTextsOfAnExistingObject)
{
    CObjectDictionary dictionary;
    std::uint8_t variable = 0;
    Helper::AddVariableObject<std::uint8_t>(dictionary, "V", 0x2001, 0, ACCESS_READ_ONLY, &variable, 1, 0);
    Helper::SetEnumInfo(dictionary, 0x2001, 0, {EnumValueText(1, "On"), EnumValueText(0, "Off")});
    ASSERT_EQ(dictionary.Find(0x2001, 0)->m_enum_texts.size(), 2U);
    EXPECT_EQ(dictionary.Find(0x2001, 0)->m_enum_texts[1].text, "Off");
    ObjectFactoryTest_ExpectAssert([&] { Helper::SetEnumInfo(dictionary, 0x2002, 0, {}); },
                                   "fieldbus/canopen/src/CObjectDictionaryHelper", 216);
}

}  // namespace
}  // namespace CanOpen
