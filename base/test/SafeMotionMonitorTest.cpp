// The safe motion monitor card against the simulated module and stand-in
// keywords of its neighbours: identity and version, the cyclic step and its
// words, the texts, brakes, transfers and the encoder and UART hooks. The
// module of the transfers is played on a std::thread (SafetyModulePlayer).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaSafetyUart.h"
#include "CHwInterface.h"
#include "CLogEntryFromIsr.h"
#include "CLogPublisherISR.h"
#include "CollectingReply.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CCyclicData.h"
#include "Safety/CPassThroughPlus.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSetSafeParametersCommandData.h"
#include "Safety/CSmmSimulation.h"
#include "SafetyModulePlayer.h"
#include "ScopedLogCapture.h"

namespace {

using Safety::CParameterEntry;
using Safety::CSafeMotionMonitor;

// A neighbour's keyword: it keeps a value, records writes and actions and
// accepts observers.
class SafeMotionMonitorFakeKeyword : public CCommand
{
public:
    SafeMotionMonitorFakeKeyword(std::uint16_t id, const char* name, std::uint16_t instance, std::uint64_t initial = 0)
        : CCommand(id, name, instance, ATT_GROUPED), value(initial)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::Read || request.operation == CmdOperation::ReadInternal) {
            request.value = value;
        }
        return STATUS_SUCCESS;
    }
    EStatus ReadDirect(std::uint64_t& result) override
    {
        result = value;
        return STATUS_SUCCESS;
    }
    EStatus WriteDirect(std::uint32_t /*argument*/, const std::uint64_t* written) override
    {
        writes.push_back(*written);
        value = *written;
        return STATUS_SUCCESS;
    }
    EStatus RunAction(std::uint32_t /*requester*/, std::uint32_t a, std::uint32_t /*b*/) override
    {
        actions.push_back(a);
        return STATUS_SUCCESS;
    }
    bool SetObserverFunction(ObserverFunction /*function*/) override { return true; }

    std::uint64_t value;
    std::vector<std::uint64_t> writes;
    std::vector<std::uint32_t> actions;
};

// The safety fieldbus UART with scripted answers.
class ScriptedUart : public CFpgaSafetyUart
{
public:
    explicit ScriptedUart(CFpgaGeneralPurposeDouble& fpga) : CFpgaSafetyUart(fpga, m_pin, 1) {}
    EStatus Transmit(const Safety::CUartFrame& /*frame*/) override
    {
        ++transmits;
        return STATUS_SUCCESS;
    }
    EReceive Receive(Safety::CUartFrame& frame) override
    {
        ++receives;
        if (!answer) {
            return Nothing;
        }
        frame = *answer;
        return FrameRead;
    }
    std::unique_ptr<Safety::CUartFrame> answer;
    int transmits = 0;
    int receives = 0;

private:
    std::uint8_t m_pin = 0;
};

