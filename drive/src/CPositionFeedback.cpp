#include "CPositionFeedback.h"

#include <cinttypes>

#include "CScaledFeedback.h"
#include "Feedback/CFeedback.h"
#include "Log.h"

namespace {
constexpr const char* LOG_PATH = "drive/src/CPositionFeedback";
constexpr std::int16_t FIRST_SFA_TYPE = 100;
}  // namespace

CPositionFeedback::CPositionFeedback(CId id, std::uint8_t connector, const std::vector<std::int16_t>& selectable_types)
    : m_id(id), m_connector(connector), m_user_parameters(selectable_types), m_selectable_types(selectable_types)
{
    (void)m_user_parameters.SetFeedbackType(CFeedbackUserParameters::GetDefaultFeedbackType(id.Get()));
    m_identified_type = FEEDBACK_NONE_IDENTIFIED;
}

CPositionFeedback::~CPositionFeedback() = default;

void CPositionFeedback::Identify()
{
    vrx::CMutexLock lock(m_mutex);
    m_identifying = true;
    const std::int16_t selected = m_user_parameters.GetFeedbackType();
    if (selected == FEEDBACK_AUTO_IDENTIFY) {
        AutoIdentify();
    } else {
        IdentifyType(selected, false);
    }
    if (m_state == STATE_FAILED) {
        m_software_faults |= FAULT_SET_TYPE;
    }
    m_reset_notifier.Notify();
    m_identifying = false;
}

void CPositionFeedback::AutoIdentify()
{
    const std::int16_t last = m_last_identified_type;
    m_state = STATE_RUNNING;
    if (last != FEEDBACK_NO_ENCODER) {
        IdentifyType(last, true);
    }
    // No smart feedback adapter exists: the search covers the drive's own types.
    for (const std::int16_t type : m_selectable_types) {
        if (m_state != STATE_RUNNING) {
            break;
        }
        if (type != FEEDBACK_NO_ENCODER && type != last && type < FIRST_SFA_TYPE) {
            IdentifyType(type, true);
        }
    }
    if (m_state == STATE_RUNNING) {
        if (last != FEEDBACK_NO_ENCODER) {
            IdentifyType(last, false);
        } else {
            m_state = STATE_FAILED;
        }
    }
    if (m_state == STATE_IDENTIFIED) {
        m_last_identified_type = m_identified_type;
    }
}

void CPositionFeedback::IdentifyType(std::int16_t type, bool is_auto)
{
    VRX_LOG(LOG_PATH, Log::Thread, Log::Debug, "%sIdentifying FB%d, %u", is_auto ? "Auto-" : "", m_id.Get(),
            static_cast<unsigned>(static_cast<std::uint16_t>(type)));
    m_hall_sequence_fault = false;
    m_hall_results.fill(true);
    SelectNoDevice();
    if (!m_connector_active && type != FEEDBACK_NO_ENCODER) {
        m_state = STATE_FAILED;
        return;
    }
    m_state = STATE_RUNNING;
    m_software_faults &= ~FAULT_SFA_TYPE;
    if (type >= FIRST_SFA_TYPE || !InitializeDevice(type)) {
        // No device: without an adapter an adapter type never identifies.
        m_identified_type = FEEDBACK_NONE_IDENTIFIED;
        if (!is_auto) {
            m_state = STATE_FAILED;
        }
    } else {
        m_identified_type = type;
        // The none device carries no motor data.
        m_state = STATE_NO_MOTOR_DATA;
        m_software_faults &= ~FAULT_SET_TYPE;
        m_user_parameters.Notify(CFeedbackUserParameters::CHANGE_IDENTIFIED);
    }
    for (const IdentificationObserver& observer : m_observers) {
        observer(m_id, m_identified_type);
    }
}

void CPositionFeedback::SelectNoDevice()
{
    m_position = 0;
    m_identified_type = FEEDBACK_NONE_IDENTIFIED;
}

bool CPositionFeedback::InitializeDevice(std::int16_t type)
{
    // The device family joins here; the embedded none device serves No Encoder.
    return type == FEEDBACK_NO_ENCODER;
}

bool CPositionFeedback::IsDeviceIdentified() const
{
    return (m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA) &&
           m_identified_type != FEEDBACK_NONE_IDENTIFIED && m_identified_type != FEEDBACK_NO_ENCODER;
}

void CPositionFeedback::SetConnectorActive(bool active)
{
    m_connector_active = active;
    if (!IsUsable()) {
        SelectNoDevice();
        m_software_faults |= FAULT_SET_TYPE;
        m_state = STATE_FAILED;
    }
}

bool CPositionFeedback::IsUsable() const
{
    return m_connector_active || m_user_parameters.GetFeedbackType() == FEEDBACK_NO_ENCODER;
}

std::string CPositionFeedback::GetConnectorModeKeyword() const
{
    return "X" + std::to_string(m_connector) + ".MODE";
}

