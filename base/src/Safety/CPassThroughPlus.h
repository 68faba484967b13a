// The safety card of a drive fitted with the pass-through-plus module: a
// module on the serial link with four safe inputs, two dual-input channels,
// a module state, a function status word and FSoE connection data per axis,
// a validation log and a replaceable firmware. The card mirrors the module in
// keywords, reports its faults and warnings and reads module values
// (offline from the simulated module's parameter set).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Safety/CDriveParameters.h"
#include "Safety/CSafetyDevice.h"

class CCharBuf;
class CCommand;
class CFpgaCyclicDouble;
class CFpgaSafetyUart;

namespace Safety {

class CPassThroughPlus : public CSafetyDevice
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CPassThroughPlus";
    static constexpr const char* TYPE_NAME = "Pass-Through Plus";

    // Module values this card reads beyond the common ones.
    static constexpr std::uint16_t VALUE_ERROR = 4;
    static constexpr std::uint16_t VALUE_TEMPERATURE_1 = 10;

    // Keyword numbers.
    static constexpr std::uint16_t ID_VERIFY_FIRMWARE = 1227;
    static constexpr std::uint16_t ID_FUNCTION_GRAPH = 1370;

    // What the factory gives the card.
    struct HardwareValues
    {
        CFpgaSafetyUart* uart = nullptr;
        std::uint8_t axis_count = 1;
        std::uint8_t safety_option = 0;
        std::string drive_serial;
        CFpgaCyclicDouble* fpga_cyclic = nullptr;
        // Two input bits (only word 36) when set, else four.
        bool input_mode = false;
    };

    CPassThroughPlus(const HardwareValues& values, CCommandList& list, const Settings& settings);
    ~CPassThroughPlus() override;

    // ---- identity ----
    void AttachPtPlusSimulation(CPassThroughPlusSimulation& simulation) override;
    void SetUart(CFpgaSafetyUart& uart) override;
    // Runs on main during start (the offline host in place of the module).
    void SetFirmwareVersionText(const char* text) override;
    std::uint16_t ReadValue(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length) override;
    std::uint16_t ReadValueFromModule(std::uint16_t number, void* buffer, std::uint8_t type,
                                      std::uint8_t length) override;
    CFpgaCyclicDouble* GetIoRegisters() override { return m_fpga_cyclic; }
    void SampleTime() override;
    // Puts the SafeID switch check at the head of the list.
    void RegisterPeriodicFunctions(CFunctionList& list) override;
    bool InitializeBeforeThreadsStart() override;
    // Runs on service_thread.
    EStatus PrintInfo(CCharBuf& output) override;

    // ---- cyclic data, faults and warnings ----
    // Runs on the safety thread's timer task (not run by this drive).
    void Cycle() override;
    void OnModuleStateChanged(std::uint8_t state) override;
    void UpdateFunctionState(CId axis) override;
    // Run in the drive's cyclic task.
    SafetyFaultWord GetFaults(CId axis) override;
    SafetyFaultWord GetWarnings(CId axis) override;

    // ---- keywords ----
    // Runs on main during start.
    void RegisterCommands(CCommandList& list) override;
    void RegisterAxisCommands(CCommandList& list) override;
    void RegisterStateCommands(CCommandList& list) override;
    void CreateFunctionGraphs(CCommandList& list) override;
    void BuildKeywordNameMap() override;

    // ---- firmware ----
    // Runs on the thread that stores the image "FwSmmOperational".
    std::uint16_t UpgradeFirmware(const char* image, std::uint32_t value) override;

    CDriveParameters& GetDriveParameters() { return m_drive_parameters; }
    CCyclicData& CyclicData() { return m_cyclic_data; }
    CFunctionGraph* GetFunctionGraph(std::uint16_t axis) { return m_function_graphs.at(axis - 1U).get(); }
    const std::uint8_t& GetInputBits() const { return m_drive_values.input_bits; }

private:
    CCommand* FindCommand(std::uint16_t id, std::uint16_t instance) const;

    CDriveParameters m_drive_parameters;
    CCommandList* m_command_list;
    CFpgaCyclicDouble* m_fpga_cyclic;
    bool m_input_mode;
    std::string m_drive_serial;
};

}  // namespace Safety
