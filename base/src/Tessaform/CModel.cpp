#include "Tessaform/CModel.h"

namespace Tessaform {

namespace {
CTessaformDrive* g_host = nullptr;
}  // namespace

CModel::CModel(std::uint8_t slot, CTessaformDrive* host) : m_slot(slot) { g_host = host; }

CModel::~CModel() = default;

CTessaformDrive* CModel::GetHost() { return g_host; }

CModelEmpty::CModelEmpty(std::uint8_t slot, CTessaformDrive* host) : CModel(slot, host)
{
    m_empty_record.index = slot;
    m_empty_record.body.list0 = &m_empty_list0;
    m_empty_record.body.list1 = &m_empty_list1;
    m_loader_record = &m_empty_record;
}

}  // namespace Tessaform
