// The block-model drive: the ten model slots, the per-axis model-signal
// records, the user buffer, the gantry control, the model-feedback links, the
// block-model fault and warning lists and the models' fieldbus tables. One per
// drive, built by the drive core; it registers TF.FAULTS, TF.WARNINGS,
// AXIS#.TF.FBUS1-16 and TF.FIELDBUSENTRIES.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AxisModelSignals.h"
#include "CGantryControl.h"
#include "CCommand.h"
#include "CExpected.h"
#include "EStatus.h"
#include "Tessaform/CModel.h"
#include "Tessaform/IModelHost.h"

class CAxis;
class CAxisManager;
class CAnalogIoManager;
class CAnalogInput;
class CAnalogOutput;
class CCharBuf;
class CCommand;
class CCommandList;
class CDigitalIo;
class CDigitalIoManager;
class CFeedbackManager;
class CHwInterface;
class CSupervision;
class CCommandLimits;
class CConvertCommandData;
struct CCaptureChannelData;
struct EnumDescription;
namespace Safety {
class CSafetySystem;
}
namespace Tessaform {
class TfObserverSetCommand;
}

// The answer of the typed block-keyword creations: the keyword registered
// (null when none was made) and the status: 0 with a keyword, 1 when the name
// named an existing keyword, failed to parse or its attributes contradict the
// value type, 0 without a keyword when the units cannot be served.
struct KeywordCreateResult
{
    CCommand* keyword = nullptr;
    std::uint16_t status = 0;
};

class CTessaformDrive : public IModelHost
{
public:
    static constexpr std::size_t MODEL_FEEDBACK_SLOTS = 5;
    static constexpr std::size_t OUTPUT_BLOCK_COUNTERS = 71;
    static constexpr std::uint32_t FIRST_FEEDBACK_ID = 57;

    static constexpr std::uint16_t ID_FAULTS = 677;
    static constexpr std::uint16_t ID_WARNINGS = 678;
    static constexpr std::uint16_t ID_FIELDBUS_ENTRIES = 679;
    // The fieldbus keyword of entry n (1-16) has id ID_FBUS_BASE + n.
    static constexpr std::uint16_t ID_FBUS_BASE = 646;

    // Warning bits of the output-block checks: a missing torque output and a
    // torque output given twice.
    static constexpr std::uint32_t WARNING_MISSING_TORQUE_OUTPUT = 0x4;
    static constexpr std::uint32_t WARNING_DUPLICATE_TORQUE_OUTPUT = 0x8;

    // Fieldbus entries name offsets 0 to MAX_FIELDBUS_OFFSET.
    static constexpr std::uint32_t MAX_FIELDBUS_OFFSET = 999;

    // Logged (model slot, keyword name) when a block would bind to a keyword
    // that has no data address; the block stays without it.
    static constexpr const char* NO_DATA_ADDRESS =
        "Model: %d, %s command does not have a data address and cannot be linked to Tessaform";

    // The per-axis values the axes read of the models (the position and
    // limit values stay at rest: no model runs).
    struct SAxisValues
    {
        std::int64_t raw_position = 0;
        std::uint8_t positive_limit = 0;
        std::uint8_t negative_limit = 0;
        std::uint8_t sw_limit_state = 0;
        // The torque block that drives the axis: valid and ready when the
        // active models hold exactly one torque output (OUTPUT) for the axis,
        // in the loaded model the axis is bound to; set by the output-block
        // checks. The warning is raised when an enable finds none.
        bool torque_block_valid = false;
        bool torque_block_ready = false;
        bool torque_block_warning = false;
        // The torque block's load parameter (inertia over torque constant).
        double torque_block_load = 0.0;
    };

    CTessaformDrive();
    ~CTessaformDrive() override;
    CTessaformDrive(const CTessaformDrive&) = delete;
    CTessaformDrive& operator=(const CTessaformDrive&) = delete;

    // The name of a block of the model in a slot; empty when the slot holds
    // no model, the index names no block or the name is empty.
    virtual std::string GetBlockName(std::uint8_t slot, std::size_t block) const;
    // The keyword registered under an id for a 1-based instance; null when
    // none is registered there.
    CCommand* GetCommand(std::uint16_t id, std::uint16_t instance) const override;