class SafeMotionMonitorTest : public ::testing::Test
{
protected:
    CSafeMotionMonitor& Make(std::uint8_t axes = 1, std::uint8_t option = 3, bool attach = true,
                             const char* drive_version = "M_02-12-00-001")
    {
        CSafeMotionMonitor::HardwareValues values;
        // The test thread plays the module: a wait that fits a busy machine.
        values.cyclic_wait_ms = 1000;
        values.parameter_wait_ms = 2000;
        values.safety_option = option;
        values.axis_count = axes;
        values.brake_count = 2;
        values.drive_serial = "1234";
        values.drive_firmware_version = drive_version;
        values.pair_flag = pair_flag;
        values.fsoe_uart = &m_uart;
        m_card = std::make_unique<CSafeMotionMonitor>(values, m_list, Safety::SafetyAxisContext{1},
                                                      Safety::CSafetySystem::Settings{});
        if (attach) {
            m_card->AttachSmmSimulation(m_module);
        }
        return *m_card;
    }
    // The card initialised as at start, with its link then put in `state`.
    CSafeMotionMonitor& Started(std::uint8_t axes, std::uint32_t link_state)
    {
        CSafeMotionMonitor& card = Make(axes);
        EXPECT_TRUE(card.InitializeBeforeThreadsStart());
        card.GetLink()->SetState(link_state);
        return card;
    }
    SafeMotionMonitorFakeKeyword* Add(std::uint16_t id, const char* name, std::uint16_t instance, std::uint64_t value = 0)
    {
        auto* keyword = new SafeMotionMonitorFakeKeyword(id, name, instance, value);
        m_list.RegisterCommand(keyword);
        return keyword;
    }
    Safety::CParameterEntry& ModuleEntry(std::uint16_t number)
    {
        Safety::CParameterEntry* entry = nullptr;
        EXPECT_EQ(m_module.GetSmmParameters().GetEntry(number, entry), 0);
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

    bool pair_flag = false;
    ScopedLogCapture m_log;
    CHwInterface m_hw;
    ScriptedUart m_uart{m_hw.GetGeneralPurposeFake()};
    CCommandList m_list;
    CSmmSimulation m_module;
    std::unique_ptr<CSafeMotionMonitor> m_card;
};

// ---- identity and version ----

TEST_F(SafeMotionMonitorTest, VersionTextGivesTheGeneration)
{
    struct Case
    {
        const char* text;
        std::uint8_t generation;
    };
    const Case cases[] = {{"S_01-04-012", 1}, {"S_01-10-000", 1}, {"S_01-20-000", 2},
                          {"S_01-19-000_rc1", 1}, {"1.04", 1}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSafeMotionMonitor& card = Make();
        EXPECT_EQ(card.GetParameterRevision(), 1) << "unread";
        card.SetFirmwareVersionText(c.text);
        card.UpdateFirmwareGeneration();
        EXPECT_EQ(card.GetFirmwareGeneration(), c.generation);
        EXPECT_EQ(card.GetParameterRevision(), c.generation);
        EXPECT_EQ(Safety::IsSmmVersionBelow1_2(card.GetFirmwareGeneration()), c.generation == 1);
    }
}

// The fixed entries each card enters in its parameter cache: never read and
// not refreshed with the whole cache.
TEST_F(SafeMotionMonitorTest, EachCardCachesItsFixedValuesWithoutRefresh)
{
    CSafeMotionMonitor& monitor = Make();
    CCommandList list;
    Safety::CPassThroughPlus pass_through({}, list, Safety::CSafetySystem::Settings{});
    const struct
    {
        const char* card;
        Safety::CParameterCache& cache;
        std::uint16_t id;
        std::uint32_t type;
        std::uint32_t size;
    } cases[] = {{"monitor", monitor.GetParameterCache(), 5, 7, 5},
                 {"monitor", monitor.GetParameterCache(), 1, 3, 2},
                 {"monitor", monitor.GetParameterCache(), 19, 7, 8},
                 {"pass-through plus", pass_through.GetParameterCache(), 5, 7, 5},
                 {"pass-through plus", pass_through.GetParameterCache(), 19, 7, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << " " << c.id);
        const Safety::CParameterCache::Entry* entry = c.cache.Find(c.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, c.type);
        EXPECT_EQ(entry->size, c.size);
        EXPECT_EQ(entry->data, std::vector<std::uint8_t>(c.size, 0));
        EXPECT_EQ(entry->refresh, 0U);
        EXPECT_EQ(entry->state, Safety::CParameterCache::NEVER_READ);
    }
}

TEST_F(SafeMotionMonitorTest, VersionWordIsShownWhenTheModuleGaveNoText)
{
    CSafeMotionMonitor& card = Make();
    for (const auto& [word, text] : {std::pair<std::uint16_t, const char*>{0x0104, "1.04"}, {0x020C, "2.12"}}) {
        m_module.GetSmmParameters().m_firmware_version = word;
        card.ReadFirmwareVersion();
        EXPECT_STREQ(card.GetFirmwareVersion(), text);
    }
    card.SetFirmwareVersionText("S_01-20-000");
    card.ReadFirmwareVersion();
    EXPECT_STREQ(card.GetFirmwareVersion(), "S_01-20-000");

    CSafeMotionMonitor& unattached = Make(1, 3, false);
    unattached.ReadFirmwareVersion();
    EXPECT_STREQ(unattached.GetFirmwareVersion(), "0.00");
}

TEST_F(SafeMotionMonitorTest, ModuleValuesAreReadByTypeAndLength)
{
    CSafeMotionMonitor& card = Make();
    std::uint16_t word = 0;
    m_module.GetSmmParameters().m_firmware_version = 0x0103;
    EXPECT_EQ(card.ReadValueFromModule(1, &word, CParameterEntry::TYPE_U16, 2), 0);
    EXPECT_EQ(word, 0x0103);
    EXPECT_EQ(card.ReadValueFromModule(1, &word, CParameterEntry::TYPE_U32, 2), 9);
    EXPECT_EQ(card.ReadValueFromModule(1, &word, CParameterEntry::TYPE_U16, 4), 257);
    EXPECT_EQ(card.ReadValueFromModule(0x7FF, &word, CParameterEntry::TYPE_U16, 2), 2);

    struct Case
    {
        std::uint32_t stored;
        std::uint32_t instance;
    };
    for (const Case& c : {Case{100, 0}, Case{0xFFFFFFFF, 0}, Case{0, 1}, Case{4, 5}}) {
        SCOPED_TRACE(c.stored);
        m_module.SetErrorInstance(c.stored);
        std::uint16_t status = 1;
        EXPECT_EQ(card.GetErrorInstance(status), c.instance);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(card.HasErrorInstance(), c.instance != 0);
    }
    std::uint8_t state = 0;
    std::uint8_t safe_id = 0;
    std::uint32_t crc = 0;
    EXPECT_EQ(card.GetStateSafeIdCrc(state, safe_id, crc), 0);
    EXPECT_EQ(safe_id, 38);
    EXPECT_EQ(state, 0xFF);

    CSafeMotionMonitor& unattached = Make(1, 3, false);
    std::uint16_t status = 0;
    EXPECT_EQ(unattached.GetErrorInstance(status), 0U);
    EXPECT_EQ(status, 1);
    CollectingReply info;
    EXPECT_EQ(unattached.PrintInfo(info), STATUS_SUCCESS);
    EXPECT_EQ(info.Text(), "\r\nSafety\r\nSafety type           : Safe Motion Monitor\r\nSafety version        : \r\n");
}

TEST_F(SafeMotionMonitorTest, SafeIdNotificationsSetTheStatus)
{
    CSafeMotionMonitor& card = Make();
    card.GetParameterHandler().NotifySafeId(85, 7);
    EXPECT_TRUE(m_log.Contains("SafeID: 7 (changed)"));
    EXPECT_EQ(card.GetSafeIdStatus(), 3);
    EXPECT_EQ(card.GetSafeId(), 7);
    card.GetParameterHandler().NotifySafeId(255, 9);
    EXPECT_EQ(card.GetSafeIdStatus(), 2);
    EXPECT_EQ(card.GetSafeId(), 7);
    card.GetParameterHandler().NotifySafeId(170, 4);
    EXPECT_TRUE(m_log.Contains("SafeID: 4 (invalid)"));
    EXPECT_EQ(card.GetSafeIdStatus(), 3);
    EXPECT_THROW(card.GetParameterHandler().NotifySafeId(1, 4), AssertException);
}

TEST_F(SafeMotionMonitorTest, StartLeavesTheLinkRestoringAfterOneRebootRequest)
{
    CSafeMotionMonitor& card = Make(2);
    EXPECT_TRUE(card.InitializeBeforeThreadsStart());
    EXPECT_EQ(card.GetLink()->GetState(), 7U);
    EXPECT_EQ(card.CyclicData()[0], 0xFF);
    ASSERT_NE(card.GetFunctionGraph(2), nullptr);
    EXPECT_TRUE(card.GetFunctionGraph(2)->IsModuleType3());
    EXPECT_EQ(card.GetKeywordName(96), "AXIS#.SAFEPARAM.SBC.BRAKE1ATTACHED");
    EXPECT_EQ(card.GetKeywordName(131), "AXIS#.SAFEPARAM.SLS_*.VELLIMIT");
    EXPECT_THROW(Make(3), AssertException);
}

TEST_F(SafeMotionMonitorTest, ParameterAccessorsReadAndWriteThroughTheCard)
{
    CSafeMotionMonitor& card = Started(1, 3);
    m_module.GetSmmParameters().m_firmware_version = 0x0203;
    Safety::CGetSafeParametersCommandData<std::uint16_t> version(card, 1, CParameterEntry::TYPE_U16);
    std::uint64_t value = 0;
    EXPECT_EQ(version.Get(value), 0);
    EXPECT_EQ(value, 0x0203U);
    Safety::CGetSafeParametersCommandData<std::uint16_t> wrong(card, 1, CParameterEntry::TYPE_U32);
    EXPECT_EQ(wrong.Get(value), 9);

    Safety::CSetSafeParametersCommandData<std::uint8_t> odd(card, 0x30EA, 9, 1);
    EXPECT_EQ(odd.SetValue(1), 1);
    EXPECT_TRUE(m_log.Contains("Unexpected type of safe parameter (parameter number: 30ea, type: 9)"));
    Safety::CSetSafeParametersCommandData<std::uint8_t> byte(card, 0x30EA, CParameterEntry::TYPE_U8);
    EXPECT_EQ(byte.SetValue(2), 0);
    card.GetLink()->SetState(7);
    EXPECT_EQ(byte.SetValue(2), 52);
}

// ---- cyclic step, faults and warnings ----

TEST_F(SafeMotionMonitorTest, ModuleStateChangesPostTheRestartMessages)
{
    CSafeMotionMonitor& card = Started(1, 3);
    struct Case
    {
        std::uint8_t first;
        std::uint8_t second;
        std::vector<std::uint32_t> messages;
    };
    const Case cases[] = {{3, 6, {4, 9, 12}}, {7, 6, {}}, {3, 8, {4, 9, 12}}, {6, 8, {}}, {4, 5, {4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 10 + c.second);
        card.OnModuleStateChanged(c.first);
        (void)Messages();
        card.OnModuleStateChanged(c.second);
        EXPECT_EQ(Messages(), c.messages);
    }
    // Outside the cyclic link state only message 9 goes out.
    card.GetLink()->SetState(2);
    card.OnModuleStateChanged(3);
    card.OnModuleStateChanged(6);
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>{9});
    EXPECT_THROW(card.OnModuleStateChanged(0), AssertException);
    EXPECT_THROW(card.OnModuleStateChanged(100), AssertException);
}

TEST_F(SafeMotionMonitorTest, CycleSendsPositionAndFollowsTheSafeStops)
{
    SafeMotionMonitorFakeKeyword* position[2] = {Add(122, "", 1, 1ULL << 32), Add(122, "", 2, static_cast<std::uint64_t>(-(3LL << 31)))};
    SafeMotionMonitorFakeKeyword* ss1[2] = {Add(1236, "", 1), Add(1236, "", 2)};
    SafeMotionMonitorFakeKeyword* ss2[2] = {Add(1237, "", 1), Add(1237, "", 2)};
    SafeMotionMonitorFakeKeyword* end[2] = {Add(1238, "", 1), Add(1238, "", 2)};
    (void)position;
    (void)ss2;
    CSafeMotionMonitor& card = Make(2);
    card.Cycle();
    EXPECT_EQ(card.GetDriveValues().position[0], 21600);
    EXPECT_EQ(card.GetDriveValues().position[1], -32400);

    // SS1_2 of axis 2: byte b+2 = 20, bit 4.
    auto& data = card.CyclicData();
    data[20] = 0x10;
    card.Cycle();
    EXPECT_EQ(ss1[1]->writes, std::vector<std::uint64_t>{10000000});
    EXPECT_TRUE(ss1[0]->writes.empty());
    data[20] = 0;
    card.Cycle();
    EXPECT_EQ(end[1]->actions, std::vector<std::uint32_t>{2});

    // A stop left to the module: nothing written or run, the bit kept.
    card.GetSafeStop(2, CSafeMotionMonitor::CSafeStop::KIND_SS1, 2)->SetMode(1);
    data[20] = 0x10;
    card.Cycle();
    card.GetSafeStop(2, CSafeMotionMonitor::CSafeStop::KIND_SS1, 2)->SetMode(0);
    card.Cycle();
    EXPECT_EQ(ss1[1]->writes.size(), 1U);
    data[20] = 0;
    card.Cycle();
    EXPECT_EQ(end[1]->actions, (std::vector<std::uint32_t>{2, 2}));
    // SS2_1 of axis 1 runs the end with 3.
    data[15] = 0x40;
    card.Cycle();
    data[15] = 0;
    card.Cycle();
    EXPECT_EQ(ss2[0]->writes, std::vector<std::uint64_t>{10000000});
    EXPECT_EQ(end[0]->actions, std::vector<std::uint32_t>{3});
}

// Each of the ten safe stops follows its own function bit (byte b+2 of its
// axis's function group) of the cyclic data as the module's blocks store it:
// a set bit writes that stop's deceleration to its axis's SS1 or SS2 stop,
// a cleared bit ends it (2 for SS1, 3 for SS2); nothing else moves.
TEST_F(SafeMotionMonitorTest, EachSafeStopFollowsItsFunctionBitInTheCyclicData)
{
    using Stop = CSafeMotionMonitor::CSafeStop;
    struct Case
    {
        std::uint16_t axis;
        std::uint8_t kind;
        std::uint16_t instance;
        std::uint8_t mask;
    };
    std::vector<Case> cases;
    for (std::uint16_t axis = 1; axis <= 2; ++axis) {
        cases.push_back({axis, Stop::KIND_SS1, 1, 0x08});
        cases.push_back({axis, Stop::KIND_SS1, 2, 0x10});
        cases.push_back({axis, Stop::KIND_SS1, 3, 0x20});
        cases.push_back({axis, Stop::KIND_SS2, 1, 0x40});
        cases.push_back({axis, Stop::KIND_SS2, 2, 0x80});
    }
    SafeMotionMonitorFakeKeyword* stops[2][2] = {{Add(1236, "", 1), Add(1236, "", 2)},
                                                 {Add(1237, "", 1), Add(1237, "", 2)}};
    SafeMotionMonitorFakeKeyword* end[2] = {Add(1238, "", 1), Add(1238, "", 2)};
    CSafeMotionMonitor& card = Make(2);
    // A module block as the link receives it: module state 0xFF, no function bit.
    std::uint8_t block[Safety::CCyclicData::SIZE] = {0xFF, 0xC0, 0x40};
    card.CyclicData().Store(block);
    card.Cycle();
    std::uint32_t deceleration = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << (c.kind == Stop::KIND_SS1 ? " SS1_" : " SS2_")
                                        << c.instance);
        for (auto* keyword : {stops[0][0], stops[0][1], stops[1][0], stops[1][1], end[0], end[1]}) {
            keyword->writes.clear();
            keyword->actions.clear();
        }
        card.GetSafeStop(c.axis, c.kind, c.instance)->SetDeceleration(++deceleration);
        const std::size_t byte = (c.axis == 1 ? 13U : 18U) + 2U;
        block[byte] = c.mask;
        card.CyclicData().Store(block);
        card.Cycle();
        for (std::uint8_t kind = 0; kind < 2; ++kind) {
            for (std::uint16_t axis = 1; axis <= 2; ++axis) {
                const bool mine = kind == c.kind && axis == c.axis;
                EXPECT_EQ(stops[kind][axis - 1U]->writes, mine ? std::vector<std::uint64_t>{deceleration}
                                                               : std::vector<std::uint64_t>{});
            }
        }
        EXPECT_TRUE(end[0]->actions.empty() && end[1]->actions.empty());
        block[byte] = 0;
        card.CyclicData().Store(block);
        card.Cycle();
        EXPECT_EQ(end[c.axis - 1U]->actions, std::vector<std::uint32_t>{c.kind == Stop::KIND_SS1 ? 2U : 3U});
        EXPECT_TRUE(end[2U - c.axis]->actions.empty());
    }
}

