// The EtherCAT fieldbus object as a unit over the fieldbus fake: its
// initialisation, the cyclic work the fast tasks would run (supervision,
// per-tick process data, input image, background pass with emergencies,
// synchronisation restart) and the controller's PLL and input-shift rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../src/CEtherCat.h"
#include "BoardWithoutPdos.h"
#include "CAxisObjects.h"
#include "CAxisStateMachine.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CDriveProfile.h"
#include "CFieldbusAsciiBuffer.h"
#include "CFpgaFieldbusFake.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaSynchTimer.h"
#include "CHwInterface.h"
#include "CImageLoader.h"
#include "CMessageQueue.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CReadWriteCommand.h"
#include "CSafetySystem.h"
#include "CSystemInfo.h"
#include "CWriteOnlyCommand.h"
#include "EtherCatSlave.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "ServiceQueue.h"
#include "SimulatedFlash.h"

namespace {

// The error register (0x1001) as the protocol core holds it.
std::uint8_t EtherCatTest_ErrorRegister()
{
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    return CanCoreLocateValue(0x1001, 0, address, size) == 0 && size == 1 ? *address : 0xFF;
}

// A device profile whose answers the test sets.
class CTestProfile : public CanOpen::CProfile
{
public:
    void CreateObjects(CanOpen::CObjectDictionary&, CCommandList&, CanOpen::SafetyContext) override {}
    const CanOpen::SEmergencyEntry* GetPendingEmergencies(bool& pending) override
    {
        ++requests;
        pending = still_pending;
        return emergencies.empty() ? nullptr : emergencies.data();
    }
    bool IsAnyAxisOperationEnabled() override { return operation_enabled; }
    void SetEmergencyErrorCode(std::uint16_t code) override { codes.push_back(code); }
    void ResetAxisFaultReporting(CId axis) override { marked.push_back(axis.Get()); }

    std::vector<CanOpen::SEmergencyEntry> emergencies;
    bool still_pending = false;
    bool operation_enabled = false;
    int requests = 0;
    std::vector<std::uint16_t> codes;
    std::vector<std::uint16_t> marked;
};

class EtherCatFieldbusTest : public ::testing::Test
{
protected:
    EtherCatFieldbusTest()
    {
        auto profile = std::make_unique<CTestProfile>();
        m_profile = profile.get();
        Stack().ReplaceDeviceProfile(std::move(profile));
        EtherCatTest::RegisterAxisManagerCycle(m_list);
        m_ecat.SetCommandList(m_list);
        EXPECT_EQ(m_ecat.SetSamplePeriodUs(0, 2000), 0);
        EXPECT_EQ(m_ecat.GetCycleTime(), 32U);
        EXPECT_TRUE(m_board_described);
    }

    CCanOpenStack& Stack() { return m_ecat.GetStack(); }
    EtherCat::CEtherCatPdo& Pdo() { return m_ecat.GetController().GetPdo(); }
    CFpgaFieldbusFake& Esc() { return m_hw.GetFieldbus(); }
    // Process data active, and a receive PDO overdue (cycle 32 ticks: 8 ticks of 250 us).
    void MissOne()
    {
        Stack().m_ticks_since_rx = 9;
        Stack().m_rx_received = 0;
        m_ecat.Supervise4kHz();
    }
    void ReceiveOne()
    {
        Stack().m_rx_received = 1;
        m_ecat.Supervise4kHz();
    }
    // The input SyncManager at 0x1300 and what it carries: the mapping
    // entries in TxPDO 0x1A00 as a master writes them (count 0, entries, new
    // count), and that PDO assigned through 0x1C13, which builds the
    // transmit layout, of `layout_entries` entries (by default one per
    // mapping entry).
    void MapInputs(std::uint16_t length, const std::vector<std::uint32_t>& entries, std::size_t layout_entries = 0)
    {
        Pdo().m_syncman3_pdo_response_start_address = 0x1300;
        Pdo().m_syncman3_pdo_configured_length = length;
        if (!m_objects_created) {
            m_ecat.RegisterCommands(m_object_list);
            m_ecat.CreateObjects(m_object_list, m_safety, nullptr);
            m_objects_created = true;
        }
        CanOpen::CCommunicationProfile& profile = Stack().GetCommunicationProfile();
        constexpr std::uint8_t kTransmit = CanOpen::CCommunicationProfile::PDO_TRANSMIT;
        ASSERT_EQ(profile.WriteMappingCount(kTransmit, 0, 0), STATUS_SUCCESS);
        profile.SetPdoMapping(kTransmit, 0x1A00, entries);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            ASSERT_EQ(CanCoreWriteValue(0x1A00, static_cast<std::uint8_t>(k + 1), &entries[k], 4, true), 0);
        }
        ASSERT_EQ(profile.WriteMappingCount(kTransmit, 0, static_cast<std::uint8_t>(entries.size())), STATUS_SUCCESS);
        ASSERT_EQ(profile.WriteAssignEntry(kTransmit, 0, 0x1A00), STATUS_SUCCESS);
        ASSERT_EQ(Stack().GetObjectDictionary().Find(0x1C13, 0)->WriteValue(1), STATUS_SUCCESS);
        ASSERT_EQ(Stack().GetPdoHandler().GetTxLayout().size(), layout_entries != 0 ? layout_entries : entries.size());
    }
    // A read-only TxPDO-mappable object of the type code that reads `value`
    // (a BOOLEAN one may be mapped by bits); for an object already there, its
    // value changes. An index of
    // sub-indices gets its header first.
    void AddObject(std::uint16_t index, std::uint8_t sub_index, std::uint8_t type, std::int64_t value)
    {
        std::int64_t& slot = m_values[(std::uint32_t{index} << 8) | sub_index];
        slot = value;
        CanOpen::CObjectDictionary& dictionary = Stack().GetObjectDictionary();
        if (dictionary.Find(index, sub_index) != nullptr) {
            return;
        }
        if (sub_index != 0 && dictionary.Find(index, 0) == nullptr) {
            CObjectDictionaryHelper::AddNumElementsObject(dictionary, "record", index, CanOpen::OBJECT_CODE_RECORD, 1);
        }
        switch (type) {
        case CanOpen::TYPE_BOOLEAN:
            AddTypedObject<bool>(index, sub_index, slot);
            dictionary.Find(index, sub_index)->m_bit_mappable = true;
            break;
        case CanOpen::TYPE_UNSIGNED8: AddTypedObject<std::uint8_t>(index, sub_index, slot); break;
        case CanOpen::TYPE_UNSIGNED16: AddTypedObject<std::uint16_t>(index, sub_index, slot); break;
        default: AddTypedObject<std::uint32_t>(index, sub_index, slot); break;
        }
    }
    template <typename T>
    void AddTypedObject(std::uint16_t index, std::uint8_t sub_index, std::int64_t& slot)
    {
        CObjectDictionaryHelper::AddDataObject<T>(
            Stack().GetObjectDictionary(), "object", index, sub_index, CanOpen::ACCESS_READ_ONLY,
            CanOpen::PDO_MAPPING_TX, 1, CanOpen::CATEGORY_OPTIONAL, false, false, CanOpen::CObject::DEFAULT_WRITE_STATE,
            0, std::make_shared<CGetCmdDataDirect<std::int64_t>>(&slot), nullptr, nullptr);
    }