    // Set by the drive core after construction.
    void SetCommandList(CCommandList* list) { m_command_list = list; }
    CCommandList* GetCommandList() const override { return m_command_list; }
    void SetFieldbusKind(std::uint8_t kind) { m_fieldbusKind = kind; }
    // The axis count and the enabled-axis query of the output-block checks
    // and of SetModelState; without one the drive has no axes.
    void SetAxisManager(CAxisManager* axes) { m_axisManager = axes; }
    CAxisManager* GetAxisManager() const { return m_axisManager; }
    IAxisManager* GetAxes() const override;
    // The feedbacks and the digital I/O that the action-table handlers read;
    // set by the drive core with the axis manager, none until then.
    void SetFeedbackManager(const CFeedbackManager* feedbacks) { m_feedbackManager = feedbacks; }
    const CFeedbackManager* GetFeedbackManager() const { return m_feedbackManager; }
    const IFeedbackManager* GetFeedbacks() const override;
    void SetDigitalIoManager(CDigitalIoManager* digital_io) { m_digitalIoManager = digital_io; }
    CDigitalIoManager* GetDigitalIoManager() const override { return m_digitalIoManager; }
    // The drive's other components the models may reach: the analog I/O,
    // the power-stage supervision, the hardware interface and the safety
    // system; set by the drive core, none until then.
    void SetAnalogIoManager(CAnalogIoManager* analog_io) { m_analogIoManager = analog_io; }
    CAnalogIoManager* GetAnalogIoManager() const { return m_analogIoManager; }
    void SetSupervision(CSupervision* supervision) { m_supervision = supervision; }
    CSupervision* GetSupervision() const { return m_supervision; }
    void SetHwInterface(CHwInterface* hw) { m_hwInterface = hw; }
    CHwInterface* GetHwInterface() const { return m_hwInterface; }
    void SetSafetySystem(Safety::CSafetySystem* safety) { m_safetySystem = safety; }
    Safety::CSafetySystem* GetSafetySystem() const { return m_safetySystem; }
    // The number of axes the models may name (1 to the count).
    void SetAxisCount(std::uint8_t count) { m_axisCount = count; }
    std::uint8_t GetAxisCount() const override { return m_axisCount; }
    void SetLinkTargets(SLinkTargets targets) { m_linkTargets = std::move(targets); }
    const SLinkTargets& GetLinkTargets() const override { return m_linkTargets; }
    CAnalogInput* FindLinkedAnalogInput(std::uint8_t number) const override;
    std::uint8_t GetFieldbusKind() const { return m_fieldbusKind; }
    // The drive's double limits (CConvert).
    std::shared_ptr<CCommandLimits> GetUserBufferLimits() const override;
    // TF.BLOCKLIST, TF.MODELINFO, TF.LOOKUPTABLELIST and TF.OBSERVERLIST.
    void RegisterModelListCommands(CCommandList& list) override;

    // Runs on main before the threads start: TF.FAULTS, TF.WARNINGS, the
    // sixteen AXIS#.TF.FBUS keywords of each axis and TF.FIELDBUSENTRIES.
    void RegisterCommands(CCommandList& list, std::uint8_t axis_count);

    // Records a block-model fault: ORs the bits into the axis index's word,
    // lists the text once, logs it and clears the loaded flag of the slot's
    // model. An axis index above 3 records no bits.
    void ReportFault(std::uint32_t bits, std::uint16_t axis_index, const std::string& text,
                     std::uint16_t slot) override;
    // Records a block-model warning: the bits and the text, listed once.
    void ReportWarning(std::uint32_t bits, std::uint16_t axis_index, const std::string& text) override;
    // Marks a factory (slot 1-4) or user (slot 5-8) model as failed for one
    // axis index and lists the failure once.
    void ReportFactoryModelLoadFailure(std::uint8_t slot, std::uint16_t axis_index);
    void ReportUserModelLoadFailure(std::uint8_t slot, std::uint16_t axis_index);

