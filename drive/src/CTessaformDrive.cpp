#include "CTessaformDrive.h"

#include <algorithm>
#include <limits>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "Log.h"

namespace {

constexpr const char* SOURCE_PATH = "drive/src/CTessaformDrive";
constexpr const char* NO_FAULTS = "No faults";
constexpr const char* NO_WARNINGS = "No warnings";
constexpr const char* LINE_END = "\r\n";
constexpr std::uint8_t FB_INTEGER = 1;
constexpr std::uint8_t NV_FILES_READ = 5;

// The object-number base of the fieldbus entries by fieldbus kind.
std::uint16_t FieldbusObjectBase(std::uint8_t kind)
{
    switch (kind) {
    case 2:
    case 3: return 0x4C00;
    case 4:
    case 5: return 8000;
    default: return 0;
    }
}

const char* AccessText(std::uint8_t access)
{
    switch (access) {
    case 0: return "Read/Write";
    case 1: return "Cyclic Read";
    case 2: return "Cyclic Write";
    default: return "";
    }
}

void AddOnce(std::vector<std::string>& texts, const std::string& text)
{
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
        texts.push_back(text);
    }
}

EStatus PrintTexts(const std::vector<std::string>& texts, const char* empty, CCharBuf& out)
{
    if (texts.empty()) {
        out << empty;
        return STATUS_SUCCESS;
    }
    for (const std::string& text : texts) {
        out << text.c_str() << LINE_END;
    }
    return STATUS_SUCCESS;
}

}  // namespace

CTessaformDrive::CTessaformDrive()
{
    for (AxisModelSignals& record : m_axisSignals) {
        record.drive = this;
        record.SelectOwnOutputs();
    }
}

CTessaformDrive::~CTessaformDrive() = default;

std::string CTessaformDrive::GetBlockName(std::uint8_t slot, std::size_t block) const
{
    if (slot >= MODEL_SLOTS || !m_models[slot] || block >= Tessaform::CTessaformModelInfo::MAX_BLOCKS) {
        return {};
    }
    return m_models[slot]->m_block_names[block];
}

CCommand* CTessaformDrive::GetCommand(std::uint16_t id, std::uint16_t instance) const
{
    if (m_command_list == nullptr || instance == 0) {
        return nullptr;
    }
    const std::vector<CCommand*> instances = m_command_list->GetInstances(id);
    return instance - 1U < instances.size() ? instances[instance - 1U] : nullptr;
}

