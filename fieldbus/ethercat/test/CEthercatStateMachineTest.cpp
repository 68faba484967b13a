#include "../src/CEthercatStateMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../src/CEtherCatPdo.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaSynchTimer.h"
#include "CHwInterface.h"
#include "CObjectDictionaryHelper.h"
#include "CSafetySystem.h"
#include "EtherCatSlave.h"
#include "ScopedLogCapture.h"

namespace {

// The command byte of the NMT frame posted last into the core's ring (COB-ID
// 0, length 2, {command, 0}); 0xFFFF when the last frame is not one.
std::uint32_t EthercatStateMachineTest_LastNmt()
{
    std::uint16_t cob_id = 0;
    std::uint8_t length = 0;
    std::uint8_t data[8] = {};
    if (!CanCoreLastPostedFrame(cob_id, length, data) || cob_id != 0 || length != 2 || data[1] != 0) {
        return 0xFFFF;
    }
    return data[0];
}

using EtherCat::CEthercatStateMachine;
using EtherCatTest::CSlave;

// A device profile without objects of its own.
class CEthercatStateMachineTest_EmptyProfile : public CanOpen::CProfile
{
public:
    void CreateObjects(CanOpen::CObjectDictionary&, CCommandList&, CanOpen::SafetyContext) override {}
};

// Creates the slave's objects (no drive objects) and maps `outputs` and
// `inputs` entries, each the UNSIGNED16 object at 0x2000, into RxPDO 0x1600
// and TxPDO 0x1A00 as a master does (count 0, entries, new count); assigning
// each PDO through 0x1C12 / 0x1C13 builds the process-data layouts.
void EthercatStateMachineTest_MapObjects(CSlave& slave, CCommandList& list,
                                         std::unique_ptr<Safety::CSafetySystem>& safety, std::uint16_t& value,
                                         std::size_t outputs, std::size_t inputs)
{
    slave.stack.ReplaceDeviceProfile(std::make_unique<CEthercatStateMachineTest_EmptyProfile>());
    slave.stack.CreateKeywordObjects(list, safety, nullptr);
    CanOpen::CObjectDictionary& dictionary = slave.stack.GetObjectDictionary();
    ASSERT_EQ(dictionary.Find(0x2000, 0), nullptr);
    CObjectDictionaryHelper::AddDataObject<std::uint16_t>(
        dictionary, "object", 0x2000, 0, CanOpen::ACCESS_READ_WRITE, CanOpen::PDO_MAPPING_RX, 1,
        CanOpen::CATEGORY_OPTIONAL, false, false, CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
        std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&value), nullptr,
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 0xFFFF));
    CanOpen::CCommunicationProfile& profile = slave.stack.GetCommunicationProfile();
    struct SDirection
    {
        std::uint8_t direction;
        std::uint16_t pdo;
        std::uint16_t assign;
        std::size_t count;
    };
    for (const SDirection& d : {SDirection{CanOpen::CCommunicationProfile::PDO_RECEIVE, 0x1600, 0x1C12, outputs},
                                SDirection{CanOpen::CCommunicationProfile::PDO_TRANSMIT, 0x1A00, 0x1C13, inputs}}) {
        const std::vector<std::uint32_t> entries(d.count, 0x20000010);
        ASSERT_EQ(profile.WriteMappingCount(d.direction, 0, 0), STATUS_SUCCESS);
        profile.SetPdoMapping(d.direction, d.pdo, entries);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            ASSERT_EQ(CanCoreWriteValue(d.pdo, static_cast<std::uint8_t>(k + 1), &entries[k], 4, true), 0);
        }
        ASSERT_EQ(profile.WriteMappingCount(d.direction, 0, static_cast<std::uint8_t>(d.count)), STATUS_SUCCESS);
        ASSERT_EQ(profile.WriteAssignEntry(d.direction, 0, d.pdo), STATUS_SUCCESS);
        ASSERT_EQ(dictionary.Find(d.assign, 0)->WriteValue(d.count == 0 ? 0 : 1), STATUS_SUCCESS);
    }
    ASSERT_EQ(slave.stack.GetPdoHandler().GetRxLayout().size(), outputs);
    ASSERT_EQ(slave.stack.GetPdoHandler().GetTxLayout().size(), inputs);
}

constexpr std::uint32_t AL_STATUS = 0x0130;
constexpr std::uint32_t AL_STATUS_CODE = 0x0134;
constexpr std::uint32_t LED = 0x0138;

// Records the raw writes the state machine makes through the keyword list.
class CRecordingCommandList : public CCommandList
{
public:
    EStatus SetRawValue(std::uint16_t id, std::uint64_t value, std::uintptr_t /*argument*/, std::uint16_t instance,
                        std::uint16_t /*requester*/, std::uint64_t /*value2*/) override
    {
        writes.push_back({id, value, instance});
        return 0;
    }
    struct SWrite
    {
        std::uint16_t id;
        std::uint64_t value;
        std::uint16_t instance;
    };
    std::vector<SWrite> writes;
};

// One slave for a whole test. The tests that build a slave per case are in
// the suite EthercatStateMachineCases: a slave's stack holds the process's
// one object dictionary, so two slaves cannot exist at once.
class EthercatStateMachineTest : public ::testing::Test
{
protected:
    CSlave m_slave;
    ScopedLogCapture m_log;
};

// Brings a fresh slave (mailboxes and process data as its image has them)
// into `state` by the master's requests, showing back each status the slave
// writes; ends with the master requesting `state` | `held` (held: 0 or the
// acknowledge bit) and the slave's handler having run on that request.
void EthercatStateMachineTest_Reach(CSlave& slave, std::uint8_t state, std::uint16_t held = 0)
{
    slave.SetMailboxes();
    slave.SetProcessData();
    slave.ShowStatus(0x0001);
    std::vector<std::uint8_t> path;
    switch (state) {
    case CEthercatStateMachine::PREOP: path = {2}; break;
    case CEthercatStateMachine::BOOT: path = {3}; break;
    case CEthercatStateMachine::SAFEOP: path = {2, 4}; break;
    case CEthercatStateMachine::OP: path = {2, 4, 8}; break;
    default: break;
    }
    // INIT works on every second tick: an even count keeps its phase.
    slave.Request(CEthercatStateMachine::INIT);
    slave.Tick(2);
    bool in_init = true;
    for (const std::uint8_t step : path) {
        slave.Request(step);
        slave.Tick(in_init ? 2 : 1);
        in_init = false;
        // The new state's first tick reports it.
        slave.Tick();
        slave.EchoStatus();
    }
    ASSERT_EQ(slave.State(), state);
    slave.Request(static_cast<std::uint16_t>(state | held));
    slave.Tick(state == CEthercatStateMachine::INIT ? 2 : 1);
    // INIT as shown at the start is not written by the slave.
    if (state != CEthercatStateMachine::INIT) {
        slave.EchoStatus();
    }
    ASSERT_EQ(slave.State(), state);
}

