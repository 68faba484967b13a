#include "Safety/CPassThroughPlus.h"

#include <cstring>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CFpgaCyclicDouble.h"
#include "CFunctionList.h"
#include "CRunTime.h"
#include "Log.h"
#include "Safety/CPassThroughPlusSimulation.h"

namespace Safety {

CPassThroughPlus::CPassThroughPlus(const HardwareValues& values, CCommandList& list, const Settings& settings)
    : CSafetyDevice(CARD_PASS_THROUGH_PLUS, values.axis_count),
      m_drive_parameters(values.axis_count, settings),
      m_command_list(&list),
      m_fpga_cyclic(values.fpga_cyclic),
      m_input_mode(values.input_mode),
      m_drive_serial(values.drive_serial)
{
    VRX_ASSERT_AT(values.axis_count <= 2, SOURCE_PATH, 37);
    m_drive_parameters.SetSafetyOptionCode(values.safety_option);
    m_drive_parameters.SetAxisCount(values.axis_count);
    m_drive_parameters.SetSerialNumber(values.drive_serial.c_str());

    CreateLink(values.uart, m_drive_parameters, &list);

    m_parameter_cache.Add(VALUE_PARAMETER_CRC, CParameterEntry::TYPE_ARRAY, 5, 0);
    m_parameter_cache.Add(VALUE_HARDWARE_REVISION, CParameterEntry::TYPE_ARRAY,
                          CSimulatedModuleParameters::REVISION_SIZE, 0);

    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        m_function_graphs[axis - 1U] = std::make_unique<CFunctionGraph>(list, axis, false);
    }
    BuildKeywordNameMap();
}

CPassThroughPlus::~CPassThroughPlus() = default;

// ---- identity ----

void CPassThroughPlus::AttachPtPlusSimulation(CPassThroughPlusSimulation& simulation)
{
    m_link->m_simulation = &simulation;
}

void CPassThroughPlus::SetUart(CFpgaSafetyUart& uart) { m_link->SetUart(&uart); }

void CPassThroughPlus::SetFirmwareVersionText(const char* text) { m_drive_parameters.SetVersionText(text); }

std::uint16_t CPassThroughPlus::ReadValue(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length)
{
    return ReadValueFromModule(number, buffer, type, length);
}

std::uint16_t CPassThroughPlus::ReadValueFromModule(std::uint16_t number, void* buffer, std::uint8_t type,
                                                    std::uint8_t length)
{
    if (m_link->m_simulation == nullptr) {
        return STATUS_NOT_READABLE;
    }
    return ReadFromParameterSet(m_link->m_simulation->GetPtPlusParameters(), number, buffer, type, length);
}

void CPassThroughPlus::SampleTime()
{
    // DRV.RUNTIME has no getter: its seconds come through its typed read.
    if (CCommand* runtime = FindCommand(CRunTime::ID_RUNTIME, 1)) {
        m_drive_parameters.SetRunTime(runtime->GetUInt32());
    }
}

void CPassThroughPlus::RegisterPeriodicFunctions(CFunctionList& list)
{
    list.Add(std::make_unique<CFunction<CPassThroughPlus>>(*this, &CPassThroughPlus::CheckSafeIdSwitch));
}

bool CPassThroughPlus::InitializeBeforeThreadsStart()
{
    // The card's worker, its log reader and the worker's timer.
    m_safety_thread = std::make_unique<CSafetyThread>(this);
    m_uart_lines_reader.Bind(m_safety_thread.get());
    m_safety_thread->SetTimer(std::make_unique<CTimer>(m_safety_thread.get()));
    return m_safety_thread->StartTimer();
}

EStatus CPassThroughPlus::PrintInfo(CCharBuf& output)
{
    const auto& version = m_drive_parameters.GetVersionText();
    const std::string text(version.data(), strnlen(version.data(), version.size()));
    PrintModuleInfo(output, TYPE_NAME, text.c_str());
    return STATUS_SUCCESS;
}

// ---- cyclic data, faults and warnings ----

