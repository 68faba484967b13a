#include "CFieldbus.h"

#include <string>

#include "AssertException.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CEtherCat.h"
#include "CFieldbusNone.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CManager.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSemaphore.h"
#include "CmdStatus.h"
#include "FieldbusParameterTable.h"
#include "Log.h"
#include "Tessaform/IModelHost.h"
#include "ValueConversions.h"

namespace {

// The control-board FPGA description's TYPE of an EtherCAT board.
constexpr std::uint16_t FPGA_TYPE_ETHERCAT = 30;
constexpr const char* SAMPLE_PERIOD_SUFFIX = ".SAMPLEPERIOD";
constexpr const char* SAMPLE_PERIOD_UNITS = " [us]";
constexpr const char* SEMAPHORE_MEMBER = ".m_high_priority_fieldbus_semaphore";

// The block-model mapping: parameter numbers from 8000 on, by offset.
constexpr std::uint16_t MAPPING_NUMBER_BASE = 8000;
constexpr std::uint16_t MAPPING_PRESENT_LIMIT = 100;
constexpr std::uint8_t DIRECTION_READ_BY_MASTER = 1;
constexpr std::uint8_t DIRECTION_WRITTEN_BY_MASTER = 2;
// Fault bit and axis records of a mapping fault.
constexpr std::uint32_t MAPPING_FAULT_BIT = 1;
constexpr std::uint16_t MAPPING_FAULT_RECORDS = 4;

// Wide values by the keyword's fieldbus data type, else by its data type.
bool IsWideValue(const CCommand& command)
{
    switch (command.GetFieldbusType()) {
    case 3:
    case 5:
    case 6: return true;
    case 8:
    case 9: return false;
    default: break;
    }
    const std::uint8_t data_type = command.GetDataType();
    return (data_type >= 5 && data_type <= 8) || data_type == 13 || data_type == 14;
}

}  // namespace

const std::vector<std::uint32_t>& CFieldbus::SamplePeriods()
{
    static const std::vector<std::uint32_t> periods = [] {
        std::vector<std::uint32_t> list{250, 500, 750, 1000};
        for (std::uint32_t period = 1500; period <= 10000; period += 500) {
            list.push_back(period);
        }
        return list;
    }();
    return periods;
}

CFieldbus::CFieldbus(CHwInterface& hw, FieldbusType type, const char* class_text)
    : m_high_priority_fieldbus_semaphore(
          std::make_unique<vrx::CSemaphore>((std::string(class_text) + SEMAPHORE_MEMBER).c_str(), 1)),
      m_hw(hw),
      m_type(type)
{
    CDebugVariable::Register(class_text, "m_cycle_time", &m_cycle_time, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(class_text, "m_cycle_time_counter", &m_cycle_time_counter, CDebugVariable::TYPE_U32);
}

CFieldbus::~CFieldbus()
{
    if (m_nv_notifier != nullptr && m_nv_observer != nullptr) {
        m_nv_notifier->RemoveObserver(m_nv_observer);
        delete m_nv_observer;
    }
    m_table.Entries().clear();
}

void CFieldbus::Create(std::unique_ptr<CFieldbus>& fieldbus, CHwInterface& hw, CFieldbusAsciiBuffer& ascii_buffer,
                       CImageLoader& image_loader, CDigitalIoManager* digital_io,
                       std::unique_ptr<Safety::CSafetySystem>& safety_system)
{
    CSystemInfo& info = hw.GetSystemInfo();
    const FieldbusType type = info.GetFieldbusType();
    if (type == FieldbusTypes::ETHERCAT && info.GetControlFpgaParams().GetType() == FPGA_TYPE_ETHERCAT) {
        fieldbus = std::make_unique<EtherCat::CEtherCat>(hw, ascii_buffer, image_loader, digital_io, safety_system);
    } else {
        if (type != FieldbusTypes::ANALOG) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_CREATE_FAILED, static_cast<int>(type));
        }
        fieldbus = std::make_unique<CFieldbusNone>(hw);
    }
    BuildFieldbusParameterTable(fieldbus->m_table,
                                FieldbusBoardFrom(info, static_cast<std::uint8_t>(hw.GetPwmInterfaceCount())));
    fieldbus->ConfigureFromSystemInfo(info);
    SortFieldbusTable(fieldbus->m_table);
}

std::uint32_t CFieldbus::ReadAndClearEvents()
{
    const std::uint32_t events = m_words[EVENTS];
    m_words[EVENTS] = 0;
    return events;
}

