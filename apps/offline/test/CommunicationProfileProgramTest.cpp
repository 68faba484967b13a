// In process: the communication area of the dictionary (identity, store
// and restore, CoE console, error settings) on described drives, read and
// written directly on the dictionary objects.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <thread>
#include <utility>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "../../../fieldbus/ethercat/src/CEtherCatEeprom.h"
#include "BuildModelStringList.h"
#include "CCanOpenStack.h"
#include "CCommunicationProfile.h"
#include "CControlFactoryParams.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CObjectT.h"
#include "CSystemInfo.h"
#include "CmdStatus.h"
#include "DescribedDictionaryTest.h"
#include "DescribedTelnetDrive.h"
#include "Safety/CSafetySystem.h"
#include "TelnetClient.h"

namespace {

class CommunicationProfileTest : public DescribedDictionaryTest
{
protected:
    EStatus Write(std::uint16_t index, std::uint8_t sub_index, std::int64_t value)
    {
        CanOpen::CObject* object = Find(index, sub_index);
        return object == nullptr ? CmdStatus::DataNotFound : object->WriteValue(value);
    }
    void StartKind(std::uint8_t kind)
    {
        StartDescribed(Model().c_str(), [kind](CDriveCore& core) {
            ASSERT_EQ(core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().FindItem("BoardType")->SetFromRecord(
                          ParamType::U8, 1, &kind),
                      STATUS_SUCCESS);
        });
    }
};

constexpr const char* kCommunicationProfileTwoAxisModel = "VRX7T-SPE-2V03D-A100-0000";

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
    EXPECT_EQ(Write(0x1011, 1, 0x64616F6C), 0);
    EXPECT_EQ(Ask("DRV.NAME"), "no-name");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    EXPECT_EQ(Ask("DRV.NAME"), "StoredName");
}

// The drive record's action objects run their keyword's action: a write of
// DRV.NVSAVE's object saves, DRV.RSTVAR's restores the defaults and
// DRV.NVLOAD's loads the saved values back.
TEST_F(CommunicationProfileTest, DriveRecordActionObjectsRunTheirKeywords)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    for (const auto& [sub_index, name] : {std::pair<std::uint8_t, const char*>{4, "DRV.NVSAVE"},
                                          std::pair<std::uint8_t, const char*>{5, "DRV.NVLOAD"},
                                          std::pair<std::uint8_t, const char*>{7, "DRV.RSTVAR"}}) {
        const CanOpen::CObject* object = Find(0x3000, sub_index);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->m_name, name);
    }
    ASSERT_EQ(Ask("DRV.NAME StoredName"), "");
    EXPECT_EQ(Write(0x3000, 4, 0), STATUS_SUCCESS);
    ASSERT_EQ(Ask("DRV.NAME OtherName"), "");
    EXPECT_EQ(Write(0x3000, 7, 0), STATUS_SUCCESS);
    EXPECT_EQ(Ask("DRV.NAME"), "no-name");
    EXPECT_EQ(Write(0x3000, 5, 0), STATUS_SUCCESS);
    EXPECT_EQ(Ask("DRV.NAME"), "StoredName");
}

// The IP record's action object runs IP.RESET: on a drive whose axes are
// disabled it is refused as the keyword refuses it.
TEST_F(CommunicationProfileTest, IpResetObjectRunsTheKeyword)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    const CanOpen::CObject* object = Find(0x3013, 7);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_name, "IP.RESET");
    EXPECT_EQ(Ask("IP.RESET"), "Error: [0052] Access denied.");
    EXPECT_EQ(Write(0x3013, 7, 0), CmdStatus::AccessDenied);
}