    // Binds a model feedback block to the link of its feedback id (57-61);
    // any other id is a block-model fault and gets the spare link.
    ModelFeedbackLink& ConnectFeedbackBlock(std::uint32_t feedback_id, std::uint16_t slot) override;
    bool IsFeedbackConnected(std::uint32_t feedback_id) const override;
    // The model-feedback slot of a block-model feedback type (57 to 61), whose
    // values a channel's position record points at; null for other types.
    const ModelFeedbackLink* GetFeedbackLink(std::int16_t type) const
    {
        return type >= static_cast<std::int16_t>(FIRST_FEEDBACK_ID) &&
                       type < static_cast<std::int16_t>(FIRST_FEEDBACK_ID + MODEL_FEEDBACK_SLOTS)
                   ? &m_feedbackLinks[static_cast<std::size_t>(type) - FIRST_FEEDBACK_ID]
                   : nullptr;
    }

    // The write of TF.MODEL#.STATE: switches the model of a slot on or off
    // and runs the output-block checks. 60 for a slot above 9; for an empty
    // slot 371 when switching on, 0 when switching off; 284 for a model
    // without loader record or not loaded; 11 while an axis is enabled.
    // Runs on service_thread.
    EStatus SetModelState(std::uint8_t slot, bool active) override;
    // Runs once at start-up, after the linked models took the default
    // activity of their state keywords: counts the blocks of the active
    // models, binds each axis to the model that drives its torque, marks the
    // torque blocks and warns of a missing (3102) or duplicate (3103) torque
    // output. The other findings are left to the output-block checks of
    // TF.MODEL#.STATE.
    void MarkTorqueBlocks() override;
    // Counts the output and input blocks of the active models of slots 1-8
    // per axis, binds each axis to the model that drives its torque, marks
    // the axes' torque blocks and turns the findings into the block-model
    // warnings (which it lists anew).
    void RecheckOutputBlocks();
    // The warning part of RecheckOutputBlocks.
    void VerifyOutputBlocks();
    // The active, loaded user models (slots 5-8) that drive no axis, as of
    // the last SetModelState.
    const std::vector<std::shared_ptr<Tessaform::CModel>>& GetUnboundUserModels() const
    {
        return m_unboundUserModels;
    }
    // Enters the fieldbus table of a user slot into the fieldbus entries:
    // range and duplicate offsets are block-model faults, an unknown access
    // text is logged and the entry dropped. Other slots enter nothing.
    void RegisterFieldbusEntries(std::uint8_t slot) override;
    // The drive-wide output-block counters: analog outputs 1-2, digital
    // outputs 1-32, user-buffer indices 0-31, simulated feedback ids 57-61.
    const std::array<std::uint8_t, OUTPUT_BLOCK_COUNTERS>& GetOutputBlockCounters() const
    {
        return m_outputBlockCounters;
    }

    // Keeps an observer's set keyword for the re-apply after a parameter
    // load (the keyword scan, in creation order).
    void AddObserverSetCommand(Tessaform::TfObserverSetCommand* command) { m_observerSetCommands.push_back(command); }

    // Runs on main while the loader registers the model keywords: the
    // keyword scan of every block of a loaded model, in block-name order.
    void RegisterModelKeywords(const std::shared_ptr<Tessaform::CModel>& model) override;
    // The scan of one block of the model in a slot: the keywords its extra
    // data declares, its write hooks and its routine. Failures are reported
    // as model faults or logged; none stops the scan.
    void LookForUserSpecificKeywords(std::uint16_t slot, Tessaform::CTessaformModelInfo::BlockInfo& info,
                                     const std::string& name);
    // Appends a FieldbusTable entry of a user model (slot 5-8); other slots
    // have no table and are ignored.
    void AddFieldbusTableEntry(std::uint8_t slot, SFieldbusTableEntry entry) override;
    const std::vector<SFieldbusTableEntry>& GetFieldbusTable(std::uint8_t slot) const;
    std::map<std::uint16_t, SFieldbusEntry>& GetFieldbusEntries() { return m_fieldbusEntries; }
    const std::map<std::uint16_t, SFieldbusEntry>& GetFieldbusEntries() const override { return m_fieldbusEntries; }

