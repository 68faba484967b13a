#include "CSupervisedAxes.h"

#include "CAxis.h"
#include "CAxisManager.h"

std::uint8_t CSupervisedAxes::GetAxisCount() const
{
    return m_axes.GetAxisCount();
}

bool CSupervisedAxes::IsAnyAxisEnabled() const
{
    return m_axes.IsAnyAxisEnabled();
}

std::uint16_t CSupervisedAxes::GetDisableSources(std::uint8_t axis) const
{
    return m_axes.GetAxis(CId(axis))->EnableState().m_u16_disable_sources;
}

std::uint16_t CSupervisedAxes::GetMotorVoltMax(std::uint8_t axis) const
{
    return m_axes.GetAxis(CId(axis))->GetMotorParameters().GetVoltMax();
}

CFaultHandler& CSupervisedAxes::GetFaultHandler(std::uint8_t axis)
{
    return m_axes.GetAxis(CId(axis))->GetFaultHandler();
}

void CSupervisedAxes::React(std::uint8_t axis, std::uint8_t reaction)
{
    m_axes.GetAxis(CId(axis))->RequestDisable(reaction);
}

bool CSupervisedAxes::IsSupplyFaultMasked(std::uint8_t axis) const
{
    return m_axes.GetAxis(CId(axis))->GetSupplyFaultMask() != 0;
}

void CSupervisedAxes::SetInrushActive(std::uint8_t axis, std::uint8_t active)
{
    m_axes.GetAxis(CId(axis))->SetInrushActive(active);
}

void CSupervisedAxes::SetFieldWeakeningBusVoltage(std::uint8_t axis, float volts)
{
    m_axes.GetAxis(CId(axis))->SetFieldWeakeningBusVoltage(volts);
}