std::uint32_t CFieldbus::ReadAndClearAxisEvents(std::uint16_t index)
{
    if (index > CConvert::AXIS_COUNT) {
        return 0;
    }
    const std::uint32_t events = m_words[EVENTS + index];
    m_words[EVENTS + index] = 0;
    return events;
}

std::uint32_t CFieldbus::GetAxisStatus(std::uint16_t index)
{
    if (index > CConvert::AXIS_COUNT) {
        return m_words[COMMON_STATUS];
    }
    return m_words[index] | m_words[COMMON_STATUS];
}

void CFieldbus::ClearWarningWord(std::uint16_t axis_id)
{
    if (axis_id >= 1 && axis_id <= CConvert::AXIS_COUNT) {
        m_warning_words[axis_id - 1U] = 0;
    }
}

bool CFieldbus::AttachTo(CommandStateNotifier& notifier)
{
    auto* observer = new CommandStateNotifier::CCustomisedObserverStdFunction(
        [this](CommandStateNotification value) { OnCommandStateChange(value.axis, value.state); });
    if (!notifier.AppendObserver(observer)) {
        delete observer;
        return false;
    }
    return true;
}

bool CFieldbus::AttachNvObserver(NvParameters::CManager& manager)
{
    NvNotifier& notifier = manager;
    if (m_nv_observer != nullptr || notifier.GetCount() == NvNotifier::GetCapacity()) {
        return false;
    }
    auto* observer = new NvNotifier::CCustomisedObserver<CFieldbus>(*this, &CFieldbus::OnNvNotification);
    if (!notifier.AppendObserver(observer)) {
        delete observer;
        return false;
    }
    m_nv_notifier = &notifier;
    m_nv_observer = observer;
    return true;
}

void CFieldbus::OnNvNotification(NvParameters::NotificationType value)
{
    if (value == NvParameters::SaveFinished) {
        OnNvParameterEvent();
    } else if (value > NvParameters::FilesRead) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_UNKNOWN_NV_NOTIFICATION, static_cast<int>(value));
    }
}

std::uint32_t CFieldbus::GetSamplePeriodUs() const
{
    return TicksToMicroseconds(m_cycle_time);
}

EStatus CFieldbus::SetSamplePeriodUs(std::uint16_t requester, std::uint32_t microseconds)
{
    const std::uint32_t ticks = MicrosecondsToTicks(microseconds);
    // The axes' interpolation follows the fieldbus cycle.
    if (m_command_list == nullptr || !m_command_list->IsInstanceAvailable(ID_AXIS_MANAGER_CYCLE, 1)) {
        return CmdStatus::DataNotFound;
    }
    EStatus status = SetCycleTime(requester, ticks);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CCommandRequest request;
    request.id = ID_AXIS_MANAGER_CYCLE;
    request.operation = CmdOperation::WriteInternal;
    request.value = ticks;
    request.requester = requester;
    status = m_command_list->GetCommandInstance(ID_AXIS_MANAGER_CYCLE, 1)->Execute(request);
    if (status != STATUS_SUCCESS) {
        // A refused period leaves the fieldbus on the cycle it had: the
        // cycle it just accepted goes back.
        (void)SetCycleTime(requester, m_cycle_time);
        return status;
    }
    m_cycle_time = ticks;
    return STATUS_SUCCESS;
}