// What one request did to the AL registers and the LED register: each is
// marked before the request, so a register the slave left alone reads back
// the mark. The state is the one the stack shows on the tick after.
constexpr std::uint16_t UNTOUCHED = 0xEEEE;

struct SAlOutcome
{
    std::uint8_t state;
    std::uint16_t status;
    std::uint16_t code;
    std::uint16_t led;
};

SAlOutcome EthercatStateMachineTest_Step(CSlave& slave, std::uint16_t control)
{
    for (const std::uint32_t address : {AL_STATUS, AL_STATUS_CODE, LED}) {
        slave.esc.Write16(address, UNTOUCHED);
    }
    const bool in_init = slave.State() == CEthercatStateMachine::INIT;
    slave.Request(control);
    slave.Tick(in_init ? 2 : 1);
    SAlOutcome outcome{0, slave.Written(AL_STATUS), slave.Written(AL_STATUS_CODE), slave.Written(LED)};
    outcome.state = slave.ReachedState();
    return outcome;
}

std::ostream& operator<<(std::ostream& out, const SAlOutcome& o)
{
    return out << std::hex << "state " << int{o.state} << " status " << o.status << " code " << o.code << " led "
               << o.led;
}

bool operator==(const SAlOutcome& a, const SAlOutcome& b)
{
    return a.state == b.state && a.status == b.status && a.code == b.code && a.led == b.led;
}

// Every state as the starting state, without a pending error, against every
// request the master can make (5 stands for any value that is no state).
TEST(EthercatStateMachineCases, EveryStateAgainstEveryRequest)
{
    constexpr std::uint8_t I = CEthercatStateMachine::INIT;
    constexpr std::uint8_t P = CEthercatStateMachine::PREOP;
    constexpr std::uint8_t B = CEthercatStateMachine::BOOT;
    constexpr std::uint8_t S = CEthercatStateMachine::SAFEOP;
    constexpr std::uint8_t O = CEthercatStateMachine::OP;
    constexpr std::uint16_t U = UNTOUCHED;
    struct SCase
    {
        std::uint8_t from;
        std::uint16_t request;
        SAlOutcome outcome;
    };
    const SCase cases[] = {
        {I, 1, {I, U, U, U}},
        {I, 2, {P, U, U, U}},
        {I, 3, {B, U, U, U}},
        {I, 4, {I, 0x0011, 0x0011, 0x1D00}},
        {I, 8, {I, 0x0011, 0x0011, 0x1D00}},
        {I, 5, {I, 0x0011, 0x0012, 0x1D00}},
        {P, 1, {I, U, U, U}},
        {P, 2, {P, U, U, U}},
        {P, 3, {P, 0x0012, 0x0011, 0x1D00}},
        {P, 4, {S, U, U, U}},
        {P, 8, {P, 0x0012, 0x0011, 0x1D00}},
        {P, 5, {P, 0x0012, 0x0012, 0x1D00}},
        {B, 1, {I, U, U, U}},
        {B, 2, {B, 0x0013, 0x0011, U}},
        {B, 3, {B, U, U, U}},
        {B, 4, {B, 0x0013, 0x0011, U}},
        {B, 8, {B, 0x0013, 0x0011, U}},
        {B, 5, {B, U, U, U}},
        {S, 1, {I, U, U, U}},
        {S, 2, {P, 0x0002, U, 0x0000}},
        {S, 3, {S, 0x0014, 0x0011, 0x1D00}},
        {S, 4, {S, U, U, U}},
        {S, 8, {O, U, U, U}},
        {S, 5, {S, 0x0014, 0x0012, 0x1D00}},
        {O, 1, {I, U, U, U}},
        {O, 2, {P, U, U, U}},
        {O, 3, {S, 0x0014, 0x0011, 0x1D00}},
        {O, 4, {S, U, U, U}},
        {O, 8, {O, U, U, U}},
        {O, 5, {S, 0x0014, 0x0012, 0x1D00}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int{c.from} << " request " << c.request);
        CSlave slave;
        EthercatStateMachineTest_Reach(slave, c.from);
        EXPECT_EQ(EthercatStateMachineTest_Step(slave, c.request), c.outcome);
    }
}

