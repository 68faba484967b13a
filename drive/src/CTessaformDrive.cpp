#include "CTessaformDrive.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CFeedbackManager.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "Convert/CConvert.h"
#include "Log.h"
#include "ModelImage.h"
#include "Tessaform/TfBlockCommands.h"
#include "Tessaform/TfModelListCommands.h"
#include "TfLoader.h"

namespace {

constexpr const char* TESSAFORM_DRIVE_SOURCE_PATH = "drive/src/CTessaformDrive";
constexpr const char* TESSAFORM_DRIVE_NO_FAULTS = "No faults";
constexpr const char* NO_WARNINGS = "No warnings";
constexpr const char* LINE_END = "\r\n";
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


// The loop signals of the output-block checks, by counter index.
constexpr std::size_t SIGNALS = AxisModelSignals::OUTPUT_BLOCK_COUNTERS;
constexpr std::array<const char*, SIGNALS> SIGNAL_NAMES = {
    "PL.CMD",          "PL.LOOPFB",        "PL.ERR",
    "PositionIntegratorOutput", "VL.CMD", "VL.FB",
    "VL.ERR",          "TrajectoryVelocityCommand", "IL.FF",
    "VL.OPENLOOPFBINTERNAL", "VL.PIOUTINTERNAL", "IL.PREBODEEXCITATION",
    "VL.FF",           "PL.PIOUTINTERNAL", "PL.CMD.OFFSET",
    "Accel Differentiator", "Torque Output", "Torque Output DCmd",
    "Position Command", "Position Feedback", "Velocity Command",
    "Bode Torque",     "Bode Velocity",    "PL.CMD.TFOFFSET",
    "PL.FB.TFOFFSET",  "VL.FB.TFOFFSET",   "IL.TFFF",
    "VL.TFFF",         "FBUS_PL_FF"};
// Signals 0-14 are output blocks, 18-26 input blocks; 16 is the torque
// output and 17 its direct-command form.
constexpr std::size_t LAST_CHECKED_OUTPUT = 14;
constexpr std::size_t SIGNAL_TORQUE_OUTPUT = 16;
constexpr std::size_t SIGNAL_TORQUE_OUTPUT_DCMD = 17;
constexpr std::size_t FIRST_CHECKED_INPUT = 18;
constexpr std::size_t LAST_CHECKED_INPUT = 26;

struct SCountedKind
{
    std::uint16_t type;
    std::uint8_t signal;
};
constexpr std::array<SCountedKind, 33> COUNTED_KINDS = {{
    {79, 0},   {114, 0},  {78, 1},   {113, 1},  {77, 2},   {112, 2},  {87, 3},   {73, 4},   {74, 5},
    {76, 6},   {88, 7},   {75, 8},   {96, 9},   {97, 10},  {98, 11},  {99, 12},  {100, 13}, {131, 14},
    {136, 15}, {51, 16},  {127, 17}, {17, 18},  {105, 18}, {3, 19},   {104, 19}, {64, 20},  {85, 21},
    {86, 22},  {118, 23}, {139, 24}, {141, 25}, {116, 26}, {117, 27},
}};

constexpr std::uint16_t TYPE_ANALOG_OUTPUT = 6;
constexpr std::uint16_t TYPE_IO_OUTPUT = 36;
constexpr std::uint16_t TYPE_MEMOUT_USER = 43;
constexpr std::uint16_t TYPE_OUTPUT = 51;
constexpr std::uint16_t TYPE_SIMULATED_FEEDBACK = 89;
constexpr std::uint16_t TYPE_SIMULATED_FEEDBACK_S64 = 90;
constexpr std::uint16_t TYPE_ACCEL_DIFF = 136;

// The groups of the drive-wide output-block counters: first counter, size,
// the lowest number the first counter stands for, the duplicate text.
struct SCounterGroup
{
    std::size_t first;
    std::size_t size;
    std::uint32_t lowest;
    const char* duplicate;
};
constexpr SCounterGroup ANALOG_OUTPUTS{0, 2, 1, "Duplicate Analog Output Block found"};
constexpr SCounterGroup DIGITAL_OUTPUTS{2, 32, 1, "Duplicate Digital Output Block found"};
constexpr SCounterGroup USER_BUFFER{34, 32, 0, "Duplicate User Buffer Block found"};
constexpr SCounterGroup SIMULATED_FEEDBACKS{66, 5, 57, "Duplicate Simulated Feedback Block found"};
constexpr std::array<SCounterGroup, 4> COUNTER_GROUPS = {ANALOG_OUTPUTS, DIGITAL_OUTPUTS, USER_BUFFER,
                                                         SIMULATED_FEEDBACKS};

// Parameter word n of a block (32-bit words from the start of its area).
std::int32_t Word(const std::uint8_t* parameters, std::size_t n)
{
    return ModelImageBytes::ReadI32(parameters + 4 * n);
}

constexpr std::array<const char*, 3> ACCESS_TEXTS = {"Read/Write", "Cyclic Read", "Cyclic Write"};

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
    Tessaform::CModel::SetHost(this);
    for (AxisModelSignals& record : m_axisSignals) {
        record.drive = this;
        record.SelectOwnOutputs();
    }
}