    // Runs on the thread that loads the NV parameters: after a load (type
    // 5) every observer-set keyword re-applies its matrices, so that the
    // model observers take the loaded settings.
    void OnNvParametersNotification(std::uint8_t type);

    std::shared_ptr<Tessaform::CModel>& Model(std::size_t slot) override { return m_models.at(slot); }
    const std::shared_ptr<Tessaform::CModel>& Model(std::size_t slot) const override { return m_models.at(slot); }

    CGantryControl& GetGantryControl() { return m_gantryControl; }
    // The record of a zero-based axis index (0 to 3).
    AxisModelSignals& GetAxisSignals(std::size_t index) override { return m_axisSignals.at(index); }
    SAxisValues& GetAxisValues(std::size_t index) { return m_values.at(index); }
    std::array<double, USER_BUFFER_SIZE>& GetUserBuffer() override { return m_userBuffer; }

    std::uint32_t GetFaultBits(std::size_t axis_index) const { return m_faultBits.at(axis_index); }
    std::uint32_t GetWarningBits(std::size_t axis_index) const { return m_warningBits.at(axis_index); }
    const std::vector<std::string>& GetFaultTexts() const { return m_faultTexts; }
    const std::vector<std::string>& GetWarningTexts() const { return m_warningTexts; }

    // The listings of TF.FAULTS, TF.WARNINGS and TF.FIELDBUSENTRIES.
    EStatus PrintFaults(CCharBuf& out) const;
    EStatus PrintWarnings(CCharBuf& out) const;
    EStatus PrintFieldbusEntries(CCharBuf& out) const;

    // ---- block keyword services (run on main while the model keywords are
    // registered) ----

    // Splits a block keyword name by "(^\D+)(\d+)\.(.+)": 1 for an axis keyword
    // AXIS<n>.<rest> (prefix "AXIS", instance n's low 16 bits, remainder
    // <rest>); 2 for a drive keyword (prefix the whole name, or "AXIS" and the
    // remainder when the axis number is not usable); 0 when strict refuses it.
    static std::uint8_t SplitKeywordName(std::string& prefix, const std::string& name, std::uint16_t& instance,
                                         std::string& remainder, bool strict);
    // The registration name of a split: prefix + "#." + remainder for result
    // 1, prefix + remainder otherwise.
    static std::string KeywordRegistrationName(std::uint8_t split_result, const std::string& prefix,
                                               const std::string& remainder);
    // Binds a block value to the existing keyword of that display name (the
    // block becomes a target of the keyword's data observer). True when the
    // name belongs to a keyword, bound or refused (logged); false when free.
    bool BindExistingKeyword(std::uint16_t slot, const std::string& name, void* value, std::uint8_t data_type,
                             const std::string& remainder, Tessaform::CTessaformModelInfo::BlockInfo* block);
    // Gives the found keyword the write hook (called with the argument after
    // each write), the block value as data address and a fresh data
    // observer. The lookup must hold a keyword.
    static void AttachWriteHook(CCommand::WriteCallback hook, void* argument, void* value,
                                const CExpected<CCommand*>& lookup);
    // The keyword flags of a block attribute word for a value of `size` bytes.
    static std::uint64_t AttributesToFlags(std::uint32_t attributes, std::size_t size);
    // A block's initial value from user to internal units: the given
    // converter, else the axis's converter of the units type (6, 7, 9, 13,
    // 16); other types and units 0 leave it.
    void ConvertToInternal(std::uint16_t instance, double& value, std::uint8_t units,
                           const std::shared_ptr<CConvertCommandData>& converter = {}) const;
    // The default limits of a units type for the axis of the instance.
    std::shared_ptr<CCommandLimits> GetUnitsLimits(std::uint16_t instance, std::uint8_t units) const;
    // The units text of a units type (types 1-3 the axis's texts).
    const char* GetUnitsText(std::uint8_t units, std::uint16_t instance) const;
    // The sample frequency of a block: 4000 Hz for a sub-sample code other
    // than 0, else 16000 Hz.
    static double GetBlockRate(std::uint8_t sub_sample);
    // The keyword id of the loop signal an interface block kind stands for
    // (0 when none).
    static std::uint16_t FindLoopSignal(std::uint16_t code);
    // True for the remainders of the six read-only loop signals that
    // interface blocks link ("IL.FF", "VL.CMD", "VL.ERR", "VL.FB", "PL.CMD",
    // "PL.ERR"); a block keyword may not bind to them.
    static bool IsLoopSignalRemainder(const std::string& remainder);
    // The axis of a keyword instance (null when the drive has no such axis).
    CAxis* AxisOfInstance(std::uint16_t instance) const;

