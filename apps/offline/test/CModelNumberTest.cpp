#include "BuildModelStringList.h"
#include "CModelNumber.h"
#include "EdsTestHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace
{
using EdsTest::ErrorText;

std::string DecodeError(const std::string& model)
{
    return ErrorText<std::runtime_error>([&] { CModelNumber decoded(model); });
}

TEST(ModelStringList, TwelveDistinctStringsInTheirFixedOrder)
{
    const auto list = BuildModelStringList();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), 12u);
    for (const auto& model : list) {
        SCOPED_TRACE(model);
        EXPECT_EQ(model.size(), 25u);
        EXPECT_EQ(model.rfind("VRX7T-", 0), 0u);
    }
    EXPECT_EQ(list[0], "VRX7T-OPE-2V03S-A100-0000");
    EXPECT_EQ(list[1], "VRX7T-OPE-2V03S-A100-A000");
    EXPECT_EQ(list[2], "VRX7T-OPE-2V06S-A100-0000");
    EXPECT_EQ(list[4], "VRX7T-OPE-2V12S-A100-0000");
    EXPECT_EQ(list[6], "VRX7T-OPE-4V03S-A100-0000");
    EXPECT_EQ(list[11], "VRX7T-OPE-4V12S-A100-A000");
    EXPECT_EQ(BuildModelStringList(), list);
}

TEST(ModelStringList, EveryStringDecodesAsSingleAxisOrvaneOnEtherCat)
{
    for (const auto& model : BuildModelStringList()) {
        SCOPED_TRACE(model);
        const CModelNumber decoded(model);
        EXPECT_TRUE(decoded.m_is_orvane);
        EXPECT_FALSE(decoded.m_is_standard || decoded.m_is_slice || decoded.m_is_central_supply);
        EXPECT_EQ(decoded.m_fieldbus, 'E');
        EXPECT_EQ(decoded.m_safety, 1);
        EXPECT_EQ(decoded.m_axis_count, 1);
        EXPECT_EQ(decoded.m_model_number, model);
        EXPECT_EQ(decoded.ModelString(), model);
        EXPECT_EQ(decoded.m_short_model_number, "VRX7T-O-E-A");
        EXPECT_EQ(decoded.m_power_code, model.substr(10, 5));
        EXPECT_EQ(decoded.m_option_bundle, "00");
        EXPECT_EQ(decoded.m_option_configuration, 0);
        EXPECT_EQ(decoded.m_power, 0);
    }
    const CModelNumber first(BuildModelStringList()[0]);
    EXPECT_EQ(first.m_current, 3);
    EXPECT_EQ(first.m_voltage, 1);
    const CModelNumber last(BuildModelStringList()[11]);
    EXPECT_EQ(last.m_current, 12);
    EXPECT_EQ(last.m_voltage, 2);
}

TEST(ModelNumber, EmptyRecordHasEveryFieldCleared)
{
    const CModelNumber empty;
    EXPECT_EQ(empty.m_fieldbus, 0);
    EXPECT_EQ(empty.m_safety, 0);
    EXPECT_FALSE(empty.m_is_standard || empty.m_is_orvane || empty.m_is_slice ||
                 empty.m_is_central_supply);
    EXPECT_EQ(empty.m_axis_count, 0);
    EXPECT_EQ(empty.m_current, 0);
    EXPECT_EQ(empty.m_power, 0);
    EXPECT_EQ(empty.m_voltage, 0);
    EXPECT_EQ(empty.m_option_configuration, 0);
    EXPECT_TRUE(empty.m_model_number.empty() && empty.m_short_model_number.empty() &&
                empty.m_power_code.empty() && empty.m_option_bundle.empty());
}