CTessaformDrive::~CTessaformDrive() { Tessaform::CModel::ForgetHost(this); }

IAxisManager* CTessaformDrive::GetAxes() const { return m_axisManager; }

const IFeedbackManager* CTessaformDrive::GetFeedbacks() const { return m_feedbackManager; }

CAnalogInput* CTessaformDrive::FindLinkedAnalogInput(std::uint8_t number) const
{
    return m_linkTargets.analogInput ? m_linkTargets.analogInput(number) : nullptr;
}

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
    // The shared full-range 32-bit limits serve every fieldbus keyword.
    const std::shared_ptr<CCommandLimits> limits = CConvert::GetInt32Limits();
    const std::uint8_t axes = static_cast<std::uint8_t>(std::min<std::size_t>(axis_count, AXIS_RECORDS));
    for (std::uint8_t axis = 1; axis <= axes; ++axis) {
        AxisModelSignals& record = m_axisSignals[axis - 1U];
        for (std::uint16_t entry = 1; entry <= AxisModelSignals::FIELDBUS_VALUES; ++entry) {
            std::int32_t* value = &record.fieldbusValues[entry - 1U];
            const std::string name = "AXIS#.TF.FBUS" + std::to_string(entry);
            list.RegisterCommand(new CReadWriteCommand<std::int32_t>(
                static_cast<std::uint16_t>(ID_FBUS_BASE + entry), name.c_str(), axis, 0, ATT_RECORDABLE, 0,
                FieldbusDataType::Integer, true, std::make_shared<CGetCmdDataDirect<std::int32_t>>(value),
                std::make_shared<CSetCmdDataDirect<std::int32_t>>(value), limits));
        }
    }
    list.RegisterCommand(new CInfoCommand<CTessaformDrive>(
        ID_FIELDBUS_ENTRIES, "TF.FIELDBUSENTRIES", this,
        [](CTessaformDrive* drive, CCharBuf& out) { return drive->PrintFieldbusEntries(out); }));
}

