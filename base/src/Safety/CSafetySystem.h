// The drive's one safety card as the drive core sees it: the common base of
// the safe motion monitor, the pass-through-plus card and the STO
// pass-through card. Create decides from the presence pin and the hardware
// description which card the drive carries and builds it; every other
// operation is a virtual with the do-nothing behaviour of a card that does
// not override it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CId.h"
#include "EStatus.h"
#include "FeedbackResetNotifier.h"
#include "Safety/CDriveParameters.h"

class CCharBuf;
class CCommandLimits;
class CCommandList;
class CFpgaSafetyUart;
class CFunctionList;
class CHwInterface;
class CPassThroughPlusSimulation;
class CPushButton;
class CSmmSimulation;

namespace Safety {

class CSafetyImageReader;
class CSafetyImageWriter;

// A fault or warning word of the safety card: always fault source 15.
struct SafetyFaultWord
{
    static constexpr std::uint32_t SOURCE = 15;
    std::uint32_t source = SOURCE;
    std::uint32_t bits = 0;
};

// The state of one brake's apply current as the module reports it.
struct BrakeCurrentStatus
{
    std::uint16_t status = 0;
    bool failed = false;
};

// Which of the two input pins of the hardware interface the card reads for
// the axes (the safe motion monitor keeps it).
struct SafetyAxisContext
{
    SafetyAxisContext(std::uint8_t pin = 1) : input_pin(pin) {}

    std::uint8_t input_pin = 1;
    // The acceleration limits an axis's own acceleration keywords use; the
    // drive core installs it (the axes live on a higher floor).
    std::function<std::shared_ptr<CCommandLimits>(std::uint16_t axis)> acceleration_limits;
    // Push button 1 of the front panel, which a safe motion monitor holds.
    CPushButton* push_button = nullptr;
};

class CSafetySystem
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetySystem";
    static constexpr const char* LOG_CLASS = "CSafetySystem";

    // Fault bits of source 15.
    static constexpr std::uint32_t FAULT_COMMUNICATION = 0x1;
    static constexpr std::uint32_t FAULT_CARD_MISMATCH = 0x2;

    static constexpr std::uint32_t CARD_PASS_THROUGH = 1;
    static constexpr std::uint32_t CARD_SAFE_MOTION_MONITOR = 2;
    static constexpr std::uint32_t CARD_PASS_THROUGH_PLUS = 3;

    // AXIS#.ACTIVE of the axes (a higher floor), read by id: 1 while the
    // axis is enabled.
    static constexpr std::uint16_t ID_AXIS_ACTIVE = 1291;
    // Words of the FPGA cyclic read area that carry the STO channel bits of
    // axis 1 and 2 (bit 1 channel A, bit 0 channel B).
    static constexpr std::uint16_t STO_WORD_AXIS_1 = 36;
    static constexpr std::uint16_t STO_WORD_AXIS_2 = 37;

    // Settings handed to the card's drive parameters: per axis (1, 2) the
    // axis's encoder record.
    using Settings = CDriveParameters::FeedbackRecords;

    // The presence test of the safety module (the value Create logs as
    // "smm_present_pin"): the simulated-module bit of the hardware
    // interface, or, when it is clear, the module's presence pin. The CANopen
    // stack asks the same question.
    static bool IsSimulatedModuleBitSet(const CHwInterface& hw);
    static bool IsModulePresent(const CHwInterface& hw);

    // Builds the drive's card into `slot`; a card held there before is
    // destroyed after the new one is stored. Runs on main during start.
    static void Create(std::unique_ptr<CSafetySystem>& slot, CHwInterface& hw, CCommandList& list,
                       const SafetyAxisContext& context, const Settings& settings);

    virtual ~CSafetySystem() = default;
    CSafetySystem(const CSafetySystem&) = delete;
    CSafetySystem& operator=(const CSafetySystem&) = delete;

    virtual void AttachSmmSimulation(CSmmSimulation& /*simulation*/) {}
    virtual void AttachPtPlusSimulation(CPassThroughPlusSimulation& /*simulation*/) {}
    // Source 15; bit 0x2 while the presence pin and the description disagree.
    virtual SafetyFaultWord GetFaults(CId axis);
    virtual SafetyFaultWord GetWarnings(CId /*axis*/) { return {}; }
    virtual void AxisCycle(CId /*axis*/) {}
    virtual void SetFirmwareVersionText(const char* /*text*/) {}
    virtual std::uint8_t GetSafetyOption() { return 0; }
    // Runs on main during start.
    virtual void RegisterCommands(CCommandList& list) = 0;
    virtual std::uint8_t GetSafeIdStatus() { return 1; }
    virtual std::uint8_t GetSafeId() { return 0; }
    virtual std::uint8_t GetFirmwareGeneration() { return 0; }
    virtual void ReadFirmwareVersion() {}
    virtual void UpdateFirmwareGeneration() {}
    virtual bool IsSinDualEnabled(std::uint16_t /*instance*/) { return false; }
    virtual bool IsSoutDualEnabled(std::uint16_t /*instance*/) { return false; }
    virtual void SetUart(CFpgaSafetyUart& /*uart*/) {}
    virtual void Cycle() {}
    virtual bool InitializeBeforeThreadsStart() { return true; }
    virtual bool InitializeAfterThreadsStart() { return true; }
    virtual std::uint16_t RebootModule() { return 0; }
    virtual void StopLink() {}
    virtual EStatus GetBrakeTestBlockedStatus(CId /*axis*/) { return 0; }
    virtual bool RequestBrake(std::uint8_t /*kind*/, std::uint8_t /*brake*/) { return false; }
    virtual BrakeCurrentStatus GetBrakeCurrentStatus(std::uint8_t /*brake*/, std::uint8_t /*value*/) { return {}; }
    // Writes the permission and answers whether it is valid.
    virtual bool GetBrakeReleasePermission(CId /*axis*/, std::uint8_t /*brake*/, bool& /*permission*/)
    {
        return false;
    }
    // A brake changed its axis assignment or settings.
    virtual void ResetBrakeTestState(std::uint16_t /*brake*/) {}
    virtual std::uint16_t GetStateSafeIdCrc(std::uint8_t& /*state*/, std::uint8_t& /*safe_id*/,
                                            std::uint32_t& /*crc*/)
    {
        return 1;
    }
    virtual CSafetyImageWriter* GetImageWriter() { return nullptr; }
    virtual CSafetyImageReader* GetImageReader() { return nullptr; }
    // The hooks a position feedback calls when it is reset, or null.
    virtual FeedbackResetNotifier::IResetFunctions* GetFeedbackResetFunctions(std::uint16_t /*feedback_id*/)
    {
        return nullptr;
    }
    // The card's lines of DRV.INFO; runs on service_thread.
    virtual EStatus PrintInfo(CCharBuf& output) = 0;
    virtual void RegisterPeriodicFunctions(CFunctionList& /*list*/) {}

    bool HasCardMismatch() const { return m_card_mismatch; }
    std::uint32_t GetCardType() const { return m_card_type; }
    std::uint32_t GetCardCount() const { return m_card_count; }

protected:
    CSafetySystem(std::uint32_t card_type, std::uint32_t card_count)
        : m_card_type(card_type), m_card_count(card_count)
    {
    }

private:
    bool m_card_mismatch = false;
    std::uint32_t m_card_type;
    std::uint32_t m_card_count;
};

}  // namespace Safety
