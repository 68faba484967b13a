#include "CFeedbackManager.h"

#include "CFieldbus.h"
#include "CGantryControl.h"
#include "CmdStatus.h"
#include "CNullPositionFeedback.h"
#include "Capture/CCapture.h"
#include "Compare/CCompare.h"
#include "IAxis.h"
#include "IPositionFeedback.h"
#include "Log.h"

namespace {
constexpr const char* FEEDBACK_MANAGER_LOG_PATH = "drive/src/CFeedbackManager";
constexpr const char* MSG_AXIS_DUPLICATE = "Cannot register axis %d because an axis with the same id is already registered";
constexpr const char* MSG_FEEDBACK_DUPLICATE =
    "Cannot register feedback %d because a feedback with the same id is already registered";
constexpr const char* MSG_NULL_FEEDBACK = "Adding null position feedback %d";

void LogRefusal(FeedbackManagerContainer::ESource source, int reason, std::uint16_t feedback_id,
                std::uint16_t axis_id)
{
    // reason 0: axis missing, 1: channel missing, 2: axis enabled.
    static constexpr const char* TEXTS[4][3] = {
        {"Unable to connect feedback %d to axis IL source %d. Axis cannot be found.",
         "Unable to connect feedback %d to axis IL source %d. Feedback cannot be found.",
         "Cannot connect feedback %d to axis IL source %d because axis is enabled."},
        {"Unable to connect feedback %d to axis PL source %d. Axis cannot be found.",
         "Unable to connect feedback %d to axis PL source %d. Feedback cannot be found.",
         "Cannot connect feedback %d to axis PL source %d because axis is enabled."},
        {"Unable to connect feedback %d to axis VL source %d. Axis cannot be found.",
         "Unable to connect feedback %d to axis VL source %d. Feedback cannot be found.",
         "Cannot connect feedback %d to axis VL source %d because axis is enabled."},
        {"Unable to connect feedback %d to axis GEAR source %d. Axis cannot be found.",
         "Unable to connect feedback %d to axis GEAR source %d. Feedback cannot be found.",
         "Cannot connect feedback %d to axis GEAR source %d because axis is enabled."},
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    VRX_LOG(FEEDBACK_MANAGER_LOG_PATH, Log::Thread, Log::Error, TEXTS[static_cast<int>(source)][reason], feedback_id, axis_id);
#pragma GCC diagnostic pop
}
}  // namespace

CFeedbackManager::CFeedbackManager() = default;

CFeedbackManager::~CFeedbackManager() = default;

void CFeedbackManager::RegisterAxis(IAxis& axis)
{
    const std::uint16_t id = axis.GetAxisId();
    if (FindAxis(id) != nullptr) {
        VRX_LOG_AT(73, FEEDBACK_MANAGER_LOG_PATH, Log::Thread, Log::Error, MSG_AXIS_DUPLICATE, id);
        return;
    }
    (void)m_sources.AddAxis(id);
    if (m_axis_count < CAPACITY) {
        m_axes[m_axis_count++] = &axis;
    }
}

void CFeedbackManager::OnParameterLoad(std::uint8_t stage)
{
    for (std::size_t index = 0; index < m_feedback_count; ++index) {
        m_feedbacks[index]->OnParameterLoad(stage);
    }
}

void CFeedbackManager::OnParameterLoadEnded()
{
    for (std::size_t index = 0; index < m_feedback_count; ++index) {
        m_feedbacks[index]->OnParameterLoadEnded();
    }
}

void CFeedbackManager::RegisterFeedback(IPositionFeedback& feedback)
{
    const std::uint16_t id = feedback.GetNumber();
    if (FindFeedback(id) != nullptr) {
        VRX_LOG(FEEDBACK_MANAGER_LOG_PATH, Log::Thread, Log::Error, MSG_FEEDBACK_DUPLICATE, id);
        return;
    }
    if (m_feedback_count < CAPACITY) {
        m_feedbacks[m_feedback_count++] = &feedback;
    }
}

IPositionFeedback* CFeedbackManager::FindFeedback(std::uint16_t id) const
{
    for (std::size_t i = 0; i < m_feedback_count; ++i) {
        if (m_feedbacks[i]->GetNumber() == id) {
            return m_feedbacks[i];
        }
    }
    return nullptr;
}

IAxis* CFeedbackManager::FindAxis(std::uint16_t id) const
{
    for (std::size_t i = 0; i < m_axis_count; ++i) {
        if (m_axes[i]->GetAxisId() == id) {
            return m_axes[i];
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> CFeedbackManager::GetFeedbackIds(bool with_none) const
{
    std::vector<std::uint8_t> ids;
    if (with_none) {
        ids.push_back(0);
    }
    for (std::size_t i = 0; i < m_feedback_count; ++i) {
        ids.push_back(m_feedbacks[i]->GetNumber());
    }
    return ids;
}

std::optional<std::uint16_t> CFeedbackManager::GetILSource(std::uint16_t axis_id) const
{
    return m_sources.GetSource(axis_id, ESource::Il);
}

std::optional<std::uint16_t> CFeedbackManager::GetPLSource(std::uint16_t axis_id) const
{
    return m_sources.GetSource(axis_id, ESource::Pl);
}

std::optional<std::uint16_t> CFeedbackManager::GetVLSource(std::uint16_t axis_id) const
{
    return m_sources.GetSource(axis_id, ESource::Vl);
}

std::optional<std::uint16_t> CFeedbackManager::GetGearSource(std::uint16_t axis_id) const
{
    return m_sources.GetSource(axis_id, ESource::Gear);
}

bool CFeedbackManager::IsFeedbackUsedAsSource(std::uint16_t id) const
{
    for (std::size_t i = 0; i < m_axis_count; ++i) {
        const FeedbackManagerContainer::SEntry* entry = m_sources.Find(m_axes[i]->GetAxisId());
        if (entry != nullptr && entry->Holds(id)) {
            return true;
        }
    }
    return false;
}

bool CFeedbackManager::IsFeedbackUsedByEnabledAxis(std::uint16_t id) const
{
    for (std::size_t i = 0; i < m_axis_count; ++i) {
        const FeedbackManagerContainer::SEntry* entry = m_sources.Find(m_axes[i]->GetAxisId());
        if (m_axes[i]->IsEnabled() && entry != nullptr && entry->Holds(id)) {
            return true;
        }
    }
    return false;
}

EStatus CFeedbackManager::Connect(ESource source, std::uint16_t feedback_id, std::uint16_t axis_id)
{
    IAxis* axis = FindAxis(axis_id);
    if (axis == nullptr) {
        LogRefusal(source, 0, feedback_id, axis_id);
        return CmdStatus::UnknownFault;
    }
    IPositionFeedback* feedback = FindFeedback(feedback_id);
    if (feedback == nullptr) {
        LogRefusal(source, 1, feedback_id, axis_id);
        return CmdStatus::UnknownFault;
    }
    if (axis->IsEnabled()) {
        LogRefusal(source, 2, feedback_id, axis_id);
        return CmdStatus::AxisEnabled;
    }
    // A channel that moves while the gantry pair runs needs a new homing.
    if (source != ESource::Gear && IsFeedbackUsedAsSource(feedback_id) && m_gantry != nullptr) {
        m_gantry->RequireHomingAgain();
    }
    const std::optional<std::uint16_t> previous = m_sources.GetSource(axis_id, source);
    (void)m_sources.SetSource(axis_id, source, feedback_id);

    EStatus status = STATUS_SUCCESS;
    switch (source) {
    case ESource::Il: status = axis->SetIlFeedback(feedback); break;
    case ESource::Vl: axis->SetVlFeedback(feedback); break;
    case ESource::Gear: axis->SetGearFeedback(feedback); break;
    case ESource::Pl:
        axis->SetPlFeedback(feedback);
        if (m_capture != nullptr) {
            m_capture->OnPositionLoopFeedback(feedback_id, axis_id);
        }
        if (m_fieldbus != nullptr && feedback_id >= 1 && feedback_id - 1U < m_feedback_count) {
            m_fieldbus->OnPositionLoopFeedbackChanged(CId(axis_id), CId(feedback_id),
                                                      &m_feedbacks[feedback_id - 1U]->GetUserParameters());
        }
        if (m_compare != nullptr) {
            m_compare->RefreshSources(axis_id);
        }
        break;
    }
    if (status != STATUS_SUCCESS) {
        // The table keeps naming the source the axis still uses.
        m_sources.RestoreSource(axis_id, source, previous);
    }
    return status;
}

EStatus CFeedbackManager::ConnectILFeedback(std::uint16_t feedback_id, std::uint16_t axis_id)
{
    return Connect(ESource::Il, feedback_id, axis_id);
}

EStatus CFeedbackManager::ConnectPLFeedback(std::uint16_t feedback_id, std::uint16_t axis_id)
{
    return Connect(ESource::Pl, feedback_id, axis_id);
}

EStatus CFeedbackManager::ConnectVLFeedback(std::uint16_t feedback_id, std::uint16_t axis_id)
{
    return Connect(ESource::Vl, feedback_id, axis_id);
}

EStatus CFeedbackManager::ConnectGearFeedback(std::uint16_t feedback_id, std::uint16_t axis_id)
{
    return Connect(ESource::Gear, feedback_id, axis_id);
}

EStatus CFeedbackManager::ClearGearFeedback(std::uint16_t axis_id)
{
    (void)m_sources.ClearGearSource(axis_id);
    IAxis* axis = FindAxis(axis_id);
    if (axis == nullptr) {
        VRX_LOG(FEEDBACK_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to clear gear source on axis %d, Axis cannot be found",
                axis_id);
        return CmdStatus::UnknownFault;
    }
    axis->SetGearFeedback(nullptr);
    return STATUS_SUCCESS;
}

void CFeedbackManager::ConnectDefaultFeedbacks(std::uint16_t axis_count)
{
    for (std::uint16_t id = 1; id <= axis_count; ++id) {
        if (FindFeedback(id) != nullptr) {
            continue;
        }
        auto null_feedback = std::make_unique<CNullPositionFeedback>(id);
        RegisterFeedback(*null_feedback);
        m_null_feedbacks.push_back(std::move(null_feedback));
        VRX_LOG(FEEDBACK_MANAGER_LOG_PATH, Log::Thread, Log::Info, MSG_NULL_FEEDBACK, id);
    }
    for (std::uint16_t id = 1; id <= 2 && id <= axis_count; ++id) {
        if (FindFeedback(id) == nullptr) {
            continue;
        }
        (void)ConnectILFeedback(id, id);
        (void)ConnectPLFeedback(id, id);
        (void)ConnectVLFeedback(id, id);
        (void)ConnectGearFeedback(id, id);
    }
}

void CFeedbackManager::UpdateFeedbackUsage()
{
    for (std::size_t i = 0; i < m_feedback_count; ++i) {
        IPositionFeedback* feedback = m_feedbacks[i];
        if (feedback->GetFaultBits() != 0) {
            (void)feedback->ClearFeedbackFaults(IsFeedbackUsedAsSource(feedback->GetNumber()));
        }
    }
}

void CFeedbackManager::Reset()
{
    m_null_feedbacks.clear();
    m_feedback_count = 0;
    m_axis_count = 0;
    m_sources.Clear();
}
