// The user's description of the encoder on one feedback channel: the selected
// feedback type, the types the channel's hardware allows, and the settings the
// device drivers need. Every accepted change is announced to the observers as
// one bit of a 64-bit change mask.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CExpected.h"
#include "CGroupedNotifier.h"
#include "EStatus.h"
#include "Feedback/FeedbackType.h"

class CFeedbackUserParameters
{
public:
    enum MechType : std::uint8_t
    {
        ROTARY = 0,
        LINEAR = 1,
    };
    enum SsiType : std::uint8_t
    {
        SSI_TYPE_0 = 0,
        SSI_TYPE_1 = 1,
        SSI_TYPE_2 = 2,
    };
    using DslFaultMode = std::uint8_t;
    using ChangeNotifier = CGroupedNotifier<std::uint64_t, 8>;

    // Change bits.
    static constexpr std::uint64_t CHANGE_FEEDBACK_TYPE = 0x2;
    static constexpr std::uint64_t CHANGE_RESOLVER_POLES = 0x4;
    static constexpr std::uint64_t CHANGE_ENCODER_LINES = 0x8;
    static constexpr std::uint64_t CHANGE_RESOLVER_KTR = 0x10;
    static constexpr std::uint64_t CHANGE_RESOLVER_REF_PHASE = 0x20;
    static constexpr std::uint64_t CHANGE_SINGLETURN_BITS = 0x40;
    static constexpr std::uint64_t CHANGE_MULTITURN_BITS = 0x80;
    static constexpr std::uint64_t CHANGE_MECH_TYPE = 0x100;
    static constexpr std::uint64_t CHANGE_LINE_PITCH = 0x200;
    static constexpr std::uint64_t CHANGE_BITS = 0x400;
    static constexpr std::uint64_t CHANGE_INIT_SINE_CAL_GAIN = 0x800;
    static constexpr std::uint64_t CHANGE_MOTOR_PITCH = 0x1000;
    static constexpr std::uint64_t CHANGE_MOTOR_POLES = 0x2000;
    static constexpr std::uint64_t CHANGE_IDENTIFIED = 0x4000;
    static constexpr std::uint64_t CHANGE_SSI_TYPE = 0x8000;
    static constexpr std::uint64_t CHANGE_SELECTION = 0x10000;
    static constexpr std::uint64_t CHANGE_DEVICE_RECONFIGURED = 0x20000;

    // The types that can be identified from encoder memory, in the order
    // identification tries them.
    static const std::vector<std::int16_t> IdentifiableFeedbackTypes;

    explicit CFeedbackUserParameters(const std::vector<std::int16_t>& allowed_types);
    virtual ~CFeedbackUserParameters() = default;
    CFeedbackUserParameters(const CFeedbackUserParameters&) = delete;
    CFeedbackUserParameters& operator=(const CFeedbackUserParameters&) = delete;

    // 0 for an allowed type or 64; 3 for any other, nothing changed.
    virtual EStatus SetFeedbackType(std::int16_t type);

    // -1 (Auto Identify) for channels 1 and 2, else 1 (No Encoder).
    static std::int16_t GetDefaultFeedbackType(std::uint16_t channel_id);

    // The types to offer: the model list while a block-model or the ideal
    // type is selected, else the selectable list.
    const std::int64_t* GetSelectableTypes(std::uint16_t& count) const;

    ChangeNotifier& GetNotifier() { return m_notifier; }
    // Attaches an observer (the notifier then owns it); false, with the
    // observer left to the caller, when it is already attached or eight are.
    bool AttachObserver(ChangeNotifier::CObserver* observer)
    {
        return !m_notifier.Contains(observer) && m_notifier.AppendObserver(observer);
    }
    // Raises change bits owned by the channel or the devices.
    void Notify(std::uint64_t bits) { m_notifier.Notify(bits); }

    // Installed by the channel: an enabled axis uses it / any axis uses it.
    void SetUsedByEnabledAxis(std::function<bool()> predicate) { m_used_by_enabled_axis = std::move(predicate); }
    void SetUsedByAxis(std::function<bool()> predicate) { m_used_by_axis = std::move(predicate); }
    bool IsUsedByAxis() const { return m_used_by_axis ? m_used_by_axis() : false; }
    bool IsUsedByEnabledAxis() const { return UsedByEnabledAxis(); }

    // Setters with checks; a refused value is not stored.
    EStatus SetSingleturnBits(std::uint8_t bits);
    EStatus SetMultiturnBits(std::uint8_t bits);
    EStatus SetResolverPoles(std::uint16_t poles);
    EStatus SetEncoderLines(std::uint32_t lines);
    EStatus SetStoreMultiturnBits(std::uint8_t bits);
    EStatus SetResolverKtr(std::uint16_t ktr);
    EStatus SetResolverRefPhase(std::int32_t phase);
    EStatus SetSsiType(SsiType type);
    EStatus SetBits(std::uint16_t bits);
    EStatus SetMechType(MechType type);
    void SetLinePitch(std::uint32_t pitch);
    // Written by the axis.
    void SetMotorPitch(std::uint32_t pitch);
    void SetMotorPoles(std::uint16_t poles);
    // Both guard flags from the selected type and the mechanical type.
    void UpdateBitGuards();
    // Written by a device that learns the guards from the encoder.
    void SetBitGuards(bool singleturn_guarded, bool multiturn_guarded);