// A pending error (code 0x0016 shown) against the master's acknowledge bit:
// held from the tick before (level) or newly set (rising edge). Refusals
// that test the level repeat while the bit is held; transitions that test
// the edge need it rising.
TEST(EthercatStateMachineCases, PendingErrorAgainstTheAcknowledgeBit)
{
    constexpr std::uint8_t I = CEthercatStateMachine::INIT;
    constexpr std::uint8_t P = CEthercatStateMachine::PREOP;
    constexpr std::uint8_t B = CEthercatStateMachine::BOOT;
    constexpr std::uint8_t S = CEthercatStateMachine::SAFEOP;
    constexpr std::uint8_t O = CEthercatStateMachine::OP;
    constexpr std::uint16_t U = UNTOUCHED;
    enum EAck : std::uint8_t
    {
        NONE,
        LEVEL,
        EDGE
    };
    struct SCase
    {
        std::uint8_t from;
        std::uint16_t request;
        EAck ack;
        SAlOutcome outcome;
    };
    const SCase cases[] = {
        // Refusals in INIT, PREOP and SAFEOP: the level suffices.
        {I, 4, NONE, {I, U, U, U}},
        {I, 4, LEVEL, {I, U, 0x0011, 0x1D00}},
        {I, 5, NONE, {I, U, U, U}},
        {I, 5, LEVEL, {I, U, 0x0012, 0x1D00}},
        {P, 8, NONE, {P, U, U, U}},
        {P, 8, LEVEL, {P, U, 0x0011, 0x1D00}},
        {S, 3, NONE, {S, U, U, U}},
        {S, 3, LEVEL, {S, U, 0x0011, 0x1D00}},
        // Refusals in OP: only a rising bit.
        {O, 3, LEVEL, {O, U, U, U}},
        {O, 3, EDGE, {S, 0x0014, 0x0011, 0x1D00}},
        {O, 5, LEVEL, {O, U, U, U}},
        {O, 5, EDGE, {S, 0x0014, 0x0012, 0x1D00}},
        // Transitions: only a rising bit.
        {I, 2, LEVEL, {I, U, U, U}},
        {I, 2, EDGE, {P, U, U, U}},
        {I, 3, LEVEL, {I, U, U, U}},
        {I, 3, EDGE, {B, U, U, U}},
        {P, 4, LEVEL, {P, U, U, U}},
        {P, 4, EDGE, {S, U, U, U}},
        {S, 2, LEVEL, {S, U, U, U}},
        {S, 2, EDGE, {P, 0x0002, 0x0000, 0x0000}},
        {S, 8, LEVEL, {S, U, U, U}},
        {S, 8, EDGE, {O, U, U, U}},
        {O, 2, LEVEL, {O, U, U, U}},
        {O, 2, EDGE, {P, U, U, U}},
        {O, 4, LEVEL, {O, U, U, U}},
        {O, 4, EDGE, {S, U, U, U}},
        // Staying: the level clears the error; INIT clears it unasked.
        {I, 1, NONE, {I, 0x0001, 0x0000, 0x0000}},
        {I, 1, LEVEL, {I, 0x0001, 0x0000, 0x0000}},
        {P, 2, NONE, {P, U, U, U}},
        {P, 2, LEVEL, {P, 0x0002, 0x0000, 0x0000}},
        {B, 3, NONE, {B, U, U, U}},
        {B, 3, LEVEL, {B, 0x0003, 0x0000, 0x0000}},
        {S, 4, NONE, {S, U, U, U}},
        {S, 4, LEVEL, {S, 0x0004, 0x0000, 0x0000}},
        {O, 8, NONE, {O, U, U, U}},
        {O, 8, LEVEL, {O, 0x0008, 0x0000, 0x0000}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int{c.from} << " request " << c.request << " ack "
                                        << int{c.ack});
        CSlave slave;
        // The bit is held from the tick before for LEVEL, newly set for EDGE.
        EthercatStateMachineTest_Reach(slave, c.from, c.ack == LEVEL ? 0x0010 : 0);
        slave.ShowStatus(static_cast<std::uint16_t>(c.from | 0x0010), 0x0016);
        const auto control = static_cast<std::uint16_t>(c.request | (c.ack == NONE ? 0 : 0x0010));
        EXPECT_EQ(EthercatStateMachineTest_Step(slave, control), c.outcome);
    }
}

// The ERR LED from the AL status code while the error flag is set:
// double flash for the watchdog, single flash for the sync losses, blinking
// for the rest; off without the error flag. A status whose state bits the
// BOOT handler corrects passes the shown code through unchanged.
TEST(EthercatStateMachineCases, ErrLedFollowsTheStatusCode)
{
    struct SCase
    {
        std::uint16_t code;
        std::uint16_t led;
    };
    const SCase cases[] = {
        {0x0000, 0x1D00}, {0x0011, 0x1D00}, {0x0012, 0x1D00}, {0x0015, 0x1D00}, {0x0016, 0x1D00},
        {0x001A, 0x1D00}, {0x001B, 0x1200}, {0x001C, 0x1D00}, {0x001D, 0x1D00}, {0x001E, 0x1D00},
        {0x0024, 0x1D00}, {0x0025, 0x1D00}, {0x002B, 0x1D00}, {0x002C, 0x1100}, {0x002D, 0x1100},
        {0x002E, 0x1100}, {0x002F, 0x1D00}, {0x0030, 0x1D00}, {0x0031, 0x1D00}, {0x0032, 0x1100},
        {0x0033, 0x1D00}, {0x0034, 0x1D00}, {0x011B, 0x1D00}, {0x102C, 0x1D00},
    };
    CSlave slave;
    EthercatStateMachineTest_Reach(slave, CEthercatStateMachine::BOOT);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "code " << c.code);
        for (const bool error : {true, false}) {
            slave.ShowStatus(error ? 0x0011 : 0x0001, c.code);
            const SAlOutcome outcome = EthercatStateMachineTest_Step(slave, CEthercatStateMachine::BOOT);
            EXPECT_EQ(outcome.status, error ? 0x0013 : 0x0003);
            EXPECT_EQ(outcome.code, UNTOUCHED);
            EXPECT_EQ(outcome.led, error ? c.led : 0x0000) << (error ? "error" : "no error");
        }
    }
}

TEST_F(EthercatStateMachineTest, PreopRequestIsActedOnWithinTwoTicksAndReportedOnTheNext)
{
    m_slave.SetMailboxes();
    m_slave.ShowStatus(0x0001);
    m_slave.Request(2);
    m_slave.Tick(2);
    EXPECT_EQ(m_log.Count("Activate SM0-1"), 1U);
    EXPECT_EQ(m_log.Count("ECAT INIT -> PREOP"), 1U);
    // The stack shows the new state from the next tick on.
    EXPECT_EQ(m_slave.State(), CEthercatStateMachine::INIT);
    // SM0 and SM1 are activated: their PDI deactivate bit is written clear.
    EXPECT_EQ(m_slave.Written(0x0806), 0x0001);
    EXPECT_EQ(m_slave.Written(0x080E), 0x0001);
    EXPECT_EQ(m_slave.controller.GetMailboxSettings().sm1.start, 0x1C00);
    EXPECT_EQ(m_slave.Written(AL_STATUS), 0);

    m_slave.Tick();
    EXPECT_EQ(m_log.Count("ECAT PREOP. AL control bits error (Not PREOP). m_al_control:x0002 m_al_status:x0001 "
                          "m_al_status_code:x0000"),
              1U);
    EXPECT_EQ(m_slave.Written(AL_STATUS), 0x0002);
    EXPECT_EQ(m_slave.stack.m_al_state, 2);
}

