// In process: the communication area of the dictionary (identity, store
// and restore, CoE console, error settings) on described drives, read and
// written directly on the dictionary objects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "BuildModelStringList.h"
#include "CCanOpenStack.h"
#include "CCommunicationProfile.h"
#include "CControlFactoryParams.h"
#include "CDriveCore.h"
#include "CObjectDictionary.h"
#include "CSystemInfo.h"
#include "DescribedTelnetDrive.h"
#include "TelnetClient.h"

namespace {

class CommunicationProfileTest : public ::testing::Test, public DescribedTelnetDrive
{
protected:
    void TearDown() override
    {
        if (m_drive) {
            StopDescribed();
        }
    }
    CCanOpenStack& Stack() { return dynamic_cast<EtherCat::CEtherCat&>(*m_drive->Core().GetFieldbus()).GetStack(); }
    CanOpen::CObject* Find(std::uint16_t index, std::uint8_t sub_index)
    {
        return Stack().GetObjectDictionary().Find(index, sub_index);
    }
    std::string Read(std::uint16_t index, std::uint8_t sub_index)
    {
        const CanOpen::CObject* object = Find(index, sub_index);
        if (object == nullptr) {
            return "Error: [0002] Data Not Found";
        }
        std::int64_t value = 0;
        const EStatus status = object->ReadValue(value);
        return status == STATUS_SUCCESS ? std::to_string(value) : "status " + std::to_string(status);
    }
    EStatus Write(std::uint16_t index, std::uint8_t sub_index, std::int64_t value)
    {
        CanOpen::CObject* object = Find(index, sub_index);
        return object == nullptr ? EStatus{2} : object->WriteValue(value);
    }
    static std::string Model() { return BuildModelStringList().front(); }
};

TEST_F(CommunicationProfileTest, IdentityOfTheModelListDrive)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    struct Case
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* value;
    };
    for (const Case c : {Case{0x1000, 0, "131474"}, Case{0x1018, 1, "1448237111"}, Case{0x1018, 2, "34668800"},
                         Case{0x1018, 3, "201457665"}, Case{0x1018, 4, "0"}, Case{0x1010, 1, "1"},
                         Case{0x1011, 1, "1"}, Case{0x1018, 0, "4"}, Case{0x10F1, 1, "1"}, Case{0x10F1, 2, "9"},
                         Case{0x0800, 0, "Error: [0002] Data Not Found"}}) {
        EXPECT_EQ(Read(c.index, c.sub_index), c.value) << std::hex << c.index << " " << int{c.sub_index};
    }
    auto& profile = Stack().GetCommunicationProfile();
    EXPECT_STREQ(profile.GetDeviceName(), Model().substr(0, 39).c_str());
    EXPECT_EQ(Write(0x10F1, 2, 65533), 4);
    EXPECT_EQ(Write(0x10F1, 2, 65532), 0);
    EXPECT_EQ(profile.GetMaxSyncError(), 65532);
}

TEST_F(CommunicationProfileTest, StoreRunsTheSaveKeywordOnlyWithItsSignature)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    ASSERT_EQ(Ask("DRV.NAME StoredName"), "");
    EXPECT_EQ(Write(0x1010, 1, 0x73617665), 52);
    EXPECT_EQ(Write(0x1011, 1, 0x6C6F6164), 52);
    EXPECT_EQ(Write(0x1010, 1, 0x65766173), 0);
    // The saved name survives a restore of the defaults and a reload.
    ASSERT_EQ(Ask("DRV.NAME OtherName"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    EXPECT_EQ(Ask("DRV.NAME"), "StoredName");
}

TEST_F(CommunicationProfileTest, ConsoleRunsALineWrittenByteByByte)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    const std::string expected = Ask("DRV.NAME");
    EXPECT_EQ(Read(0x1026, 2), "0");
    for (const char c : std::string("DRV.NAME\r\n")) {
        EXPECT_EQ(Write(0x1026, 1, static_cast<std::uint8_t>(c)), 0);
    }
    EXPECT_EQ(Read(0x1026, 1), std::to_string('\n'));
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reply.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const std::int64_t byte = std::stoll(Read(0x1026, 2));
        if (byte == 0) {
            std::this_thread::yield();
            continue;
        }
        reply += static_cast<char>(byte);
    }
    EXPECT_NE(reply.find(expected), std::string::npos) << reply;
}

TEST_F(CommunicationProfileTest, DeviceTypeOfADriveWithASafetyModule)
{
    StartDescribed(Model().c_str(), [](CDriveCore& core) { core.GetHwInterface().m_safety_option_word = 1; });
    EXPECT_EQ(Read(0x1000, 0), std::to_string(0x000A0192));
}

TEST(CommunicationProfileSerial, DigitsOfTheSerialText)
{
    using CanOpen::CCommunicationProfile;
    EXPECT_EQ(CCommunicationProfile::SerialNumberFromText("0-0000-00000"), 0U);
    EXPECT_EQ(CCommunicationProfile::SerialNumberFromText("1-2345-67890"), 1234567890U);
    EXPECT_EQ(CCommunicationProfile::SerialNumberFromText("9-9999-99999"), 0U);
    EXPECT_EQ(CCommunicationProfile::SerialNumberFromText(""), 0U);
}

}  // namespace
