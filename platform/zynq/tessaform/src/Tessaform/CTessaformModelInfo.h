// The model information of a loaded block model: the name and type code of
// each block by execution index, the block dictionary (name to parameter,
// extra-data and output areas in model memory) and the model's identity
// texts from its model-information block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace Tessaform {

class CTessaformModelInfo
{
public:
    static constexpr std::size_t MAX_BLOCKS = 512;
    static constexpr std::uint16_t NO_BLOCK = 0x7FFF;
    static constexpr std::size_t TEXT_SIZE = 256;

    struct BlockInfo
    {
        std::uint8_t* parameters = nullptr;
        // The block's copy of its extra data, owned by the model information.
        std::uint8_t* extra = nullptr;
        std::size_t extraBytes = 0;
        std::uint8_t* outputs = nullptr;
        std::uint16_t type = NO_BLOCK;
        std::uint8_t SubSample = 0;
        // The sizes of the parameter and output areas (0 until the loader
        // sets them); the keyword scan and the write hooks stay inside them.
        std::size_t parameterBytes = 0;
        std::size_t outputBytes = 0;
        // The model information that holds the block.
        CTessaformModelInfo* owner = nullptr;
    };

    CTessaformModelInfo();
    virtual ~CTessaformModelInfo();
    CTessaformModelInfo(const CTessaformModelInfo&) = delete;
    CTessaformModelInfo& operator=(const CTessaformModelInfo&) = delete;

    // Enters one block: 86 for an empty name, 275 for a name already entered,
    // 0 once entered. The sub-sample code is the low four bits of code, with
    // the codes 1, 2, 3, 4, 6, 8, 9 and 12 stored as 0.
    std::uint16_t AddBlock(std::size_t index, std::uint16_t type, std::string_view name,
                           std::uint8_t* parameters, std::vector<std::uint8_t> extra, std::uint8_t* outputs,
                           std::uint32_t code);
    // The block's parameter area or extra-data copy; null when the index holds
    // no block or its name is not in the dictionary.
    std::uint8_t* GetBlockParameters(std::size_t index) const;
    std::uint8_t* GetBlockExtraData(std::size_t index) const;
    const BlockInfo* FindBlock(const std::string& name) const;
    // The dictionary entry AddBlock made at an index, whatever the block's
    // type; null where nothing was entered.
    BlockInfo* EntryAt(std::size_t index) { return index < MAX_BLOCKS ? m_block_infos[index] : nullptr; }

    // The byte order of std::string's own comparison (unsigned bytes, then
    // the shorter first), compared inline: block names are short, and a
    // model's load enters hundreds of them.
    struct SNameOrder
    {
        // Lookups by a view of the name need no std::string.
        using is_transparent = void;

        bool operator()(std::string_view a, std::string_view b) const noexcept
        {
            const std::size_t common = a.size() < b.size() ? a.size() : b.size();
            for (std::size_t i = 0; i < common; ++i) {
                if (a[i] != b[i]) {
                    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
                }
            }
            return a.size() < b.size();
        }
    };

    std::array<std::string, MAX_BLOCKS> m_block_names{};
    std::array<std::uint16_t, MAX_BLOCKS> m_block_types{};

private:
    // The dictionary's nodes come from a pool the model information owns (it
    // never erases an entry): a load enters hundreds of names without a heap
    // call each, the nodes lie close together for the name compares, and the
    // model's end frees them at once. Declared before the dictionary, so that
    // it outlives it.
    std::pmr::monotonic_buffer_resource m_node_pool;

public:
    std::pmr::map<std::string, BlockInfo, SNameOrder> m_blocks{&m_node_pool};
    // From the model-information block ("ModelSlotNumber", "ModelName",
    // "ModelVersion", "LibVersionNumber", "LibRevisionNumber").
    std::uint8_t m_slot_number = 0;
    std::string m_name;
    std::string m_version;
    std::string m_lib_version = "99999999";
    std::string m_lib_revision = "99999999";

private:
    const BlockInfo* InfoAt(std::size_t index) const;

    // The entry of each index, kept by AddBlock (map entries keep their
    // address), so that the lookups by index compare no names.
    std::array<BlockInfo*, MAX_BLOCKS> m_block_infos{};
    std::vector<std::vector<std::uint8_t>> m_extra_copies;
};

}  // namespace Tessaform
