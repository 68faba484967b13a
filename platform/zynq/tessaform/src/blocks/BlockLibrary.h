// The run-time pieces of the block kinds whose behaviour the drive defines:
// the per-kind preparation (gains, table sizes, routine choice) that runs when
// a block's keywords are made or written, the per-sample routines that the
// preparation or the model linking puts into the block's parameter area, the
// readers and writers of drive cells, and the binding of keyword blocks. A
// routine is kept in its word as an index of the fixed tables here, so a
// sample does no dispatch by kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "EStatus.h"
#include "blocks/BlockReferences.h"

class CCommandList;
class IModelHost;

namespace Tessaform {
class CModel;
}

namespace BlockLibrary {

using Routine = void (*)(std::uint8_t* parameters, std::uint8_t* outputs);
// Reads a drive cell (the cell of the block's word 0) as a double.
using Reader = double (*)(const void* source);
// Reads a keyword's cell widened to 64 bits.
using IntegerReader = std::int64_t (*)(const void* source);
// Writes the input cell into a target and copies it to the block's output.
using Writer = void (*)(void* target, const void* input, std::uint8_t* output);

// Block type codes of the kinds handled here.
namespace Type {
inline constexpr std::uint16_t BROL = 13;
inline constexpr std::uint16_t COMP = 18;
inline constexpr std::uint16_t LATCH = 38;
inline constexpr std::uint16_t LOOKUP = 39;
inline constexpr std::uint16_t OBS = 50;
inline constexpr std::uint16_t ROL = 56;
inline constexpr std::uint16_t LOWPASS_S64 = 108;
inline constexpr std::uint16_t LOOKUP_INT = 119;
inline constexpr std::uint16_t GAIN_S64 = 126;
inline constexpr std::uint16_t KEYWORDINPUT = 129;
inline constexpr std::uint16_t KEYWORDINPUT_S64 = 130;
inline constexpr std::uint16_t KEYWORDOUTPUT = 132;
inline constexpr std::uint16_t KEYWORDOUTPUT_S64 = 133;
inline constexpr std::uint16_t MOVINGAVG_S64 = 137;
}  // namespace Type

// The per-sample routines; the value is the routine word.
enum class ERoutine : BlockRef::Word
{
    None = 0,
    PassThrough64,
    LowPassFilter,
    MovingAverage,
    GainProduct,
    GainQuotient,
    LookupZero,
    LookupDouble,
    LookupInt16,
    LookupInt32,
    LookupInt64,
    LatchWhilePositive,
    LatchWhileZero,
    LatchNever,
    CompareGreater,
    CompareGreaterEqual,
    CompareEqual,
    CompareNotEqual,
    CompareLessEqual,
    CompareLess,
    BitAnd,
    BitOr,
    BitNand,
    BitNor,
    BitXor,
    Count
};

enum class EReader : BlockRef::Word
{
    None = 0,
    Float32,
    Copy8,
    Integer16,
    Integer32,
    Integer64,
    // Through the address of a routed reference.
    Copy8ByAddress,
    Integer16ByAddress,
    Integer32ByAddress,
    Integer64ByAddress,
    AnalogInput,
    CaptureTime,
    Count
};

enum class EIntegerReader : BlockRef::Word
{
    None = 0,
    Signed8,
    Unsigned8,
    Signed16,
    Unsigned16,
    Signed32,
    Unsigned32,
    Integer64,
    Count
};

enum class EWriter : BlockRef::Word
{
    None = 0,
    Copy8,
    DoubleToInteger32,
    DoubleToInteger64,
    AnalogOutput,
    // The 64-bit keyword writers: the input cut to the keyword's width.
    Integer8,
    Integer16,
    Integer32,
    Integer64,
    Count
};

namespace detail {
// The routines by word; word 0 (ERoutine::None) does nothing.
extern const std::array<Routine, static_cast<std::size_t>(ERoutine::Count)> g_routines;
}  // namespace detail

// The routine of a word; an unknown word does nothing. Inline: every block
// sample goes through it.
inline Routine RoutineOf(BlockRef::Word word)
{
    return detail::g_routines[word < detail::g_routines.size() ? word : 0];
}
Reader ReaderOf(BlockRef::Word word);
IntegerReader IntegerReaderOf(BlockRef::Word word);
Writer WriterOf(BlockRef::Word word);
template <typename E>
constexpr BlockRef::Word WordOf(E value)
{
    return static_cast<BlockRef::Word>(value);
}

// One sample of a block through the routine word at an offset of its
// parameter area.
inline void RunSample(std::uint8_t* parameters, std::uint8_t* outputs, std::size_t routine_offset)
{
    RoutineOf(BlockRef::WordAt(parameters, routine_offset))(parameters, outputs);
}
// The value a block reads through the reader word at an offset (its source
// is the cell of word 0).
inline double ReadBlock(const std::uint8_t* parameters, std::size_t reader_offset)
{
    return ReaderOf(BlockRef::WordAt(parameters, reader_offset))(BlockRef::CellAt(parameters, 0));
}

// A block's areas as the preparations see them; the sizes bound every access.
struct SBlockAreas
{
    std::uint8_t* parameters = nullptr;
    std::size_t parameterBytes = 0;
    std::uint8_t* outputs = nullptr;
    std::size_t outputBytes = 0;
    // The model that owns the block's tables and objects.
    Tessaform::CModel* model = nullptr;
};

// The preparations: run when the block's keywords are made and from their
// write hooks (service_thread). 0, or 3 when the block's areas are too small
// for its kind (nothing is changed then).
class CLowPassFilterS64
{
public:
    static constexpr std::size_t INPUT = 0;
    static constexpr std::size_t PREDICTION = 4;
    static constexpr std::size_t CUTOFF = 16;
    static constexpr std::size_t DAMPING = 24;
    static constexpr std::size_t STATUS = 32;
    static constexpr std::size_t K1 = 40;
    static constexpr std::size_t K2 = 44;
    static constexpr std::size_t K3 = 48;
    static constexpr std::size_t SLOW = 56;
    static constexpr std::size_t A = 64;
    static constexpr std::size_t D = 88;
    static constexpr std::size_t E = 96;
    static constexpr std::size_t ROUTINE = 120;
    static constexpr const char* DEBUG_CLASS = "CLowPassFilterS64Fast";

