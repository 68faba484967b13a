#include "FeedbackResetNotifier.h"

#include <algorithm>

#include "Log.h"

namespace {
constexpr const char* FEEDBACK_RESET_NOTIFIER_LOG_PATH = "base/src/FeedbackResetNotifier";
constexpr const char* LOG_INVALID_SOURCE = "Invalid source: %d";
}  // namespace

void FeedbackResetNotifier::Attach(SRegistration* registration)
{
    if (registration == nullptr || m_entries.size() >= CAPACITY ||
        std::find(m_entries.begin(), m_entries.end(), registration) != m_entries.end()) {
        return;
    }
    m_entries.push_back(registration);
}

void FeedbackResetNotifier::Detach(SRegistration* registration)
{
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), registration), m_entries.end());
}

void FeedbackResetNotifier::Notify() const
{
    for (const SRegistration* entry : m_entries) {
        if (entry->functions == nullptr) {
            continue;
        }
        switch (entry->kind) {
        case SOURCE_CURRENT_LOOP: entry->functions->OnCurrentLoopFeedbackReset(); break;
        case SOURCE_VELOCITY_LOOP: entry->functions->OnVelocityLoopFeedbackReset(); break;
        case SOURCE_POSITION_LOOP: entry->functions->OnPositionLoopFeedbackReset(); break;
        case SOURCE_GEARING: entry->functions->OnGearFeedbackReset(); break;
        default:
            VRX_LOG(FEEDBACK_RESET_NOTIFIER_LOG_PATH, Log::Thread, Log::Error, LOG_INVALID_SOURCE, static_cast<int>(entry->kind));
            break;
        }
    }
}