// An array action keyword's objects start their element through the
// keyword's element entry as the fieldbus's request: "AXIS1.MT.MOVE"'s
// objects, added as the stack adds them, answer as the element written over
// telnet does (10 in torque mode, 12 on the disabled axis in position mode),
// with the command source turned to the fieldbus (26 while it is the
// service's, as a telnet write answers under the fieldbus's source).
TEST_F(CommunicationProfileTest, ActionArrayObjectsAnswerAsTheKeywordElement)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    CCommand* move = m_drive->Core().GetCommandList().FindCommand("AXIS1.MT.MOVE").Value();
    ASSERT_NE(move, nullptr);
    constexpr std::uint16_t kFreeIndex = 0x5FF0;
    ASSERT_EQ(Find(kFreeIndex, 0), nullptr);
    CObjectDictionaryHelper::AddActionArrayObject(Dictionary(), "AXIS1.MT.MOVE", kFreeIndex, *move, 1);
    struct Case
    {
        const char* mode;
        const char* reply;
        EStatus status;
    };
    for (const Case c : {Case{"0", "Error: [0010] Wrong operation mode for command.", CmdStatus::WrongOperationMode},
                         Case{"2", "Error: [0012] Axis disabled! Enable axis first.", CmdStatus::AxisDisabled}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(Ask("AXIS1.CMDSOURCE 0"), "");
        ASSERT_EQ(Ask(std::string("AXIS1.OPMODE ") + c.mode), "");
        EXPECT_EQ(Ask("AXIS1.MT.MOVE 3"), c.reply);
        // Element 3 is sub-index 4.
        EXPECT_EQ(Write(kFreeIndex, 4, 0), c.mode[0] == '0' ? c.status : CmdStatus::WrongCommandSource);
        ASSERT_EQ(Ask("AXIS1.CMDSOURCE 1"), "");
        EXPECT_EQ(Write(kFreeIndex, 4, 0), c.status);
    }
    EXPECT_EQ(Ask("AXIS1.MT.MOVE 3"), "Error: [0026] Function not available for the active command source.");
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

TEST_F(CommunicationProfileTest, PdoObjectsOfTheModelListDrive)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    struct Case
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        std::string value;
    };
    for (const Case& c :
         {Case{0x1C12, 0, "1"}, Case{0x1C12, 1, "5632"}, Case{0x1C12, 2, "0"}, Case{0x1C13, 1, "6656"},
          Case{0x1600, 0, "2"}, Case{0x1600, 1, "1614807056"}, Case{0x1600, 2, "1618608160"}, Case{0x1600, 3, "0"},
          Case{0x1601, 0, "0"}, Case{0x1A00, 0, "3"}, Case{0x1A00, 3, std::to_string(0x60F40020).c_str()},
          Case{0x1C00, 0, "4"}, Case{0x1C00, 3, "3"}, Case{0x1400, 0, "2"}, Case{0x1400, 1, "2147484161"}, Case{0x1400, 2, "255"},
          Case{0x1401, 1, std::to_string(0x80000301).c_str()}, Case{0x1800, 0, "5"}, Case{0x1800, 1, std::to_string(0x80000181).c_str()},
          Case{0x1803, 1, std::to_string(0x80000481).c_str()}, Case{0x1800, 3, "20"}, Case{0x1B00, 0, "3"},
          Case{0x1B00, 3, std::to_string(0x60F40020).c_str()}, Case{0x1620, 1, std::to_string(0x36010120).c_str()},
          Case{0x1703, 0, "Error: [0002] Data Not Found"}, Case{0x1720, 0, "Error: [0002] Data Not Found"}}) {
        EXPECT_EQ(Read(c.index, c.sub_index), c.value) << std::hex << c.index << " " << int{c.sub_index};
    }
    // Read through the keyword as a master's tool would.
    ASSERT_EQ(Ask("CANOPEN.SDOINDEX 5632"), "");
    ASSERT_EQ(Ask("CANOPEN.SDOSUBINDEX 1"), "");
    EXPECT_EQ(Ask("CANOPEN.SDOVALUE"), "1614807056");
    ASSERT_EQ(Ask("CANOPEN.SDOINDEX 5120"), "");
    EXPECT_EQ(Ask("CANOPEN.SDOVALUE"), "2147484161");
    const auto index_name = [this](std::uint16_t index) {
        const auto* header = dynamic_cast<const CanOpen::CObjectNumElements*>(Find(index, 0));
        return header != nullptr ? header->GetIndexName() : std::string("none");
    };
    EXPECT_EQ(index_name(0x1B00), "TxPDO fixed mapping parameter 0x1b00");
    EXPECT_EQ(index_name(0x1402), "RxPDO communication parameter 3");
    EXPECT_EQ(Find(0x1402, 1)->m_name, "COB-ID used by RxPDO 3");
    EXPECT_EQ(index_name(0x1A03), "TxPDO mapping parameter 4");
}