    std::map<std::uint32_t, std::int64_t> m_values;
    ScopedLogCapture m_log;
    CHwInterface m_hw;
    bool m_board_described = DescribeBoardWithoutPdos(m_hw);
    vrx::CMessageQueue m_queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    CFieldbusAsciiBuffer m_ascii{m_queue};
    CImageLoader m_loader{nullptr, m_hw.GetSystemInfo()};
    std::unique_ptr<Safety::CSafetySystem> m_safety;
    CCommandList m_list;
    EtherCat::CEtherCat m_ecat{m_hw, m_ascii, m_loader, nullptr, m_safety};
    CTestProfile* m_profile = nullptr;
    // The fieldbus's own keywords, which its objects are bound to.
    CCommandList m_object_list;
    bool m_objects_created = false;
};

TEST_F(EtherCatFieldbusTest, InitialisationHandsTheSyncManagersToThePdiAndClearsTheEventMask)
{
    Esc().SimWrite16(0x0806, 0x0001);
    Esc().SimWrite16(0x080E, 0x0101);
    Stack().m_node_id = 3;
    CCommandList list;
    m_ecat.RegisterCommands(list);
    m_ecat.CreateObjects(list, m_safety, nullptr);
    m_ecat.InitializeAfterThreadsStart();
    EXPECT_TRUE(m_log.Contains("ECAT INIT"));
    EXPECT_EQ(Stack().m_portlib_init_ret_code, 0U);
    EXPECT_EQ(CanCoreGetNmtState(), static_cast<std::uint32_t>(NodePreOperational));
    // The CAN PDOs are invalid on EtherCAT, the first one as well.
    std::int64_t cob_id = 0;
    ASSERT_EQ(Stack().GetObjectDictionary().Find(0x1400, 1)->ReadValue(cob_id), 0);
    EXPECT_EQ(cob_id, 0x80000203);
    ASSERT_EQ(Stack().GetObjectDictionary().Find(0x1800, 1)->ReadValue(cob_id), 0);
    EXPECT_EQ(cob_id, 0x80000183);
    EXPECT_EQ(m_ecat.GetController().GetSdoCobId(), 0x603);
    EXPECT_EQ(Esc().SimRead16(0x0806), 0x0101);
    // Already deactivated: not written.
    EXPECT_EQ(Esc().SimRead16(0x080E), 0x0000);
    EXPECT_EQ(Esc().SimRead16(0x0816), 0x0100);
    EXPECT_EQ(Esc().SimRead16(0x081E), 0x0100);
    EXPECT_EQ(m_ecat.GetController().GetMailboxSettings().sm0.flag, 0);
    EXPECT_EQ(m_ecat.GetController().GetMailboxSettings().sm1.flag, 1);
}

TEST_F(EtherCatFieldbusTest, MissedReceiveCounterStepsAndSaturates)
{
    Stack().m_process_data_active = 1;
    MissOne();
    MissOne();
    EXPECT_EQ(Stack().m_internal_missed_event_counter, 6);
    EXPECT_EQ(Stack().m_sm_event_missed, 2);
    EXPECT_EQ(Stack().m_ticks_since_rx, 2);
    EXPECT_EQ(Stack().m_sync_error_2, 0);
    ReceiveOne();
    EXPECT_EQ(Stack().m_internal_missed_event_counter, 5);
    EXPECT_EQ(Stack().m_rx_received, 0);
    // The default threshold (9) is reached: the sync error is flagged.
    MissOne();
    MissOne();
    EXPECT_EQ(Stack().m_internal_missed_event_counter, 11);
    EXPECT_EQ(Stack().m_sync_error_2, 1);

    // With the threshold 0 the flag is never set; the counter stops at 65535.
    Stack().m_sync_error_2 = 0;
    Stack().GetCommunicationProfile().SetMaxSyncError(0);
    Stack().m_internal_missed_event_counter = 65534;
    Stack().m_sm_event_missed = 65535;
    MissOne();
    EXPECT_EQ(Stack().m_internal_missed_event_counter, 65535);
    EXPECT_EQ(Stack().m_sm_event_missed, 65535);
    EXPECT_EQ(Stack().m_sync_error_2, 0);
    Stack().m_internal_missed_event_counter = 0;
    ReceiveOne();
    EXPECT_EQ(Stack().m_internal_missed_event_counter, 0);
    // A new receive sequence value counts as received data.
    Stack().m_internal_missed_event_counter = 3;
    Stack().m_ticks_since_rx = 9;
    ++Stack().m_rx_sequence;
    m_ecat.Supervise4kHz();
    EXPECT_EQ(Stack().m_internal_missed_event_counter, 3);
}

TEST_F(EtherCatFieldbusTest, LostSyncIsRaisedAfterSevenCyclesWhileAnAxisIsEnabled)
{
    Stack().m_process_data_active = 1;
    Stack().m_sync_missing = 56;
    // No axis enabled: the count stands still.
    m_ecat.Supervise4kHz();
    EXPECT_EQ(Stack().m_sync_missing, 56);
    m_profile->operation_enabled = true;
    m_ecat.Supervise4kHz();
    EXPECT_EQ(Stack().m_sync_missing, 57);
    EXPECT_EQ(Stack().m_event_word, 0U);
    m_ecat.Supervise4kHz();
    EXPECT_EQ(Stack().m_event_word, EtherCat::CEtherCat::EVENT_SYNC_LOST);
    EXPECT_EQ(Stack().m_sync_missing, 0);
    EXPECT_EQ(m_ecat.ReadAndClearEvents(), EtherCat::CEtherCat::EVENT_SYNC_LOST);
    EXPECT_EQ(m_ecat.ReadAndClearEvents(), 0U);
    EXPECT_EQ(m_ecat.GetControllerTimer().count, 3U);
}

