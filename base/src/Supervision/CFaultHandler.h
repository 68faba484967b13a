// The faults of one axis. Every producer reports the whole 32-bit fault word
// of one of 17 fault sources; the handler latches the new bits, maps each one
// through the constant fault table to a number, a text and a reaction,
// returns the combined reaction, posts the new faults to the fault history
// and announces them to its subscribers. It serves the per-axis fault keywords
// and prints the fault listings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "CExpected.h"
#include "CId.h"
#include "CMutex.h"
#include "CNotifierAxisEnum.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;
class CFlashFaultWriter;
class CHwInterface;

// A fault's number: the number base of its source plus its table number.
using FaultNumber = std::uint16_t;

class CFaultHandler
{
public:
    static constexpr std::size_t SOURCE_COUNT = 17;
    // Reaction codes; they combine by OR.
    static constexpr std::uint32_t REACTION_NONE = 0;
    static constexpr std::uint32_t REACTION_DISABLE = 4;
    static constexpr std::uint32_t REACTION_DYNAMIC_BRAKE = 8;
    static constexpr std::uint32_t REACTION_CONTROLLED_STOP = 16;
    // AXIS#.FAULTn and AXIS#.FAULTMSGn go up to this index.
    static constexpr std::uint16_t MAX_FAULT_INDEX = 10;
    // Ticks that a hard fault keeps the latched faults from being cleared.
    static constexpr std::uint32_t HOLD_OFF_TICKS = 100;
    static constexpr std::uint16_t ID_FAULT_FIRST = 1268;
    static constexpr std::uint16_t ID_FAULT_MESSAGE_FIRST = 1278;
    static constexpr const char* NO_DESCRIPTION = "[No Description]";
    static constexpr const char* POST_FAILED = "Failed to post fault %d to FAULTHIST";

    // One {source, fault word} slot.
    struct SEntry
    {
        std::uint8_t source = 0;
        std::uint32_t bits = 0;
    };
    using Slots = std::array<SEntry, SOURCE_COUNT>;

    // One entry of the constant fault table.
    struct STableEntry
    {
        std::uint32_t mask;
        std::uint16_t number;
        std::uint16_t reserved;
        const char* text;
        std::uint32_t reaction;
    };
    struct STableSource
    {
        const STableEntry* entries;
        std::size_t count;
        const STableEntry* begin() const { return entries; }
        const STableEntry* end() const { return entries + count; }
    };

    using Notifier = CNotifierAxisEnum<FaultNumber, FaultNumber>;

    // A plain non-recursive std::mutex behind the drive's mutex interface:
    // the handler locks it directly on its per-cycle path, the axis through
    // vrx::CMutexLock.
    class CTableMutex : public vrx::CMutex
    {
    public:
        bool Lock(std::uint32_t /*timeout_ms*/ = 0) override
        {
            m_native.lock();
            return true;
        }
        void Unlock() override { m_native.unlock(); }
        std::mutex& Native() { return m_native; }

    private:
        std::mutex m_native;
    };

    // Axis 1's handler fills the fault descriptions, and empties them again
    // when it goes.
    CFaultHandler(std::uint16_t axis_id, CHwInterface& hw);
    ~CFaultHandler();
    CFaultHandler(const CFaultHandler&) = delete;
    CFaultHandler& operator=(const CFaultHandler&) = delete;

    // The constant tables.
    static const STableSource& GetTable(std::uint8_t source);
    static std::uint16_t GetNumberBase(std::uint8_t source);
    // The process-wide number-to-text lookup.
    static const std::map<FaultNumber, const char*>& GetFaultDescriptions();
    // Fills the fault descriptions from the table (all 285 numbers).
    static void FillFaultTextTable();