void CFieldbus::RegisterCommands(CCommandList& list)
{
    if (m_type == FieldbusTypes::ANALOG) {
        return;
    }
    const char* prefix = nullptr;
    switch (m_type) {
    case FieldbusTypes::ETHERCAT:
    case FieldbusTypes::CANOPEN: prefix = "CANOPEN"; break;
    case FieldbusTypes::ETHERNET_IP: prefix = "EIP"; break;
    case FieldbusTypes::PROFINET: prefix = "PROFINET"; break;
    default: VRX_FAIL_AT("CFieldbus.cpp", __LINE__);
    }
    const std::string name = std::string(prefix) + SAMPLE_PERIOD_SUFFIX;
    auto getter = std::make_shared<CGetCmdDataReturnType<CFieldbus, std::uint32_t>>(
        this, [](CFieldbus* fieldbus) { return fieldbus->GetSamplePeriodUs(); });
    CCommand* period = nullptr;
    if (m_type == FieldbusTypes::ETHERCAT || m_type == FieldbusTypes::CANOPEN) {
        period = new CReadWriteCommand<std::uint32_t>(
            ID_SAMPLE_PERIOD, name.c_str(), 1, DEFAULT_SAMPLE_PERIOD_US, ATT_NV, 0, FieldbusDataType::Integer, true,
            getter,
            std::make_shared<CSetCmdDataSourceReturnEStatus<CFieldbus, std::uint32_t>>(
                this, [](CFieldbus* fieldbus, std::uint16_t requester, std::uint32_t value) {
                    return fieldbus->SetSamplePeriodUs(requester, value);
                }),
            std::make_shared<CCommandLimitsRange<std::uint32_t>>(SamplePeriods()));
    } else {
        period = new CReadOnlyCommand<std::uint32_t>(ID_SAMPLE_PERIOD, name.c_str(), 1, 0, 0, 0,
                                                     FieldbusDataType::Integer, getter);
    }
    period->SetUnits(SAMPLE_PERIOD_UNITS);
    list.RegisterCommand(period);
    list.RegisterCommand(new CReadOnlyCommand<FieldbusType>(
        ID_FIELDBUS_TYPE, "FBUS.TYPE", 1, 0, ATT_READONLY | ATT_INT8, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CFieldbus, FieldbusType>>(
            this, [](CFieldbus* fieldbus) { return fieldbus->GetType(); })));
    list.RegisterCommand(new CInfoCommand<CFieldbus>(
        ID_INFORMATION, "", this, [](CFieldbus* fieldbus, CCharBuf& output) { return fieldbus->PrintInfo(output); }));
    RegisterFieldbusCommands(list);
}

void CFieldbus::ReportMappingFault(IModelHost& tessaform, const std::string& text, std::uint16_t slot)
{
    for (std::uint16_t record = 0; record < MAPPING_FAULT_RECORDS; ++record) {
        tessaform.ReportFault(MAPPING_FAULT_BIT, record, text, slot);
    }
}

void CFieldbus::CheckFieldbusMapping(CCommandList& list, IModelHost& tessaform)
{
    if (m_type == FieldbusTypes::CANOPEN) {
        return;
    }
    bool appended = false;
    for (const auto& [offset, entry] : tessaform.GetFieldbusEntries()) {
        const auto number = static_cast<std::uint16_t>(MAPPING_NUMBER_BASE + offset);
        const auto slot = static_cast<std::uint16_t>(entry.slot);
        const std::string where = " mapped to offset " + std::to_string(offset);
        // The entry only names its keyword: it is looked up, never run.
        const CExpected<CCommand*> found =
            entry.keyword.empty() ? CExpected<CCommand*>(nullptr, CmdStatus::UnknownFault) : list.FindCommand(entry.keyword);
        if (!found.HasValue() || found.Value() == nullptr) {
            ReportMappingFault(tessaform, "Command " + entry.keyword + where + " does not exist.", slot);
            continue;
        }
        const CCommand& command = *found.Value();
        const std::uint64_t flags = command.GetFlags();
        std::uint32_t kind = FieldbusCyclicInfo::NOT_CYCLIC;
        if ((flags & ATT_ARRAY) != 0 && entry.access != 0) {
            ReportMappingFault(tessaform,
                               "Array command " + entry.keyword + where + " cannot be cyclically accessed.", slot);
        } else if (entry.access == DIRECTION_READ_BY_MASTER) {
            if ((flags & ATT_WRITEONLY) != 0) {
                ReportMappingFault(tessaform,
                                   "Command " + entry.keyword + where +
                                       " is write only but is configured to be cyclically read.",
                                   slot);
            } else {
                kind = FieldbusCyclicInfo::READ_BY_MASTER;
            }
        } else if (entry.access == DIRECTION_WRITTEN_BY_MASTER) {
            if ((flags & ATT_READONLY) != 0) {
                ReportMappingFault(tessaform,
                                   "Command " + entry.keyword + where +
                                       " is read only but is configured to be cyclically written.",
                                   slot);
            } else {
                kind = FieldbusCyclicInfo::WRITTEN_BY_MASTER;
            }
        }
        FieldbusParameter parameter;
        parameter.keyword_id = command.GetId();
        parameter.instance = command.GetInstance();
        parameter.parameter_number = number;
        parameter.cyclic.kind = kind;
        parameter.cyclic.keyword_id = command.GetId();
        parameter.cyclic.is_signed = (flags & ATT_SIGNED) != 0 ? 1 : 0;
        parameter.cyclic.wide = IsWideValue(command) ? 1 : 0;
        parameter.cyclic.present = number <= MAPPING_PRESENT_LIMIT ? 1 : 0;
        m_table.Entries().push_back(std::move(parameter));
        appended = true;
    }
    if (appended) {
        SortFieldbusTable(m_table);
    }
}
