// The AXIS#.WS.* keywords of the wake-and-shake commutation search.
#include <cmath>
#include <functional>
#include <memory>

#include "CActionCommand.h"
#include "CAxis.h"
#include "CAxisCommandData.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CControl.h"
#include "CConvert.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CUnits.h"
#include "CWakeAndShake.h"
#include "CmdStatus.h"
#include "NvParameterActivity.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Setter;

using W = CWakeAndShake;

constexpr const char* WAKE_AND_SHAKE_COMMANDS_UNITS_MS = " [ms]";
constexpr const char* WAKE_AND_SHAKE_COMMANDS_UNITS_HZ = " [Hz]";
constexpr const char* WAKE_AND_SHAKE_COMMANDS_UNITS_AMPS = " [Arms]";

// "AXIS#.WS.MODE": 0 to 2, and no change while a search runs.
class ModeLimits : public CCommandLimitsMinMax<std::uint8_t>
{
public:
    explicit ModeLimits(const CWakeAndShake& owner) : CCommandLimitsMinMax<std::uint8_t>(0, 2), m_owner(owner) {}
    EStatus Check(const std::uint64_t& value) override
    {
        if (m_owner.IsRunning()) {
            return CmdStatus::WakeAndShakeActive;
        }
        return CCommandLimitsMinMax<std::uint8_t>::Check(value);
    }

private:
    const CWakeAndShake& m_owner;
};

}  // namespace

