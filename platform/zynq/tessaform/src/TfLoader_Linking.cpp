// The model loader's wiring of block inputs and linking of drive-signal
// blocks: every reference a block keeps is resolved here, once, so that a
// block reads its drive signal through its words without any lookup.
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AxisModelSignals.h"
#include "Tessaform/IModelHost.h"
#include "Capture/CCaptureChannelData.h"
#include "TfLoader.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"

namespace {

using BlockLibrary::EReader;
using BlockLibrary::EWriter;
using BlockLibrary::WordOf;
using BlockRef::Load;
using BlockRef::Store;

constexpr std::int32_t MAX_INPUTS = 8;
// Output word 2: the byte offset of the target cell of output blocks.
constexpr std::size_t OUTPUT_WORD_2 = 8;

// Where the inputs of a kind go: inputs below `fixed` to their own words,
// the rest (last wins) to `rest`, or ignored, or a model error.
constexpr std::int8_t REST_IGNORED = -1;
constexpr std::int8_t REST_REFUSED = -2;
constexpr std::int8_t NO_AXIS = -1;

struct SWiring
{
    std::uint8_t fixed = 0;
    std::array<std::uint8_t, 8> words{};
    std::int8_t rest = REST_IGNORED;
    std::int8_t axisWord = NO_AXIS;
};

constexpr SWiring AllTo(std::uint8_t word, std::int8_t axis = NO_AXIS) { return {0, {}, static_cast<std::int8_t>(word), axis}; }
constexpr SWiring NoInputs(std::int8_t axis = NO_AXIS) { return {0, {}, REST_IGNORED, axis}; }
constexpr SWiring Fixed(std::uint8_t count, std::array<std::uint8_t, 8> words, std::int8_t rest)
{
    return {count, words, rest, NO_AXIS};
}

SWiring WiringOf(std::int16_t type)
{
    switch (type) {
    case 0: case 14: case 28: case 45: case 60:
    case 73: case 74: case 75: case 76: case 77: case 78: case 79: case 87: case 88:
    case 96: case 97: case 98: case 99: case 100: case 112: case 113: case 114:
    case 120: case 121: case 122: case 131: case 138: case 140:
        return AllTo(0, 1);
    case 51: case 127:
        return {1, {0}, REST_REFUSED, 1};
    case 3: case 17: case 30: case 64: case 80: case 81: case 82: case 83: case 84: case 85: case 86:
    case 91: case 93: case 94: case 95: case 102: case 103: case 104: case 105:
    case 116: case 117: case 118: case 139: case 141:
        return NoInputs(1);
    case 4:
        return {1, {0}, 1, 2};
    case 46:
        return NoInputs(0);
    case 47:
        return {6, {1, 2, 3, 4, 5, 0}, REST_REFUSED, 6};
    case 1: case 23: case 26: case 27: case 31: case 32: case 36: case 37: case 39: case 41: case 43: case 55:
    case 68: case 89: case 90: case 109: case 111: case 119: case 125: case 126: case 132: case 133: case 6:
        return AllTo(0);
    case 2: case 7: case 8: case 15: case 16: case 20: case 22: case 44: case 54: case 58: case 59: case 66:
        return Fixed(1, {0}, REST_REFUSED);
    case 9:
        return Fixed(2, {1, 0}, REST_REFUSED);
    case 25: case 71:
        return Fixed(2, {0, 1}, REST_REFUSED);
    case 11: case 12: case 13: case 18: case 24: case 38: case 40: case 48: case 49: case 50: case 56:
    case 107: case 108: case 136: case 137:
        return Fixed(1, {0}, 1);
    case 10: case 21: case 52: case 57: case 62: case 123: case 135:
        return Fixed(3, {0, 1, 2}, REST_IGNORED);
    case 34: case 69:
        return Fixed(2, {0, 1}, REST_IGNORED);
    case 33: case 128:
        return Fixed(5, {0, 1, 2, 3, 4}, REST_IGNORED);
    case 53:
        return Fixed(6, {0, 1, 2, 3, 4, 5}, REST_IGNORED);
    case 61: case 106:
        return Fixed(8, {0, 1, 2, 3, 4, 5, 6, 7}, REST_REFUSED);
    default:
        return NoInputs();
    }
}

std::int32_t Word(const std::uint8_t* parameters, std::size_t index) { return Load<std::int32_t>(parameters + 4 * index); }
void SetWord(std::uint8_t* parameters, std::size_t index, std::int32_t value)
{
    Store<std::int32_t>(parameters + 4 * index, value);
}
void SetRef(std::uint8_t* parameters, std::size_t index, const void* cell)
{
    BlockRef::SetWord(parameters, 4 * index, BlockRef::Of(cell));
}
void SetReader(std::uint8_t* parameters, std::size_t index, EReader reader)
{
    BlockRef::SetWord(parameters, 4 * index, WordOf(reader));
}
void SetWriter(std::uint8_t* parameters, std::size_t index, EWriter writer)
{
    BlockRef::SetWord(parameters, 4 * index, WordOf(writer));
}

// The highest parameter word that linking reads or writes for a kind; -1
// for kinds that linking leaves alone.
std::int32_t HighestLinkedWord(std::int16_t type)
{
    switch (type) {
    case 46: return 0;
    case 0: case 14: case 28: case 45: case 51: case 60: case 127:
    case 104: case 105: case 118: case 139: case 122: case 131: case 138: case 110: case 89: case 90:
        return 1;
    case 4: case 17: case 64: case 80: case 81: case 82: case 83: case 84: case 85: case 86:
    case 120: case 121: case 140: case 5: case 36: case 101:
        return 2;
    case 3: case 30: case 91: case 103: case 93: case 94: case 102: case 116: case 117: case 141:
    case 124: case 6: case 35: case 29: case 42: case 43:
        return 3;
    case 125: return 4;
    case 136: return 5;
    case 47: return 6;
    default: return -1;
    }
}

}  // namespace

