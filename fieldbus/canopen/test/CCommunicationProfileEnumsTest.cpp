// The enumeration data types the communication profile creates below the
// communication area on a drive with a safety module: which indices exist,
// the variable 0x0801 chosen by axes, safety card type and the card's
// parameter revision, and the 54-byte value (value, then text) of every
// "Allowed value n", also as an SDO read leaves it in the protocol core.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CANopenSdoKeywords.h"
#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CCommunicationProfile.h"
#include "CControlFactoryParams.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CObjectT.h"
#include "CSystemInfo.h"
#include "CanCore.h"
#include "CmdStatus.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSafetySystem.h"
#include "Safety/SafetyEnumDataTypes.h"

namespace CanOpen {

class CommunicationProfileEnumsTest : public ::testing::Test
{
protected:
    using Bytes = std::vector<std::uint8_t>;

    // A drive of `axes` axes whose safety-option word is `option_word` and
    // whose safety card type is `card_type`; `monitor` fits a safe motion
    // monitor whose firmware version is unread (parameter revision 1).
    void Create(std::uint32_t option_word, std::uint8_t card_type, std::uint8_t axes = 1, bool monitor = false)
    {
        CControlFactoryParams& params = m_hw.GetSystemInfo().GetControlFactoryParams();
        const std::uint8_t kind = 2;
        ASSERT_EQ(params.FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind), STATUS_SUCCESS);
        ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
        m_hw.m_safety_option_word = option_word;
        m_hw.m_safety_option_code = card_type;
        if (monitor) {
            Safety::CSafeMotionMonitor::HardwareValues values;
            values.safety_option = card_type;
            values.axis_count = axes;
            m_safety = std::make_unique<Safety::CSafeMotionMonitor>(values, m_list, Safety::SafetyAxisContext{1},
                                                                    Safety::CSafetySystem::Settings{});
        }
        m_stack = std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                                  m_cycle_time, m_cycle_time_counter, &m_safety);
        Profile().CreateObjects(m_stack->GetObjectDictionary(), m_list, &m_safety);
    }
    CCommunicationProfile& Profile() { return m_stack->GetCommunicationProfile(); }
    CObject* Find(std::uint16_t index, std::uint8_t sub_index)
    {
        return m_stack->GetObjectDictionary().Find(index, sub_index);
    }
    // Every index below the communication area with its number of objects.
    std::map<std::uint16_t, std::size_t> DataTypeArea()
    {
        std::map<std::uint16_t, std::size_t> area;
        for (const auto& [index, objects] : m_stack->GetObjectDictionary().GetTable()) {
            if (index < 0x1000) {
                area[index] = objects.size();
            }
        }
        return area;
    }
    // The bytes an SDO upload of the object delivers.
    Bytes Value(std::uint16_t index, std::uint8_t sub_index)
    {
        CObject* object = Find(index, sub_index);
        if (object == nullptr) {
            ADD_FAILURE() << std::hex << index << " " << int{sub_index} << " missing";
            return {};
        }
        Bytes bytes(CCommunicationProfile::ENUM_ENTRY_BYTES, 0xEE);
        EXPECT_EQ(object->Read(bytes.data()), STATUS_SUCCESS);
        return bytes;
    }
    static Bytes Entry(std::int32_t value, const std::string& text)
    {
        Bytes bytes(CCommunicationProfile::ENUM_ENTRY_BYTES, 0);
        const auto raw = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
        }
        std::memcpy(bytes.data() + 4, text.data(), text.size());
        return bytes;
    }

    CHwInterface m_hw;
    CCommandList m_list;
    std::uint32_t m_cycle_time = 32;
    std::uint32_t m_cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    std::unique_ptr<CCanOpenStack> m_stack;
};

TEST_F(CommunicationProfileEnumsTest, WithoutASafetyModuleOnlyTheDummyObjects)
{
    // Bit 0 of the option word says whether a module is fitted; the card
    // type alone does not.
    for (const std::uint32_t option_word : {0U, 2U}) {
        SCOPED_TRACE(option_word);
        Create(option_word, 2);
        EXPECT_EQ(DataTypeArea(), (std::map<std::uint16_t, std::size_t>{
                                      {0x0002, 1}, {0x0003, 1}, {0x0004, 1}, {0x0005, 1}, {0x0006, 1}, {0x0007, 1}}));
        EXPECT_EQ(Profile().GetSafetyTypeSet(), 0);
        m_stack.reset();
    }
}

