// The safety enumeration data types: keys, titles, value counts, the exact
// texts that differ only in small ways, the module-identifier lists, and an
// entry attached to a keyword as its enumeration texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CReadWriteCommand.h"
#include "Safety/SafetyEnumDataTypes.h"

using namespace Safety;
using namespace Safety::SafetyModuleIdentifiers;

namespace {

const SafetyEnumDataType& Entry(std::uint8_t key)
{
    const SafetyEnumDataType* entry = FindSafetyEnumDataType(key);
    if (entry == nullptr) {
        throw std::runtime_error("no entry for key " + std::to_string(key));
    }
    return *entry;
}

}  // namespace

TEST(SafetyEnumDataTypesTest, KeysTitlesValueCountsAndModules)
{
    const std::vector<std::uint32_t> all{M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12};
    const std::vector<std::uint32_t> setA{M7, M8, M9};
    const std::vector<std::uint32_t> setB{M10, M11, M12};
    const std::vector<std::uint32_t> setsAB{M7, M8, M9, M10, M11, M12};
    struct Case
    {
        std::uint8_t key;
        const char* title;
        std::size_t values;
        std::vector<std::uint32_t> modules;
    };
    const Case cases[] = {
        {1, "DT0800EN08", 2, all},    {2, "DT0807EN08", 3, all},     {3, "DT0824EN08", 1, all},
        {4, "DT0801EN08", 19, {M1, M5}}, {5, "DT0801EN08", 11, {M2, M4}}, {6, "DT0801EN08", 71, {M8}},
        {7, "DT0801EN08", 37, {M7}},  {8, "DT0801EN08", 73, {M11}},  {9, "DT0801EN08", 38, {M10}},
        {10, "DT0802EN08", 5, all},   {11, "DT0803EN08", 7, all},    {12, "DT0806EN08", 9, all},
        {13, "DT0808EN08", 4, setA},  {14, "DT0808EN08", 3, setB},   {15, "DT0809EN08", 2, setA},
        {16, "DT0809EN08", 9, setB},  {18, "DT0810EN08", 3, setA},   {19, "DT0811EN08", 2, setsAB},
        {20, "DT0812EN08", 3, setsAB}, {21, "DT0813EN08", 2, all},   {22, "DT0814EN08", 2, all},
        {23, "DT0822EN08", 1, all},   {24, "DT0815EN08", 2, all},    {25, "DT0817EN08", 2, all},
        {26, "DT0818EN08", 2, setsAB}, {27, "DT0819EN08", 7, setsAB}, {28, "DT0820EN08", 8, setsAB},
        {29, "DT0821EN08", 8, setsAB}, {30, "DT0823EN08", 2, all},
    };
    ASSERT_EQ(SafetyEnumDataTypes.size(), std::size(cases));
    auto it = SafetyEnumDataTypes.begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(it->first, c.key);  // ascending key order
        ++it;
        const SafetyEnumDataType& entry = Entry(c.key);
        EXPECT_EQ(entry.title, c.title);
        EXPECT_EQ(entry.values.size(), c.values);
        EXPECT_EQ(entry.moduleIdentifiers, c.modules);
    }
    for (const std::uint8_t absent : {0, 17, 31, 255}) {
        EXPECT_EQ(FindSafetyEnumDataType(absent), nullptr) << static_cast<int>(absent);
    }
    // Bit 21 marks exactly M3, M6, M9 and M12.
    for (const std::uint32_t id : all) {
        const bool renamed = id == M3 || id == M6 || id == M9 || id == M12;
        EXPECT_EQ((id & RENAME_BIT) != 0, renamed) << std::hex << id;
    }
}

TEST(SafetyEnumDataTypesTest, ExactTexts)
{
    struct Case
    {
        std::uint8_t key;
        std::int16_t value;
        const char* text;
    };
    const Case cases[] = {
        {4, 61, "SBC Active -- Axis 1"},
        {6, 64, "SBA State -- Axis 2"},
        {10, 0, "Not Used"},
        {11, 0, "Not used"},
        {11, 6, "Safe dual input 2 (SIN3/SIN4)"},
        {8, 13, "SOS Active - Axis 1"},
        {9, 13, "SOS Active - Axis 1 - Instance 1"},
        {9, 73, "SOS Active - Axis 1 - Instance 2"},
        {8, 74, "SOS Active - Axis 2 - Instance 2"},
        {16, 8, "EDM35"},
        {18, 2, "EQI 1331"},
        {23, 1, "Ready for Activation"},
        {24, 2, "Always Active"},
        {29, 4, "Arcminute per second square"},
        {30, 1, "Manual Restart"},
        // Values an entry lacks.
        {23, 0, EnumDescription::NOT_FOUND},
        {5, 2, EnumDescription::NOT_FOUND},
        {7, 73, EnumDescription::NOT_FOUND},
        {19, 0, EnumDescription::NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.value));
        EXPECT_STREQ(GetEnumDescription(Entry(c.key), c.value), c.text);
    }
}

TEST(SafetyEnumDataTypesTest, WidestVariantIteratesInValueOrder)
{
    const SafetyEnumDataType& entry = Entry(8);
    std::vector<std::int16_t> keys;
    for (const auto& [value, text] : entry.values) {
        keys.push_back(value);
    }
    ASSERT_EQ(keys.size(), 73U);
    EXPECT_EQ(entry.values.begin()->second, "Off");
    EXPECT_EQ(entry.values.rbegin()->second, "On");
    EXPECT_EQ(keys.back(), 255);
    // 65, 66 and 68 are never used; 71 to 74 follow 70 and precede 255.
    const std::vector<std::int16_t> last11(keys.end() - 11, keys.end());
    EXPECT_EQ(last11, (std::vector<std::int16_t>{62, 63, 64, 67, 69, 70, 71, 72, 73, 74, 255}));
}

TEST(SafetyEnumDataTypesTest, EntryAttachesToAKeywordAsItsEnumerationTexts)
{
    std::uint8_t source = 7;
    std::unique_ptr<CReadWriteCommand<std::uint8_t>> command(MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        100, "TEST.SOURCE", std::uint8_t{0}, 0, 0, 0, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&source),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&source),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 10)));
    command->SetEnumDescriptions(FindSafetyEnumDataType(10));
    EXPECT_NE(command->GetFlags() & ATT_ENUM, 0U);

    CCommandRequest read;
    read.operation = CmdOperation::Read;
    EXPECT_EQ(command->Execute(read), 0);
    EXPECT_EQ(command->GetEnumText(), "description not found");
    source = 3;
    EXPECT_EQ(command->Execute(read), 0);
    EXPECT_EQ(command->GetEnumText(), "Safe input 3 (SIN3)");
}