// One 4 kHz pass from a given state of the receive supervision (cycle 32
// ticks of 62.5 us: 8 passes of 250 us; ECAT.MAXSYNCERROR 9): the missed
// cycle is counted only when more than 8 passes went by without data, the
// counter steps by 3 and 1 within 0 and 65535, and the sync error is set on
// the pass at which the counter reaches the threshold.
TEST_F(EtherCatFieldbusTest, ReceiveSupervisionAtItsBoundaries)
{
    struct SCase
    {
        const char* what;
        std::uint8_t active;
        std::uint16_t ticks_since_rx;
        std::uint8_t rx_received;
        bool new_sequence;
        std::uint16_t missed_before;
        std::uint16_t sm_missed_before;
        std::uint16_t missed_after;
        std::uint16_t sm_missed_after;
        std::uint16_t ticks_after;
        std::uint8_t sync_error;
    };
    const SCase cases[] = {
        {"eight passes without data are no miss", 1, 8, 0, false, 0, 0, 0, 0, 9, 0},
        {"nine passes are one", 1, 9, 0, false, 0, 0, 3, 1, 2, 0},
        {"data arrived", 1, 9, 1, false, 4, 0, 3, 0, 10, 0},
        {"data arrived at one", 1, 9, 1, false, 1, 0, 0, 0, 10, 0},
        {"data arrived at zero", 1, 9, 1, false, 0, 0, 0, 0, 10, 0},
        {"a new receive sequence", 1, 9, 0, true, 4, 0, 4, 0, 10, 0},
        {"one below the threshold", 1, 9, 0, false, 5, 0, 8, 1, 2, 0},
        {"at the threshold", 1, 9, 0, false, 6, 0, 9, 1, 2, 1},
        {"the threshold passed", 1, 9, 0, false, 7, 0, 10, 1, 2, 1},
        {"up to the limit", 1, 9, 0, false, 65532, 65534, 65535, 65535, 2, 1},
        {"at the limit", 1, 9, 0, false, 65533, 65535, 65535, 65535, 2, 1},
        {"no process data", 0, 9, 0, false, 4, 0, 4, 0, 9, 0},
    };
    Stack().GetCommunicationProfile().SetMaxSyncError(9);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A pass that takes the present receive sequence as the previous one.
        Stack().m_process_data_active = 1;
        Stack().m_ticks_since_rx = 0;
        Stack().m_rx_received = 0;
        m_ecat.Supervise4kHz();

        Stack().m_process_data_active = c.active;
        Stack().m_ticks_since_rx = c.ticks_since_rx;
        Stack().m_rx_received = c.rx_received;
        Stack().m_rx_sequence += c.new_sequence ? 1 : 0;
        Stack().m_internal_missed_event_counter = c.missed_before;
        Stack().m_sm_event_missed = c.sm_missed_before;
        Stack().m_sync_error_2 = 0;
        m_ecat.Supervise4kHz();
        EXPECT_EQ(Stack().m_internal_missed_event_counter, c.missed_after);
        EXPECT_EQ(Stack().m_sm_event_missed, c.sm_missed_after);
        EXPECT_EQ(Stack().m_ticks_since_rx, c.ticks_after);
        EXPECT_EQ(Stack().m_sync_error_2, c.sync_error);
        if (c.active != 0 && c.rx_received != 0) {
            EXPECT_EQ(Stack().m_rx_received, 0);
        }
    }
}

// A new fieldbus period while the PLL is not locked re-arms a loaded sync
// timer by its PLL type and forgets the load; without a new period, or once
// the load was served, nothing is written.
TEST_F(EtherCatFieldbusTest, UnlockedSyncTimerIsReArmedByItsPllType)
{
    struct SCase
    {
        std::uint8_t type;
        std::uint32_t control;  // PLL control bits of the re-arm; 0: none
    };
    // Bits 8-15 the first re-arm value, bits 1-2 the second, bit 0 run; the
    // other bits of the register are kept.
    const SCase cases[] = {{1, 0x0203}, {2, 0x0301}, {3, 0}, {4, 0x0403}, {5, 0x0403}};
    CFpgaGeneralPurposeFake& fpga = m_hw.GetGeneralPurposeFake();
    CFpgaSynchTimer& timer = m_hw.GetSynchTimer();
    fpga.SimWrite32(CFpgaSynchTimer::REG_STATUS, 0x0300);
    fpga.SimWrite32(CFpgaSynchTimer::REG_PLL_CONTROL, 0);
    constexpr std::uint32_t kMark = 0xDEAD0000;
    for (const SCase& c : cases) {
        SCOPED_TRACE(int{c.type});
        timer.Configure(c.type, 32, 3, 0);
        fpga.Write32(CFpgaSynchTimer::REG_PLL_CONTROL, kMark);
        m_ecat.DetectCycleStart(false);
        EXPECT_EQ(fpga.SimRead32(CFpgaSynchTimer::REG_PLL_CONTROL), kMark);
        EXPECT_TRUE(timer.IsLoaded());
        m_ecat.DetectCycleStart(true);
        EXPECT_EQ(fpga.SimRead32(CFpgaSynchTimer::REG_PLL_CONTROL), kMark | c.control);
        EXPECT_FALSE(timer.IsLoaded());
        EXPECT_FALSE(m_ecat.IsCycleStart());
        fpga.Write32(CFpgaSynchTimer::REG_PLL_CONTROL, kMark);
        m_ecat.DetectCycleStart(true);
        EXPECT_EQ(fpga.SimRead32(CFpgaSynchTimer::REG_PLL_CONTROL), kMark);
    }
}

