// One block model in a model slot: its model information, its runnable
// blocks and its state flags. The model loader creates it under shared
// ownership for each slot it loads; CModelEmpty is what an axis holds when no
// model drives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "EStatus.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CBoxcarFilter.h"
#include "Tessaform/CTessaformModelInfo.h"
#include "TfModelRecord.h"

class IModelHost;

namespace Tessaform {

// A table keyword's re-point hook, kept by its block: sets the keyword's
// index range (first to last) and re-points it from the old array to the
// new one (the keyword's index-range operation).
using TableRepointHook = std::function<EStatus(std::uint16_t first, std::uint16_t last, void* old_array,
                                               void* new_array)>;

class CModel : public CTessaformModelInfo
{
public:
    // Builds the empty model of a slot and records the host, the drive's
    // block-model side, as the one process-wide host.
    CModel(std::uint8_t slot, IModelHost* host);
    ~CModel() override;

    // The block-model drive every model built so far was given.
    static IModelHost* GetHost();
    // The drive the blocks act on (set by the drive when it is made).
    static void SetHost(IModelHost* host);
    // Forgets the host when it is the one given (the host is being deleted).
    static void ForgetHost(const IModelHost* host);

    // Execution-index lists owned by the model (list 0 and list 1); 16-bit
    // entries, so that every one of 512 blocks can be listed.
    std::vector<std::uint16_t> m_list0;
    std::vector<std::uint16_t> m_list1;
    // The model loader's record of this model; none at construction.
    TfModelRecord* m_loader_record = nullptr;
    std::int32_t m_built_block_count = 0;
    std::array<std::unique_ptr<CBlock>, MAX_BLOCKS> m_block_objects{};
    std::uint8_t m_active = 0;
    std::uint8_t m_slot = 0;
    std::uint8_t m_loaded = 0;
    // The axis the model drives unless its blocks say otherwise.
    std::uint8_t m_default_axis = 0;

    // Adds a zero-filled table for a gain-table or lookup block of this model
    // and answers its handle: the 1-based index in the model's table list.
    // Blocks keep the handle in their parameter area, never an address.
    std::uint32_t AddTable(std::size_t bytes);
    // The table of a handle, or null for 0 and unknown handles.
    std::vector<std::uint8_t>* GetTable(std::uint32_t handle);
    std::size_t TableCount() const { return m_tables.size(); }
    // Whether a handle's table is still held (released tables stay listed
    // under their handle, empty).
    bool HoldsTable(std::uint32_t handle) const;

    // Adds an object a block of this model owns (a moving-average filter, a
    // table keyword's re-point hook) and answers its handle: the 1-based
    // index in the model's object list. Blocks keep the handle in their
    // parameter or output area.
    std::uint32_t AddObject(std::shared_ptr<void> object);
    // The object of a handle, or null for 0, unknown and released handles.
    template <typename T>
    T* GetObject(std::uint32_t handle) const
    {
        return static_cast<T*>(ObjectAt(handle));
    }
    // Adds a moving-average filter owned by the model; its handle.
    std::uint32_t AddBoxcarFilter();
    CBoxcarFilter* GetBoxcarFilter(std::uint32_t handle) const { return GetObject<CBoxcarFilter>(handle); }
    // The same filter shared, for keywords that may outlive the model.
    std::shared_ptr<CBoxcarFilter> GetSharedBoxcarFilter(std::uint32_t handle) const
    {
        return handle == 0 || handle > m_objects.size() ? nullptr
                                                        : std::static_pointer_cast<CBoxcarFilter>(m_objects[handle - 1]);
    }

    // Parameter and output offsets of the storage that the readers and the
    // keyword layer attach to blocks, released with the model.
    static constexpr std::uint16_t TYPE_LOOKUP = 39;
    static constexpr std::uint16_t TYPE_LOOKUP_INT = 119;
    static constexpr std::uint16_t TYPE_GAINTABLE = 135;
    static constexpr std::uint16_t TYPE_MOVINGAVG_S64 = 137;
    static constexpr std::size_t MOVINGAVG_FILTER_OUTPUT_OFFSET = 8;

private:
    void* ObjectAt(std::uint32_t handle) const;
    // Releases what the block at an execution index owns, by its type code,
    // and clears the released handles.
    void ReleaseBlockStorage(std::size_t index);
    void ReleaseTable(std::uint8_t* word);
    void ReleaseObject(std::uint8_t* word);

    std::vector<std::vector<std::uint8_t>> m_tables;
    std::vector<bool> m_table_released;
    std::vector<std::shared_ptr<void>> m_objects;
};

// The model of an axis that no model drives: no blocks, and a loader record
// of its own whose block list is empty.
class CModelEmpty : public CModel
{
public:
    CModelEmpty(std::uint8_t slot, IModelHost* host);

    std::vector<std::uint16_t> m_empty_list0;
    std::vector<std::uint16_t> m_empty_list1;
    TfModelRecord m_empty_record;
};

}  // namespace Tessaform
