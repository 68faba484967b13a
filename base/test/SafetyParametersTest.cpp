// Safety parameter sets: wire forms of the entry types, the add and lookup
// rules, and the drive's own set with its windows into the encoder records.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "AssertException.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CSimulatedPtPlusParameters.h"
#include "Safety/CSimulatedSmmParameters.h"

namespace {

using Safety::CDriveParameters;
using Safety::CParameterEntry;
using Safety::CParameters;

std::vector<std::uint8_t> Wire(const CParameters& set, std::uint16_t id)
{
    CParameterEntry* entry = nullptr;
    EXPECT_EQ(set.GetEntry(id, entry), 0);
    if (entry == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> bytes(entry->GetSize());
    entry->Serialize(bytes.data());
    return bytes;
}

TEST(SafetyParametersTest, EntriesWriteAndReadTheirWireForm)
{
    std::uint32_t u32 = 258;
    std::int32_t s32 = -2;
    std::uint16_t u16 = 0x1234;
    bool flag = false;
    char text[5] = {'a', 'b', 0, 0, 0};
    CParameters set;
    set.AddU32(1, &u32, false);
    set.AddS32(2, &s32, false);
    set.AddU16(3, &u16, false);
    set.AddBool(4, &flag, false);
    set.AddText(5, text, 5, true);

    EXPECT_EQ(Wire(set, 1), (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x02}));
    EXPECT_EQ(Wire(set, 2), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(Wire(set, 3), (std::vector<std::uint8_t>{0x12, 0x34}));
    EXPECT_EQ(Wire(set, 5), (std::vector<std::uint8_t>{'a', 'b', 0, 0, 0}));

    CParameterEntry* entry = nullptr;
    ASSERT_EQ(set.GetEntry(4, entry), 0);
    // A bool entry is writable whatever the add said.
    EXPECT_TRUE(entry->IsWritable());
    const std::uint8_t five = 0x05;
    entry->Deserialize(&five);
    EXPECT_TRUE(flag);
    EXPECT_EQ(Wire(set, 4), (std::vector<std::uint8_t>{0x01}));

    ASSERT_EQ(set.GetEntry(2, entry), 0);
    const std::uint8_t minus_three[] = {0xFF, 0xFF, 0xFF, 0xFD};
    entry->Deserialize(minus_three);
    EXPECT_EQ(s32, -3);
}

TEST(SafetyParametersTest, LookupAndAddRules)
{
    std::uint8_t first = 1;
    std::uint8_t second = 2;
    CParameters set;
    set.AddU8(7, &first, false);
    set.AddU8(7, &second, true);
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(Wire(set, 7), (std::vector<std::uint8_t>{1}));

    CParameterEntry* entry = reinterpret_cast<CParameterEntry*>(&first);
    EXPECT_EQ(set.GetEntry(8, entry), 2);
    EXPECT_EQ(entry, nullptr);
    EXPECT_FALSE(set.Contains(8));

    // Axis parameters are built from group, instance and number, always writable.
    std::uint16_t axis_value = 0;
    set.AddAxisParameter(2, 3, 110, &axis_value);
    ASSERT_EQ(set.GetEntry(0x236E, entry), 0);
    EXPECT_TRUE(entry->IsWritable());

    try {
        set.AddU32(9, nullptr, false);
        FAIL() << "a null variable must assert";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/Safety/CParameterData");
        EXPECT_EQ(e.GetLine(), 52);
    }
}

class DriveParametersTest : public ::testing::Test
{
protected:
    DriveParametersTest()
    {
        for (std::size_t i = 0; i < m_axis_1.data.size(); ++i) {
            m_axis_1.data[i] = static_cast<std::uint8_t>(i);
        }
        m_axis_1.state = EncoderSafetyInfo::STATE_COMPLETE;
        m_axis_1.identity.fill(0x5A);
    }

    EncoderSafetyInfo m_axis_1;
    CDriveParameters m_parameters{2, {{1, &m_axis_1}}};
};

TEST_F(DriveParametersTest, HoldsTheDriveIdentity)
{
    EXPECT_EQ(Wire(m_parameters, 1), (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(Wire(m_parameters, 2), (std::vector<std::uint8_t>{0, 0, 0, 0x11}));
    EXPECT_EQ(Wire(m_parameters, 3), (std::vector<std::uint8_t>{1, 0}));
    EXPECT_FALSE(m_parameters.Contains(10));
    CDriveParameters one_axis(1, {});
    EXPECT_EQ(Wire(one_axis, 2), (std::vector<std::uint8_t>{0, 0, 0, 0x10}));

    m_parameters.SetSerialNumber("0123456789012345678901");
    const std::vector<std::uint8_t> serial = Wire(m_parameters, 8);
    ASSERT_EQ(serial.size(), 20u);
    EXPECT_EQ(serial.back(), '9');
}

TEST_F(DriveParametersTest, PrepareReadOpensTheEncoderRecords)
{
    std::uint16_t id = 0x1203;
    EXPECT_EQ(m_parameters.PrepareRead(id), 0);
    EXPECT_EQ(id, 0x1000);
    std::vector<std::uint8_t> expected;
    for (std::uint8_t i = 32; i < 48; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(Wire(m_parameters, 0x1000), expected);

    // Axis 2 has no record; axis 1's memory is not available.
    id = 0x2000;
    EXPECT_EQ(m_parameters.PrepareRead(id), 2);
    m_axis_1.state = EncoderSafetyInfo::STATE_FILLING;
    id = 0x1F00;
    EXPECT_EQ(m_parameters.PrepareRead(id), 2);
    EXPECT_EQ(id, 0x1F00);

    // The identity record shows only while its valid byte is set.
    id = 0x10A;
    EXPECT_EQ(m_parameters.PrepareRead(id), 0);
    EXPECT_EQ(Wire(m_parameters, 0x10A), std::vector<std::uint8_t>(43, 0));
    m_axis_1.identity_valid = 1;
    EXPECT_EQ(m_parameters.PrepareRead(id), 0);
    EXPECT_EQ(Wire(m_parameters, 0x10A), std::vector<std::uint8_t>(43, 0x5A));
    id = 0x20A;
    EXPECT_EQ(m_parameters.PrepareRead(id), 2);

    // Other ids pass as they are.
    id = 9;
    EXPECT_EQ(m_parameters.PrepareRead(id), 0);
    id = 10;
    EXPECT_EQ(m_parameters.PrepareRead(id), 2);
}

TEST(EncoderSafetyInfoTest, ReadBlockChecksStateDestinationAndRange)
{
    EncoderSafetyInfo info;
    std::uint8_t out[16] = {};
    EXPECT_EQ(info.ReadBlock(out, 0, 16), 52);
    info.state = EncoderSafetyInfo::STATE_COMPLETE;
    EXPECT_EQ(info.ReadBlock(nullptr, 0, 16), 3);
    EXPECT_EQ(info.ReadBlock(out, 241, 16), 34);
    EXPECT_EQ(info.ReadBlock(out, 240, 16), 0);
}

// The default sets of the simulated modules: sizes and the defaults of ours.
TEST(SimulatedModuleParametersTest, DefaultSets)
{
    CSimulatedSmmParameters smm;
    EXPECT_GT(smm.Count(), 590u);
    EXPECT_LT(smm.Count(), 620u);
    EXPECT_EQ(Wire(smm, 5), (std::vector<std::uint8_t>{0, 0, 0, 0, 38}));
    EXPECT_EQ(Wire(smm, 0x11B8), (std::vector<std::uint8_t>{1}));  // SS1 instance 1 of axis 1 is on
    EXPECT_EQ(Wire(smm, 0x12B8), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(Wire(smm, 0x2045), (std::vector<std::uint8_t>{0, 0, 0x01, 0x68}));  // 360
    EXPECT_EQ(Wire(smm, 0x20E4), (std::vector<std::uint8_t>{0, 100}));
    EXPECT_EQ(Wire(smm, 13), Wire(smm, 14));

    // The validation log: 18 records, newest first, then empty ones.
    const std::vector<std::uint8_t> newest = Wire(smm, 0x0011);
    ASSERT_EQ(newest.size(), 48u);
    EXPECT_EQ(std::string(newest.begin(), newest.begin() + 8), "vrxuser1");
    EXPECT_EQ((newest[40] << 8) | newest[41], 2018);
    const std::vector<std::uint8_t> full = Wire(smm, 0x0211);
    EXPECT_NE(full[7], 0);
    EXPECT_NE(full[39], 0);
    const std::vector<std::uint8_t> oldest = Wire(smm, 0x0112);
    EXPECT_EQ((oldest[40] << 8) | oldest[41], 2017);
    EXPECT_EQ(oldest[42], 11);
    EXPECT_EQ(Wire(smm, 0x0212), std::vector<std::uint8_t>(48, 0));

    CSimulatedPtPlusParameters ptplus;
    EXPECT_EQ(Wire(ptplus, 5), (std::vector<std::uint8_t>{0, 0, 0, 0, 170}));
    EXPECT_EQ(Wire(ptplus, 0x20E7), (std::vector<std::uint8_t>{0, 2}));
    EXPECT_EQ(Wire(ptplus, 19), (std::vector<std::uint8_t>{'R', '2', '.', '0', 0, 0, 0, 0}));
    EXPECT_FALSE(ptplus.Contains(7));
}

}  // namespace
