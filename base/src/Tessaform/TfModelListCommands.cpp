#include "Tessaform/TfModelListCommands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadOnlyCommand.h"
#include "ModelImage.h"
#include "Tessaform/CModel.h"
#include "Tessaform/IModelHost.h"
#include "TfLoader.h"
#include "Utilities.h"

namespace Tessaform {

namespace {

constexpr const char* LIBRARY_VERSION_TEXT = "Tessaform Library Version: ";
constexpr std::uint16_t TYPE_OBSERVER = 50;
constexpr std::size_t KEYWORD_NAME_BYTES = 32;

// The runnable blocks of a model: its loader record's block count.
std::size_t RunnableCount(const CModel& model)
{
    if (model.m_loader_record == nullptr) {
        return 0;
    }
    return std::min<std::size_t>(model.m_loader_record->body.blockCount, CModel::MAX_BLOCKS);
}

// A keyword name of a block's set-up data; empty past the end of its copy.
std::string SetupName(const CModel& model, std::size_t index, std::size_t offset)
{
    const CTessaformModelInfo::BlockInfo* info = model.FindBlock(model.m_block_names[index]);
    const std::uint8_t* extra = model.GetBlockExtraData(index);
    if (info == nullptr || extra == nullptr || offset >= info->extraBytes) {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(extra + offset);
    return std::string(text, strnlen(text, std::min(KEYWORD_NAME_BYTES, info->extraBytes - offset)));
}

// The parameter area's bytes of a block as the loader built it.
std::size_t ParameterBytes(const CModel& model, std::size_t index)
{
    const auto& block = model.m_block_objects[index];
    return block && block->GetExecEntry() != nullptr ? block->GetExecEntry()->parameterBytes : 0;
}

std::int32_t ParameterI32(const CModel& model, std::size_t index, std::size_t offset)
{
    const std::uint8_t* parameters = model.GetBlockParameters(index);
    if (parameters == nullptr || offset + 4 > ParameterBytes(model, index)) {
        return 0;
    }
    return ModelImageBytes::ReadI32(parameters + offset);
}

std::uint8_t ParameterU8(const CModel& model, std::size_t index, std::size_t offset)
{
    const std::uint8_t* parameters = model.GetBlockParameters(index);
    if (parameters == nullptr || offset + 1 > ParameterBytes(model, index)) {
        return 0;
    }
    return parameters[offset];
}

}  // namespace

TfModelListCommand::TfModelListCommand(std::uint16_t id, const char* name, std::uint64_t flags_high,
                                       const IModelHost& drive)
    : CCommand(id, name, 1, ATT_INFO, static_cast<std::uint32_t>(flags_high), FieldbusDataType::None), m_drive(drive)
{
}

EStatus TfModelListCommand::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Read && request.operation != CmdOperation::ReadInternal) {
        return CmdStatus::InvalidData;
    }
    if (request.output == nullptr) {
        return CmdStatus::UnknownFault;
    }
    const ObjectData::Info arguments = request.GetInfo();
    const std::uint16_t count = arguments.texts == nullptr ? 0 : arguments.count;
    return Print(*request.output, count, arguments.texts);
}

const CModel* TfModelListCommand::ModelAt(std::uint8_t slot) const { return m_drive.Model(slot).get(); }

void TfModelListCommand::ForEachListedBlock(CCharBuf& out, bool (*matches)(std::uint16_t type),
                                            const std::function<void(const CModel&, std::uint8_t, std::size_t)>& print) const
{
    bool written = false;
    for (std::uint8_t row = FIRST_LISTED_SLOT; row <= LAST_LISTED_SLOT; ++row) {
        const CModel* model = ModelAt(row);
        if (model == nullptr) {
            continue;
        }
        const std::size_t blocks = RunnableCount(*model);
        for (std::size_t i = 0; i < blocks; ++i) {
            if (!matches(model->m_block_types[i])) {
                continue;
            }
            // An unnamed block of the kind ends the row's listing.
            if (model->m_block_names[i].empty()) {
                break;
            }
            if (written) {
                out << "\r\n";
            }
            written = true;
            print(*model, row, i);
        }
    }
}