// The card's log reader, bound to the card's thread at start, counts the
// card's cycles while it is enabled and the log publisher carries the safety
// device's entries (mask value 4), and asks the thread for a log read (job 6)
// once every m_number_cycles_between_reads cycles, only while the link is
// cyclic; its count goes on outside the cyclic link state.
TEST_F(SafeMotionMonitorTest, LogReaderAsksForALogReadOncePerReaderPeriod)
{
    struct Case
    {
        const char* what;
        std::uint32_t mask;
        std::uint8_t enabled;
        std::uint32_t link_state;
        std::size_t reads;
    };
    constexpr std::uint32_t kThreadAndFieldbus = 10;
    constexpr std::uint32_t kWithSafetyDevice = kThreadAndFieldbus | 4U;
    const Case cases[] = {
        {"safety device source on", kWithSafetyDevice, 1, 3, 3},
        {"safety device source off", kThreadAndFieldbus, 1, 3, 0},
        {"reader disabled", kWithSafetyDevice, 0, 3, 0},
        {"link not cyclic", kWithSafetyDevice, 1, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSafeMotionMonitor& card = Started(1, c.link_state);
        Safety::CSafetyUartLinesReader& reader = card.GetUartLinesReader();
        EXPECT_EQ(reader.m_number_cycles_between_reads, 200U);
        reader.m_number_cycles_between_reads = 4;
        reader.m_enabled = c.enabled;
        m_log.Publisher().SetEnabledMask(c.mask);
        std::size_t reads = 0;
        for (int cycle = 0; cycle < 13; ++cycle) {
            card.GetLink()->SetState(c.link_state);
            card.Cycle();
            for (const std::uint32_t message : Messages()) {
                reads += message == Safety::CSafetyThread::JOB_READ_LOG ? 1 : 0;
            }
        }
        m_log.Publisher().SetEnabledMask(kThreadAndFieldbus);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(reader.m_cycle_count, c.mask == kWithSafetyDevice && c.enabled != 0 ? 1U : 0U);
    }
}

TEST_F(SafeMotionMonitorTest, FsoeTransitionsOutOfProcessDataAreLogged)
{
    CLogPublisherISR isr(0, 1, 1);
    CLogPublisherISR* previous = CLogPublisherISR::GetGlobal();
    CLogPublisherISR::SetGlobal(&isr);
    CSafeMotionMonitor& card = Make(2);
    auto& data = card.CyclicData();
    // Axis 1: process data, then reset; axis 2: session without process data before.
    data[23] = 0x36;
    card.Cycle();
    data[23] = 0x2A;
    data[24] = 0x4E;
    card.Cycle();
    data[23] = 0x36;
    card.Cycle();
    data[23] = 0x08;
    card.Cycle();
    std::vector<std::uint32_t> messages;
    for (isr.BeginRead(); !isr.IsEmpty(); isr.Next()) {
        messages.push_back(static_cast<const CLogEntryFromIsr&>(isr.CurrentEntry()).GetMessageNumber());
    }
    CLogPublisherISR::SetGlobal(previous);
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{18, 19}));
}

