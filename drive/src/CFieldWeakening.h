// Field weakening of one axis: the parameters of the voltage-margin regulator
// that injects negative d current near the bus-voltage limit, its integrator
// gain from flux linkage, d inductance and nominal voltage, the two pairs of
// second-order filters (current and voltage), and its keywords. The periodic
// controller step does not run in this build.
#pragma once

#include <array>
#include <cstdint>

class CCommandList;
class CFpgaCurrentLoop;
class CHwInterface;
class CMotorParameters;

class CFieldWeakening
{
public:
    struct SFilter
    {
        float q = 1.0f;
        std::array<float, 5> state{};
        float c0 = 1.0f;
        float c1 = 0.0f;
        float c2 = 0.0f;
    };

    CFieldWeakening(std::uint16_t axis_id, CHwInterface* hw, CFpgaCurrentLoop* loop);

    // The four "AXIS#.FIELDWEAKENING." keywords (instance = axis id). Runs at
    // start-up on main.
    void RegisterCommands(CCommandList& list);
    // The integrator gain; a zero product of nominal voltage and Ld switches
    // the feature off instead.
    void Recalculate();
    // The keywords' in-use test: feature on, motor attached, TYPE 0, 6 or 10.
    bool IsAvailable() const;

    void AttachMotorParameters(const CMotorParameters* parameters) { m_motor_parameters = parameters; }
    void SetLoopBandwidth(std::int32_t hz);
    void SetCurrentFilterBandwidth(std::int32_t hz);
    void SetVoltageFilterBandwidth(std::int32_t hz);
    void SetBusMarginPercent(std::int32_t percent) { m_vbus_margin = static_cast<float>(percent) * 0.01f; }
    std::int32_t GetBusMarginPercent() const;

    // Computes one filter pair's coefficients for a bandwidth in Hz.
    static void ComputeFilterPair(std::array<SFilter, 2>& pair, float bandwidth);

    void SetFeatureEnable(bool on) { m_feature_enable = on ? 1 : 0; }
    bool IsFeatureEnabled() const { return m_feature_enable != 0; }
    void SetMotorIdLimits(float maximum);
    float GetMotorIdMax() const { return m_motor_id_max; }
    float GetMotorIdMin() const { return m_motor_id_min; }
    float GetDLimitFactor() const { return m_d_limit_factor; }
    void SetMotorModel(float lambda_m, float ld)
    {
        m_lambda_m = lambda_m;
        m_ld = ld;
    }
    float GetLambdaM() const { return m_lambda_m; }
    float GetLd() const { return m_ld; }
    void SetNominalVoltage(float volts) { m_vac_nominal = volts; }
    float GetIntegratorGain() const { return m_integrator_gain; }
    float GetLoopBandwidth() const { return m_field_weakening_loop_bandwidth; }
    const std::array<SFilter, 2>& GetVoltageFilters() const { return m_voltage_filters; }
    const std::array<SFilter, 2>& GetCurrentFilters() const { return m_current_filters; }

private:
    std::uint16_t m_axis_id;
    CHwInterface* m_hw;
    CFpgaCurrentLoop* m_loop;
    const CMotorParameters* m_motor_parameters = nullptr;
    float m_d_limit_factor = -0.01f;
    std::array<SFilter, 2> m_voltage_filters{};
    std::array<SFilter, 2> m_current_filters{};
    float m_voltage_filter_bandwidth = 1500.0f;
    float m_current_filter_bandwidth = 1500.0f;
    float m_integrator = 0.0f;
    float m_integrator_gain = 0.0f;
    float m_field_weakening_loop_bandwidth = 15.0f;
    float m_motor_id_max = 0.0f;
    float m_motor_id_min = 0.0f;
    float m_ld = 0.0f;
    float m_lambda_m = 0.0f;
    float m_vac_nominal = 0.0f;
    float m_vbus_margin = 0.95f;
    float m_vq_margin = 0.95f;
    std::uint8_t m_feature_enable = 0;
    // The controller's signals and integrator bounds, filled by its periodic
    // step (not run in this build).
    float m_vbus_fb = 0.0f;
    float m_is_max = 0.0f;
    float m_iq_cmd = 0.0f;
    float m_id_cmd = 0.0f;
    float m_iq_cmd_filtered = 0.0f;
    float m_id_ff_biq_filtered = 0.0f;
    float m_id_ff_win_filtered = 0.0f;
    float m_vq_fb = 0.0f;
    float m_vd_fb = 0.0f;
    float m_vq_fb_filtered = 0.0f;
    float m_vd_fb_filtered = 0.0f;
    float m_vq_lim = 0.0f;
    float m_vq_error = 0.0f;
    float m_integrator_max = 0.0f;
    float m_integrator_min = 0.0f;
};
