// The action table's cyclic run: Execute of a table whose 32 rows are active,
// each a digital input with a rising-edge condition setting a DIO, against a
// hand-written loop doing the same keyword reads, edge comparisons and direct
// keyword writes. The inputs toggle on every run, so each row's task fires
// on every second run. A counting global allocator shows that Execute does
// not allocate. A third run splits the same rows into three virtual handler
// objects each in a flat list, without the table around them: the floor of
// one virtual run per block. The last benchmark reports the ratios of the
// same run, from the fastest of five repetitions of each (target: within 2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "ActionTable/CActionTable.h"
#include "ActionTable/CActionTableResources.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CmdStatus.h"
#include "CTessaformDrive.h"
#include "RatioMain.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"

namespace {

std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

// Every allocation of the program is counted. (The replacement pairs malloc
// with free, which the compiler cannot see through at inlined call sites.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace ActionTable;

constexpr std::uint8_t ROWS = 32;
constexpr std::uint16_t ID_DIN_STATE = 204;
constexpr std::uint16_t ID_DIO_STATE = 1240;
constexpr int REPETITIONS = 5;
constexpr std::int64_t RUNS = 200000;

double g_table_ns = 0.0;
double g_inline_ns = 0.0;
double g_table_allocations = -1.0;

void Record(double& best, std::chrono::steady_clock::time_point start, benchmark::State& state)
{
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double per_run = state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
    best = best == 0.0 ? per_run : std::min(best, per_run);
}

// A keyword whose direct read and write reach a value in memory.
class BenchBitKeyword : public CCommand
{
public:
    BenchBitKeyword(std::uint16_t id, const char* name, std::uint16_t instance, std::uint64_t flags)
        : CCommand(id, name, instance, flags)
    {
    }
    EStatus Execute(CCommandRequest& /*request*/) override { return CmdStatus::InvalidData; }
    EStatus ReadDirect(std::uint64_t& result) override
    {
        result = value;
        return STATUS_SUCCESS;
    }
    EStatus WriteDirect(std::uint32_t /*argument*/, const std::uint64_t* written) override
    {
        value = *written;
        ++writes;
        return STATUS_SUCCESS;
    }
    std::uint64_t value = 0;
    std::uint64_t writes = 0;
};

// Two axes and 32 digital inputs and DIOs, every DIO an action-table output
// in GPIO mode.
class BenchAxes : public CAxisManager
{
public:
    std::uint8_t GetAxisCount() const override { return 2; }
};

class BenchResources : public CActionTableResources
{
public:
    explicit BenchResources(const SResourceReferences& references) : CActionTableResources(references)
    {
        BuildSourceTypeLimits();
        BuildTaskTypeLimits();
        BuildConditionTypeLimits();
    }
    std::shared_ptr<IdList> GetDigitalInputIds() override { return m_ids; }
    bool HasDigitalInputs() override { return true; }
    std::shared_ptr<IdList> GetDioIds() override { return m_ids; }
    bool HasDios() override { return true; }
    bool IsDioOwned(CId /*dio*/) override { return true; }
    bool IsDioInGpioMode(CId /*dio*/) override { return true; }
    bool IsDioOutput(CId /*dio*/) override { return true; }

private:
    static std::vector<unsigned char> Numbers()
    {
        std::vector<unsigned char> numbers;
        for (std::uint8_t n = 1; n <= ROWS; ++n) {
            numbers.push_back(n);
        }
        return numbers;
    }
    std::shared_ptr<IdList> m_ids = std::make_shared<IdList>(Numbers());
};

SResourceReferences References(CAxisManager& axes)
{
    SResourceReferences references;
    references.axes = &axes;
    return references;
}

// The drive with the 32 input and DIO keywords, the action model of 96 ACT
// blocks and the table linked to it with every row configured and active.
struct BenchTable
{
    BenchTable()
    {
        drive.SetCommandList(&list);
        for (std::uint16_t n = 1; n <= ROWS; ++n) {
            inputs[n - 1] = new BenchBitKeyword(ID_DIN_STATE, "DIN#.STATE", n, ATT_GROUPED);
            outputs[n - 1] = new BenchBitKeyword(ID_DIO_STATE, "", n, 0);
            list.RegisterCommand(inputs[n - 1]);
            list.RegisterCommand(outputs[n - 1]);
        }
        static constexpr std::uint16_t TYPES[] = {Tessaform::CBlock::TYPE_ACT_SOURCE,
                                                  Tessaform::CBlock::TYPE_ACT_CONDITION,
                                                  Tessaform::CBlock::TYPE_ACT_TASK};
        for (std::size_t k = 0; k < 3U * ROWS; ++k) {
            model->m_block_objects[k] = std::make_unique<Tessaform::CBlock>(
                TYPES[k % 3], areas[k].data(), Tessaform::PARAMETER_AREA_BYTES, &cells[k]);
        }
        // The wiring the model loader does: the condition reads the source's
        // cell, the task both cells.
        for (std::size_t row = 0; row < ROWS; ++row) {
            Tessaform::CBlock& condition = *model->m_block_objects[3 * row + 1];
            Tessaform::CBlock& task = *model->m_block_objects[3 * row + 2];
            condition.GetParameterRecord<Tessaform::SActConditionParameters>()->input = &cells[3 * row];
            task.GetParameterRecord<Tessaform::SActTaskParameters>()->input0 = &cells[3 * row];
            task.GetParameterRecord<Tessaform::SActTaskParameters>()->input1 = &cells[3 * row + 1];
        }
        model->m_built_block_count = 3 * ROWS;
        model->m_loaded = 1;
        table.LinkModel(model);
        for (std::uint8_t n = 1; n <= ROWS; ++n) {
            CAction& row = *table.GetAction(n);
            bool ok = row.SetSourceType(SOURCE_DIGITAL_INPUT) == 0 && row.GetSourceManager().SetSourceId(n) == 0 &&
                      row.GetTaskManager().ReplaceTask(TASK_SET_DIO) == 0 &&
                      row.GetTaskManager().SetTaskId(n) == 0 &&
                      row.GetConditionManager().SetConditionType(CONDITION_RISING_EDGE) == 0 && row.SetActive(1) == 0;
            configured = configured && ok;
        }
    }
    // Every input to the level.
    void SetInputs(std::uint64_t level)
    {
        for (BenchBitKeyword* input : inputs) {
            input->value = level;
        }
    }

