#include "CEEO.h"

#include "AssertException.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CSmartFeedbackAdapter.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Log.h"

namespace EEO {

void CEEO::CreateChannels(CHwInterface& hw, IAxisManager& axes, IFeedbackManager& feedbacks,
                          const std::vector<CSmartFeedbackAdapter*>& adapters)
{
    CSystemInfo& info = hw.GetSystemInfo();
    const CEEOCfgGroup& items = info.GetControlFactoryParams().Eeo();
    VRX_ASSERT_AT(items.GetCount() <= info.GetControlFpgaParams().GetEeoCount(), "EEO/CEEO", 40);
    for (const SEeoConfig& item : items) {
        // The engines of the control board are channels 1 and 2; the
        // description can be edited, so another id is left out.
        if (item.Id.Get() != 1 && item.Id.Get() != 2) {
            VRX_LOG("EEO/CEEO", Log::Thread, Log::Error, "EEO%u has no engine on the control board",
                    static_cast<unsigned>(item.Id.Get()));
            continue;
        }
        m_channels[static_cast<std::uint8_t>(item.Id.Get())] = std::make_unique<CChannel>(
            item, hw.GetGeneralPurposeFake(), axes, feedbacks, info.GetControlFactoryParams().Feedback());
        ++m_count;
    }
    // The adapters' engines are channels 3 and 4, as each adapter's connector
    // descriptor names them.
    constexpr std::size_t ADAPTER_CHANNELS = 2;
    for (std::size_t index = 0; index < adapters.size() && index < ADAPTER_CHANNELS; ++index) {
        const SEeoConfig& item = adapters[index]->GetEeoItem();
        const auto id = static_cast<std::uint8_t>(item.Id.Get());
        m_channels[id] = std::make_unique<CChannel>(item, hw.GetGeneralPurposeFake(), axes, feedbacks,
                                                    info.GetControlFactoryParams().Feedback(), adapters[index]);
        ++m_count;
    }
}

void CEEO::OnFeedbackChange(std::uint64_t mask)
{
    if ((mask & CFeedbackUserParameters::CHANGE_SELECTION) == 0) {
        return;
    }
    for (const auto& [id, channel] : m_channels) {
        channel->Reconfigure();
    }
}

bool CEEO::IsAxisFaulted(std::uint16_t axis_id) const
{
    for (const auto& [id, channel] : m_channels) {
        if ((channel->GetFaultAxisMask() & (1U << (axis_id - 1U))) != 0 &&
            channel->GetStatus() == CChannel::Faulted) {
            return true;
        }
    }
    return false;
}

}  // namespace EEO
