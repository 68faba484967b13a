#include "Safety/CSafeMotionMonitor.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CFpgaCyclicDouble.h"
#include "CFpgaSafetyUart.h"
#include "CFunctionList.h"
#include "CRunTime.h"
#include "Log.h"
#include "ProcessorPins.h"
#include "Safety/BigEndian.h"
#include "Safety/CSafetyRxFrame.h"
#include "Safety/CSmmSimulation.h"
#include "Utilities.h"

namespace Safety {

namespace {

constexpr std::uint32_t LINK_RESTORE = CDataLinkLayer::Restore;
constexpr std::size_t RESTART_LOOP_LIMIT = 100000;

// Copies a text into a zero-terminated buffer of `size` characters.
template <std::size_t N>
void CopyText(std::array<char, N>& target, const char* text, std::size_t size)
{
    target.fill('\0');
    if (text != nullptr) {
        std::memcpy(target.data(), text, strnlen(text, std::min(size, N - 1)));
    }
}

}  // namespace

CSafeMotionMonitor::CSafeMotionMonitor(const HardwareValues& values, CCommandList& list,
                                       const SafetyAxisContext& context, const Settings& settings)
    : CSafetyDevice(CARD_SAFE_MOTION_MONITOR, values.axis_count),
      m_drive_parameters(values.axis_count, settings),
      m_command_list(&list),
      m_axis_context(context),
      m_drive_serial(values.drive_serial),
      m_pair_flag(values.pair_flag),
      m_input_mode(values.input_mode),
      m_brake_count(values.brake_count),
      m_fpga_cyclic(values.fpga_cyclic),
      m_uart_tester(&list, values.fsoe_uart, values.axis_count),
      m_keywords(std::make_unique<CSafeMotionKeywords>(values.axis_count, values.brake_count))
{
    VRX_ASSERT_AT(values.axis_count <= 2, SOURCE_PATH, 83);
    VRX_ASSERT_AT(values.brake_count <= 2, SOURCE_PATH, 84);
    CDebugVariable::Register(DEBUG_CLASS, "m_invalidate_cache", &m_invalidate_cache, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(DEBUG_CLASS, "apply_current", m_apply_current.data(), CDebugVariable::TYPE_U8);
    m_input_pins = {values.input_pins[0], values.input_pins[1]};
    m_current_scale = values.current_scale;

    m_drive_parameters.SetSafetyOptionCode(values.safety_option);
    m_drive_parameters.SetAxisCount(values.axis_count);
    m_drive_parameters.SetSerialNumber(values.drive_serial.c_str());

    CreateLink(values.uart, m_drive_parameters, &list, values.cyclic_wait_ms, values.parameter_wait_ms);
    ObserveSafeId(*m_parameter_handler);

    m_parameter_cache.Add(VALUE_PARAMETER_CRC, CParameterEntry::TYPE_ARRAY, 5, 0);
    m_parameter_cache.Add(VALUE_FIRMWARE_VERSION, CParameterEntry::TYPE_U16, 2, 0);
    m_parameter_cache.Add(VALUE_HARDWARE_REVISION, CParameterEntry::TYPE_ARRAY,
                          CSimulatedModuleParameters::REVISION_SIZE, 0);

    for (std::uint16_t feedback = 1; feedback <= 3; ++feedback) {
        m_feedback_reset[feedback - 1U] = std::make_unique<FeedbackResetFunction>(*this, feedback, &list);
        m_feedback_reset_table[feedback] = m_feedback_reset[feedback - 1U].get();
    }
    CopyText(m_drive_firmware_version, values.drive_firmware_version.c_str(), DRIVE_VERSION_SIZE);
    m_firmware_version.fill('\0');

    // The safe stops: SS1_1..SS1_3, SS2_1 and SS2_2 of axis 1, then of axis 2.
    std::size_t index = 0;
    for (std::uint16_t axis = 1; axis <= 2; ++axis) {
        m_timed_conditions[index++] = CSafeStop(0x208, axis, 1, CSafeStop::KIND_SS1);
        m_timed_conditions[index++] = CSafeStop(0x210, axis, 2, CSafeStop::KIND_SS1);
        m_timed_conditions[index++] = CSafeStop(0x220, axis, 3, CSafeStop::KIND_SS1);
        m_timed_conditions[index++] = CSafeStop(0x240, axis, 1, CSafeStop::KIND_SS2);
        m_timed_conditions[index++] = CSafeStop(0x280, axis, 2, CSafeStop::KIND_SS2);
    }
}

CSafeMotionMonitor::~CSafeMotionMonitor() = default;

void CSafeMotionMonitor::ReplaceCyclicHandler(std::unique_ptr<CCyclicDataHandler> handler)
{
    m_link->SetHandlers(handler.get(), m_parameter_handler.get(), m_firmware_handler.get());
    if (m_brake_test) {
        m_brake_test->ObserveHandler(*handler);
    }
    m_cyclic_handler = std::move(handler);
    m_link->SetState(m_link->GetState());
}

void CSafeMotionMonitor::ObserveSafeId(CSafetyParametersDataHandler& handler)
{
    (void)handler.GetSafeIdNotifier().AppendObserver(
        new CSafetyParametersDataHandler::SafeIdNotifier::CCustomisedObserverStdFunction(
            [this](CSafetyParametersDataHandler::SafeIdData data) {
                OnSafeIdNotification(static_cast<std::uint8_t>(data.status), data.value);
            }));
}

void CSafeMotionMonitor::ReplaceParameterHandler(std::unique_ptr<CSafetyParametersDataHandler> handler)
{
    ObserveSafeId(*handler);
    m_link->SetHandlers(m_cyclic_handler.get(), handler.get(), m_firmware_handler.get());
    m_parameter_handler = std::move(handler);
    m_link->SetState(m_link->GetState());
}

// ---- identity and version ----

void CSafeMotionMonitor::SetFirmwareVersionText(const char* text)
{
    m_drive_parameters.SetVersionText(text);
    CopyText(m_firmware_version, text, VERSION_TEXT_SIZE);
}

void CSafeMotionMonitor::ReadFirmwareVersion()
{
    const auto& text = m_drive_parameters.GetVersionText();
    if (text[0] != '\0') {
        CopyText(m_firmware_version, text.data(), VERSION_TEXT_SIZE);
        return;
    }
    std::uint16_t version = 0;
    (void)ReadValue(VALUE_FIRMWARE_VERSION, &version, CParameterEntry::TYPE_U16, sizeof(version));
    char buffer[32] = {};
    std::snprintf(buffer, sizeof(buffer), "%u.%02u", static_cast<unsigned>(version >> 8),
                  static_cast<unsigned>(version & 0xFFU));
    CopyText(m_firmware_version, buffer, VERSION_TEXT_SIZE);
}

void CSafeMotionMonitor::UpdateFirmwareGeneration()
{
    const auto& raw = m_drive_parameters.GetVersionText();
    const std::string text(raw.data(), strnlen(raw.data(), raw.size()));
    // "X_MM-mm-bbb": module firmware 1.20 and later is the second generation.
    m_firmware_generation = 1;
    if (IsLongVersionText(text)) {
        const int major = std::stoi(text.substr(2, 2));
        const int minor = std::stoi(text.substr(5, 2));
        m_firmware_generation = (major > 1 || (major == 1 && minor >= 20)) ? 2 : 1;
    }
}

std::uint8_t CSafeMotionMonitor::GetSafetyOption() { return m_drive_parameters.GetSafetyOptionCode(); }

std::uint16_t CSafeMotionMonitor::GetStateSafeIdCrc(std::uint8_t& state, std::uint8_t& safe_id, std::uint32_t& crc)
{
    std::uint8_t bytes[5] = {};
    const std::uint16_t status = ReadValue(VALUE_PARAMETER_CRC, bytes, CParameterEntry::TYPE_ARRAY, sizeof(bytes));
    if (status == 0) {
        state = m_cyclic_data[0];
        safe_id = bytes[4];
        crc = ReadU32(bytes);
    }
    return status;
}

void CSafeMotionMonitor::OnSafeIdNotification(std::uint8_t code, std::uint8_t safe_id)
{
    switch (code) {
    case CSafetyParametersDataHandler::SAFE_ID_CONFIRMED:
        m_safe_id_status = 2;
        return;
    case CSafetyParametersDataHandler::SAFE_ID_CHANGED:
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "SafeID: %d (changed)", static_cast<int>(safe_id));
        break;
    case CSafetyParametersDataHandler::SAFE_ID_INVALID:
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "SafeID: %d (invalid)", static_cast<int>(safe_id));
        break;
    default:
        VRX_FAIL_AT(SOURCE_PATH, 1502);
    }
    m_safe_id = safe_id;
    m_safe_id_status = 3;
}