EStatus TfLoader::ReportBlockError(const std::string& name, std::uint8_t slot, const char* what)
{
    const std::string text = "Model " + std::to_string(slot) + ", Block: " + name + ", " + what + " invalid";
    for (std::uint16_t axis_index = 0; axis_index < IModelHost::AXIS_RECORDS; ++axis_index) {
        m_drive->ReportFault(IModelHost::FAULT_INVALID_BLOCK, axis_index, text, slot);
    }
    return CmdStatus::ConfigurationError;
}

EStatus TfLoader::CheckAxis(std::int32_t axis, const std::string& name, std::uint8_t slot)
{
    if (axis >= 1 && axis <= m_drive->GetAxisCount()) {
        return STATUS_SUCCESS;
    }
    return ReportBlockError(name, slot, "axis index");
}

EStatus TfLoader::CheckObject(const void* object, const std::string& name, std::uint8_t slot, const char* kind)
{
    return object != nullptr ? STATUS_SUCCESS : ReportBlockError(name, slot, kind);
}

EStatus TfLoader::CheckUserBuffer(std::int32_t index, const std::string& name, std::uint8_t slot)
{
    if (index >= 0 && static_cast<std::size_t>(index) < IModelHost::USER_BUFFER_SIZE) {
        return STATUS_SUCCESS;
    }
    return ReportBlockError(name, slot, "user buffer index");
}