TEST(EthercatStateMachineCases, MailboxLayoutsThatRefusePreop)
{
    struct SCase
    {
        std::uint16_t sm1_length;
        std::uint16_t sm1_control;
        const char* line;  // null: accepted
    };
    const SCase cases[] = {
        {0x0201, 2, "ECAT INIT->PREOP: Invalid mailbox configuration, zeroed address/length."},
        {67 + 1, 2, nullptr},
        {66, 2, "ECAT INIT->PREOP: Invalid mailbox configuration, invalid address/length."},
        {512, 2, nullptr},
        {514, 2, "ECAT INIT->PREOP: Invalid mailbox configuration, invalid address/length."},
        {0x0200, 3, "ECAT INIT->PREOP: Invalid SM1/2 Configuration"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "SM1 length " << c.sm1_length << " control " << c.sm1_control);
        CSlave slave;
        ScopedLogCapture log;
        slave.SetMailboxes();
        slave.SetSyncManager(1, 0x1C00, c.sm1_length, c.sm1_control, 1);
        slave.ShowStatus(0x0001);
        slave.Request(2);
        slave.Tick(2);
        if (c.line == nullptr) {
            EXPECT_EQ(slave.ReachedState(), CEthercatStateMachine::PREOP);
            continue;
        }
        EXPECT_EQ(log.Count(c.line), 1U);
        EXPECT_EQ(slave.Written(AL_STATUS), 0x0011);
        EXPECT_EQ(slave.Written(AL_STATUS_CODE), 0x0016);
        EXPECT_EQ(slave.Written(LED), 0x1D00);
        EXPECT_EQ(slave.ReachedState(), CEthercatStateMachine::INIT);
    }
}

TEST(EthercatStateMachineCases, BootNeedsTheBootstrapMailboxes)
{
    struct SCase
    {
        std::uint16_t sm0_start;
        std::uint16_t length;
        std::uint16_t sm0_control;
        std::uint16_t sm1_activate;
        bool accepted;
    };
    const SCase cases[] = {{0x1800, 0x0200, 6, 1, true},
                           {0x1800, 0x0400, 6, 1, true},
                           {0x1800, 0x0300, 6, 1, false},
                           {0x1900, 0x0400, 6, 1, false},
                           {0x1800, 0x0400, 2, 1, false},
                           {0x1800, 0x0400, 6, 0, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.sm0_start << " " << c.length << " " << c.sm0_control << " "
                                        << c.sm1_activate);
        CSlave slave;
        ScopedLogCapture log;
        slave.SetSyncManager(0, c.sm0_start, c.length, c.sm0_control, 1);
        slave.SetSyncManager(1, 0x1C00, c.length, 2, c.sm1_activate);
        slave.ShowStatus(0x0001);
        slave.Request(3);
        slave.Tick(2);
        if (c.accepted) {
            EXPECT_EQ(log.Count("Activate SM0-1 (FoE)"), 1U);
            EXPECT_EQ(log.Count("ECAT INIT -> BOOT"), 1U);
            EXPECT_EQ(slave.ReachedState(), CEthercatStateMachine::BOOT);
        } else {
            EXPECT_EQ(log.Count("ECAT INIT. Failed BOOT request. Invalid SM0/1 configuration."), 1U);
            EXPECT_EQ(slave.Written(AL_STATUS), 0x0011);
            EXPECT_EQ(slave.Written(AL_STATUS_CODE), 0x0015);
        }
    }
}

TEST(EthercatStateMachineCases, RequestsInitRefusesWithTheirCodes)
{
    struct SCase
    {
        std::uint16_t request;
        std::uint16_t code;
        const char* line;
    };
    const SCase cases[] = {
        {4, 0x0011,
         "ECAT PREOP. Invalid state transition requested.  m_al_control:x0004 m_al_status:x0001 "
         "m_al_status_code:x0000"},
        {8, 0x0011, "ECAT PREOP. Invalid state transition requested."},
        {5, 0x0012,
         "ECAT Unknown state requested.  m_al_control:x0005 m_al_status:x0001 m_al_status_code:x0000"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.request);
        CSlave slave;
        ScopedLogCapture log;
        slave.ShowStatus(0x0001);
        slave.Request(c.request);
        slave.Tick(2);
        EXPECT_EQ(log.Count(c.line), 1U);
        EXPECT_EQ(slave.Written(AL_STATUS), 0x0011);
        EXPECT_EQ(slave.Written(AL_STATUS_CODE), c.code);
        EXPECT_EQ(slave.State(), CEthercatStateMachine::INIT);

        // The error stands until the master acknowledges it in INIT.
        slave.EchoStatus();
        slave.Request(0x0011);
        slave.Tick(2);
        EXPECT_EQ(log.Count("ECAT INIT. Clear AL Errors."), 1U);
        EXPECT_EQ(slave.Written(AL_STATUS), 0x0001);
        EXPECT_EQ(slave.Written(AL_STATUS_CODE), 0x0000);
        EXPECT_EQ(slave.Written(LED), 0x0000);
    }
}