void CPassThroughPlus::Cycle()
{
    std::uint8_t bits = 0;
    if (m_fpga_cyclic != nullptr) {
        bits = static_cast<std::uint8_t>(m_fpga_cyclic->Read16(STO_WORD_AXIS_1) & 0x3U);
        if (!m_input_mode) {
            bits = static_cast<std::uint8_t>(bits | ((m_fpga_cyclic->Read16(STO_WORD_AXIS_2) & 0x3U) << 2));
        }
    }
    m_drive_values.input_bits = bits;
    m_link->RunCycle();
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        UpdateFunctionState(CId(axis));
    }
    OnModuleStateChanged(m_cyclic_data[0]);
    FollowFsoeStatesAndLogReader();
}

void CPassThroughPlus::UpdateFunctionState(CId axis)
{
    const std::uint16_t n = axis.Get();
    std::uint32_t value = 0;
    std::uint32_t byte = 0;
    if (n == 1 || n == 2) {
        const std::size_t b = CCyclicData::AXIS_FUNCTIONS[n - 1U];
        value = static_cast<std::uint32_t>(m_cyclic_data[b]) | (static_cast<std::uint32_t>(m_cyclic_data[b + 1]) << 8) |
                (static_cast<std::uint32_t>(m_cyclic_data[b + 2]) << 16) |
                (static_cast<std::uint32_t>(m_cyclic_data[b + 3]) << 24);
        byte = m_cyclic_data[b + 4];
        FunctionState& state = m_function_state[n - 1U];
        state.function_status = (value & ~0xF000U) + ((byte & 7U) << 12);
    }
}

void CPassThroughPlus::OnModuleStateChanged(std::uint8_t s)
{
    VRX_ASSERT_AT(s != 0 && !(s >= 10 && s <= 254), SOURCE_PATH, 311);
    const std::uint8_t previous = m_last_module_state;
    m_io_failure = s == 8;
    m_module_failed = s == 9;
    m_not_operational = s == 1 || s == 2;
    const auto post_start_messages = [this] {
        (void)PostMessage(MESSAGE_REFRESH_CACHE);
        (void)PostMessage(MESSAGE_9);
    };
    switch (s) {
    case 2:
        if (m_safe_id_status == 0) {
            m_safe_id_status = 2;
        }
        break;
    case 6:
        m_safe_id_status = 1;
        if (previous != 6) {
            post_start_messages();
        }
        break;
    case 8:
        m_safe_id_status = 1;
        if (previous != 8 && previous != 6) {
            post_start_messages();
        }
        break;
    case 9:
        m_safe_id_status = 1;
        break;
    default:
        break;
    }
    m_last_module_state = s;
}

SafetyFaultWord CPassThroughPlus::GetFaults(CId /*axis*/) { return GetModuleFaults(); }

SafetyFaultWord CPassThroughPlus::GetWarnings(CId axis)
{
    SafetyFaultWord word;
    if (LinkIsCyclic()) {
        const std::uint16_t n = axis.Get();
        VRX_ASSERT_AT(n == 1 || n == 2, CCyclicData::SOURCE_PATH, 248);
        if (!m_cyclic_data.IsFunctionActive(static_cast<std::uint8_t>(n), 1, 0x80U)) {
            word.bits |= 0x2;
        }
    }
    if (m_not_operational) {
        word.bits |= 0x4;
    }
    if (m_io_failure) {
        word.bits |= 0x10;
    }
    if (m_safe_id_switch_differs) {
        word.bits |= 0x40;
    }
    return word;
}

// ---- firmware ----

std::uint16_t CPassThroughPlus::UpgradeFirmware(const char* image, std::uint32_t value)
{
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        CCommand* active = FindCommand(ID_AXIS_ACTIVE, axis);
        std::uint64_t on = 0;
        if (active != nullptr && active->ReadDirect(on) == STATUS_SUCCESS && on == 1) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    "All axes must be disabled when running the Pass-Through Plus firmware upgrade");
            return STATUS_AXIS_ACTIVE;
        }
    }
    static constexpr FirmwareUpgradeTexts TEXTS = {
        SOURCE_PATH, "Failed updating Pass-Through Plus FW: %d",
        "Ready signal seems to blocked to low during Pass-Through Plus firmware update: %d"};
    return RunFirmwareUpgrade(image, value, TEXTS, false);
}

CCommand* CPassThroughPlus::FindCommand(std::uint16_t id, std::uint16_t instance) const
{
    const CExpected<CCommand*> found = m_command_list->GetCommand(id, instance);
    return found.HasValue() ? found.Value() : nullptr;
}

}  // namespace Safety
