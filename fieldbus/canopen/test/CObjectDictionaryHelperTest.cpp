#include "CObjectDictionaryHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "AssertException.h"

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

}  // namespace
