// A hardware interface and a user manager for the power-stage supervision's
// unit tests, with helpers that set board-description values the way a
// description file would, and axes the supervision can walk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CDriveUserManager.h"
#include "CEdsParamsBase.h"
#include "CFaultHandler.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CPowerFactoryParams.h"
#include "CPowerUpdateableParams.h"
#include "CControlFactoryParams.h"
#include "CSupervision.h"
#include "ParameterFileTypes.h"
#include "SimulatedFlash.h"

namespace PowerStageTest {

inline EStatus SetU8(CEdsParamsBase& set, const char* name, std::uint8_t value)
{
    return set.SetFromRecord(name, ParamType::U8, 1, &value);
}

inline EStatus SetU16(CEdsParamsBase& set, const char* name, std::uint16_t value)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    return set.SetFromRecord(name, ParamType::U16, 2, bytes);
}

// One control-board sensor and power-board sensors at the given ids, of
// the given conversion type (4: the cubic, here degrees = raw).
inline void DescribeSensors(CSystemInfo& info, const std::vector<std::uint8_t>& power_ids, std::uint8_t type = 4)
{
    CControlFactoryParams& control = info.GetControlFactoryParams();
    (void)SetU8(control, "TempSensor.Count", 1);
    control.TempSensors().GetRecord(0).Type = 4;
    control.TempSensors().GetRecord(0).a1 = 1.0;
    CPowerFactoryParams& power = info.GetPowerFactoryParams();
    (void)SetU8(power, "TempSensor.Count", static_cast<std::uint8_t>(power_ids.size()));
    if (!power_ids.empty()) {
        (void)power.SetFromRecord("TempSensor.Id", ParamType::U8, static_cast<std::uint16_t>(power_ids.size()),
                                  power_ids.data());
    }
    for (std::size_t i = 0; i < power_ids.size(); ++i) {
        power.TempSensors().GetRecord(i).Type = type;
        power.TempSensors().GetRecord(i).a1 = 1.0;
    }
    info.GetPowerUpdateableParams().TempSensors().InitFromFactory(power_ids.size(), power.TempSensors().GetIds());
}

// Axes with their fault handlers; disable sources and ratings are plain
// values a test sets.
class FakeAxes : public ISupervisedAxes
{
public:
    struct SAxis
    {
        std::unique_ptr<CFaultHandler> handler;
        std::uint16_t disable_sources = 0x081D;
        std::uint16_t volt_max = 1000;
        bool supply_masked = false;
        std::uint8_t inrush_active = 0;
        std::uint8_t reactions = 0;
        float bus_voltage = 0.0F;
    };

    FakeAxes(CHwInterface& hw, std::uint8_t count)
    {
        for (std::uint8_t id = 1; id <= count; ++id) {
            SAxis axis;
            axis.handler = std::make_unique<CFaultHandler>(id, hw);
            m_axes.push_back(std::move(axis));
        }
    }

    SAxis& Axis(std::uint8_t id) { return m_axes.at(id - 1U); }

    std::uint8_t GetAxisCount() const override { return static_cast<std::uint8_t>(m_axes.size()); }
    bool IsAnyAxisEnabled() const override
    {
        for (const SAxis& axis : m_axes) {
            if ((axis.disable_sources & 0xFFF5) == 0) {
                return true;
            }
        }
        return false;
    }
    std::uint16_t GetDisableSources(std::uint8_t axis) const override { return m_axes.at(axis - 1U).disable_sources; }
    std::uint16_t GetMotorVoltMax(std::uint8_t axis) const override { return m_axes.at(axis - 1U).volt_max; }
    CFaultHandler& GetFaultHandler(std::uint8_t axis) override { return *m_axes.at(axis - 1U).handler; }
    void React(std::uint8_t axis, std::uint8_t reaction) override { m_axes.at(axis - 1U).reactions |= reaction; }
    bool IsSupplyFaultMasked(std::uint8_t axis) const override { return m_axes.at(axis - 1U).supply_masked; }
    void SetInrushActive(std::uint8_t axis, std::uint8_t active) override { m_axes.at(axis - 1U).inrush_active = active; }
    void SetFieldWeakeningBusVoltage(std::uint8_t axis, float volts) override
    {
        m_axes.at(axis - 1U).bus_voltage = volts;
    }

private:
    std::vector<SAxis> m_axes;
};

// The hardware interface and the user manager a supervision needs.
struct Board
{
    // The power-board link is up, as on a started drive.
    Board()
    {
        users.LoadUserData();
        (void)hw.GetRmmFake().EnableLink();
    }

    // Publishes a role level as a login would.
    void PublishRole(std::uint8_t level)
    {
        users.GetRoleNotifier().Notify(UserMgmt::CDriveUserManager::AccessRoles{level, 0, level});
    }

    SimulatedFlash flash;
    UserMgmt::CDriveUserManager users{flash.Driver(), [] { return std::string("0-0000-00000"); }};
    CHwInterface hw;
};

}  // namespace PowerStageTest