EStatus TfLoader::WireBlockInputs(const ModelImage& image, std::uint16_t block, std::uint8_t default_axis,
                                  std::uint8_t slot)
{
    const ModelBlockRecord record = image.Record(block);
    const std::string name(record.Name(), record.NameLength());
    std::int32_t n = record.InputCount();
    if (n < 0) {
        return STATUS_SUCCESS;
    }
    n = n == 0 ? 1 : n;
    if (block >= m_wired_areas.size() || m_wired_areas[block].first == nullptr) {
        return STATUS_SUCCESS;
    }
    std::uint8_t* parameters = m_wired_areas[block].first;
    const std::uint32_t parameter_bytes = m_wired_areas[block].second;
    const auto fits = [&](std::size_t word) { return 4 * word + 4 <= parameter_bytes; };
    const std::int16_t type = record.Type();
    const SWiring wiring = WiringOf(type);
    if (n > MAX_INPUTS || (wiring.rest == REST_REFUSED && n > wiring.fixed)) {
        return ReportBlockError(name, slot, "input count");
    }

    const auto input_cell = [&](std::int32_t input) -> const void* {
        const std::int32_t source = record.Source(static_cast<std::size_t>(input));
        if (source < 0) {
            return BlockRef::ZeroCell();
        }
        const std::int32_t port = record.SourcePort(static_cast<std::size_t>(input));
        const std::uint32_t outputs =
            ModelImageBytes::ReadU32(image.Record(static_cast<std::size_t>(source)).Bytes() +
                                     ModelBlockRecord::OUTPUT_REFERENCE_OFFSET);
        const std::uint64_t offset = std::uint64_t{outputs} + (port > 0 ? 8ULL * static_cast<std::uint64_t>(port) : 0);
        // A reference of a file that lies outside the model memory is no output.
        return offset + 8 <= ModelMemorySize ? ModelMemory(static_cast<std::uint32_t>(offset)) : nullptr;
    };
    const bool output_kind = type == 51 || type == 127;
    // The action-table kinds keep their inputs as native references in their
    // parameter records, one per 8 bytes.
    const bool native = type == Tessaform::CBlock::TYPE_ACT_SOURCE || type == Tessaform::CBlock::TYPE_ACT_CONDITION ||
                        type == Tessaform::CBlock::TYPE_ACT_TASK;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t word = -1;
        if (i < wiring.fixed) {
            word = wiring.words[static_cast<std::size_t>(i)];
        } else if (wiring.rest >= 0) {
            word = wiring.rest;
        }
        if (word < 0) {
            continue;
        }
        // OUTPUT and OUTPUT_D store their input only when it is connected.
        if (output_kind && record.Source(0) < 0) {
            continue;
        }
        const void* cell = input_cell(i);
        if (cell == nullptr || !fits(static_cast<std::size_t>(native ? 2 * word + 1 : word))) {
            return ReportBlockError(name, slot, "input");
        }
        if (native) {
            Store<const void*>(parameters + 8 * static_cast<std::size_t>(word), cell);
        } else {
            SetRef(parameters, static_cast<std::size_t>(word), cell);
        }
    }

    EStatus status = STATUS_SUCCESS;
    if (wiring.axisWord != NO_AXIS && !(output_kind && record.Source(0) < 0)) {
        const auto word = static_cast<std::size_t>(wiring.axisWord);
        if (!fits(word)) {
            return ReportBlockError(name, slot, "axis index");
        }
        if (Word(parameters, word) == 0) {
            SetWord(parameters, word, default_axis);
        }
        status = CheckAxis(Word(parameters, word), name, slot);
    }
    switch (type) {
    case 5: case 6: case 42: {
        // Both forms keep a user buffer's number in the record's second
        // word. The text form keeps an analog number there too; the XML form
        // has put that into w1 already and leaves the second word 0.
        const std::int32_t second = ModelImageBytes::ReadI32(record.Bytes() + ModelBlockRecord::SECOND_WORD_OFFSET);
        if (fits(1) && (second != 0 || type == 42)) {
            SetWord(parameters, 1, second);
        }
        break;
    }
    case 29: case 110:
        if (fits(1) && Word(parameters, 1) == 0) {
            SetWord(parameters, 1, ModelImageBytes::ReadI32(record.Bytes() + ModelBlockRecord::FEEDBACK_SOURCE_OFFSET));
        }
        break;
    case 101:
        if (fits(1) && Word(parameters, 1) != 1 && Word(parameters, 1) != 2) {
            SetWord(parameters, 1, -1);
        }
        break;
    case Tessaform::CBlock::TYPE_ACT_SOURCE:
        if (fits(1)) {
            Store<const void*>(parameters, nullptr);
        }
        break;
    default:
        break;
    }
    return status;
}

