#include "blocks/BlockReferences.h"

#include <memory_resource>
#include <unordered_map>

namespace BlockRef {

namespace detail {
std::vector<void*> g_cells;
void* const* g_cell_data = nullptr;
Word g_cell_count = 0;
}  // namespace detail

namespace {

alignas(8) std::uint8_t g_spare_cell[16];
alignas(8) std::uint8_t g_zero_cell[16] = {};
alignas(8) std::uint8_t g_static_cell[16];
// The entries' nodes come from a pool: a Reset returns them to it, and the
// next load's hundreds of new cells take them back without a heap call.
std::pmr::unsynchronized_pool_resource g_word_pool;
std::pmr::unordered_map<const void*, Word> g_words{&g_word_pool};
Word g_zero_word = NONE;

void Enter(void* cell)
{
    g_words.emplace(cell, static_cast<Word>(detail::g_cells.size()));
    detail::g_cells.push_back(cell);
    detail::g_cell_data = detail::g_cells.data();
    detail::g_cell_count = static_cast<Word>(detail::g_cells.size());
}

// The table starts filled when the first user comes before any Reset.
struct SInitialFill
{
    SInitialFill() { Reset(); }
};

}  // namespace

void Reset()
{
    detail::g_cells.clear();
    g_words.clear();
    std::memset(g_spare_cell, 0, sizeof g_spare_cell);
    std::memset(g_static_cell, 0, sizeof g_static_cell);
    detail::g_cells.push_back(g_spare_cell);
    detail::g_cell_data = detail::g_cells.data();
    detail::g_cell_count = 1;
    g_zero_word = static_cast<Word>(detail::g_cells.size());
    std::memset(g_zero_cell, 0, sizeof g_zero_cell);
    Enter(g_zero_cell);
    Enter(g_static_cell);
}

namespace {
const SInitialFill g_initial_fill;
}  // namespace

Word Of(const void* cell)
{
    if (cell == nullptr) {
        return NONE;
    }
    // One hash lookup both finds a known cell and enters a new one.
    const auto word = static_cast<Word>(detail::g_cells.size());
    const auto [found, added] = g_words.try_emplace(cell, word);
    if (!added) {
        return found->second;
    }
    detail::g_cells.push_back(const_cast<void*>(cell));
    detail::g_cell_data = detail::g_cells.data();
    detail::g_cell_count = static_cast<Word>(detail::g_cells.size());
    return word;
}

void* ZeroCell() { return g_zero_cell; }
Word ZeroWord() { return g_zero_word; }
void* StaticCell() { return g_static_cell; }

}  // namespace BlockRef