// The values a master's tool reads through the protocol core's copies, after
// the defaults were loaded and "ECAT INIT" invalidated the CAN PDOs (the
// first receive PDO's COB-ID carries bit 31); narrow array elements stand
// where the core reads them.
TEST_F(CommunicationProfileTest, SdoValuesOfTheModelListDrive)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    struct Case
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* reply;
    };
    const Case cases[] = {
        {0x1000, 0, "131474"},    {0x1018, 1, "1448237111"}, {0x1018, 2, "34668800"},
        {0x1018, 3, "201457665"}, {0x1018, 4, "0"},          {0x1010, 1, "1"},
        {0x1C12, 1, "5632"},      {0x1C13, 1, "6656"},       {0x1600, 0, "2"},
        {0x1600, 1, "1614807056"}, {0x1A00, 0, "3"},         {0x1C00, 3, "3"},
        {0x1200, 1, "1537"},      {0x1400, 1, "2147484161"}, {0x1C00, 1, "1"},
        {0x10F1, 2, "9"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Ask("CANOPEN.SDOINDEX " + std::to_string(c.index)), "");
        ASSERT_EQ(Ask("CANOPEN.SDOSUBINDEX " + std::to_string(c.sub_index)), "");
        EXPECT_EQ(Ask("CANOPEN.SDOVALUE"), c.reply) << std::hex << c.index << " " << int{c.sub_index};
    }
}

// A mapping slot changes only while its count is 0; the entry must name an
// object the core accepts for the direction; assignment entries take only
// the offered PDOs.
TEST_F(CommunicationProfileTest, PdoMappingAndAssignmentWrites)
{
    StartDescribed(Model().c_str());
    const std::int64_t controlword = 0x60400010;
    EXPECT_EQ(Write(0x1600, 1, controlword), CmdStatus::WriteProtected);
    EXPECT_EQ(Read(0x1600, 1), "1614807056");
    ASSERT_EQ(Write(0x1600, 0, 0), CmdStatus::Success);
    EXPECT_EQ(Read(0x1600, 0), "0");
    EXPECT_EQ(Write(0x1600, 2, 0x60B80010), CmdStatus::Success);
    EXPECT_EQ(Read(0x1600, 2), std::to_string(0x60B80010));
    EXPECT_EQ(Write(0x1600, 3, 0x00000008), CmdStatus::Success);  // an 8-bit gap
    EXPECT_EQ(Write(0x1600, 4, 0x0ABC0010), CmdStatus::ObjectDoesNotExist);
    EXPECT_EQ(Write(0x1600, 4, 0x60410010), CmdStatus::ParameterNotMappable);  // statusword: transmit only
    EXPECT_EQ(Read(0x1600, 4), "0");
    // A dummy object reserves room in a receive mapping with no further
    // checks; a transmit mapping checks it like any other object.
    EXPECT_EQ(Write(0x1600, 4, 0x00050008), CmdStatus::Success);
    EXPECT_EQ(Read(0x1600, 4), std::to_string(0x00050008));
    EXPECT_EQ(Write(0x1A01, 1, 0x00050008), CmdStatus::ParameterNotMappable);
    EXPECT_EQ(Write(0x1600, 0, 33), CmdStatus::AboveMaximum);
    EXPECT_EQ(Write(0x1600, 0, 3), CmdStatus::Success);
    EXPECT_EQ(Stack().GetCommunicationProfile().GetRxMappingCounts()[0], 3);

    ASSERT_EQ(Write(0x1C12, 2, 0x1601), CmdStatus::Success);
    for (const std::int64_t refused : {0, 0x1605}) {
        EXPECT_EQ(Write(0x1C12, 2, refused), CmdStatus::OutOfDataRange) << refused;
        EXPECT_EQ(Read(0x1C12, 2), "5633");
    }
    EXPECT_EQ(Write(0x1C12, 0, 11), CmdStatus::AboveMaximum);
    EXPECT_EQ(Write(0x1C12, 0, 2), CmdStatus::Success);
    EXPECT_EQ(Read(0x1C12, 0), "2");

    // In SAFEOP or OP neither mappings nor assignments change.
    Stack().m_al_state = 4;
    EXPECT_EQ(Write(0x1A01, 1, 0x60410010), CmdStatus::WrongOperationMode);
    EXPECT_EQ(Write(0x1C13, 0, 0), CmdStatus::AxisEnabled);
    EXPECT_EQ(Write(0x1C13, 1, 0x1A01), CmdStatus::WrongOperationMode);
    Stack().m_al_state = 2;
    EXPECT_EQ(Write(0x1A01, 1, 0x60410010), CmdStatus::Success);
}

