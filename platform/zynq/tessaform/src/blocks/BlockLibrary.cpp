#include "blocks/BlockLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

#include "CAnalogInput.h"
#include "CAnalogOutput.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "Tessaform/IModelHost.h"
#include "Capture/CCaptureChannelData.h"
#include "Log.h"
#include "Tessaform/CBoxcarFilter.h"
#include "Tessaform/CModel.h"
#include "CHwInterface.h"

namespace BlockLibrary {

namespace {

using BlockRef::Load;
using BlockRef::Store;

constexpr const char* BLOCK_LIBRARY_SOURCE_PATH = "platform/zynq/tessaform/src/blocks/BlockLibrary";
constexpr EStatus STATUS_AREA_TOO_SMALL = CmdStatus::InvalidData;
constexpr const char* BIN_SIZE_ZERO = "Lookup Table Int: Bin size re-calculated to zero based on min/max combo";
constexpr const char* RESIZING_TABLE = "Resizing Integer Table to size: %d";

__extension__ typedef __int128 Int128;

// Wrapping 64-bit arithmetic: the filters keep the low 64 bits.
constexpr std::int64_t Add(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr std::int64_t Sub(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr std::int64_t Mul(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// A double cut toward zero to an integer type; out-of-range values saturate
// and NaN gives 0, so no input can make the conversion undefined.
template <typename T>
T Cut(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= low) {
        return std::numeric_limits<T>::min();
    }
    if (value >= high) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

std::int64_t InputI64(const std::uint8_t* parameters, std::size_t offset)
{
    return BlockRef::ReadThrough<std::int64_t>(parameters, offset);
}
double InputF64(const std::uint8_t* parameters, std::size_t offset)
{
    return BlockRef::ReadThrough<double>(parameters, offset);
}

// ---- per-sample routines ----

void Nothing(std::uint8_t*, std::uint8_t*) {}

void PassThrough64(std::uint8_t* parameters, std::uint8_t* outputs)
{
    Store<std::int64_t>(outputs, InputI64(parameters, 0));
}

constexpr std::size_t MA_BYPASS = 4;
constexpr std::size_t MA_PREVIOUS_BYPASS = 8;
constexpr std::size_t MA_RESET = 16;
constexpr std::size_t MA_FREQUENCY = 32;
// The preparation's reference to the block's averaging filter.
constexpr std::size_t MA_FILTER_VIEW = 44;

void MovingAverage(std::uint8_t* parameters, std::uint8_t* outputs)
{
    auto* filter = static_cast<Tessaform::CBoxcarFilter*>(BlockRef::Object(BlockRef::WordAt(parameters, MA_FILTER_VIEW)));
    const std::int64_t input = InputI64(parameters, 0);
    const double bypass = InputF64(parameters, MA_BYPASS);
    if (filter == nullptr) {
        Store<std::int64_t>(outputs, input);
        return;
    }
    const bool reset = Load<std::uint64_t>(parameters + MA_RESET) != 0;
    const double previous = Load<double>(parameters + MA_PREVIOUS_BYPASS);
    if (filter->GetChangeMark() == 2) {
        (void)filter->SetFrequency(filter->GetFrequency(), input);
        Store<std::uint64_t>(parameters + MA_RESET, 0);
    } else if (reset || (previous != 0.0 && bypass == 0.0)) {
        Store<std::uint64_t>(parameters + MA_RESET, 0);
        (void)filter->Configure(input);
    } else if (bypass != 0.0) {
        Store<std::int64_t>(outputs, input);
        Store<double>(parameters + MA_PREVIOUS_BYPASS, bypass);
        return;
    }
    std::int64_t average = 0;
    (void)filter->Update(input, average);
    Store<std::int64_t>(outputs, average);
    Store<double>(parameters + MA_PREVIOUS_BYPASS, bypass);
}

constexpr std::size_t GAIN_NUMERATOR = 8;
constexpr std::size_t GAIN_DENOMINATOR = 16;
constexpr std::size_t GAIN_LAST_INPUT = 16;
constexpr std::size_t GAIN_LAST_OUTPUT = 24;

void GainProduct(std::uint8_t* parameters, std::uint8_t* outputs)
{
    Store<std::int64_t>(outputs, Mul(InputI64(parameters, 0), Load<std::int64_t>(parameters + GAIN_NUMERATOR)));
}

void GainQuotient(std::uint8_t* parameters, std::uint8_t* outputs)
{
    // The numerator's keyword keeps it in 32 bits: the product fits 96 bits.
    const auto numerator = static_cast<std::int32_t>(Load<std::int64_t>(parameters + GAIN_NUMERATOR));
    const std::int64_t denominator = Load<std::int64_t>(parameters + GAIN_DENOMINATOR);
    const Int128 product = static_cast<Int128>(InputI64(parameters, 0)) * numerator;
    const auto narrow = static_cast<std::int64_t>(product);
    // A product within 64 bits takes the processor's 64-bit division (the
    // same truncated quotient) instead of the 128-bit library call; only
    // INT64_MIN / -1, whose quotient needs 65 bits, stays with the latter.
    if (narrow == product && denominator != 0 && !(denominator == -1 && narrow == std::numeric_limits<std::int64_t>::min())) {
        Store<std::int64_t>(outputs, narrow / denominator);
        return;
    }
    const Int128 quotient = denominator != 0 ? product / denominator : product;
    Store<std::int64_t>(outputs, static_cast<std::int64_t>(static_cast<std::uint64_t>(quotient)));
}

// The view a lookup preparation leaves for the samples: the table's storage
// and the number of entries it really holds.
struct STableView
{
    const std::uint8_t* data = nullptr;
    std::uint32_t entries = 0;
};
// One view per block parameter area, for the life of the drive core.
std::map<const std::uint8_t*, STableView> g_table_views;

const STableView* ViewOf(const std::uint8_t* parameters)
{
    return static_cast<const STableView*>(
        BlockRef::Object(BlockRef::WordAt(parameters, CLookupTableDbl::TABLE_VIEW)));
}

// The entries a sample may use: the view's count, which the preparation
// keeps within the table length and the storage (0 without storage).
std::uint32_t UsableEntries(const STableView* view)
{
    return view != nullptr ? view->entries : 0;
}

// The interpolation over entries of type T at the position u (input less the
// minimum), clamped to the first and last entries.
template <typename T>
double Interpolate(const STableView& view, std::uint32_t entries, double u, double bin)
{
    const auto entry = [&](std::uint32_t i) { return static_cast<double>(Load<T>(view.data + sizeof(T) * i)); };
    const double position = u / bin;
    if (!(position >= 0.0)) {
        return entry(0);
    }
    if (position >= static_cast<double>(entries - 1)) {
        return entry(entries - 1);
    }
    const auto i = static_cast<std::uint32_t>(position);
    return entry(i) + (u - i * bin) * (entry(i + 1) - entry(i)) / bin;
}

void LookupZero(std::uint8_t* parameters, std::uint8_t* outputs)
{
    Store<std::uint64_t>(outputs, 0);
    Store<std::uint64_t>(parameters + CLookupTableDbl::LAST_INPUT, 0);
}

void LookupDouble(std::uint8_t* parameters, std::uint8_t* outputs)
{
    double x = InputF64(parameters, 0);
    const double minimum = Load<double>(parameters + CLookupTableDbl::MINIMUM);
    const std::int64_t modulo = Load<std::int64_t>(parameters + CLookupTableDbl::MODULO);
    if (parameters[CLookupTableDbl::MODULO_ON] != 0 && modulo > 0) {
        x = static_cast<double>(Cut<std::int64_t>(x) % modulo);
        if (x < minimum) {
            x += static_cast<double>(modulo);
        }
    }
    Store<double>(parameters + CLookupTableDbl::LAST_INPUT, x);
    const STableView* view = ViewOf(parameters);
    const std::uint32_t entries = UsableEntries(view);
    if (entries == 0) {
        Store<double>(outputs, 0.0);
        return;
    }
    Store<double>(outputs, Interpolate<double>(*view, entries, x - minimum, Load<double>(parameters + CLookupTableDbl::BIN)));
}

template <typename T>
void LookupInteger(std::uint8_t* parameters, std::uint8_t* outputs)
{
    std::int64_t x = InputI64(parameters, 0);
    const std::int64_t minimum = Load<std::int64_t>(parameters + CLookupTableDbl::MINIMUM);
    const std::int64_t modulo = Load<std::int64_t>(parameters + CLookupTableDbl::MODULO);
    if (parameters[CLookupTableDbl::MODULO_ON] != 0 && modulo > 0) {
        x %= modulo;
        if (x < minimum) {
            x = Add(x, modulo);
        }
    }
    Store<std::int64_t>(parameters + CLookupTableDbl::LAST_INPUT, x);
    const STableView* view = ViewOf(parameters);
    const std::uint32_t entries = UsableEntries(view);
    if (entries == 0) {
        Store<std::int64_t>(outputs, 0);
        return;
    }
    const double u = static_cast<double>(Sub(x, minimum));
    Store<std::int64_t>(outputs, Cut<std::int64_t>(Interpolate<T>(*view, entries, u, Load<double>(parameters + CLookupTableDbl::BIN))));
}

constexpr std::size_t LATCH_TRIGGER = 4;
constexpr std::size_t LATCH_MODE = 8;
constexpr std::size_t LATCH_FLAG = 8;
constexpr std::size_t LATCH_LOADED = 9;

template <bool Follow(double)>
void Latch(std::uint8_t* parameters, std::uint8_t* outputs)
{
    const auto input = Load<std::uint64_t>(static_cast<const std::uint8_t*>(BlockRef::CellAt(parameters, 0)));
    if (Follow(InputF64(parameters, LATCH_TRIGGER))) {
        Store<std::uint64_t>(outputs, input);
        outputs[LATCH_FLAG] = 1;
        outputs[LATCH_LOADED] = 1;
        return;
    }
    outputs[LATCH_FLAG] = 0;
    if (outputs[LATCH_LOADED] == 0) {
        Store<std::uint64_t>(outputs, input);
        outputs[LATCH_LOADED] = 1;
    }
}
bool WhilePositive(double trigger) { return Cut<std::int64_t>(trigger) > 0; }
bool WhileZero(double trigger) { return Cut<std::int64_t>(trigger) == 0; }
bool Never(double) { return false; }

constexpr std::size_t OPERAND_B = 4;
constexpr std::size_t OPERATOR = 8;

template <bool Compare(double, double)>
void CompareRoutine(std::uint8_t* parameters, std::uint8_t* outputs)
{
    Store<double>(outputs, Compare(InputF64(parameters, 0), InputF64(parameters, OPERAND_B)) ? 1.0 : 0.0);
}
bool Greater(double a, double b) { return a > b; }
bool GreaterEqual(double a, double b) { return a >= b; }
bool Equal(double a, double b) { return a == b; }
bool NotEqual(double a, double b) { return a != b; }
bool LessEqual(double a, double b) { return a <= b; }
bool Less(double a, double b) { return a < b; }

template <std::uint32_t Operation(std::uint32_t, std::uint32_t)>
void BitRoutine(std::uint8_t* parameters, std::uint8_t* outputs)
{
    const auto a = static_cast<std::uint32_t>(Cut<std::int32_t>(InputF64(parameters, 0)));
    const auto b = static_cast<std::uint32_t>(Cut<std::int32_t>(InputF64(parameters, OPERAND_B)));
    Store<double>(outputs, static_cast<double>(static_cast<std::int32_t>(Operation(a, b))));
}
std::uint32_t And(std::uint32_t a, std::uint32_t b) { return a & b; }
std::uint32_t Or(std::uint32_t a, std::uint32_t b) { return a | b; }
std::uint32_t Nand(std::uint32_t a, std::uint32_t b) { return ~(a & b); }
std::uint32_t Nor(std::uint32_t a, std::uint32_t b) { return ~(a | b); }
std::uint32_t Xor(std::uint32_t a, std::uint32_t b) { return a ^ b; }

constexpr std::array<Routine, static_cast<std::size_t>(ERoutine::Count)> ROUTINES = {
    &Nothing,
    &PassThrough64,
    &CLowPassFilterS64::Sample,
    &MovingAverage,
    &GainProduct,
    &GainQuotient,
    &LookupZero,
    &LookupDouble,
    &LookupInteger<std::int16_t>,
    &LookupInteger<std::int32_t>,
    &LookupInteger<std::int64_t>,
    &Latch<WhilePositive>,
    &Latch<WhileZero>,
    &Latch<Never>,
    &CompareRoutine<Greater>,
    &CompareRoutine<GreaterEqual>,
    &CompareRoutine<Equal>,
    &CompareRoutine<NotEqual>,
    &CompareRoutine<LessEqual>,
    &CompareRoutine<Less>,
    &BitRoutine<And>,
    &BitRoutine<Or>,
    &BitRoutine<Nand>,
    &BitRoutine<Nor>,
    &BitRoutine<Xor>,
};
static_assert(ROUTINES[0] == &Nothing, "word 0 and the unknown words run nothing");

// ---- readers ----

const std::uint8_t* Bytes(const void* source) { return static_cast<const std::uint8_t*>(source); }
// The cell a routed reference points at (the source is the reference's address).
const std::uint8_t* Routed(const void* source) { return Load<const std::uint8_t*>(Bytes(source)); }

double NoValue(const void*) { return 0.0; }
double ReadFloat(const void* source) { return static_cast<double>(Load<float>(Bytes(source))); }
double ReadCopy8(const void* source) { return Load<double>(Bytes(source)); }
template <typename T>
double ReadInteger(const void* source)
{
    return static_cast<double>(Load<T>(Bytes(source)));
}
double ReadCopy8ByAddress(const void* source) { return Load<double>(Routed(source)); }
template <typename T>
double ReadIntegerByAddress(const void* source)
{
    return static_cast<double>(Load<T>(Routed(source)));
}
double ReadAnalogInput(const void* source)
{
    if (BlockRef::IsSpare(source)) {
        return 0.0;
    }
    return static_cast<double>(static_cast<const CAnalogInput*>(source)->ApplyDeadband() * 10 /
                               CAnalogInput::COUNTS_PER_10_VOLTS);
}
double ReadCaptureTime(const void* source)
{
    if (BlockRef::IsSpare(source)) {
        return 0.0;
    }
    const auto& channel = *static_cast<const CCaptureChannelData*>(source);
    const std::uint32_t now = channel.latest_time;
    const std::uint32_t age = static_cast<std::uint16_t>(static_cast<std::uint16_t>(now) - channel.capture_time);
    return static_cast<double>(static_cast<std::uint64_t>(now - age) * 40U);
}

constexpr std::array<Reader, static_cast<std::size_t>(EReader::Count)> READERS = {
    &NoValue,
    &ReadFloat,
    &ReadCopy8,
    &ReadInteger<std::int16_t>,
    &ReadInteger<std::int32_t>,
    &ReadInteger<std::int64_t>,
    &ReadCopy8ByAddress,
    &ReadIntegerByAddress<std::int16_t>,
    &ReadIntegerByAddress<std::int32_t>,
    &ReadIntegerByAddress<std::int64_t>,
    &ReadAnalogInput,
    &ReadCaptureTime,
};

std::int64_t NoInteger(const void*) { return 0; }
template <typename T>
std::int64_t Widen(const void* source)
{
    return static_cast<std::int64_t>(Load<T>(Bytes(source)));
}

constexpr std::array<IntegerReader, static_cast<std::size_t>(EIntegerReader::Count)> INTEGER_READERS = {
    &NoInteger,          &Widen<std::int8_t>,   &Widen<std::uint8_t>,  &Widen<std::int16_t>,
    &Widen<std::uint16_t>, &Widen<std::int32_t>, &Widen<std::uint32_t>, &Widen<std::int64_t>,
};

// ---- writers ----

void NoWrite(void*, const void*, std::uint8_t*) {}
void WriteCopy8(void* target, const void* input, std::uint8_t* output)
{
    const auto value = Load<std::uint64_t>(Bytes(input));
    Store<std::uint64_t>(static_cast<std::uint8_t*>(target), value);
    Store<std::uint64_t>(output, value);
}
template <typename T>
void WriteDoubleAs(void* target, const void* input, std::uint8_t* output)
{
    const double value = Load<double>(Bytes(input));
    Store<T>(static_cast<std::uint8_t*>(target), Cut<T>(value));
    Store<double>(output, value);
}
void WriteAnalogOutput(void* target, const void* input, std::uint8_t* output)
{
    const double value = Load<double>(Bytes(input));
    Store<std::int64_t>(output, Cut<std::int64_t>(value));
    if (!BlockRef::IsSpare(target)) {
        // The block drives the output's 16-bit FPGA value.
        static_cast<CAnalogOutput*>(target)->GetFpga().SetFpgaOutput(
            static_cast<std::uint16_t>(Cut<std::int32_t>(value)));
    }
}
template <typename T>
void WriteInteger(void* target, const void* input, std::uint8_t* output)
{
    const auto value = Load<std::int64_t>(Bytes(input));
    Store<T>(static_cast<std::uint8_t*>(target), static_cast<T>(value));
    Store<std::int64_t>(output, value);
}

constexpr std::array<Writer, static_cast<std::size_t>(EWriter::Count)> WRITERS = {
    &NoWrite,
    &WriteCopy8,
    &WriteDoubleAs<std::int32_t>,
    &WriteDoubleAs<std::int64_t>,
    &WriteAnalogOutput,
    &WriteInteger<std::uint8_t>,
    &WriteInteger<std::uint16_t>,
    &WriteInteger<std::uint32_t>,
    &WriteInteger<std::uint64_t>,
};

bool Fits(const SBlockAreas& block, std::size_t parameter_bytes, std::size_t output_bytes)
{
    return block.parameters != nullptr && block.outputs != nullptr && block.parameterBytes >= parameter_bytes &&
           block.outputBytes >= output_bytes;
}

void SetRoutine(std::uint8_t* parameters, std::size_t offset, ERoutine routine)
{
    BlockRef::SetWord(parameters, offset, WordOf(routine));
}

// The lookup preparation of both kinds; element bytes 0 for a data type
// without a table.
EStatus PrepareLookup(const SBlockAreas& block, bool integer, std::size_t hook_offset, std::size_t routine_offset)
{
    if (!Fits(block, routine_offset + 4, 8)) {
        return STATUS_AREA_TOO_SMALL;
    }
    std::uint8_t* p = block.parameters;
    std::size_t element = sizeof(double);
    ERoutine routine = ERoutine::LookupDouble;
    if (integer) {
        switch (Load<std::int32_t>(p + CLookupTableInt::DATA_TYPE)) {
        case 2: element = 2; routine = ERoutine::LookupInt16; break;
        case 3: element = 4; routine = ERoutine::LookupInt32; break;
        case 4: element = 8; routine = ERoutine::LookupInt64; break;
        default: element = 0; routine = ERoutine::LookupZero; break;
        }
    }
    const bool table_on = p[CLookupTableDbl::TABLE_ON] != 0;
    SetRoutine(p, routine_offset, table_on ? routine : ERoutine::LookupZero);

    const std::int32_t length = Load<std::int32_t>(p + CLookupTableDbl::LENGTH);
    const double span = integer ? static_cast<double>(Sub(Load<std::int64_t>(p + CLookupTableDbl::MAXIMUM),
                                                          Load<std::int64_t>(p + CLookupTableDbl::MINIMUM)))
                                : Load<double>(p + CLookupTableDbl::MAXIMUM) - Load<double>(p + CLookupTableDbl::MINIMUM);
    double bin = span / (length < 2 ? 2.0 : static_cast<double>(length - 1));
    if (bin == 0.0 || std::isnan(bin)) {
        VRX_LOG(BLOCK_LIBRARY_SOURCE_PATH, Log::Thread, Log::Error, "%s", BIN_SIZE_ZERO);
        bin = 1.0;
    }
    Store<double>(p + CLookupTableDbl::BIN, bin);

    Tessaform::CModel* model = block.model;
    const std::uint32_t handle = Load<std::uint32_t>(p + CLookupTableDbl::TABLE);
    std::vector<std::uint8_t>* table = model != nullptr ? model->GetTable(handle) : nullptr;
    auto* hook = model != nullptr ? model->GetObject<Tessaform::TableRepointHook>(Load<std::uint32_t>(p + hook_offset)) : nullptr;
    const std::int32_t allocated = Load<std::int32_t>(p + CLookupTableDbl::ALLOCATED);
    // A table is never resized to nothing: its keyword's index range would
    // end at the length minus one, below its start.
    if (length != allocated && hook != nullptr && *hook && table != nullptr && length > 0) {
        VRX_LOG(BLOCK_LIBRARY_SOURCE_PATH, Log::Thread, Log::Info, RESIZING_TABLE, static_cast<int>(length));
        p[CLookupTableDbl::TABLE_ON] = 0;
        std::vector<std::uint8_t> replaced(element * static_cast<std::size_t>(length), 0);
        (void)(*hook)(0, static_cast<std::uint16_t>(length - 1), table->data(), replaced.data());
        table->swap(replaced);
        p[CLookupTableDbl::TABLE_ON] = table_on ? 1 : 0;
        Store<std::int32_t>(p + CLookupTableDbl::ALLOCATED, length);
    }
    STableView& view = g_table_views[p];
    view.data = table != nullptr ? table->data() : nullptr;
    const std::uint32_t stored = table != nullptr && element != 0 ? static_cast<std::uint32_t>(table->size() / element) : 0;
    view.entries = length > 0 && view.data != nullptr ? std::min(static_cast<std::uint32_t>(length), stored) : 0;
    BlockRef::SetWord(p, CLookupTableDbl::TABLE_VIEW, BlockRef::Of(&view));
    return STATUS_SUCCESS;
}

// The fault of a keyword block, on every axis index.
void ReportBlockFault(IModelHost& drive, std::uint8_t slot, const std::string& text)
{
    for (std::uint16_t axis_index = 0; axis_index < IModelHost::AXIS_RECORDS; ++axis_index) {
        drive.ReportFault(IModelHost::FAULT_INVALID_BLOCK, axis_index, text, slot);
    }
}

}  // namespace

const std::array<Routine, static_cast<std::size_t>(ERoutine::Count)> detail::g_routines = ROUTINES;

Reader ReaderOf(BlockRef::Word word) { return word < READERS.size() ? READERS[word] : &NoValue; }
IntegerReader IntegerReaderOf(BlockRef::Word word)
{
    return word < INTEGER_READERS.size() ? INTEGER_READERS[word] : &NoInteger;
}
Writer WriterOf(BlockRef::Word word) { return word < WRITERS.size() ? WRITERS[word] : &NoWrite; }

// ---- LOWPASS_S64 ----

EStatus CLowPassFilterS64::Prepare(const SBlockAreas& block)
{
    if (!Fits(block, ROUTINE + 4, 8)) {
        return STATUS_AREA_TOO_SMALL;
    }
    std::uint8_t* p = block.parameters;
    const double fs = p[SLOW] != 0 ? 4000.0 : CHwInterface::SAMPLE_RATE_HZ;
    const double fc = Load<double>(p + CUTOFF);
    if (fc != 0.0) {
        const double zeta = Load<double>(p + DAMPING);
        const double w = 2.0 * std::numbers::pi * fc / fs;
        const double scale = 16777216.0;
        const auto k1 = Cut<std::uint32_t>(scale * (1.0 - 1.0 / (w * w + w / zeta + 1.0)) + 0.5);
        const auto k2 = Cut<std::uint32_t>(scale * w * zeta / (w * zeta + 1.0) + 0.5);
        Store<std::uint32_t>(p + K1, k1);
        Store<std::uint32_t>(p + K2, k2);
        // A gain that rounds to 0 gives no prediction gain rather than a
        // division by zero.
        Store<std::int64_t>(p + K3, k2 != 0 ? (std::int64_t{1} << 26) / k2 : 0);
    }
    Store<std::int64_t>(p + STATUS, 2);
    const std::int64_t x = InputI64(p, INPUT);
    for (const std::size_t offset : {A, A + 8, A + 16, E, E + 8, E + 16}) {
        Store<std::int64_t>(p + offset, x);
    }
    Store<std::int64_t>(p + D, 0);
    SetRoutine(p, ROUTINE, fc != 0.0 ? ERoutine::LowPassFilter : ERoutine::PassThrough64);
    if (CDebugVariable::IsRegistrationEnabled()) {
        CDebugVariable::Register(DEBUG_CLASS, "o1", p + D, CDebugVariable::TYPE_S64);
        CDebugVariable::Register(DEBUG_CLASS, "o2", p + E, CDebugVariable::TYPE_S64);
        CDebugVariable::Register(DEBUG_CLASS, "reset", p + STATUS, CDebugVariable::TYPE_S64);
    }
    return STATUS_SUCCESS;
}

void CLowPassFilterS64::Sample(std::uint8_t* p, std::uint8_t* outputs)
{
    const std::int64_t x = InputI64(p, INPUT);
    std::int64_t a = Load<std::int64_t>(p + A);
    std::int64_t b = Load<std::int64_t>(p + A + 8);
    std::int64_t c = Load<std::int64_t>(p + A + 16);
    std::int64_t d = Load<std::int64_t>(p + D);
    std::int64_t e = Load<std::int64_t>(p + E);
    std::int64_t f = Load<std::int64_t>(p + E + 8);
    std::int64_t g = Load<std::int64_t>(p + E + 16);
    std::int64_t status = 0;
    if (InputF64(p, PREDICTION) != 0.0) {
        status = 1;
        const std::int64_t q = Add(Sub(Mul(2, a), Mul(3, b)), c);
        const std::int64_t r = Add(Add(Add(Sub(Sub(Mul(2, e), Mul(3, f)), a), g), q), x);
        e = Add(e, r);
        f = Add(f, r);
        g = Add(g, r);
        d = Mul(Sub(e, f), Load<std::int64_t>(p + K3)) >> 2;
        c = Sub(x, Mul(2, q));
        b = Sub(x, q);
        a = x;
    } else {
        c = b;
        b = a;
        a = x;
    }
    const std::int64_t t = Sub(Sub(x, d), e);
    d = Add(d, Mul(t, Load<std::uint32_t>(p + K1)) >> 24);
    const std::int64_t y = Add(Mul(Load<std::uint32_t>(p + K2), d) >> 24, e);
    Store<std::int64_t>(p + STATUS, status);
    Store<std::int64_t>(p + A, a);
    Store<std::int64_t>(p + A + 8, b);
    Store<std::int64_t>(p + A + 16, c);
    Store<std::int64_t>(p + D, d);
    Store<std::int64_t>(p + E, y);
    Store<std::int64_t>(p + E + 8, e);
    Store<std::int64_t>(p + E + 16, f);
    Store<std::int64_t>(outputs, y);
    (void)g;
}

// ---- the other preparations ----

EStatus CLookupTableDbl::Prepare(const SBlockAreas& block) { return PrepareLookup(block, false, HOOK, ROUTINE); }

EStatus CLookupTableInt::Prepare(const SBlockAreas& block)
{
    return PrepareLookup(block, true, CLookupTableInt::HOOK, CLookupTableInt::ROUTINE);
}

EStatus PrepareMovingAverage(const SBlockAreas& block)
{
    if (!Fits(block, MA_FILTER_VIEW + 4, Tessaform::CModel::MOVINGAVG_FILTER_OUTPUT_OFFSET + 4)) {
        return STATUS_AREA_TOO_SMALL;
    }
    std::uint8_t* p = block.parameters;
    Tessaform::CBoxcarFilter* filter =
        block.model != nullptr
            ? block.model->GetBoxcarFilter(Load<std::uint32_t>(block.outputs + Tessaform::CModel::MOVINGAVG_FILTER_OUTPUT_OFFSET))
            : nullptr;
    BlockRef::SetWord(p, MA_FILTER_VIEW, filter != nullptr ? BlockRef::Of(filter) : BlockRef::NONE);
    SetRoutine(p, MOVINGAVG_ROUTINE,
               Load<double>(p + MA_FREQUENCY) == 0.0 ? ERoutine::PassThrough64 : ERoutine::MovingAverage);
    return STATUS_SUCCESS;
}

EStatus PrepareGainS64(const SBlockAreas& block)
{
    if (!Fits(block, GAIN_ROUTINE + 4, GAIN_LAST_OUTPUT + 8)) {
        return STATUS_AREA_TOO_SMALL;
    }
    std::uint8_t* p = block.parameters;
    std::int64_t denominator = Load<std::int64_t>(p + GAIN_DENOMINATOR);
    if (denominator == 0) {
        denominator = 1;
        Store<std::int64_t>(p + GAIN_DENOMINATOR, denominator);
    }
    const std::int64_t numerator = Load<std::int64_t>(p + GAIN_NUMERATOR);
    const ERoutine routine = numerator == denominator ? ERoutine::PassThrough64
                             : denominator == 1       ? ERoutine::GainProduct
                                                      : ERoutine::GainQuotient;
    SetRoutine(p, GAIN_ROUTINE, routine);
    const BlockRef::Word input = BlockRef::WordAt(p, 0);
    if (input != BlockRef::NONE && input != BlockRef::ZeroWord()) {
        RoutineOf(WordOf(routine))(p, block.outputs);
        Store<std::int64_t>(block.outputs + GAIN_LAST_INPUT, InputI64(p, 0));
        Store<std::int64_t>(block.outputs + GAIN_LAST_OUTPUT, Load<std::int64_t>(block.outputs));
    }
    return STATUS_SUCCESS;
}

EStatus PrepareLatch(const SBlockAreas& block)
{
    if (!Fits(block, LATCH_ROUTINE + 4, LATCH_LOADED + 1)) {
        return STATUS_AREA_TOO_SMALL;
    }
    const std::uint8_t mode = block.parameters[LATCH_MODE];
    SetRoutine(block.parameters, LATCH_ROUTINE,
               mode == 1   ? ERoutine::LatchWhilePositive
               : mode == 0 ? ERoutine::LatchWhileZero
                           : ERoutine::LatchNever);
    return STATUS_SUCCESS;
}

EStatus PrepareCompare(const SBlockAreas& block)
{
    if (!Fits(block, OPERATOR_ROUTINE + 4, 8)) {
        return STATUS_AREA_TOO_SMALL;
    }
    const std::int32_t op = Load<std::int32_t>(block.parameters + OPERATOR);
    const ERoutine routine = op >= 0 && op <= 5 ? static_cast<ERoutine>(WordOf(ERoutine::CompareGreater) + static_cast<BlockRef::Word>(op))
                                                : ERoutine::None;
    SetRoutine(block.parameters, OPERATOR_ROUTINE, routine);
    return STATUS_SUCCESS;
}

EStatus PrepareBitOperation(const SBlockAreas& block)
{
    if (!Fits(block, OPERATOR_ROUTINE + 4, 8)) {
        return STATUS_AREA_TOO_SMALL;
    }
    const std::int32_t op = Load<std::int32_t>(block.parameters + OPERATOR);
    const ERoutine routine = op >= 0 && op <= 4 ? static_cast<ERoutine>(WordOf(ERoutine::BitAnd) + static_cast<BlockRef::Word>(op))
                                                : ERoutine::None;
    SetRoutine(block.parameters, OPERATOR_ROUTINE, routine);
    return STATUS_SUCCESS;
}

EStatus ResetObserver(const SBlockAreas& block)
{
    constexpr std::size_t ORDER = 8;
    constexpr std::size_t MATRICES = 32;
    if (!Fits(block, ORDER + 1, 0)) {
        return STATUS_AREA_TOO_SMALL;
    }
    const std::size_t n = block.parameters[ORDER];
    const std::size_t coefficients = n * (n + 4) + 2;
    if (n < 3 || n > 8 || block.parameterBytes < MATRICES + 8 * coefficients || block.outputBytes < 8 * (n + 1)) {
        return STATUS_AREA_TOO_SMALL;
    }
    std::fill_n(block.outputs + 8, 8 * n, std::uint8_t{0});
    std::fill_n(block.parameters + MATRICES, 8 * coefficients, std::uint8_t{0});
    return STATUS_SUCCESS;
}

// ---- keyword blocks ----

EStatus BindKeywordBlock(std::uint16_t type, std::uint8_t* parameters, const std::string& keyword, std::uint8_t slot,
                         IModelHost& drive, const CCommandList& list)
{
    const bool output = type == Type::KEYWORDOUTPUT || type == Type::KEYWORDOUTPUT_S64;
    const bool integer = type == Type::KEYWORDINPUT_S64 || type == Type::KEYWORDOUTPUT_S64;
    const std::size_t cell_offset = output ? 4 : 0;
    const std::size_t routine_offset = output ? 8 : 4;
    const std::string prefix =
        "Model " + std::to_string(slot) + ", " + (output ? "KeywordOutput: " : "KeywordInput: ") + keyword;
    const CExpected<CCommand*> found = list.FindCommand(keyword);
    if (!found.HasValue() || found.Value() == nullptr) {
        BlockRef::SetWord(parameters, cell_offset, BlockRef::Of(BlockRef::StaticCell()));
        ReportBlockFault(drive, slot, prefix + " not found. Model failed to load");
        return CmdStatus::ConfigurationError;
    }
    CCommand& command = *found.Value();
    const std::uint64_t flags = command.GetFlags();
    // Writes go past no role check: a keyword with an access level is as
    // closed to a model as a read-only one.
    constexpr std::uint64_t CLOSED_TO_WRITES = 0x1C40 | (0xF80ULL << 32);
    const bool is_double = (flags & ATT_DOUBLE_IEEE) != 0;
    const bool qualifies = command.GetFastAccessAddress() != nullptr && is_double != integer &&
                           (!output || (flags & CLOSED_TO_WRITES) == 0);
    if (!qualifies) {
        BlockRef::SetWord(parameters, cell_offset, BlockRef::Of(BlockRef::StaticCell()));
        ReportBlockFault(drive, slot,
                         prefix + (integer ? " found, but does not have [FastAccess], is a [DoubleIEEE], or is not "
                                             "[ReadWrite]. Model failed to load"
                                           : " found, but does not have [FastAccess], is not [DoubleIEEE], or is not "
                                             "[ReadWrite]. Model failed to load"));
        return CmdStatus::ConfigurationError;
    }
    BlockRef::SetWord(parameters, cell_offset, BlockRef::Of(command.GetFastAccessAddress()));
    if (!integer) {
        return STATUS_SUCCESS;
    }
    EIntegerReader reader = EIntegerReader::None;
    EWriter writer = EWriter::None;
    switch (command.GetDataType()) {
    case 1: case 17: reader = EIntegerReader::Signed8; writer = EWriter::Integer8; break;
    case 2: case 18: reader = EIntegerReader::Unsigned8; writer = EWriter::Integer8; break;
    case 3: case 19: reader = EIntegerReader::Signed16; writer = EWriter::Integer16; break;
    case 4: case 20: reader = EIntegerReader::Unsigned16; writer = EWriter::Integer16; break;
    case 5: case 21: reader = EIntegerReader::Signed32; writer = EWriter::Integer32; break;
    case 6: case 22: reader = EIntegerReader::Unsigned32; writer = EWriter::Integer32; break;
    case 7: case 8: case 12: case 23: reader = EIntegerReader::Integer64; writer = EWriter::Integer64; break;
    default: break;
    }
    BlockRef::SetWord(parameters, routine_offset, output ? WordOf(writer) : WordOf(reader));
    return STATUS_SUCCESS;
}

bool ChooseInterfaceWriter(std::uint8_t data_type, BlockRef::Word& writer)
{
    switch (data_type) {
    case 1: writer = WordOf(EWriter::Copy8); return true;
    case 3: writer = WordOf(EWriter::DoubleToInteger32); return true;
    case 4: writer = WordOf(EWriter::DoubleToInteger64); return true;
    default: return false;
    }
}

bool ChooseDriveStateReader(std::uint8_t data_type, BlockRef::Word& reader)
{
    static constexpr std::array<EReader, 5> BY_TYPE = {EReader::Float32, EReader::Copy8, EReader::Integer16,
                                                       EReader::Integer32, EReader::Integer64};
    if (data_type >= BY_TYPE.size()) {
        return false;
    }
    reader = WordOf(BY_TYPE[data_type]);
    return true;
}

void Reset()
{
    g_table_views.clear();
}

}  // namespace BlockLibrary