void CPositionFeedback::AttachReset(FeedbackResetNotifier::SRegistration* registration)
{
    m_reset_notifier.Attach(registration);
}

void CPositionFeedback::DetachReset(FeedbackResetNotifier::SRegistration* registration)
{
    m_reset_notifier.Detach(registration);
}

void CPositionFeedback::SetMechanics(std::uint8_t mechanical_type, bool /*rotary_flag_1*/, bool /*rotary_flag_2*/)
{
    (void)m_user_parameters.SetMechType(static_cast<CFeedbackUserParameters::MechType>(mechanical_type));
}

std::uint32_t CPositionFeedback::GetFaultBits() const
{
    if (!m_connector_active && m_user_parameters.GetFeedbackType() == FEEDBACK_NO_ENCODER) {
        return 0;
    }
    return m_software_faults;
}

bool CPositionFeedback::ClearFeedbackFaults(bool /*used_by_axis*/)
{
    // With the none device nothing is cleared in a device.
    if ((m_software_faults & FAULT_MOTOR_DATA) != 0) {
        m_software_faults &= ~FAULT_MOTOR_DATA;
        Identify();
        return false;
    }
    Identify();
    return false;
}

std::int64_t CPositionFeedback::RestoreMultiturn(std::int64_t position, std::uint32_t stored_multiturn,
                                                 std::uint8_t stored_singleturn, std::uint8_t multiturn_bits)
{
    const auto unsigned_position = static_cast<std::uint64_t>(position);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Stored multiturn: %08X", stored_multiturn);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Stored singleturn: %08X", static_cast<unsigned>(stored_singleturn));
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Signed position: %0#16" PRIX64, unsigned_position);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Unsigned position: %0#16" PRIX64, unsigned_position);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Number of feedback multiturn bits: %d", multiturn_bits);

    // No multi-turn bits give an empty mask (no shift by 32).
    const std::uint32_t mask =
        multiturn_bits == 0 ? 0U : (multiturn_bits >= 32 ? 0xFFFFFFFFU : 0xFFFFFFFFU >> (32U - multiturn_bits));
    // A store-bits setting above 31 compares every bit rather than shifting
    // by a negative count.
    const int store_bits = m_user_parameters.GetStoreMultiturnBits();
    const unsigned skipped = store_bits >= 31 ? 0U : static_cast<unsigned>(31 - store_bits);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Single turn bits not compared: %u", skipped);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Feedback (shifted 1 bit at a time) position to compare: %0#16" PRIX64,
            static_cast<std::uint64_t>(position >> skipped));
    const auto feedback = static_cast<std::int64_t>(unsigned_position >> skipped);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Feedback position to compare: %0#16" PRIX64,
            static_cast<std::uint64_t>(feedback));
    const auto stored_word = (static_cast<std::uint64_t>(stored_multiturn & mask) << 32U) +
                             (static_cast<std::uint64_t>(stored_singleturn) << 24U);
    const std::int64_t stored = static_cast<std::int64_t>(stored_word) >> skipped;
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "FRAM position to compare: %0#16" PRIX64,
            static_cast<std::uint64_t>(stored));

    if (stored >= feedback - 1 && stored <= feedback + 1) {
        const auto high = static_cast<std::uint32_t>(unsigned_position >> 32U);
        const std::uint64_t restored_high = (stored_multiturn & ~mask) | high;
        return static_cast<std::int64_t>((restored_high << 32U) | (unsigned_position & 0xFFFFFFFFU));
    }
    m_stored_multiturn = static_cast<std::uint32_t>(unsigned_position >> 32U);
    m_stored_singleturn = static_cast<std::uint8_t>(unsigned_position >> 24U);
    VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "Failed to restore multiturn feedback fault.");
    m_software_faults |= FAULT_MULTITURN_RESTORE;
    return position;
}

void CPositionFeedback::EvaluateHallState(std::uint8_t state, std::uint16_t angle, std::uint16_t offset)
{
    // Centre angle of each Hall state, 65536 counts per electrical turn.
    static constexpr std::array<std::uint16_t, 6> CENTRES{0x3FFF, 0xEAA7, 0x1555, 0x9553, 0x6AA9, 0xBFFD};
    static constexpr std::uint16_t HALF_SECTOR = 5461;
    if (state < 1 || state > CENTRES.size()) {
        return;
    }
    const auto centre = static_cast<std::uint16_t>(CENTRES[state - 1U] + offset);
    const auto half_width = static_cast<std::uint16_t>(HALF_SECTOR + m_hall_window_allowed_error);
    const auto low = static_cast<std::uint16_t>(centre - half_width);
    const auto high = static_cast<std::uint16_t>(centre + half_width);
    const bool inside = low <= high ? (angle >= low && angle <= high) : (angle >= low || angle <= high);
    m_hall_results[state - 1U] = inside;
    int misses = 0;
    for (const bool result : m_hall_results) {
        misses += result ? 0 : 1;
    }
    m_hall_sequence_fault = misses >= 2;
}
