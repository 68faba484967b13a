// The CANopen stack as built by the EtherCAT fieldbus: its profiles by the
// hardware description, its keywords, its debug variables and its lifetime
// (one dictionary at a time).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "AssertException.h"
#include "CCanOpenStack.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CDebugVariable.h"
#include "DebugVariableCheck.h"
#include "CDriveProfile.h"
#include "CHwInterface.h"
#include "CModularDeviceProfile.h"
#include "CPowerSupplyProfile.h"
#include "CSafetyProfile.h"
#include "CSystemInfo.h"
#include "ParameterFileTypes.h"
#include "Safety/CSafetySystem.h"

namespace {

void CanOpenStackTest_Describe(CHwInterface& hw, std::uint8_t kind, std::uint8_t axes)
{
    CControlFactoryParams& params = hw.GetSystemInfo().GetControlFactoryParams();
    ASSERT_EQ(params.FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind), STATUS_SUCCESS);
    ASSERT_EQ(params.FindItem("AxisCount")->SetFromRecord(ParamType::U8, 1, &axes), STATUS_SUCCESS);
}

class CanOpenStackTest : public ::testing::Test
{
protected:
    std::unique_ptr<CCanOpenStack> Make()
    {
        return std::make_unique<CCanOpenStack>(m_hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                               m_cycle_time, m_cycle_time_counter, &m_safety);
    }
    // The profile kinds in list order.
    static std::vector<std::string> Kinds(const CCanOpenStack& stack)
    {
        std::vector<std::string> kinds;
        for (const auto& profile : stack.GetProfiles()) {
            const CanOpen::CProfile& p = *profile;
            if (typeid(p) == typeid(CanOpen::CDriveProfile)) {
                kinds.emplace_back("drive");
            } else if (typeid(p) == typeid(CanOpen::CPowerSupplyProfile)) {
                kinds.emplace_back("power supply");
            } else if (typeid(p) == typeid(CanOpen::CCommunicationProfile)) {
                kinds.emplace_back("communication");
            } else if (typeid(p) == typeid(CanOpen::CSafetyProfile)) {
                kinds.emplace_back("safety");
            } else if (typeid(p) == typeid(CanOpen::CModularDeviceProfile)) {
                kinds.emplace_back("modular device");
            } else {
                kinds.emplace_back("?");
            }
        }
        return kinds;
    }

    CHwInterface m_hw;
    std::uint32_t m_cycle_time = 32;
    std::uint32_t m_cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> m_safety;
};

