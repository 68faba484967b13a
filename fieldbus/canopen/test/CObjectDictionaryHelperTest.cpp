#include "CObjectDictionaryHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "AssertException.h"
#include "CGetCommandData.h"
#include "CObject.h"
#include "CObjectDictionary.h"
#include "CReadOnlyArrayCommand.h"
#include "ScopedLogCapture.h"

namespace {

std::uint32_t Code(const std::string& model)
{
    return CObjectDictionaryHelper::GetProductCode(model.c_str(), model.size());
}

TEST(ObjectDictionaryHelper, ProductCodeAndDeviceNameOfTheModels)
{
    struct SCase
    {
        const char* model;
        std::uint32_t code;
        const char* name;
    };
    const SCase cases[] = {
        {"VRX7T-OPE-2V03S-A100-0000", 0x02110100, "VRX7T Single Axis FS1"},
        {"VRX7T-SPE-4V40D-A200-0000", 0x01210200, "VRX7T Dual Axis FS2"},
        {"VRX7T-SCE-4V40D-A000-0000", 0x01200000, "VRX7T Dual Axis "},
        {"VRX7T-LDN-4V40S-A400-0000", 0x03110400, "VRX7T Single Axis FS4"},
        {"VRX7T-LCE-4V20Z-A000-0000", 0x04000000, "VRX7T Power Supply"},
        {"VRX7T-LCE-4V20Z-A300-0000", 0x04000300, "VRX7T Power SupplyFS3"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(Code(c.model), c.code);
        EXPECT_EQ(CObjectDictionaryHelper::GetDeviceName(c.code), c.name);
    }
    // Fieldbus letter, voltage and current do not enter the code.
    EXPECT_EQ(Code("VRX7T-SPN-2V03D-A200-0000"), Code("VRX7T-SPE-4V40D-A200-0000"));
}

TEST(ObjectDictionaryHelper, RefusedCharactersAreAssertionsAtTheirLines)
{
    struct SCase
    {
        const char* model;
        std::int32_t line;
    };
    const SCase cases[] = {
        {"VRX7T-XPE-4V40S-A000-0000", 261}, {"VRX7T-LXE-4V40S-A000-0000", 256}, {"VRX7T-SPE-4V40X-A000-0000", 282},
        {"VRX7T-SDE-4V40S-A000-0000", 299}, {"VRX7T-SPE-4V40S-A500-0000", 328}, {"VRX7T-SPE-4V40S-A", 328},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.model);
        try {
            Code(c.model);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "fieldbus/canopen/src/CObjectDictionaryHelper");
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
    EXPECT_THROW(Code("VRX7T-SPE-4V40S-"), std::out_of_range);
    EXPECT_THROW(Code("VRX7T-SPE-"), std::out_of_range);
}

TEST(ObjectDictionaryHelper, PerAxisIndicesStepByTheirRange)
{
    struct SStep
    {
        std::uint16_t index;
        std::uint16_t step;
    };
    for (const SStep& c : {SStep{0x2000, 0x100}, SStep{0x5FFF, 0x100}, SStep{0x6000, 0x800}, SStep{0x6FFF, 0x800},
                           SStep{0xE600, 0x10}, SStep{0xE910, 0x10}}) {
        EXPECT_EQ(CObjectDictionaryHelper::AxisIndexStep(c.index), c.step) << std::hex << c.index;
    }
    struct SIndex
    {
        std::uint16_t index;
        std::uint16_t axis;
        std::uint16_t result;
    };
    for (const SIndex& c : {SIndex{0x6041, 2, 0x6841}, SIndex{0x5004, 2, 0x5104}, SIndex{0xE600, 2, 0xE610},
                            SIndex{0x6041, 1, 0x6041}, SIndex{0x5004, 1, 0x5004}, SIndex{0xE910, 1, 0xE910}}) {
        EXPECT_EQ(CObjectDictionaryHelper::AxisObjectIndex(c.index, c.axis), c.result) << std::hex << c.index;
    }
    for (const std::uint16_t index : {0x1FFF, 0x7000, 0xE5FF, 0xE911, 0x1000, 0xFFFF}) {
        for (const std::uint16_t axis : {1, 2}) {
            SCOPED_TRACE(testing::Message() << std::hex << index << " axis " << axis);
            try {
                (void)CObjectDictionaryHelper::AxisObjectIndex(index, axis);
                ADD_FAILURE() << "no assertion";
            } catch (const AssertException& e) {
                EXPECT_STREQ(e.GetSourceFile(), "fieldbus/canopen/include/CObjectDictionaryHelper");
                EXPECT_EQ(e.GetLine(), 80);
            }
        }
    }
}

// An array keyword gives a header with its element count and one object per
// element named "<name> <element>"; a keyword that is not 32-bit unsigned
// logs one warning and its objects are made all the same.
TEST(ObjectDictionaryHelper, CommandArrayGivesOneObjectPerElement)
{
    std::array<std::uint32_t, 20> longs{};
    std::array<std::uint16_t, 4> words{};
    for (std::size_t i = 0; i < longs.size(); ++i) {
        longs[i] = static_cast<std::uint32_t>(100 + i);
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<std::uint16_t>(7 + i);
    }
    CReadOnlyArrayCommand<std::uint32_t> long_array(
        604, "TEST.LONGS", 1, 0, 19, 0, 0, 0, std::make_shared<CGetCmdArrayDataDirect<std::uint32_t>>(longs.data()));
    CReadOnlyArrayCommand<std::uint16_t> word_array(
        605, "TEST.WORDS", 1, 0, 3, 0, 0, 0, std::make_shared<CGetCmdArrayDataDirect<std::uint16_t>>(words.data()));
    struct SCase
    {
        CCommand* command;
        std::uint16_t index;
        const char* name;
        std::int64_t count;
        std::int64_t last_value;
        std::size_t warnings;
    };
    for (const SCase& c : {SCase{&long_array, 0x2100, "TEST.LONGS", 20, 119, 0},
                           SCase{&word_array, 0x2101, "TEST.WORDS", 4, 10, 1}}) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        CanOpen::CObjectDictionary dictionary;
        CObjectDictionaryHelper::AddCommandArray<std::uint32_t>(dictionary, c.name, c.index,
                                                                CanOpen::ACCESS_READ_ONLY, *c.command, 1);
        EXPECT_EQ(log.Count("Data type mismatch"), c.warnings);
        if (c.warnings != 0) {
            char line[96];
            std::snprintf(line, sizeof(line), "Data type mismatch for object %s (index 0x%X) - can 8, cmd 4", c.name,
                          static_cast<unsigned>(c.index));
            EXPECT_TRUE(log.Contains(line)) << line;
        }
        std::int64_t value = 0;
        ASSERT_NE(dictionary.Find(c.index, 0), nullptr);
        ASSERT_EQ(dictionary.Find(c.index, 0)->ReadValue(value), STATUS_SUCCESS);
        EXPECT_EQ(value, c.count);
        const auto last = static_cast<std::uint8_t>(c.count);
        ASSERT_NE(dictionary.Find(c.index, 1), nullptr);
        ASSERT_NE(dictionary.Find(c.index, last), nullptr);
        EXPECT_EQ(dictionary.Find(c.index, last + 1), nullptr);
        EXPECT_EQ(dictionary.Find(c.index, 1)->m_name, std::string(c.name) + " 0");
        EXPECT_EQ(dictionary.Find(c.index, last)->m_name, std::string(c.name) + " " + std::to_string(c.count - 1));
        ASSERT_EQ(dictionary.Find(c.index, last)->ReadValue(value), STATUS_SUCCESS);
        EXPECT_EQ(value, c.last_value);
    }
}

}  // namespace
