// An EtherCAT slave's protocol objects over a memory-backed slave controller:
// the test plays the master by filling the controller's read bank and reads
// the slave's register writes back from the write bank.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "../src/CEtherCatController.h"
#include "CCanOpenStack.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CFieldbus.h"
#include "CFpgaFieldbusFake.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CSemaphore.h"
#include "CWriteOnlyCommand.h"

namespace EtherCatTest {

// The model of the drive the tests build the image for.
inline constexpr const char* MODEL = "VRX7T-OPE-2V03S-A100-0000";

inline CEtherCatEeprom::SDeviceData Device(std::uint8_t axes = 1, std::uint16_t safety_communication = 0,
                                           std::uint8_t device_kind = 2)
{
    CEtherCatEeprom::SDeviceData device;
    device.model = MODEL;
    device.software_version = "M_02-12-00-001";
    device.serial_number = 4711;
    device.device_kind = device_kind;
    device.axis_count = axes;
    device.safety_communication = safety_communication;
    return device;
}

// The axis manager's cycle keyword, answering success: a fieldbus sets its
// sample period only through it.
inline void RegisterAxisManagerCycle(CCommandList& list)
{
    list.RegisterCommand(new CWriteOnlyCommand<std::uint32_t>(
        CFieldbus::ID_AXIS_MANAGER_CYCLE, nullptr, 1, 0, 0, 1,
        std::make_shared<CSetCmdDataReturnEStatus<CCommandList, std::uint32_t>>(
            &list, [](CCommandList*, std::uint32_t) { return STATUS_SUCCESS; }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0U, 0xFFFFFFFFU)));
}

class CTestFieldbus : public CFieldbus
{
public:
    explicit CTestFieldbus(CHwInterface& hw) : CFieldbus(hw, FieldbusTypes::ETHERCAT, "CEtherCAT") {}
    bool QueryAxisFlag(CId /*axis*/) override { return false; }
};

class CSlave
{
public:
    // The image of a one-axis drive; SM0/SM1 and SM2/SM3 of the master match
    // it once SetMailboxes and SetProcessData ran.
    CSlave() { controller.GetEeprom().Build(Device(), stack.GetObjectDictionary()); }

    void Write(std::uint32_t address, std::uint16_t value) { esc.SimWrite16(address, value); }
    void Write32(std::uint32_t address, std::uint32_t value) { esc.SimWrite32(address, value); }
    // What the slave wrote last to a register (0 when it never wrote it).
    std::uint16_t Written(std::uint32_t address) { return esc.SimRead16(address); }

    void SetSyncManager(std::uint8_t n, std::uint16_t start, std::uint16_t length, std::uint16_t control,
                        std::uint16_t activate)
    {
        Write(0x0800U + 8U * n, start);
        Write(0x0802U + 8U * n, length);
        Write(0x0804U + 8U * n, control);
        Write(0x0806U + 8U * n, activate);
    }
    void SetMailboxes(std::uint16_t length = 0x0200)
    {
        SetSyncManager(0, 0x1800, length, 6, 1);
        SetSyncManager(1, 0x1C00, length, 2, 1);
    }
    void SetProcessData()
    {
        SetSyncManager(2, 0x1100, 6, 0x64, 1);
        SetSyncManager(3, 0x1300, 10, 0x20, 1);
    }
    // The master's request, and the AL status the controller shows.
    void Request(std::uint16_t control) { Write(0x0120, control); }
    void ShowStatus(std::uint16_t status, std::uint16_t code = 0)
    {
        Write(0x0130, status);
        Write(0x0134, code);
    }
    // The controller shows what the slave wrote.
    void EchoStatus() { ShowStatus(Written(0x0130), Written(0x0134)); }

    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            machine().Tick();
        }
    }
    EtherCat::CEthercatStateMachine& machine() { return controller.GetStateMachine(); }
    // The state the stack shows: its AL state byte, which every tick sets
    // first to the state whose handler then runs.
    std::uint8_t State() const { return stack.m_al_state; }
    // The state the last tick left the slave in, as the next tick shows it
    // (the master's request unchanged).
    std::uint8_t ReachedState()
    {
        Tick();
        return State();
    }

    // Walks INIT, PREOP, SAFEOP to OP with a valid set-up.
    void GoToOp()
    {
        SetMailboxes();
        SetProcessData();
        ShowStatus(0x0001);
        Request(2);
        Tick(3);
        EchoStatus();
        Request(4);
        Tick(2);
        EchoStatus();
        Request(8);
        Tick(2);
        EchoStatus();
    }

    CHwInterface hw;
    CFpgaFieldbusFake esc;
    CTestFieldbus fieldbus{hw};
    vrx::CSemaphore response{"response", 1};
    CCanOpenStack stack{hw,
                        "CEtherCAT",
                        nullptr,
                        2,
                        nullptr,
                        &response,
                        nullptr,
                        &fieldbus.GetTable(),
                        fieldbus.GetCycleTimeReference(),
                        fieldbus.GetCycleTimeCounterReference(),
                        nullptr};
    EtherCat::CEtherCatController controller{stack, fieldbus, hw, esc, response, fieldbus.Words()[CFieldbus::EVENTS],
                                             nullptr};
};

}  // namespace EtherCatTest
