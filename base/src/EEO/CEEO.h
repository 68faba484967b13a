// The owner of the drive's emulated-encoder channels: builds one channel per
// encoder output of the control board's description and reconfigures them
// when a feedback asks for it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "CChannel.h"

class CHwInterface;
class CSmartFeedbackAdapter;
class IAxisManager;
class IFeedbackManager;

namespace EEO {

class CEEO
{
public:
    CEEO() = default;
    virtual ~CEEO() = default;
    CEEO(const CEEO&) = delete;
    CEEO& operator=(const CEEO&) = delete;

    // One channel per encoder output of the control board, then one per
    // smart feedback adapter (channels 3 and 4). Runs on main at start-up.
    void CreateChannels(CHwInterface& hw, IAxisManager& axes, IFeedbackManager& feedbacks,
                        const std::vector<CSmartFeedbackAdapter*>& adapters = {});
    // With the selection-change bit of the mask every channel reconfigures; runs on the thread
    // that changes the feedback.
    void OnFeedbackChange(std::uint64_t mask);

    std::uint8_t GetCount() const { return m_count; }
    const std::map<std::uint8_t, std::unique_ptr<CChannel>>& GetChannels() const { return m_channels; }
    CChannel* GetChannel(std::uint8_t id) const
    {
        const auto it = m_channels.find(id);
        return it == m_channels.end() ? nullptr : it->second.get();
    }
    // True when a channel that takes the axis's fault is faulted.
    bool IsAxisFaulted(std::uint16_t axis_id) const;

private:
    std::map<std::uint8_t, std::unique_ptr<CChannel>> m_channels;
    std::uint8_t m_count = 0;
};

}  // namespace EEO
