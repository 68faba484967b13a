// The pass-through-plus card against the simulated module and stand-in
// keywords of its neighbours: its keywords over the module's parameter set
// and a cyclic image the test writes, the module-state reaction, the fault
// and warning words and the firmware upgrade's refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CFpgaCyclicFake.h"
#include "CFunctionList.h"
#include "CHwInterface.h"
#include "CollectingReply.h"
#include "Safety/CPassThroughPlus.h"
#include "Safety/CPassThroughPlusSimulation.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CPassThroughPlus;

// A neighbour's keyword holding a value (AXIS#.ACTIVE).
class ValueKeyword : public CCommand
{
public:
    ValueKeyword(std::uint16_t id, const char* name, std::uint16_t instance, std::uint64_t initial)
        : CCommand(id, name, instance, ATT_GROUPED), value(initial)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        request.value = value;
        return STATUS_SUCCESS;
    }
    EStatus ReadDirect(std::uint64_t& result) override
    {
        result = value;
        return STATUS_SUCCESS;
    }
    std::uint64_t value;
};

class PassThroughPlusTest : public ::testing::Test
{
protected:
    // A card of `axes` axes with its keywords registered.
    CPassThroughPlus& Make(std::uint8_t axes = 1, bool attach = true)
    {
        m_list = std::make_unique<CCommandList>();
        CPassThroughPlus::HardwareValues values;
        values.axis_count = axes;
        values.safety_option = 4;
        values.drive_serial = "1234";
        m_card = std::make_unique<CPassThroughPlus>(values, *m_list, Safety::CSafetySystem::Settings{});
        if (attach) {
            m_card->AttachPtPlusSimulation(m_module);
        }
        m_card->RegisterCommands(*m_list);
        return *m_card;
    }
    CCommand* Keyword(const char* name, std::uint16_t instance = 1)
    {
        const CExpected<CCommand*> found = m_list->FindInstance(name, instance);
        return found.HasValue() ? found.Value() : nullptr;
    }
    // The keyword's value read as the command line reads it, or the status.
    std::uint64_t ReadWithStatus(const char* name, EStatus& status, std::uint16_t instance = 1)
    {
        CCommand* command = Keyword(name, instance);
        EXPECT_NE(command, nullptr) << name;
        std::uint64_t value = 0;
        status = command != nullptr ? command->ReadDirect(value) : EStatus(1);
        return value;
    }
    std::uint64_t Read(const char* name, std::uint16_t instance = 1)
    {
        EStatus status = STATUS_SUCCESS;
        const std::uint64_t value = ReadWithStatus(name, status, instance);
        EXPECT_EQ(status, STATUS_SUCCESS) << name;
        return value;
    }
    Safety::CParameterEntry& ModuleEntry(std::uint16_t number)
    {
        Safety::CParameterEntry* entry = nullptr;
        EXPECT_EQ(m_module.GetPtPlusParameters().GetEntry(number, entry), 0) << number;
        return *entry;
    }
    std::vector<std::uint32_t> Messages()
    {
        std::vector<std::uint32_t> messages;
        std::uint32_t message = 0;
        while (m_card->GetSafetyThread() != nullptr && m_card->GetSafetyThread()->Take(message)) {
            messages.push_back(message);
        }
        return messages;
    }

    ScopedLogCapture m_log;
    CPassThroughPlusSimulation m_module;
    std::unique_ptr<CCommandList> m_list;
    std::unique_ptr<CPassThroughPlus> m_card;
};

TEST_F(PassThroughPlusTest, ModuleValueKeywordsReadTheDefaultParameterSet)
{
    Make();
    EXPECT_EQ(Read("HW.SMMTEMP1"), 35U);
    EXPECT_STREQ(Keyword("HW.SMMTEMP1")->GetUnits(), " [degC]");
    EXPECT_EQ(Read("SAFE.SWITCH"), 170U);
    EXPECT_EQ(Read("SAFE.ID"), 170U);
    EXPECT_EQ(Read("SAFE.IDANDCRC"), 0xAA00000000ULL);
    EXPECT_EQ(Read("SAFE.ERROR"), 0U);
    EXPECT_EQ(Read("SAFE.ERRORINSTANCE"), 1U);
    EXPECT_EQ(Read("AXIS#.SAFE.FSOE.WATCHDOGTIME"), 100U);
    EXPECT_EQ(Read("AXIS#.SAFE.FSOE.COMMPARAMLENGTH"), 2U);
    // The module has no SRA checksum value.
    EStatus status = STATUS_SUCCESS;
    (void)ReadWithStatus("AXIS#.SAFE.FSOE.SRACRC", status);
    EXPECT_EQ(status, 2);
    // The restart action exists only under its number.
    EXPECT_NE(m_list->GetCommandInstance(CPassThroughPlus::ID_RESTART_MODULE, 1), nullptr);
    EXPECT_EQ(Keyword("SAFE.SMMHWREVISION"), nullptr);
}

