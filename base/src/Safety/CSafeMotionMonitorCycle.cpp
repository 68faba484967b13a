// The safe motion monitor's periodic step, its reaction to the module state,
// the safe stops it follows, and its fault and warning words.
#include <cmath>
#include <cstring>
#include <utility>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CFpgaCyclicDouble.h"
#include "CHwInterface.h"
#include "Log.h"
#include "ProcessorPins.h"
#include "Safety/CSafeMotionMonitor.h"

namespace Safety {

namespace {

constexpr double MINUTES_PER_REVOLUTION = 21600.0;
constexpr double REVOLUTION_FRACTION = 4294967296.0;

// The certified pair of module and drive firmware versions.
constexpr const char* CERTIFIED_MODULE_VERSION = "1.04";
constexpr const char* CERTIFIED_DRIVE_VERSION = "M_02-10-00-103";

// A keyword's value as a number: a double keyword's bits as a double.
double ReadNumber(CCommand& command)
{
    std::uint64_t raw = 0;
    if (command.ReadDirect(raw) != STATUS_SUCCESS) {
        return 0.0;
    }
    if ((command.GetFlags() & ATT_DOUBLE_IEEE) != 0) {
        double value = 0.0;
        std::memcpy(&value, &raw, sizeof(value));
        return value;
    }
    return static_cast<double>(static_cast<std::int64_t>(raw));
}

}  // namespace

CSafeMotionMonitor::CSafeStop* CSafeMotionMonitor::GetSafeStop(std::uint16_t axis, std::uint8_t kind,
                                                              std::uint16_t instance)
{
    for (CSafeStop& stop : m_timed_conditions) {
        if (stop.m_axis == axis && stop.m_kind == kind && stop.m_instance == instance) {
            return &stop;
        }
    }
    return nullptr;
}

void CSafeMotionMonitor::UpdateDriveValues()
{
    for (std::uint16_t axis = 1; axis <= 2; ++axis) {
        CCommand* position = FindCommand(ID_POSITION, axis);
        std::int64_t raw = 0;
        std::uint64_t value = 0;
        if (position != nullptr && position->ReadDirect(value) == STATUS_SUCCESS) {
            raw = static_cast<std::int64_t>(value);
        }
        m_drive_values.position[axis - 1U] =
            static_cast<std::int32_t>(std::llround(static_cast<double>(raw) / REVOLUTION_FRACTION * MINUTES_PER_REVOLUTION));
        const CExpected<CCommand*> current = m_command_list->FindInstance("AXIS#.IL.FB", axis);
        const double scale = CurrentScale(1) * 1000.0 / CHwInterface::CURRENT_FEEDBACK_FULL_SCALE;
        m_drive_values.current[axis - 1U] =
            current.HasValue() && current.Value() != nullptr
                ? static_cast<std::int32_t>(std::llround(ReadNumber(*current.Value()) * scale))
                : 0;
    }
    const std::uint8_t pin = m_axis_context.input_pin;
    m_drive_values.input_pin =
        pin == 1 ? ProcessorPins::Get(m_input_pins[0]) : pin == 2 ? ProcessorPins::Get(m_input_pins[1]) : 0;
    std::uint8_t bits = 0;
    if (m_fpga_cyclic != nullptr) {
        bits = static_cast<std::uint8_t>(m_fpga_cyclic->Read16(STO_WORD_AXIS_1) & 0x3U);
        if (!m_input_mode) {
            bits = static_cast<std::uint8_t>(bits | ((m_fpga_cyclic->Read16(STO_WORD_AXIS_2) & 0x3U) << 2));
        }
    }
    m_drive_values.input_bits = bits;
}

void CSafeMotionMonitor::Cycle()
{
    if (m_invalidate_cache) {
        m_invalidate_cache = false;
        (void)PostMessage(MESSAGE_REFRESH_CACHE);
    }
    UpdateDriveValues();
    m_link->RunCycle();

    for (std::uint16_t brake = 1; brake <= 2; ++brake) {
        if (!m_apply_current[brake - 1U]) {
            continue;
        }
        // The apply currents of brakes 1 and 2 are the last two word fields.
        std::uint32_t d = 0;
        std::memcpy(&d, &m_cyclic_data[CCyclicData::WORD_FIELDS[brake + 1U]], sizeof(d));
        const double scale = CurrentScale(brake) * 1000.0;
        const auto current = static_cast<std::uint16_t>(std::lround(CHwInterface::CURRENT_COMMAND_FULL_SCALE / scale * d));
        CCommand* current_keyword = FindCommand(ID_BRAKE_CURRENT, brake);
        CCommand* action = FindCommand(ID_BRAKE_ACTION, brake);
        VRX_ASSERT_AT(current_keyword != nullptr && action != nullptr, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
        // The brake's current keyword is signed 16-bit: the 16 bits go sign-extended.
        const std::uint64_t value = CCommandValue::From<std::int16_t>(static_cast<std::int16_t>(current));
        (void)current_keyword->WriteDirect(0, &value);
        (void)action->RunAction(0, 8, 0);
    }

    for (std::uint16_t feedback = 1; feedback <= 2; ++feedback) {
        const std::uint16_t id = m_drive_parameters.GetDslEncoderId(feedback);
        if (id != m_last_dsl_ids[feedback - 1U]) {
            (void)PostMessage(feedback == 1 ? MESSAGE_DSL_FEEDBACK_1 : MESSAGE_DSL_FEEDBACK_2);
            m_last_dsl_ids[feedback - 1U] = id;
        }
    }

    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        UpdateFunctionState(CId(axis));
    }
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        RunSafeStops(axis);
    }