TfBlocklistCommand::TfBlocklistCommand(const IModelHost& drive)
    : TfModelListCommand(ID, NAME, ATT_NOLIST >> 32, drive)
{
}

EStatus TfBlocklistCommand::Print(CCharBuf& out, std::uint16_t count, const char* const* arguments)
{
    std::uint8_t first = FIRST_LISTED_SLOT;
    std::uint8_t last = LAST_LISTED_SLOT;
    if (count > 1) {
        return CmdStatus::WrongArgumentCount;
    }
    if (count == 1) {
        std::int32_t row = 0;
        if (StringToInt32(arguments[0] != nullptr ? arguments[0] : "", row) != STATUS_SUCCESS) {
            return CmdStatus::WrongArgument;
        }
        if (row < FIRST_LISTED_SLOT) {
            return CmdStatus::BelowMinimum;
        }
        if (row > LAST_LISTED_SLOT) {
            return CmdStatus::AboveMaximum;
        }
        first = last = static_cast<std::uint8_t>(row);
    }
    for (std::uint8_t row = first; row <= last; ++row) {
        const CModel* model = ModelAt(row);
        if (model == nullptr) {
            out << "No model[" << row << "]\r\n";
            continue;
        }
        const std::size_t blocks = RunnableCount(*model);
        if (blocks == 0) {
            continue;
        }
        out << "Model: " << row << "\r\n";
        for (std::size_t i = 0; i < blocks; ++i) {
            if (!model->m_block_names[i].empty()) {
                out << static_cast<std::uint32_t>(i) << ": " << model->m_block_names[i] << "\r\n";
            }
        }
    }
    return STATUS_SUCCESS;
}

TfModelInfoCommand::TfModelInfoCommand(const IModelHost& drive) : TfModelListCommand(ID, NAME, 0, drive) {}

EStatus TfModelInfoCommand::Print(CCharBuf& out, std::uint16_t count, const char* const* arguments)
{
    std::uint8_t first = FIRST_LISTED_SLOT;
    std::uint8_t last = LAST_LISTED_SLOT;
    if (count > 1) {
        return CmdStatus::WrongArgumentCount;
    }
    if (count == 1) {
        std::int32_t row = 0;
        if (StringToInt32(arguments[0] != nullptr ? arguments[0] : "", row) != STATUS_SUCCESS ||
            row < FIRST_LISTED_SLOT || row > LAST_LISTED_SLOT || ModelAt(static_cast<std::uint8_t>(row)) == nullptr) {
            return CmdStatus::WrongArgument;
        }
        first = last = static_cast<std::uint8_t>(row);
    }
    // Decimal numbers whatever number format the channel has chosen; the
    // channel gets its format back afterwards.
    CCharBuf::CNumberFormatGuard decimal(out, CCharBuf::kModeDecimal);
    out << LIBRARY_VERSION_TEXT << TfLoader::TfLibraryVersion << "\r\n";
    for (std::uint8_t row = first; row <= last; ++row) {
        const CModel* model = ModelAt(row);
        if (model == nullptr) {
            continue;
        }
        out << row << ": Name(" << model->m_name << "); Version(" << model->m_version << "); State("
            << (model->m_active != 0 ? "Active" : "Inactive") << "); Library Version(" << model->m_lib_version
            << "); Library Revision(" << model->m_lib_revision << ")\r\n";
    }
    return STATUS_SUCCESS;
}

TfLookupTableListCommand::TfLookupTableListCommand(const IModelHost& drive)
    : TfModelListCommand(ID, NAME, ATT_NOLIST >> 32, drive)
{
}

