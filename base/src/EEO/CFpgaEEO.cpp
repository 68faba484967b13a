#include "CFpgaEEO.h"

#include "CFpgaModule.h"

EStatus CFpgaEEO::Write(std::uint32_t offset, std::uint32_t value) { return m_window.Write32(offset, value); }

EStatus CFpgaEEO::Modify(std::uint32_t offset, std::uint32_t mask, std::uint32_t value)
{
    return m_window.ModifyBits32(offset, mask, value);
}

EStatus CFpgaEEO::Write64(std::uint32_t offset, std::uint64_t value)
{
    const EStatus status = m_window.Write32(offset, static_cast<std::uint32_t>(value));
    return status == STATUS_SUCCESS ? m_window.Write32(offset + 4U, static_cast<std::uint32_t>(value >> 32)) : status;
}
