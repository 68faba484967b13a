#include "CQSpiFake.h"

#include <algorithm>
#include <cstring>

#include "CFlashDriver.h"
#include "CMutex.h"
#include "CmdStatus.h"

namespace {

constexpr EStatus REFUSED = CmdStatus::UnknownFault;
constexpr std::uint32_t ERASED_START = 0xFE0000;
constexpr std::uint32_t ERASED_END = 0x1000000;

std::uint32_t ReadAddress(const std::uint8_t* bytes, std::uint32_t count)
{
    std::uint32_t address = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        address = (address << 8) | bytes[i];
    }
    return address;
}

std::uint64_t NextStamp()
{
    static std::atomic<std::uint64_t> count{0};
    return ++count;
}

}  // namespace

CQSpiFake::CQSpiFake(std::uint8_t capacity_type)
    : m_capacity_type(capacity_type),
      m_write_enable(0),
      m_memory(MEMORY_SIZE),
      m_sector_stamps(std::make_unique<std::atomic<std::uint64_t>[]>(STAMP_SECTORS))
{
    // A new device's content is a change of its own, whatever device was here before.
    StampAll();
    // The memory starts zeroed; only the erased block below 16 MiB is written.
    std::memset(m_memory.Data() + ERASED_START, 0xFF, ERASED_END - ERASED_START);
}

CQSpiFake::~CQSpiFake() = default;

EStatus CQSpiFake::WaitUntilReady(std::uint32_t /*chip_select*/, std::uint32_t /*timeout_ms*/)
{
    return m_locked_for_restart.load() ? CmdStatus::DeviceBusy : EStatus{0};
}

void CQSpiFake::LockForRestart()
{
    vrx::CMutexLock lock(GetLock());
    m_locked_for_restart.store(true);
}

vrx::CMutex& CQSpiFake::GetLock()
{
    // One lock for every simulated device: all users of any instance exclude
    // each other chunk by chunk.
    static vrx::CMutex shared_lock(true);
    return shared_lock;
}

std::uint32_t CQSpiFake::GetCapacity() const
{
    switch (m_capacity_type) {
    case 0: return 0x400000;
    case 1: return 0x800000;
    case 2: return 0x1000000;
    case 3: return 0x2000000;
    default: return 0;
    }
}

EStatus CQSpiFake::Transfer(std::uint32_t /*chip_select*/, const std::uint8_t* tx, std::uint8_t* rx,
                            std::uint32_t length)
{
    if (m_locked_for_restart.load()) {
        return CmdStatus::DeviceBusy;
    }
    if (length == 0 || tx == nullptr) {
        return REFUSED;
    }
    switch (tx[0]) {
    case 0x02:
        return length >= 4 ? Program(tx, length, 3) : REFUSED;
    case 0x12:
        return length >= 6 ? Program(tx, length, 4) : REFUSED;
    case 0x04:
        if (length != 1) {
            return REFUSED;
        }
        m_write_enable = 0;
        return 0;
    case 0x06:
        if (length != 1) {
            return REFUSED;
        }
        m_write_enable = 1;
        return 0;
    case 0x20:
        if (length != 4 || m_write_enable == 0) {
            return REFUSED;
        }
        return Erase(std::uint64_t{ReadAddress(tx + 1, 3) / CFlashDriver::SUBSECTOR_SIZE} * CFlashDriver::SUBSECTOR_SIZE,
                     CFlashDriver::SUBSECTOR_SIZE);
    case 0x21:
        if (length != 5 || m_write_enable == 0) {
            return REFUSED;
        }
        return Erase(std::uint64_t{static_cast<std::uint16_t>(ReadAddress(tx + 1, 4) / CFlashDriver::SUBSECTOR_SIZE)} *
                         CFlashDriver::SUBSECTOR_SIZE,
                     CFlashDriver::SUBSECTOR_SIZE);
    case 0xD8:
        if (length != 4 || m_write_enable == 0) {
            return REFUSED;
        }
        return Erase(std::uint64_t{tx[1]} * CFlashDriver::SECTOR_SIZE, CFlashDriver::SECTOR_SIZE);
    case 0xDC:
        if (length != 5 || m_write_enable == 0) {
            return REFUSED;
        }
        return Erase(std::uint64_t{static_cast<std::uint16_t>(ReadAddress(tx + 1, 4) / CFlashDriver::SECTOR_SIZE)} *
                         CFlashDriver::SECTOR_SIZE,
                     CFlashDriver::SECTOR_SIZE);
    case 0x6B:
        return length >= 5 ? ReadData(tx, rx, length, 3) : REFUSED;
    case 0x0C:
    case 0x6C:
        return length >= 6 ? ReadData(tx, rx, length, 4) : REFUSED;
    case 0x9F:
        if (length != 4 || rx == nullptr) {
            return REFUSED;
        }
        rx[0] = 0x00;
        rx[1] = 0x20;
        rx[2] = 0xBA;
        rx[3] = static_cast<std::uint8_t>(0x16 + m_capacity_type);
        return 0;
    default:
        return REFUSED;
    }
}

EStatus CQSpiFake::Program(const std::uint8_t* tx, std::uint32_t length, std::uint32_t address_bytes)
{
    const std::uint32_t address = ReadAddress(tx + 1, address_bytes);
    const std::uint32_t header = 1 + address_bytes;
    const std::uint32_t count = length - header;
    if (std::uint64_t{address} + count > GetCapacity()) {
        return REFUSED;
    }
    Stamp(address, count);
    std::memmove(m_memory.Data() + address, tx + header, count);
    return 0;
}

void CQSpiFake::Stamp(std::uint64_t start, std::uint64_t bytes)
{
    const std::uint64_t stamp = NextStamp();
    for (std::uint64_t sector = start / STAMP_BYTES; sector < STAMP_SECTORS && sector * STAMP_BYTES < start + bytes;
         ++sector) {
        m_sector_stamps[sector].store(stamp);
    }
}

void CQSpiFake::StampAll()
{
    m_memory_stamp.store(NextStamp());
}

bool CQSpiFake::GetContentVersion(std::uint32_t address, std::uint32_t length, std::uint64_t& version) const
{
    if (m_locked_for_restart.load() || length == 0 || std::uint64_t{address} + length > MEMORY_SIZE) {
        return false;
    }
    version = m_memory_stamp.load();
    for (std::uint64_t sector = address / STAMP_BYTES; sector * STAMP_BYTES < std::uint64_t{address} + length;
         ++sector) {
        version = std::max(version, m_sector_stamps[sector].load());
    }
    return true;
}

EStatus CQSpiFake::Erase(std::uint64_t start, std::uint32_t bytes)
{
    // A four-byte address can name a (sub)sector beyond the simulated memory;
    // such an erase is refused instead of writing outside the array.
    if (start + bytes > MEMORY_SIZE) {
        return REFUSED;
    }
    Stamp(start, bytes);
    std::memset(m_memory.Data() + start, 0xFF, bytes);
    return 0;
}

EStatus CQSpiFake::ReadData(const std::uint8_t* tx, std::uint8_t* rx, std::uint32_t length,
                            std::uint32_t address_bytes)
{
    if (rx == nullptr) {
        return REFUSED;
    }
    const std::uint32_t address = ReadAddress(tx + 1, address_bytes);
    const std::uint32_t header = 2 + address_bytes;  // command, address, one dummy byte
    const std::uint32_t count = length - header;
    if (std::uint64_t{address} + count > GetCapacity()) {
        return REFUSED;
    }
    std::memset(rx, 0, header);
    std::memmove(rx + header, m_memory.Data() + address, count);
    return 0;
}