void CTessaformDrive::ReportFault(std::uint32_t bits, std::uint16_t axis_index, const std::string& text,
                                  std::uint16_t slot)
{
    if (axis_index < AXIS_RECORDS) {
        m_faultBits[axis_index] |= bits;
    }
    AddOnce(m_faultTexts, text);
    VRX_LOG(TESSAFORM_DRIVE_SOURCE_PATH, Log::Thread, Log::Error, "Tessaform Fault: %s", text.c_str());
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

std::shared_ptr<CCommandLimits> CTessaformDrive::GetUserBufferLimits() const { return CConvert::GetDoubleLimits(); }

void CTessaformDrive::RegisterModelListCommands(CCommandList& list)
{
    list.RegisterCommand(new Tessaform::TfBlocklistCommand(*this));
    list.RegisterCommand(new Tessaform::TfModelInfoCommand(*this));
    list.RegisterCommand(new Tessaform::TfLookupTableListCommand(*this));
    list.RegisterCommand(new Tessaform::TfObserverListCommand(*this));
}

ModelFeedbackLink& CTessaformDrive::ConnectFeedbackBlock(std::uint32_t feedback_id, std::uint16_t slot)
{
    if (feedback_id >= FIRST_FEEDBACK_ID && feedback_id < FIRST_FEEDBACK_ID + MODEL_FEEDBACK_SLOTS) {
        ModelFeedbackLink& link = m_feedbackLinks[feedback_id - FIRST_FEEDBACK_ID];
        if (link.connected != 0) {
            VRX_LOG(TESSAFORM_DRIVE_SOURCE_PATH, Log::Thread, Log::Warning,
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
    for (Tessaform::TfObserverSetCommand* command : m_observerSetCommands) {
        command->Reapply();
    }
}

EStatus CTessaformDrive::PrintFaults(CCharBuf& out) const { return PrintTexts(m_faultTexts, TESSAFORM_DRIVE_NO_FAULTS, out); }

EStatus CTessaformDrive::PrintWarnings(CCharBuf& out) const { return PrintTexts(m_warningTexts, NO_WARNINGS, out); }

EStatus CTessaformDrive::PrintFieldbusEntries(CCharBuf& out) const
{
    const std::uint16_t base = FieldbusObjectBase(m_fieldbusKind);
    for (const auto& [offset, entry] : m_fieldbusEntries) {
        const char* access = entry.access < ACCESS_TEXTS.size() ? ACCESS_TEXTS[entry.access] : "";
        out << static_cast<std::uint32_t>(static_cast<std::uint16_t>(base + offset)) << ", " << entry.keyword.c_str()
            << ", " << access << LINE_END;
    }
    return STATUS_SUCCESS;
}

std::size_t CTessaformDrive::CheckedAxisCount() const
{
    return m_axisManager == nullptr ? 0 : std::min<std::size_t>(m_axisManager->GetAxisCount(), AXIS_RECORDS);
}

EStatus CTessaformDrive::SetModelState(std::uint8_t slot, bool active)
{
    if (slot >= MODEL_SLOTS) {
        return CmdStatus::InvalidIndex;
    }
    const std::shared_ptr<Tessaform::CModel> model = m_models[slot];
    if (!model) {
        return active ? CmdStatus::ModelNotLoaded : STATUS_SUCCESS;
    }
    if (model->m_loader_record == nullptr || model->m_loaded == 0) {
        return CmdStatus::ConfigurationError;
    }
    // The axes read their bindings in the control loop: nothing changes
    // under an enabled axis.
    if (m_axisManager != nullptr && m_axisManager->IsAnyAxisEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    m_unboundUserModels.clear();
    model->m_active = active ? 1 : 0;
    RecheckOutputBlocks();
    for (std::uint8_t user = FIRST_USER_SLOT; user <= LAST_USER_SLOT; ++user) {
        const std::shared_ptr<Tessaform::CModel>& candidate = m_models[user];
        if (!candidate || candidate->m_active == 0 || candidate->m_loader_record == nullptr ||
            candidate->m_loaded == 0) {
            continue;
        }
        const bool bound = std::any_of(m_axisSignals.begin(), m_axisSignals.end(),
                                       [&candidate](const AxisModelSignals& record) {
                                           return record.boundModel == candidate;
                                       });
        if (!bound) {
            m_unboundUserModels.push_back(candidate);
        }
    }
    return STATUS_SUCCESS;
}

void CTessaformDrive::MarkTorqueBlocks()
{
    CountActiveModels();
    UpdateTorqueBlocks();
    for (std::size_t index = 0; index < CheckedAxisCount(); ++index) {
        VerifyTorqueOutput(index);
    }
}

void CTessaformDrive::RecheckOutputBlocks()
{
    CountActiveModels();
    UpdateTorqueBlocks();
    m_warningBits.fill(0);
    m_warningTexts.clear();
    VerifyOutputBlocks();
}

void CTessaformDrive::CountActiveModels()
{
    m_outputBlockCounters.fill(0);
    const std::size_t axes = CheckedAxisCount();
    for (std::size_t index = 0; index < axes; ++index) {
        m_axisSignals[index].BindEmptyModel();
    }
    for (std::size_t slot = 1; slot <= LAST_USER_SLOT; ++slot) {
        if (m_models[slot] && m_models[slot]->m_active != 0) {
            CountOutputBlocks(m_models[slot]);
        }
    }
}

void CTessaformDrive::UpdateTorqueBlocks()
{
    const std::size_t axes = CheckedAxisCount();
    for (std::size_t index = 0; index < AXIS_RECORDS; ++index) {
        const AxisModelSignals& record = m_axisSignals[index];
        // Exactly one torque output among the active models, in the loaded
        // model the axis is bound to. A model that failed to link (its
        // loaded flag cleared) drives nothing.
        const bool valid = index < axes && record.outputBlockCounters[SIGNAL_TORQUE_OUTPUT] == 1 &&
                           record.boundModel && record.boundModel != record.emptyModel &&
                           record.boundModel->m_loaded != 0;
        SAxisValues& values = m_values[index];
        values.torque_block_valid = valid;
        values.torque_block_ready = valid;
        // The block's load parameter follows the motor it now drives.
        if (valid && record.axis != nullptr) {
            // The records' axes are the drive's axes (each set its own).
            static_cast<CAxis*>(record.axis)->UpdateTorqueBlockLoad();
        }
    }
}

void CTessaformDrive::CountOutputBlocks(const std::shared_ptr<Tessaform::CModel>& model)
{
    const std::size_t axes = CheckedAxisCount();
    const auto count_drive_wide = [this](const SCounterGroup& group, std::int64_t number) {
        if (number >= group.lowest && number < static_cast<std::int64_t>(group.lowest + group.size)) {
            std::uint8_t& counter = m_outputBlockCounters[group.first + static_cast<std::size_t>(number - group.lowest)];
            counter = static_cast<std::uint8_t>(counter + 1U);
        }
    };
    // The dictionary visits the blocks by ascending name.
    for (const auto& [name, info] : model->m_blocks) {
        if (info.parameters == nullptr) {
            continue;
        }
        const std::uint16_t type = info.type;
        const auto kind = std::find_if(COUNTED_KINDS.begin(), COUNTED_KINDS.end(),
                                       [type](const SCountedKind& counted) { return counted.type == type; });
        if (kind != COUNTED_KINDS.end()) {
            const std::int32_t axis = Word(info.parameters, type == TYPE_ACCEL_DIFF ? 4 : 1);
            if (axis < 1 || static_cast<std::size_t>(axis) > axes) {
                continue;
            }
            AxisModelSignals& record = m_axisSignals[static_cast<std::size_t>(axis) - 1U];
            std::uint8_t& counter = record.outputBlockCounters[kind->signal];
            counter = static_cast<std::uint8_t>(counter + 1U);
            if (type == TYPE_OUTPUT) {
                const bool bound_elsewhere =
                    std::any_of(m_axisSignals.begin(), m_axisSignals.end(),
                                [&model](const AxisModelSignals& other) { return other.boundModel == model; });
                // A model drives one axis's torque; a later model's torque
                // output takes the axis over (the duplicate is warned of).
                record.boundModel = bound_elsewhere ? record.emptyModel : model;
            }
            continue;
        }
        switch (type) {
        case TYPE_ANALOG_OUTPUT: {
            const std::int32_t number = Word(info.parameters, 1);
            if (number >= 1 && number <= 2 && m_linkTargets.analogOutput &&
                m_linkTargets.analogOutput(static_cast<std::uint8_t>(number)) != nullptr) {
                count_drive_wide(ANALOG_OUTPUTS, number);
            }
            break;
        }
        case TYPE_IO_OUTPUT: {
            const std::int32_t number = Word(info.parameters, 1);
            if (number >= 1 && number <= 32 && m_linkTargets.digitalOutput &&
                m_linkTargets.digitalOutput(static_cast<std::uint8_t>(number)) != nullptr) {
                count_drive_wide(DIGITAL_OUTPUTS, number);
            }
            break;
        }
        case TYPE_MEMOUT_USER: count_drive_wide(USER_BUFFER, Word(info.parameters, 2)); break;
        case TYPE_SIMULATED_FEEDBACK:
        case TYPE_SIMULATED_FEEDBACK_S64: count_drive_wide(SIMULATED_FEEDBACKS, Word(info.parameters, 1)); break;
        default: break;
        }
    }
}

void CTessaformDrive::VerifyTorqueOutput(std::size_t index)
{
    const std::uint8_t count = m_axisSignals[index].outputBlockCounters[SIGNAL_TORQUE_OUTPUT];
    const std::string text = "Axis: " + std::to_string(index + 1U) + ", ";
    if (count == 0) {
        ReportWarning(WARNING_MISSING_TORQUE_OUTPUT, static_cast<std::uint16_t>(index),
                      text + "Missing Output Block: " + SIGNAL_NAMES[SIGNAL_TORQUE_OUTPUT]);
    } else if (count > 1) {
        ReportWarning(WARNING_DUPLICATE_TORQUE_OUTPUT, static_cast<std::uint16_t>(index),
                      text + "Duplicate Output Block: " + SIGNAL_NAMES[SIGNAL_TORQUE_OUTPUT]);
    }
}

void CTessaformDrive::VerifyOutputBlocks()
{
    const std::size_t axes = CheckedAxisCount();
    for (std::size_t index = 0; index < axes; ++index) {
        const auto& counters = m_axisSignals[index].outputBlockCounters;
        const std::string axis = "Axis: " + std::to_string(index + 1U) + ", ";
        const auto warn = [this, index](std::uint32_t bits, const std::string& text) {
            ReportWarning(bits, static_cast<std::uint16_t>(index), text);
        };
        for (std::size_t signal = 0; signal <= LAST_CHECKED_OUTPUT; ++signal) {
            if (counters[signal] > 1) {
                warn(WARNING_CONFIGURATION, axis + "Duplicate Output Block: " + SIGNAL_NAMES[signal]);
            }
        }
        if (counters[SIGNAL_TORQUE_OUTPUT_DCMD] > 1) {
            warn(WARNING_CONFIGURATION, axis + "Duplicate Output Block: " + SIGNAL_NAMES[SIGNAL_TORQUE_OUTPUT_DCMD]);
        }
        for (std::size_t signal = 0; signal <= LAST_CHECKED_OUTPUT; ++signal) {
            if (counters[signal] == 0) {
                warn(WARNING_CONFIGURATION, axis + "Missing Output Block: " + SIGNAL_NAMES[signal]);
            }
        }
        VerifyTorqueOutput(index);
        for (std::size_t signal = FIRST_CHECKED_INPUT; signal <= LAST_CHECKED_INPUT; ++signal) {
            if (counters[signal] == 0) {
                warn(WARNING_CONFIGURATION, axis + "Missing Input Block: " + SIGNAL_NAMES[signal]);
            }
        }
    }
    for (const SCounterGroup& group : COUNTER_GROUPS) {
        const auto first = m_outputBlockCounters.begin() + static_cast<std::ptrdiff_t>(group.first);
        if (std::any_of(first, first + static_cast<std::ptrdiff_t>(group.size),
                        [](std::uint8_t counter) { return counter > 1; })) {
            ReportWarning(WARNING_CONFIGURATION, 0, group.duplicate);
        }
    }
}

void CTessaformDrive::RegisterFieldbusEntries(std::uint8_t slot)
{
    const auto fault = [this, slot](const std::string& text) {
        for (std::uint16_t axis_index = 0; axis_index < AXIS_RECORDS; ++axis_index) {
            ReportFault(FAULT_INVALID_BLOCK, axis_index, text, slot);
        }
    };
    for (const SFieldbusTableEntry& entry : GetFieldbusTable(slot)) {
        // The offset is kept in 16 bits (65537 is offset 1).
        const auto offset = static_cast<std::uint16_t>(std::strtoull(entry.offset.c_str(), nullptr, 10));
        if (offset > MAX_FIELDBUS_OFFSET) {
            fault("Invalid offset " + std::to_string(offset) + " assigned to keyword " + entry.keyword +
                  ". Offset must be between 0 and " + std::to_string(MAX_FIELDBUS_OFFSET) + ".");
            continue;
        }
        const auto held = m_fieldbusEntries.find(offset);
        if (held != m_fieldbusEntries.end()) {
            const char* file = TfLoader::SlotFileName(held->second.slot);
            fault("Offset " + std::to_string(offset) + " assigned to keyword " + entry.keyword +
                  " was already assigned to keyword " + held->second.keyword + " in model " +
                  (file != nullptr ? file : "") + ".");
            continue;
        }
        const auto access = std::find(ACCESS_TEXTS.begin(), ACCESS_TEXTS.end(), entry.access);
        if (access == ACCESS_TEXTS.end()) {
            VRX_LOG(TESSAFORM_DRIVE_SOURCE_PATH, Log::Thread, Log::Error,
                    "Invalid fieldbus access '%s' specified in Tessaform model %d for keyword %s at offset %d",
                    entry.access.c_str(), static_cast<int>(slot), entry.keyword.c_str(), static_cast<int>(offset));
            continue;
        }
        m_fieldbusEntries.emplace(
            offset, SFieldbusEntry{slot, entry.keyword, static_cast<std::uint8_t>(access - ACCESS_TEXTS.begin())});
    }
}
