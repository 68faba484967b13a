#include "Safety/CSafetySystem.h"

#include "CHwInterface.h"
#include "CFpgaCyclicFake.h"
#include "Log.h"
#include "ProcessorPins.h"
#include "Safety/CPassThrough.h"

namespace Safety {

void CSafetySystem::Create(std::unique_ptr<CSafetySystem>& slot, CHwInterface& hw, CCommandList& /*list*/,
                           const SafetyAxisContext& /*context*/, const Settings& /*settings*/)
{
    const int smm_present_pin = (hw.m_simulated_hardware_bits & SIMULATED_SAFETY_MODULE) != 0U
                                    ? 1
                                    : (ProcessorPins::Get(hw.m_safety_present_pin) != 0 ? 1 : 0);
    const int smm_present_eds = (hw.m_safety_flags & FLAG_SMM_PRESENT) != 0 ? 1 : 0;
    const int pt_plus_present_eds = (hw.m_safety_flags & FLAG_PT_PLUS_PRESENT) != 0 ? 1 : 0;
    const bool mismatch = smm_present_pin != smm_present_eds;
    VRX_LOG(LOG_CLASS, Log::Thread, Log::Info,
            "smm_present_pin = %d, smm_present_eds = %d, pt_plus_present_eds = %d, mismatch_fault = %d",
            smm_present_pin, smm_present_eds, pt_plus_present_eds, mismatch ? 1 : 0);

    // The serial-link cards (safe motion monitor, pass-through plus) are
    // not part of this drive yet; every choice falls back to the plain card.
    std::unique_ptr<CSafetySystem> card;
    VRX_LOG(LOG_CLASS, Log::Thread, Log::Info, "Pass-Through Card");
    card = std::make_unique<CPassThrough>(hw.GetCyclic(), hw.GetSystemInfo().GetAxisCount());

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
