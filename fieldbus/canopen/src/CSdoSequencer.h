// The state machine that completes, in the SDO background task, the SDO
// accesses to the protocol core's own objects (0x1001 to 0x1200): a handler
// per object and sub-index drives a keyword request whose status it takes,
// and reports what the task must do afterwards as its results.
#pragma once

#include <array>
#include <cstdint>

#include "CCommandRequest.h"

class CCommandList;
namespace CanOpen {
class CObject;
}

// An SDO transfer between the protocol core and the SDO background task.
struct SSdoTransfer
{
    static constexpr std::uint32_t IDLE = 24;

    // IDLE, or for an object of the core's own table its number plus the
    // sub-index (the SDO sequencer's handler).
    std::uint32_t target_position = IDLE;
    // 0 upload (read), 1 download (write).
    std::uint32_t direction = 0;
    std::uint32_t spare = 0;
    std::uint32_t length = 0;
    // The core's value storage of (index, sub-index).
    std::uint8_t* data = nullptr;
    std::uint32_t value = 0;
    std::uint32_t core_object = 0;
    // 1 for a read of CANOPEN.SDOVALUE: no SDO response is due.
    std::uint8_t local = 0;
    std::uint16_t index = 0;
    std::uint8_t sub_index = 0;
    CanOpen::CObject* object = nullptr;
};

class CSdoSequencer
{
public:
    // Handler table positions.
    static constexpr std::uint32_t HANDLER_COUNT = 25;
    // The request id that returns a handler to state 0.
    static constexpr std::uint16_t STATE_RESTART = 1266;
    // The keyword executed for every step.
    static constexpr std::uint16_t STEP_KEYWORD_ID = 1;
    // Result kinds.
    static constexpr std::uint32_t RESULT_GUARD_TIME = 1;
    static constexpr std::uint32_t RESULT_HEARTBEAT_ON = 2;
    static constexpr std::uint32_t RESULT_HEARTBEAT_OFF = 3;

    using Handler = std::int32_t (*)(CSdoSequencer& sequencer, CCommandRequest& request, std::uint32_t argument,
                                     const std::uint8_t* data, std::uint32_t length);
    struct SHandlerEntry
    {
        std::int32_t index;
        Handler handler;
    };

    CSdoSequencer();
    CSdoSequencer(const CSdoSequencer&) = delete;
    CSdoSequencer& operator=(const CSdoSequencer&) = delete;

    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

    // Queues a record (the queue holds one; a newer record replaces it).
    void Queue(const SSdoTransfer& record);
    std::uint8_t GetPendingCount() const { return m_pending; }
    // One process step (runs in the SDO background task): the handler's
    // result, or -1 when the queued record's handler had nothing to do.
    std::int32_t Process();

    // Kind, parameter, spare.
    std::array<std::uint32_t, 3> m_results{};

private:
    static const SHandlerEntry* HandlerTable();
    std::int32_t CallHandler(CCommandRequest& request, std::uint32_t argument);

    CCommandList* m_command_handler = nullptr;
    SSdoTransfer m_current{};
    SSdoTransfer m_queued{};
    std::uint8_t m_pending = 0;
    const SHandlerEntry* m_handlers;
};
