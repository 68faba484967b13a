// The fieldbus base: its keywords and the sample-period rule, the block-model
// mapping check, the event and status words and the NV notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCommandList.h"
#include "CFieldbus.h"
#include "CHwInterface.h"
#include "CManager.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "CWriteOnlyCommand.h"
#include "ScopedLogCapture.h"

namespace {

class TestFieldbus : public CFieldbus
{
public:
    TestFieldbus(CHwInterface& hw, FieldbusType type) : CFieldbus(hw, type, "CFieldbus") {}

    bool QueryAxisFlag(CId) override { return false; }
    EStatus SetCycleTime(std::uint16_t, std::uint32_t ticks) override
    {
        offered_ticks.push_back(ticks);
        return cycle_time_status;
    }
    void OnNvParameterEvent() override { ++nv_events; }

    std::vector<std::uint32_t> offered_ticks;
    EStatus cycle_time_status = STATUS_SUCCESS;
    int nv_events = 0;
};

EStatus Read(CCommandList& list, std::uint16_t id, std::uint64_t& value)
{
    CCommandRequest request;
    request.id = id;
    request.operation = CmdOperation::Read;
    const EStatus status = list.GetCommandInstance(id, 1)->Execute(request);
    value = request.value;
    return status;
}

EStatus Write(CCommandList& list, std::uint16_t id, std::uint64_t value)
{
    CCommandRequest request;
    request.id = id;
    request.operation = CmdOperation::Write;
    request.value = value;
    return list.GetCommandInstance(id, 1)->Execute(request);
}

class FieldbusTest : public ::testing::Test
{
protected:
    // The axis manager's cycle keyword: takes multiples of 4 ticks, else 49.
    void RegisterAxisManagerCycle()
    {
        m_list.RegisterCommand(new CWriteOnlyCommand<std::uint32_t>(
            CFieldbus::ID_AXIS_MANAGER_CYCLE, nullptr, 1, 0, 0, 1,
            std::make_shared<CSetCmdDataReturnEStatus<FieldbusTest, std::uint32_t>>(
                this,
                [](FieldbusTest* test, std::uint32_t ticks) {
                    test->m_cycle_writes.push_back(ticks);
                    return ticks % 4 == 0 ? STATUS_SUCCESS : EStatus{49};
                }),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0U, 0xFFFFFFFFU)));
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CCommandList m_list;
    std::vector<std::uint32_t> m_cycle_writes;
};

TEST_F(FieldbusTest, SamplePeriodIsHeldInTicksAndFollowedByTheAxisManagersCycle)
{
    TestFieldbus fieldbus(m_hw, FieldbusTypes::ETHERCAT);
    fieldbus.SetCommandList(m_list);
    RegisterAxisManagerCycle();
    fieldbus.RegisterCommands(m_list);
    ASSERT_EQ(m_list.FindCommand("CANOPEN.SAMPLEPERIOD").Value()->GetId(), CFieldbus::ID_SAMPLE_PERIOD);
    EXPECT_STREQ(m_list.GetCommandInstance(CFieldbus::ID_SAMPLE_PERIOD, 1)->GetUnits(), " [us]");

    // A fresh object: 0 ticks.
    std::uint64_t value = 99;
    ASSERT_EQ(Read(m_list, CFieldbus::ID_SAMPLE_PERIOD, value), STATUS_SUCCESS);
    EXPECT_EQ(value, 0u);

    const struct
    {
        std::uint32_t microseconds;
        EStatus status;
        std::uint32_t ticks_after;
    } cases[] = {
        {1000, STATUS_SUCCESS, 16},
        {250, STATUS_SUCCESS, 4},
        {10000, STATUS_SUCCESS, 160},
        // Not one of the listed periods.
        {1250, 9, 160},
        {10500, 9, 160},
        {2000, STATUS_SUCCESS, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.microseconds);
        EXPECT_EQ(Write(m_list, CFieldbus::ID_SAMPLE_PERIOD, c.microseconds), c.status);
        EXPECT_EQ(fieldbus.GetCycleTime(), c.ticks_after);
        ASSERT_EQ(Read(m_list, CFieldbus::ID_SAMPLE_PERIOD, value), STATUS_SUCCESS);
        EXPECT_EQ(value, c.ticks_after * 125u / 2u);
    }
    EXPECT_EQ(m_cycle_writes, (std::vector<std::uint32_t>{16, 4, 160, 32}));
    EXPECT_EQ(fieldbus.offered_ticks, m_cycle_writes);

    // The concrete fieldbus refuses: its status, nothing written anywhere.
    fieldbus.cycle_time_status = 292;
    EXPECT_EQ(fieldbus.SetSamplePeriodUs(0, 1000), 292);
    EXPECT_EQ(m_cycle_writes.size(), 4u);
    EXPECT_EQ(fieldbus.GetCycleTime(), 32u);
    // The axis manager refuses (6 ticks): its status, the period stays.
    fieldbus.cycle_time_status = STATUS_SUCCESS;
    EXPECT_EQ(fieldbus.SetSamplePeriodUs(0, 375), 49);
    EXPECT_EQ(m_cycle_writes.back(), 6u);
    EXPECT_EQ(fieldbus.GetCycleTime(), 32u);
    // Microseconds to the nearest tick of 62.5 us, either side of a half.
    EXPECT_EQ(fieldbus.SetSamplePeriodUs(0, 218), 49);
    EXPECT_EQ(m_cycle_writes.back(), 3u);
    EXPECT_EQ(fieldbus.SetSamplePeriodUs(0, 219), STATUS_SUCCESS);
    EXPECT_EQ(fieldbus.GetCycleTime(), 4u);
    EXPECT_EQ(fieldbus.SetSamplePeriodUs(0, 2000), STATUS_SUCCESS);
}

TEST_F(FieldbusTest, KeywordsByFieldbusType)
{
    const struct
    {
        FieldbusType type;
        const char* period_name;
        bool writable;
    } cases[] = {
        {FieldbusTypes::ANALOG, nullptr, false},
        {FieldbusTypes::ETHERCAT, "CANOPEN.SAMPLEPERIOD", true},
        {FieldbusTypes::CANOPEN, "CANOPEN.SAMPLEPERIOD", true},
        {FieldbusTypes::ETHERNET_IP, "EIP.SAMPLEPERIOD", false},
        {FieldbusTypes::PROFINET, "PROFINET.SAMPLEPERIOD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        CCommandList list;
        TestFieldbus fieldbus(m_hw, c.type);
        fieldbus.RegisterCommands(list);
        if (c.period_name == nullptr) {
            EXPECT_FALSE(list.FindCommand("FBUS.TYPE").HasValue());
            EXPECT_FALSE(list.IsInstanceAvailable(CFieldbus::ID_SAMPLE_PERIOD, 1));
            EXPECT_FALSE(list.IsInstanceAvailable(CFieldbus::ID_INFORMATION, 1));
            continue;
        }
        std::uint64_t type = 0;
        ASSERT_EQ(Read(list, CFieldbus::ID_FIELDBUS_TYPE, type), STATUS_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(list.FindCommand("FBUS.TYPE").Value()->GetId(), CFieldbus::ID_FIELDBUS_TYPE);
        const CCommand& period = *list.FindCommand(c.period_name).Value();
        EXPECT_EQ((period.GetFlags() & ATT_READONLY) == 0, c.writable);
        EXPECT_EQ((period.GetFlags() & ATT_NV) != 0, c.writable);
        EXPECT_NE(list.GetCommandInstance(CFieldbus::ID_INFORMATION, 1), nullptr);
    }
    for (const FieldbusType type : {FieldbusTypes::MOTION_NETWORK, FieldbusTypes::SERCOS_III}) {
        CCommandList list;
        TestFieldbus fieldbus(m_hw, type);
        EXPECT_THROW(fieldbus.RegisterCommands(list), AssertException);
    }
}

TEST_F(FieldbusTest, EventAndStatusWordsAndCyclePeriod)
{
    TestFieldbus fieldbus(m_hw, FieldbusTypes::ETHERCAT);
    auto& words = fieldbus.Words();
    words = {1, 0, 4, 0x10, 0x20, 0x40};
    EXPECT_EQ(fieldbus.GetAxisStatus(2), 5u);
    EXPECT_EQ(fieldbus.GetAxisStatus(1), 1u);
    EXPECT_EQ(fieldbus.ReadAndClearAxisEvents(1), 0x20u);
    EXPECT_EQ(fieldbus.ReadAndClearAxisEvents(1), 0u);
    EXPECT_EQ(fieldbus.ReadAndClearAxisEvents(2), 0x40u);
    // Index 0 reads and clears the event word itself.
    EXPECT_EQ(fieldbus.ReadAndClearAxisEvents(0), 0x10u);
    EXPECT_EQ(fieldbus.ReadAndClearEvents(), 0u);
    words[CFieldbus::EVENTS] = 8;
    EXPECT_EQ(fieldbus.ReadAndClearEvents(), 8u);
    EXPECT_EQ(fieldbus.ReadAndClearEvents(), 0u);
    EXPECT_EQ(fieldbus.CyclePeriodNs(32), 2000000u);
    EXPECT_EQ(fieldbus.GetFirstFlag(), 1);
    EXPECT_EQ(fieldbus.GetSecondFlag(), 0);
}

TEST_F(FieldbusTest, NvNotificationsReachTheFieldbusOnlyOnSave)
{
    CService service;
    NvParameters::CManager manager(m_list, service, nullptr);
    auto fieldbus = std::make_unique<TestFieldbus>(m_hw, FieldbusTypes::ETHERCAT);
    ASSERT_TRUE(fieldbus->AttachNvObserver(manager));
    EXPECT_FALSE(fieldbus->AttachNvObserver(manager));
    for (const std::uint8_t value : {0, 1, 2, 3, 5}) {
        manager.Notify(static_cast<NvParameters::NotificationType>(value));
    }
    EXPECT_EQ(fieldbus->nv_events, 0);
    manager.Notify(NvParameters::SaveFinished);
    EXPECT_EQ(fieldbus->nv_events, 1);
    manager.Notify(static_cast<NvParameters::NotificationType>(6));
    EXPECT_EQ(fieldbus->nv_events, 1);
    EXPECT_EQ(m_log.Count("Unknown notification value received (6)"), 1u);
    // Gone with the fieldbus: the manager no longer calls it.
    const std::size_t attached = manager.GetCount();
    fieldbus.reset();
    EXPECT_EQ(manager.GetCount(), attached - 1);
    manager.Notify(NvParameters::SaveFinished);
}

class FieldbusMappingTest : public FieldbusTest
{
protected:
    FieldbusMappingTest()
    {
        const auto value = std::make_shared<CGetCmdDataDirect<std::int32_t>>(&m_value);
        const auto set = std::make_shared<CSetCmdDataDirect<std::int32_t>>(&m_value);
        const auto limits = std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-100, 100);
        m_list.RegisterCommand(new CReadWriteCommand<std::int32_t>(1501, "T.RW", 1, 0, 0, 0, 1, true, value, set, limits));
        // A 16-bit position: wide by its fieldbus data type.
        m_list.RegisterCommand(new CReadWriteCommand<std::int16_t>(
            1502, "AXIS1.T.POS", 1, 0, 0, 0, 3, true, std::make_shared<CGetCmdDataDirect<std::int16_t>>(&m_position),
            std::make_shared<CSetCmdDataDirect<std::int16_t>>(&m_position),
            std::make_shared<CCommandLimitsMinMax<std::int16_t>>(-100, 100)));
        m_list.RegisterCommand(new CReadOnlyCommand<std::uint16_t>(
            1503, "T.RO", 1, 0, 0, 0, 1, std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_narrow)));
        m_list.RegisterCommand(new CWriteOnlyCommand<std::int32_t>(1504, "T.WO", 1, 0, 0, 1, set, limits));
        m_list.RegisterCommand(
            new CReadWriteCommand<std::int32_t>(1505, "T.ARR", 1, 0, ATT_ARRAY, 0, 1, true, value, set, limits));
    }

    std::int32_t m_value = 0;
    std::int16_t m_position = 0;
    std::uint16_t m_narrow = 0;
    CTessaformDrive m_tessaform;
};

TEST_F(FieldbusMappingTest, MissingKeywordIsReportedOnEveryAxisRecordAndLeftOut)
{
    TestFieldbus fieldbus(m_hw, FieldbusTypes::ETHERCAT);
    m_tessaform.GetFieldbusEntries()[5] = {6, "X", 1};
    fieldbus.CheckFieldbusMapping(m_list, m_tessaform);
    const char* text = "Command X mapped to offset 5 does not exist.";
    EXPECT_EQ(m_log.Count(text), 4u);
    EXPECT_EQ(m_tessaform.GetFaultTexts(), std::vector<std::string>{text});
    for (std::size_t record = 0; record < 4; ++record) {
        EXPECT_EQ(m_tessaform.GetFaultBits(record), 1u);
    }
    EXPECT_TRUE(fieldbus.GetTable().Entries().empty());
}

TEST_F(FieldbusMappingTest, EntriesGetTheirKindAndJoinTheSortedTable)
{
    const struct
    {
        const char* keyword;
        std::uint8_t direction;
        std::uint32_t kind;
        std::uint8_t is_signed;
        std::uint8_t wide;
        const char* fault;
    } cases[] = {
        {"T.RW", 1, 2, 1, 1, nullptr},
        {"T.RW", 2, 1, 1, 1, nullptr},
        {"T.RW", 0, 0, 1, 1, nullptr},
        // The fieldbus data type decides before the data type.
        {"AXIS1.T.POS", 1, 2, 1, 1, nullptr},
        {"T.RO", 1, 2, 0, 0, nullptr},
        {"T.RO", 2, 0, 0, 0, "Command T.RO mapped to offset 5 is read only but is configured to be cyclically written."},
        {"T.WO", 2, 1, 1, 1, nullptr},
        {"T.WO", 1, 0, 1, 1, "Command T.WO mapped to offset 5 is write only but is configured to be cyclically read."},
        // An array's data type is none of the wide ones.
        {"T.ARR", 0, 0, 1, 0, nullptr},
        {"T.ARR", 2, 0, 1, 0, "Array command T.ARR mapped to offset 5 cannot be cyclically accessed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.direction));
        ScopedLogCapture log;
        CTessaformDrive tessaform;
        TestFieldbus fieldbus(m_hw, FieldbusTypes::ETHERCAT);
        auto& table = fieldbus.GetTable().Entries();
        table.push_back(FieldbusParameter{});
        table.back().parameter_number = 9000;
        tessaform.GetFieldbusEntries()[5] = {6, c.keyword, c.direction};
        fieldbus.CheckFieldbusMapping(m_list, tessaform);
        ASSERT_EQ(table.size(), 2u);
        // Sorted again: the new entry comes before number 9000.
        const FieldbusParameter& entry = table.front();
        const CCommand& command = *m_list.FindCommand(c.keyword).Value();
        EXPECT_EQ(entry.parameter_number, 8005);
        EXPECT_EQ(entry.keyword_id, command.GetId());
        EXPECT_EQ(entry.instance, 1);
        EXPECT_EQ(entry.per_axis, 0);
        EXPECT_EQ(entry.object, 0u);
        EXPECT_EQ(entry.cyclic.kind, c.kind);
        EXPECT_EQ(entry.cyclic.keyword_id, command.GetId());
        EXPECT_EQ(entry.cyclic.is_signed, c.is_signed);
        EXPECT_EQ(entry.cyclic.wide, c.wide);
        EXPECT_EQ(entry.cyclic.present, 0);
        EXPECT_EQ(log.Count(c.fault != nullptr ? c.fault : "Tessaform Fault"), c.fault != nullptr ? 4u : 0u);
    }
}

TEST_F(FieldbusMappingTest, CanOpenChecksNothing)
{
    TestFieldbus fieldbus(m_hw, FieldbusTypes::CANOPEN);
    m_tessaform.GetFieldbusEntries()[5] = {6, "X", 1};
    m_tessaform.GetFieldbusEntries()[6] = {6, "T.RW", 1};
    fieldbus.CheckFieldbusMapping(m_list, m_tessaform);
    EXPECT_TRUE(fieldbus.GetTable().Entries().empty());
    EXPECT_TRUE(m_tessaform.GetFaultTexts().empty());
}

}  // namespace
