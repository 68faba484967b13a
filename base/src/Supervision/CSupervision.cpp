#include "CSupervision.h"

#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDriveUserManager.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "CPowerFactoryParams.h"
#include "CPowerUpdateableParams.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "CmdStatus.h"

namespace {

constexpr std::uint16_t EDS_NOT_SET = 0xFFFF;
constexpr std::uint8_t FIELDBUS_INTEGER = 1;
constexpr std::uint32_t CALIBRATION_GAIN_MIN = 93549;
constexpr std::uint32_t CALIBRATION_GAIN_MAX = 106401;
constexpr std::int32_t CALIBRATION_OFFSET_LIMIT = 32000;
// Keyword access level of the calibration keywords (high flag word).
constexpr std::uint32_t ACCESS_LEVEL_CALIBRATION = 0x100;
constexpr const char* UNITS_VDC = " [Vdc]";

// A 16-bit value that reads negative as signed 16-bit counts as 0.
std::uint16_t NotNegative(std::uint16_t value)
{
    return static_cast<std::int16_t>(value) < 0 ? 0 : value;
}

// The under-voltage fault limits are read at each write; a minimum above
// the maximum (a board description can set that) refuses the write with
// "greater than maximum" instead of stopping the drive.
class CUnderVoltageLimits : public ICommandLimitsMinMax<std::uint16_t>
{
public:
    using Function = std::function<std::uint16_t()>;
    CUnderVoltageLimits(Function minimum, Function maximum)
        : m_minimum(std::move(minimum)), m_maximum(std::move(maximum))
    {
    }
    EStatus Check(const std::uint64_t& value) override
    {
        const std::uint16_t minimum = m_minimum();
        const std::uint16_t maximum = m_maximum();
        if (maximum < minimum) {
            return CmdStatus::AboveMaximum;
        }
        return CmdCheckMinMax<std::uint16_t>(value, minimum, maximum);
    }
    EStatus Query(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Maximum: GetMax(request.value); return STATUS_SUCCESS;
        case CmdOperation::Minimum: GetMin(request.value); return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    void GetMax(std::uint64_t& value) override { value = CCommandValue::From<std::uint16_t>(m_maximum()); }
    void GetMin(std::uint64_t& value) override { value = CCommandValue::From<std::uint16_t>(m_minimum()); }

private:
    Function m_minimum;
    Function m_maximum;
};

}  // namespace

std::uint16_t CSupervision::VBusScale() const
{
    const std::uint16_t scale = m_hw->GetSystemInfo().GetPowerFactoryParams().GetVBusScale();
    return scale == 0 ? 1 : scale;
}

std::uint16_t CSupervision::UnderVoltageMinimum() const
{
    if (m_users->RoleLevel() >= 1) {
        return 0;
    }
    CSystemInfo& info = m_hw->GetSystemInfo();
    const std::uint16_t operational_min = info.GetPowerFactoryParams().GetVBusOperationalMin();
    return NotNegative(operational_min != EDS_NOT_SET ? operational_min
                                                      : info.GetPowerUpdateableParams().GetVUnder());
}

std::uint16_t CSupervision::UnderVoltageMaximum() const
{
    if (m_users->RoleLevel() >= 1) {
        return 1000;
    }
    return m_hw->GetSystemInfo().GetPowerUpdateableParams().GetVOver();
}

EStatus CSupervision::WriteBusCalibrationOffset(std::int32_t millivolts)
{
    const std::uint8_t byte = CBusVoltage::EncodeOffset(millivolts, VBusScale());
    return m_hw->GetPowerBoard().WriteRegisterLanes(CBusVoltage::CALIBRATION_REGISTER, byte, 0x1);
}

EStatus CSupervision::WriteBusCalibrationGain(std::uint32_t thousandths_percent)
{
    const std::uint8_t byte = CBusVoltage::EncodeGain(thousandths_percent);
    // Right-aligned data; the byte enable selects the high byte.
    return m_hw->GetPowerBoard().WriteRegisterLanes(CBusVoltage::CALIBRATION_REGISTER, byte, 0x2);
}

std::int32_t CSupervision::ReadBusCalibrationOffset()
{
    std::uint32_t word = 0;
    (void)m_hw->GetPowerBoard().ReadRegister(CBusVoltage::CALIBRATION_REGISTER, word);
    return CBusVoltage::DecodeOffset(static_cast<std::uint8_t>(word & 0xFF), VBusScale());
}

std::uint32_t CSupervision::ReadBusCalibrationGain()
{
    std::uint32_t word = 0;
    (void)m_hw->GetPowerBoard().ReadRegister(CBusVoltage::CALIBRATION_REGISTER, word);
    return CBusVoltage::DecodeGain(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

void CSupervision::RegisterBusCommands(CCommandList& list, CHwInterface& hw, UserMgmt::CDriveUserManager& users)
{
    m_hw = &hw;
    m_users = &users;
    CSystemInfo& info = hw.GetSystemInfo();
    const CPowerFactoryParams& factory = info.GetPowerFactoryParams();
    const CPowerUpdateableParams& updateable = info.GetPowerUpdateableParams();
    m_bus_voltage = CBusVoltage(VBusScale() == 2 ? 19 : 20);

    // Default under-voltage fault threshold: 0.79 of the AC nominal's peak
    // rectified level when the board gives one, else its VUnder.
    const std::uint16_t ac_nominal = factory.GetVBusAcNominal();
    const std::uint16_t uv_default = NotNegative(
        ac_nominal != EDS_NOT_SET ? static_cast<std::uint16_t>(ac_nominal * 0.7916666666666666)
                                  : updateable.GetVUnder());
    m_bus_voltage.SetUnderVoltageFaultThreshold(uv_default);
    m_bus_voltage.SetUnderVoltageWarningThreshold(static_cast<std::uint16_t>(uv_default + 10));
    m_bus_voltage.SetOverVoltageWarningThreshold(0);
    m_bus_voltage.SetUnderVoltageMode(CBusVoltage::UnderVoltageMode::WhileEnabled);
    m_bus_voltage.SetOverVoltageFaultThreshold(updateable.GetVOver());

    using Self = CSupervision;
    auto* uvf = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_UVFTHRESH, "VBUS.UVFTHRESH", 1, uv_default, ATT_NV, 0, FIELDBUS_INTEGER, false,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetUnderVoltageFaultThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetUnderVoltageFaultThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CUnderVoltageLimits>([this] { return UnderVoltageMinimum(); },
                                              [this] { return UnderVoltageMaximum(); }));
    uvf->SetUnits(UNITS_VDC);
    list.RegisterCommand(uvf);

    auto* uvw = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_UVWTHRESH, "VBUS.UVWTHRESH", 1, static_cast<std::uint16_t>(uv_default + 10), ATT_NV, 0,
        FIELDBUS_INTEGER, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetUnderVoltageWarningThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetUnderVoltageWarningThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 900));
    uvw->SetUnits(UNITS_VDC);
    list.RegisterCommand(uvw);

    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        ID_VBUS_UVMODE, "VBUS.UVMODE", 1, 1, ATT_NV, 0, FIELDBUS_INTEGER, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint8_t>>(
            this, [](Self* s) { return static_cast<std::uint8_t>(s->m_bus_voltage.GetUnderVoltageMode()); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint8_t>>(
            this,
            [](Self* s, std::uint8_t v) {
                s->m_bus_voltage.SetUnderVoltageMode(static_cast<CBusVoltage::UnderVoltageMode>(v));
                return EStatus{STATUS_SUCCESS};
            }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1)));