std::uint16_t CSafeMotionMonitor::ReadValue(std::uint16_t number, void* buffer, std::uint8_t type,
                                            std::uint8_t length)
{
    return ReadValueFromModule(number, buffer, type, length);
}

std::uint16_t CSafeMotionMonitor::ReadValueFromModule(std::uint16_t number, void* buffer, std::uint8_t type,
                                                      std::uint8_t length)
{
    if (m_link->m_simulation == nullptr) {
        return STATUS_NOT_READABLE;
    }
    return ReadFromParameterSet(m_link->m_simulation->GetSmmParameters(), number, buffer, type, length);
}

std::uint16_t CSafeMotionMonitor::ReadByteValue(std::uint16_t number, std::uint8_t& value)
{
    value = 0;
    return ReadValue(number, &value, CParameterEntry::TYPE_U8, 1);
}

bool CSafeMotionMonitor::IsSinDualEnabled(std::uint16_t instance)
{
    std::uint8_t value = 0;
    return ReadByteValue(static_cast<std::uint16_t>(0x305C + 256U * instance), value) == 0 && value != 0;
}

bool CSafeMotionMonitor::IsSoutDualEnabled(std::uint16_t instance)
{
    std::uint8_t value = 0;
    return ReadByteValue(static_cast<std::uint16_t>(0x3059 + 256U * instance), value) == 0 && value != 0;
}

