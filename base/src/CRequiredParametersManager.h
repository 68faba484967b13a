// The record of the parameters of one axis that still need setting up:
// unconfigured, pending and supported masks. The axis sets the supported
// mask from its motor-control strategy; writing a required motor parameter
// clears its pending bit.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCharBuf;
class CCommandList;

class CRequiredParametersManager
{
public:
    static constexpr std::uint32_t UNCONFIGURED_DEFAULT = 0xCB;
    static constexpr std::uint32_t PENDING_DEFAULT = 0x7FFFF;
    static constexpr std::uint32_t SUPPORTED_DEFAULT = 0xCB;

    void SetCommandList(CCommandList* list) { m_list = list; }
    void ResetMasks()
    {
        m_unconfigured = UNCONFIGURED_DEFAULT;
        m_pending = PENDING_DEFAULT;
        m_supported = SUPPORTED_DEFAULT;
    }
    std::uint32_t GetUnconfigured() const { return m_unconfigured; }
    std::uint32_t GetPending() const { return m_pending; }
    std::uint32_t GetSupported() const { return m_supported; }
    // A new set of supported parameters; the unconfigured ones are the
    // supported ones still pending.
    void SetSupported(std::uint32_t supported)
    {
        m_supported = supported;
        m_unconfigured = m_pending & supported;
    }
    // A parameter was set up: its pending bit is cleared and the
    // unconfigured ones follow.
    void ClearPending(std::uint32_t bits)
    {
        m_pending &= ~bits;
        m_unconfigured = m_supported & m_pending;
    }
    // "No parameters required" without supported bits; else per supported
    // required keyword of the axis its name and whether it is configured.
    EStatus PrintRequiredList(CCharBuf& out, std::uint16_t axis) const;

private:
    CCommandList* m_list = nullptr;
    std::uint32_t m_unconfigured = UNCONFIGURED_DEFAULT;
    std::uint32_t m_pending = PENDING_DEFAULT;
    std::uint32_t m_supported = SUPPORTED_DEFAULT;
};