TEST_F(PassThroughPlusTest, AxisOneFsoeKeywordsUseTheAxisOneParameters)
{
    Make(1);
    struct Case
    {
        const char* name;
        std::uint16_t number;
        std::vector<std::uint8_t> wire;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"AXIS#.SAFE.FSOE.LASTERROR", 0x10E0, {7}, 7},
        {"AXIS#.SAFE.FSOE.PROTOCOLVERSION", 0x10E1, {0x01, 0x02}, 0x0201},
        {"AXIS#.SAFE.FSOE.SAFETYADDR", 0x10E2, {0x01, 0x2C}, 300},
        {"AXIS#.SAFE.FSOE.CONNECTIONID", 0x10E3, {0x00, 0x09}, 9},
        {"AXIS#.SAFE.FSOE.WATCHDOGTIME", 0x10E4, {0x00, 0xFA}, 250},
        {"AXIS#.SAFE.FSOE.CONNECTIONTYPE", 0x10E6, {0x00, 0x01}, 1},
        {"AXIS#.SAFE.FSOE.COMMPARAMLENGTH", 0x10E7, {0x00, 0x04}, 4},
        {"AXIS#.SAFE.FSOE.APPLPARAMLENGTH", 0x10E8, {0x00, 0x05}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleEntry(c.number).Deserialize(c.wire.data());
        EXPECT_EQ(Read(c.name), c.value);
        EXPECT_EQ(Keyword(c.name, 2), nullptr);
    }
    EXPECT_EQ(Keyword("AXIS#.SAFE.FUNCTIONSTATUS", 2), nullptr);
}

TEST_F(PassThroughPlusTest, FsoeLimitsAndDefaultsFollowTheAxis)
{
    Make(2);
    struct Case
    {
        const char* name;
        std::uint16_t axis;
        std::uint64_t minimum;
        std::uint64_t maximum;
        std::uint64_t default_value;
    };
    const Case cases[] = {
        {"AXIS#.SAFE.FSOE.SAFETYADDR", 1, 101, 9901, 101},
        {"AXIS#.SAFE.FSOE.SAFETYADDR", 2, 102, 9902, 102},
        {"AXIS#.SAFE.FSOE.CONNECTIONTYPE", 1, 0, 1, 1},
        {"AXIS#.SAFE.FSOE.WATCHDOGTIME", 2, 7, 65535, 100},
        {"AXIS#.SAFE.FSOE.COMMPARAMLENGTH", 1, 0, 65535, 2},
        {"AXIS#.SAFE.FSOE.SRACRC", 2, 0, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + std::to_string(c.axis));
        CCommand* command = Keyword(c.name, c.axis);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetMin(), c.minimum);
        EXPECT_EQ(command->GetMax(), c.maximum);
        CCommandRequest request;
        request.operation = CmdOperation::Default;
        EXPECT_EQ(command->Execute(request), STATUS_SUCCESS);
        EXPECT_EQ(request.value, c.default_value);
    }
    // Axis 2 reads its own parameters.
    ModuleEntry(0x20E4).Deserialize(std::vector<std::uint8_t>{0x01, 0x00}.data());
    EXPECT_EQ(Read("AXIS#.SAFE.FSOE.WATCHDOGTIME", 2), 256U);
    EXPECT_EQ(Read("AXIS#.SAFE.FSOE.WATCHDOGTIME", 1), 100U);
}

