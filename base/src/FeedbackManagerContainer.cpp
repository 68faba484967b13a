#include "FeedbackManagerContainer.h"

#include "Log.h"

namespace {
constexpr const char* FEEDBACK_MANAGER_CONTAINER_LOG_PATH = "base/src/FeedbackManagerContainer";
constexpr const char* MSG_ALREADY_ADDED = "Axis %d has already been added";
constexpr const char* MSG_CLEAR_GEAR = "Cannot clear the feedback to GEAR source. Axis not found. (axis: %d)";

void LogEntryMissing(FeedbackManagerContainer::ESource source, std::uint16_t axis_id, std::uint16_t feedback_id)
{
    switch (source) {
    case FeedbackManagerContainer::ESource::Il:
        VRX_LOG(FEEDBACK_MANAGER_CONTAINER_LOG_PATH, Log::Thread, Log::Error,
                "Cannot connect the feedback to IL source. Axis not found. (axis: %d, feedback: %d)", axis_id,
                feedback_id);
        break;
    case FeedbackManagerContainer::ESource::Pl:
        VRX_LOG(FEEDBACK_MANAGER_CONTAINER_LOG_PATH, Log::Thread, Log::Error,
                "Cannot connect the feedback to PL source. Axis not found. (axis: %d, feedback: %d)", axis_id,
                feedback_id);
        break;
    case FeedbackManagerContainer::ESource::Vl:
        VRX_LOG(FEEDBACK_MANAGER_CONTAINER_LOG_PATH, Log::Thread, Log::Error,
                "Cannot connect the feedback to VL source. Axis not found. (axis: %d, feedback: %d)", axis_id,
                feedback_id);
        break;
    case FeedbackManagerContainer::ESource::Gear:
        VRX_LOG(FEEDBACK_MANAGER_CONTAINER_LOG_PATH, Log::Thread, Log::Error,
                "Cannot connect the feedback to GEAR source. Axis not found. (axis: %d, feedback: %d)", axis_id,
                feedback_id);
        break;
    }
}
}  // namespace

std::optional<std::uint16_t>& FeedbackManagerContainer::SEntry::Get(ESource source)
{
    switch (source) {
    case ESource::Il: return il;
    case ESource::Pl: return pl;
    case ESource::Vl: return vl;
    case ESource::Gear: break;
    }
    return gear;
}

const std::optional<std::uint16_t>& FeedbackManagerContainer::SEntry::Get(ESource source) const
{
    return const_cast<SEntry*>(this)->Get(source);
}

bool FeedbackManagerContainer::AddAxis(std::uint16_t axis_id)
{
    if (FindEntry(axis_id) != nullptr) {
        VRX_LOG_AT(21, FEEDBACK_MANAGER_CONTAINER_LOG_PATH, Log::Thread, Log::Error, MSG_ALREADY_ADDED, axis_id);
        return false;
    }
    if (m_count >= CAPACITY) {
        return false;
    }
    m_entries[m_count] = SEntry{};
    m_entries[m_count].axis_id = axis_id;
    ++m_count;
    return true;
}

FeedbackManagerContainer::SEntry* FeedbackManagerContainer::FindEntry(std::uint16_t axis_id)
{
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_entries[i].axis_id == axis_id) {
            return &m_entries[i];
        }
    }
    return nullptr;
}

const FeedbackManagerContainer::SEntry* FeedbackManagerContainer::Find(std::uint16_t axis_id) const
{
    return const_cast<FeedbackManagerContainer*>(this)->FindEntry(axis_id);
}

std::optional<std::uint16_t> FeedbackManagerContainer::GetSource(std::uint16_t axis_id, ESource source) const
{
    const SEntry* entry = Find(axis_id);
    return entry != nullptr ? entry->Get(source) : std::nullopt;
}

bool FeedbackManagerContainer::SetSource(std::uint16_t axis_id, ESource source, std::uint16_t feedback_id)
{
    SEntry* entry = FindEntry(axis_id);
    if (entry == nullptr) {
        LogEntryMissing(source, axis_id, feedback_id);
        return false;
    }
    entry->Get(source) = feedback_id;
    return true;
}

void FeedbackManagerContainer::RestoreSource(std::uint16_t axis_id, ESource source,
                                             std::optional<std::uint16_t> previous)
{
    if (SEntry* entry = FindEntry(axis_id)) {
        entry->Get(source) = previous;
    }
}

bool FeedbackManagerContainer::ClearGearSource(std::uint16_t axis_id)
{
    SEntry* entry = FindEntry(axis_id);
    if (entry == nullptr) {
        VRX_LOG(FEEDBACK_MANAGER_CONTAINER_LOG_PATH, Log::Thread, Log::Error, MSG_CLEAR_GEAR, axis_id);
        return false;
    }
    entry->gear.reset();
    return true;
}
