#include "CChannel.h"

#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCommandDataObserver.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CConvertCommandData.h"
#include "CConvertPosition.h"
#include "CDebugVariable.h"
#include "CFpgaModuleMasterModule.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSmartFeedbackAdapter.h"
#include "DriveOperational.h"
#include "IAxis.h"
#include "IAxisManager.h"
#include "IFeedbackChannel.h"
#include "IFeedbackManager.h"
#include "IPositionFeedback.h"
#include "Log.h"

namespace EEO {

namespace {
constexpr const char* CHANNEL_LOG_PATH = "EEO/CChannel";
constexpr std::uint32_t CONTROL_BOARD_BLOCK = 0x2000;
constexpr std::uint64_t EEO_FLAGS = ATT_GROUPED;
constexpr std::uint16_t REASON_NOT_EEO_MODE = 5;
constexpr std::uint16_t REASON_PIN_POUT = 15;
constexpr double MAX_PIN_POUT = 32.0;

const EnumDescription STATUS_TEXTS{
    "EEO Status", {{0, "Disabled"}, {1, "Operational"}, {10, "Configuration Conflict"}, {11, "Faulted"}}};

// The control board's engines: channel 1 in module 0, channel 2 in module 1;
// an adapter's engine lies in its window at 0x1800.
std::unique_ptr<CFpgaModule> ChannelEngineWindow(std::uint8_t id, CFpgaGeneralPurposeDouble& bus,
                                              CSmartFeedbackAdapter* adapter)
{
    constexpr std::uint32_t ADAPTER_BLOCK = 0x1800;
    if (id == 3 || id == 4) {
        VRX_ASSERT_AT(adapter != nullptr, CHANNEL_LOG_PATH, 120);
        return std::make_unique<CFpgaEmmModule>(adapter->GetModuleMaster(), 0, ADAPTER_BLOCK);
    }
    VRX_ASSERT_AT(id == 1 || id == 2, CHANNEL_LOG_PATH, 120);
    return std::make_unique<CFpgaControlModule>(bus, CIndex(static_cast<std::uint16_t>(id - 1U)), CONTROL_BOARD_BLOCK);
}

// The slot of each engine (channel id 1 to 4) in the FPGA's cyclic
// encoder-output data.
std::uint32_t ChannelCyclicEeoIndex(std::uint8_t id)
{
    static constexpr std::uint32_t INDICES[] = {8, 10, 96, 112};
    VRX_ASSERT_AT(id >= 1 && id <= 4, CHANNEL_LOG_PATH, 120);
    return INDICES[id - 1U];
}

// Tells the channel when the connector's mode keyword changes; runs on the
// thread that writes the keyword (service_thread).
class CXConnectorObserver : public CCommandDataObserver
{
public:
    CXConnectorObserver(CChannel& channel, bool loopback) : m_channel(channel), m_loopback(loopback) {}
    void OnDataWritten(UObjectData value, CIndex) override
    {
        m_channel.SetConnectorEnabled(m_loopback ? value.u8 != 0 : value.u8 == 1);
    }

private:
    CChannel& m_channel;
    bool m_loopback;
};
}  // namespace

std::map<std::uint8_t, const std::int64_t*>& PositionSources()
{
    static std::map<std::uint8_t, const std::int64_t*> registry;
    return registry;
}

EStatus RegisterAxisSources(const std::int64_t* position, const std::int64_t* second, std::uint16_t axis)
{
    if (axis > 2) {
        return CmdStatus::UnknownFault;
    }
    PositionSources()[static_cast<std::uint8_t>(10 + axis)] = position;
    PositionSources()[static_cast<std::uint8_t>(20 + axis)] = second;
    return STATUS_SUCCESS;
}

CChannel::CChannel(const SEeoConfig& item, CFpgaGeneralPurposeDouble& bus, IAxisManager& axes,
                   IFeedbackManager& feedbacks, const CFeedbackCfgGroup& feedback_list, CSmartFeedbackAdapter* adapter)
    : m_id(static_cast<std::uint8_t>(item.Id.Get())),
      m_item(item),
      m_adapter(adapter),
      m_window(ChannelEngineWindow(static_cast<std::uint8_t>(item.Id.Get()), bus, adapter)),
      m_engine(*m_window),
      m_cyclic_eeo_index(ChannelCyclicEeoIndex(m_id)),
      m_axes(axes),
      m_feedbacks(feedbacks)
{
    auto* observer = new COperationalNotifier::CCustomisedObserver<CChannel>(*this, &CChannel::OnOperational);
    if (!OperationalNotifier().Contains(observer) && OperationalNotifier().AppendObserver(observer)) {
        m_operational_observer = observer;
    } else {
        delete observer;
    }
    CDebugVariable::RegisterIndexed("EEO", m_id, "enabled", &m_enabled, CDebugVariable::TYPE_U8);
    CDebugVariable::RegisterIndexed("EEO", m_id, "connector_enabled", &m_connector_enabled, CDebugVariable::TYPE_U8);
    CDebugVariable::RegisterIndexed("EEO", m_id, "scaled_source_value", &m_scaled_source_value,
                                    CDebugVariable::TYPE_S64);
    CDebugVariable::RegisterIndexed("EEO", m_id, "m_cyclic_eeo_index", &m_cyclic_eeo_index);
    m_connector_mode_name = std::string("X").append(std::to_string(m_item.ConnectorId)).append(".MODE");
    for (const SFeedbackConfig& record : feedback_list) {
        if (record.Id.Get() >= 1 && record.Id.Get() <= 5) {
            m_feedback_connectors[record.Id.Get()] = record.ConnectorId;
        }
    }
}

CChannel::~CChannel()
{
    if (m_operational_observer != nullptr) {
        OperationalNotifier().RemoveObserver(m_operational_observer);
        delete m_operational_observer;
    }
    PositionSources().clear();
}

std::uint32_t CChannel::PulseWidthCode(double microseconds)
{
    const double code = (microseconds - 0.08) / 0.04;
    return code <= 0.0 ? 0U : static_cast<std::uint32_t>(code);
}

std::uint32_t CChannel::ControlWord(std::uint8_t mode, std::uint8_t direction, std::uint8_t z_mode)
{
    static constexpr std::uint32_t MODE_CODES[] = {1, 5, 9};
    return MODE_CODES[mode] | (z_mode == 1 ? 0x20U : 0U) | (direction == 1 ? 0x10U : 0U) | CFpgaEEO::CONTROL_ENABLE;
}

EStatus CChannel::SetSource(std::uint8_t source)
{
    if (source == 0) {
        m_source = 0;
        m_source_position = nullptr;
        m_scaled_source_value = 0;
        m_source_units = nullptr;
    } else {
        const auto it = PositionSources().find(source);
        if (it == PositionSources().end() || it->second == nullptr) {
            return CmdStatus::UnknownFault;
        }
        m_source = source;
        m_source_position = it->second;
        m_scaled_source_value = *it->second;
        if (source >= 1 && source <= 5) {
            m_feedback_number = source;
            IPositionFeedback* feedback = m_feedbacks.FindFeedback(source);
            m_source_units = feedback != nullptr ? feedback->GetUnits() : nullptr;
        } else if (source == 11 || source == 21 || source == 12 || source == 22) {
            IAxis* axis = m_axes.Axis(CId(source == 11 || source == 21 ? 1 : 2));
            m_source_units = axis != nullptr ? axis->GetUnits() : nullptr;
        }
    }
    const char* label = m_source_units != nullptr ? m_source_units->GetLabel(CUnits::LABEL_POSITION) : "";
    for (CCommand* command : {m_z_offset_command, m_z_position_command}) {
        if (command != nullptr) {
            command->SetUnits(label);
        }
    }
    Reconfigure();
    return STATUS_SUCCESS;
}

EStatus CChannel::Fail(const char* format, EStatus status)
{
    VRX_LOG(CHANNEL_LOG_PATH, Log::Thread, Log::Error, format, static_cast<int>(status));
    return status;
}

EStatus CChannel::Configure(bool enable)
{
    if (m_source_position == nullptr) {
        return CmdStatus::EeoSourceNotSupported;
    }
    if (!enable) {
        EStatus status = m_engine.Modify(CFpgaEEO::REG_CONTROL, CFpgaEEO::CONTROL_ENABLE, 0);
        m_enabled = 0;
        if (m_adapter != nullptr) {
            status = m_adapter->ShutDown();
            if (status != STATUS_SUCCESS) {
                return Fail("Failed disabling SFA: %d", status);
            }
        }
        return status;
    }
    EStatus status = STATUS_SUCCESS;
    if (m_adapter != nullptr) {
        status = m_adapter->Initialize();
        if (status != STATUS_SUCCESS) {
            return Fail("Failed initializing SFA %d", status);
        }
    }
    status = m_engine.Write(CFpgaEEO::REG_LINES, m_lines);
    if (status != STATUS_SUCCESS) {
        return Fail("Failed setting pulses per rev %d", status);
    }
    if (m_z_mode == 0) {
        status = m_engine.Write(CFpgaEEO::REG_Z_LOW, m_z_offset);
        if (status != STATUS_SUCCESS) {
            return Fail("Failed setting Z offset %d", status);
        }
    } else {
        const auto z = static_cast<std::uint64_t>(m_z_position);
        status = m_engine.Write(CFpgaEEO::REG_Z_HIGH, static_cast<std::uint32_t>(z >> 32));
        if (status != STATUS_SUCCESS) {
            return Fail("Failed setting Z multiturn offset %d", status);
        }
        status = m_engine.Write(CFpgaEEO::REG_Z_LOW, static_cast<std::uint32_t>(z));
        if (status != STATUS_SUCCESS) {
            return Fail("Failed setting Z singleturn offset %d", status);
        }
    }
    status = m_engine.Write(CFpgaEEO::REG_PULSE_WIDTH, PulseWidthCode(m_pulse_width));
    if (status != STATUS_SUCCESS) {
        return Fail("Failed setting pulse width%d", status);
    }
    // The initial position: the source's, and its scaled copy.
    const std::int64_t position = *m_source_position;
    m_last_source_low = static_cast<std::uint32_t>(position);
    const auto product = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_pin) * static_cast<std::uint64_t>(position));
    m_scaled_source_value = product / static_cast<std::int64_t>(m_pout);
    m_remainder = m_pin * m_last_source_low - m_pout * static_cast<std::uint32_t>(m_scaled_source_value);
    status = m_engine.Write64(CFpgaEEO::REG_INITIAL_POSITION, static_cast<std::uint64_t>(position));
    if (status != STATUS_SUCCESS) {
        return Fail("Failed setting initial position %d", status);
    }
    if (m_mode > 2 || m_z_mode > 1 || m_direction > 1) {
        return Fail("Failed setting enable %d", CmdStatus::UnknownFault);
    }
    status = m_engine.Write(CFpgaEEO::REG_CONTROL, ControlWord(m_mode, m_direction, m_z_mode));
    if (status != STATUS_SUCCESS) {
        return Fail("Failed setting enable %d", status);
    }
    m_enabled = 1;
    return STATUS_SUCCESS;
}