TEST_F(PassThroughPlusTest, FsoeWritesGoToTheModuleOnlyOverACyclicLink)
{
    CPassThroughPlus& card = Make(1);
    // Not cyclic: the module cannot take the write.
    for (const char* name : {"AXIS#.SAFE.FSOE.SAFETYADDR", "AXIS#.SAFE.FSOE.WATCHDOGTIME",
                             "AXIS#.SAFE.FSOE.CONNECTIONTYPE", "AXIS#.SAFE.FSOE.COMMPARAMLENGTH",
                             "AXIS#.SAFE.FSOE.SRACRC"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Keyword(name)->GetSetter()->SetValue(1), 52);
    }
    // Cyclic: the write is queued as a request to the module.
    card.GetLink()->SetState(Safety::CDataLinkLayer::Cyclic);
    EXPECT_EQ(Keyword("AXIS#.SAFE.FSOE.WATCHDOGTIME")->GetSetter()->SetValue(200), 0);
}

TEST_F(PassThroughPlusTest, InputAndStateKeywordsReadTheCyclicImage)
{
    CPassThroughPlus& card = Make(2);
    auto& data = card.CyclicData();
    EXPECT_EQ(Read("SAFE.STATE"), 255U);
    struct Case
    {
        const char* name;
        std::uint16_t instance;
        std::size_t byte;
        std::uint8_t set;
    };
    const Case cases[] = {
        {"SIN1.STATE", 1, 3, 0x01},
        {"SIN3.STATE", 1, 3, 0x04},
        {"SIN4.STATE", 1, 3, 0x08},
        {"SINDUAL1.STATE", 1, 3, 0x10},
        {"SINDUAL2.STATE", 1, 3, 0x20},
        {"AXIS#.SAFE.ERROR.ACTIVE", 1, 13, 0x80},
        {"AXIS#.SAFE.ERROR.ACTIVE", 2, 18, 0x80},
        {"AXIS#.SAFE.TEMPWARNING.ACTIVE", 2, 19, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + std::to_string(c.instance));
        data[c.byte] = static_cast<std::uint8_t>(~c.set);
        EXPECT_EQ(Read(c.name, c.instance), 0U);
        std::uint64_t fast = 1;
        EXPECT_TRUE(Keyword(c.name, c.instance)->ReadFastAccessValue(fast));
        EXPECT_EQ(fast, 0U);
        data[c.byte] = c.set;
        EXPECT_EQ(Read(c.name, c.instance), 1U);
        EXPECT_TRUE(Keyword(c.name, c.instance)->ReadFastAccessValue(fast));
        EXPECT_EQ(fast, 1U);
        data[c.byte] = 0;
    }
    data[2] = 0x42;
    data[24] = 0x36;
    EXPECT_EQ(Read("AXIS#.SAFE.STATE", 2), 0x42U);
    EXPECT_EQ(Read("AXIS#.SAFE.FSOE.STATE", 2), 0x36U);
    std::uint64_t fast = 0;
    EXPECT_TRUE(Keyword("AXIS#.SAFE.FSOE.STATE", 2)->ReadFastAccessValue(fast));
    EXPECT_EQ(fast, 0x36U);
}

TEST_F(PassThroughPlusTest, FunctionStatusTakesTheAxisBlockWithItsStateBits)
{
    CPassThroughPlus& card = Make(2);
    auto& data = card.CyclicData();
    for (std::size_t i = 13; i <= 16; ++i) {
        data[i] = 0xFF;
    }
    data[17] = 0x05;
    data[18] = 0x34;
    data[19] = 0xF2;
    data[22] = 0x0B;
    card.UpdateFunctionState(CId(1));
    card.UpdateFunctionState(CId(2));
    // A direct reader (recorder, block model) takes the whole 64-bit word at
    // the keyword's address, the upper half 0.
    const struct
    {
        std::uint16_t axis;
        std::uint64_t word;
    } words[] = {{1, 0xFFFF5FFFULL}, {2, 0x3234ULL}};
    for (const auto& expected : words) {
        SCOPED_TRACE(expected.axis);
        EXPECT_EQ(Read("AXIS#.SAFE.FUNCTIONSTATUS", expected.axis), expected.word);
        std::uint64_t fast = 0;
        ASSERT_TRUE(Keyword("AXIS#.SAFE.FUNCTIONSTATUS", expected.axis)->ReadFastAccessValue(fast));
        EXPECT_EQ(fast, expected.word);
    }
    CollectingReply graph;
    ASSERT_NE(Keyword("AXIS#.SAFE.FUNCTIONGRAPH", 2), nullptr);
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    request.output = &graph;
    EXPECT_EQ(Keyword("AXIS#.SAFE.FUNCTIONGRAPH", 2)->Execute(request), STATUS_SUCCESS);
    EXPECT_EQ(graph.Text(), "No configuration");
}