void CTessaformDrive::RegisterCommands(CCommandList& list, std::uint8_t axis_count)
{
    m_command_list = &list;
    list.RegisterCommand(new CInfoCommand<CTessaformDrive>(
        ID_FAULTS, "TF.FAULTS", this, [](CTessaformDrive* drive, CCharBuf& out) { return drive->PrintFaults(out); }));
    list.RegisterCommand(new CInfoCommand<CTessaformDrive>(
        ID_WARNINGS, "TF.WARNINGS", this,
        [](CTessaformDrive* drive, CCharBuf& out) { return drive->PrintWarnings(out); }));
    // One full-range limits object serves every fieldbus keyword.
    const auto limits = std::make_shared<CCommandLimitsMinMax<std::int32_t>>(
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    const std::uint8_t axes = static_cast<std::uint8_t>(std::min<std::size_t>(axis_count, AXIS_RECORDS));
    for (std::uint8_t axis = 1; axis <= axes; ++axis) {
        AxisModelSignals& record = m_axisSignals[axis - 1U];
        for (std::uint16_t entry = 1; entry <= AxisModelSignals::FIELDBUS_VALUES; ++entry) {
            std::int32_t* value = &record.fieldbusValues[entry - 1U];
            const std::string name = "AXIS#.TF.FBUS" + std::to_string(entry);
            list.RegisterCommand(new CReadWriteCommand<std::int32_t>(
                static_cast<std::uint16_t>(ID_FBUS_BASE + entry), name.c_str(), axis, 0, ATT_RECORDABLE, 0,
                FB_INTEGER, true, std::make_shared<CGetCmdDataDirect<std::int32_t>>(value),
                std::make_shared<CSetCmdDataDirect<std::int32_t>>(value), limits));
        }
        RegisterCompensationTableCommands(list, axis);
    }
    list.RegisterCommand(new CInfoCommand<CTessaformDrive>(
        ID_FIELDBUS_ENTRIES, "TF.FIELDBUSENTRIES", this,
        [](CTessaformDrive* drive, CCharBuf& out) { return drive->PrintFieldbusEntries(out); }));
}

void CTessaformDrive::RegisterCompensationTableCommands(CCommandList& list, std::uint8_t axis)
{
    SCompensationTable& table = m_compensationTables[axis - 1U];
    table.data.assign(SCompensationTable::CAPACITY, 0);
    const auto full_range = std::make_shared<CCommandLimitsMinMax<std::int64_t>>(
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    const auto flag = std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1);
    // An empty table at first: no index is valid until a size is written.
    auto* data = new CReadWriteArrayCommand<std::int64_t>(
        145, "AXIS#.IL.COMPTABLE.DATA", axis, 0, 1, 0, 0, 0, FB_INTEGER,
        std::make_shared<CGetCmdArrayDataDirect<std::int64_t>>(table.data.data()),
        std::make_shared<CSetCmdArrayDataDirect<std::int64_t>>(table.data.data()), full_range);
    list.RegisterCommand(data);
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        146, "AXIS#.IL.COMPTABLE.DATA.SIZE", axis, 0, 0, 0, FB_INTEGER, true,
        std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&table.size),
        std::make_shared<CSetCmdDataReturnEStatus<CCommand, std::uint16_t>>(
            data,
            [&table](CCommand* array, std::uint16_t size) {
                table.size = size;
                // The elements stay in place; only the valid index range
                // follows the size.
                return array->SetIndexRange(size == 0 ? 1 : 0, static_cast<std::uint16_t>(size == 0 ? 0 : size - 1U),
                                            nullptr, nullptr);
            }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, static_cast<std::uint16_t>(SCompensationTable::CAPACITY))));
    const auto read_write = [&list, axis](std::uint16_t id, const char* name, std::int64_t* value,
                                          const std::shared_ptr<CCommandLimitsMinMax<std::int64_t>>& limits) {
        list.RegisterCommand(new CReadWriteCommand<std::int64_t>(
            id, name, axis, *value, 0, 0, FB_INTEGER, true, std::make_shared<CGetCmdDataDirect<std::int64_t>>(value),
            std::make_shared<CSetCmdDataDirect<std::int64_t>>(value), limits));
    };
    const auto flag_keyword = [&list, axis, &flag](std::uint16_t id, const char* name, std::uint8_t* value) {
        list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
            id, name, axis, *value, 0, 0, FB_INTEGER, true, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(value),
            std::make_shared<CSetCmdDataDirect<std::uint8_t>>(value), flag));
    };
    flag_keyword(147, "AXIS#.IL.COMPTABLE.ENABLE", &table.enable);
    list.RegisterCommand(new CReadOnlyCommand<std::int64_t>(148, "AXIS#.IL.COMPTABLE.INPUT", axis, 0, 0, 0, FB_INTEGER,
                                                            std::make_shared<CGetCmdDataDirect<std::int64_t>>(&table.input)));
    read_write(149, "AXIS#.IL.COMPTABLE.MAX", &table.maximum, full_range);
    read_write(150, "AXIS#.IL.COMPTABLE.MIN", &table.minimum, full_range);
    flag_keyword(151, "AXIS#.IL.COMPTABLE.MODULO", &table.modulo);
    read_write(152, "AXIS#.IL.COMPTABLE.MODULOVALUE", &table.modulo_value, full_range);
    list.RegisterCommand(new CReadOnlyCommand<std::int64_t>(153, "AXIS#.IL.COMPTABLE.OUTPUT", axis, 0, 0, 0, FB_INTEGER,
                                                            std::make_shared<CGetCmdDataDirect<std::int64_t>>(&table.output)));
}

void CTessaformDrive::ReportFault(std::uint32_t bits, std::uint16_t axis_index, const std::string& text,
                                  std::uint16_t slot)
{
    if (axis_index < AXIS_RECORDS) {
        m_faultBits[axis_index] |= bits;
    }
    AddOnce(m_faultTexts, text);
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Tessaform Fault: %s", text.c_str());
    if (slot < MODEL_SLOTS && m_models[slot]) {
        m_models[slot]->m_loaded = 0;
    }
}

void CTessaformDrive::ReportWarning(std::uint32_t bits, std::uint16_t axis_index, const std::string& text)
{
    if (axis_index < AXIS_RECORDS) {
        m_warningBits[axis_index] |= bits;
    }
    AddOnce(m_warningTexts, text);
}