void CSafeMotionMonitor::AttachSmmSimulation(CSmmSimulation& simulation) { m_link->m_simulation = &simulation; }

void CSafeMotionMonitor::SetUart(CFpgaSafetyUart& uart) { m_link->SetUart(&uart); }

void CSafeMotionMonitor::SampleTime()
{
    // DRV.RUNTIME has no getter: its seconds come through its typed read.
    if (CCommand* runtime = FindCommand(CRunTime::ID_RUNTIME, 1)) {
        m_drive_parameters.SetRunTime(runtime->GetUInt32());
    }
}

void CSafeMotionMonitor::RegisterPeriodicFunctions(CFunctionList& list)
{
    list.Add(std::make_unique<CFunction<CSafeMotionMonitor>>(*this, &CSafeMotionMonitor::CheckSafeIdSwitch));
}

bool CSafeMotionMonitor::InitializeBeforeThreadsStart()
{
    // Each loop tests the state before a cycle: a state that is set already
    // needs no cycle (and a cycle could leave it again). The bound keeps a
    // module that never answers from holding the start.
    m_link->SetState(CDataLinkLayer::Cyclic);
    for (std::size_t i = 0; m_link->GetState() != CDataLinkLayer::Cyclic && i < RESTART_LOOP_LIMIT; ++i) {
        m_link->RunCycle();
    }
    UpdateFirmwareGeneration();
    CreateFunctionGraphs(*m_command_list);
    // Queued without a wait: this thread runs the link cycle that sends it.
    const std::uint8_t reboot = CSafetyRxFrame::REQUEST_RESTART;
    (void)m_cyclic_handler->CreateRequest(&reboot, 1, nullptr, 0, nullptr, true);
    m_link->RunCycle();
    m_link->Fail(false, 1);
    m_link->SetState(LINK_RESTORE);
    for (std::size_t i = 0; m_link->GetState() != LINK_RESTORE && i < RESTART_LOOP_LIMIT; ++i) {
        m_link->RunCycle();
    }
    m_safety_thread = std::make_unique<CSafetyThread>(this);
    m_brake_test = std::make_unique<CSafeBrakeTest>(m_axis_count, *this, m_safety_thread.get(), *m_command_list);
    m_uart_lines_reader.Bind(m_safety_thread.get());
    m_safety_thread->SetTimer(std::make_unique<CTimer>(m_safety_thread.get()));
    return m_safety_thread->StartTimer();
}

EStatus CSafeMotionMonitor::PrintInfo(CCharBuf& output)
{
    PrintModuleInfo(output, "Safe Motion Monitor", m_firmware_version.data());
    return STATUS_SUCCESS;
}

// ---- helpers ----

CCommand* CSafeMotionMonitor::FindCommand(std::uint16_t id, std::uint16_t instance) const
{
    const CExpected<CCommand*> found = m_command_list->GetCommand(id, instance);
    return found.HasValue() ? found.Value() : nullptr;
}

bool CSafeMotionMonitor::ReadKeyword(const char* name, std::uint16_t instance, std::uint64_t& value) const
{
    value = 0;
    const CExpected<CCommand*> found = m_command_list->FindInstance(name, instance);
    return found.HasValue() && found.Value() != nullptr && found.Value()->ReadDirect(value) == STATUS_SUCCESS;
}

bool CSafeMotionMonitor::IsAnyAxisActive()
{
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        std::uint64_t active = 0;
        if (ReadKeyword("AXIS#.ACTIVE", axis, active) && active == 1) {
            return true;
        }
    }
    return false;
}

}  // namespace Safety