TEST_F(CommunicationProfileEnumsTest, IndicesAndValueCountsWithASafetyModule)
{
    Create(1, 2);
    // Index: header plus one object per value. The 09xx family repeats the
    // 08xx one except 0x0800, 0x0801 and 0x0820; 0x0924 has no partner.
    const std::map<std::uint16_t, std::size_t> values = {
        {0x0800, 2}, {0x0802, 5}, {0x0803, 7}, {0x0806, 9}, {0x0807, 3}, {0x0808, 4}, {0x0809, 3},
        {0x0810, 3}, {0x0811, 2}, {0x0812, 3}, {0x0813, 2}, {0x0814, 2}, {0x0815, 2}, {0x0817, 2},
        {0x0818, 2}, {0x0819, 7}, {0x0820, 8}, {0x0821, 8}, {0x0822, 1}, {0x0823, 2}, {0x0902, 5},
        {0x0903, 7}, {0x0906, 9}, {0x0907, 3}, {0x0908, 4}, {0x0909, 3}, {0x0910, 3}, {0x0911, 2},
        {0x0912, 3}, {0x0913, 2}, {0x0914, 2}, {0x0915, 2}, {0x0917, 2}, {0x0918, 2}, {0x0919, 7},
        {0x0921, 8}, {0x0922, 1}, {0x0923, 2}, {0x0924, 1}};
    std::map<std::uint16_t, std::size_t> expected = {
        {0x0002, 1}, {0x0003, 1}, {0x0004, 1}, {0x0005, 1}, {0x0006, 1}, {0x0007, 1}};
    for (const auto& [index, count] : values) {
        expected[index] = count + 1;
    }
    expected[0x0801] = Profile().GetEnum0801().size() + 1;
    EXPECT_EQ(DataTypeArea(), expected);

    for (const auto& [index, count] : values) {
        char name[16];
        std::snprintf(name, sizeof(name), "ENUM %04X", static_cast<unsigned>(index));
        const auto* header = dynamic_cast<const CObjectNumElements*>(Find(index, 0));
        ASSERT_NE(header, nullptr) << name;
        EXPECT_EQ(header->GetIndexName(), name);
        std::int64_t highest = 0;
        EXPECT_EQ(header->ReadValue(highest), STATUS_SUCCESS);
        EXPECT_EQ(highest, static_cast<std::int64_t>(count)) << name;
        const CObject* last = Find(index, static_cast<std::uint8_t>(count));
        ASSERT_NE(last, nullptr) << name;
        EXPECT_EQ(last->m_name, "Allowed value " + std::to_string(count));
    }
}

