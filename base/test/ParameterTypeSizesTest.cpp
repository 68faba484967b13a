// The element sizes of the parameter-file type codes as the NV files and the
// hardware descriptions read them: one table, with the NV files refusing MAC
// addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CEdsParamsBase.h"
#include "ParameterFileTypes.h"
#include "TypeConversions.h"

namespace {

TEST(ParameterTypeSizesTest, NvFilesAndHardwareDescriptionsShareOneTable)
{
    struct Case
    {
        std::uint8_t type;
        std::uint8_t nv_size;
        std::uint16_t description_size;
    };
    const Case cases[] = {
        {ParamType::MacAddress, 0, 6}, {ParamType::S8, 1, 1},      {ParamType::S16, 2, 2},
        {ParamType::S32, 4, 4},        {ParamType::S64, 8, 8},     {ParamType::U8, 1, 1},
        {ParamType::U16, 2, 2},        {ParamType::U32, 4, 4},     {ParamType::U64, 8, 8},
        {ParamType::FixShift, 6, 6},   {ParamType::Float, 4, 4},   {ParamType::Double, 8, 8},
        {ParamType::Last + 1, 0, 0},   {255, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        EXPECT_EQ(NvParameters::SizeOfType(c.type), c.nv_size);
        EXPECT_EQ(CEdsParamsBase::ElementSize(c.type), c.description_size);
    }
    // A stored text is read a character at a time.
    EXPECT_EQ(NvParameters::SizeOfType(ParamType::String), 1U);
}

}  // namespace
