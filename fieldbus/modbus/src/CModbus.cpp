#include "CModbus.h"

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CActionCommand.h"
#include "CDebugVariable.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadOnlyArrayCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSocket.h"
#include "CommandModbusList.h"
#include "CommandModbusMap.h"
#include "DriveOperational.h"
#include "Log.h"
#include "OperationalNotifier.h"

namespace Modbus {

namespace {

constexpr float kModbusNsToUs = 0.001F;
constexpr const char* kModbusWatchdogUnits = " [s]";

using ModbusOperationalObserver = COperationalNotifier::CCustomisedObserver<CModbus>;

}  // namespace

CModbus::CModbus()
    : m_memory_map(m_error_log),
      m_connections{{CModbusConnection(m_memory_map, m_error_log, m_message_log),
                     CModbusConnection(m_memory_map, m_error_log, m_message_log),
                     CModbusConnection(m_memory_map, m_error_log, m_message_log)}},
      m_thread_enable_semaphore(SEMAPHORE_NAME, 1)
{
    auto* observer = new ModbusOperationalObserver(*this, &CModbus::DriveInitCompleteNotify);
    if (!OperationalNotifier().AppendObserver(observer)) {
        delete observer;
        VRX_FAIL_AT(SOURCE_PATH, __LINE__);
    }
    m_operational_observer = observer;
    RegisterDebugVariables();
}

void CModbus::RegisterDebugVariables()
{
    CDebugVariable::Register("CModbus", "m_execute_time", &m_execute_time, CDebugVariable::TYPE_U32);
}

CModbus::~CModbus()
{
    // A newer drive core empties the notifier when it is built; the observer
    // is then gone already and nothing is left to detach.
    auto* observer = static_cast<ModbusOperationalObserver*>(m_operational_observer);
    if (OperationalNotifier().Contains(observer)) {
        OperationalNotifier().RemoveObserver(observer);
        delete observer;
    }
}

void CModbus::DriveInitCompleteNotify(bool /*operational*/)
{
    if (m_enabled != 0 && !m_thread_enable_semaphore.Post()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_NOTIFY_FAILED);
    }
}

EStatus CModbus::SetEnabled(bool enabled)
{
    if (m_sockets == nullptr) {
        return CmdStatus::UnknownFault;
    }
    const std::uint8_t value = enabled ? 1 : 0;
    if (value == m_enabled) {
        return STATUS_SUCCESS;
    }
    m_enabled = value;
    // Before the drive is operational the new value takes effect at the
    // operational notification.
    if (!IsDriveOperational()) {
        return STATUS_SUCCESS;
    }
    if (enabled) {
        return m_thread_enable_semaphore.Post() ? STATUS_SUCCESS : CmdStatus::UnknownFault;
    }
    const int result = m_sockets->Close(m_listen_socket);
    m_listen_socket = -1;
    return result < 0 ? CmdStatus::UnknownFault : STATUS_SUCCESS;
}

void CModbus::SetErrorMode(ErrorMode mode)
{
    m_error_mode = mode;
    for (CModbusConnection& connection : m_connections) {
        connection.SetErrorModeFlag(mode == ErrorModeOn);
    }
}

EStatus CModbus::SetWatchdogTime(std::uint16_t seconds)
{
    if (seconds > MAX_WATCHDOG_SECONDS) {
        return CmdStatus::AboveMaximum;
    }
    m_watchdog_time = seconds;
    for (CModbusConnection& connection : m_connections) {
        connection.SetWatchdogTime(seconds);
    }
    return STATUS_SUCCESS;
}

EStatus CModbus::PrintInfo(CCharBuf& output)
{
    output << "Connection count: " << m_connection_count << "\r\n";
    output << "Cumulative connection count: " << m_cumulative_connection_count << "\r\n";
    for (CModbusConnection& connection : m_connections) {
        connection.PrintInfo(output);
    }
    return STATUS_SUCCESS;
}

EStatus CModbus::PrintDiagnostics(CCharBuf& output) const
{
    output << "Error count: " << m_error_log.GetEntryCount() << "\r\n";
    for (const CModbusConnection& connection : m_connections) {
        connection.PrintDiagnostics(output);
    }
    const float execute_us = static_cast<float>(m_execute_time) * kModbusNsToUs;
    output << "Connections refused: " << m_connections_refused << "\r\n";
    output << "Accept error: " << m_accept_errors << "\r\n";
    output << "Total execute time: " << static_cast<double>(execute_us) << "us\r\n";
    return STATUS_SUCCESS;
}

