// A runnable block of a loaded model: its type code, its parameter record
// and output cell in model memory, the handler the action-table blocks carry
// and the status of the block's last work. The model owns its block objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "CCommandJob.h"
#include "EStatus.h"
#include "Tessaform/CBlockHandler.h"

struct TfExecEntry;

namespace Tessaform {

class CBlock
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Tessaform/CBlock";
    static constexpr std::uint16_t TYPE_ACT_SOURCE = 67;
    static constexpr std::uint16_t TYPE_ACT_CONDITION = 68;
    static constexpr std::uint16_t TYPE_ACT_TASK = 69;

    CBlock() = default;
    // A block bound to its execution entry in the model memory, with no
    // handler and the block's completion record.
    explicit CBlock(const TfExecEntry* entry);
    // A block over a parameter area and an output cell of the caller's.
    CBlock(std::uint16_t type, void* parameters, std::size_t parameter_bytes, double* output);
    virtual ~CBlock();
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;

    // Runs the handler; the caller makes sure there is one (a row makes its
    // handlers when it is activated). Runs in the table's cyclic operation.
    virtual void Execute() { m_handler->Execute(); }
    // Stops the handler and clears its report; the block status becomes 0.
    virtual EStatus Stop();
    // Takes the handler made for the block, replacing (and deleting) the one
    // before (see Tessaform::CreateHandler of the action-table handlers).
    void SetHandler(std::unique_ptr<CBlockHandler> handler) { m_handler = std::move(handler); }

    // The completion of a keyword job a task handler posted: the block
    // status, and the handler's report with the job's keyword id and
    // instance (0 and 1 without a job). Runs on the thread that drains the
    // command handler's queue.
    static void ReportStatus(CBlock* block, const EStatus* status, const CCommandJob* job);

    const TfExecEntry* GetExecEntry() const { return m_entry; }
    std::uint16_t GetTypeCode() const { return m_type; }
    // The parameter record as T, or null when the block's parameter area is
    // smaller than T (the model's own byte count is never trusted beyond it).
    template <typename T>
    T* GetParameterRecord() const
    {
        if (m_parameters == nullptr || m_parameter_bytes < sizeof(T) ||
            reinterpret_cast<std::uintptr_t>(m_parameters) % alignof(T) != 0) {
            return nullptr;
        }
        return static_cast<T*>(m_parameters);
    }
    double* GetOutput() const { return m_output; }
    CBlockHandler* GetHandler() const { return m_handler.get(); }
    EStatus GetStatus() const { return m_status; }
    void SetStatus(EStatus status) { m_status = status; }
    // The completion record to hand with every keyword job of the block's
    // task; the job's context carries (keyword id << 16) | instance.
    CCommandJobCompletion* GetCompletion() { return &m_completion; }
    static std::uintptr_t JobContext(std::uint16_t id, std::uint16_t instance)
    {
        return (static_cast<std::uintptr_t>(id) << 16) | instance;
    }

private:
    static void OnJobDone(void* user, CCommandJobResult* result, std::uintptr_t value_a, std::uintptr_t context);

    const TfExecEntry* m_entry = nullptr;
    std::uint16_t m_type = 0xFFFF;
    void* m_parameters = nullptr;
    std::size_t m_parameter_bytes = 0;
    double* m_output = nullptr;
    std::unique_ptr<CBlockHandler> m_handler;
    EStatus m_status = 0;
    CCommandJobCompletion m_completion{};
};

}  // namespace Tessaform