    // AXIS#.FAULT1 to 10 and AXIS#.FAULTMSG1 to 10, instance = the axis.
    void RegisterCommands(CCommandList& list);
    // The history writer that new faults are posted to; without one faults
    // are latched but neither recorded nor announced.
    void AttachWriter(CFlashFaultWriter* writer) { m_writer = writer; }
    // Subscribers, called with (fault number, axis) while the mutex is held;
    // they must not report faults to this handler.
    Notifier& GetNotifier() { return m_notifier; }

    // Reports the whole word of one source (0 to 16) and answers the OR of
    // the reactions of its newly raised faults. Runs on whichever thread
    // reports the fault.
    std::uint8_t SetFaultBits(std::uint8_t source, std::uint32_t word);
    // True when any latched word is not 0.
    bool IsFaulted();
    bool AnyFaultActive() { return IsFaulted(); }
    // The latched slots in slot order up to the first empty one, at most
    // count and 17; the rest of out up to count is {0, 0}.
    void GetLatchedFaults(SEntry* out, std::size_t count);
    Slots CopyLatchedFaults();
    // The index-th (1 to 10) latched fault number, 0 when fewer are latched;
    // above 10 fails with 4.
    CExpected<FaultNumber> GetFaultNumber(CId index);

    // One line per latched fault: [axis id "-"] number ": " text CR LF.
    EStatus PrintFaults(CCharBuf& out, bool with_prefix);
    // The index-th fault: number ": " text (or "[No Description]") CR LF.
    EStatus PrintFaultMessage(CCharBuf& out, CId index);
    // Every fault of every source by source and bit (DRV.FAULTLIST).
    EStatus PrintFaultList(CCharBuf& out);
    // Every fault with its table reaction (DRV.FAULTACTIONS).
    EStatus PrintFaultActions(CCharBuf& out);

    // Sets the reaction of the override record of (source, mask): 0, or 2
    // when there is none.
    EStatus SetFaultReaction(std::uint8_t source, std::uint32_t mask, std::uint32_t reaction);
    void SetReaction(std::uint8_t source, std::uint32_t mask, std::uint32_t reaction)
    {
        (void)SetFaultReaction(source, mask, reaction);
    }

    // Run by the axis's enable step, in this order: after the hold-off, the
    // latched faults become what the sources report now; then every latched
    // fault is announced again.
    void ClearInactiveFaults();
    void AnnounceLatchedFaults();

    // Forgets the words of one source in both tables (its slot stays),
    // unless the hard-fault hold-off still runs.
    void ClearSource(std::uint8_t source);
    // The latched word of one source (0 when it has no slot).
    std::uint32_t GetLatchedWord(std::uint8_t source);
    // The latched word of one source becomes what the source reports now
    // (no hold-off: the caller decides).
    void LatchReportedWord(std::uint8_t source);
    // Forgets every slot.
    void ClearTables();

    std::uint16_t GetAxisId() const { return m_axis_id; }

private:
    struct SOverride
    {
        std::uint8_t source;
        std::uint32_t mask;
        std::uint16_t number;
        std::uint8_t reaction;
    };

    void RecordFault(FaultNumber number);
    std::uint32_t ReadTick() const;
    // Ends a hold-off whose time has passed; true while one still runs.
    // Hold the mutex.
    bool HoldOffRunning();

    Notifier m_notifier;
    std::uint16_t m_axis_id;
    CHwInterface& m_hw;
    CFlashFaultWriter* m_writer = nullptr;
    // Guards the two tables and the slot count.
    CTableMutex m_mutex;
    Slots m_latched{};
    Slots m_current{};
    std::uint32_t m_slot_count = 0;
    // The slot each source was given (the first slot-count slots hold them).
    static constexpr std::uint8_t NO_SLOT = 0xFF;
    std::array<std::uint8_t, SOURCE_COUNT> m_slot_of_source{};
    std::uint8_t m_hold_off = 0;
    std::uint32_t m_hold_off_start = 0;
    std::uint32_t m_hold_off_ticks = 0;
    std::array<SOverride, 3> m_overrides;
};