    CCommandList list;
    CTessaformDrive drive;
    BenchAxes axes;
    BenchResources resources{References(axes)};
    CActionTable table{resources, 0};
    std::shared_ptr<Tessaform::CModel> model = std::make_shared<Tessaform::CModel>(0, &drive);
    struct alignas(8) Area : std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES>
    {
    };
    std::array<Area, 3U * ROWS> areas{};
    std::array<double, 3U * ROWS> cells{};
    std::array<BenchBitKeyword*, ROWS> inputs{};
    std::array<BenchBitKeyword*, ROWS> outputs{};
    bool configured = true;
};

void BM_ActionTableExecute(benchmark::State& state)
{
    BenchTable bench;
    if (!bench.configured) {
        state.SkipWithError("the rows could not be configured and activated");
        return;
    }
    std::uint64_t level = 0;
    const std::uint64_t allocations_before = g_allocations.load(std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        level ^= 1U;
        bench.SetInputs(level);
        bench.table.Execute();
        benchmark::ClobberMemory();
    }
    Record(g_table_ns, start, state);
    const std::uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - allocations_before;
    g_table_allocations = std::max(g_table_allocations, static_cast<double>(allocations));
    state.counters["allocations"] = static_cast<double>(allocations);
    // 0.5: each row's task fires on every second run.
    state.counters["row1_writes_per_execute"] =
        static_cast<double>(bench.outputs[0]->writes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ActionTableExecute)->Iterations(RUNS)->Repetitions(REPETITIONS);

// The same rows written by hand: read each input through its keyword, keep
// the rising-edge memory, write the DIO keyword on an edge, keep a count.
void BM_HandWrittenRows(benchmark::State& state)
{
    BenchTable bench;
    struct SRow
    {
        CCommand* input;
        CCommand* output;
        double value;
        std::uint8_t memory;
        std::uint32_t count;
        EStatus status;
    };
    std::array<SRow, ROWS> rows{};
    for (std::size_t n = 0; n < ROWS; ++n) {
        rows[n] = SRow{bench.inputs[n], bench.outputs[n], 0.0, 1, 0, 0};
    }
    std::uint64_t level = 0;
    std::uint32_t running = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        level ^= 1U;
        bench.SetInputs(level);
        running = 0;
        for (std::size_t n = 0; n < ROWS; ++n) {
            SRow& row = rows[n];
            std::uint64_t raw = 0;
            (void)row.input->ReadDirect(raw);
            row.value = static_cast<double>(static_cast<std::int64_t>(raw));
            const bool high = row.value != 0.0;
            const bool edge = high && row.memory == 0;
            row.memory = high ? 1 : 0;
            if (edge) {
                ++row.count;
                const std::uint64_t one = 1;
                row.status = row.output->WriteDirect(0, &one);
                running |= 1U << n;
            }
        }
        benchmark::DoNotOptimize(running);
        benchmark::ClobberMemory();
    }
    Record(g_inline_ns, start, state);
}
BENCHMARK(BM_HandWrittenRows)->Iterations(RUNS)->Repetitions(REPETITIONS);

// The floor of the table's shape: the same rows as three small handler
// objects each (read, edge, write) run through one virtual call apiece from
// a flat list, with the values passed through cells. No row, holder or
// block in between: what remains is the cost of a virtual run per block.
class FloorHandler
{
public:
    FloorHandler() = default;
    FloorHandler(const FloorHandler&) = delete;
    FloorHandler& operator=(const FloorHandler&) = delete;
    virtual ~FloorHandler() = default;
    virtual void Execute() = 0;
};

class FloorSource : public FloorHandler
{
public:
    FloorSource(CCommand* input, double* output) : m_input(input), m_output(output) {}
    void Execute() override
    {
        std::uint64_t raw = 0;
        (void)m_input->ReadDirect(raw);
        *m_output = static_cast<double>(static_cast<std::int64_t>(raw));
    }

private:
    CCommand* m_input;
    double* m_output;
};

class FloorRisingEdge : public FloorHandler
{
public:
    FloorRisingEdge(const double* input, double* output) : m_input(input), m_output(output) {}
    void Execute() override
    {
        const bool high = *m_input != 0.0;
        *m_output = high && m_memory == 0 ? 1.0 : 0.0;
        m_memory = high ? 1 : 0;
    }

private:
    const double* m_input;
    double* m_output;
    std::uint8_t m_memory = 1;
};

class FloorSetTask : public FloorHandler
{
public:
    FloorSetTask(const double* condition, CCommand* output) : m_condition(condition), m_output(output) {}
    void Execute() override
    {
        if (*m_condition == 0.0) {
            m_running = 0;
            return;
        }
        ++m_count;
        m_running = 1;
        const std::uint64_t one = 1;
        m_status = m_output->WriteDirect(0, &one);
    }
    bool IsRunning() const { return m_running != 0; }

private:
    const double* m_condition;
    CCommand* m_output;
    std::uint32_t m_count = 0;
    std::uint8_t m_running = 0;
    EStatus m_status = 0;
};

double g_floor_ns = 0.0;

void BM_VirtualHandlerRows(benchmark::State& state)
{
    BenchTable bench;
    std::array<double, 2U * ROWS> cells{};
    std::vector<std::unique_ptr<FloorHandler>> handlers;
    std::array<FloorSetTask*, ROWS> tasks{};
    for (std::size_t n = 0; n < ROWS; ++n) {
        handlers.push_back(std::make_unique<FloorSource>(bench.inputs[n], &cells[2 * n]));
        handlers.push_back(std::make_unique<FloorRisingEdge>(&cells[2 * n], &cells[2 * n + 1]));
        auto task = std::make_unique<FloorSetTask>(&cells[2 * n + 1], bench.outputs[n]);
        tasks[n] = task.get();
        handlers.push_back(std::move(task));
    }
    std::uint64_t level = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        level ^= 1U;
        bench.SetInputs(level);
        for (const auto& handler : handlers) {
            handler->Execute();
        }
        std::uint32_t running = 0;
        for (std::size_t n = 0; n < ROWS; ++n) {
            running |= tasks[n]->IsRunning() ? 1U << n : 0U;
        }
        benchmark::DoNotOptimize(running);
        benchmark::ClobberMemory();
    }
    Record(g_floor_ns, start, state);
}
BENCHMARK(BM_VirtualHandlerRows)->Iterations(RUNS)->Repetitions(REPETITIONS);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_table_ns);
    }
    state.counters["table_over_hand_written"] = g_inline_ns > 0.0 ? g_table_ns / g_inline_ns : 0.0;
    state.counters["virtual_handlers_over_hand_written"] = g_inline_ns > 0.0 ? g_floor_ns / g_inline_ns : 0.0;
    state.counters["table_ns_per_execute"] = g_table_ns;
    state.counters["hand_written_ns_per_run"] = g_inline_ns;
    state.counters["allocations_during_execute"] = g_table_allocations;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "virtual_handlers_over_hand_written"}, {"BM_Ratio", "table_over_hand_written"})
