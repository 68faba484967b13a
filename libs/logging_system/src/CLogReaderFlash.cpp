#include "CLogReaderFlash.h"

#include "CFlashRecordManager.h"
#include "CLogEntry.h"
#include "Checksums.h"

void CLogReaderFlash::BuildOverrunRecord(std::uint32_t lost, std::uint8_t* out)
{
    out[0] = CLogEntry::RECORD_MARKER;
    out[1] = OVERRUN_LENGTH;
    for (int b = 0; b < 4; ++b) {
        out[2 + b] = static_cast<std::uint8_t>(lost >> (8 * b));
    }
    const std::uint16_t sum = Fletcher16(out, 6, 0);
    out[6] = static_cast<std::uint8_t>(sum);
    out[7] = static_cast<std::uint8_t>(sum >> 8);
    out[8] = 0x00;
}

bool CLogReaderFlash::ParseOverrunRecord(const std::uint8_t* bytes, std::uint32_t available, std::uint32_t& lost)
{
    if (available < OVERRUN_LENGTH || bytes[0] != CLogEntry::RECORD_MARKER || bytes[1] != OVERRUN_LENGTH ||
        bytes[8] != 0x00 || Fletcher16(bytes, 6, 0) != static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8)) {
        return false;
    }
    lost = 0;
    for (int b = 3; b >= 0; --b) {
        lost = (lost << 8) | bytes[2 + b];
    }
    return true;
}

void CLogReaderFlash::QueueOverrun(std::uint32_t lost)
{
    std::uint8_t record[OVERRUN_LENGTH];
    BuildOverrunRecord(lost, record);
    m_target.StoreRecord(record, OVERRUN_LENGTH);
}

void CLogReaderFlash::Attach()
{
    m_target.AttachSimulatedFlash();
}

void CLogReaderFlash::Write(const CLogEntry& entry)
{
    std::uint8_t record[CLogEntry::RECORD_BUFFER_SIZE];
    std::size_t length = 0;
    if (CLogEntry::Serialize(entry, record, length)) {
        m_target.StoreRecord(record, static_cast<std::uint32_t>(length));
    }
}