TEST_F(CommunicationProfileEnumsTest, AllowedValuesReadValueThenText)
{
    Create(1, 2, 2);
    struct Case
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {0x0800, 1, 0, "Disabled"},
        {0x0800, 2, 1, "Activated"},
        {0x0803, 7, 6, "Safe dual input 2 (SIN3/SIN4)"},
        {0x0811, 1, 1, "STO"},  // the stop functions start at 1
        {0x0815, 2, 2, "Always Active"},  // 1 is skipped
        {0x0822, 1, 1, "Ready for Activation"},
        {0x0813, 1, 0, "Not Used"},
        {0x0902, 1, 0, "Not used"},
        {0x0921, 5, 4, "Arcminute per second square"},
        {0x0924, 1, 0, "Not configured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.index << " " << int{c.sub_index});
        EXPECT_EQ(Value(c.index, c.sub_index), Entry(c.value, c.text));
    }
    // "Allowed value 2" of 0x0800 in bytes, as a master reads it.
    const Bytes activated = Value(0x0800, 2);
    EXPECT_EQ(Bytes(activated.begin(), activated.begin() + 4), (Bytes{0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(activated.data() + 4)), "Activated");

    // Both families show one table: the very same entry.
    std::int64_t first = 0;
    std::int64_t second = 0;
    ASSERT_EQ(Find(0x0812, 3)->ReadValue(first), STATUS_SUCCESS);
    ASSERT_EQ(Find(0x0912, 3)->ReadValue(second), STATUS_SUCCESS);
    EXPECT_EQ(first, second);

    // Constant: no write reaches a table.
    CObject* object = Find(0x0800, 2);
    EXPECT_EQ(object->WriteValue(0), CmdStatus::ReadOnly);
    const char text[] = "Changed";
    EXPECT_EQ(object->Write(text), CmdStatus::ReadOnly);
    EXPECT_EQ(Value(0x0800, 2), Entry(1, "Activated"));
}

// The variable 0x0801 lists the values of the safety module's first data
// type in the variant of the set that axes, card type and the card's
// parameter revision select; with no set it does not exist.
TEST_F(CommunicationProfileEnumsTest, VariableTypeFollowsTheSafetyTypeSet)
{
    struct Case
    {
        std::uint8_t axes;
        std::uint8_t card_type;
        bool monitor;  // a safe motion monitor with revision 1, else no device (revision 0)
        std::uint8_t set;
    };
    const Case cases[] = {
        {1, 2, false, 5}, {2, 2, false, 4}, {1, 2, true, 5}, {1, 3, true, 7}, {2, 3, true, 6},
        {1, 3, false, 9}, {2, 3, false, 8}, {1, 1, false, 0}, {2, 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axes " << int{c.axes} << " card " << int{c.card_type} << " monitor "
                                          << c.monitor);
        Create(1, c.card_type, c.axes, c.monitor);
        EXPECT_EQ(Profile().GetSafetyTypeSet(), c.set);
        ASSERT_NE(Find(0x0800, 0), nullptr);
        ASSERT_NE(Find(0x0924, 1), nullptr);
        if (c.set == 0) {
            EXPECT_EQ(Find(0x0801, 0), nullptr);
            EXPECT_TRUE(Profile().GetEnum0801().empty());
        } else {
            const Safety::SafetyEnumDataType& type = Safety::SafetyEnumDataTypes.at(c.set);
            ASSERT_NE(type.title.find("DT0801EN08"), std::string::npos);
            ASSERT_EQ(Profile().GetEnum0801().size(), type.values.size());
            std::uint8_t sub_index = 1;
            for (const auto& [value, text] : type.values) {
                EXPECT_EQ(Value(0x0801, sub_index), Entry(value, text)) << int{sub_index};
                ++sub_index;
            }
            EXPECT_EQ(Find(0x0801, sub_index), nullptr);
        }
        m_stack.reset();
        m_safety.reset();
    }
}

// An SDO read leaves the whole value in the protocol core's entry: the
// value's zero bytes do not end it.
TEST_F(CommunicationProfileEnumsTest, SdoReadKeepsTheZeroBytesOfTheValue)
{
    Create(1, 2);
    for (const auto& [sub_index, expected] :
         {std::pair<std::uint8_t, Bytes>{1, Entry(0, "Disabled")}, {2, Entry(1, "Activated")}}) {
        SCOPED_TRACE(int{sub_index});
        ASSERT_EQ(m_stack->StartLocalSdoAccess(0x0800, sub_index), 99);
        m_stack->SdoBackgroundStep();
        std::uint8_t* address = nullptr;
        std::uint32_t length = 0;
        ASSERT_EQ(CanCoreLocateValue(0x0800, sub_index, address, length), 0);
        ASSERT_EQ(length, CCommunicationProfile::ENUM_ENTRY_BYTES);
        EXPECT_EQ(Bytes(address, address + length), expected);
    }
}

// CANOPEN.SDOVALUE of 0x0800: data not found without a safety module, the
// count of its values with one.
TEST_F(CommunicationProfileEnumsTest, SdoValueOfTheFirstEnumerationType)
{
    for (const std::uint32_t option_word : {0U, 1U}) {
        SCOPED_TRACE(option_word);
        Create(option_word, 2);
        CANopenSdoValue keyword(CCanOpenStack::ID_SDO_VALUE, "CANOPEN.SDOVALUE", *m_stack);
        m_stack->m_sdo_index = 0x0800;
        m_stack->m_sdo_sub_index = 0;
        CCommandRequest request;
        request.operation = CmdOperation::Read;
        const EStatus status = keyword.Execute(request);
        if (option_word == 0) {
            EXPECT_EQ(status, CmdStatus::DataNotFound);
        } else {
            ASSERT_EQ(status, STATUS_SUCCESS);
            EXPECT_STREQ(request.GetText(), "2");
        }
        m_stack.reset();
    }
}

}  // namespace CanOpen
