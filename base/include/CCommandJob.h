// A keyword job of the command handler's queue: the job message, the
// completion callbacks a poster hands with it and the outcome they receive.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "EStatus.h"

class CCommand;

// The outcome of a job, handed to the completion callbacks by address: the
// status and the value a read job by id read (0 in every other case).
struct CCommandJobResult
{
    EStatus status = 0;
    std::uint64_t value = 0;
};

// What a poster wants called when its job has run. Values and context are
// pointer-sized, so that they may carry addresses (a result location).
struct CCommandJobCompletion
{
    using FirstCallback = void (*)(void* user, CCommandJobResult* result, std::uintptr_t value_a,
                                   std::uintptr_t context);
    using Callback = void (*)(void* user, CCommandJobResult* result, std::uintptr_t value_a, std::uintptr_t value_b,
                              std::uintptr_t context);

    void* user = nullptr;
    std::uintptr_t value_a = 0;
    std::uintptr_t value_b = 0;
    FirstCallback first = nullptr;
    // The second to fifth callbacks.
    std::array<Callback, 4> further{};
};

// One job message as it travels through the queue (copied in and out).
struct CCommandJob
{
    static constexpr std::uint8_t KIND_READ = 0;
    static constexpr std::uint8_t KIND_WRITE = 1;

    std::uint16_t id = 0;
    std::uint8_t kind = KIND_READ;
    std::uint64_t value = 0;
    std::uintptr_t argument = 0;  // element index or argument text address
    std::uint16_t instance = 1;
    CCommandJobCompletion* completion = nullptr;
    std::uintptr_t context = 0;      // passed unchanged to the callbacks
    std::uint16_t requester = 1;     // the requester of a write by id
    CCommand* command = nullptr;     // when set, executed instead of id and instance
    std::uint8_t delete_completion = 0;
};
static_assert(std::is_trivially_copyable_v<CCommandJob>, "jobs are copied byte-wise through the queue");
