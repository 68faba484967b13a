// The communication profile: the profile of the CiA 301 communication area.
// For now it keeps the references it is built with and the SYNC error
// counter limit (ECAT.MAXSYNCERROR: the missed-Rx count at which a sync
// error is flagged, 0 never), and creates no objects.
#pragma once

#include <cstdint>

#include "CProfile.h"

class CCanOpenStack;
class CFieldbusAsciiBuffer;
class CSystemInfo;

namespace CanOpen {

class CCommunicationProfile : public CProfile
{
public:
    static constexpr std::uint16_t DEFAULT_MAX_SYNC_ERROR = 9;

    CCommunicationProfile(CCanOpenStack& stack, CSystemInfo& system_info, CFieldbusAsciiBuffer* ascii_buffer,
                          SafetyContext safety_system);

    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;

    std::uint16_t GetMaxSyncError() const { return m_sync_error_counter_limit; }
    void SetMaxSyncError(std::uint16_t value) { m_sync_error_counter_limit = value; }
    CFieldbusAsciiBuffer* GetAsciiBuffer() const { return m_ascii_buffer; }

private:
    CCanOpenStack& m_stack;
    CSystemInfo& m_hardware;
    CFieldbusAsciiBuffer* m_ascii_buffer;
    SafetyContext m_safety_system;
    CCommandList* m_command_list = nullptr;
    std::uint16_t m_sync_error_counter_limit = DEFAULT_MAX_SYNC_ERROR;
};

}  // namespace CanOpen
