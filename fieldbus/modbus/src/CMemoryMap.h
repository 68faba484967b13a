// The drive's Modbus holding registers 40001 to 40300, each mapped onto one
// keyword instance (and element): the default mapping per axis, the register
// read with its word-order and floating-point rules, the rule of which
// keywords may be mapped, and the callback that logs keyword writes that
// failed after their request was answered.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CCommandHandler.h"
#include "CCommandList.h"
#include "CExpected.h"
#include "EStatus.h"
#include "ModbusTypes.h"

class CCommand;

namespace Modbus {

class CErrorLog;

class CMemoryMap
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/modbus/src/CMemoryMap";
    static constexpr std::uint16_t REGISTER_COUNT = 300;
    static constexpr std::uint16_t FIRST_REGISTER = 40001;
    static constexpr std::uint16_t LAST_REGISTER = 40300;
    // The read cache's index while it holds no register.
    static constexpr std::uint16_t NO_REGISTER = 4096;
    // Registers of one axis's default block.
    static constexpr std::uint16_t AXIS_BLOCK = 50;

    static constexpr std::uint16_t ID_DIN_STATES = 239;
    // DIN.STATES's default registers 40101 and 40102.
    static constexpr std::uint16_t DIN_STATES_INDEX = 100;

    // One register: the keyword id (0 = not mapped), its 1-based instance,
    // the element of an array keyword, and the last value written to a
    // register that maps an action keyword.
    struct SEntry
    {
        std::uint16_t id = 0;
        std::uint16_t instance = 1;
        std::uint16_t element = 0;
        std::uint16_t action_value = 0;

        bool SameKeyword(const SEntry& other) const
        {
            return id == other.id && instance == other.instance && element == other.element;
        }
    };

    // The last value read of a pair and its register: the second register
    // of a 32-bit pair takes the value from here instead of reading the
    // keyword again. One per caller; the map's own one is dropped whenever
    // an entry changes.
    struct SReadCache
    {
        std::uint32_t value = 0;
        std::uint16_t index = NO_REGISTER;
    };

    explicit CMemoryMap(CErrorLog& error_log);
    CMemoryMap(const CMemoryMap&) = delete;
    CMemoryMap& operator=(const CMemoryMap&) = delete;

    // Set by the drive core at build time.
    void SetAxisCount(std::uint8_t count) { m_axis_count = count; }
    void SetDigitalInputCount(std::uint8_t count) { m_digital_input_count = count; }
    void SetCommandList(CCommandList* list) { m_command_list = list; }
    CCommandList* GetCommandList() const { return m_command_list; }
    std::uint8_t GetAxisCount() const { return m_axis_count; }

    // Reads register `index` (0 = 40001) into `value`; `status` is the
    // keyword's status when its read failed. A caller reading a pair passes
    // the same cache for both registers. Runs on service_thread.
    ErrorCode ReadRegister(std::uint16_t index, std::uint16_t& value, EStatus& status, SReadCache& cache);
    // Element n of MODBUS.DATA: "Invalid Address." outside the registers,
    // 0 for an unmapped register, "Invalid access" when the keyword cannot
    // be read.
    CExpected<std::uint16_t> GetRegister(std::uint16_t register_number);

    // Every register back to its default entry (MODBUS.RSTMAP, the reset of
    // MODBUS.MAP and the drive core's build step).
    EStatus SetDefaultMapping();
    EStatus ResetMap() { return SetDefaultMapping(); }
    // The default entry of a register; status 60 (and an empty entry) above
    // the registers.
    EStatus GetDefaultEntry(std::uint16_t index, SEntry& entry) const;
    SEntry GetAxisDefaultEntry(std::uint32_t axis, std::uint16_t index) const;

    // True when the register carries on the run of keyword of the register
    // before it.
    bool IsContinuation(std::uint16_t index) const;
    // Neither a continuation nor continued by the next register.
    bool IsSingle(std::uint16_t index) const;
    bool IsMappable(std::uint16_t id, std::uint16_t instance) const;
    // The keyword object of (id, instance), or none when no such instance is
    // registered (a mapped keyword that a model lacks reads as failing
    // instead of ending the service thread).
    CCommand* FindCommand(std::uint16_t id, std::uint16_t instance) const
    {
        if (m_command_list == nullptr || instance == 0) {
            return nullptr;
        }
        const std::vector<CCommand*>& instances = m_command_list->InstancesOf(id);
        return instance <= instances.size() ? instances[instance - 1U] : nullptr;
    }

    Endian GetEndian() const { return m_endian; }
    void SetEndian(Endian endian) { m_endian = endian; }

    // The entry of register `index` (0 to 299; asserts above).
    const SEntry& GetEntry(std::uint16_t index) const;
    // Maps a register (action value 0); an empty entry for id 0.
    void SetEntry(std::uint16_t index, std::uint16_t id, std::uint16_t instance, std::uint16_t element);

    // The record handed with a keyword write that completes later on the
    // command handler's job task: the map as user and OnDeferredWriteComplete.
    CCommandJobCompletion& GetDeferredWriteCompletion() { return m_deferred_write; }
    // Completion of such a write: a failure is added to the error log as a
    // "Deferred Error" (write flag = bit 16 of the tag, register index = its
    // low 16 bits). Runs on the thread that ran the job.
    static void OnDeferredWriteComplete(void* context, CCommandJobResult* result, std::uintptr_t unused,
                                        std::uintptr_t tag);

private:
    // Reads the mapped keyword's user value; a failure is returned as its
    // Modbus code with the keyword status and value 0.
    ErrorCode ReadKeyword(CCommand& command, const SEntry& entry, std::uint64_t& raw, std::uint16_t& value,
                          EStatus& status) const;

    std::uint8_t m_axis_count = 0;
    std::uint8_t m_digital_input_count = 0;
    std::array<SEntry, REGISTER_COUNT> m_entries{};
    CCommandList* m_command_list = nullptr;
    CCommandJobCompletion m_deferred_write;
    CErrorLog& m_error_log;
    SReadCache m_read_cache;
    Endian m_endian = HighWordFirst;
};

}  // namespace Modbus
