#include "CPowerSupplyProfile.h"

#include "AssertException.h"

namespace CanOpen {

namespace {
constexpr std::int32_t kPowerSupplyProfile_LineNoDigitalIo = 30;
}  // namespace

CPowerSupplyProfile::CPowerSupplyProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io)
{
    if (digital_io != nullptr) {
        m_common.emplace(system_info, *digital_io);
    }
}

void CPowerSupplyProfile::CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext /*context*/)
{
    VRX_ASSERT_AT(m_common.has_value(), SOURCE_PATH, kPowerSupplyProfile_LineNoDigitalIo);
    m_common->CreateObjects(dictionary, list);
}

}  // namespace CanOpen
