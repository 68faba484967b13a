// In process: the enumeration data types of a started drive follow its
// safety module: none on the model-list drive, the full set with 0x0801
// chosen by the fitted card on a drive with the safe motion monitor.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "BuildModelStringList.h"
#include "CCanOpenStack.h"
#include "CCommunicationProfile.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "DescribedDictionaryTest.h"
#include "DescribedTelnetDrive.h"
#include "Safety/SafetyEnumDataTypes.h"

namespace {

constexpr const char* kCommunicationProfileEnumsFs3Model = "VRX7T-SPE-2V06S-A300-0000";

class CommunicationProfileEnumsProgramTest : public DescribedDictionaryTest
{
protected:
    // The number of enumeration indices (0x0800-0x0924) in the dictionary.
    std::size_t EnumerationIndices()
    {
        std::size_t count = 0;
        for (const auto& entry : Stack().GetObjectDictionary().GetTable()) {
            count += entry.first >= 0x0800 && entry.first <= 0x0924 ? 1U : 0U;
        }
        return count;
    }
};

TEST_F(CommunicationProfileEnumsProgramTest, ModelListDriveHasNone)
{
    StartDescribed(BuildModelStringList().front().c_str());
    EXPECT_EQ(Stack().GetSafetyOptionWord() & 1U, 0U);
    EXPECT_EQ(EnumerationIndices(), 0U);
    EXPECT_EQ(Stack().GetCommunicationProfile().GetSafetyTypeSet(), 0);
}

TEST_F(CommunicationProfileEnumsProgramTest, SafeMotionMonitorDriveHasAllWithItsVariant)
{
    StartDescribed(kCommunicationProfileEnumsFs3Model);
    ASSERT_EQ(Stack().GetSafetyOptionWord() & 1U, 1U);
    ASSERT_EQ(Stack().GetSafetyCardType(), 3);
    const auto& profile = Stack().GetCommunicationProfile();
    // One axis, card type 3: 7 while the card's firmware version is below
    // 1.2 or unread, else 9.
    const std::uint8_t set = profile.GetSafetyTypeSet();
    EXPECT_TRUE(set == 7 || set == 9) << int{set};
    EXPECT_EQ(profile.GetEnum0801().size(), Safety::SafetyEnumDataTypes.at(set).values.size());
    // 20 fixed 08xx indices with 0x0801, 19 09xx indices.
    EXPECT_EQ(EnumerationIndices(), 40U);
    EXPECT_NE(Stack().GetObjectDictionary().Find(0x0801, static_cast<std::uint8_t>(profile.GetEnum0801().size())),
              nullptr);
}

}  // namespace