TEST_F(SafeMotionMonitorTest, FunctionStatusPacksTheAxisBlock)
{
    CSafeMotionMonitor& card = Make(2);
    auto& data = card.CyclicData();
    data[18] = 0x12;
    data[19] = 0xF4;
    data[20] = 0x56;
    data[21] = 0x78;
    data[22] = 0x0D;
    card.UpdateFunctionState(CId(2));
    // Bits 12-15 of the little-endian word give way to the low bits of b+4.
    EXPECT_EQ(card.GetFunctionStatus(CId(2)), 0x78565412U);
}

TEST_F(SafeMotionMonitorTest, WarningsFollowTheLinkStateAndTheCertifiedPair)
{
    CSafeMotionMonitor& card = Started(1, 2);
    card.CyclicData()[14] = 0x20;
    EXPECT_EQ(card.GetWarnings(CId(1)).bits & 0x3U, 0U);
    card.GetLink()->SetState(3);
    EXPECT_EQ(card.GetWarnings(CId(1)).bits & 0x3U, 0x3U);

    struct Case
    {
        const char* drive;
        const char* module;
        bool flag;
        bool warned;
    };
    const Case cases[] = {{"M_02-10-00-103", "1.04", true, false},
                          {"M_02-10-00-103", "1.04", false, true},
                          {"M_02-10-00-104", "1.04", true, true},
                          {"M_02-10-00-103", "D_01-04-000", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drive) + c.module + (c.flag ? "1" : "0"));
        pair_flag = c.flag;
        CSafeMotionMonitor& paired = Make(1, 3, true, c.drive);
        paired.SetFirmwareVersionText(c.module);
        EXPECT_EQ((paired.GetWarnings(CId(1)).bits & 0x100U) != 0, c.warned);
        EXPECT_EQ((paired.GetWarnings(CId(1)).bits & 0x80U) != 0, c.module[0] == 'D');
        paired.SetCertifiedPairCheck(false);
        EXPECT_EQ(paired.GetWarnings(CId(1)).bits & 0x100U, 0U);
    }
}

