#include "CPdoHandler.h"

#include "CanCore.h"

namespace {
constexpr std::uint32_t kPdoHandler_EtherCat = 1;
constexpr std::uint32_t kPdoHandler_CobIdInvalid = 0x80000000U;
}

CPdoHandler::CPdoHandler(CCanOpenStack& stack, std::uint32_t comm_type)
    : m_stack(stack), m_pdo_count(comm_type == kPdoHandler_EtherCat ? ETHERCAT_PDO_COUNT : CAN_PDO_COUNT)
{
}

void CPdoHandler::InvalidateCanPdos(std::uint16_t first_index)
{
    for (std::uint16_t n = 0; n < CAN_PDO_COUNT; ++n) {
        const auto index = static_cast<std::uint16_t>(first_index + n);
        const CanCoreEntry* entry = CanCoreFindEntry(index);
        if (entry == nullptr || entry->count <= 1) {
            continue;
        }
        std::uint32_t old_cob_id = 0;
        std::uint32_t size = 0;
        std::uint8_t* address = nullptr;
        if (CanCoreLocateValue(index, 1, address, size) != CanCoreResult::Success || size != sizeof(old_cob_id)) {
            continue;
        }
        (void)CanCoreReadValue(index, 1, &old_cob_id, size);
        const std::uint32_t invalid = old_cob_id | kPdoHandler_CobIdInvalid;
        (void)CanCoreWriteValue(index, 1, &invalid, sizeof(invalid), true);
        if (CanCoreAfterWrite(index, 1) != CanCoreResult::Success) {
            (void)CanCoreWriteValue(index, 1, &old_cob_id, sizeof(old_cob_id), true);
        }
    }
}