TEST(EthercatStateMachineCases, SafeopChecksMappedObjectsAndTheSync0Cycle)
{
    struct SCase
    {
        const char* what;
        std::size_t outputs;
        std::size_t inputs;
        std::uint32_t sync0_ns;  // 0: no DC synchronisation
        std::uint16_t code;      // 0: reaches SAFEOP
        const char* line;
    };
    const SCase cases[] = {
        {"six outputs over a short cycle", 6, 0, 0, 0x0025,
         "ECAT SAFEOP.  Invalid configuration too many Rx/Outputs CanOpen objects configured."},
        {"six inputs over a short cycle", 0, 6, 0, 0x0024,
         "ECAT SAFEOP.  Invalid configuration too many Tx/Inputs CanOpen objects configured."},
        {"five outputs and five inputs", 5, 5, 0, 0, "ECAT PREOP -> SAFEOP"},
        {"SYNC0 of 1250 us", 0, 0, 1250000, 0x0030,
         "ECAT SAFEOP.  Invalid DC SYNC Configuration, sync 0 rate must equal data cyclic rate."},
        {"SYNC0 of 1500 us", 0, 0, 1500000, 0, "ECAT PREOP -> SAFEOP"},
        {"SYNC0 not whole microseconds", 0, 0, 1500001, 0x0030, "ECAT SAFEOP.  Invalid DC SYNC Configuration"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CCommandList list;
        std::unique_ptr<Safety::CSafetySystem> safety;
        std::uint16_t value = 0;
        CSlave slave;
        ScopedLogCapture log;
        slave.SetMailboxes();
        slave.SetProcessData();
        EthercatStateMachineTest_MapObjects(slave, list, safety, value, c.outputs, c.inputs);
        if (c.sync0_ns != 0) {
            slave.Write(0x0980, 0x0300);
            slave.Write32(0x09A0, c.sync0_ns);
        }
        slave.ShowStatus(0x0001);
        slave.Request(2);
        slave.Tick(3);
        slave.EchoStatus();
        slave.Request(4);
        slave.Tick();
        EXPECT_EQ(log.Count(c.line), 1U);
        if (c.code == 0) {
            EXPECT_EQ(slave.machine().IsDcSync(), c.sync0_ns != 0);
            EXPECT_EQ(slave.Written(0x0816), 0x0001);
            EXPECT_EQ(slave.Written(0x081E), 0x0001);
            EXPECT_EQ(slave.ReachedState(), CEthercatStateMachine::SAFEOP);
        } else {
            EXPECT_EQ(slave.Written(AL_STATUS), 0x0012);
            EXPECT_EQ(slave.Written(AL_STATUS_CODE), c.code);
            EXPECT_EQ(slave.ReachedState(), CEthercatStateMachine::PREOP);
        }
    }
}

TEST_F(EthercatStateMachineTest, ExpiredWatchdogInOpFallsBackToSafeopUntilAcknowledged)
{
    m_slave.GoToOp();
    ASSERT_EQ(m_slave.State(), CEthercatStateMachine::OP);
    ASSERT_EQ(m_slave.Written(AL_STATUS), 0x0008);
    EXPECT_EQ(m_log.Count("ECAT SAFEOP -> OP"), 1U);
    // NMT start after the PREOP ones of the way up.
    EXPECT_EQ(EthercatStateMachineTest_LastNmt(), 0x01);

    m_slave.controller.GetPdo().m_watchdog_expired = 1;
    m_slave.Tick();
    EXPECT_EQ(m_slave.Written(AL_STATUS), 0x0014);
    EXPECT_EQ(m_slave.Written(AL_STATUS_CODE), 0x001B);
    EXPECT_EQ(m_slave.Written(LED), 0x1200);
    EXPECT_EQ(m_log.Count("ECAT SAFEOP <- OP"), 1U);
    EXPECT_EQ(EthercatStateMachineTest_LastNmt(), 0x80);

    // The master acknowledges in SAFEOP: the error and the LED clear.
    m_slave.EchoStatus();
    m_slave.Request(0x0014);
    m_slave.Tick();
    EXPECT_EQ(m_log.Count("ECAT SAFEOP. AL Error. m_al_control:x0014 m_al_status:x0014 m_al_status_code:x001B"), 1U);
    EXPECT_EQ(m_slave.Written(AL_STATUS), 0x0004);
    EXPECT_EQ(m_slave.Written(AL_STATUS_CODE), 0x0000);
    EXPECT_EQ(m_slave.Written(LED), 0x0000);
    EXPECT_EQ(m_slave.State(), CEthercatStateMachine::SAFEOP);
    EXPECT_NE(m_slave.controller.GetPllMode(), 0);
}

TEST(EthercatStateMachineCases, SyncErrorsInOpGiveTheirCodes)
{
    struct SCase
    {
        std::uint8_t flag_1;
        std::uint8_t flag_2;
        std::uint16_t code;
        std::uint16_t led;
    };
    const SCase cases[] = {{1, 1, 0x001A, 0x1D00}, {1, 0, 0x0032, 0x1100}, {0, 1, 0x0034, 0x1D00}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.code);
        CSlave slave;
        slave.GoToOp();
        slave.stack.m_sync_error_1 = c.flag_1;
        slave.stack.m_sync_error_2 = c.flag_2;
        slave.Tick();
        EXPECT_EQ(slave.Written(AL_STATUS_CODE), c.code);
        EXPECT_EQ(slave.Written(LED), c.led);
        EXPECT_EQ(slave.stack.m_event_word & 0x1000U, 0x1000U);
        // Leaving the sync-error code clears the stack's flags.
        slave.EchoStatus();
        slave.Request(0x0014);
        slave.Tick();
        EXPECT_EQ(slave.stack.m_sync_error_1, 0);
        EXPECT_EQ(slave.stack.m_sync_error_2, 0);
    }
}

// A downloaded file that finishes at once and may ask for a restart.
class CFinishedFile : public EtherCat::CFoeHandleFile
{
public:
    explicit CFinishedFile(bool restart) : m_restart(restart) {}
    std::uint32_t Begin() override { return 0; }
    void Write(const std::uint8_t* /*data*/, std::uint32_t /*length*/) override {}
    std::uint32_t Finish() override { return 0; }
    bool RestartRequested() override { return m_restart; }
    void Close() override {}

private:
    bool m_restart;
};

TEST(EthercatStateMachineCases, LeavingBootRebootsOnlyAfterAFinishedFileThatAsksForIt)
{
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "file asks for a restart" : "file without restart");
        CSlave slave;
        ScopedLogCapture log;
        CRecordingCommandList commands;
        slave.machine().SetCommandList(commands);
        slave.SetMailboxes(0x0400);
        slave.ShowStatus(0x0001);
        slave.Request(3);
        slave.Tick(2);
        ASSERT_EQ(slave.ReachedState(), CEthercatStateMachine::BOOT);

        // The file arrives over FoE and the controller's completion step
        // finishes it.
        CFinishedFile file(restart);
        EtherCat::CFoeRequestHandler& requests = slave.controller.GetFoeMailbox().GetRequestHandler();
        ASSERT_EQ(requests.Start(file), 0U);
        requests.MarkReceived();
        slave.controller.CompleteFoeRequest();
        EXPECT_EQ(requests.GetState(), EtherCat::CFoeRequestHandler::Finished);

        slave.Request(1);
        slave.Tick(3);
        EXPECT_EQ(slave.State(), CEthercatStateMachine::INIT);
        EXPECT_EQ(log.Count("ECAT BOOT -> INIT"), 1U);
        EXPECT_EQ(log.Count("ECAT BOOT -> REBOOT -> INIT"), restart ? 1U : 0U);
        ASSERT_EQ(commands.writes.size(), restart ? 1U : 0U);
        if (restart) {
            EXPECT_EQ(commands.writes[0].id, 332);
            EXPECT_EQ(commands.writes[0].value, 1448237122U);
            EXPECT_EQ(commands.writes[0].instance, 1);
        }

        // Through BOOT once more: the reboot was served.
        slave.Request(3);
        slave.Tick(2);
        slave.Request(1);
        slave.Tick();
        EXPECT_EQ(commands.writes.size(), restart ? 1U : 0U);
    }
}