// Locked: the first new period reads the period and the present count, and
// from then on every tick advances the count modulo the period; a cycle
// starts whenever the count is the phase target, and it applies the input
// shift once.
TEST_F(EtherCatFieldbusTest, LockedSyncTimerStartsACycleAtItsPhaseTarget)
{
    CFpgaGeneralPurposeFake& fpga = m_hw.GetGeneralPurposeFake();
    CFpgaSynchTimer& timer = m_hw.GetSynchTimer();
    timer.Configure(1, 32, 2, 0);
    fpga.SimWrite32(CFpgaSynchTimer::REG_STATUS, std::uint32_t{CFpgaSynchTimer::PLL_LOCKED} << 8);
    m_ecat.GetController().Background();
    fpga.SimWrite32(CFpgaSynchTimer::REG_PERIOD, 0xABCD0004);
    fpga.SimWrite32(CFpgaSynchTimer::REG_START, 0x00010000);
    ASSERT_EQ(m_ecat.GetController().SetConfiguredInputShiftNs(3 * 62500), 0);
    m_ecat.GetController().m_input_shift_applied = 0;
    // Ticks: no period yet, the period at count 1, then counts 2 3 0 1 2 3 0 1 2.
    const bool expected[] = {false, false, true, false, false, false, true, false, false, false, true};
    for (std::size_t tick = 0; tick < std::size(expected); ++tick) {
        SCOPED_TRACE(tick);
        m_ecat.DetectCycleStart(tick == 1);
        EXPECT_EQ(m_ecat.IsCycleStart(), expected[tick]);
        m_ecat.ProcessDataTick(false);
        if (tick == 2) {
            EXPECT_EQ(Pdo().m_tx_cycle_index, 3);
            // Applied once: a later cycle start leaves the index alone.
            Pdo().m_tx_cycle_index = 9;
        }
    }
    EXPECT_EQ(Pdo().m_tx_cycle_index, 9);
    EXPECT_EQ(Pdo().m_automatic_shift, 0);
    // Reconfigured to automatic: the next cycle start sets the flag.
    ASSERT_EQ(m_ecat.GetController().SetConfiguredInputShiftNs(-1), 0);
    m_ecat.GetController().m_input_shift_applied = 0;
    for (int tick = 0; tick < 4; ++tick) {
        m_ecat.DetectCycleStart(false);
        m_ecat.ProcessDataTick(false);
    }
    EXPECT_EQ(Pdo().m_automatic_shift, 1);
    EXPECT_EQ(Pdo().m_tx_cycle_index, 9);
}

// The detection goes by the PLL state the controller's background step read
// from the sync timer: a lock the status register shows but the background
// step has not read yet starts no cycle (the unlocked path re-arms the timer
// instead), and the lock counts from the next background step on.
TEST_F(EtherCatFieldbusTest, CycleStartFollowsThePllStateTheBackgroundStepRead)
{
    CFpgaGeneralPurposeFake& fpga = m_hw.GetGeneralPurposeFake();
    CFpgaSynchTimer& timer = m_hw.GetSynchTimer();
    const auto at_count_two = [&fpga] {
        fpga.SimWrite32(CFpgaSynchTimer::REG_PERIOD, 4);
        fpga.SimWrite32(CFpgaSynchTimer::REG_START, 0x00020000);
    };
    timer.Configure(1, 32, 2, 0);  // phase target 2
    at_count_two();
    fpga.SimWrite32(CFpgaSynchTimer::REG_STATUS, std::uint32_t{CFpgaSynchTimer::PLL_LOCKED} << 8);
    m_ecat.DetectCycleStart(true);
    EXPECT_FALSE(m_ecat.IsCycleStart());
    EXPECT_FALSE(timer.IsTracking());
    EXPECT_FALSE(timer.IsLoaded());

    timer.Configure(1, 32, 2, 0);
    m_ecat.GetController().Background();
    EXPECT_EQ(timer.GetPllState(), CFpgaSynchTimer::PLL_LOCKED);
    at_count_two();
    m_ecat.DetectCycleStart(true);
    EXPECT_TRUE(m_ecat.IsCycleStart());
    EXPECT_TRUE(timer.IsTracking());

    // The register leaves the lock; until the background step reads it the
    // detection keeps tracking (counts 3, 0, 1, 2).
    fpga.SimWrite32(CFpgaSynchTimer::REG_STATUS, 0x0300);
    const bool expected[] = {false, false, false, true};
    for (const bool start : expected) {
        m_ecat.DetectCycleStart(false);
        EXPECT_EQ(m_ecat.IsCycleStart(), start);
    }
    m_ecat.GetController().Background();
    m_ecat.DetectCycleStart(false);
    EXPECT_FALSE(m_ecat.IsCycleStart());
}

// In OP, with the input shift at tick 5 of a 32-tick cycle: the image is
// built at cycle index 5, the index restarts at the cycle time and on every
// new SYNC0 time, whose predecessor becomes the SYNC0 time.
TEST_F(EtherCatFieldbusTest, CycleIndexRestartsAtTheCycleTimeAndOnANewSync0)
{
    AddObject(0x6041, 0, CanOpen::TYPE_UNSIGNED32, 0x11223344);
    MapInputs(4, {0x60410020});
    Stack().m_al_state = 8;
    Pdo().m_tx_cycle_index = 5;
    Pdo().m_cycle_index = 0;
    Stack().m_tx_pdo_count = 0;
    std::vector<int> builds;
    for (int tick = 1; tick <= 70; ++tick) {
        if (tick == 40) {
            Esc().SimWrite32(0x0990, 5000);
        } else if (tick == 60) {
            Esc().SimWrite32(0x0990, 7000);
        }
        const std::uint32_t before = Stack().m_tx_pdo_count;
        m_ecat.ProcessDataTick(false);
        if (Stack().m_tx_pdo_count != before) {
            builds.push_back(tick);
        }
        if (tick == 32) {
            EXPECT_EQ(Pdo().m_cycle_index, 0U);
        } else if (tick == 31) {
            EXPECT_EQ(Pdo().m_cycle_index, 31U);
        }
    }
    EXPECT_EQ(builds, (std::vector<int>{5, 37, 45, 65}));
    EXPECT_EQ(Pdo().m_sync0_time, 5000U);
    EXPECT_EQ(Pdo().m_next_sync0_time, 7000U);
}