    // ---- typed block keywords (run on main while the model keywords are
    // registered). Each binds the block value to an existing keyword of the
    // name, or registers a new keyword over it; see KeywordCreateResult. ----
    KeywordCreateResult CreateDoubleKeyword(std::uint16_t slot, const std::string& name, double* value,
                                            std::uint8_t units, std::uint32_t attributes,
                                            Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                            std::shared_ptr<CConvertCommandData> converter = {},
                                            std::shared_ptr<CCommandLimits> limits = {});
    KeywordCreateResult CreateDoubleArrayKeyword(std::uint16_t slot, const std::string& name, double* value,
                                                 std::uint16_t count, std::uint8_t units, std::uint32_t attributes,
                                                 Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                                 std::shared_ptr<CConvertCommandData> converter = {},
                                                 std::shared_ptr<CCommandLimits> limits = {});
    KeywordCreateResult CreateInt64Keyword(std::uint16_t slot, const std::string& name, std::int64_t* value,
                                           std::uint8_t units, std::uint32_t attributes,
                                           const EnumDescription* enumeration = nullptr,
                                           Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                           std::shared_ptr<CConvertCommandData> converter = {},
                                           std::shared_ptr<CCommandLimits> limits = {});
    KeywordCreateResult CreateInt32Keyword(std::uint16_t slot, const std::string& name, std::int32_t* value,
                                           std::uint8_t units, std::uint32_t attributes,
                                           const EnumDescription* enumeration = nullptr,
                                           Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                           std::shared_ptr<CConvertCommandData> converter = {},
                                           std::shared_ptr<CCommandLimits> limits = {});
    KeywordCreateResult CreateUInt8Keyword(std::uint16_t slot, const std::string& name, std::uint8_t* value,
                                           std::uint8_t units, std::uint32_t attributes,
                                           const EnumDescription* enumeration = nullptr,
                                           Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                           std::shared_ptr<CConvertCommandData> converter = {},
                                           std::shared_ptr<CCommandLimits> limits = {});
    KeywordCreateResult CreateInt64ArrayKeyword(std::uint16_t slot, const std::string& name, std::int64_t* value,
                                                std::uint16_t count, std::uint8_t units, std::uint32_t attributes,
                                                Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                                std::shared_ptr<CConvertCommandData> converter = {},
                                                std::shared_ptr<CCommandLimits> limits = {});
    KeywordCreateResult CreateInt32ArrayKeyword(std::uint16_t slot, const std::string& name, std::int32_t* value,
                                                std::uint16_t count, std::uint8_t units, std::uint32_t attributes,
                                                Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                                std::shared_ptr<CConvertCommandData> converter = {},
                                                std::shared_ptr<CCommandLimits> limits = {});
    KeywordCreateResult CreateInt16ArrayKeyword(std::uint16_t slot, const std::string& name, std::int16_t* value,
                                                std::uint16_t count, std::uint8_t units, std::uint32_t attributes,
                                                Tessaform::CTessaformModelInfo::BlockInfo* block = nullptr,
                                                std::shared_ptr<CConvertCommandData> converter = {},
                                                std::shared_ptr<CCommandLimits> limits = {});
    // Registers a block keyword unless the command list would refuse it (its
    // validation, or the id and instance taken): then the keyword is deleted,
    // "Model: %d, Unable to create TF keyword %s" logged and null answered.
    CCommand* RegisterBlockKeyword(std::uint16_t slot, const std::string& name, CCommand* keyword);

private:
    // The working state of the keyword scan of one block.
    struct SKeywordScan;

