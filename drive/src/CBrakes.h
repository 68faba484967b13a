// The drive's motor-brake outputs and their assignment to axes: one CBrake
// per output, each worked through the brake control of the axis it is
// assigned to ("BRAKE#.AXIS"), and its state byte ("BRAKE#.STATE").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CCommand.h"
#include "CId.h"
#include "CNotifier.h"
#include "EStatus.h"

class CAxisManager;
class CBrakeControl;
class CCommandList;
class CFpgaBrake;
class CHwInterface;
namespace Safety {
class CSafetySystem;
}

class CBrake
{
public:
    static constexpr std::size_t OBSERVER_COUNT = 10;
    using AssignmentNotifier = CNotifier<CId, OBSERVER_COUNT>;

    // The hardware object may be null (an output the hardware lacks); the
    // safety system must not be.
    CBrake(CFpgaBrake* hardware, std::uint16_t brake_number, Safety::CSafetySystem* safety,
           std::optional<CId> default_axis);
    CBrake(const CBrake&) = delete;
    CBrake& operator=(const CBrake&) = delete;

    std::uint16_t GetNumber() const { return m_number; }
    std::optional<CId> GetDefaultAxis() const { return m_default_axis; }
    std::optional<CId> GetCurrentAxis() const { return m_current_axis; }
    CBrakeControl* GetControl() const { return m_control; }
    std::uint8_t GetState() const { return m_state; }
    const std::uint8_t* GetStateAddress() const { return &m_state; }
    AssignmentNotifier& GetNotifier() { return m_notifier; }
    CFpgaBrake* GetHardware() const { return m_hardware; }
    std::uint32_t GetStateMask() const { return m_state_mask; }
    std::uint32_t GetFaultMask() const { return m_fault_mask; }
    std::uint32_t GetCurrentFaultMask() const { return m_current_fault_mask; }

private:
    friend class CBrakes;

    CFpgaBrake* m_hardware;
    Safety::CSafetySystem* m_safety;
    CBrakeControl* m_control = nullptr;
    CCommandList* m_commands = nullptr;
    std::uint16_t m_number;
    std::optional<CId> m_default_axis;
    std::optional<CId> m_current_axis;
    AssignmentNotifier m_notifier;
    std::uint32_t m_faults = 0;
    std::uint8_t m_state = 0;
    std::uint32_t m_state_mask = 0;
    std::uint32_t m_fault_mask = 0;
    std::uint32_t m_current_fault_mask = 0;
};

class CBrakes
{
public:
    static constexpr std::uint16_t ID_AXIS = 33;
    static constexpr std::uint16_t ID_STATE = 34;
    static constexpr const char* TEXT_TABLE_EXISTS = "Failed to set brake count because failed to increase max size";
    static constexpr const char* TEXT_NO_AXIS_MANAGER = "Failed to set brake count because m_axis_manager is nullptr";

    CBrakes() = default;
    ~CBrakes();
    CBrakes(const CBrakes&) = delete;
    CBrakes& operator=(const CBrakes&) = delete;

    void SetAxisManager(CAxisManager* manager) { m_axis_manager = manager; }
    // Creates the brakes once; the hardware interface may be null when the
    // hardware has no brake objects to hand over.
    bool SetBrakeCount(std::uint8_t count, CHwInterface* hw, Safety::CSafetySystem* safety);
    void RegisterCommands(CCommandList& list);

    std::uint32_t GetBrakeCount() const { return static_cast<std::uint32_t>(m_brakes.size()); }
    std::uint8_t GetAxisCount() const;
    std::pair<EStatus, CBrake*> GetBrake(std::uint16_t brake_number);
    std::pair<EStatus, std::optional<CId>> GetBrakeAxis(std::uint16_t brake_number);
    bool IsBrakeControlOnEnabledAxis(const CBrakeControl* control);
    EStatus SetBrakeAxis(std::uint16_t brake_number, std::optional<CId> axis);

private:
    std::vector<std::unique_ptr<CBrake>> m_brakes;
    bool m_table_created = false;
    CAxisManager* m_axis_manager = nullptr;
};

// "BRAKE#.AXIS": the axis number the brake is assigned to, 0 for none.
class CBrakeAxisCommand : public CCommand
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CBrake_Commands";

    CBrakeAxisCommand(CBrakes& brakes, std::uint16_t brake_number);
    EStatus Execute(CCommandRequest& request) override;
    EStatus ReadDirect(std::uint64_t& result) override;
    // Adds an observer that forwards the brake number to every brake; false
    // when a brake's observer places are full (the others are still served).
    bool SetObserverFunction(ObserverFunction function) override;

private:
    std::uint64_t AssignedAxisNumber();

    CBrakes& m_brakes;
    std::uint16_t m_number;
};
