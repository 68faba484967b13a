// The control board's serial NOR flash, simulated in memory: it answers the
// command transfers of the flash drivers from a 32 MiB byte array whose pages
// are only taken when first written. Nothing is loaded from or saved to the
// host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "CQSpi.h"
#include "CZeroedMemory.h"

class CQSpiFake : public CQSpi
{
public:
    static constexpr std::uint32_t MEMORY_SIZE = 0x2000000;
    static constexpr std::uint8_t CAPACITY_16MIB = 2;
    static constexpr std::uint8_t CAPACITY_32MIB = 3;

    // Capacity type: 0 = 4 MiB, 1 = 8 MiB, 2 = 16 MiB, 3 = 32 MiB, other = 0 bytes.
    explicit CQSpiFake(std::uint8_t capacity_type = CAPACITY_16MIB);
    ~CQSpiFake() override;
    CQSpiFake(const CQSpiFake&) = delete;
    CQSpiFake& operator=(const CQSpiFake&) = delete;

    EStatus Initialize() override { return 0; }
    bool IsFailed(std::uint32_t) override { return false; }
    // 19 "Device is busy." once the device is locked for a restart.
    EStatus WaitUntilReady(std::uint32_t, std::uint32_t) override;
    EStatus SetOption(std::uint32_t, std::uint32_t) override { return 0; }
    EStatus Transfer(std::uint32_t chip_select, const std::uint8_t* tx, std::uint8_t* rx,
                     std::uint32_t length) override;
    vrx::CMutex& GetLock() override;
    // The latest stamp of a program or erase in the range's 4 KiB subsectors or
    // of a handed-out write view of the memory. Stamps come from one
    // process-wide count, so no two changes (of any device) share one. None
    // once the device is locked for a restart, when reads fail.
    bool GetContentVersion(std::uint32_t address, std::uint32_t length, std::uint64_t& version) const override;

    // Device capacity in bytes for the capacity type.
    std::uint32_t GetCapacity() const;
    std::uint8_t GetCapacityType() const { return m_capacity_type; }
    bool IsWriteEnabled() const { return m_write_enable != 0; }

    // The drive is about to restart: waits for the transfer under way (the
    // shared lock), then refuses every later transfer and ready wait with 19
    // "Device is busy." at once, for good. The lock itself is released, so
    // that the other simulated devices and a later drive are not held up.
    void LockForRestart();
    bool IsLockedForRestart() const { return m_locked_for_restart.load(); }

    // Direct view of the memory for host-side simulations and tests. The
    // writable view counts as a change of the content.
    std::uint8_t* Memory()
    {
        StampAll();
        return m_memory.Data();
    }
    const std::uint8_t* Memory() const { return m_memory.Data(); }

private:
    EStatus Program(const std::uint8_t* tx, std::uint32_t length, std::uint32_t address_bytes);
    EStatus Erase(std::uint64_t start, std::uint32_t bytes);
    EStatus ReadData(const std::uint8_t* tx, std::uint8_t* rx, std::uint32_t length,
                     std::uint32_t address_bytes);

    std::uint8_t m_capacity_type;
    std::uint8_t m_write_enable;
    CZeroedMemory m_memory;
    std::atomic<bool> m_locked_for_restart{false};
    // Changes are stamped per 4 KiB subsector, the size of a directory entry.
    static constexpr std::uint32_t STAMP_BYTES = 0x1000;
    static constexpr std::uint32_t STAMP_SECTORS = MEMORY_SIZE / STAMP_BYTES;
    void Stamp(std::uint64_t start, std::uint64_t bytes);
    void StampAll();
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_sector_stamps;
    std::atomic<std::uint64_t> m_memory_stamp{0};
};
