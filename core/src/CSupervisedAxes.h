// The drive's axes as the power-stage supervision walks them: disable
// sources, motor voltage ratings, fault handlers and reactions.
#pragma once

#include <array>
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
    // The axes keep no supply-fault mask yet: never set.
    bool IsSupplyFaultMasked(std::uint8_t axis) const override;
    // Kept here until the axes take the inrush-active flag themselves.
    void SetInrushActive(std::uint8_t axis, std::uint8_t active) override;
    std::uint8_t GetInrushActive(std::uint8_t axis) const;
    // The field weakening takes no bus-voltage input yet.
    void SetFieldWeakeningBusVoltage(std::uint8_t axis, float volts) override;

private:
    CAxisManager& m_axes;
    std::array<std::uint8_t, 2> m_inrush_active{1, 1};
};