// Each configurable mapping has as many slots as the PDO handler allows per
// PDO (32 on EtherCAT): the last slot takes an entry and the count may name
// it, one more does neither.
TEST_F(CommunicationProfileTest, MappingsHoldAsManySlotsAsThePdoHandlerAllowsPerPdo)
{
    StartDescribed(Model().c_str());
    const std::uint16_t slots = Stack().GetPdoHandler().GetPdoCount();
    ASSERT_EQ(slots, 32U);
    const auto last = static_cast<std::uint8_t>(slots);
    for (const std::uint16_t index : {0x1600, 0x1603, 0x1A00, 0x1A03}) {
        SCOPED_TRACE(::testing::Message() << std::hex << index);
        ASSERT_EQ(Write(index, 0, 0), CmdStatus::Success);
        EXPECT_EQ(Write(index, last, 0x00000008), CmdStatus::Success);  // an 8-bit gap
        EXPECT_EQ(Read(index, last), "8");
        EXPECT_EQ(Find(index, static_cast<std::uint8_t>(last + 1)), nullptr);
        EXPECT_EQ(Write(index, 0, slots + 1), CmdStatus::AboveMaximum);
        EXPECT_EQ(Write(index, 0, slots), CmdStatus::Success);
        EXPECT_EQ(Read(index, 0), std::to_string(slots));
    }
}

// Without a safety module the area below the communication objects holds
// the six dummy objects and no enumeration data type.
TEST_F(CommunicationProfileTest, DataTypeAreaWithoutASafetyModule)
{
    StartDescribed(Model().c_str());
    std::vector<std::string> below_communication_area;
    for (const auto& [index, objects] : Stack().GetObjectDictionary().GetTable()) {
        if (index < 0x1000) {
            for (const auto& object : objects) {
                below_communication_area.push_back(std::to_string(index) + " " + object->m_name);
            }
        }
    }
    EXPECT_EQ(below_communication_area,
              (std::vector<std::string>{"2 DummyU8", "3 DummyU16", "4 DummyU32", "5 DummyS8", "6 DummyS16",
                                        "7 DummyS32"}));
    EXPECT_EQ(Write(0x0005, 0, -128), CmdStatus::Success);
    EXPECT_EQ(Read(0x0005, 0), "-128");
    EXPECT_EQ(Write(0x0005, 0, 128), CmdStatus::AboveMaximum);
    EXPECT_EQ(Write(0x0004, 0, 0xFFFFFFFF), CmdStatus::Success);
    EXPECT_EQ(Read(0x0004, 0), "4294967295");
}

