#include "Tessaform/CModel.h"

namespace Tessaform {

namespace {
CTessaformDrive* g_host = nullptr;
}  // namespace

CModel::CModel(std::uint8_t slot, CTessaformDrive* host) : m_slot(slot) { g_host = host; }

CModel::~CModel() = default;

CTessaformDrive* CModel::GetHost() { return g_host; }

std::uint32_t CModel::AddTable(std::size_t bytes)
{
    m_tables.emplace_back(bytes, std::uint8_t{0});
    return static_cast<std::uint32_t>(m_tables.size());
}

std::vector<std::uint8_t>* CModel::GetTable(std::uint32_t handle)
{
    return handle == 0 || handle > m_tables.size() ? nullptr : &m_tables[handle - 1];
}

CModelEmpty::CModelEmpty(std::uint8_t slot, CTessaformDrive* host) : CModel(slot, host)
{
    m_empty_record.index = slot;
    m_empty_record.body.list0 = &m_empty_list0;
    m_empty_record.body.list1 = &m_empty_list1;
    m_loader_record = &m_empty_record;
}

}  // namespace Tessaform
