// A number in a command buffer's text for a keyword of thousandths: the
// thousandths as written, the fraction past them cut, whatever the double
// the text parses to holds.
#include <gtest/gtest.h>

#include <cstdint>

#include "CmdHndlDataTypes.h"
#include "EStatus.h"
#include "TypeConversions.h"

namespace {

TEST(TaskTextValuesTest, ThousandthsAreTakenAsWritten)
{
    const struct
    {
        const char* text;
        std::int64_t thousandths;
    } cases[] = {
        {"1.005", 1005}, {"-1.005", -1005}, {"4.35", 4350},     {"8356.995", 8356995},
        {"1.0005", 1000}, {"-1.0009", -1000}, {"0.0001", 0},    {"12", 12000},
    };
    for (const auto& [text, thousandths] : cases) {
        SCOPED_TRACE(text);
        for (const std::uint8_t type : {DataType::S32, DataType::S64}) {
            std::uint64_t result = 0;
            ASSERT_EQ(NvParameters::ConvertTextByTypes(text, FieldbusDataType::Real, type, result), STATUS_SUCCESS);
            EXPECT_EQ(static_cast<std::int64_t>(result), thousandths);
        }
    }
}

}  // namespace
