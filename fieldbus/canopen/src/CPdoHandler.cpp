#include "CPdoHandler.h"

namespace {
constexpr std::uint32_t kPdoHandler_EtherCat = 1;
}

CPdoHandler::CPdoHandler(CCanOpenStack& stack, std::uint32_t comm_type)
    : m_stack(stack), m_pdo_count(comm_type == kPdoHandler_EtherCat ? ETHERCAT_PDO_COUNT : CAN_PDO_COUNT)
{
}
