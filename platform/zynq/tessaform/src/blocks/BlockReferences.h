// The references of block parameter areas. A block's parameter area keeps its
// inputs, its bound drive cells and its routines in 32-bit words, so that the
// areas keep the layout of the model files on any host: a cell word is an
// index into the process-wide cell table, a routine word an index into the
// fixed routine tables of the block library. Word 0 is no reference.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "block parameter areas are little-endian");

namespace BlockRef {

using Word = std::uint32_t;
inline constexpr Word NONE = 0;

namespace detail {
// Entry 0 is the spare cell that unknown words resolve to. The samples read
// the table through its start and count (kept beside the vector, so a
// lookup is one compare and one load).
extern std::vector<void*> g_cells;
extern void* const* g_cell_data;
extern Word g_cell_count;
}  // namespace detail

// Runs on the thread that builds the drive: empties the table and enters the
// shared cells (a new drive core starts from the same state).
void Reset();
// The word of a cell, entered on first use; the same cell always gets the
// same word. A null cell is NONE.
Word Of(const void* cell);
// The cell of a word; NONE and unknown words give the spare cell, so a block
// whose word was never bound reads and writes nothing of the drive's.
inline void* Get(Word word)
{
    return detail::g_cell_data[word < detail::g_cell_count ? word : 0];
}
// The referenced object of a word, or null for NONE and unknown words.
inline void* Object(Word word)
{
    return word - 1U < detail::g_cell_count - 1U ? detail::g_cell_data[word] : nullptr;
}

// True for the spare cell (a word that references nothing).
inline bool IsSpare(const void* cell) { return cell == detail::g_cell_data[0]; }

// The shared cell that holds zero: unconnected inputs read it.
void* ZeroCell();
Word ZeroWord();
// A cell the model may write that no one reads (blocks whose binding failed).
void* StaticCell();

// Native loads and stores of parameter and output words.
template <typename T>
inline T Load(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
template <typename T>
inline void Store(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}
inline Word WordAt(const std::uint8_t* area, std::size_t offset) { return Load<Word>(area + offset); }
inline void SetWord(std::uint8_t* area, std::size_t offset, Word word) { Store<Word>(area + offset, word); }
// The cell referenced by the word at an offset of an area.
inline void* CellAt(const std::uint8_t* area, std::size_t offset) { return Get(WordAt(area, offset)); }
// The value of type T in the cell that the word at an offset references.
template <typename T>
inline T ReadThrough(const std::uint8_t* area, std::size_t offset)
{
    return Load<T>(static_cast<const std::uint8_t*>(CellAt(area, offset)));
}

}  // namespace BlockRef