TEST_F(EthercatStateMachineTest, BootRefusesOtherStatesOnEveryTick)
{
    m_slave.SetMailboxes(0x0400);
    m_slave.ShowStatus(0x0001);
    m_slave.Request(3);
    m_slave.Tick(2);
    m_slave.Request(8);
    m_slave.Tick(2);
    EXPECT_EQ(m_log.Count("ECAT OP. Invalid state transition requested (BOOT->PREOP/SAFEOP/OP)."), 2U);
    EXPECT_EQ(m_slave.Written(AL_STATUS), 0x0011);
    EXPECT_EQ(m_slave.Written(AL_STATUS_CODE), 0x0011);
    EXPECT_EQ(m_slave.ReachedState(), CEthercatStateMachine::BOOT);
}

TEST_F(EthercatStateMachineTest, MailboxRepeatWritesTheLastMessageAgainAndAcknowledges)
{
    m_slave.SetMailboxes(128);
    m_slave.ShowStatus(0x0001);
    m_slave.Request(2);
    m_slave.Tick(3);
    m_slave.EchoStatus();
    // One message posted and taken by the send-mailbox writer.
    EtherCat::SSendRing& ring = m_slave.controller.GetSendRing();
    ring.slots[0] = {};
    ring.slots[0][0] = 2;
    ring.slots[0][6] = 0xAB;
    ring.read_index = 1;
    // The master toggles the repeat request; SM1 shows the mailbox full.
    m_slave.Write(0x0220, 0x0010);
    m_slave.Write(0x080C, 0x0800 | 2);
    m_slave.Write(0x080E, 0x0003);
    m_slave.Tick();
    EXPECT_EQ(m_slave.Written(0x1C00), 2);
    EXPECT_EQ(m_slave.Written(0x1C06), 0x00AB);
    EXPECT_EQ(m_slave.Written(0x080E), 0x0203);
    EXPECT_EQ(m_slave.controller.m_send_mailbox_busy, 0);
    EXPECT_EQ(m_slave.ReachedState(), CEthercatStateMachine::PREOP);
}

// The mailbox repeat writes the message that SM1 holds again: the slot at
// the read index while SM1 is not full, the one before it (modulo 16) while
// it is full; the acknowledge bit follows the request bit both ways.
TEST(EthercatStateMachineCases, MailboxRepeatTakesTheSlotSm1Holds)
{
    struct SCase
    {
        bool full;
        std::uint8_t read_index;
        std::uint8_t slot;
    };
    const SCase cases[] = {{true, 1, 0}, {true, 0, 15}, {true, 15, 14}, {false, 3, 3}, {false, 0, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.full ? "full" : "empty") << " read index " << int{c.read_index});
        CSlave slave;
        EthercatStateMachineTest_Reach(slave, CEthercatStateMachine::PREOP);
        EtherCat::SSendRing& ring = slave.controller.GetSendRing();
        for (std::uint8_t k = 0; k < EtherCat::SSendRing::SLOTS; ++k) {
            ring.slots[k][0] = 2;
            ring.slots[k][6] = static_cast<std::uint8_t>(0x40 + k);
        }
        ring.read_index = c.read_index;
        slave.Write(0x0220, 0x0010);
        slave.Write(0x080C, static_cast<std::uint16_t>((c.full ? 0x0800 : 0) | 2));
        for (const std::uint16_t activate : {0x0003, 0x0001}) {
            slave.esc.Write16(0x1C06, UNTOUCHED);
            slave.Write(0x080E, activate);
            slave.Tick();
            EXPECT_EQ(slave.Written(0x1C06), 0x40 + c.slot);
            EXPECT_EQ(slave.Written(0x080E), (activate & 0x0002) != 0 ? 0x0203 : 0x0001);
        }
        // No change of the request bit: no repeat.
        slave.esc.Write16(0x1C06, UNTOUCHED);
        slave.Tick();
        EXPECT_EQ(slave.Written(0x1C06), UNTOUCHED);
    }
}

// With DC synchronisation the wait for OP ends after 59000 ticks of the
// hardware interface's clock with code 0x002D; it goes on while OP stays
// requested, a new OP request starts it again, and a locked PLL completes
// the transition.
TEST_F(EthercatStateMachineTest, OpWaitForThePllRunsOutAfter59000Ticks)
{
    m_slave.Write(0x0980, 0x0300);
    m_slave.Write32(0x09A0, 1000000);
    EthercatStateMachineTest_Reach(m_slave, CEthercatStateMachine::SAFEOP);
    ASSERT_TRUE(m_slave.machine().IsDcSync());
    CFpgaSynchTimer& timer = m_slave.controller.GetSyncTimer();
    timer.SetPllState(0);
    constexpr std::uint16_t U = UNTOUCHED;
    constexpr std::uint8_t S = CEthercatStateMachine::SAFEOP;
    const SAlOutcome waiting{S, U, U, U};
    const SAlOutcome ran_out{S, 0x0014, 0x002D, 0x1100};

    CHwInterface::m_1msTimer = 1000;
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 8), waiting);
    CHwInterface::m_1msTimer = 1000 + 59000;
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 8), waiting);
    CHwInterface::m_1msTimer = 1000 + 59001;
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 8), ran_out);
    CHwInterface::m_1msTimer = 1000 + 70000;
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 8), ran_out);

    // SAFEOP asked for in between: the next OP request waits anew.
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 4).state, S);
    CHwInterface::m_1msTimer = 100000;
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 8), waiting);
    CHwInterface::m_1msTimer = 100000 + 59000;
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 8), waiting);

    timer.SetPllState(6);
    CHwInterface::m_1msTimer = 100000 + 10;
    EXPECT_EQ(EthercatStateMachineTest_Step(m_slave, 8).state, CEthercatStateMachine::OP);
    EXPECT_EQ(m_log.Count("ECAT SAFEOP -> OP"), 1U);
}

