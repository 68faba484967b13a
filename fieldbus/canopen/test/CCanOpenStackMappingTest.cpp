// The objects the stack makes for the keywords the block models map to
// process-data offsets: one at 0x4C00 + offset with the direction the model
// asks for, mapping errors reported as block-model faults of every axis
// record, nothing at all without a block-model host.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AxisModelSignals.h"
#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CFieldbusTable.h"
#include "CHwInterface.h"
#include "CObject.h"
#include "CObjectDictionary.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSystemInfo.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafetySystem.h"
#include "Tessaform/IModelHost.h"

namespace CanOpen {

// A block-model host that holds a fieldbus map and records every fault
// report as it is made.
class CanOpenStackMappingTest_Host : public IModelHost
{
public:
    struct SFault
    {
        std::uint32_t bits;
        std::uint16_t axis_index;
        std::string text;
        std::uint16_t slot;
    };

    CCommandList* GetCommandList() const override { return nullptr; }
    CCommand* GetCommand(std::uint16_t, std::uint16_t) const override { return nullptr; }
    IAxisManager* GetAxes() const override { return nullptr; }
    const IFeedbackManager* GetFeedbacks() const override { return nullptr; }
    CDigitalIoManager* GetDigitalIoManager() const override { return nullptr; }
    CAnalogInput* FindLinkedAnalogInput(std::uint8_t) const override { return nullptr; }
    std::shared_ptr<Tessaform::CModel>& Model(std::size_t slot) override { return m_models.at(slot); }
    const std::shared_ptr<Tessaform::CModel>& Model(std::size_t slot) const override { return m_models.at(slot); }
    AxisModelSignals& GetAxisSignals(std::size_t index) override { return m_signals.at(index); }
    std::array<double, USER_BUFFER_SIZE>& GetUserBuffer() override { return m_user_buffer; }
    std::uint8_t GetAxisCount() const override { return 1; }
    const SLinkTargets& GetLinkTargets() const override { return m_links; }
    ModelFeedbackLink& ConnectFeedbackBlock(std::uint32_t, std::uint16_t) override { return m_link; }
    bool IsFeedbackConnected(std::uint32_t) const override { return false; }
    void ReportFault(std::uint32_t bits, std::uint16_t axis_index, const std::string& text,
                     std::uint16_t slot) override
    {
        m_faults.push_back({bits, axis_index, text, slot});
    }
    void ReportWarning(std::uint32_t, std::uint16_t, const std::string& text) override { m_warnings.push_back(text); }
    void AddFieldbusTableEntry(std::uint8_t, SFieldbusTableEntry) override {}
    void RegisterFieldbusEntries(std::uint8_t) override {}
    const std::map<std::uint16_t, SFieldbusEntry>& GetFieldbusEntries() const override
    {
        ++m_entry_reads;
        return m_entries;
    }
    void RegisterModelKeywords(const std::shared_ptr<Tessaform::CModel>&) override {}
    void MarkTorqueBlocks() override {}
    EStatus SetModelState(std::uint8_t, bool) override { return STATUS_SUCCESS; }
    std::shared_ptr<CCommandLimits> GetUserBufferLimits() const override { return nullptr; }
    void RegisterModelListCommands(CCommandList&) override {}

    std::map<std::uint16_t, SFieldbusEntry> m_entries;
    std::vector<SFault> m_faults;
    std::vector<std::string> m_warnings;
    mutable int m_entry_reads = 0;

private:
    std::array<std::shared_ptr<Tessaform::CModel>, MODEL_SLOTS> m_models{};
    std::array<AxisModelSignals, AXIS_RECORDS> m_signals{};
    std::array<double, USER_BUFFER_SIZE> m_user_buffer{};
    SLinkTargets m_links;
    ModelFeedbackLink m_link;
};

class CanOpenStackMappingTest : public ::testing::Test
{
protected:
    static constexpr std::uint8_t kTx = 1;
    static constexpr std::uint8_t kRx = 2;
    static constexpr std::uint16_t kSlot = 6;