EStatus TfLoader::LinkModelAddresses(std::uint8_t slot)
{
    const std::shared_ptr<Tessaform::CModel>& model = m_drive->Model(slot);
    if (!model || model->m_loader_record == nullptr) {
        return STATUS_SUCCESS;
    }
    const TfModelRecord& record = *model->m_loader_record;
    const IModelHost::SLinkTargets& targets = m_drive->GetLinkTargets();
    for (const std::vector<std::uint16_t>* list : {record.body.list1, record.body.list0}) {
        if (list == nullptr) {
            continue;
        }
        for (const std::uint16_t k : *list) {
            if (k >= record.body.blockCount) {
                continue;
            }
            const TfExecEntry& entry = *ExecEntry(record, k);
            std::uint8_t* p = ModelMemory(entry.parameters);
            std::uint8_t* outputs = ModelMemory(entry.outputs);
            const std::string& name = model->m_block_names[k];
            const auto fits = [&](std::size_t word) { return 4 * word + 4 <= entry.parameterBytes; };
            const auto output_fits = [&](std::size_t bytes) {
                return entry.stateBytes != 0 ? bytes <= entry.stateBytes : bytes <= entry.parameterBytes;
            };
            // The axis check on a word; the record of the checked axis.
            AxisModelSignals* axis = nullptr;
            const auto check_axis = [&](std::size_t word) {
                if (!fits(word)) {
                    return ReportBlockError(name, slot, "axis index");
                }
                const EStatus checked = CheckAxis(Word(p, word), name, slot);
                if (checked == STATUS_SUCCESS) {
                    axis = &m_drive->GetAxisSignals(static_cast<std::size_t>(Word(p, word) - 1));
                }
                return checked;
            };
            const std::int32_t needed = HighestLinkedWord(entry.type);
            if (needed >= 0 && !fits(static_cast<std::size_t>(needed))) {
                return ReportBlockError(name, slot, "parameters");
            }
            EStatus status = STATUS_SUCCESS;
            switch (entry.type) {
            case 0: case 14: case 28: case 45: case 51: case 60: case 127:
                status = check_axis(1);
                break;
            case 4:
                status = check_axis(2);
                break;
            case 46:
                status = check_axis(0);
                break;
            case 47:
                status = check_axis(6);
                break;
            case 3:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, axis->positionFeedback);
                    SetReader(p, 3, EReader::Integer64);
                }
                break;
            case 104:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, axis->positionFeedback);
                }
                break;
            case 17:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &axis->signals[AxisModelSignals::POSITION_COMMAND]);
                    SetReader(p, 2, EReader::Integer64ByAddress);
                }
                break;
            case 105:
                SetRef(p, 0, BlockRef::ZeroCell());
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &axis->signals[AxisModelSignals::POSITION_COMMAND]);
                }
                break;
            case 64:
                SetRef(p, 0, BlockRef::ZeroCell());
                SetReader(p, 2, EReader::Integer32ByAddress);
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &axis->signals[AxisModelSignals::VELOCITY_COMMAND]);
                }
                break;
            case 30:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, axis->velocityFeedback);
                    SetReader(p, 3, EReader::Integer32);
                }
                break;
            case 80:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &axis->signals[AxisModelSignals::POSITION_RESET_FIRST]);
                    SetRef(p, 2, &axis->signals[AxisModelSignals::POSITION_RESET_SECOND]);
                }
                break;
            case 81: case 83: case 95: {
                const std::size_t cell = entry.type == 81   ? AxisModelSignals::POSITION_INTEGRATOR_RESET
                                         : entry.type == 83 ? AxisModelSignals::VELOCITY_INTEGRATOR_RESET
                                                            : AxisModelSignals::ACCELERATION_RESET;
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &axis->signals[cell]);
                    SetReader(p, 2, EReader::Copy8ByAddress);
                }
                break;
            }
            case 82: case 84: case 86: {
                const std::size_t cell = entry.type == 82   ? AxisModelSignals::POSITION_MODE_SELECTOR
                                         : entry.type == 84 ? AxisModelSignals::TORQUE_MODE_SELECTOR
                                                            : AxisModelSignals::BODE_VELOCITY;
                status = check_axis(1);
                if (status != STATUS_SUCCESS && entry.type == 82) {
                    SetRef(p, 0, BlockRef::ZeroCell());
                }
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &axis->signals[cell]);
                    SetReader(p, 2, EReader::Integer32ByAddress);
                }
                break;
            }
            case 85:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &axis->signals[AxisModelSignals::BODE_TORQUE]);
                    SetReader(p, 2, EReader::Integer16ByAddress);
                }
                break;
            case 91: case 103:
                SetRef(p, 0, BlockRef::ZeroCell());
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, entry.type == 91 ? axis->currentCommand : axis->axisCurrentCommand);
                    SetReader(p, 3, EReader::Copy8);
                }
                break;
            case 93: case 94:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, entry.type == 93 ? axis->currentSaturated : axis->velocitySaturated);
                    SetReader(p, 3, EReader::Integer16);
                }
                break;
            case 102:
                // The control loops hold the observer type as a double.
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, axis->observerType);
                    SetReader(p, 3, EReader::Copy8);
                }
                break;
            case 116: case 117: case 141:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, entry.type == 116   ? &axis->tf_current_feedforward
                                 : entry.type == 117 ? &axis->tf_velocity_feedforward
                                                     : &axis->tf_velocity_feedback_offset);
                    SetReader(p, 3, EReader::Copy8);
                }
                break;
            case 118: case 139:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, entry.type == 118 ? &axis->tf_position_feedforward : &axis->tf_position_feedback_offset);
                }
                break;
            case 120: case 121: case 140:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    if (!output_fits(OUTPUT_WORD_2 + 4)) {
                        return ReportBlockError(name, slot, "parameters");
                    }
                    BlockRef::SetWord(outputs, OUTPUT_WORD_2,
                                      BlockRef::Of(entry.type == 120   ? &axis->tf_current_feedforward
                                                   : entry.type == 121 ? &axis->tf_velocity_feedforward
                                                                       : &axis->tf_velocity_feedback_offset));
                    SetWriter(p, 2, EWriter::Copy8);
                }
                break;
            case 122: case 131: case 138:
                status = check_axis(1);
                if (status == STATUS_SUCCESS) {
                    if (!output_fits(OUTPUT_WORD_2 + 4)) {
                        return ReportBlockError(name, slot, "parameters");
                    }
                    BlockRef::SetWord(outputs, OUTPUT_WORD_2,
                                      BlockRef::Of(entry.type == 122   ? &axis->tf_position_feedforward
                                                   : entry.type == 131 ? &axis->tf_position_command_offset
                                                                       : &axis->tf_position_feedback_offset));
                }
                break;
            case 136:
                if (!fits(5)) {
                    return ReportBlockError(name, slot, "parameters");
                }
                status = check_axis(4);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 5, &axis->signals[AxisModelSignals::VELOCITY_COMMAND]);
                }
                break;
            case 124: case 125: {
                const std::size_t target = entry.type == 124 ? 0 : 4;
                if (!fits(target)) {
                    return ReportBlockError(name, slot, "parameters");
                }
                const std::int32_t axis_number = Word(p, 2);
                const auto index = static_cast<std::int8_t>(static_cast<std::uint8_t>(Word(p, 3)));
                status = CheckAxis(axis_number, name, slot);
                if (status == STATUS_SUCCESS && (index < 1 || index > static_cast<std::int32_t>(AxisModelSignals::FIELDBUS_VALUES))) {
                    status = ReportBlockError(name, slot, "fieldbus entry");
                }
                if (status == STATUS_SUCCESS) {
                    AxisModelSignals& signals = m_drive->GetAxisSignals(static_cast<std::size_t>(axis_number - 1));
                    SetRef(p, target, &signals.fieldbusValues[static_cast<std::size_t>(index - 1)]);
                }
                break;
            }
            case 5: {
                CAnalogInput* input = targets.analogInput ? targets.analogInput(static_cast<std::uint8_t>(Word(p, 1))) : nullptr;
                BlockRef::SetWord(p, 0, BlockRef::Of(input));
                SetReader(p, 2, EReader::AnalogInput);
                status = CheckObject(input, name, slot, "analog input");
                break;
            }
            case 6: {
                CAnalogOutput* output =
                    targets.analogOutput ? targets.analogOutput(static_cast<std::uint8_t>(Word(p, 1))) : nullptr;
                SetRef(p, 2, output);
                SetWriter(p, 3, EWriter::AnalogOutput);
                status = CheckObject(output, name, slot, "analog output");
                break;
            }
            case 35: {
                const auto number = static_cast<std::uint8_t>(Word(p, 1));
                const std::uint64_t mask = number >= 1 && number <= 64 ? std::uint64_t{1} << (number - 1) : 0;
                SetRef(p, 0, targets.digitalInputStates != nullptr ? targets.digitalInputStates : BlockRef::ZeroCell());
                SetWord(p, 2, static_cast<std::int32_t>(static_cast<std::uint32_t>(mask)));
                SetWord(p, 3, static_cast<std::int32_t>(static_cast<std::uint32_t>(mask >> 32)));
                break;
            }
            case 36: {
                const auto number = static_cast<std::uint8_t>(Word(p, 1));
                CDigitalIo* output = number != 0 && targets.digitalOutput ? targets.digitalOutput(number) : nullptr;
                SetRef(p, 2, output);
                status = CheckObject(output, name, slot, "digital output");
                break;
            }
            case 29: case 110: {
                const auto number = static_cast<std::uint16_t>(Word(p, 1));
                std::int64_t* position =
                    number != 0 && targets.feedbackPosition ? targets.feedbackPosition(number) : nullptr;
                status = CheckObject(position, name, slot, "feedback");
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, position);
                    if (entry.type == 29) {
                        SetReader(p, 3, EReader::Integer64);
                    }
                }
                break;
            }
            case 89: case 90: {
                if (!output_fits(OUTPUT_WORD_2 + 4)) {
                    return ReportBlockError(name, slot, "parameters");
                }
                ModelFeedbackLink& link =
                    m_drive->ConnectFeedbackBlock(static_cast<std::uint32_t>(Word(p, 1)), slot);
                BlockRef::SetWord(outputs, OUTPUT_WORD_2, BlockRef::Of(&link));
                break;
            }
            case 101: {
                // Only channels 1 and 2 have a time cell; any other word is no
                // reference, whatever the file held.
                const std::int32_t channel = Word(p, 1);
                CCaptureChannelData* data = (channel == 1 || channel == 2) && targets.captureChannel
                                                ? targets.captureChannel(static_cast<std::uint16_t>(channel))
                                                : nullptr;
                BlockRef::SetWord(p, 0, BlockRef::Of(data));
                SetReader(p, 2, EReader::CaptureTime);
                status = CheckObject(data, name, slot, "capture channel");
                break;
            }
            case 42: {
                SetRef(p, 0, BlockRef::ZeroCell());
                const std::int32_t index = Word(p, 1);
                status = CheckUserBuffer(index, name, slot);
                if (status == STATUS_SUCCESS) {
                    SetRef(p, 0, &m_drive->GetUserBuffer()[static_cast<std::size_t>(index)]);
                    BlockRef::Word reader = BlockRef::NONE;
                    if (Word(p, 2) < 0 || Word(p, 2) > 255 ||
                        !BlockLibrary::ChooseDriveStateReader(static_cast<std::uint8_t>(Word(p, 2)), reader)) {
                        status = ReportBlockError(name, slot, "data type");
                    } else {
                        BlockRef::SetWord(p, 12, reader);
                    }
                }
                break;
            }
            case 43: {
                SetWord(p, 1, 1);
                const std::int32_t index = Word(p, 2);
                status = CheckUserBuffer(index, name, slot);
                if (status == STATUS_SUCCESS) {
                    if (!output_fits(OUTPUT_WORD_2 + 4)) {
                        return ReportBlockError(name, slot, "parameters");
                    }
                    BlockRef::SetWord(outputs, OUTPUT_WORD_2,
                                      BlockRef::Of(&m_drive->GetUserBuffer()[static_cast<std::size_t>(index)]));
                    SetWriter(p, 3, EWriter::Copy8);
                }
                break;
            }
            default:
                break;
            }
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
    }
    return STATUS_SUCCESS;
}
