// The simulated pass-through-plus module of the offline drive: the same
// cyclic start-up and operation as the simulated safe motion monitor, the
// firmware and safety-over-EtherCAT channels of the base, but only parameter
// reads and no parameter channel.
#pragma once

#include <cstdint>
#include <string>

#include "Safety/CSafetyDeviceSimulation.h"

class CPassThroughPlusSimulation : public CSafetyDeviceSimulation
{
public:
    CPassThroughPlusSimulation() = default;
    ~CPassThroughPlusSimulation() override = default;

    EStatus GetAnswerFrame(Safety::CUartFrame& frame, std::uint32_t channel) override;
    EStatus HandleRequestFrame(const Safety::CUartFrame& frame, std::uint32_t channel) override;
    std::uint8_t GetSafeIdSwitch() const override { return m_ptplus_parameters.m_safe_id_switch; }
    void SetSafeIdSwitch(std::uint8_t value) override { m_ptplus_parameters.m_safe_id_switch = value; }
    void SetErrorInstance(std::uint32_t value) override { m_ptplus_parameters.m_error_instance = value; }
    void SetTemperature1(std::uint16_t value) override { m_ptplus_parameters.m_temperature_1 = value; }

protected:
    void HandleDriveRequest(const Safety::CSafetyRxFrame& request) override;
    void AppendAnswerBlock() override;
    void UpdateModuleState() override;
    EStatus HandleCyclicRequest(Safety::CSafetyRxFrame& request) override;
    // The module has no parameter channel: no answer.
    EStatus HandleParameterChannel(const Safety::CSafetyRxFrame& /*request*/) override { return STATUS_NO_ANSWER; }
    bool MayGiveParameterAnswer() const override { return m_module_message_open; }

private:
    // Written into the drive's parameter 9 during start-up (20 zero bytes).
    std::string m_version_text;
};