// ---- texts ----

TEST_F(SafeMotionMonitorTest, ConfigurationErrorNamesParameterAxisInstanceAndError)
{
    CSafeMotionMonitor& card = Make();
    card.CreateFunctionGraphs(m_list);
    struct Case
    {
        std::array<std::uint8_t, 3> value;
        const char* text;
    };
    const Case cases[] = {
        {{37, 0x12, 0x60},
         "Parameter: [96] AXIS#.SAFEPARAM.SBC.BRAKE1ATTACHED\r\nAxis: 1\r\nInstance: 2\r\nError: [37] Incorrect "
         "password\r\n"},
        {{0, 0, 0}, "No error present"},
        {{45, 0x20, 0xFE}, "Parameter: [254] Unknown\r\nError: [45] Unrecognized error code\r\n"},
        {{2, 0x30, 0x04}, "Parameter: [4] SAFE.ERROR\r\nAxis: 3\r\nInstance: 0\r\nError: [2] Parameter invalid\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_module.GetSmmParameters().m_config_error = c.value;
        CollectingReply out;
        EXPECT_EQ(card.PrintConfigurationError(out), STATUS_SUCCESS);
        EXPECT_EQ(out.Text(), c.text);
    }
    CollectingReply none;
    EXPECT_EQ(Make(1, 3, false).PrintConfigurationError(none), 1);
    EXPECT_EQ(none.Text(), "");
}

TEST_F(SafeMotionMonitorTest, ValidationLogListsTheRecordsUntilAnEmptyOne)
{
    CSafeMotionMonitor& card = Make();
    CollectingReply out;
    EXPECT_EQ(card.PrintValidationLog(out), STATUS_SUCCESS);
    std::vector<std::string> lines;
    std::string text = out.Text();
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n")) {
        lines.push_back(text.substr(0, end));
        text.erase(0, end + 2);
    }
    EXPECT_EQ(text, "");
    ASSERT_EQ(lines.size(), 18U);
    EXPECT_EQ(lines[2], "2;commissn;validated by commissioning team.;2018-05-30T09:41:07Z");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::size_t last = lines[i].rfind(';');
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        EXPECT_EQ(std::sscanf(lines[i].c_str() + last + 1, "%04d-%02d-%02dT%02d:%02d:%02dZ", &y, &mo, &d, &h, &mi, &s),
                  6);
        EXPECT_EQ(lines[i].substr(0, lines[i].find(';')), std::to_string(i));
    }
    // An empty first record ends the log at once.
    std::fill(ModuleEntry(0x11).m_array, ModuleEntry(0x11).m_array + 48, 0);
    CollectingReply empty;
    EXPECT_EQ(card.PrintValidationLog(empty), STATUS_SUCCESS);
    EXPECT_EQ(empty.Text(), "");
}