    // Plain setters without change bits.
    EStatus SetInitSigned(bool on);
    void SetDslFaultMode(DslFaultMode mode) { m_dsl_fault_mode = mode; }
    void SetTrackingCal(bool on) { m_tracking_cal = on; }
    void SetSinCosCalThreshold(std::uint16_t hz) { m_sincos_cal_threshold = hz; }
    void SetResolverCalThreshold(std::uint16_t hz) { m_resolver_cal_threshold = hz; }
    void SetInitSineCalGain(double ratio) { m_init_sine_cal_gain = ratio; }
    void SetStoreMultiturnEnable(bool on) { m_store_multiturn_enable = on; }

    std::int16_t GetFeedbackType() const { return m_feedback_type; }
    bool WasTypeChanged() const { return m_type_changed; }
    std::uint8_t GetSingleturnBits() const { return m_singleturn_bits; }
    bool IsSingleturnBitsGuarded() const { return m_singleturn_bits_guarded; }
    std::uint8_t GetMultiturnBits() const { return m_multiturn_bits; }
    bool IsMultiturnBitsGuarded() const { return m_multiturn_bits_guarded; }
    std::uint16_t GetResolverPoles() const { return m_resolver_poles; }
    bool GetStoreMultiturnEnable() const { return m_store_multiturn_enable; }
    std::uint8_t GetStoreMultiturnBits() const { return m_store_multiturn_bits; }
    std::uint16_t GetMotorPoles() const { return m_motor_poles; }
    std::uint32_t GetEncoderLines() const { return m_encoder_lines; }
    std::int32_t GetResolverRefPhase() const { return m_resolver_ref_phase; }
    std::uint16_t GetResolverKtr() const { return m_resolver_ktr; }
    CExpected<std::uint8_t> GetMechType() const { return static_cast<std::uint8_t>(m_mech_type); }
    bool IsLinear() const { return m_mech_type == LINEAR; }
    std::uint32_t GetMotorPitch() const { return m_motor_pitch; }
    std::uint32_t GetLinePitch() const { return m_line_pitch; }
    CExpected<std::uint16_t> GetBits() const { return m_bits; }
    const std::vector<std::int16_t>& GetAllowedTypes() const { return m_allowed_types; }
    const std::vector<std::int16_t>& GetIdentifiableTypes() const { return m_identifiable_types; }
    bool GetTrackingCal() const { return m_tracking_cal; }
    std::uint16_t GetSinCosCalThreshold() const { return m_sincos_cal_threshold; }
    std::uint16_t GetResolverCalThreshold() const { return m_resolver_cal_threshold; }
    double GetInitSineCalGain() const { return m_init_sine_cal_gain; }
    SsiType GetSsiType() const { return m_ssi_type; }
    bool GetInitSigned() const { return m_init_signed; }
    DslFaultMode GetDslFaultMode() const { return m_dsl_fault_mode; }

    // Position counts per millimetre of a linear motor driven through this
    // channel: (1000 x 2^32) / motor pitch (0 for a pitch of 0); `otherwise`
    // when no axis uses the channel.
    std::uint64_t GetLinearPositionResolution(std::uint64_t otherwise) const
    {
        if (!IsUsedByAxis()) {
            return otherwise;
        }
        return m_motor_pitch == 0 ? 0 : (1000ULL << 32) / m_motor_pitch;
    }

    // Keyword predicates: the line pitch / the bits are in use.
    bool IsLinePitchInUse() const;
    bool IsBitsInUse() const;

private:
    bool UsedByEnabledAxis() const { return m_used_by_enabled_axis ? m_used_by_enabled_axis() : false; }

    std::int16_t m_feedback_type = FEEDBACK_NO_ENCODER;
    ChangeNotifier m_notifier;
    std::function<bool()> m_used_by_enabled_axis;
    std::function<bool()> m_used_by_axis;
    std::uint8_t m_singleturn_bits = 19;
    bool m_singleturn_bits_guarded = false;
    std::uint8_t m_multiturn_bits = 12;
    bool m_multiturn_bits_guarded = false;
    bool m_type_changed = false;
    std::uint16_t m_resolver_poles = 2;
    bool m_store_multiturn_enable = false;
    std::uint8_t m_store_multiturn_bits = 2;
    std::uint16_t m_motor_poles = 6;
    std::uint32_t m_encoder_lines = 1024;
    std::int32_t m_resolver_ref_phase = 2200;
    std::uint16_t m_resolver_ktr = 500;
    MechType m_mech_type = ROTARY;
    std::uint32_t m_motor_pitch = 32000;
    std::uint32_t m_line_pitch = 20000000;
    std::uint16_t m_bits = 26;
    std::vector<std::int16_t> m_allowed_types;
    std::vector<std::int64_t> m_selectable_types;
    std::vector<std::int64_t> m_model_selectable_types;
    std::vector<std::int16_t> m_identifiable_types;
    bool m_tracking_cal = true;
    std::uint16_t m_sincos_cal_threshold = 1536;
    std::uint16_t m_resolver_cal_threshold = 3;
    double m_init_sine_cal_gain = 1.0;
    SsiType m_ssi_type = SSI_TYPE_0;
    bool m_init_signed = false;
    DslFaultMode m_dsl_fault_mode = 0;
};
