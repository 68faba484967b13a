#include "../src/CEthercatStateMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCommandLimits.h"
#include "CCommandList.h"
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

TEST_F(EthercatStateMachineTest, PreopRequestIsActedOnWithinTwoTicksAndReportedOnTheNext)
{
    m_slave.SetMailboxes();
    m_slave.ShowStatus(0x0001);
    m_slave.Request(2);
    m_slave.Tick(2);
    EXPECT_EQ(m_log.Count("Activate SM0-1"), 1U);
    EXPECT_EQ(m_log.Count("ECAT INIT -> PREOP"), 1U);
    EXPECT_EQ(m_slave.machine().GetState(), CEthercatStateMachine::PREOP);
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
            EXPECT_EQ(slave.machine().GetState(), CEthercatStateMachine::PREOP);
            continue;
        }
        EXPECT_EQ(log.Count(c.line), 1U);
        EXPECT_EQ(slave.machine().GetState(), CEthercatStateMachine::INIT);
        EXPECT_EQ(slave.Written(AL_STATUS), 0x0011);
        EXPECT_EQ(slave.Written(AL_STATUS_CODE), 0x0016);
        EXPECT_EQ(slave.Written(LED), 0x1D00);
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
            EXPECT_EQ(slave.machine().GetState(), CEthercatStateMachine::BOOT);
            EXPECT_EQ(log.Count("Activate SM0-1 (FoE)"), 1U);
            EXPECT_EQ(log.Count("ECAT INIT -> BOOT"), 1U);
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
        EXPECT_EQ(slave.machine().GetState(), CEthercatStateMachine::INIT);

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
            EXPECT_EQ(slave.machine().GetState(), CEthercatStateMachine::SAFEOP);
            EXPECT_EQ(slave.machine().IsDcSync(), c.sync0_ns != 0);
            EXPECT_EQ(slave.Written(0x0816), 0x0001);
            EXPECT_EQ(slave.Written(0x081E), 0x0001);
        } else {
            EXPECT_EQ(slave.machine().GetState(), CEthercatStateMachine::PREOP);
            EXPECT_EQ(slave.Written(AL_STATUS), 0x0012);
            EXPECT_EQ(slave.Written(AL_STATUS_CODE), c.code);
        }
    }
}

TEST_F(EthercatStateMachineTest, ExpiredWatchdogInOpFallsBackToSafeopUntilAcknowledged)
{
    m_slave.GoToOp();
    ASSERT_EQ(m_slave.machine().GetState(), CEthercatStateMachine::OP);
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
    EXPECT_EQ(m_slave.machine().GetState(), CEthercatStateMachine::SAFEOP);
    EXPECT_EQ(EthercatStateMachineTest_LastNmt(), 0x80);

    // The master acknowledges in SAFEOP: the error and the LED clear.
    m_slave.EchoStatus();
    m_slave.Request(0x0014);
    m_slave.Tick();
    EXPECT_EQ(m_log.Count("ECAT SAFEOP. AL Error. m_al_control:x0014 m_al_status:x0014 m_al_status_code:x001B"), 1U);
    EXPECT_EQ(m_slave.Written(AL_STATUS), 0x0004);
    EXPECT_EQ(m_slave.Written(AL_STATUS_CODE), 0x0000);
    EXPECT_EQ(m_slave.Written(LED), 0x0000);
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
        ASSERT_EQ(slave.machine().GetState(), CEthercatStateMachine::BOOT);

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
        EXPECT_EQ(slave.machine().GetState(), CEthercatStateMachine::INIT);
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
    EXPECT_EQ(m_slave.machine().GetState(), CEthercatStateMachine::BOOT);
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
    EXPECT_EQ(m_slave.machine().GetState(), CEthercatStateMachine::PREOP);
}

}  // namespace