    // The arguments of the integer block keywords, and what sets the members
    // apart: an array, the units types shown scaled (1, 2, 3, 6) and refused
    // (7-13, 16), the units text, and the thousandths flag of every scaled
    // form (16-bit arrays).
    template <typename T>
    struct SIntegerKeywordArgs
    {
        std::uint16_t slot;
        const std::string& name;
        T* value;
        std::uint16_t count;
        std::uint8_t units;
        std::uint32_t attributes;
        const EnumDescription* enumeration;
        Tessaform::CTessaformModelInfo::BlockInfo* block;
        std::shared_ptr<CConvertCommandData> converter;
        std::shared_ptr<CCommandLimits> limits;
        std::uint8_t code;
        bool array;
        bool scaled_units;
        bool units_text;
        bool thousandths_scaled;
    };
    template <typename T>
    KeywordCreateResult CreateIntegerKeyword(const SIntegerKeywordArgs<T>& args);
    // The converter, limits and fieldbus type of a floating-point block
    // keyword by its units type; false when the type needs a converter that
    // was not given.
    struct SDoublePlan
    {
        std::shared_ptr<CConvertCommandData> converter;
        std::shared_ptr<CCommandLimits> limits;
        std::uint8_t fieldbus = 2;
        bool scaled_instance = false;
    };
    bool PlanDoubleKeyword(SDoublePlan& plan, std::uint16_t instance, std::uint8_t units,
                           std::shared_ptr<CConvertCommandData> converter,
                           std::shared_ptr<CCommandLimits> limits) const;

    void ReportModelLoadFailure(bool factory, std::uint8_t slot, std::uint16_t axis_index);
    // The axes the output-block checks visit (at most the four records).
    std::size_t CheckedAxisCount() const;
    // Clears the counters and bindings, then counts the active models of
    // slots 1-8.
    void CountActiveModels();
    void CountOutputBlocks(const std::shared_ptr<Tessaform::CModel>& model);
    // Marks each axis's torque block valid and ready from the counts and
    // bindings of the last count.
    void UpdateTorqueBlocks();
    // The torque-output warning of an axis index: missing (0x4) or given
    // more than once (0x8).
    void VerifyTorqueOutput(std::size_t index);

    std::array<std::shared_ptr<Tessaform::CModel>, MODEL_SLOTS> m_models{};
    std::array<AxisModelSignals, AXIS_RECORDS> m_axisSignals{};
    std::array<double, USER_BUFFER_SIZE> m_userBuffer{};
    CGantryControl m_gantryControl;
    CCommandList* m_command_list = nullptr;
    std::array<ModelFeedbackLink, MODEL_FEEDBACK_SLOTS> m_feedbackLinks{};
    ModelFeedbackLink m_spareFeedbackLink;
    std::array<std::uint32_t, AXIS_RECORDS> m_faultBits{};
    std::array<std::uint32_t, AXIS_RECORDS> m_warningBits{};
    std::array<std::uint8_t, OUTPUT_BLOCK_COUNTERS> m_outputBlockCounters{};
    std::vector<Tessaform::TfObserverSetCommand*> m_observerSetCommands;
    std::vector<std::string> m_faultTexts;
    std::vector<std::string> m_warningTexts;
    std::vector<std::shared_ptr<Tessaform::CModel>> m_unboundUserModels;
    std::array<std::vector<SFieldbusTableEntry>, LAST_USER_SLOT - FIRST_USER_SLOT + 1> m_fieldbusTables{};
    std::map<std::uint16_t, SFieldbusEntry> m_fieldbusEntries;
    std::uint8_t m_fieldbusKind = 0;
    CAxisManager* m_axisManager = nullptr;
    const CFeedbackManager* m_feedbackManager = nullptr;
    CDigitalIoManager* m_digitalIoManager = nullptr;
    CAnalogIoManager* m_analogIoManager = nullptr;
    Safety::CSafetySystem* m_safetySystem = nullptr;
    CSupervision* m_supervision = nullptr;
    CHwInterface* m_hwInterface = nullptr;
    // The two axes of this drive until the drive core sets its count.
    std::uint8_t m_axisCount = 2;
    SLinkTargets m_linkTargets;
    std::array<SAxisValues, AXIS_RECORDS> m_values{};
};
