#include "Tessaform/CBlock.h"

#include "AssertException.h"
#include "TfLoader.h"
#include "TfModelRecord.h"

namespace Tessaform {

CBlock::CBlock(const TfExecEntry* entry) : m_entry(entry)
{
    m_completion.user = this;
    m_completion.first = &CBlock::OnJobDone;
    if (entry == nullptr) {
        return;
    }
    m_type = static_cast<std::uint16_t>(entry->type);
    if (entry->parameters != 0) {
        m_parameters = TfLoader::ModelMemory(entry->parameters);
        m_parameter_bytes = entry->parameterBytes;
    }
    if (entry->outputs != 0) {
        m_output = reinterpret_cast<double*>(TfLoader::ModelMemory(entry->outputs));
    }
}

CBlock::CBlock(std::uint16_t type, void* parameters, std::size_t parameter_bytes, double* output)
    : m_type(type), m_parameters(parameters), m_parameter_bytes(parameter_bytes), m_output(output)
{
    m_completion.user = this;
    m_completion.first = &CBlock::OnJobDone;
}

CBlock::~CBlock() = default;

EStatus CBlock::Stop()
{
    if (m_handler != nullptr) {
        m_handler->Stop();
        m_handler->ClearReport();
    }
    m_status = 0;
    return 0;
}

void CBlock::ReportStatus(CBlock* block, const EStatus* status, const CCommandJob* job)
{
    VRX_ASSERT_AT(block != nullptr, SOURCE_PATH, 117);
    VRX_ASSERT_AT(status != nullptr, SOURCE_PATH, 118);
    block->m_status = *status;
    if (CBlockHandler* handler = block->m_handler.get()) {
        if (job != nullptr) {
            handler->SetReport(*status, job->id, job->instance);
        } else {
            handler->SetReport(*status, CBlockHandler::NO_COMMAND_ID, CBlockHandler::NO_INSTANCE);
        }
    }
}

void CBlock::OnJobDone(void* user, CCommandJobResult* result, std::uintptr_t /*value_a*/, std::uintptr_t context)
{
    CCommandJob job;
    job.id = static_cast<std::uint16_t>(context >> 16);
    job.instance = static_cast<std::uint16_t>(context & 0xFFFF);
    ReportStatus(static_cast<CBlock*>(user), result != nullptr ? &result->status : nullptr, &job);
}

}  // namespace Tessaform
