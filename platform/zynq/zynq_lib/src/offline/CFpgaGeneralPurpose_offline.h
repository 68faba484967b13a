// The offline general-purpose register space: the memory-backed fake together
// with the observer that copies every single-register firmware write into the
// read bank, so that the firmware reads back what it wrote.
#pragma once

#include "CFpgaGeneralPurposeFake.h"

namespace vrx_offline {

class CFpgaGeneralPurpose
{
public:
    CFpgaGeneralPurpose() = default;
    CFpgaGeneralPurpose(const CFpgaGeneralPurpose&) = delete;
    CFpgaGeneralPurpose& operator=(const CFpgaGeneralPurpose&) = delete;

    CFpgaGeneralPurposeFake& Fake() { return m_fake; }

    // Mirrors one firmware write into the read bank. A block write is left in
    // the write bank only (its length is not announced). Any other unknown
    // type is a broken invariant.
    void OnWrite(CFpgaGeneralPurposeFake::WriteNotification notification);

private:
    CFpgaGeneralPurposeFake m_fake;
};

}  // namespace vrx_offline