EStatus TfLookupTableListCommand::Print(CCharBuf& out, std::uint16_t, const char* const*)
{
    // Decimal numbers, as in the model information.
    CCharBuf::CNumberFormatGuard decimal(out, CCharBuf::kModeDecimal);
    ForEachListedBlock(
        out, [](std::uint16_t type) { return type == CModel::TYPE_LOOKUP || type == CModel::TYPE_LOOKUP_INT; },
        [&out](const CModel& model, std::uint8_t row, std::size_t i) {
            out << "Table Name:" << model.m_block_names[i] << "\r\n";
            out << "Model:" << row << "\r\n";
            out << "Size:" << ParameterI32(model, i, 20) << "\r\n";
            out << "Array Parameter:" << SetupName(model, i, 36) << "\r\n";
            out << "On/Off Parameter:" << SetupName(model, i, 0) << "\r\n";
            out << "Min Parameter:" << SetupName(model, i, 76) << "\r\n";
            out << "Max Parameter:" << SetupName(model, i, 108) << "\r\n";
            out << "Modulo On/Off Parameter:" << SetupName(model, i, 140) << "\r\n";
            out << "Modulo Value Parameter:" << SetupName(model, i, 172) << "\r\n";
            out << "Table Input Parameter:" << SetupName(model, i, 204) << "\r\n";
            out << "Table Output Parameter:" << SetupName(model, i, 240);
        });
    return STATUS_SUCCESS;
}

TfObserverListCommand::TfObserverListCommand(const IModelHost& drive)
    : TfModelListCommand(ID, NAME, ATT_NOLIST >> 32, drive)
{
}

EStatus TfObserverListCommand::Print(CCharBuf& out, std::uint16_t, const char* const*)
{
    ForEachListedBlock(
        out, [](std::uint16_t type) { return type == TYPE_OBSERVER; },
        [&out](const CModel& model, std::uint8_t row, std::size_t i) {
            out << "Obs Name:" << model.m_block_names[i] << "\r\n";
            out << "Model:" << row << "\r\n";
            out << "Order:" << ParameterU8(model, i, 8) << "\r\n";
            out << "Obs Base Name:" << SetupName(model, i, 0) << "\r\n";
            out << "On/Off Parameter:" << SetupName(model, i, 36) << "\r\n";
            out << "BW Parameter:" << SetupName(model, i, 68);
        });
    return STATUS_SUCCESS;
}

namespace {

// Type codes 104 to 139 read as signed 64-bit integers, but for these.
bool IsIntegerOutput(std::int16_t type)
{
    if (type < 104 || type > 139) {
        return false;
    }
    switch (type) {
    case 109: case 116: case 117: case 120: case 121: case 122:
    case 123: case 127: case 129: case 132: case 134: case 135: case 136:
        return false;
    default:
        return true;
    }
}

}  // namespace

void RegisterModelBlockOutputKeywords(CCommandList& list, std::shared_ptr<CModel> model)
{
    if (!model || model->m_loader_record == nullptr) {
        return;
    }
    const TfModelRecord& record = *model->m_loader_record;
    const std::size_t blocks = RunnableCount(*model);
    constexpr std::uint64_t flags = ATT_RECORDABLE;
    constexpr auto flags_high = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
    for (std::size_t i = 0; i < blocks; ++i) {
        const TfExecEntry* entry = TfLoader::ExecEntry(record, i);
        if (entry == nullptr || entry->outputs == 0) {
            continue;
        }
        void* cell = TfLoader::ModelMemory(entry->outputs);
        const std::string name =
            "TF.MODEL" + std::to_string(model->m_slot) + ".BLOCK" + std::to_string(i) + ".OUTPUT";
        CCommand* command = nullptr;
        if (IsIntegerOutput(entry->type)) {
            command = new CReadOnlyCommand<std::int64_t>(
                CCommandList::AUTOMATIC_ID, name.c_str(), 1, 0, flags, flags_high, 1,
                std::make_shared<CGetCmdDataDirect<std::int64_t>>(static_cast<std::int64_t*>(cell)));
        } else {
            command = new CReadOnlyCommand<double>(
                CCommandList::AUTOMATIC_ID, name.c_str(), 1, 0, flags, flags_high, 2,
                std::make_shared<CGetCmdDataDirect<double>>(static_cast<double*>(cell)));
        }
        list.RegisterCommand(command);
    }
    model.reset();
}

}  // namespace Tessaform