// The offered PDOs, the default mappings and assignment and the process
// data sizes follow the device kind, the axes and the safety module.
TEST_F(CommunicationProfileTest, PdoConfigurationOfDeviceKinds)
{
    using List = std::vector<std::uint16_t>;
    {
        StartDescribed(Model().c_str());
        const auto& profile = Stack().GetCommunicationProfile();
        EXPECT_EQ(profile.GetRxPdoList(), (List{0x1620, 0x1700, 0x1701, 0x1702, 0x1704, 0x1600, 0x1601, 0x1602,
                                                0x1603}));
        EXPECT_EQ(profile.GetTxPdoList(), (List{0x1A20, 0x1B00, 0x1B01, 0x1B02, 0x1B03, 0x1B04, 0x1B05, 0x1B06,
                                                0x1A00, 0x1A01, 0x1A02, 0x1A03}));
        EXPECT_EQ(profile.GetRxProcessDataSize(), 6);
        EXPECT_EQ(profile.GetTxProcessDataSize(), 10);
        EXPECT_EQ(profile.GetRxMappingCounts(), (std::array<std::uint8_t, 4>{2, 0, 0, 0}));
        EXPECT_EQ(profile.GetTxMappingCounts(), (std::array<std::uint8_t, 4>{3, 0, 0, 0}));
        StopDescribed();
    }
    {
        StartDescribed(kCommunicationProfileTwoAxisModel);
        const auto& profile = Stack().GetCommunicationProfile();
        EXPECT_EQ(profile.GetRxProcessDataSize(), 12);
        EXPECT_EQ(profile.GetTxProcessDataSize(), 20);
        EXPECT_EQ(Read(0x1601, 1), std::to_string(0x68400010));
        EXPECT_EQ(Read(0x1601, 2), std::to_string(0x687A0020));
        EXPECT_EQ(Read(0x1A01, 3), std::to_string(0x68F40020));
        EXPECT_EQ(Read(0x1C13, 2), std::to_string(0x1A01));
        EXPECT_EQ(Read(0x1720, 1), std::to_string(0x68400010));
        EXPECT_EQ(Read(0x1B26, 1), std::to_string(0x68FD0020));
        EXPECT_EQ(profile.GetRxPdoList().size(), 13U);
        StopDescribed();
    }
    {
        StartKind(40);
        const auto& profile = Stack().GetCommunicationProfile();
        EXPECT_EQ(profile.GetRxPdoList(), (List{0x1600, 0x1601, 0x1602, 0x1603}));
        EXPECT_EQ(profile.GetTxPdoList(), (List{0x1A00, 0x1A01, 0x1A02, 0x1A03}));
        EXPECT_EQ(profile.GetRxProcessDataSize(), 0);
        EXPECT_EQ(profile.GetTxProcessDataSize(), 0);
        EXPECT_EQ(Read(0x1600, 0), "0");
        EXPECT_EQ(Read(0x1C12, 0), "0");
        EXPECT_EQ(Read(0x1000, 0), std::to_string(0x00830191));
        StopDescribed();
    }
    {
        StartDescribed(Model().c_str(), [](CDriveCore& core) { core.GetHwInterface().m_safety_option_word = 1; });
        const auto& profile = Stack().GetCommunicationProfile();
        EXPECT_EQ(profile.GetRxPdoList(), (List{0x1620, 0x1700, 0x1701, 0x1702, 0x1704, 0x1650, 0x1600, 0x1601,
                                                0x1602, 0x1603}));
        EXPECT_EQ(profile.GetTxPdoList()[8], 0x1A50);
        EXPECT_EQ(profile.GetTxPdoList()[9], 0x1A00);
    }
}

// One PDO of a TXPDO or RXPDO category of the EEPROM image.
struct CommunicationProfileTest_EepromPdo
{
    std::uint8_t entries;
    std::uint8_t sync_manager;
    std::uint16_t flags;
};

