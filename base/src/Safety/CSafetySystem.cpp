#include "Safety/CSafetySystem.h"

#include "CFpgaCyclicFake.h"
#include "CHwInterface.h"
#include "HwInterfaceBits.h"
#include "Log.h"
#include "ProcessorPins.h"
#include "Safety/CPassThrough.h"
#include "Safety/CPassThroughPlus.h"
#include "Safety/CSafeMotionMonitor.h"

namespace Safety {

bool CSafetySystem::IsSimulatedModuleBitSet(const CHwInterface& hw)
{
    return (hw.m_simulated_hardware_bits & SimulatedHardware::SAFETY_MODULE) != 0U;
}

bool CSafetySystem::IsModulePresent(const CHwInterface& hw)
{
    return IsSimulatedModuleBitSet(hw) || ProcessorPins::Get(hw.m_safety_present_pin) != 0;
}

void CSafetySystem::Create(std::unique_ptr<CSafetySystem>& slot, CHwInterface& hw, CCommandList& list,
                           const SafetyAxisContext& context, const Settings& settings)
{
    const int smm_present_pin = IsModulePresent(hw) ? 1 : 0;
    const int smm_present_eds = (hw.m_safety_option_word & SafetyOption::MODULE) != 0 ? 1 : 0;
    const int pt_plus_present_eds = (hw.m_safety_option_word & SafetyOption::PASS_THROUGH_PLUS) != 0 ? 1 : 0;
    const bool mismatch = smm_present_pin != smm_present_eds;
    VRX_LOG(LOG_CLASS, Log::Thread, Log::Info,
            "smm_present_pin = %d, smm_present_eds = %d, pt_plus_present_eds = %d, mismatch_fault = %d",
            smm_present_pin, smm_present_eds, pt_plus_present_eds, mismatch ? 1 : 0);

    std::unique_ptr<CSafetySystem> card;
    const bool simulated = IsSimulatedModuleBitSet(hw);
    if (smm_present_pin != 0 && smm_present_eds != 0) {
        VRX_LOG(LOG_CLASS, Log::Thread, Log::Info, "SMM Safety Card");
        CSystemInfo& info = hw.GetSystemInfo();
        CSafeMotionMonitor::HardwareValues values;
        values.uart = &hw.GetSafetyUart(0);
        values.fsoe_uart = &hw.GetSafetyUart(1);
        values.safety_option = hw.m_safety_option_code;
        values.drive_serial = info.GetSerialNumber() != nullptr ? info.GetSerialNumber() : "";
        values.axis_count = info.GetAxisCount();
        values.fpga_cyclic = &hw.GetCyclic();
        values.brake_count = info.GetBrakeCount();
        values.drive_firmware_version = info.GetFirmwareVersion() != nullptr ? info.GetFirmwareVersion() : "";
        values.pair_flag = info.GetControlFactoryParams().GetSafetyHardwareCertified() == 1;
        values.current_scale = [&hw](std::uint16_t axis) { return hw.GetCurrentScale(axis); };
        auto monitor = std::make_unique<CSafeMotionMonitor>(values, list, context, settings);
        monitor->AttachSmmSimulation(hw.GetSmmSimulation());
        monitor->GetLink()->m_enable_sw_simulation = simulated ? 1 : 0;
        if ((hw.m_simulated_hardware_bits & SimulatedHardware::NO_CERTIFIED_PAIR_CHECK) != 0U) {
            monitor->SetCertifiedPairCheck(false);
        }
        card = std::move(monitor);
    } else if (pt_plus_present_eds != 0) {
        VRX_LOG(LOG_CLASS, Log::Thread, Log::Info, "Pass-Through Plus Card");
        CSystemInfo& info = hw.GetSystemInfo();
        CPassThroughPlus::HardwareValues values;
        values.uart = &hw.GetSafetyUart(0);
        values.axis_count = info.GetAxisCount();
        values.safety_option = hw.m_safety_option_code;
        values.drive_serial = info.GetSerialNumber() != nullptr ? info.GetSerialNumber() : "";
        values.fpga_cyclic = &hw.GetCyclic();
        auto plus = std::make_unique<CPassThroughPlus>(values, list, settings);
        plus->AttachPtPlusSimulation(hw.GetPassThroughPlusSimulation());
        card = std::move(plus);
    } else {
        VRX_LOG(LOG_CLASS, Log::Thread, Log::Info, "Pass-Through Card");
        card = std::make_unique<CPassThrough>(hw.GetCyclic(), hw.GetSystemInfo().GetAxisCount());
    }

    card->m_card_mismatch = mismatch;
    // The new card is stored first; the old one goes after.
    slot.swap(card);
    card.reset();
}

SafetyFaultWord CSafetySystem::GetFaults(CId /*axis*/)
{
    SafetyFaultWord word;
    word.bits = m_card_mismatch ? FAULT_CARD_MISMATCH : 0U;
    return word;
}

}  // namespace Safety
