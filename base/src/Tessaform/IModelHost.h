// The drive's block-model side as the models and their blocks reach it: the
// models of the slots, the per-axis model-signal records, the model-feedback
// links, the block-model faults, the models' fieldbus entries and the drive
// parts the action-table blocks read. The block-model drive implements it;
// CModel::GetHost() answers the one host of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct AxisModelSignals;
class CAnalogInput;
class CCommand;
class CCommandList;
class CDigitalIoManager;
class IAxisManager;
class IFeedbackManager;
namespace Tessaform {
class CModel;
}

class IModelHost
{
public:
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

    virtual const std::shared_ptr<Tessaform::CModel>& Model(std::size_t slot) const = 0;
    // The record of a zero-based axis index (0 to 3).
    virtual AxisModelSignals& GetAxisSignals(std::size_t index) = 0;
    // Whether a model feedback block is bound to the link of a feedback id.
    virtual bool IsFeedbackConnected(std::uint32_t feedback_id) const = 0;

    // Records a block-model fault: ORs the bits into the axis index's word,
    // lists the text once, logs it and clears the loaded flag of the slot's
    // model. An axis index above 3 records no bits.
    virtual void ReportFault(std::uint32_t bits, std::uint16_t axis_index, const std::string& text,
                             std::uint16_t slot) = 0;
    // The models' fieldbus entries by offset.
    virtual const std::map<std::uint16_t, SFieldbusEntry>& GetFieldbusEntries() const = 0;
};
