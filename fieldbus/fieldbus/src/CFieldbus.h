// The drive's fieldbus object as the axes see it: its type code (0 none,
// 2 EtherCAT, 3 CANopen, further codes for other fieldbuses), the calls
// around clearing faults, the per-axis warning words and its observers of
// the axes' command states. The bus stacks join with their components.
#pragma once

#include <array>
#include <cstdint>

#include "CId.h"
#include "CNotifier.h"

class CCapture;

class CFieldbus
{
public:
    enum CommandStateNotification : std::uint8_t
    {
        CommandStateChanged = 0
    };
    using CommandStateNotifier = CNotifier<CommandStateNotification, 5>;
    static constexpr std::size_t AXIS_COUNT = 2;

    explicit CFieldbus(std::uint8_t type) : m_type(type) {}
    virtual ~CFieldbus() = default;

    std::uint8_t GetType() const { return m_type; }
    virtual void BeforeClearFaults(std::uint16_t /*axis_id*/) {}
    virtual void AfterClearFaults(std::uint16_t /*axis_id*/) {}
    // Whether bit 6 of the disable-sources mask applies to the axis.
    virtual bool IsDisableSource6Applied(std::uint16_t /*axis_id*/) const { return false; }
    void ClearWarningWord(std::uint16_t axis_id);
    std::uint32_t GetWarningWord(std::uint16_t axis_id) const;
    // Attaches the fieldbus to an axis's command-state notifier (the
    // notifier owns the observer).
    bool AttachTo(CommandStateNotifier& notifier);
    std::uint32_t GetCommandStateNotifications() const { return m_command_state_notifications; }
    // Every fault an axis records (fault number, axis); runs on the thread
    // that reports the fault, with that axis's fault handler locked. The bus
    // stacks' emergency messages join here.
    void OnFault(std::uint16_t number, CId axis)
    {
        (void)axis;
        m_last_fault = number;
    }
    std::uint16_t GetLastFault() const { return m_last_fault; }
    // The drive's capture owner (the touch-probe objects of the bus stacks
    // read its channels); set at start-up on main.
    void SetCapture(CCapture* capture) { m_capture = capture; }
    CCapture* GetCapture() const { return m_capture; }

private:
    void OnCommandState(CommandStateNotification value);

    std::uint8_t m_type;
    std::array<std::uint32_t, AXIS_COUNT> m_warning_words{};
    std::uint32_t m_command_state_notifications = 0;
    std::uint16_t m_last_fault = 0;
    CCapture* m_capture = nullptr;
};