// The PDOs of category `type` of `image`, by mapping index.
std::map<std::uint16_t, CommunicationProfileTest_EepromPdo> CommunicationProfileTest_EepromPdos(
    const std::array<std::uint8_t, CEtherCatEeprom::IMAGE_SIZE>& image, std::uint16_t type)
{
    const auto word = [&image](std::size_t at) {
        return static_cast<std::uint16_t>(image.at(at) | (image.at(at + 1) << 8));
    };
    std::map<std::uint16_t, CommunicationProfileTest_EepromPdo> pdos;
    for (std::size_t at = 128; at + 4 <= image.size() && word(at) != 0xFFFF;) {
        const std::size_t end = at + 4 + 2U * word(at + 2);
        if (word(at) == type) {
            for (std::size_t pdo = at + 4; pdo + 8 <= end;) {
                const std::uint8_t entries = image.at(pdo + 2);
                pdos[word(pdo)] = {entries, image.at(pdo + 3), word(pdo + 6)};
                pdo += 8 + 8U * entries;
            }
        }
        at = end;
    }
    return pdos;
}

// Drives of every kind start over EtherCAT: the protocol core initialises,
// and the EEPROM image lists the device's PDOs, not the safety frames,
// whether or not the declared safety module is there.
TEST_F(CommunicationProfileTest, DescribedDevicesStartWithTheirEepromPdos)
{
    using Adjust = std::function<void(CDriveCore&)>;
    const auto safety_word = [](bool module) {
        return Adjust([module](CDriveCore& core) {
            core.GetHwInterface().m_safety_option_word = 1;
            if (module) {
                core.GetHwInterface().m_simulated_hardware_bits |= SimulatedHardware::SAFETY_MODULE;
            }
        });
    };
    struct Case
    {
        const char* name;
        std::string model;
        std::uint8_t kind;  // 0: the model's own
        Adjust adjust;
        std::uint8_t tx_entries;
        bool safety_frames;
    };
    const Case cases[] = {
        {"model-list drive", Model(), 0, {}, 3, false},
        {"two axes", kCommunicationProfileTwoAxisModel, 0, {}, 3, false},
        {"kind 3", Model(), 3, {}, 3, false},
        {"safety word 1, module fitted", Model(), 0, safety_word(true), 3, true},
        {"safety word 1, module missing", Model(), 0, safety_word(false), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind != 0) {
            StartKind(c.kind);
        } else {
            StartDescribed(c.model.c_str(), c.adjust);
        }
        ASSERT_TRUE(m_drive);
        EXPECT_EQ(Ask("CANOPEN.STATE"), "127 (Pre-Op)");
        EXPECT_EQ(Stack().m_portlib_init_ret_code, 0U);
        const auto& image =
            dynamic_cast<EtherCat::CEtherCat&>(*m_drive->Core().GetFieldbus()).GetController().GetEeprom().GetImage();
        const auto inputs = CommunicationProfileTest_EepromPdos(image, 50);
        const auto outputs = CommunicationProfileTest_EepromPdos(image, 51);
        ASSERT_EQ(inputs.count(0x1A00), 1U);
        EXPECT_EQ(inputs.at(0x1A00).entries, c.tx_entries);
        EXPECT_EQ(inputs.at(0x1A00).flags, 0x0002);
        EXPECT_EQ(inputs.at(0x1A00).sync_manager, 3);
        ASSERT_EQ(inputs.count(0x1B00), 1U);
        EXPECT_EQ(inputs.at(0x1B00).flags, 0x0010);
        EXPECT_EQ(inputs.at(0x1B00).sync_manager, 0xFF);
        ASSERT_EQ(outputs.count(0x1600), 1U);
        EXPECT_EQ(outputs.at(0x1600).flags, 0x0002);
        EXPECT_EQ(outputs.at(0x1600).sync_manager, 2);
        EXPECT_EQ(inputs.count(0x1A50) + outputs.count(0x1650), 0U);
        EXPECT_EQ(Find(0x1650, 0) != nullptr, c.safety_frames);
        if (c.safety_frames) {
            // No safety device answers a parameter revision: the revision-2
            // bit of the frame is a gap.
            EXPECT_EQ(Read(0x1650, 25), "1");
            EXPECT_NE(Find(0x1A50, 0)->GetFirstEnumValue(), 0U);
        }
        StopDescribed();
    }
}

}  // namespace
