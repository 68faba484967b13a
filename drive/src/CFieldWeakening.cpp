#include "CFieldWeakening.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CGetCommandData.h"
#include "CMotorParameters.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CHwInterface.h"

namespace
{
using F = CFieldWeakening;
constexpr const char* FIELD_WEAKENING_DEBUG_CLASS = "CFieldWeakening";
constexpr auto SAMPLE_RATE = static_cast<float>(CHwInterface::SAMPLE_RATE_HZ);
} // namespace

CFieldWeakening::CFieldWeakening(std::uint16_t axis_id, CHwInterface* hw, CFpgaCurrentLoop* loop)
    : m_axis_id(axis_id), m_hw(hw), m_loop(loop)
{
    const auto n = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(FIELD_WEAKENING_DEBUG_CLASS, n, "m_feature_enable", &m_feature_enable);
    const std::pair<const char*, float*> floats[] = {
        {"m_field_weakening_loop_bandwidth", &m_field_weakening_loop_bandwidth},
        {"m_motor_id_min", &m_motor_id_min},
        {"m_motor_id_max", &m_motor_id_max},
        {"m_ld", &m_ld},
        {"m_lambda_m", &m_lambda_m},
        {"m_vac_nominal", &m_vac_nominal},
        {"m_vq_margin", &m_vq_margin},
        {"m_vbus_margin", &m_vbus_margin},
        {"m_is_max", &m_is_max},
        {"m_iq_cmd", &m_iq_cmd},
        {"m_id_cmd", &m_id_cmd},
        {"m_iq_cmd_filtered", &m_iq_cmd_filtered},
        {"m_id_ff_biq_filtered", &m_id_ff_biq_filtered},
        {"m_id_ff_win_filtered", &m_id_ff_win_filtered},
        {"m_vq_fb", &m_vq_fb},
        {"m_vd_fb", &m_vd_fb},
        {"m_vq_fb_filtered", &m_vq_fb_filtered},
        {"m_vd_fb_filtered", &m_vd_fb_filtered},
        {"m_vbus_fb", &m_vbus_fb},
        {"m_vq_lim", &m_vq_lim},
        {"m_vq_error", &m_vq_error},
        {"m_integrator_min", &m_integrator_min},
        {"m_integrator_max", &m_integrator_max},
        {"m_integrator_gain", &m_integrator_gain},
        {"m_integrator", &m_integrator},
    };
    for (const auto& [name, address] : floats) {
        CDebugVariable::RegisterIndexed(FIELD_WEAKENING_DEBUG_CLASS, n, name, address, CDebugVariable::TYPE_FLT);
    }
}

void CFieldWeakening::Recalculate()
{
    const float a = m_vac_nominal * m_ld * SAMPLE_RATE;
    if (a == 0.0f) {
        m_feature_enable = 0;
        return;
    }
    m_integrator_gain = static_cast<float>(std::sqrt(1.5) * 2.0 * std::numbers::pi *
                                           static_cast<double>(m_field_weakening_loop_bandwidth) *
                                           static_cast<double>(m_lambda_m) / static_cast<double>(a));
}

bool CFieldWeakening::IsAvailable() const
{
    if (m_feature_enable == 0 || m_motor_parameters == nullptr) {
        return false;
    }
    const auto type = m_motor_parameters->GetMotorType();
    return type == CMotorParameters::MOTOR_TYPE_ROTARY || type == CMotorParameters::MOTOR_TYPE_INTERIOR_PM ||
           type == CMotorParameters::MOTOR_TYPE_SENSORLESS;
}

void CFieldWeakening::ComputeFilterPair(std::array<SFilter, 2>& pair, float bandwidth)
{
    const auto t = static_cast<float>(SAMPLE_RATE / (bandwidth * 2.0f * std::numbers::pi_v<float>));
    const float d = 1.0f / (t * t);
    for (SFilter& filter : pair) {
        filter.c0 = d;
        filter.c1 = 2.0f * (1.0f - filter.q / t);
        filter.c2 = -(1.0f - 2.0f * filter.q / t + d);
    }
}

void CFieldWeakening::SetLoopBandwidth(std::int32_t hz)
{
    m_field_weakening_loop_bandwidth = static_cast<float>(hz);
    Recalculate();
}

void CFieldWeakening::SetCurrentFilterBandwidth(std::int32_t hz)
{
    m_current_filter_bandwidth = static_cast<float>(hz);
    ComputeFilterPair(m_current_filters, m_current_filter_bandwidth);
}

void CFieldWeakening::SetVoltageFilterBandwidth(std::int32_t hz)
{
    m_voltage_filter_bandwidth = static_cast<float>(hz);
    ComputeFilterPair(m_voltage_filters, m_voltage_filter_bandwidth);
}

std::int32_t CFieldWeakening::GetBusMarginPercent() const
{
    return static_cast<std::int32_t>(m_vbus_margin * 100.0f + 0.5f);
}

void CFieldWeakening::SetMotorIdLimits(float maximum)
{
    m_motor_id_max = maximum;
    m_motor_id_min = maximum * m_d_limit_factor;
}

void CFieldWeakening::RegisterCommands(CCommandList& list)
{
    struct Entry
    {
        std::uint16_t id;
        const char* name;
        const char* units;
        std::int32_t maximum;
        std::int32_t default_value;
        std::int32_t (*get)(F*);
        void (*set)(F*, std::int32_t);
    };
    const Entry entries[] = {
        {189, "AXIS#.FIELDWEAKENING.LOOPBW", " [Hz]", 5000, 15,
         [](F* f) { return static_cast<std::int32_t>(f->m_field_weakening_loop_bandwidth); },
         [](F* f, std::int32_t v) { f->SetLoopBandwidth(v); }},
        {190, "AXIS#.FIELDWEAKENING.CURRFILTERBW", " [Hz]", 5000, 1500,
         [](F* f) { return static_cast<std::int32_t>(f->m_current_filter_bandwidth); },
         [](F* f, std::int32_t v) { f->SetCurrentFilterBandwidth(v); }},
        {191, "AXIS#.FIELDWEAKENING.VOLTFILTERBW", " [Hz]", 5000, 1500,
         [](F* f) { return static_cast<std::int32_t>(f->m_voltage_filter_bandwidth); },
         [](F* f, std::int32_t v) { f->SetVoltageFilterBandwidth(v); }},
        {192, "AXIS#.FIELDWEAKENING.VBUSMARGIN", " [%]", 100, 95, [](F* f) { return f->GetBusMarginPercent(); },
         [](F* f, std::int32_t v) { f->SetBusMarginPercent(v); }},
    };
    for (const Entry& entry : entries) {
        auto* command = new CReadWriteCommand<std::int32_t>(
            entry.id, entry.name, m_axis_id, entry.default_value, ATT_NV, 0, FieldbusDataType::Integer, true,
            std::make_shared<CGetCmdDataReturnType<F, std::int32_t>>(this, entry.get),
            std::make_shared<CSetCmdDataReturnVoid<F, std::int32_t>>(this, entry.set),
            std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, entry.maximum));
        command->SetUnits(entry.units);
        command->SetInUseCallback([this] { return IsAvailable(); });
        list.RegisterCommand(command);
    }
}