    static EStatus Prepare(const SBlockAreas& block);
    static void Sample(std::uint8_t* parameters, std::uint8_t* outputs);
};

class CLookupTableDbl
{
public:
    static constexpr std::size_t INPUT = 0;
    // The preparation's view of the table (its storage and entry count).
    static constexpr std::size_t TABLE_VIEW = 4;
    static constexpr std::size_t LAST_INPUT = 8;
    static constexpr std::size_t TABLE_ON = 16;
    static constexpr std::size_t MODULO_ON = 17;
    static constexpr std::size_t LENGTH = 20;
    static constexpr std::size_t ALLOCATED = 24;
    static constexpr std::size_t MINIMUM = 32;
    static constexpr std::size_t MAXIMUM = 40;
    static constexpr std::size_t MODULO = 48;
    static constexpr std::size_t BIN = 56;
    static constexpr std::size_t TABLE = 64;
    static constexpr std::size_t HOOK = 68;
    static constexpr std::size_t ROUTINE = 72;

    static EStatus Prepare(const SBlockAreas& block);
};

class CLookupTableInt
{
public:
    static constexpr std::size_t DATA_TYPE = 68;
    static constexpr std::size_t HOOK = 72;
    static constexpr std::size_t ROUTINE = 76;

    static EStatus Prepare(const SBlockAreas& block);
};

// Parameter offsets of the other kinds.
inline constexpr std::size_t MOVINGAVG_ROUTINE = 40;
inline constexpr std::size_t GAIN_ROUTINE = 24;
inline constexpr std::size_t LATCH_ROUTINE = 12;
inline constexpr std::size_t OPERATOR_ROUTINE = 12;

EStatus PrepareMovingAverage(const SBlockAreas& block);
EStatus PrepareGainS64(const SBlockAreas& block);
EStatus PrepareLatch(const SBlockAreas& block);
// ROL and COMP.
EStatus PrepareCompare(const SBlockAreas& block);
EStatus PrepareBitOperation(const SBlockAreas& block);
EStatus ResetObserver(const SBlockAreas& block);

// Binds a KEYWORDINPUT(_S64) or KEYWORDOUTPUT(_S64) block to the keyword it
// names; a missing or unsuitable keyword is reported as a fault of the model
// (the block then reads and writes a static cell) and answers 284.
EStatus BindKeywordBlock(std::uint16_t type, std::uint8_t* parameters, const std::string& keyword,
                         std::uint8_t slot, IModelHost& drive, const CCommandList& list);

// The writer of an interface block by data type (1 8-byte copy, 3 and 4 the
// double cut to a 32- or 64-bit integer); false for any other type.
bool ChooseInterfaceWriter(std::uint8_t data_type, BlockRef::Word& writer);
// The reader of a drive-state block by data type (0 float, 1 8-byte copy, 2,
// 3, 4 integers of 16, 32, 64 bits); false for any other type.
bool ChooseDriveStateReader(std::uint8_t data_type, BlockRef::Word& reader);

// Empties the tables' views (a new drive core starts from the same state).
void Reset();

}  // namespace BlockLibrary
