// The drive's analog inputs and outputs as the board description lists
// them: it builds them, applies their factory calibration and registers the
// AIN#, AOUT# and FBUS.AOUT# keywords.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CAnalogInput.h"
#include "CAnalogOutput.h"
#include "CCommandLimits.h"
#include "EStatus.h"

class CAnalogIoCfgGroup;
class CCommandList;
class CFpgaGeneralPurposeDouble;

class CAnalogIoManager
{
public:
    CAnalogIoManager() = default;
    virtual ~CAnalogIoManager() = default;
    CAnalogIoManager(const CAnalogIoManager&) = delete;
    CAnalogIoManager& operator=(const CAnalogIoManager&) = delete;

    // One object per record; input and output 1 get the external cell.
    EStatus CreateInputs(const CAnalogIoCfgGroup& records, CFpgaGeneralPurposeDouble& fpga,
                         const std::uint8_t* config_byte = nullptr, std::uint16_t* external_cell = nullptr);
    // Each output reads the command list's logged-in indicator.
    EStatus CreateOutputs(const CAnalogIoCfgGroup& records, CFpgaGeneralPurposeDouble& fpga, CCommandList& command_list,
                          const std::uint8_t* config_byte = nullptr, std::uint16_t* external_cell = nullptr);
    // The factory calibration of every input and output from its record.
    void ApplyCalibration(const CAnalogIoCfgGroup& inputs, const CAnalogIoCfgGroup& outputs);
    void RegisterCommands(CCommandList& list);

    const std::vector<CAnalogInput*>& GetInputs() const { return m_input_pointers; }
    const std::vector<std::unique_ptr<CAnalogOutput>>& GetOutputs() const { return m_outputs; }
    std::shared_ptr<CCommandLimitsRange<std::uint8_t>> GetInputNumbers() const { return m_input_numbers; }
    std::shared_ptr<CCommandLimitsRange<std::uint8_t>> GetOutputNumbers() const { return m_output_numbers; }

private:
    void RegisterInputCommands(CCommandList& list, CAnalogInput& input);
    void RegisterOutputCommands(CCommandList& list, CAnalogOutput& output);

    std::vector<std::unique_ptr<CAnalogInput>> m_inputs;
    std::vector<CAnalogInput*> m_input_pointers;
    std::vector<std::unique_ptr<CAnalogOutput>> m_outputs;
    std::shared_ptr<CCommandLimitsRange<std::uint8_t>> m_input_numbers;
    std::shared_ptr<CCommandLimitsRange<std::uint8_t>> m_output_numbers;
};
