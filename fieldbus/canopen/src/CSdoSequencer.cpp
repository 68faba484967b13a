#include "CSdoSequencer.h"

#include <cstring>

#include "CCommand.h"
#include "CCommandList.h"
#include "CmdStatus.h"

namespace {

// Each handler keeps its state in the request id: 0 start, 1 the keyword
// was asked, STATE_RESTART back to 0.
std::int32_t SdoSequencer_Step(CCommandRequest& request, std::uint32_t argument)
{
    switch (request.id) {
    case 0:
        request.operation = 1;
        request.id = 1;
        break;
    case 1: request.operation = argument == 1 ? 2 : 1; break;
    case CSdoSequencer::STATE_RESTART: request.id = 0; break;
    default: break;
    }
    return 0;
}

std::int32_t SdoSequencer_Plain(CSdoSequencer& /*sequencer*/, CCommandRequest& request, std::uint32_t argument,
                                const std::uint8_t* /*data*/, std::uint32_t /*length*/)
{
    return SdoSequencer_Step(request, argument);
}

std::int32_t SdoSequencer_GuardTime(CSdoSequencer& sequencer, CCommandRequest& request, std::uint32_t argument,
                                    const std::uint8_t* /*data*/, std::uint32_t /*length*/)
{
    if (request.id == 0 && argument != 0) {
        request.operation = 2;
        sequencer.m_results[0] = CSdoSequencer::RESULT_GUARD_TIME;
        return 0;
    }
    return SdoSequencer_Step(request, argument);
}

std::int32_t SdoSequencer_Heartbeat(CSdoSequencer& sequencer, CCommandRequest& request, std::uint32_t argument,
                                    const std::uint8_t* data, std::uint32_t length)
{
    if (request.id == 1 && argument == 1) {
        request.operation = 2;
        std::uint32_t value = 0;
        if (data != nullptr) {
            std::memcpy(&value, data, length < sizeof(value) ? length : sizeof(value));
        }
        sequencer.m_results[0] =
            value == 0 ? CSdoSequencer::RESULT_HEARTBEAT_OFF : CSdoSequencer::RESULT_HEARTBEAT_ON;
        return 0;
    }
    return SdoSequencer_Step(request, argument);
}

// Positions: 0 0x1001, 1-11 0x1003:00-0A, 12 0x1005, 13 0x1006, 14 0x100C,
// 15 0x100D, 16 0x1012, 17 0x1014, 18-19 0x1016:00-01, 20 0x1017, 21-23
// 0x1200:00-02, 24 idle; an end entry with index -1.
CSdoSequencer::SHandlerEntry s_sdoSequencerTable[CSdoSequencer::HANDLER_COUNT + 1];

void SdoSequencer_BuildTable()
{
    for (std::uint32_t i = 0; i < CSdoSequencer::HANDLER_COUNT; ++i) {
        CSdoSequencer::Handler handler = SdoSequencer_Plain;
        if (i == 14) {
            handler = SdoSequencer_GuardTime;
        } else if (i == 20) {
            handler = SdoSequencer_Heartbeat;
        }
        // 13 and 18 take the variant handler, which behaves as the plain one.
        s_sdoSequencerTable[i] = {static_cast<std::int32_t>(i), handler};
    }
    s_sdoSequencerTable[CSdoSequencer::HANDLER_COUNT] = {-1, nullptr};
}

}  // namespace

CSdoSequencer::CSdoSequencer()
    : m_handlers(HandlerTable())
{
}

const CSdoSequencer::SHandlerEntry* CSdoSequencer::HandlerTable()
{
    static const bool built = [] {
        SdoSequencer_BuildTable();
        return true;
    }();
    static_cast<void>(built);
    return s_sdoSequencerTable;
}

void CSdoSequencer::Queue(const SSdoTransfer& record)
{
    m_queued = record;
    if (m_pending == 0) {
        ++m_pending;
    }
}

std::int32_t CSdoSequencer::CallHandler(CCommandRequest& request, std::uint32_t argument)
{
    const std::uint32_t position =
        m_current.target_position < HANDLER_COUNT ? m_current.target_position : SSdoTransfer::IDLE;
    return m_handlers[position].handler(*this, request, argument, m_current.data, m_current.length);
}

std::int32_t CSdoSequencer::Process()
{
    CCommandRequest request;
    request.id = 0;
    request.operation = 0;
    request.value = 0;
    // The instance index of the step.
    request.argument = 2;
    if (m_pending != 0) {
        m_current = m_queued;
        --m_pending;
        const std::int32_t result = CallHandler(request, 0);
        if (result == 0 && request.id == 0) {
            return -1;
        }
    }
    if (request.id == 0) {
        request.id = STEP_KEYWORD_ID;
    }
    // The first registered instance of the step keyword; without one the
    // step counts as failed.
    EStatus status = CmdStatus::UnknownFault;
    if (m_command_handler != nullptr) {
        for (CCommand* keyword : m_command_handler->InstancesOf(request.id)) {
            if (keyword != nullptr) {
                status = keyword->Execute(request);
                break;
            }
        }
    }
    const std::int32_t result = CallHandler(request, status);
    m_current = SSdoTransfer{};
    return result;
}