    OnModuleStateChanged(m_cyclic_data[0]);
    FollowFsoeStatesAndLogReader();
}

void CSafeMotionMonitor::RunSafeStops(std::uint16_t axis)
{
    for (CSafeStop& stop : m_timed_conditions) {
        if (stop.m_axis != axis) {
            continue;
        }
        const bool now = m_cyclic_data.IsFunctionActive(static_cast<std::uint8_t>(axis),
                                                        static_cast<std::uint8_t>(stop.m_selector >> 8),
                                                        static_cast<std::uint8_t>(stop.m_selector & 0xFFU));
        if (stop.m_mode == 0) {
            if (!stop.m_last_state && now) {
                CCommand* keyword = FindCommand(stop.m_kind == CSafeStop::KIND_SS1 ? ID_SS1_STOP : ID_SS2_STOP, axis);
                VRX_ASSERT_AT(keyword != nullptr, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
                const std::uint64_t value = stop.m_deceleration;
                (void)keyword->WriteDirect(0, &value);
            } else if (stop.m_last_state && !now) {
                CCommand* keyword = FindCommand(ID_END_STOP, axis);
                VRX_ASSERT_AT(keyword != nullptr, CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
                (void)keyword->RunAction(0, stop.m_kind == CSafeStop::KIND_SS1 ? 2U : 3U, 0);
            }
        }
        stop.m_last_state = now;
    }
}

void CSafeMotionMonitor::AxisCycle(CId axis)
{
    if (!m_brake_test) {
        return;
    }
    // A failed start is checked again until the axis is ready.
    SafeBrakeTest::CAxisStateMachine* machine = m_brake_test->GetMachine(axis.Get());
    if (machine != nullptr && machine->start_failed != 0) {
        (void)m_brake_test->CheckStart(*machine);
    }
}

void CSafeMotionMonitor::UpdateFunctionState(CId axis)
{
    const std::uint16_t n = axis.Get();
    VRX_ASSERT_AT(n == 1 || n == 2, SOURCE_PATH, 1050);
    const std::size_t b = CCyclicData::AXIS_FUNCTIONS[n - 1U];
    std::uint32_t w = 0;
    std::memcpy(&w, &m_cyclic_data[b], sizeof(w));
    const std::uint32_t c = m_cyclic_data[b + 4];
    FunctionState& state = m_function_state[n - 1U];
    // Flag bit 0 the positive, bit 1 the negative safe-direction request.
    CFunctionGraph* graph = m_function_graphs[n - 1U].get();
    const auto [positive, negative] = graph != nullptr ? graph->GetSdiRequests() : std::pair<std::uint8_t, std::uint8_t>{};
    const std::uint64_t flags = (positive != 0 ? 1U : 0U) | (negative != 0 ? 2U : 0U);
    state.function_status = (flags << 32) | ((w & ~0xF000U) | ((c & 7U) << 12));
}

void CSafeMotionMonitor::OnModuleStateChanged(std::uint8_t s)
{
    const std::uint8_t p = m_last_module_state;
    m_io_failure = s == 8;
    m_module_failed = s == 9;
    m_not_operational = s >= 1 && s <= 5;
    VRX_ASSERT_AT(s != 0 && !(s >= 10 && s <= 254), SOURCE_PATH, 960);
    const auto reset_brakes = [this] {
        ResetBrakeTestState(1);
        ResetBrakeTestState(2);
    };
    const auto post_start_messages = [this] {
        (void)PostMessage(MESSAGE_REFRESH_CACHE);
        (void)PostMessage(MESSAGE_9);
        (void)PostMessage(MESSAGE_12);
    };
    switch (s) {
    case 1:
    case 255:
        reset_brakes();
        break;
    case 2:
        reset_brakes();
        if (m_safe_id_status == 0) {
            m_safe_id_status = 2;
        }
        break;
    case 3:
    case 4:
        reset_brakes();
        m_safe_id_status = 1;
        break;
    case 5:
        if (s != p) {
            (void)PostMessage(MESSAGE_REFRESH_CACHE);
        }
        break;
    case 6:
        m_safe_id_status = 1;
        if (p != 6 && p != 7) {
            post_start_messages();
        }
        break;
    case 7:
        m_safe_id_status = 1;
        break;
    case 8:
        m_safe_id_status = 1;
        if (p != 8 && p != 6 && p != 7) {
            post_start_messages();
        }
        break;
    default:
        break;
    }
    m_last_module_state = s;
}

SafetyFaultWord CSafeMotionMonitor::GetFaults(CId axis)
{
    SafetyFaultWord word = GetModuleFaults();
    const std::uint16_t n = axis.Get();
    std::uint64_t active = 0;
    const bool inconsistent = (n == 1 || n == 2) && m_brake_inconsistent[n - 1U];
    if ((inconsistent && ReadKeyword("AXIS#.ACTIVE", n, active) && active != 0) || m_brake_read_failed) {
        word.bits |= 0x20;
    }
    return word;
}

SafetyFaultWord CSafeMotionMonitor::GetWarnings(CId axis)
{
    SafetyFaultWord word;
    const std::uint16_t n = axis.Get();
    if (LinkIsCyclic()) {
        VRX_ASSERT_AT(n == 1 || n == 2, SOURCE_PATH, 1003);
        const auto group = static_cast<std::uint8_t>(n);
        if (m_cyclic_data.IsFunctionActive(group, 1, 0x20U)) {
            word.bits |= 0x1;
        }
        if (!m_cyclic_data.IsFunctionActive(group, 1, 0x80U)) {
            word.bits |= 0x2;
        }
    }
    if (m_not_operational) {
        word.bits |= 0x4;
    }
    if ((n == 1 || n == 2) && m_brake_inconsistent[n - 1U]) {
        word.bits |= 0x8;
    }
    if (m_io_failure) {
        word.bits |= 0x10;
    }
    if (m_safe_id_switch_differs) {
        word.bits |= 0x40;
    }
    if (m_drive_parameters.GetVersionText()[0] == 'D') {
        word.bits |= 0x80;
    }
    if (m_certified_pair_check && m_firmware_version[0] != '\0') {
        const bool certified = std::strcmp(m_firmware_version.data(), CERTIFIED_MODULE_VERSION) == 0 &&
                               std::strcmp(m_drive_firmware_version.data(), CERTIFIED_DRIVE_VERSION) == 0;
        if (!certified || !m_pair_flag) {
            word.bits |= 0x100;
        }
    }
    if (m_brake_test) {
        const SafeBrakeTest::CAxisStateMachine* machine = m_brake_test->GetMachine(n);
        if (machine != nullptr && machine->start_failed != 0) {
            word.bits |= 0x20;
        }
    }
    return word;
}

}  // namespace Safety