TEST_F(EtherCatFieldbusTest, InputImageIsBuiltOncePerCycleOnlyInSafeOpAndOp)
{
    AddObject(0x6041, 0, CanOpen::TYPE_UNSIGNED32, 0x11223344);
    MapInputs(4, {0x60410020});
    Pdo().m_tx_cycle_index = 5;
    struct SCase
    {
        std::uint8_t state;
        std::uint32_t builds;
    };
    for (const SCase& c : {SCase{1, 0}, SCase{2, 0}, SCase{4, 2}, SCase{8, 2}}) {
        Stack().m_al_state = c.state;
        Stack().m_tx_pdo_count = 0;
        Pdo().m_cycle_index = 0;
        for (int tick = 0; tick < 64; ++tick) {
            m_ecat.ProcessDataTick(false);
        }
        EXPECT_EQ(Stack().m_tx_pdo_count, c.builds) << int{c.state};
    }
    EXPECT_EQ(Esc().SimRead32(0x1300), 0x11223344U);
    EXPECT_EQ(Pdo().m_input_latched, 1);
    // The value at the time of the build is the one read.
    AddObject(0x6041, 0, CanOpen::TYPE_UNSIGNED32, 0x55667788);
    Pdo().BuildInputImage();
    EXPECT_EQ(Esc().SimRead32(0x1300), 0x55667788U);
}

TEST_F(EtherCatFieldbusTest, InputImagePacksBitsLeastSignificantFirstAndBytesOnBoundaries)
{
    AddObject(0x6000, 1, CanOpen::TYPE_BOOLEAN, 1);
    AddObject(0x6000, 2, CanOpen::TYPE_BOOLEAN, 0);
    AddObject(0x6001, 0, CanOpen::TYPE_UNSIGNED16, 0x1234);
    AddObject(0x6002, 0, CanOpen::TYPE_UNSIGNED8, 0x7F);
    struct SCase
    {
        std::vector<std::uint32_t> entries;
        std::uint32_t image;
    };
    const SCase cases[] = {
        // bit 1, bit 0, U16: 01 34 12.
        {{0x60000101, 0x60000201, 0x60010010}, 0x00123401},
        // bit 1, a gap of two bits, bit 1, U8, a gap of one byte, U8: 09 7F 00 7F.
        {{0x60000101, 0x00000002, 0x60000101, 0x60020008, 0x00000008, 0x60020008}, 0x7F007F09},
    };
    for (const SCase& c : cases) {
        EtherCat::CEtherCatPdo::m_tx_pdo_buffer.fill(0);
        MapInputs(4, c.entries);
        Pdo().BuildInputImage();
        EXPECT_EQ(Esc().SimRead32(0x1300), c.image);
    }
}

TEST_F(EtherCatFieldbusTest, InputImageKeepsEveryBitOfALongGap)
{
    // A bit, a gap of n bits, then a byte: the byte starts at the first whole
    // byte after bit n + 1, also for the gaps whose bit count does not fit
    // one size code (127 bits, and above 128 bits not a multiple of 8).
    AddObject(0x6000, 1, CanOpen::TYPE_BOOLEAN, 1);
    AddObject(0x6002, 0, CanOpen::TYPE_UNSIGNED8, 0x7F);
    struct SCase
    {
        std::uint8_t gap_bits;
        std::size_t layout_entries;
        std::size_t byte_at;
    };
    const SCase cases[] = {
        {12, 3, 2}, {126, 3, 16}, {127, 4, 16}, {129, 4, 17}, {201, 4, 26}, {255, 5, 32},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gap of " << int{c.gap_bits} << " bits");
        EtherCat::CEtherCatPdo::m_tx_pdo_buffer.fill(0xAA);
        MapInputs(64, {0x60000101, c.gap_bits, 0x60020008}, c.layout_entries);
        Pdo().BuildInputImage();
        for (std::size_t at = 0; at < 48; at += 4) {
            const std::uint32_t word = Esc().SimRead32(static_cast<std::uint32_t>(0x1300 + at));
            for (std::size_t b = 0; b < 4; ++b) {
                const auto byte = static_cast<std::uint8_t>(word >> (8 * b));
                if (at + b == 0) {
                    EXPECT_EQ(byte & 1U, 1U);
                } else if (at + b == c.byte_at) {
                    EXPECT_EQ(byte, 0x7F);
                }
            }
        }
    }
}

TEST_F(EtherCatFieldbusTest, EmergenciesGoOnePerBackgroundPass)
{
    Stack().m_al_state = 2;
    m_profile->emergencies.assign(16, CanOpen::SEmergencyEntry{0x2310, 0x03, 0x42});
    m_profile->still_pending = true;
    for (int pass = 0; pass < 16; ++pass) {
        m_ecat.BackgroundPass();
    }
    EXPECT_EQ(m_profile->codes, std::vector<std::uint16_t>(16, 0x2310));
    EXPECT_EQ(m_profile->requests, 1);
    EXPECT_EQ(EtherCatTest_ErrorRegister(), 0x03);

    // A zero code ends a list; once nothing is pending the error is reset.
    m_profile->emergencies = {{0x3210, 0, 1}, {0, 0, 0}};
    m_profile->still_pending = false;
    for (int pass = 0; pass < 2; ++pass) {
        m_ecat.BackgroundPass();
    }
    m_profile->emergencies.clear();
    m_ecat.BackgroundPass();
    const auto& sent = m_profile->codes;
    ASSERT_EQ(sent.size(), 18U);
    EXPECT_EQ(sent[16], 0x3210);
    EXPECT_EQ(sent[17], 0);
    EXPECT_EQ(EtherCatTest_ErrorRegister(), 0);

    // Nothing is sent in INIT.
    Stack().m_al_state = 1;
    m_profile->emergencies.assign(2, CanOpen::SEmergencyEntry{0x2310, 0, 0});
    m_ecat.BackgroundPass();
    EXPECT_EQ(m_profile->codes.size(), 18U);
}