// ---- brakes ----

TEST_F(SafeMotionMonitorTest, BrakeCurrentIsSupervisedOnceTheStateHolds)
{
    CSafeMotionMonitor& card = Make();
    struct Case
    {
        std::uint16_t current;
        std::uint8_t state;
        std::uint16_t status;
    };
    const Case cases[] = {{100, 8, 0}, {2201, 8, 256}, {99, 5, 1}, {2200, 5, 0}, {5000, 2, 0}, {5000, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        m_module.GetSmmParameters().m_brake1_current = c.current;
        (void)card.GetBrakeCurrentStatus(1, 0);
        card.UpdateBrakeCurrents();
        (void)card.GetBrakeCurrentStatus(1, c.state);
        card.UpdateBrakeCurrents();
        card.UpdateBrakeCurrents();
        const Safety::BrakeCurrentStatus status = card.GetBrakeCurrentStatus(1, c.state);
        EXPECT_EQ(status.status, c.status);
        EXPECT_FALSE(status.failed);
    }
    CSafeMotionMonitor& unattached = Make(1, 3, false);
    (void)unattached.GetBrakeCurrentStatus(1, 8);
    unattached.UpdateBrakeCurrents();
    unattached.UpdateBrakeCurrents();
    const Safety::BrakeCurrentStatus failed = unattached.GetBrakeCurrentStatus(1, 8);
    EXPECT_EQ(failed.status, 0);
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(m_log.Contains("Failed obtaining brake current output 1 from SMM (1)"));
}

TEST_F(SafeMotionMonitorTest, BrakeSettingsThatDisagreeWithTheModuleFlagTheAxis)
{
    Add(568, "AXIS#.MOTOR.BRAKE", 1, 1);
    SafeMotionMonitorFakeKeyword* brake_axis[2] = {Add(500, "BRAKE#.AXIS", 1, 0), Add(500, "BRAKE#.AXIS", 2, 0)};
    SafeMotionMonitorFakeKeyword* active = Add(1291, "AXIS#.ACTIVE", 1, 0);
    CSafeMotionMonitor& card = Started(1, 3);
    *ModuleEntry(0x1060).m_u8 = 1;
    card.CheckBrakeParameters();
    EXPECT_TRUE(m_log.Contains("No brake assigned to axis 1 with BRAKE#.AXIS, but AXIS1.MOTOR.BRAKE is set"));
    EXPECT_TRUE(card.IsBrakeInconsistent(1));
    EXPECT_EQ(card.GetWarnings(CId(1)).bits & 0x8U, 0x8U);
    EXPECT_EQ(card.GetFaults(CId(1)).bits & 0x20U, 0U);
    active->value = 1;
    EXPECT_EQ(card.GetFaults(CId(1)).bits & 0x20U, 0x20U);

    brake_axis[0]->value = 1;
    card.CheckBrakeParameters();
    EXPECT_FALSE(card.IsBrakeInconsistent(1));
    (void)brake_axis;

    CSafeMotionMonitor& unattached = Make(1, 3, false);
    unattached.CheckBrakeParameters();
    EXPECT_TRUE(m_log.Contains("SMM parameters: Cannot read Brake_1 attached (axis 1)"));
    EXPECT_TRUE(unattached.IsBrakeReadFailed());
    EXPECT_EQ(unattached.GetFaults(CId(1)).bits & 0x20U, 0x20U);
}

TEST_F(SafeMotionMonitorTest, BrakeRequestsStandOnlyWhenPosted)
{
    CSafeMotionMonitor& card = Started(1, 2);
    EXPECT_FALSE(card.RequestBrake(7, 1));
    EXPECT_EQ(card.GetBrakeRequestState(1), 0U);
    card.GetLink()->SetState(3);
    EXPECT_TRUE(card.RequestBrake(7, 1));
    EXPECT_EQ(card.GetBrakeRequestState(1), 1U);
    EXPECT_TRUE(card.RequestBrake(7, 1));
    // A release against the pending apply is refused.
    EXPECT_FALSE(card.RequestBrake(6, 1));
    EXPECT_FALSE(card.RequestBrake(9, 1));
    // Nobody runs the link: the command's wait expires and the brake goes
    // back to idle, so the next request is sent again.
    card.BrakeCommandStep();
    EXPECT_TRUE(m_log.Contains("Failed commanding SMM to apply brake: 125"));
    EXPECT_EQ(card.GetBrakeRequestState(1), 0U);
    EXPECT_TRUE(card.RequestBrake(7, 1));
    {
        SafetyTest::SafetyModulePlayer module(
            card.GetCyclicHandler(),
            SafetyTest::CyclicModule([](const SafetyTest::Bytes&) { return SafetyTest::Bytes{0x1A}; }));
        card.BrakeCommandStep();
        EXPECT_EQ(SafetyTest::FirstCyclicRequest(module.Sent()), (SafetyTest::Bytes{5, 0xAA, 0x40}));
    }
    EXPECT_EQ(card.GetBrakeRequestState(1), 3U);
    EXPECT_FALSE(card.RequestBrake(7, 1));
    EXPECT_TRUE(card.RequestBrake(6, 1));
    EXPECT_THROW(card.RequestBrake(7, 3), AssertException);
}

TEST_F(SafeMotionMonitorTest, BrakeTestCommandsAndReleasePermission)
{
    CSafeMotionMonitor& card = Started(2, 2);
    EXPECT_EQ(card.SafeBrakeTestCommand(1, 1, 0, 0), 3);
    EXPECT_TRUE(m_log.Contains("SBT cannnot be started with no brake attached to axis 1"));
    EXPECT_EQ(card.SafeBrakeTestCommand(1, 1, 1, 0), 52);
    card.GetLink()->SetState(3);
    EXPECT_EQ(card.SafeBrakeTestCommand(2, 1, 1, 0), 3);
    EXPECT_TRUE(m_log.Contains("Invalid safe brake test command (2)"));
    EXPECT_EQ(card.SafeBrakeTestCommand(1, 1, 1, 0), 0);

    EXPECT_EQ(card.AbortBrakeTest(3), 3);
    EXPECT_EQ(card.AbortBrakeTest(1), 52);
    card.GetBrakeTest()->GetMachine(1)->state = 3;
    EXPECT_EQ(card.AbortBrakeTest(1), 0);
    EXPECT_EQ(card.GetBrakeTest()->GetMachine(1)->state, 4);

    bool permission = false;
    card.CyclicData()[2] = 0x80;
    EXPECT_TRUE(card.GetBrakeReleasePermission(CId(2), 1, permission));
    EXPECT_TRUE(permission);
    EXPECT_TRUE(card.GetBrakeReleasePermission(CId(2), 2, permission));
    EXPECT_FALSE(permission);
    EXPECT_FALSE(card.GetBrakeReleasePermission(CId(3), 1, permission));
}

// ---- transfers ----

TEST_F(SafeMotionMonitorTest, PasswordChangeChecksCharactersLinkAndLength)
{
    CSafeMotionMonitor& card = Started(1, 2);
    EXPECT_EQ(card.ChangePassword("abc defgh", "abcdefgh"), 3);
    EXPECT_TRUE(m_log.Contains("New password contains non visible ASCII characters"));
    EXPECT_EQ(card.ChangePassword("abcdefgh", "abcdefgh"), 52);
    card.GetLink()->SetState(3);
    EXPECT_EQ(card.ChangePassword("abcdefgh", "abcdefg"), 3);
    EXPECT_TRUE(m_log.Contains("Length of confirmation password must be min 8 bytes and max 25 bytes"));
    EXPECT_EQ(card.ValidateParameters("ninechars", "abcdefgh", "38", 0), 3);
    EXPECT_TRUE(m_log.Contains("User name contains non visible ASCII characters"));
}

TEST_F(SafeMotionMonitorTest, UploadIsRefusedInEarlyModuleStatesAndBoundedByTheBuffer)
{
    CSafeMotionMonitor& card = Started(1, 3);
    // The module answers each read with the next block of its file.
    std::vector<std::uint8_t> first(201, 0xAB);
    first[0] = 0x78;
    std::vector<std::uint8_t> second(101, 0xCD);
    second[0] = 0x68;
    std::size_t next = 0;
    SafetyTest::SafetyModulePlayer module(card.GetParameterHandler(), [&](const SafetyTest::Bytes&) {
        return next++ % 2 == 0 ? first : second;
    });
    std::vector<std::uint8_t> buffer(250);
    std::uint32_t length = 0;
    card.CyclicData()[0] = 4;
    EXPECT_EQ(card.UploadParameters(buffer.data(), 250, length), 259);
    EXPECT_TRUE(m_log.Contains("Parameter upload not allowed in 4 state"));
    EXPECT_TRUE(module.Sent().empty());

    card.CyclicData()[0] = 6;
    EXPECT_EQ(card.UploadParameters(buffer.data(), 250, length), 32);
    EXPECT_TRUE(m_log.Contains("Not enough memory to download the safety parameters file"));
    EXPECT_EQ(length, 0U);
    EXPECT_EQ(module.Sent(), (std::vector<SafetyTest::Bytes>{{8}, {0x18}}));

    std::vector<std::uint8_t> large(400);
    EXPECT_EQ(card.UploadParameters(large.data(), 400, length), 0);
    EXPECT_EQ(length, 300U);
    EXPECT_EQ(large[199], 0xAB);
    EXPECT_EQ(large[200], 0xCD);
}

TEST_F(SafeMotionMonitorTest, FirmwareUpgradeNeedsDisabledAxesAndTheUpdateMode)
{
    SafeMotionMonitorFakeKeyword* active = Add(1291, "AXIS#.ACTIVE", 1, 1);
    CSafeMotionMonitor& card = Started(1, 3);
    card.SetFirmwareUpdateWait(10);
    EXPECT_EQ(card.UpgradeFirmware("FwSmmOperational", 0), 11);
    EXPECT_TRUE(m_log.Contains("All axes must be disabled when running the SMM firmware upgrade"));
    EXPECT_EQ(card.GetLink()->m_firmware_update_step.load(), 0U);
    EXPECT_EQ(card.DownloadParameters("ParamSmmUser", 0), 11);
    active->value = 0;
    EXPECT_EQ(card.UpgradeFirmware("FwSmmOperational", 0), 125);
    EXPECT_TRUE(m_log.Contains("Failed to transition to FW update state: 125"));
    // The refused upgrade leaves no request for the link to act on later.
    EXPECT_EQ(card.GetLink()->m_firmware_update_step.load(), 0U);
}

// ---- fieldbus UART test and encoder hooks ----

class SafeMotionMonitorUartTest : public SafeMotionMonitorTest
{
protected:
    void SetUp() override
    {
        m_state = Add(CSafeMotionMonitor::ID_SAFE_STATE, "SAFE.STATE", 1, 3);
        Add(CSafeMotionMonitor::ID_SET_CAPABILITIES_1, "", 1);
        Add(CSafeMotionMonitor::ID_SET_CAPABILITIES_2, "", 1);
        m_restart = Add(CSafeMotionMonitor::ID_RESTART_MODULE, "", 1);
    }
    void Answer(std::uint8_t length, std::uint8_t byte_31)
    {
        m_uart.answer = std::make_unique<Safety::CUartFrame>();
        m_uart.answer->SetChannel(Safety::CUartFrame::CHANNEL_FSOE);
        m_uart.answer->SetLength(length);
        m_uart.answer->Payload()[0] = 0x2A;
        m_uart.answer->Payload()[31] = byte_31;
    }
    SafeMotionMonitorFakeKeyword* m_state = nullptr;
    SafeMotionMonitorFakeKeyword* m_restart = nullptr;
};

TEST_F(SafeMotionMonitorUartTest, ModuleMustWaitForConfiguration)
{
    m_state->value = 6;
    EXPECT_EQ(Make().RunUartTest(), 426);
    EXPECT_TRUE(m_log.Contains("Safe fielbus uart test: SMM must be state 3 (configuration required)"));
    EXPECT_EQ(m_uart.transmits, 0);
}

TEST_F(SafeMotionMonitorUartTest, AnswerIsCheckedForEachAxis)
{
    struct Case
    {
        std::uint8_t axes;
        std::uint8_t length;
        std::uint8_t byte_31;
        std::uint16_t status;
    };
    const Case cases[] = {{1, 62, 0x00, 0}, {2, 62, 0x00, 3}, {2, 62, 0x2A, 0}, {1, 61, 0x00, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axes * 1000 + c.length * 10 + (c.byte_31 != 0 ? 1 : 0));
        Answer(c.length, c.byte_31);
        EXPECT_EQ(Make(c.axes).RunUartTest(), c.status);
    }
    EXPECT_TRUE(m_log.Contains("Safe fielbus uart test: success"));
    EXPECT_TRUE(m_log.Contains("Safe fielbus uart test: fail"));
    EXPECT_TRUE(m_log.Contains("FSoE Packet:  2a 00 00"));
}

TEST_F(SafeMotionMonitorUartTest, NoAnswerTimesOutAndResetsAgain)
{
    EXPECT_EQ(Make().RunUartTest(), 125);
    EXPECT_EQ(m_uart.receives, 9);
    EXPECT_EQ(m_restart->actions.size(), 2U);
}

TEST_F(SafeMotionMonitorTest, EnDatFeedbackResetRestartsTheModule)
{
    Add(CSafeMotionMonitor::ID_FEEDBACK_TYPE, "", 3, 31);
    CSafeMotionMonitor& card = Started(1, 3);
    FeedbackResetNotifier::IResetFunctions* hooks = card.GetFeedbackResetFunctions(3);
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(card.GetFeedbackResetFunctions(4), nullptr);
    hooks->OnPositionLoopFeedbackReset();
    EXPECT_EQ(card.GetLink()->GetState(), 3U);
    *ModuleEntry(0x3050).m_u8 = 1;
    hooks->OnPositionLoopFeedbackReset();
    // The reboot is queued and the link waits for the module's restart.
    EXPECT_EQ(card.GetLink()->GetState(), 5U);
}

TEST_F(SafeMotionMonitorTest, DslEncoderIdOfTheModuleGoesToTheFeedback)
{
    SafeMotionMonitorFakeKeyword* user_id = Add(900, "FB#.USERID", 1, 0);
    SafeMotionMonitorFakeKeyword* reset = Add(901, "FB#.RESET", 1, 0);
    CSafeMotionMonitor& card = Started(1, 3);
    card.GetDriveParameters().SetDslEncoderId(1, 16);
    card.OnDslFeedbackIdentified(1);
    EXPECT_TRUE(m_log.Contains("Write Hiperface DSL Encoder ID from SMM: 16 for feedback: 1."));
    EXPECT_TRUE(m_log.Contains("Hiperface DSL Encoder ID from SMM is too high."));
    EXPECT_EQ(user_id->writes, std::vector<std::uint64_t>{16});
    EXPECT_EQ(reset->actions.size(), 1U);
}

}  // namespace