// On the way to OP the process-data watchdog becomes
// 40 x (divider + 2) x time / 1 000 000 ms, in 64-bit arithmetic, and an
// expired watchdog is forgotten.
TEST(EthercatStateMachineCases, WatchdogTimeFromDividerAndTime)
{
    struct SCase
    {
        std::uint16_t divider;
        std::uint16_t time;
        std::uint32_t ms;
    };
    const SCase cases[] = {
        {2498, 1000, 100}, {2498, 10, 1}, {2498, 9, 0}, {0, 12500, 1}, {0, 12499, 0}, {0xFFFF, 0xFFFF, 171798},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "divider " << c.divider << " time " << c.time);
        CSlave slave;
        EthercatStateMachineTest_Reach(slave, CEthercatStateMachine::SAFEOP);
        slave.Write(0x0400, c.divider);
        slave.Write(0x0420, c.time);
        slave.controller.GetPdo().m_watchdog_expired = 1;
        EXPECT_EQ(EthercatStateMachineTest_Step(slave, 8).state, CEthercatStateMachine::OP);
        EXPECT_EQ(slave.controller.GetPdo().m_watchdog_ms, c.ms);
        EXPECT_EQ(slave.controller.GetPdo().m_watchdog_expired, 0);
    }
}

// The limit of mapped objects per direction follows the fieldbus cycle
// (ticks of 62.5 us): 5 below 4 ticks, 14 below 8, 30 from 8 on.
TEST(EthercatStateMachineCases, ObjectLimitFollowsTheCycle)
{
    struct SCase
    {
        std::uint32_t period_us;
        std::uint32_t cycle;
        std::uint8_t limit;
    };
    const SCase cases[] = {{188, 3, 5}, {250, 4, 14}, {438, 7, 14}, {500, 8, 30}, {2000, 32, 30}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.cycle);
        CCommandList keywords;
        EtherCatTest::RegisterAxisManagerCycle(keywords);
        CSlave slave;
        slave.fieldbus.SetCommandList(keywords);
        ASSERT_EQ(slave.fieldbus.SetSamplePeriodUs(0, c.period_us), STATUS_SUCCESS);
        ASSERT_EQ(slave.fieldbus.GetCycleTime(), c.cycle);
        slave.controller.GetPdo().m_object_limit = 0;
        EthercatStateMachineTest_Reach(slave, CEthercatStateMachine::SAFEOP);
        EXPECT_EQ(slave.controller.GetPdo().m_object_limit, c.limit);
    }
}

// Every SYNC0 cycle that matches a fieldbus cycle is taken and sets the
// cycle; its neighbours and cycles that are no whole microsecond are refused.
TEST(EthercatStateMachineCases, Sync0CycleTable)
{
    const std::uint32_t allowed_us[] = {250,  500,  750,  1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500,
                                        5000, 5500, 6000, 6500, 7000, 7500, 8000, 8500, 9000, 9500, 10000};
    std::vector<std::pair<std::uint32_t, bool>> cases;
    for (const std::uint32_t us : allowed_us) {
        cases.emplace_back(us * 1000, true);
    }
    for (const std::uint32_t ns : {0U, 125000U, 249000U, 251000U, 1250000U, 1750000U, 10250000U, 10500000U,
                                   20000000U, 1000001U, 999999U}) {
        cases.emplace_back(ns, false);
    }
    for (const auto& [ns, allowed] : cases) {
        SCOPED_TRACE(ns);
        CCommandList keywords;
        EtherCatTest::RegisterAxisManagerCycle(keywords);
        CSlave slave;
        ScopedLogCapture log;
        slave.fieldbus.SetCommandList(keywords);
        slave.Write(0x0980, 0x0300);
        slave.Write32(0x09A0, ns);
        EthercatStateMachineTest_Reach(slave, CEthercatStateMachine::PREOP);
        slave.Request(CEthercatStateMachine::SAFEOP);
        slave.Tick();
        if (allowed) {
            EXPECT_EQ(slave.fieldbus.GetCycleTime(), ns / 62500U);
            EXPECT_EQ(slave.ReachedState(), CEthercatStateMachine::SAFEOP);
        } else {
            EXPECT_EQ(log.Count("ECAT SAFEOP.  Invalid DC SYNC Configuration, sync 0 rate must equal data "
                                "cyclic rate."),
                      1U);
            EXPECT_EQ(slave.Written(AL_STATUS), 0x0012);
            EXPECT_EQ(slave.Written(AL_STATUS_CODE), 0x0030);
            EXPECT_EQ(slave.Written(LED), 0x1D00);
            EXPECT_EQ(slave.ReachedState(), CEthercatStateMachine::PREOP);
        }
    }
}

// Every tick, a PLL in use that has not locked raises the PLL event once its
// lock countdown has reached 0, and the countdown stays at 0.
TEST_F(EthercatStateMachineTest, PllEventOnceTheLockCountdownRunsOut)
{
    EthercatStateMachineTest_Reach(m_slave, CEthercatStateMachine::INIT);
    CFpgaSynchTimer& timer = m_slave.controller.GetSyncTimer();
    std::int32_t& countdown = m_slave.controller.GetPdo().m_fbus_cycles_for_pll_to_lock;
    std::uint32_t& events = m_slave.fieldbus.Words()[CFieldbus::EVENTS];
    struct SCase
    {
        std::uint8_t mode;
        std::uint8_t pll_state;
        std::int32_t countdown;
        bool event;
        std::int32_t countdown_after;
    };
    const SCase cases[] = {
        {2, 0, 1, false, 1}, {2, 0, 0, true, 0}, {2, 5, -7, true, 0}, {2, 6, -7, false, -7}, {0, 0, -7, false, -7},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " state " << int{c.pll_state} << " countdown "
                                        << c.countdown);
        timer.Configure(c.mode, 32, 0, 0);
        timer.SetPllState(c.pll_state);
        countdown = c.countdown;
        events = 0;
        m_slave.Tick();
        EXPECT_EQ(events, c.event ? 0x1U : 0U);
        EXPECT_EQ(countdown, c.countdown_after);
    }
}