void CWakeAndShake::RegisterCommands(CCommandList& list, CAxisCommandData& data, CUnits& units)
{
    m_list = &list;
    const std::uint16_t n = m_axis_id;
    const CId axis(n);
    CAxisLimits& limits = data.GetLimits();

    const auto action = [&](std::uint16_t id, const char* name, EStatus (W::*operation)()) {
        list.RegisterCommand(new CActionCommand(
            id, name, n, 0, std::make_shared<CSimpleActionCommandData<W>>(this, [operation](W* w) {
                return (w->*operation)();
            })));
    };
    action(933, "AXIS#.WS.ARM", &W::Arm);
    action(937, "AXIS#.WS.DISARM", &W::Disarm);

    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(950, "AXIS#.WS.STATE", n, 0, 0, 0, FieldbusDataType::Integer,
                                                            Getter<std::uint8_t>(this, [](W* w) { return w->ws.state; })));

    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        942, "AXIS#.WS.MODE", n, PulseMode, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint8_t>(this, [](W* w) { return w->mode; }),
        Setter<std::uint8_t>(this,
                             [](W* w, std::uint8_t value) {
                                 w->mode = value;
                                 return STATUS_SUCCESS;
                             }),
        std::make_shared<ModeLimits>(*this)));

    // The plain integer settings.
    const auto u8_keyword = [&](std::uint16_t id, const char* name, std::uint8_t W::*field, std::uint8_t initial,
                                std::uint8_t minimum, std::uint8_t maximum, const char* unit) {
        auto* command = new CReadWriteCommand<std::uint8_t>(
            id, name, n, initial, ATT_NV, 0, FieldbusDataType::Integer, true,
            Getter<std::uint8_t>(this, [field](W* w) { return w->*field; }),
            Setter<std::uint8_t>(this,
                                 [field](W* w, std::uint8_t value) {
                                     w->*field = value;
                                     return STATUS_SUCCESS;
                                 }),
            Limits<std::uint8_t>(minimum, maximum));
        if (unit != nullptr) {
            command->SetUnits(unit);
        }
        list.RegisterCommand(command);
    };
    const auto u16_keyword = [&](std::uint16_t id, const char* name, std::uint16_t W::*field, std::uint16_t initial,
                                 std::uint16_t minimum, std::uint16_t maximum) {
        auto* command = new CReadWriteCommand<std::uint16_t>(
            id, name, n, initial, ATT_NV, 0, FieldbusDataType::Integer, true,
            Getter<std::uint16_t>(this, [field](W* w) { return w->*field; }),
            Setter<std::uint16_t>(this,
                                  [field](W* w, std::uint16_t value) {
                                      w->*field = value;
                                      if (field == &W::tIRamp) {
                                          w->tIRampStep = static_cast<std::uint16_t>(value / 16U);
                                      }
                                      return STATUS_SUCCESS;
                                  }),
            Limits<std::uint16_t>(minimum, maximum));
        command->SetUnits(WAKE_AND_SHAKE_COMMANDS_UNITS_MS);
        list.RegisterCommand(command);
    };
    u8_keyword(943, "AXIS#.WS.NUMLOOPS", &W::numLoops, 5, 0, 20, nullptr);

    const auto position_keyword = [&](std::uint16_t id, const char* name, std::int64_t W::*field,
                                      std::int64_t initial) {
        auto* command = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
            id, name, n, initial, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Position,
            Getter<std::int64_t>(this, [field](W* w) { return w->*field; }),
            Setter<std::int64_t>(this,
                                 [field](W* w, std::int64_t value) {
                                     w->*field = value;
                                     return STATUS_SUCCESS;
                                 }),
            CConvert::GetPositionConverter(axis), limits.GetPositionLimits());
        command->SetUnits(units.GetLabel(CUnits::LABEL_POSITION));
        list.RegisterCommand(command);
    };
    position_keyword(939, "AXIS#.WS.DISTMAX", &W::distMax, 178956970);
    position_keyword(938, "AXIS#.WS.DISTMIN", &W::distMin, 11930464);

    auto* frequency = new CReadWriteCommand<std::uint32_t>(
        940, "AXIS#.WS.FREQ", n, 10000, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, [](W* w) { return w->freq; }),
        Setter<std::uint32_t>(this,
                              [](W* w, std::uint32_t value) {
                                  w->freq = value;
                                  w->samplesToHold = value != 0 ? 800000U / value : 0U;
                                  return STATUS_SUCCESS;
                              }),
        Limits<std::uint32_t>(1, 8000000));
    frequency->SetUnits(WAKE_AND_SHAKE_COMMANDS_UNITS_HZ);
    list.RegisterCommand(frequency);

    // The search current's ceiling: the smaller of the motor's and the
    // drive's peak current, asked at every check. While parameters load the
    // motor's peak current may not be restored yet, or a value taken before
    // it was lowered comes back: the drive's peak current alone bounds the
    // value then.
    const auto imax_limit = [](W* w) -> std::int32_t {
        if (w->m_control == nullptr || w->m_motor == nullptr) {
            return 0;
        }
        const double scale = w->m_hw.GetCurrentScale(w->m_axis_id);
        const double motor = static_cast<double>(CHwInterface::CURRENT_COMMAND_FULL_SCALE) / (scale * 1000.0) *
                             static_cast<double>(w->m_motor->GetPeakCurrent());
        const std::int32_t drive = w->m_control->GetCurrentRegulator().GetDrivePeakCounts();
        if (!NvParameters::IsNoLoadOrSaveRunning() || !(motor >= 0.0) || motor >= static_cast<double>(drive)) {
            return drive;
        }
        return static_cast<std::int32_t>(std::lround(motor));
    };
    auto* imax = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
        941, "AXIS#.WS.IMAX", n, 0, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real,
        Getter<std::int32_t>(this, [](W* w) { return w->ws_imax; }),
        Setter<std::int32_t>(this,
                             [](W* w, std::int32_t value) {
                                 w->ws_imax = value;
                                 return STATUS_SUCCESS;
                             }),
        CConvert::GetCurrentConverter(axis),
        std::make_shared<CCommandLimitsMinMaxCallback<W, std::int32_t>>(
            this, [](W*) { return 0; }, [imax_limit](W* w) { return std::max(imax_limit(w), 0); }));
    imax->SetUnits(WAKE_AND_SHAKE_COMMANDS_UNITS_AMPS);
    list.RegisterCommand(imax);

    u8_keyword(944, "AXIS#.WS.T", &W::pulseTime, 2, 1, 200, WAKE_AND_SHAKE_COMMANDS_UNITS_MS);
    u8_keyword(946, "AXIS#.WS.TDELAY1", &W::tDelay1, 5, 0, 200, WAKE_AND_SHAKE_COMMANDS_UNITS_MS);
    u8_keyword(947, "AXIS#.WS.TDELAY2", &W::tDelay2, 50, 0, 200, WAKE_AND_SHAKE_COMMANDS_UNITS_MS);
    u16_keyword(948, "AXIS#.WS.TDELAY3", &W::tDelay3, 100, 0, 2000);
    u16_keyword(949, "AXIS#.WS.TDELAY4", &W::tDelay4, 2000, 0, 10000);
    u16_keyword(945, "AXIS#.WS.TIRAMP", &W::tIRamp, 512, 512, 10000);
    u16_keyword(952, "AXIS#.WS.TSTANDSTILL", &W::tStandstill, 5000, 100, 20000);

    auto* vthresh = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        951, "AXIS#.WS.VTHRESH", n, 447393, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Getter<std::int32_t>(this, [](W* w) { return w->ws_over; }),
        Setter<std::int32_t>(this,
                             [](W* w, std::int32_t value) {
                                 w->ws_over = value;
                                 return STATUS_SUCCESS;
                             }),
        CConvert::GetVelocityConverter(axis), limits.GetVelocityLimits());
    vthresh->SetUnits(units.GetLabel(CUnits::LABEL_VELOCITY));
    list.RegisterCommand(vthresh);
}
