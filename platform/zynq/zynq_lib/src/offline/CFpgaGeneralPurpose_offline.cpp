#include "CFpgaGeneralPurpose_offline.h"

#include <cstdint>

#include "AssertException.h"

namespace vrx_offline {

void CFpgaGeneralPurpose::OnWrite(CFpgaGeneralPurposeFake::WriteNotification notification)
{
    const std::uint32_t address = notification.address;
    const std::uint64_t value = notification.value;
    switch (notification.type) {
        case CFpgaGeneralPurposeFake::WRITE_U8:
            m_fake.SimWrite8(address, static_cast<std::uint8_t>(value));
            break;
        case CFpgaGeneralPurposeFake::WRITE_S16:
            m_fake.SimWriteS16(address, static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
            break;
        case CFpgaGeneralPurposeFake::WRITE_U16:
            m_fake.SimWrite16(address, static_cast<std::uint16_t>(value));
            break;
        case CFpgaGeneralPurposeFake::WRITE_S32:
            m_fake.SimWriteS32(address, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
            break;
        case CFpgaGeneralPurposeFake::WRITE_U32:
            m_fake.SimWrite32(address, static_cast<std::uint32_t>(value));
            break;
        case CFpgaGeneralPurposeFake::WRITE_S64:
            m_fake.SimWriteS64(address, static_cast<std::int64_t>(value));
            break;
        case CFpgaGeneralPurposeFake::WRITE_U64:
            m_fake.SimWrite64(address, value);
            break;
        case CFpgaGeneralPurposeFake::WRITE_BLOCK:
            // The block stays in the write bank; later observers still see it.
            break;
        default:
            VRX_FAIL_AT("platform/zynq/zynq_lib/include_offline/CFpgaGeneralPurpose_offline", 234);
    }
}

}  // namespace vrx_offline
