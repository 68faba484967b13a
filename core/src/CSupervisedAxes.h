// The drive's axes as the power-stage supervision walks them: disable
// sources, motor voltage ratings, fault handlers and reactions, and the inputs
// it gives each axis (inrush flag, supply-fault mask, field-weakening voltage).
#pragma once

#include <cstdint>

#include "CSupervision.h"

class CAxisManager;

class CSupervisedAxes : public ISupervisedAxes
{
public:
    explicit CSupervisedAxes(CAxisManager& axes) : m_axes(axes) {}

    std::uint8_t GetAxisCount() const override;
    bool IsAnyAxisEnabled() const override;
    std::uint16_t GetDisableSources(std::uint8_t axis) const override;
    std::uint16_t GetMotorVoltMax(std::uint8_t axis) const override;
    CFaultHandler& GetFaultHandler(std::uint8_t axis) override;
    void React(std::uint8_t axis, std::uint8_t reaction) override;
    bool IsSupplyFaultMasked(std::uint8_t axis) const override;
    void SetInrushActive(std::uint8_t axis, std::uint8_t active) override;
    void SetFieldWeakeningBusVoltage(std::uint8_t axis, float volts) override;

private:
    CAxisManager& m_axes;
};