    void SetUp() override
    {
        // A board of neither device kind: only the communication profile's
        // objects precede the mapped ones.
        CControlFactoryParams& params = m_hw.GetSystemInfo().GetControlFactoryParams();
        const std::uint8_t kind = 7;
        const std::uint8_t axes = 1;
        ASSERT_EQ(params.FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind), STATUS_SUCCESS);
        ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
        m_stack = std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                                  m_cycle_time, m_cycle_time_counter, &m_safety);

        m_list.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<std::uint32_t>>(
            700, "TEST.STATUS", 0, 0, 0, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_status)));
        m_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<double>>(
            701, "TEST.GAIN", 0.0, 0, 0, 0, std::make_shared<CGetCmdDataDirect<double>>(&m_gain),
            std::make_shared<CSetCmdDataDirect<double>>(&m_gain),
            std::make_shared<CCommandLimitsMinMax<double>>(-1.0e6, 1.0e6)));
        m_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::int32_t>>(
            702, "TEST.MILLIS", 0, ATT_FLOAT, 0, 0, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&m_millis),
            std::make_shared<CSetCmdDataDirect<std::int32_t>>(&m_millis),
            std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-1000000, 1000000)));
        m_list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint16_t>>(
            703, "TEST.WORD", 0, 0, 0, 0, std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_word),
            std::make_shared<CSetCmdDataDirect<std::uint16_t>>(&m_word),
            std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 1000)));
    }

    const CObject* Find(std::uint16_t index) const { return m_stack->GetObjectDictionary().Find(index, 0); }

    CHwInterface m_hw;
    std::uint32_t m_cycle_time = 32;
    std::uint32_t m_cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    std::unique_ptr<CCanOpenStack> m_stack;
    CCommandList m_list;
    std::uint32_t m_status = 0;
    double m_gain = 0.0;
    std::int32_t m_millis = 0;
    std::uint16_t m_word = 0;
};

TEST_F(CanOpenStackMappingTest, MappedKeywordsGetTheirObjectsAndErrorsReachEveryAxisRecord)
{
    struct SCase
    {
        std::uint16_t offset;
        const char* keyword;
        std::uint8_t direction;
        const char* report;  // "" when the mapping is sound
        bool created;
        std::uint8_t pdo_mapping;
        std::uint8_t access;
        std::uint8_t milli_mode;
    };
    const SCase cases[] = {
        {16, "TEST.NOSUCH", kTx, "Command TEST.NOSUCH mapped to offset 16 does not exist.", false, 0, 0, 0},
        {2, "TEST.STATUS", kRx,
         "Command TEST.STATUS mapped to offset 2 is read only but is configured to be mappable as RxPdo.", true,
         PDO_MAPPING_NONE, ACCESS_READ_ONLY, 0},
        {3, "TEST.STATUS", kTx, "", true, PDO_MAPPING_TX, ACCESS_READ_ONLY, 0},
        {4, "TEST.GAIN", kTx, "", true, PDO_MAPPING_TX, ACCESS_READ_WRITE, 2},
        {5, "TEST.MILLIS", kTx, "", true, PDO_MAPPING_TX, ACCESS_READ_WRITE, 2},
        {6, "TEST.WORD", kRx, "", true, PDO_MAPPING_RX, ACCESS_READ_WRITE, 0},
        {7, "TEST.WORD", 0, "", true, PDO_MAPPING_NONE, ACCESS_READ_WRITE, 0},
    };
    CanOpenStackMappingTest_Host host;
    for (const SCase& c : cases) {
        host.m_entries[c.offset] = {kSlot, c.keyword, c.direction};
    }
    m_stack->CreateKeywordObjects(m_list, m_safety, &host);

    std::size_t reports = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " " << c.keyword);
        std::vector<std::uint16_t> axis_indices;
        for (const auto& fault : host.m_faults) {
            if (fault.text == c.report) {
                EXPECT_EQ(fault.bits, 1U);
                EXPECT_EQ(fault.slot, kSlot);
                axis_indices.push_back(fault.axis_index);
            }
        }
        if (*c.report != '\0') {
            ++reports;
            EXPECT_EQ(axis_indices, (std::vector<std::uint16_t>{0, 1, 2, 3}));
        }
        const CObject* object = Find(static_cast<std::uint16_t>(0x4C00 + c.offset));
        ASSERT_EQ(object != nullptr, c.created);
        if (object == nullptr) {
            continue;
        }
        EXPECT_EQ(object->m_name, c.keyword);
        EXPECT_EQ(object->m_pdo_mapping, c.pdo_mapping);
        EXPECT_EQ(object->m_access, c.access);
        EXPECT_EQ(object->m_milli_mode, c.milli_mode);
    }
    EXPECT_EQ(host.m_faults.size(), reports * 4U);
    EXPECT_TRUE(host.m_warnings.empty());

    // The float keyword's object carries the value in thousandths.
    m_gain = 2.5;
    std::int64_t value = 0;
    ASSERT_EQ(Find(0x4C04)->ReadValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 2500);
}