// Entering INIT, PREOP or BOOT with the PLL in use stops it and takes the
// PLL state from the timer's status register in place of the cached one.
TEST(EthercatStateMachineCases, StoppingThePllReloadsItsState)
{
    struct SCase
    {
        std::uint8_t from;
        std::uint8_t to;
    };
    const SCase cases[] = {{CEthercatStateMachine::SAFEOP, CEthercatStateMachine::INIT},
                           {CEthercatStateMachine::SAFEOP, CEthercatStateMachine::PREOP},
                           {CEthercatStateMachine::INIT, CEthercatStateMachine::BOOT}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int{c.from} << " to " << int{c.to});
        CSlave slave;
        EthercatStateMachineTest_Reach(slave, c.from);
        CFpgaSynchTimer& timer = slave.controller.GetSyncTimer();
        timer.Configure(2, 32, 0, 0);
        timer.SetPllState(CFpgaSynchTimer::PLL_LOCKED);
        slave.hw.GetGeneralPurposeFake().SimWrite32(CFpgaSynchTimer::REG_STATUS, 0x0300);
        ASSERT_EQ(EthercatStateMachineTest_Step(slave, c.to).state, c.to);
        // The new state's prologue runs on the next tick.
        slave.Tick();
        EXPECT_EQ(timer.GetPllState(), 3);
        EXPECT_EQ(slave.controller.GetPllMode(), 0);
    }
}

// The background step notes the PLL's change from Idle to Acquiring lock
// against the state the sync timer holds, which the prologue of a stopping
// state reloads too: a PLL that was acquiring, stopped to Idle on the way
// through PREOP and acquiring again in SAFEOP records its activation shift
// anew.
TEST_F(EthercatStateMachineTest, ActivationShiftIsRecordedAgainAfterAStopReloadedIdle)
{
    constexpr std::uint8_t P = CEthercatStateMachine::PREOP;
    constexpr std::uint8_t S = CEthercatStateMachine::SAFEOP;
    EthercatStateMachineTest_Reach(m_slave, S);
    CFpgaSynchTimer& timer = m_slave.controller.GetSyncTimer();
    CFpgaGeneralPurposeFake& fpga = m_slave.hw.GetGeneralPurposeFake();
    EtherCat::CEtherCatPdo& pdo = m_slave.controller.GetPdo();
    timer.Configure(2, 32, 0, 0);
    const auto acquire = [&](std::uint32_t sync0, std::uint32_t rx_irq) {
        pdo.m_sync0_time = sync0;
        pdo.m_rx_irq_time = rx_irq;
        fpga.SimWrite32(CFpgaSynchTimer::REG_STATUS, 0x0100);
        m_slave.ShowStatus(S);
        m_slave.controller.Background();
        return pdo.m_dc_activation_shift;
    };
    EXPECT_EQ(acquire(1000, 1400), 400U);

    fpga.SimWrite32(CFpgaSynchTimer::REG_STATUS, 0);
    ASSERT_EQ(EthercatStateMachineTest_Step(m_slave, P).state, P);
    m_slave.Tick();
    ASSERT_EQ(timer.GetPllState(), 0);
    m_slave.EchoStatus();
    ASSERT_EQ(EthercatStateMachineTest_Step(m_slave, S).state, S);
    EXPECT_EQ(acquire(2300, 2000), 300U);
}

// While a SyncManager activation changed (AL Event Request bit 4), PREOP,
// SAFEOP and OP check the mailboxes (length 68 to 512), SAFEOP and OP the
// process data as well; each state falls back by its own rule.
TEST(EthercatStateMachineCases, SyncManagerSupervisionInEveryState)
{
    constexpr std::uint8_t I = CEthercatStateMachine::INIT;
    constexpr std::uint8_t P = CEthercatStateMachine::PREOP;
    constexpr std::uint8_t S = CEthercatStateMachine::SAFEOP;
    constexpr std::uint8_t O = CEthercatStateMachine::OP;
    constexpr std::uint16_t U = UNTOUCHED;
    struct SCase
    {
        std::uint8_t state;
        std::uint8_t sm;
        std::uint16_t start;
        std::uint16_t length;
        SAlOutcome outcome;
    };
    const SAlOutcome mailbox_fails{I, 0x0011, 0x0016, 0x1D00};
    const SCase cases[] = {
        {P, 1, 0x1C00, 68, {P, U, U, U}},
        {P, 1, 0x1C00, 67, mailbox_fails},
        {P, 1, 0x1C00, 512, {P, U, U, U}},
        {P, 1, 0x1C00, 513, mailbox_fails},
        {P, 0, 0x1802, 0x0200, mailbox_fails},
        {P, 2, 0x1102, 6, {P, U, U, U}},
        {S, 1, 0x1C00, 68, {S, U, U, U}},
        {S, 1, 0x1C00, 67, mailbox_fails},
        {S, 1, 0x1C00, 512, {S, U, U, U}},
        {S, 1, 0x1C00, 513, mailbox_fails},
        {S, 2, 0x1102, 6, {P, 0x0012, 0x001D, 0x1D00}},
        {S, 3, 0x1302, 10, {P, 0x0012, 0x001E, 0x1D00}},
        {O, 1, 0x1C00, 68, {O, U, U, U}},
        {O, 1, 0x1C00, 67, mailbox_fails},
        {O, 1, 0x1C00, 513, mailbox_fails},
        {O, 2, 0x1102, 6, {P, 0x0012, 0x001D, U}},
        {O, 3, 0x1302, 10, {P, 0x0012, 0x001E, U}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int{c.state} << " SM" << int{c.sm} << std::hex << " start "
                                        << c.start << std::dec << " length " << c.length);
        CSlave slave;
        EthercatStateMachineTest_Reach(slave, c.state);
        const std::uint16_t control[] = {6, 2, 0x64, 0x20};
        slave.SetSyncManager(c.sm, c.start, c.length, control[c.sm], 1);
        slave.Write(0x0220, 0x0010);
        EXPECT_EQ(EthercatStateMachineTest_Step(slave, c.state), c.outcome);
    }
}

}  // namespace