    auto* ovf = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_OVFTHRESH, "VBUS.OVFTHRESH", 1, updateable.GetVOver(), 0, 0, FIELDBUS_INTEGER, false,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetOverVoltageFaultThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetOverVoltageFaultThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 1000));
    ovf->SetUnits(UNITS_VDC);
    ovf->SetReadOnly();
    list.RegisterCommand(ovf);
    m_ovfthresh_command = ovf;

    auto* ovw = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_OVWTHRESH, "VBUS.OVWTHRESH", 1, 0, ATT_NV, 0, FIELDBUS_INTEGER, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint16_t>>(
            this, [](Self* s) { return s->m_bus_voltage.GetOverVoltageWarningThreshold(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint16_t>>(this,
                                                                       [](Self* s, std::uint16_t v) {
                                                                           s->m_bus_voltage
                                                                               .SetOverVoltageWarningThreshold(v);
                                                                           return EStatus{STATUS_SUCCESS};
                                                                       }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 900));
    ovw->SetUnits(UNITS_VDC);
    list.RegisterCommand(ovw);

    auto* cap = new CReadOnlyCommand<std::uint32_t>(
        ID_VBUS_CAP, "VBUS.CAP", 1, 0, 0, 0, FIELDBUS_INTEGER,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint32_t>>(
            this, [](Self* s) { return s->m_hw->GetSystemInfo().GetPowerFactoryParams().GetVBusCap(); }));
    cap->SetUnits(" [uF]");
    list.RegisterCommand(cap);

    list.RegisterCommand(new CReadOnlyCommand<bool>(
        ID_VBUS_IN_RANGE, "", 1, 0, 0, 0, FIELDBUS_INTEGER,
        std::make_shared<CGetCmdDataReturnType<Self, bool>>(
            this, [](Self* s) { return s->m_bus_voltage.IsInOperatingRange(); })));

    auto* gain = new CReadWriteCommand<std::uint32_t>(
        ID_VBUS_CALGAIN, "VBUS.CALGAIN", 1, 100000, ATT_FLOAT, ACCESS_LEVEL_CALIBRATION, 2, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint32_t>>(
            this, [](Self* s) { return s->ReadBusCalibrationGain(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint32_t>>(
            this, [](Self* s, std::uint32_t v) { return s->WriteBusCalibrationGain(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(CALIBRATION_GAIN_MIN, CALIBRATION_GAIN_MAX));
    gain->SetUnits(" [%]");
    list.RegisterCommand(gain);

    const std::int32_t offset_limit = CALIBRATION_OFFSET_LIMIT * VBusScale();
    auto* offset = new CReadWriteCommand<std::int32_t>(
        ID_VBUS_CALOFFSET, "VBUS.CALOFFSET", 1, 0, ATT_FLOAT, ACCESS_LEVEL_CALIBRATION, 2, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::int32_t>>(
            this, [](Self* s) { return s->ReadBusCalibrationOffset(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::int32_t>>(
            this, [](Self* s, std::int32_t v) { return s->WriteBusCalibrationOffset(v); }),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-offset_limit, offset_limit));
    offset->SetUnits(UNITS_VDC);
    list.RegisterCommand(offset);

    // VBUS.OVFTHRESH is writable only while a role is logged in.
    using Notifier = UserMgmt::CDriveUserManager::RoleNotifier;
    auto* observer = new Notifier::CCustomisedObserverStdFunction([this](UserMgmt::CDriveUserManager::AccessRoles roles) {
        if (roles.role >= 1) {
            m_ovfthresh_command->ClearFlags(ATT_READONLY);
        } else {
            m_ovfthresh_command->SetReadOnly();
        }
    });
    if (!users.GetRoleNotifier().AppendObserver(observer)) {
        delete observer;
    }
}