TEST_F(PassThroughPlusTest, ModuleStatesSetTheFlagsAndPostTheRestartRequestsOnce)
{
    CPassThroughPlus& card = Make(2);
    ASSERT_TRUE(card.InitializeBeforeThreadsStart());
    card.GetLink()->SetState(Safety::CDataLinkLayer::Cyclic);
    struct Case
    {
        std::uint8_t first;
        std::uint8_t second;
        std::vector<std::uint32_t> messages;
        std::uint32_t warnings;
        std::uint32_t faults;
    };
    // Axis 1's temperature bit is set throughout, so the warnings show only
    // the state flags.
    card.CyclicData()[14] = 0x80;
    const Case cases[] = {
        {3, 6, {4, 9}, 0, 0},
        {6, 6, {}, 0, 0},
        {6, 8, {}, 0x10, 0},
        {7, 8, {4, 9}, 0x10, 0},
        {3, 9, {}, 0, 0x10},
        {3, 1, {}, 0x4, 0},
        {3, 2, {}, 0x4, 0},
        {3, 255, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 1000 + c.second);
        card.OnModuleStateChanged(c.first);
        (void)Messages();
        card.OnModuleStateChanged(c.second);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(card.GetWarnings(CId(1)).bits, c.warnings);
        EXPECT_EQ(card.GetFaults(CId(1)).bits, c.faults);
        EXPECT_EQ(card.GetFaults(CId(1)).source, 15U);
    }
    // Outside the cyclic link state only request 9 goes out.
    card.GetLink()->SetState(Safety::CDataLinkLayer::StartUp);
    card.OnModuleStateChanged(3);
    card.OnModuleStateChanged(6);
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>{9});
    EXPECT_THROW(card.OnModuleStateChanged(0), AssertException);
    EXPECT_THROW(card.OnModuleStateChanged(10), AssertException);
}

TEST_F(PassThroughPlusTest, WarningsFollowTheLinkTheTemperatureAndTheSwitch)
{
    CPassThroughPlus& card = Make(2);
    EXPECT_EQ(card.GetWarnings(CId(1)).bits, 0U);
    card.GetLink()->SetState(Safety::CDataLinkLayer::Cyclic);
    EXPECT_EQ(card.GetWarnings(CId(1)).bits, 0x2U);
    card.CyclicData()[19] = 0x80;
    EXPECT_EQ(card.GetWarnings(CId(2)).bits, 0U);
    EXPECT_THROW(card.GetWarnings(CId(3)), AssertException);

    // The rotary switch against the SafeID, outside module states 1, 2, 9.
    // The check is the card's periodic function.
    CFunctionList periodic;
    card.RegisterPeriodicFunctions(periodic);
    card.CyclicData()[0] = 6;
    m_module.SetSafeIdSwitch(12);
    periodic.CallAll();
    EXPECT_EQ(card.GetWarnings(CId(2)).bits, 0x40U);
    card.CyclicData()[0] = 2;
    card.CheckSafeIdSwitch();
    EXPECT_EQ(card.GetWarnings(CId(2)).bits, 0U);

    card.GetLink()->m_module_lost = true;
    EXPECT_EQ(card.GetFaults(CId(7)).bits, 0x1U);
}

TEST_F(PassThroughPlusTest, ErrorInstanceIsInUseOnlyWhileTheModuleReportsOne)
{
    Make();
    struct Case
    {
        std::uint32_t stored;
        bool in_use;
        std::uint64_t shown;
    };
    for (const Case& c : {Case{100, false, 0}, Case{0xFFFFFFFF, false, 0}, Case{4, true, 5}, Case{0, true, 1}}) {
        SCOPED_TRACE(c.stored);
        m_module.SetErrorInstance(c.stored);
        EXPECT_EQ(Keyword("SAFE.ERRORINSTANCE")->IsInUse(), c.in_use);
        EXPECT_EQ(Read("SAFE.ERRORINSTANCE"), c.shown);
    }
}

