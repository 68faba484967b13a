#include "FpgaPwmInterface.h"

#include <memory>

#include "AssertException.h"
#include "CCommandList.h"
#include "CFpgaGeneralPurposeDouble.h"
#include "CId.h"
#include "CReadWriteCommand.h"
#include "Log.h"

namespace {
constexpr const char* FPGA_PWM_INTERFACE_LOG_PATH = "platform/zynq/zynq_lib/src/FpgaPwmInterface";
constexpr int INVALID_ID_LINE = 23;
constexpr std::uint16_t MAX_ID = 255;
constexpr std::uint16_t PERIOD_MIN = 1;
constexpr std::uint16_t PERIOD_MAX = 500;
constexpr std::uint32_t PERIOD_MASK = 0x7FFF;
}  // namespace

FpgaPwmInterface::FpgaPwmInterface(CFpgaGeneralPurposeDouble& fpga, std::uint16_t id)
    : m_fpga(fpga), m_id(CId(id).Get())
{
    if (id > MAX_ID) {
        throw CIdAssertException();
    }
    if (id == 1) {
        m_period_register = PERIOD_REGISTER;
        m_duty_cycle_register = DUTY_CYCLE_REGISTER;
        m_valid = 1;
    } else {
        VRX_LOG_AT(INVALID_ID_LINE, FPGA_PWM_INTERFACE_LOG_PATH, Log::Thread, Log::Error, "Invalid PWM interface id %d",
                   static_cast<int>(id));
    }
}

void FpgaPwmInterface::SetPeriod(std::uint16_t microseconds)
{
    m_fpga.Write32(m_period_register, (std::uint32_t{microseconds} * COUNTS_PER_MICROSECOND) & PERIOD_MASK);
}

std::uint16_t FpgaPwmInterface::GetPeriod()
{
    return static_cast<std::uint16_t>((m_fpga.Read32(m_period_register) & PERIOD_MASK) / COUNTS_PER_MICROSECOND);
}

void FpgaPwmInterface::SetDutyCycle(std::uint32_t thousandths)
{
    // Both ways truncate, so the truncated register value mostly reads a
    // thousandth or more below the written one, which would creep at every
    // write-back. The lowest register value that reaches the written one is
    // stored when it reads as that value; otherwise the truncation stays.
    const std::uint64_t scaled = std::uint64_t{thousandths} * DUTY_REGISTER_SCALE;
    auto raw = static_cast<std::uint32_t>(scaled / DUTY_FULL_SCALE);
    const auto reaching = static_cast<std::uint32_t>((scaled + DUTY_FULL_SCALE - 1) / DUTY_FULL_SCALE);
    if (DutyCycleOf(reaching) == thousandths) {
        raw = reaching;
    }
    m_fpga.Write32(m_duty_cycle_register, raw);
}

std::uint32_t FpgaPwmInterface::GetDutyCycle()
{
    return DutyCycleOf(m_fpga.Read32(m_duty_cycle_register) & 0xFFFFu);
}

std::uint32_t FpgaPwmInterface::DutyCycleOf(std::uint32_t raw)
{
    return static_cast<std::uint32_t>(std::uint64_t{raw} * DUTY_FULL_SCALE / DUTY_REGISTER_SCALE);
}

void FpgaPwmInterface::RegisterCommands(CCommandList& list)
{
    if (!IsValid()) {
        return;
    }
    using Pwm = FpgaPwmInterface;
    auto* period = new CReadWriteCommand<std::uint16_t>(
        ID_PERIOD, "PWM#.PERIOD", m_id, PERIOD_MIN, ATT_NV, 0, 1, true,
        std::make_shared<CGetCmdDataReturnType<Pwm, std::uint16_t>>(this, [](Pwm* pwm) { return pwm->GetPeriod(); }),
        std::make_shared<CSetCmdDataReturnVoid<Pwm, std::uint16_t>>(
            this, [](Pwm* pwm, std::uint16_t value) { pwm->SetPeriod(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(PERIOD_MIN, PERIOD_MAX));
    period->SetUnits(" [us]");
    list.RegisterCommand(period);

    auto* duty = new CReadWriteCommand<std::uint32_t>(
        ID_DUTY_CYCLE, "PWM#.DUTYCYCLE", m_id, 0, ATT_FLOAT, 0, 2, true,
        std::make_shared<CGetCmdDataReturnType<Pwm, std::uint32_t>>(this,
                                                                     [](Pwm* pwm) { return pwm->GetDutyCycle(); }),
        std::make_shared<CSetCmdDataReturnVoid<Pwm, std::uint32_t>>(
            this, [](Pwm* pwm, std::uint32_t value) { pwm->SetDutyCycle(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, DUTY_FULL_SCALE));
    duty->SetUnits(" [%]");
    list.RegisterCommand(duty);
}