TEST(ModelNumber, WrongShapeIsInvalid)
{
    for (const std::string model : {
             "",
             "VRX7T-OPE-2V03S-A100",            // four fields
             "VRX7T-OPE-2V03S-A100-0000-0000",  // six fields
             "-VRX7T-OPE-2V03S-A100-0000",      // leading "-"
             "VRX7T--OPE-2V03S-A100",           // empty field
             "VRX7TX-OPE-2V03S-A100-0000",      // family one too long
             "VRX7T-OP-2V03S-A100-0000",        // type one too short
             "VRX7T-OPE-2V03-A100-0000",        // power one too short
             "VRX7T-OPE-2V03S-A1000-0000",      // options one too long
             "VRX7T-OPE-2V03S-A100-000",        // tail one too short
         }) {
        SCOPED_TRACE(model);
        EXPECT_EQ(DecodeError(model), "Invalid model number");
    }
}

TEST(ModelNumber, TrailingDashIsIgnoredButKept)
{
    const CModelNumber decoded("VRX7T-OPE-2V03S-A100-0000-");
    EXPECT_TRUE(decoded.m_is_orvane);
    EXPECT_EQ(decoded.m_model_number, "VRX7T-OPE-2V03S-A100-0000-");
}

TEST(ModelNumber, EveryRefusalHasItsMessage)
{
    struct Case
    {
        const char* model;
        const char* message; // the model string is appended unless it ends in "'"
        bool append_model = true;
    };
    const Case cases[] = {
        {"VRX7X-OPE-2V03S-A100-0000", "Unsupported product family 'VRX7X' in model string "},
        {"vrx7t-OPE-2V03S-A100-0000", "Unsupported product family 'vrx7t' in model string "},
        {"VRX7T-QPE-2V03S-A100-0000", "Unsupported format characters 'Q' in model string "},
        {"VRX7T-LXS-2V03S-A100-0000", "Unsupported format characters 'L' in model string "},
        {"VRX7T-SPQ-2V03S-A100-0000", "Unsupported fieldbus character 'Q' in model string "},
        {"VRX7T-OPN-2V03S-A100-0000", "Unsupported Orvane fieldbus 'N' in model string "},
        {"VRX7T-LDE-2V03S-A100-0000",
         "Slice drives only supports Halvestrom system bus (EtherCAT) in the model string "},
        {"VRX7T-LCS-4V10Z-A000-0000",
         "The central power supply only supports EtherCAT in the model string "},
        {"VRX7T-SPE-2V07S-A100-0000", "Unsupported amperage '07' from model string: "},
        {"VRX7T-LCE-4V03Z-A000-0000", "Unsupported power '03' from model string: "},
        {"VRX7T-OPE-2V24S-A100-0000", "Unsupported amperage for Orvane from model string: "},
        {"VRX7T-SPE-XV03S-A100-0000", "Unsupported voltage 'X' from model string: "},
        {"VRX7T-OPE-DV03S-A100-0000", "Unsupported voltage for Orvane from model string: "},
        {"VRX7T-LCE-2V10Z-A000-0000",
         "The central power supply only supports high-voltage input in the model string "},
        {"VRX7T-LDS-DV03S-A100-0000",
         "A proto slice drive can not support DC bus in the model string "},
        {"VRX7T-SPE-DV03S-A100-0000",
         "A standard drive can not support DC bus in the model string "},
        {"VRX7T-SPE-2V03X-A100-0000", "Unsupported axis count 'X' from model string: "},
        {"VRX7T-OPE-2V03D-A100-0000",
         "Unsupported axis count for Orvane drive from model string: "},
        {"VRX7T-LCE-4V10S-A000-0000",
         "The central power_supply only supports zero axis in the model string "},
        {"VRX7T-SPE-2V03Z-A100-0000", "A drive does not support zero axes in the model string "},
        {"VRX7T-SPE-2V03S-AX00-0000", "Unsupported safety value 'X' from model string: "},
        {"VRX7T-OPE-2V03S-A000-0000", "Orvane only supports FS1 from model string: "},
        {"VRX7T-LCE-4V10Z-A100-0000",
         "The central power_supply only supports the no safety option the model string "},
        {"VRX7T-SPE-2V03S-A000-0000",
         "Any drive can not support the no safety option the model string "},
        {"VRX7T-SPE-2V03S-A20I-0000", "SMM safety model does not support '0I' option bundle",
         false},
        {"VRX7T-SPE-2V03S-A1XX-0000", "Unsupported option bundle 'XX' from model string: "},
        {"VRX7T-OPE-2V03S-A1F0-0000",
         "Orvane only supports the '00' option bundle from model string: "},
        {"VRX7T-LCE-4V10Z-A0F0-0000",
         "A central power supply only supports the '00' option bundle from model string: "},
        {"VRX7T-LDS-2V03S-A20I-0000",
         "A slice drive only supports the '00' and 'F0' option bundles from model string: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const std::string expected = std::string(c.message) + (c.append_model ? c.model : "");
        EXPECT_EQ(DecodeError(c.model), expected);
    }
}

TEST(ModelNumber, DriveTypesAndShortModelNumbers)
{
    const CModelNumber standard("VRX7T-S#C-2V06D-A2F0-0000");
    EXPECT_TRUE(standard.m_is_standard);
    EXPECT_EQ(standard.m_short_model_number, "VRX7T-S-C-A");
    EXPECT_EQ(standard.m_axis_count, 2);
    EXPECT_EQ(standard.m_current, 6);

    const CModelNumber slice("VRX7T-LDS-0V00S-B3F0-0000");
    EXPECT_TRUE(slice.m_is_slice);
    EXPECT_EQ(slice.m_short_model_number, "VRX7T-L-D-S-B");
    EXPECT_EQ(slice.m_current, 0);
    EXPECT_EQ(slice.m_voltage, 0);
    EXPECT_EQ(slice.m_option_configuration, 0);

    const CModelNumber supply("VRX7T-LCE-4V20Z-A000-0000");
    EXPECT_TRUE(supply.m_is_central_supply);
    EXPECT_EQ(supply.m_short_model_number, "VRX7T-L-C-E-A");
    EXPECT_EQ(supply.m_current, 0);
    EXPECT_EQ(supply.m_power, 20);
    EXPECT_EQ(supply.m_axis_count, 0);
    EXPECT_EQ(supply.m_safety, 0);
    EXPECT_EQ(supply.m_power_code, "4V20Z");
}

TEST(ModelNumber, StandardDriveOptionConfiguration)
{
    struct Case
    {
        const char* power;
        char safety;
        const char* bundle;
        int configuration;
    };
    const Case cases[] = {
        {"2V03S", '1', "00", 0}, {"2V03S", '2', "00", 4}, {"4V24S", '3', "00", 4},
        {"4V24S", '1', "00", 6}, {"2V03D", '3', "00", 2}, {"2V03S", '1', "F0", 1},
        {"2V03S", '2', "F0", 5}, {"4V24S", '1', "F0", 7}, {"4V24D", '2', "F0", 3},
        {"4V24S", '1', "0I", 4}, {"2V03S", '4', "0I", 2}, {"2V03D", '1', "0I", 2},
        {"2V03S", '2', "FI", 5}, {"4V24S", '1', "FI", 5}, {"2V03S", '1', "FI", 3},
        {"2V03D", '3', "FI", 3},
    };
    for (const auto& c : cases) {
        const std::string model =
            std::string("VRX7T-SPE-") + c.power + "-A" + c.safety + c.bundle + "-0000";
        SCOPED_TRACE(model);
        EXPECT_EQ(CModelNumber(model).m_option_configuration, c.configuration);
    }
}

TEST(ModelNumber, DecodeModelStringGivesTheRecord)
{
    const CModelNumber decoded = DecodeModelString("VRX7T-SPP-4V40S-A400-0000");
    EXPECT_TRUE(decoded.m_is_standard);
    EXPECT_EQ(decoded.m_fieldbus, 'P');
    EXPECT_EQ(decoded.m_current, 40);
    EXPECT_EQ(decoded.m_safety, 4);
    EXPECT_EQ(DecodeError("VRX7T-OPE-2V03S-A100"), "Invalid model number");
}
} // namespace