// The emergency the stack transmits for the mailbox reaches the controller's
// stack-message queue once, in the same background pass, with its 8 bytes.
TEST_F(EtherCatFieldbusTest, TransmittedEmergencyIsQueuedOnceForTheMailbox)
{
    m_ecat.RegisterCommands(m_object_list);
    m_ecat.CreateObjects(m_object_list, m_safety, nullptr);
    m_ecat.InitializeAfterThreadsStart();
    Stack().m_al_state = 2;
    m_profile->emergencies = {{0x2310, 0x03, 0x42}, {0, 0, 0}};
    m_profile->still_pending = true;
    vrx::CMessageQueue& queue = m_ecat.GetController().GetStackMessageQueue();
    while (m_ecat.GetResponseSignal().Wait(1)) {
    }

    m_ecat.BackgroundPass();
    EXPECT_EQ(Stack().m_emergency_pending, 0);
    EXPECT_TRUE(m_ecat.GetResponseSignal().Wait(1));
    ASSERT_EQ(queue.Count(), 1U);
    std::array<std::uint8_t, 8> item{};
    ASSERT_TRUE(queue.Receive(item.data(), 0));
    EXPECT_EQ(item, (std::array<std::uint8_t, 8>{0x10, 0x23, 0x03, 0x42, 0, 0, 0, 0}));

    // The next pass ends the profile's list; nothing new is transmitted, so
    // nothing more is queued.
    m_ecat.BackgroundPass();
    m_profile->emergencies.clear();
    for (int pass = 0; pass < 2; ++pass) {
        m_ecat.BackgroundPass();
    }
    EXPECT_EQ(queue.Count(), 0U);
    EXPECT_FALSE(m_ecat.GetResponseSignal().Wait(1));
}

TEST_F(EtherCatFieldbusTest, RestartOutsideSafeOpAndOpStopsThePll)
{
    EXPECT_EQ(m_ecat.GetController().GetPllMode(), 2);
    m_ecat.Words()[CFieldbus::EVENTS] = 0x4 | 0x1;
    m_ecat.Words()[CFieldbus::AXIS1_EVENTS] = 0x80;
    // Still waiting for the PLL to lock: nothing restarts.
    m_ecat.RestartSynchronisation(CId(1));
    EXPECT_EQ(m_ecat.GetController().GetPllMode(), 2);
    EXPECT_EQ(m_ecat.Words()[CFieldbus::EVENTS], 0x1U);
    EXPECT_EQ(m_ecat.Words()[CFieldbus::AXIS1_EVENTS], 0U);
    Pdo().m_fbus_cycles_for_pll_to_lock = 0;
    m_ecat.RestartSynchronisation(CId(1));
    EXPECT_EQ(m_ecat.GetController().GetPllMode(), 0);
    // In OP without DC activation the PLL runs without DC (ECAT.USEPLL is set).
    Stack().m_al_state = 8;
    m_ecat.RestartSynchronisation(CId(1));
    EXPECT_EQ(m_ecat.GetController().GetPllMode(), 1);
    EXPECT_EQ(m_hw.GetSynchTimer().GetMode(), 2);
    EXPECT_EQ(Pdo().m_fbus_cycles_for_pll_to_lock, 100000 * 32);
}

// The synchronisation restart outside SAFEOP and OP, while the PLL is still
// waiting to lock: only a sync-timer fault or warning stops the PLL, each
// taken from status bit 3 or 2 unless its override byte is above 0 (1 set,
// above 1 clear).
struct SEtherCatRestartCase
{
    const char* what;
    std::uint32_t status;
    std::int8_t fault_override;
    std::int8_t warn_override;
    bool restarts;
};

class EtherCatRestartTest : public EtherCatFieldbusTest, public ::testing::WithParamInterface<SEtherCatRestartCase>
{
};

TEST_P(EtherCatRestartTest, FaultOrWarningStopsThePll)
{
    const SEtherCatRestartCase& c = GetParam();
    ASSERT_GT(Pdo().m_fbus_cycles_for_pll_to_lock, 0);
    ASSERT_NE(m_ecat.GetController().GetPllMode(), 0);
    m_hw.GetGeneralPurposeFake().SimWrite32(CFpgaSynchTimer::REG_STATUS, c.status);
    m_hw.GetSynchTimer().SetOverrides(c.fault_override, c.warn_override);
    m_ecat.RestartSynchronisation(CId(1));
    EXPECT_EQ(m_ecat.GetController().GetPllMode() == 0, c.restarts);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, EtherCatRestartTest,
    ::testing::Values(SEtherCatRestartCase{"neither", 0x0, -1, -1, false},
                      SEtherCatRestartCase{"fault bit", 0x8, -1, -1, true},
                      SEtherCatRestartCase{"warning bit", 0x4, -1, -1, true},
                      SEtherCatRestartCase{"other status bits", 0x3F3, -1, -1, false},
                      SEtherCatRestartCase{"fault bit, override 0 does not replace it", 0x8, 0, 0, true},
                      SEtherCatRestartCase{"fault bit cleared by override 2", 0x8, 2, -1, false},
                      SEtherCatRestartCase{"fault set by override 1", 0x0, 1, -1, true},
                      SEtherCatRestartCase{"warning bit cleared by override 3", 0x4, -1, 3, false},
                      SEtherCatRestartCase{"warning set by override 1", 0x0, -1, 1, true}),
    [](const ::testing::TestParamInfo<SEtherCatRestartCase>& info) { return std::to_string(info.index); });

