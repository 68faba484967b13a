// The per-axis graph of the safe motion monitor's safe functions. No
// operation of this drive configures a graph: it prints "No configuration",
// evaluates nothing and its status is 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CCharBuf.h"
#include "EStatus.h"

class CCommandList;

namespace Safety {

class CFunctionGraph
{
public:
    CFunctionGraph() = default;
    CFunctionGraph(CCommandList* list, std::uint16_t axis, bool full_option, std::uint8_t generation)
        : m_list(list), m_axis(axis), m_full_option(full_option), m_generation(generation)
    {
    }

    // The body of AXIS#.SAFE.FUNCTIONGRAPH; runs on service_thread.
    EStatus Print(CCharBuf& output)
    {
        output << "No configuration";
        return STATUS_SUCCESS;
    }
    // Low byte and high byte: the request flags of the safe directions.
    std::uint16_t GetStatus() const { return 0; }
    std::uint16_t GetAxis() const { return m_axis; }
    bool IsFullOption() const { return m_full_option; }
    std::uint8_t GetGeneration() const { return m_generation; }

private:
    CCommandList* m_list = nullptr;
    std::uint16_t m_axis = 0;
    bool m_full_option = false;
    std::uint8_t m_generation = 0;
};

}  // namespace Safety