TEST_F(PassThroughPlusTest, WithoutTheSimulatedModuleValuesCannotBeRead)
{
    CPassThroughPlus& card = Make(1, false);
    for (const char* name : {"HW.SMMTEMP1", "SAFE.SWITCH", "SAFE.ID", "SAFE.IDANDCRC", "SAFE.ERROR",
                             "SAFE.ERRORINSTANCE", "AXIS#.SAFE.FSOE.WATCHDOGTIME"}) {
        SCOPED_TRACE(name);
        EStatus status = STATUS_SUCCESS;
        (void)ReadWithStatus(name, status);
        EXPECT_EQ(status, 1);
    }
    card.SetFirmwareVersionText("1.01");
    CollectingReply info;
    EXPECT_EQ(card.PrintInfo(info), STATUS_SUCCESS);
    EXPECT_EQ(info.Text(), "\r\nSafety\r\nSafety type           : Pass-Through Plus\r\nSafety version        : 1.01\r\n");
    CollectingReply log;
    EXPECT_EQ(card.PrintValidationLog(log), 1);
}

TEST_F(PassThroughPlusTest, InfoAndValidationLogComeFromTheModule)
{
    CPassThroughPlus& card = Make();
    card.SetFirmwareVersionText("S_01-02-003-and-more-text");
    CollectingReply info;
    EXPECT_EQ(card.PrintInfo(info), STATUS_SUCCESS);
    EXPECT_EQ(info.Text(), "\r\nSafety\r\nSafety type           : Pass-Through Plus\r\n"
                           "Safety assembly number: My Model Number\r\n"
                           "Safety serial         : My Serial Number\r\n"
                           "Safety hw revision    : R2.0\r\n"
                           "Safety version        : S_01-02-003-and-more\r\n");
    CollectingReply log;
    EXPECT_EQ(card.PrintValidationLog(log), STATUS_SUCCESS);
    const std::string text = log.Text();
    EXPECT_EQ(text.rfind("17;commissn;cleared;2017-11-08T10:25:04Z\r\n"), text.size() - 42);
}

TEST_F(PassThroughPlusTest, CycleTakesTheStoInputBits)
{
    CHwInterface hw;
    for (const bool input_mode : {false, true}) {
        SCOPED_TRACE(input_mode);
        m_list = std::make_unique<CCommandList>();
        CPassThroughPlus::HardwareValues values;
        values.axis_count = 2;
        values.fpga_cyclic = &hw.GetCyclic();
        values.input_mode = input_mode;
        m_card = std::make_unique<CPassThroughPlus>(values, *m_list, Safety::CSafetySystem::Settings{});
        hw.GetCyclic().SimWrite16(CPassThroughPlus::STO_WORD_AXIS_1, 0x6);
        hw.GetCyclic().SimWrite16(CPassThroughPlus::STO_WORD_AXIS_2, 0x3);
        m_card->Cycle();
        EXPECT_EQ(m_card->GetInputBits(), input_mode ? 0x2 : 0xE);
    }
    EXPECT_THROW(
        {
            CPassThroughPlus::HardwareValues values;
            values.axis_count = 3;
            CPassThroughPlus card(values, *m_list, Safety::CSafetySystem::Settings{});
        },
        AssertException);
}

TEST_F(PassThroughPlusTest, FirmwareUpgradeNeedsDisabledAxesAndTheUpdateMode)
{
    CPassThroughPlus& card = Make(2);
    ASSERT_TRUE(card.InitializeBeforeThreadsStart());
    auto* active_1 = new ValueKeyword(CPassThroughPlus::ID_AXIS_ACTIVE, "AXIS#.ACTIVE", 1, 0);
    auto* active_2 = new ValueKeyword(CPassThroughPlus::ID_AXIS_ACTIVE, "AXIS#.ACTIVE", 2, 1);
    m_list->RegisterCommand(active_1);
    m_list->RegisterCommand(active_2);
    card.SetFirmwareUpdateWait(10);
    EXPECT_EQ(card.UpgradeFirmware("FwSmmOperational", 0), 11);
    EXPECT_TRUE(m_log.Contains("All axes must be disabled when running the Pass-Through Plus firmware upgrade"));
    EXPECT_EQ(card.GetLink()->m_firmware_update_step.load(), 0U);
    active_2->value = 0;
    EXPECT_EQ(card.UpgradeFirmware("FwSmmOperational", 0), 125);
    EXPECT_TRUE(m_log.Contains("Failed to transition to FW update state: 125"));
    EXPECT_EQ(card.GetLink()->m_firmware_update_step.load(), 0U);
    EXPECT_EQ(card.DownloadParameters("ParamSmmUser", 0), 1);
}

}  // namespace