TEST_F(CanOpenStackTest, ProfilesFollowTheHardwareDescription)
{
    struct Case
    {
        std::uint8_t kind;
        std::uint32_t option_word;
        bool module_present;
        std::vector<std::string> kinds;
    };
    const std::vector<Case> cases = {
        {2, 0, false, {"drive", "communication", "modular device"}},
        {3, 0, false, {"drive", "communication", "modular device"}},
        {4, 0, false, {"drive", "communication", "modular device"}},
        {40, 0, false, {"power supply", "communication", "modular device"}},
        {7, 0, false, {"communication", "modular device"}},
        {2, 1, true, {"drive", "communication", "safety", "modular device"}},
        {7, 1, true, {"communication", "safety", "modular device"}},
        {2, 1, false, {"drive", "communication", "modular device"}},
        {2, 3, true, {"drive", "communication", "modular device"}},
        {2, 2, true, {"drive", "communication", "modular device"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " option " << c.option_word << " present "
                                          << c.module_present);
        CanOpenStackTest_Describe(m_hw, c.kind, 2);
        m_hw.m_safety_option_word = c.option_word;
        m_hw.m_simulated_hardware_bits = c.module_present ? SimulatedHardware::SAFETY_MODULE : 0U;
        const auto stack = Make();
        EXPECT_EQ(Kinds(*stack), c.kinds);
        const bool has_device = c.kinds.front() == "drive" || c.kinds.front() == "power supply";
        EXPECT_EQ(stack->GetDeviceProfile(), has_device ? stack->GetProfiles().front().get() : nullptr);
        EXPECT_EQ(stack->GetFsoe().m_enable_sw_simulation, c.module_present);
        EXPECT_EQ(stack->GetPdoHandler().GetPdoCount(), 32U);
        EXPECT_EQ(stack->m_comm_type, 1U);
        EXPECT_EQ(stack->m_monitor_sync, 1U);
    }
}

TEST_F(CanOpenStackTest, OneDictionaryAtATime)
{
    CanOpenStackTest_Describe(m_hw, 2, 1);
    auto stack = Make();
    EXPECT_EQ(CanOpen::CObjectDictionary::GetInstance(), &stack->GetObjectDictionary());
    EXPECT_EQ(CCanOpenStack::GetInstance(), stack.get());
    EXPECT_THROW(Make(), AssertException);
    stack.reset();
    EXPECT_EQ(CanOpen::CObjectDictionary::GetInstance(), nullptr);
    EXPECT_EQ(CCanOpenStack::GetInstance(), nullptr);
    stack = Make();
    EXPECT_NE(CanOpen::CObjectDictionary::GetInstance(), nullptr);
}

TEST_F(CanOpenStackTest, StaticEntriesAreTheCoresOwnObjects)
{
    CanOpenStackTest_Describe(m_hw, 2, 1);
    const auto stack = Make();
    const std::vector<std::pair<std::uint16_t, std::int32_t>> entries = {
        {0x1001, 0},  {0x1003, 1},  {0x1005, 12}, {0x1006, 13}, {0x100C, 14}, {0x100D, 15},
        {0x1012, 16}, {0x1014, 17}, {0x1016, 18}, {0x1017, 20}, {0x1200, 21}, {0x1000, -1}, {0x1018, -1}};
    for (const auto& [index, position] : entries) {
        EXPECT_EQ(stack->GetStaticEntryPosition(index), position) << std::hex << index;
    }
    EXPECT_EQ(stack->GetStaticEntryPositions().size(), 11U);
}

TEST_F(CanOpenStackTest, KeywordsReadAndWriteTheStack)
{
    CanOpenStackTest_Describe(m_hw, 2, 2);
    const auto stack = Make();
    CCommandList list;
    try {
        stack->RegisterCommands(list);
    } catch (const AssertException& e) {
        FAIL() << e.GetSourceFile() << ":" << e.GetLine();
    }

    struct Expected
    {
        const char* name;
        std::uint16_t id;
        std::uint64_t value;
    };
    for (const Expected e : {Expected{"CANOPEN.MONITORSYNC", 467, 1}, Expected{"CANOPEN.STATE", 462, 0},
                             Expected{"CANOPEN.EMCYRESEND", 474, 0}, Expected{"ECAT.ENEMCY", 449, 1},
                             Expected{"CANOPEN.LOOPBACK", 464, 0}, Expected{"CANOPEN.SDOLOGEN", 470, 1},
                             Expected{"CANOPEN.SDOLOGMODE", 472, 0}}) {
        SCOPED_TRACE(e.name);
        CCommand* command = list.GetCommandInstance(e.id, 1);
        EXPECT_STREQ(command->GetName(), e.name);
        std::uint64_t value = 99;
        ASSERT_EQ(command->GetValue(value), STATUS_SUCCESS);
        EXPECT_EQ(value, e.value);
    }
    EXPECT_FALSE(list.FindCommand("CANBUS.NODEID").HasValue());
    for (const std::uint16_t id : {CCanOpenStack::ID_SDO_VALUE, CCanOpenStack::ID_SDO_INDEX,
                                   CCanOpenStack::ID_SDO_SUB_INDEX}) {
        EXPECT_NE(list.GetCommandInstance(id, 1)->GetFlags() & ATT_MAINTAINER, 0U) << id;
    }

    // The nameless 465 writes the loopback byte CANOPEN.LOOPBACK reads.
    CCommand* loopback_write = list.GetCommandInstance(CCanOpenStack::ID_LOOPBACK_WRITE, 1);
    EXPECT_STREQ(loopback_write->GetName(), "");
    ASSERT_EQ(loopback_write->SetValue(7), STATUS_SUCCESS);
    std::uint64_t value = 0;
    ASSERT_EQ(list.GetCommandInstance(CCanOpenStack::ID_LOOPBACK, 1)->GetValue(value), STATUS_SUCCESS);
    EXPECT_EQ(value, 7U);
    EXPECT_EQ(list.GetCommandInstance(CCanOpenStack::ID_LOOPBACK, 1)->SetValue(1), CmdStatus::ReadOnly);

    // Switching the log and its mode reaches the SDO log.
    ASSERT_EQ(list.GetCommandInstance(CCanOpenStack::ID_SDO_LOG_MODE, 1)->SetValue(1), STATUS_SUCCESS);
    EXPECT_EQ(stack->GetSdoLog().GetMode(), CanOpen::CSdoLog::StopOnFill);
    ASSERT_EQ(list.GetCommandInstance(CCanOpenStack::ID_SDO_LOG_ENABLE, 1)->SetValue(0), STATUS_SUCCESS);
    EXPECT_FALSE(stack->GetSdoLog().IsEnabled());

    // The FSoE keywords of both axes come last.
    for (std::uint16_t axis = 1; axis <= 2; ++axis) {
        EXPECT_NE(list.GetCommandInstance(Safety::CFSoE::ID_MASTER_COMMAND, axis), nullptr);
        EXPECT_NE(list.GetCommandInstance(Safety::CFSoE::ID_MASTER_DATA, axis), nullptr);
    }
}

TEST_F(CanOpenStackTest, RegistersTheTenSupervisionDebugVariables)
{
    CanOpenStackTest_Describe(m_hw, 2, 1);
    CDebugVariable::Reset();
    CDebugVariable::EnableRegistration();
    const auto stack = Make();
    const std::vector<SExpectedDebugVariable> variables = {
        {"m_comm_type", &stack->m_comm_type, 6},
        {"m_cycle_time_counter_4kHz", &stack->m_cycle_time_counter_4kHz, 6},
        {"m_cycle_time_ticks_4kHz", &stack->m_cycle_time_ticks_4kHz, 6},
        {"m_sync_missing", &stack->m_sync_missing, 4},
        {"m_check_sync", &stack->m_check_sync, 2},
        {"m_portlib_init_ret_code", &stack->m_portlib_init_ret_code, 6},
        {"m_internal_missed_event_counter", &stack->m_internal_missed_event_counter, 4},
        {"m_internal_shift_too_short_counter", &stack->m_internal_shift_too_short_counter, 4},
        {"m_synchronisation_event_happened", &stack->m_synchronisation_event_happened, 2},
        {"m_4kHz_fieldbus_cycle_counter", &stack->m_4kHz_fieldbus_cycle_counter, 4},
    };
    std::size_t listed = 0;
    CDebugVariable::ForEachListLine([&listed](const std::string& line) {
        listed += line.rfind("CEtherCAT.", 0) == 0 ? 1U : 0U;
    });
    EXPECT_EQ(listed, variables.size());
    ExpectDebugVariables("CEtherCAT", variables);
    EXPECT_EQ(stack->m_cycle_time_ticks_4kHz, 8U);
    CDebugVariable::Reset();
}

}  // namespace
