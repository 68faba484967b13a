// The drive's block-model side as the model loader, the models and their
// blocks reach it: the models of the slots, the per-axis model-signal
// records, the user buffer, the model-feedback links, the block-model faults
// and warnings, the models' fieldbus tables and entries, the model keywords
// and the drive parts the action-table blocks read. The block-model drive
// implements it; CModel::GetHost() answers the one host of the process.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "EStatus.h"

struct AxisModelSignals;
class CAnalogInput;
class CAnalogOutput;
class CCommand;
class CCommandLimits;
class CCommandList;
class CDigitalIo;
class CDigitalIoManager;
struct CCaptureChannelData;
class IAxisManager;
class IFeedbackManager;
namespace Tessaform {
class CModel;
}

// The link of a model feedback block to its block-model feedback device: the
// block writes its two values, the device asks whether a block is connected.
struct ModelFeedbackLink
{
    std::uint32_t firstValue = 0;
    std::uint32_t secondValue = 0;
    std::uint8_t connected = 0;
};

class IModelHost
{
public:
    static constexpr std::size_t MODEL_SLOTS = 10;
    static constexpr std::size_t AXIS_RECORDS = 4;
    static constexpr std::size_t USER_BUFFER_SIZE = 32;
    static constexpr std::uint8_t FIRST_USER_SLOT = 5;
    static constexpr std::uint8_t LAST_USER_SLOT = 8;

    // Bit 0x1 of the block-model fault word: a block with an invalid configuration.
    static constexpr std::uint32_t FAULT_INVALID_BLOCK = 0x1;
    static constexpr std::uint32_t FAULT_LIBRARY = 0x2;
    static constexpr std::uint32_t WARNING_CONFIGURATION = 0x2;

    // One entry of a user model's FieldbusTable: keyword name, access text,
    // offset text.
    struct SFieldbusTableEntry
    {
        std::string keyword;
        std::string access;
        std::string offset;
    };

    // What the model linking binds blocks to besides the axis records: the
    // drive core sets the lookups before it loads the models; a lookup that
    // is not set finds nothing.
    struct SLinkTargets
    {
        std::function<CAnalogInput*(std::uint8_t)> analogInput;
        std::function<CAnalogOutput*(std::uint8_t)> analogOutput;
        std::function<CDigitalIo*(std::uint8_t)> digitalOutput;
        // The digital input state word (bit n - 1 for input n).
        const void* digitalInputStates = nullptr;
        std::function<CCaptureChannelData*(std::uint16_t)> captureChannel;
        // The position cell of feedback device n (from 1).
        std::function<std::int64_t*(std::uint16_t)> feedbackPosition;
    };

    // An entry of the models' fieldbus table: the slot of the model that
    // named it, the keyword and the access direction.
    struct SFieldbusEntry
    {
        std::uint32_t slot = 0;
        std::string keyword;
        std::uint8_t access = 0;
    };

    virtual ~IModelHost() = default;

    // The drive's keywords; null until the drive core sets them.
    virtual CCommandList* GetCommandList() const = 0;
    // The keyword registered under an id for a 1-based instance; null when
    // none is registered there.
    virtual CCommand* GetCommand(std::uint16_t id, std::uint16_t instance) const = 0;
    // The axes, the feedback channels and the digital I/O; null until the
    // drive core sets them.
    virtual IAxisManager* GetAxes() const = 0;
    virtual const IFeedbackManager* GetFeedbacks() const = 0;
    virtual CDigitalIoManager* GetDigitalIoManager() const = 0;
    // The analog input of a number as the model linking finds it; null when
    // the drive core set no lookup or the lookup finds none.
    virtual CAnalogInput* FindLinkedAnalogInput(std::uint8_t number) const = 0;

    virtual std::shared_ptr<Tessaform::CModel>& Model(std::size_t slot) = 0;
    virtual const std::shared_ptr<Tessaform::CModel>& Model(std::size_t slot) const = 0;
    // The record of a zero-based axis index (0 to 3).
    virtual AxisModelSignals& GetAxisSignals(std::size_t index) = 0;
    virtual std::array<double, USER_BUFFER_SIZE>& GetUserBuffer() = 0;
    // The number of axes the models may name (1 to the count).
    virtual std::uint8_t GetAxisCount() const = 0;
    virtual const SLinkTargets& GetLinkTargets() const = 0;
    // Binds a model feedback block to the link of its feedback id (57-61);
    // any other id is a block-model fault and gets the spare link.
    virtual ModelFeedbackLink& ConnectFeedbackBlock(std::uint32_t feedback_id, std::uint16_t slot) = 0;
    // Whether a model feedback block is bound to the link of a feedback id.
    virtual bool IsFeedbackConnected(std::uint32_t feedback_id) const = 0;

    // Records a block-model fault: ORs the bits into the axis index's word,
    // lists the text once, logs it and clears the loaded flag of the slot's
    // model. An axis index above 3 records no bits.
    virtual void ReportFault(std::uint32_t bits, std::uint16_t axis_index, const std::string& text,
                             std::uint16_t slot) = 0;
    // Records a block-model warning: the bits and the text, listed once.
    virtual void ReportWarning(std::uint32_t bits, std::uint16_t axis_index, const std::string& text) = 0;
    // Appends a FieldbusTable entry of a user model (slot 5-8); other slots
    // have no table and are ignored.
    virtual void AddFieldbusTableEntry(std::uint8_t slot, SFieldbusTableEntry entry) = 0;
    // Enters the fieldbus table of a user slot into the fieldbus entries.
    virtual void RegisterFieldbusEntries(std::uint8_t slot) = 0;
    // The models' fieldbus entries by offset.
    virtual const std::map<std::uint16_t, SFieldbusEntry>& GetFieldbusEntries() const = 0;

    // ---- the model keywords (run on main while the loader registers them) ----

    // The keyword scan of every block of a loaded model, in block-name order.
    virtual void RegisterModelKeywords(const std::shared_ptr<Tessaform::CModel>& model) = 0;
    // Binds each axis to the model that drives its torque and marks the
    // torque blocks, once the linked models took their default activity.
    virtual void MarkTorqueBlocks() = 0;
    // The write of TF.MODEL#.STATE: switches the model of a slot on or off.
    virtual EStatus SetModelState(std::uint8_t slot, bool active) = 0;
    // The limits of the TF.USERBUFFER values; null for the full double range.
    virtual std::shared_ptr<CCommandLimits> GetUserBufferLimits() const = 0;
    // Registers the four model listings (block list, model information,
    // lookup tables, observers).
    virtual void RegisterModelListCommands(CCommandList& list) = 0;
};