void CModbus::RegisterCommands(CCommandList& list, CService& service)
{
    using M = CModbus;
    list.RegisterCommand(new CommandModbusList(m_memory_map, service));
    list.RegisterCommand(new CommandModbusMap(m_memory_map, service));
    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<bool>>(
        ID_EN, "MODBUS.EN", true, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<M, bool>>(this, &M::IsEnabled),
        std::make_shared<CSetCmdDataReturnEStatus<M, bool>>(this, &M::SetEnabled),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    list.RegisterCommand(
        new CInfoCommand<M>(ID_INFO, "MODBUS.INFO", this, [](M* modbus, CCharBuf& out) { return modbus->PrintInfo(out); }));
    list.RegisterCommand(new CInfoCommand<M>(
        ID_DIAG, "MODBUS.DIAG", 1, this, [](M* modbus, CCharBuf& out) { return modbus->PrintDiagnostics(out); }, 0,
        static_cast<std::uint32_t>(ATT_NOLIST >> 32)));
    list.RegisterCommand(MakeSingleInstanceCommand<CActionCommand>(
        ID_RSTMAP, "MODBUS.RSTMAP", 0,
        std::make_shared<CSimpleActionCommandData<CMemoryMap>>(
            &m_memory_map, [](CMemoryMap* map) { return map->SetDefaultMapping(); })));
    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        ID_ERRORMODE, "MODBUS.ERRORMODE", std::uint8_t{ErrorModeOn}, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<M, std::uint8_t>>(
            this, [](M* modbus) { return static_cast<std::uint8_t>(modbus->GetErrorMode()); }),
        std::make_shared<CSetCmdDataReturnVoid<M, std::uint8_t>>(
            this, [](M* modbus, std::uint8_t mode) { modbus->SetErrorMode(static_cast<ErrorMode>(mode)); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(ErrorModeOff, ErrorModeOn)));
    list.RegisterCommand(new CInfoCommand<CErrorLog>(ID_ERRORS, "MODBUS.ERRORS", &m_error_log,
                                                     [](CErrorLog* log, CCharBuf& out) { return log->Print(out); }));
    list.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<std::uint16_t>>(
        ID_ERRORCOUNT, "MODBUS.ERRORCOUNT", 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CErrorLog, std::uint16_t>>(
            &m_error_log, [](CErrorLog* log) { return log->GetErrorCount(); })));
    list.RegisterCommand(MakeSingleInstanceCommand<CActionCommand>(
        ID_CLRERRORS, "MODBUS.CLRERRORS", 0,
        std::make_shared<CSimpleActionCommandData<CErrorLog>>(&m_error_log,
                                                              [](CErrorLog* log) { return log->Clear(); })));
    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<bool>>(
        ID_MSGLOG, "MODBUS.MSGLOG", true, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CMessageLog, bool>>(
            &m_message_log, [](CMessageLog* log) { return log->IsEnabled(); }),
        std::make_shared<CSetCmdDataReturnVoid<CMessageLog, bool>>(
            &m_message_log, [](CMessageLog* log, bool on) { log->SetEnabled(on); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        ID_ENDIAN, "MODBUS.ENDIAN", std::uint8_t{HighWordFirst}, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CMemoryMap, std::uint8_t>>(
            &m_memory_map, [](CMemoryMap* map) { return static_cast<std::uint8_t>(map->GetEndian()); }),
        std::make_shared<CSetCmdDataReturnVoid<CMemoryMap, std::uint8_t>>(
            &m_memory_map, [](CMemoryMap* map, std::uint8_t order) { map->SetEndian(static_cast<Endian>(order)); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(HighWordFirst, LowWordFirst)));
    list.RegisterCommand(new CInfoCommand<CMessageLog>(ID_MSGDUMP, "MODBUS.MSGDUMP", &m_message_log,
                                                       [](CMessageLog* log, CCharBuf& out) { return log->Print(out); }));
    list.RegisterCommand(new CReadOnlyArrayCommand<std::uint16_t>(
        ID_DATA, "MODBUS.DATA", 1, CMemoryMap::FIRST_REGISTER, CMemoryMap::LAST_REGISTER, 0, 0,
        FieldbusDataType::Integer,
        std::make_shared<CGetCmdArrayDataReturnExpected<CMemoryMap, std::uint16_t>>(
            &m_memory_map, [](CMemoryMap* map, std::uint16_t element) { return map->GetRegister(element); })));
    auto* watchdog = MakeSingleInstanceCommand<CReadWriteCommand<std::uint16_t>>(
        ID_WATCHDOG, "MODBUS.WATCHDOG", CModbusConnection::DEFAULT_WATCHDOG_SECONDS, ATT_NV, 0,
        FieldbusDataType::Integer, std::make_shared<CGetCmdDataReturnType<M, std::uint16_t>>(this, &M::GetWatchdogTime),
        std::make_shared<CSetCmdDataReturnEStatus<M, std::uint16_t>>(this, &M::SetWatchdogTime),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, MAX_WATCHDOG_SECONDS));
    watchdog->SetUnits(kModbusWatchdogUnits);
    list.RegisterCommand(watchdog);
    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<bool>>(
        ID_KEEPALIVE, "MODBUS.KEEPALIVE", true, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<M, bool>>(this, &M::GetKeepAlive),
        std::make_shared<CSetCmdDataReturnVoid<M, bool>>(this, &M::SetKeepAlive),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
}

}  // namespace Modbus