void CChannel::Reconfigure()
{
    if (m_connector_enabled == 0 || !IsDriveOperational()) {
        return;
    }
    m_reconfiguring = 1;
    if (m_enabled != 0) {
        const EStatus status = Configure(false);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(CHANNEL_LOG_PATH, Log::Thread, Log::Debug, "EEO did not disable: %d", static_cast<int>(status));
        }
    }
    (void)Configure(true);
    m_reconfiguring = 0;
}

void CChannel::SetConnectorEnabled(bool enabled)
{
    m_connector_enabled = enabled ? 1 : 0;
    if (enabled) {
        Reconfigure();
    } else {
        (void)Configure(false);
    }
}

void CChannel::OnOperational(bool /*operational*/)
{
    Reconfigure();
    m_operational_seen = 1;
}

bool CChannel::HasPinPoutConflict() const
{
    return static_cast<double>(m_pin) / static_cast<double>(m_pout) > MAX_PIN_POUT;
}

void CChannel::RegisterCommands(CCommandList& list)
{
    using C = CChannel;
    const std::uint16_t n = m_id;
    const auto in_use = [this] { return m_source != 0; };
    const auto u8 = [this](std::uint8_t C::*field) {
        return std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(this, [field](C* c) { return c->*field; });
    };
    const auto u32 = [this](std::uint32_t C::*field) {
        return std::make_shared<CGetCmdDataReturnType<C, std::uint32_t>>(this, [field](C* c) { return c->*field; });
    };
    const auto set_u8 = [this](void (C::*set)(std::uint8_t)) {
        return std::make_shared<CSetCmdDataReturnVoid<C, std::uint8_t>>(this,
                                                                       [set](C* c, std::uint8_t v) { (c->*set)(v); });
    };
    const auto set_u32 = [this](void (C::*set)(std::uint32_t)) {
        return std::make_shared<CSetCmdDataReturnVoid<C, std::uint32_t>>(
            this, [set](C* c, std::uint32_t v) { (c->*set)(v); });
    };
    const auto range8 = [](std::uint8_t high) { return std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, high); };

    // The sources: none, then every registered one except the feedbacks on
    // the channel's own connector.
    std::vector<std::uint8_t> sources{0};
    for (const auto& [key, address] : PositionSources()) {
        if (key >= 1 && key <= 5 && m_feedback_connectors[key] == m_item.ConnectorId) {
            continue;
        }
        sources.push_back(key);
    }
    auto* source = new CReadWriteCommand<std::uint8_t>(
        66, "EEO#.SOURCE", n, 0, EEO_FLAGS | ATT_NV, 0, 1, true, u8(&C::m_source),
        std::make_shared<CSetCmdDataReturnEStatus<C, std::uint8_t>>(this,
                                                                    [](C* c, std::uint8_t v) { return c->SetSource(v); }),
        std::make_shared<CCommandLimitsRange<std::uint8_t>>(sources));
    source->SetConfigConflictFunction([this] { return m_connector_enabled == 0 && m_source != 0; });
    source->SetConfigConflictCallback([this] {
        CConfigConflictReasons reasons;
        if (m_connector_enabled == 0 && m_source != 0) {
            reasons.push_back({m_connector_mode_name, REASON_NOT_EEO_MODE, -1});
        }
        return reasons;
    });
    list.RegisterCommand(source);

    const auto add = [&](CCommand* command, std::function<bool()> used) {
        command->SetInUseCallback(std::move(used));
        list.RegisterCommand(command);
        return command;
    };
    add(new CReadWriteCommand<std::uint8_t>(67, "EEO#.MODE", n, 0, EEO_FLAGS | ATT_NV, 0, 1, true, u8(&C::m_mode),
                                            set_u8(&C::SetMode), range8(2)),
        in_use);
    add(new CReadWriteCommand<std::uint8_t>(69, "EEO#.DIR", n, 0, EEO_FLAGS | ATT_NV, 0, 1, true,
                                            u8(&C::m_direction), set_u8(&C::SetDirection), range8(1)),
        in_use);
    add(new CReadWriteCommand<std::uint32_t>(70, "EEO#.LINES", n, 1024, EEO_FLAGS | ATT_NV, 0, 1, true,
                                             u32(&C::m_lines), set_u32(&C::SetLines),
                                             std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 16777215)),
        in_use)
        ->SetUnits(" [lines/rev]");
    add(new CReadWriteCommand<double>(
            71, "EEO#.PULSEWIDTH", n, 4.08, EEO_FLAGS | ATT_NV, 0, 1, true,
            std::make_shared<CGetCmdDataReturnType<C, double>>(this, [](C* c) { return c->m_pulse_width; }),
            std::make_shared<CSetCmdDataReturnVoid<C, double>>(this, [](C* c, double v) { c->SetPulseWidth(v); }),
            std::make_shared<CCommandLimitsMinMax<double>>(0.08, 2621.4)),
        [this] { return m_mode != 0 && m_source != 0; })
        ->SetUnits(" [us]");
    auto* position = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
        74, "EEO#.P", n, EEO_FLAGS | ATT_RECORDABLE | ATT_FLOAT, 0, 4,
        std::make_shared<CGetCmdDataReturnType<C, std::int64_t>>(this, [](C* c) { return c->m_scaled_source_value; }),
        std::make_shared<CConvertCommandDataUnitsReturnsEStatus<std::int64_t, std::int64_t>>(
            &m_units, PositionToInternalUnits, PositionToUserUnits, PositionUserUnitScale));
    position->SetScaledInstance(m_feedback_number);
    add(position, in_use)->SetUnits(" [Counts]");
    const auto pin_pout = [this](const char* other) {
        return [this, other] {
            CConfigConflictReasons reasons;
            if (HasPinPoutConflict()) {
                reasons.push_back({CCommand::ExpandName(other, m_id), REASON_PIN_POUT, -1});
            }
            return reasons;
        };
    };
    const auto ratio_limits = std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1, 4294967295U);
    auto* pin = add(new CReadWriteCommand<std::uint32_t>(75, "EEO#.PIN", n, 1, EEO_FLAGS | ATT_NV, 0, 1, true,
                                                         u32(&C::m_pin), set_u32(&C::SetPin), ratio_limits),
                    in_use);
    pin->SetConfigConflictFunction([this] { return HasPinPoutConflict(); });
    pin->SetConfigConflictCallback(pin_pout("EEO#.POUT"));
    auto* pout = add(new CReadWriteCommand<std::uint32_t>(76, "EEO#.POUT", n, 1, EEO_FLAGS | ATT_NV, 0, 1, true,
                                                          u32(&C::m_pout), set_u32(&C::SetPout), ratio_limits),
                     in_use);
    pout->SetConfigConflictFunction([this] { return HasPinPoutConflict(); });
    pout->SetConfigConflictCallback(pin_pout("EEO#.PIN"));
    auto* status = new CReadOnlyCommand<std::uint8_t>(
        77, "EEO#.STATUS", n, 0, EEO_FLAGS | ATT_RECORDABLE, 0, 1,
        std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(
            this, [](C* c) { return static_cast<std::uint8_t>(c->m_status); }));
    status->SetEnumDescriptions(&STATUS_TEXTS);
    list.RegisterCommand(status);
    const auto axes = static_cast<std::uint8_t>((1U << m_axes.GetAxisCount()) - 1U);
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        78, "EEO#.FAULTAXIS", n, 0, EEO_FLAGS | ATT_NV, 0, 1, true, u8(&C::m_fault_axis_mask),
        std::make_shared<CSetCmdDataReturnVoid<C, std::uint8_t>>(
            this, [](C* c, std::uint8_t v) { c->m_fault_axis_mask = v; }),
        range8(axes)));
    if (m_item.ZId != 0) {
        add(new CReadWriteCommand<std::uint8_t>(68, "EEO#.ZMODE", n, 0, EEO_FLAGS | ATT_NV, 0, 1, true,
                                                u8(&C::m_z_mode), set_u8(&C::SetZMode), range8(1)),
            in_use);
        m_z_offset_command = add(
            new CReadWriteCommand<std::uint32_t>(72, "EEO#.ZOFFSET", n, 0, EEO_FLAGS | ATT_NV, 0, 1, true,
                                                 u32(&C::m_z_offset), set_u32(&C::SetZOffset),
                                                 std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 4294967295U)),
            in_use);
        m_z_position_command = add(
            new CReadWriteCommand<std::int64_t>(
                73, "EEO#.ZP", n, 0, EEO_FLAGS | ATT_NV, 0, 1, true,
                std::make_shared<CGetCmdDataReturnType<C, std::int64_t>>(this, [](C* c) { return c->m_z_position; }),
                std::make_shared<CSetCmdDataReturnVoid<C, std::int64_t>>(
                    this, [](C* c, std::int64_t v) { c->SetZPosition(v); }),
                std::make_shared<CCommandLimitsMinMax<std::int64_t>>(INT64_MIN, INT64_MAX)),
            in_use);
    }

    // The connector's mode keywords tell the channel when it may run. A
    // connector whose keywords are missing keeps the channel disabled.
    const std::string prefix = std::string("X").append(std::to_string(m_item.ConnectorId));
    for (const bool loopback : {false, true}) {
        const std::string name = prefix + (loopback ? ".EEOLOOPBACK" : ".MODE");
        const CExpected<CCommand*> command = list.FindCommand(name);
        if (!command.HasValue()) {
            VRX_LOG(CHANNEL_LOG_PATH, Log::Thread, Log::Error, "EEO%u: connector keyword %s missing",
                    static_cast<unsigned>(m_id), name.c_str());
            continue;
        }
        command.Value()->SetDataObserver(std::make_shared<CXConnectorObserver>(*this, loopback));
    }
}

}  // namespace EEO
