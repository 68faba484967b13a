#include "CCommunicationProfile.h"

namespace CanOpen {

CCommunicationProfile::CCommunicationProfile(CCanOpenStack& stack, CSystemInfo& system_info,
                                             CFieldbusAsciiBuffer* ascii_buffer, SafetyContext safety_system)
    : m_stack(stack), m_hardware(system_info), m_ascii_buffer(ascii_buffer), m_safety_system(safety_system)
{
}

void CCommunicationProfile::CreateObjects(CObjectDictionary& /*dictionary*/, CCommandList& list,
                                          SafetyContext /*context*/)
{
    m_command_list = &list;
}

}  // namespace CanOpen