void CTessaformDrive::ReportModelLoadFailure(bool factory, std::uint8_t slot, std::uint16_t axis_index)
{
    if (axis_index < AXIS_RECORDS) {
        AxisModelSignals& record = m_axisSignals[axis_index];
        (factory ? record.factoryModelFailed : record.userModelFailed) = 1;
        if (slot < 16) {
            record.failedModelMask = static_cast<std::uint16_t>(record.failedModelMask | (1U << slot));
        }
    }
    ReportFault(0, axis_index,
                std::string(factory ? "Factory Model# " : "User Model# ") + std::to_string(slot) + " failed to load.",
                slot);
}

void CTessaformDrive::ReportFactoryModelLoadFailure(std::uint8_t slot, std::uint16_t axis_index)
{
    ReportModelLoadFailure(true, slot, axis_index);
}

void CTessaformDrive::ReportUserModelLoadFailure(std::uint8_t slot, std::uint16_t axis_index)
{
    ReportModelLoadFailure(false, slot, axis_index);
}

ModelFeedbackLink& CTessaformDrive::ConnectFeedbackBlock(std::uint32_t feedback_id, std::uint16_t slot)
{
    if (feedback_id >= FIRST_FEEDBACK_ID && feedback_id < FIRST_FEEDBACK_ID + MODEL_FEEDBACK_SLOTS) {
        ModelFeedbackLink& link = m_feedbackLinks[feedback_id - FIRST_FEEDBACK_ID];
        if (link.connected != 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                    "Feedback [%d] already initialized. Ignoring first block's connection.",
                    static_cast<int>(feedback_id));
        }
        link.connected = 1;
        return link;
    }
    const std::string text = "Feedback Block with feedback # " + std::to_string(feedback_id) + " is invalid";
    for (std::uint16_t axis_index = 0; axis_index < AXIS_RECORDS; ++axis_index) {
        ReportFault(FAULT_INVALID_BLOCK, axis_index, text, slot);
    }
    m_spareFeedbackLink.connected = 1;
    return m_spareFeedbackLink;
}

bool CTessaformDrive::IsFeedbackConnected(std::uint32_t feedback_id) const
{
    if (feedback_id >= FIRST_FEEDBACK_ID && feedback_id < FIRST_FEEDBACK_ID + MODEL_FEEDBACK_SLOTS) {
        return m_feedbackLinks[feedback_id - FIRST_FEEDBACK_ID].connected != 0;
    }
    return false;
}

void CTessaformDrive::AddFieldbusTableEntry(std::uint8_t slot, SFieldbusTableEntry entry)
{
    if (slot >= FIRST_USER_SLOT && slot <= LAST_USER_SLOT) {
        m_fieldbusTables[slot - FIRST_USER_SLOT].push_back(std::move(entry));
    }
}

const std::vector<CTessaformDrive::SFieldbusTableEntry>& CTessaformDrive::GetFieldbusTable(std::uint8_t slot) const
{
    static const std::vector<SFieldbusTableEntry> none;
    return slot >= FIRST_USER_SLOT && slot <= LAST_USER_SLOT ? m_fieldbusTables[slot - FIRST_USER_SLOT] : none;
}

void CTessaformDrive::OnNvParametersNotification(std::uint8_t type)
{
    if (type != NV_FILES_READ) {
        return;
    }
    for (CCommand* command : m_observerSetCommands) {
        std::uint64_t value = 0;
        if (command->GetValue(value) == STATUS_SUCCESS) {
            (void)command->SetValue(value);
        }
    }
}

EStatus CTessaformDrive::PrintFaults(CCharBuf& out) const { return PrintTexts(m_faultTexts, NO_FAULTS, out); }

EStatus CTessaformDrive::PrintWarnings(CCharBuf& out) const { return PrintTexts(m_warningTexts, NO_WARNINGS, out); }

EStatus CTessaformDrive::PrintFieldbusEntries(CCharBuf& out) const
{
    const std::uint16_t base = FieldbusObjectBase(m_fieldbusKind);
    for (const auto& [offset, entry] : m_fieldbusEntries) {
        out << static_cast<std::uint32_t>(static_cast<std::uint16_t>(base + offset)) << ", " << entry.keyword.c_str()
            << ", " << AccessText(entry.access) << LINE_END;
    }
    return STATUS_SUCCESS;
}