TEST_F(CanOpenStackMappingTest, WithoutABlockModelHostNoKeywordIsMapped)
{
    CanOpenStackMappingTest_Host host;
    host.m_entries[2] = {kSlot, "TEST.WORD", kRx};
    m_stack->CreateKeywordObjects(m_list, m_safety, nullptr);
    EXPECT_EQ(host.m_entry_reads, 0);
    for (std::uint16_t index = 0x4C00; index < 0x4D00; ++index) {
        EXPECT_EQ(Find(index), nullptr) << std::hex << index;
    }
    // The communication profile's objects were made all the same.
    EXPECT_NE(Find(0x1000), nullptr);
}

// A per-axis entry of the fieldbus table gives one object per axis, each
// axis a block of 0x100 further on, over that axis's keyword.
TEST_F(CanOpenStackMappingTest, PerAxisTableEntryGivesAnObjectOnEveryAxis)
{
    const std::uint8_t axes = 2;
    ASSERT_EQ(m_hw.GetSystemInfo().GetControlFactoryParams().FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1,
                                                                                                 &axes),
              STATUS_SUCCESS);
    std::array<std::uint16_t, 2> values{11, 22};
    for (std::uint16_t instance = 1; instance <= 2; ++instance) {
        m_list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
            704, "AXIS#.TEST.PERAXIS", instance, 0, 0, 0, 0, true,
            std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&values[instance - 1U]),
            std::make_shared<CSetCmdDataDirect<std::uint16_t>>(&values[instance - 1U]),
            std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 1000)));
    }
    CFieldbusTable table;
    FieldbusParameter entry;
    entry.keyword_id = 704;
    entry.per_axis = 1;
    entry.object = FieldbusParameter::MakeObject(0x3500, 0);
    table.Entries().push_back(entry);
    m_stack.reset();
    m_stack = std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, &table,
                                              m_cycle_time, m_cycle_time_counter, &m_safety);
    m_stack->CreateKeywordObjects(m_list, m_safety, nullptr);

    struct SCase
    {
        std::uint16_t index;
        const char* name;
        std::int64_t value;
    };
    for (const SCase& c : {SCase{0x3500, "AXIS1.TEST.PERAXIS", 11}, SCase{0x3600, "AXIS2.TEST.PERAXIS", 22}}) {
        SCOPED_TRACE(c.name);
        const CObject* object = Find(c.index);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_name, c.name);
        std::int64_t value = 0;
        ASSERT_EQ(object->ReadValue(value), STATUS_SUCCESS);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(Find(0x3700), nullptr);
}

}  // namespace CanOpen