TEST_F(EtherCatFieldbusTest, SampleShiftAndOffsetWritesOverCoe)
{
    CCommandList list;
    m_ecat.RegisterCommands(list);
    m_ecat.CreateObjects(list, m_safety, nullptr);
    CanOpen::CObjectDictionary& dictionary = Stack().GetObjectDictionary();
    CanOpen::CObject* dc_shift = dictionary.Find(0x1C32, 3);
    ASSERT_NE(dc_shift, nullptr);
    // 255 whole ticks fit the 8-bit count; 256 are refused and change nothing.
    EXPECT_EQ(dc_shift->WriteValue(255 * 62500 + 7), 0);
    EXPECT_EQ(dc_shift->WriteValue(256 * 62500), 4);
    std::int64_t value = 0;
    EXPECT_EQ(dc_shift->ReadValue(value), 0);
    EXPECT_EQ(value, 255 * 62500 + 7);
    EXPECT_EQ(m_ecat.GetController().GetPllOffsetNs(), 255U * 62500U + 7U);
    // Get cycle time takes 0 to 3.
    EXPECT_EQ(dictionary.Find(0x1C33, 8)->WriteValue(3), 0);
    EXPECT_EQ(dictionary.Find(0x1C32, 8)->WriteValue(4), 4);
    EXPECT_EQ(dictionary.Find(0x1C32, 8)->ReadValue(value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(dictionary.Find(0x1C32, 1)->WriteValue(1), 7);
    EXPECT_EQ(dictionary.Find(0x1C32, 0x20)->m_pdo_mapping, CanOpen::PDO_MAPPING_TX);
    // The header presents the whole index to the protocol core.
    EXPECT_EQ(dictionary.GetIndexName(0x1C33), "Input SyncManager Parameter");
    const CanCoreEntry& entry = dictionary.Find(0x1C32, 0)->m_entry;
    ASSERT_EQ(entry.count, 0x21);
    EXPECT_EQ(entry.sub_entries[3].type_code, CanOpen::TYPE_UNSIGNED32);
    EXPECT_EQ(entry.sub_entries[3].access_flags, 0x70);
    EXPECT_EQ(entry.sub_entries[0x20].type_code, CanOpen::TYPE_BOOLEAN);
    EXPECT_EQ(entry.sub_entries[0x20].access_flags, 0xB0);
    // The image carries the stored alias and its checksum.
    const CEtherCatEeprom& eeprom = m_ecat.GetController().GetEeprom();
    EXPECT_EQ(eeprom.ReadWord(CEtherCatEeprom::WORD_CHECKSUM),
              CEtherCatEeprom::SiiCrc8(eeprom.GetImage().data(), 14));
}

TEST_F(EtherCatFieldbusTest, ReplyTextOfAKeywordLineOverCoePostsTheResponseSignal)
{
    // A wait of 0 has no limit: these waits take 1 ms at most.
    EXPECT_FALSE(m_ecat.GetResponseSignal().Wait(1));
    const char* text = "Drive\r\n";
    std::uint32_t length = 7;
    ASSERT_TRUE(m_ascii.WriteReply(text, length));
    EXPECT_TRUE(m_ecat.GetResponseSignal().Wait(1));
    EXPECT_FALSE(m_ecat.GetResponseSignal().Wait(1));
}

TEST_F(EtherCatFieldbusTest, SyncErrorMapsAsOneBitAndClearsWithTheCounterLimit)
{
    AddObject(0x6002, 0, CanOpen::TYPE_UNSIGNED8, 0x7F);
    // A one-bit "Sync error" of the input SyncManager, a gap of seven bits, a byte.
    MapInputs(4, {0x1C332001, 0x00000007, 0x60020008});
    Stack().m_sync_error_1 = 1;
    Stack().m_sync_error_2 = 1;
    Stack().m_internal_missed_event_counter = 9;
    Stack().m_internal_shift_too_short_counter = 4;
    EtherCat::CEtherCatPdo::m_tx_pdo_buffer.fill(0);
    Pdo().BuildInputImage();
    EXPECT_EQ(Esc().SimRead32(0x1300) & 0xFFFFU, 0x7F01U);
    // Writing the counter limit starts the counting afresh, flags included.
    ASSERT_EQ(Stack().GetObjectDictionary().Find(0x10F1, 2)->WriteValue(12), 0);
    EXPECT_EQ(Stack().GetCommunicationProfile().GetMaxSyncError(), 12);
    EXPECT_EQ(Stack().m_sync_error_1, 0);
    EXPECT_EQ(Stack().m_sync_error_2, 0);
    EXPECT_EQ(Stack().m_internal_missed_event_counter, 0);
    EXPECT_EQ(Stack().m_internal_shift_too_short_counter, 0);
    Pdo().BuildInputImage();
    EXPECT_EQ(Esc().SimRead32(0x1300) & 0xFFFFU, 0x7F00U);
    // Saving and restoring over SDO run as keyword jobs.
    EXPECT_TRUE(Stack().GetObjectDictionary().Find(0x1010, 1)->m_deferred);
    EXPECT_TRUE(Stack().GetObjectDictionary().Find(0x1011, 1)->m_deferred);
}

TEST_F(EtherCatFieldbusTest, BackgroundCompletesALocalSdoRead)
{
    MapInputs(4, {0x1C320010});
    ASSERT_EQ(Stack().StartLocalSdoAccess(0x1C32, 1), 99);
    ASSERT_EQ(Stack().m_sdo_pending.local, 1);
    m_ecat.SdoBackground();
    EXPECT_EQ(Stack().m_sdo_pending.index, 0);
    EXPECT_EQ(Stack().m_sdo_working.local, 0);
}

TEST_F(EtherCatFieldbusTest, MarkedAxesReportTheirFaultsAgainWhenResendIsOn)
{
    for (const std::uint8_t resend : {0, 1}) {
        m_profile->marked.clear();
        Stack().m_emcy_resend = resend;
        m_ecat.MarkAxes(2);
        EXPECT_EQ(m_profile->marked, resend != 0 ? std::vector<std::uint16_t>{2} : std::vector<std::uint16_t>{});
    }
}

// A drive board: the EtherCAT fieldbus builds the drive profile, which counts
// the interpolation ticks on the fieldbus's cycle-time counter. A cycle start
// of the locked sync timer clears the counter before the interpolation step,
// so a start in the middle of a cycle begins a new one at once, with the
// target the master sent for it.
TEST(EtherCatCycleStartTest, CycleStartBeginsANewVelocityInterpolationCycle)
{
    ScopedLogCapture log;
    CHwInterface hw;
    const std::uint8_t drive_kind = 2;
    ASSERT_EQ(hw.GetSystemInfo().GetControlFactoryParams().FindItem("BoardType")->SetFromRecord(ParamType::U8, 1,
                                                                                                 &drive_kind),
              STATUS_SUCCESS);
    vrx::CMessageQueue queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    CFieldbusAsciiBuffer ascii{queue};
    CImageLoader loader{nullptr, hw.GetSystemInfo()};
    std::unique_ptr<Safety::CSafetySystem> safety;
    CCommandList list;
    EtherCat::CEtherCat ecat{hw, ascii, loader, nullptr, safety};
    EtherCatTest::RegisterAxisManagerCycle(list);
    ecat.SetCommandList(list);
    ASSERT_EQ(ecat.SetSamplePeriodUs(0, 250), 0);  // four control ticks
    auto* profile = dynamic_cast<CanOpen::CDriveProfile*>(ecat.GetStack().GetDeviceProfile());
    ASSERT_NE(profile, nullptr);

    std::int64_t written = 0;
    CReadWriteCommand<std::int64_t> velocity(
        700, "TEST.VELOCITY", 1, 0, 0, 0, 1, true, std::make_shared<CGetCmdDataDirect<std::int64_t>>(&written),
        std::make_shared<CSetCmdDataDirect<std::int64_t>>(&written),
        std::make_shared<CCommandLimitsMinMax<std::int64_t>>(-1000000, 1000000));
    CanOpen::CAxisStateMachine& machine = profile->GetAxis(CId(1)).GetStateMachine();
    machine.SetVelocityCommand(&velocity);
    machine.m_state = CanOpen::CAxisStateMachine::STATE_OPERATION_ENABLED;
    machine.ApplyMode(CanOpen::CAxisStateMachine::CyclicSynchronousVelocity);
    machine.m_csv_previous = 0;
    machine.m_csv_current = 100;

    CFpgaGeneralPurposeFake& fpga = hw.GetGeneralPurposeFake();
    CFpgaSynchTimer& timer = hw.GetSynchTimer();
    timer.Configure(1, 32, 2, 0);  // phase target 2
    std::vector<std::int64_t> commands;
    std::vector<bool> starts;
    const auto tick = [&](bool new_period) {
        ecat.DetectCycleStart(new_period);
        starts.push_back(ecat.IsCycleStart());
        commands.push_back(written);
    };
    // Not locked yet: no cycle start, ticks 0 and 1 of a cycle.
    tick(false);
    tick(false);
    // The master's next target, and the PLL locks with the count at the
    // phase target (period 4): a cycle starts where tick 2 would have been.
    machine.m_csv_target = 1000;
    machine.m_csv_new_target = true;
    fpga.SimWrite32(CFpgaSynchTimer::REG_STATUS, std::uint32_t{CFpgaSynchTimer::PLL_LOCKED} << 8);
    (void)timer.ReloadPllState();
    fpga.SimWrite32(CFpgaSynchTimer::REG_PERIOD, 4);
    fpga.SimWrite32(CFpgaSynchTimer::REG_START, 0x00020000);
    tick(true);
    // Counts 3, 0, 1 and then 2 again: the next start.
    for (int n = 0; n < 4; ++n) {
        tick(false);
    }
    EXPECT_EQ(starts, (std::vector<bool>{false, false, true, false, false, false, true}));
    EXPECT_EQ(commands, (std::vector<std::int64_t>{125, 150, 400, 600, 800, 1000, 1200}));
    EXPECT_EQ(ecat.GetCycleTimeCounterReference(), 1U);
}

// The fieldbus identity carries the hardware description's serial number:
// the communication profile (object 0x1018:4), built with the stack, and the
// EEPROM header (words 0x0E-0x0F), built with the objects, read the one
// number the description's serial text gives, every digit of it.
TEST(EtherCatIdentityTest, ProfileAndEepromCarryTheDescriptionsSerialNumber)
{
    ScopedLogCapture log;
    SimulatedFlash flash;
    CHwInterface hw;
    CSystemInfo& info = hw.GetSystemInfo();
    info.InitControlBoard(&flash.Driver(), hw.GetGeneralPurposeFake());
    std::array<std::uint8_t, 31> serial{};
    const std::string text = "1-2345-67890";
    std::copy(text.begin(), text.end(), serial.begin());
    ASSERT_EQ(info.GetControlFactoryParams().SetFromRecord("SerialNumber", ParamType::String, serial.size(),
                                                           serial.data()),
              0);
    ASSERT_EQ(info.ProgramControlFactory(), 0);
    info.InitControlBoard(&flash.Driver(), hw.GetGeneralPurposeFake());
    ASSERT_STREQ(info.GetSerialNumber(), text.c_str());
    ASSERT_TRUE(DescribeBoardWithoutPdos(hw));

    vrx::CMessageQueue queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    CFieldbusAsciiBuffer ascii{queue};
    CImageLoader loader{nullptr, info};
    std::unique_ptr<Safety::CSafetySystem> safety;
    EtherCat::CEtherCat ecat{hw, ascii, loader, nullptr, safety};
    CCommandList objects;
    ecat.RegisterCommands(objects);
    ecat.CreateObjects(objects, safety, nullptr);

    std::int64_t identity = 0;
    ASSERT_EQ(ecat.GetStack().GetObjectDictionary().Find(0x1018, 4)->ReadValue(identity), STATUS_SUCCESS);
    EXPECT_EQ(identity, 1234567890U);
    const CEtherCatEeprom& eeprom = ecat.GetController().GetEeprom();
    EXPECT_EQ(eeprom.ReadWord(0x0E) | (std::uint32_t{eeprom.ReadWord(0x0F)} << 16), 1234567890U);
}

TEST(EtherCatControllerTest, InputShiftNeedsACycleAndWholeTicks)
{
    EtherCatTest::CSlave slave;
    EtherCat::CEtherCatController& controller = slave.controller;
    // The cycle was never set: every shift is a whole cycle or more.
    for (const std::int32_t shift : {0, 62500, 1937500}) {
        EXPECT_EQ(controller.SetConfiguredInputShiftNs(shift), 4) << shift;
    }
    EXPECT_EQ(controller.SetConfiguredInputShiftNs(62501), 3);
    EXPECT_EQ(controller.SetConfiguredInputShiftNs(-1), 0);
    EXPECT_EQ(controller.GetConfiguredInputShiftNs(), -1);
}

TEST(EtherCatControllerTest, DestroyingWithQueuedMessagesDoesNotBlock)
{
    auto slave = std::make_unique<EtherCatTest::CSlave>();
    const std::uint8_t index = 1;
    const std::array<std::uint8_t, 8> item{1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(slave->controller.GetSendRing().queue.Send(&index, 0));
        ASSERT_TRUE(slave->controller.GetStackMessageQueue().Send(item.data(), 0));
    }
    slave.reset();
    SUCCEED();
}

TEST(EtherCatTimingTest, ARecordThatNeverRanKeepsItsMinimum)
{
    EtherCat::TimingStatistics record;
    EXPECT_EQ(record.min, 0xFFFFFFFFU);
    record.Update(1000, 6000);
    EXPECT_EQ(record.max, 5000U);
    EXPECT_EQ(record.min, 5000U);
    EXPECT_EQ(record.time_delta, 5000U);
    EXPECT_EQ(record.count, 1U);
}

}  // namespace
