#include "Tessaform/CTessaformModelInfo.h"

#include <tuple>
#include <utility>

namespace Tessaform {

namespace {
constexpr std::uint16_t STATUS_WRONG_ARGUMENT = 86;
constexpr std::uint16_t STATUS_DUPLICATED = 275;
}  // namespace

CTessaformModelInfo::CTessaformModelInfo() { m_block_types.fill(NO_BLOCK); }

CTessaformModelInfo::~CTessaformModelInfo() = default;

std::uint16_t CTessaformModelInfo::AddBlock(std::size_t index, std::uint16_t type, std::string_view name,
                                            std::uint8_t* parameters, std::vector<std::uint8_t> extra,
                                            std::uint8_t* outputs, std::uint32_t code)
{
    if (name.empty() || index >= MAX_BLOCKS) {
        return STATUS_WRONG_ARGUMENT;
    }
    // One descent finds both a repeated name and the place of a new one.
    auto entry = m_blocks.lower_bound(name);
    if (entry != m_blocks.end() && !m_blocks.key_comp()(name, entry->first)) {
        return STATUS_DUPLICATED;
    }
    entry = m_blocks.emplace_hint(entry, std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
    auto sub_sample = static_cast<std::uint8_t>(code & 0xF);
    switch (sub_sample) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 9: case 12:
        sub_sample = 0;
        break;
    default:
        break;
    }
    BlockInfo& info = entry->second;
    info.parameters = parameters;
    info.outputs = outputs;
    info.type = type;
    info.SubSample = sub_sample;
    info.owner = this;
    if (!extra.empty()) {
        // The inner buffer keeps its address when the outer list grows.
        m_extra_copies.push_back(std::move(extra));
        info.extra = m_extra_copies.back().data();
        info.extraBytes = m_extra_copies.back().size();
    }
    m_block_names[index] = name;
    m_block_types[index] = type;
    m_block_infos[index] = &info;
    return 0;
}

const CTessaformModelInfo::BlockInfo* CTessaformModelInfo::InfoAt(std::size_t index) const
{
    if (index >= MAX_BLOCKS || m_block_types[index] == NO_BLOCK) {
        return nullptr;
    }
    return m_block_infos[index];
}

const CTessaformModelInfo::BlockInfo* CTessaformModelInfo::FindBlock(const std::string& name) const
{
    const auto it = m_blocks.find(name);
    return it == m_blocks.end() ? nullptr : &it->second;
}

std::uint8_t* CTessaformModelInfo::GetBlockParameters(std::size_t index) const
{
    const BlockInfo* info = InfoAt(index);
    return info == nullptr ? nullptr : info->parameters;
}

std::uint8_t* CTessaformModelInfo::GetBlockExtraData(std::size_t index) const
{
    const BlockInfo* info = InfoAt(index);
    return info == nullptr ? nullptr : info->extra;
}

}  // namespace Tessaform
