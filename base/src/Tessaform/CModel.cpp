#include "Tessaform/CModel.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ModelImage.h"

namespace Tessaform {

namespace {
IModelHost* g_host = nullptr;
}  // namespace

CModel::CModel(std::uint8_t slot, IModelHost* host) : m_slot(slot) { g_host = host; }

CModel::~CModel()
{
    const auto built = static_cast<std::size_t>(std::max<std::int32_t>(m_built_block_count, 0));
    for (std::size_t k = 0; k < built && k < MAX_BLOCKS; ++k) {
        ReleaseBlockStorage(k);
        m_block_objects[k].reset();
    }
}

void CModel::ReleaseBlockStorage(std::size_t index)
{
    std::uint8_t* parameters = GetBlockParameters(index);
    const std::uint16_t type = m_block_types[index];
    if (parameters == nullptr) {
        return;
    }
    // The words lie inside the block's parameter area as the loader built it.
    std::size_t parameter_bytes = SIZE_MAX;
    std::size_t output_bytes = SIZE_MAX;
    if (m_block_objects[index] && m_block_objects[index]->GetExecEntry() != nullptr) {
        const TfExecEntry& entry = *m_block_objects[index]->GetExecEntry();
        parameter_bytes = entry.parameterBytes;
        output_bytes = entry.stateBytes;
    }
    const auto word = [&](std::size_t offset) { return offset + 4 <= parameter_bytes ? parameters + offset : nullptr; };
    switch (type) {
    case TYPE_LOOKUP:
        ReleaseTable(word(64));
        ReleaseObject(word(68));
        break;
    case TYPE_LOOKUP_INT:
        ReleaseTable(word(64));
        ReleaseObject(word(72));
        break;
    case TYPE_GAINTABLE:
        ReleaseTable(word(40));
        ReleaseTable(word(44));
        ReleaseObject(word(48));
        ReleaseObject(word(52));
        break;
    case TYPE_MOVINGAVG_S64: {
        const BlockInfo* info = FindBlock(m_block_names[index]);
        if (info != nullptr && info->outputs != nullptr && MOVINGAVG_FILTER_OUTPUT_OFFSET + 4 <= output_bytes) {
            ReleaseObject(info->outputs + MOVINGAVG_FILTER_OUTPUT_OFFSET);
        }
        break;
    }
    default:
        break;
    }
}

void CModel::ReleaseTable(std::uint8_t* word)
{
    if (word == nullptr) {
        return;
    }
    const std::uint32_t handle = ModelImageBytes::ReadU32(word);
    if (handle != 0 && handle <= m_tables.size() && !m_table_released[handle - 1]) {
        std::vector<std::uint8_t>().swap(m_tables[handle - 1]);
        m_table_released[handle - 1] = true;
    }
    ModelImageBytes::WriteU32(word, 0);
}

void CModel::ReleaseObject(std::uint8_t* word)
{
    if (word == nullptr) {
        return;
    }
    const std::uint32_t handle = ModelImageBytes::ReadU32(word);
    if (handle != 0 && handle <= m_objects.size()) {
        m_objects[handle - 1].reset();
    }
    ModelImageBytes::WriteU32(word, 0);
}

bool CModel::HoldsTable(std::uint32_t handle) const
{
    return handle != 0 && handle <= m_tables.size() && !m_table_released[handle - 1];
}

std::uint32_t CModel::AddObject(std::shared_ptr<void> object)
{
    m_objects.push_back(std::move(object));
    return static_cast<std::uint32_t>(m_objects.size());
}

std::uint32_t CModel::AddBoxcarFilter() { return AddObject(std::make_shared<CBoxcarFilter>()); }

void* CModel::ObjectAt(std::uint32_t handle) const
{
    return handle == 0 || handle > m_objects.size() ? nullptr : m_objects[handle - 1].get();
}

IModelHost* CModel::GetHost() { return g_host; }

void CModel::SetHost(IModelHost* host) { g_host = host; }

void CModel::ForgetHost(const IModelHost* host)
{
    if (g_host == host) {
        g_host = nullptr;
    }
}

std::uint32_t CModel::AddTable(std::size_t bytes)
{
    m_tables.emplace_back(bytes, std::uint8_t{0});
    m_table_released.push_back(false);
    return static_cast<std::uint32_t>(m_tables.size());
}

std::vector<std::uint8_t>* CModel::GetTable(std::uint32_t handle)
{
    return HoldsTable(handle) ? &m_tables[handle - 1] : nullptr;
}

CModelEmpty::CModelEmpty(std::uint8_t slot, IModelHost* host) : CModel(slot, host)
{
    m_empty_record.index = slot;
    m_empty_record.body.list0 = &m_empty_list0;
    m_empty_record.body.list1 = &m_empty_list1;
    m_loader_record = &m_empty_record;
}

}  // namespace Tessaform
