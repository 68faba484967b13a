#include "CBodePlot.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvertCommandData.h"
#include "CDebugVariable.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "CHwInterface.h"

namespace
{

using CmdPolicy::Limits;
constexpr const char* BODE_PLOT_DEBUG_CLASS = "CBodePlot";
constexpr std::uint32_t HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
// Attribute bit 0x80000 of the mode keywords.
constexpr std::uint64_t ATT_BODE_MODE = 0x80000;
constexpr std::uint64_t PHASE_PERIOD = std::uint64_t{1} << 32;
// Thousandths of Hz per 16 kHz sample rate.
constexpr std::uint64_t SAMPLE_RATE_MILLIHERTZ = std::uint64_t{CHwInterface::SAMPLE_RATE_HZ} * 1000;
// Excitation steps per second at a gap of 1 (48 kHz), and ms per second.
constexpr std::uint64_t STEPS_PER_SECOND = 48000;
constexpr std::uint64_t MS_PER_SECOND = 1000;
constexpr std::uint32_t SAMPLES_PER_MS = 16;
constexpr std::uint32_t FREQUENCY_MAXIMUM = 0x80000000U;
constexpr std::uint64_t SETTLE_LIMIT_BASE = 2880000000ULL;
constexpr std::uint32_t MODE_TIMER_MAXIMUM = 0x8000000;
constexpr std::uint8_t PRB_DEPTH_MINIMUM = 4;
constexpr std::uint8_t PRB_DEPTH_MAXIMUM = 40;
constexpr std::uint32_t CHIRP_FREQUENCY_MAXIMUM = 8000000;
constexpr std::uint32_t CHIRP_TIME_MINIMUM = 500;
constexpr std::uint32_t CHIRP_TIME_MAXIMUM = 10000;

using B = CBodePlot;

// Converter over two member functions of the measurement; the conversion to
// internal units answers a status.
class CBodeConverter : public CConvertCommandDataT<std::uint64_t, std::uint32_t>
{
public:
    using ToInternalFunction = EStatus (B::*)(std::uint64_t, std::uint32_t&) const;
    using ToUserFunction = std::uint64_t (B::*)(std::uint32_t) const;
    CBodeConverter(const B* owner, ToInternalFunction to_internal, ToUserFunction to_user)
        : m_owner(owner), m_to_internal(to_internal), m_to_user(to_user)
    {
    }
    EStatus ToInternal(std::uint64_t user, std::uint32_t* internal) override
    {
        return (m_owner->*m_to_internal)(user, *internal);
    }
    EStatus ToUser(std::uint32_t internal, std::uint64_t* user) override
    {
        *user = (m_owner->*m_to_user)(internal);
        return STATUS_SUCCESS;
    }

private:
    const B* m_owner;
    ToInternalFunction m_to_internal;
    ToUserFunction m_to_user;
};

// A getter over a field; the excitation's keywords have no fast-access
// address.
template <typename T>
std::shared_ptr<CGetCommandData> Direct(const T* field)
{
    return std::make_shared<CGetCmdDataReturnType<const T, T>>(field, [](const T* value) { return *value; });
}

template <typename T>
std::shared_ptr<CSetCommandData> Store(B* bode, void (B::*setter)(T))
{
    return std::make_shared<CSetCmdDataReturnVoid<B, T>>(bode, [setter](B* b, T value) { (b->*setter)(value); });
}

// 2^depth - 1 in 32 bits; depths of 32 and more give every bit.
std::uint32_t PrbMask(std::uint8_t depth)
{
    return depth >= 32 ? std::numeric_limits<std::uint32_t>::max() : (std::uint32_t{1} << depth) - 1U;
}

EStatus Narrow(std::uint64_t value, std::uint32_t& internal)
{
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        return CmdStatus::AboveMaximum;
    }
    internal = static_cast<std::uint32_t>(value);
    return STATUS_SUCCESS;
}
} // namespace

const EnumDescription CBodePlot::MODE_DESCRIPTION{
    "Mode Description",
    {{0, "None"}, {1, "PRB"}, {2, "Sine"}, {3, "Noise"}, {4, "Offset"}, {5, "Stability Check"}, {6, "Chirp"}}};
const EnumDescription CBodePlot::CHIRP_MODE_DESCRIPTION{"Chirp Mode Description", {{1, "Linear"}, {2, "Polynomial"}}};

CBodePlot::CBodePlot(std::uint16_t axis_id) : m_axis_id(axis_id)
{
    (void)m_phase_spare;
    (void)m_mode_spare;
    (void)m_spare_16;
    (void)m_spare_32;
    (void)m_prb_spare;
    (void)m_chirp_spare;
    const auto n = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "prb_gen", &prb_gen);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "prb_mask", &prb_mask);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "bode_vel", &bode_vel);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "bode_cur", &bode_cur);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "bode_feature", &bode_feature);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "sine", &sine);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "cosine", &cosine);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "theta", &theta);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "sinetheta", &sinetheta);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "freq", &freq);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "velIntegral", &velIntegral);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "posIntegral", &posIntegral);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "velTest", &velTest);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "gap", &gap);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "gapcounter", &gapcounter);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "bodetimer", &bodetimer);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "bodetimerdefault", &bodetimerdefault);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleVSum", &settleVSum);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleISum", &settleISum);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleUp", &settleUp);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleDown", &settleDown);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleVLimit", &settleVLimit);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleVThreshold", &settleVThreshold);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleILimit", &settleILimit);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "settleIThreshold", &settleIThreshold);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "fault", &fault);
    CDebugVariable::RegisterIndexed(BODE_PLOT_DEBUG_CLASS, n, "mode", &mode);
}

void CBodePlot::SetMode(std::uint8_t value)
{
    if (value == ModePrb) {
        prb_gen = 1;
        prb_mask = PrbMask(m_prb_depth);
    }
    if (value == ModeStabilityCheck) {
        settleVSum = 0;
        settleISum = 0;
    }
    mode = value;
    if (value == ModeNone) {
        return;
    }
    if (value == ModeChirp) {
        bodetimerdefault = m_chirp_time * SAMPLES_PER_MS;
        bodetimer = bodetimerdefault;
        UpdateChirp();
    } else {
        bodetimer = bodetimerdefault;
    }
}

void CBodePlot::SetPrbDepth(std::uint8_t depth)
{
    m_prb_depth = depth;
    prb_mask = PrbMask(depth);
    prb_gen = 1;
}

void CBodePlot::SetModeTimer(std::uint32_t milliseconds)
{
    bodetimerdefault = milliseconds * SAMPLES_PER_MS;
    bodetimer = bodetimerdefault;
}

void CBodePlot::UpdateChirp()
{
    gap = 1;
    m_chirp_counter = 0;
    const double seconds = static_cast<double>(m_chirp_time) / 1000.0;
    // The signed difference: a start above the end sweeps down.
    const double span = (static_cast<double>(m_chirp_end) - static_cast<double>(m_chirp_start)) / 1000.0;
    m_chirp_coefficient = std::pow(seconds, -static_cast<double>(m_chirp_mode)) * span;
}

void CBodePlot::SetChirpStartFrequency(std::uint32_t value)
{
    m_chirp_start = value;
    UpdateChirp();
}

void CBodePlot::SetChirpEndFrequency(std::uint32_t value)
{
    m_chirp_end = value;
    UpdateChirp();
}

void CBodePlot::SetChirpTime(std::uint32_t milliseconds)
{
    m_chirp_time = milliseconds;
    UpdateChirp();
}

void CBodePlot::SetChirpMode(std::uint8_t value)
{
    m_chirp_mode = value;
    UpdateChirp();
}

EStatus CBodePlot::FrequencyToInternal(std::uint64_t user, std::uint32_t& internal) const
{
    if (user > std::numeric_limits<std::uint32_t>::max()) {
        return CmdStatus::AboveMaximum;
    }
    return Narrow(user * PHASE_PERIOD / SAMPLE_RATE_MILLIHERTZ, internal);
}

std::uint64_t CBodePlot::FrequencyToUser(std::uint32_t internal) const
{
    return std::uint64_t{internal} * SAMPLE_RATE_MILLIHERTZ / PHASE_PERIOD;
}

EStatus CBodePlot::DurationToInternal(std::uint64_t user, std::uint32_t& internal) const
{
    // With a wide gap the limits reach past 32 bits of milliseconds, and the
    // bound and readings shown there are taken back; only a value whose
    // product would overflow is refused here, the limits check the rest.
    if (user > std::numeric_limits<std::uint64_t>::max() / STEPS_PER_SECOND) {
        return CmdStatus::AboveMaximum;
    }
    // The gap keyword keeps the gap at 1 or more.
    const std::uint64_t divisor = std::uint64_t{gap == 0 ? std::uint8_t{1} : gap} * MS_PER_SECOND;
    return Narrow(user * STEPS_PER_SECOND / divisor, internal);
}

std::uint64_t CBodePlot::DurationToUser(std::uint32_t internal) const
{
    return std::uint64_t{internal} * gap * MS_PER_SECOND / STEPS_PER_SECOND;
}

void CBodePlot::RegisterCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;
    const std::uint16_t automatic = CCommandList::AUTOMATIC_ID;
    auto add_read_only = [&](auto* command, const char* units) {
        if (units != nullptr) {
            command->SetUnits(units);
        }
        list.RegisterCommand(command);
    };
    add_read_only(new CReadOnlyCommand<std::int16_t>(automatic, "AXIS#.BODE.ICMDINTERNAL", n, 0, ATT_RECORDABLE,
                                                     HIGH_NOLIST, FieldbusDataType::Integer, Direct(&bode_cur)),
                  " [Icmd Counts]");
    add_read_only(new CReadOnlyCommand<std::int32_t>(automatic, "AXIS#.BODE.VCMDINTERNAL", n, 0, ATT_RECORDABLE,
                                                     HIGH_NOLIST, FieldbusDataType::Integer, Direct(&bode_vel)),
                  " [Vcmd Counts]");
    add_read_only(new CReadOnlyCommand<std::uint8_t>(automatic, "AXIS#.BODE.GAPCOUNTER", n, 0, ATT_RECORDABLE,
                                                     HIGH_NOLIST, FieldbusDataType::Integer, Direct(&gapcounter)),
                  nullptr);
    add_read_only(new CReadOnlyCommand<std::uint16_t>(automatic, "AXIS#.BODE.SINEANGLE", n, 0, ATT_RECORDABLE,
                                                      HIGH_NOLIST, FieldbusDataType::Integer, Direct(&sinetheta)),
                  nullptr);
    add_read_only(new CReadOnlyCommand<std::uint16_t>(automatic, "AXIS#.BODE.FEATURELIST", n, 0, ATT_RECORDABLE,
                                                      HIGH_NOLIST, FieldbusDataType::Integer, Direct(&bode_feature)),
                  nullptr);
    add_read_only(new CReadOnlyCommand<std::uint16_t>(automatic, "AXIS#.BODE.SETTLEPERIOD", n, 0, ATT_RECORDABLE,
                                                      HIGH_NOLIST, FieldbusDataType::Integer, Direct(&settleUp)),
                  nullptr);

    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        22, "AXIS#.BODE.EXCITEGAP", n, 2, 0, HIGH_NOLIST, FieldbusDataType::Integer, true, Direct(&gap),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&gap), Limits<std::uint8_t>(1, 255)));

    const auto frequency = std::make_shared<CBodeConverter>(this, &B::FrequencyToInternal, &B::FrequencyToUser);
    const auto duration = std::make_shared<CBodeConverter>(this, &B::DurationToInternal, &B::DurationToUser);
    list.RegisterCommand(new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
        21, "AXIS#.BODE.FREQ", n, 0, ATT_FLOAT, HIGH_NOLIST, FieldbusDataType::Real, Direct(&freq),
        std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&freq), frequency,
        Limits<std::uint32_t>(0, FREQUENCY_MAXIMUM)));
    // The settle limits' range follows the gap at registration.
    const auto settle_maximum = static_cast<std::uint32_t>(SETTLE_LIMIT_BASE / gap);
    auto* current_limit = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
        24, "AXIS#.BODE.IFLIMIT", n, 0, ATT_FLOAT, HIGH_NOLIST, FieldbusDataType::Real, Direct(&settleILimit),
        std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&settleILimit), duration,
        Limits<std::uint32_t>(0, settle_maximum));
    current_limit->SetUnits(" [s]");
    list.RegisterCommand(current_limit);
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        26, "AXIS#.BODE.INJECTPOINT", n, 0, 0, HIGH_NOLIST, FieldbusDataType::Integer, true, Direct(&m_injection_point),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_injection_point), Limits<std::uint8_t>(0, 2)));
    auto* mode_keyword = new CReadWriteCommand<std::uint8_t>(
        27, "AXIS#.BODE.MODE", n, ModeNone, ATT_ENUM | ATT_BODE_MODE, HIGH_NOLIST, FieldbusDataType::Integer, true, Direct(&mode),
        Store<std::uint8_t>(this, &B::SetMode), Limits<std::uint8_t>(ModeNone, ModeChirp));
    mode_keyword->SetEnumDescriptions(&MODE_DESCRIPTION);
    list.RegisterCommand(mode_keyword);
    auto* mode_timer = new CReadWriteCommand<std::uint32_t>(
        28, "AXIS#.BODE.MODETIMER", n, 0, ATT_BODE_MODE, HIGH_NOLIST, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<B, std::uint32_t>>(
            this, [](B* b) { return b->bodetimerdefault / SAMPLES_PER_MS; }),
        Store<std::uint32_t>(this, &B::SetModeTimer), Limits<std::uint32_t>(0, MODE_TIMER_MAXIMUM));
    mode_timer->SetUnits(" [ms]");
    list.RegisterCommand(mode_timer);
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        29, "AXIS#.BODE.PRBDEPTH", n, 19, 0, HIGH_NOLIST, FieldbusDataType::Integer, true, Direct(&m_prb_depth),
        Store<std::uint8_t>(this, &B::SetPrbDepth), Limits<std::uint8_t>(PRB_DEPTH_MINIMUM, PRB_DEPTH_MAXIMUM)));
    auto* velocity_limit = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
        31, "AXIS#.BODE.VFLIMIT", n, 0, ATT_FLOAT, HIGH_NOLIST, FieldbusDataType::Real, Direct(&settleVLimit),
        std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&settleVLimit), duration,
        Limits<std::uint32_t>(0, settle_maximum));
    velocity_limit->SetUnits(" [s]");
    list.RegisterCommand(velocity_limit);

    struct Chirp
    {
        std::uint16_t id;
        const char* name;
        const char* units;
        std::uint32_t minimum, maximum, default_value;
        std::uint32_t* field;
        void (B::*setter)(std::uint32_t);
    };
    const Chirp chirps[] = {
        {17, "AXIS#.BODE.CHIRP.STARTFREQ", " [Hz]", 1, CHIRP_FREQUENCY_MAXIMUM, 100, &m_chirp_start,
         &B::SetChirpStartFrequency},
        {18, "AXIS#.BODE.CHIRP.ENDFREQ", " [Hz]", 1, CHIRP_FREQUENCY_MAXIMUM, 1000000, &m_chirp_end,
         &B::SetChirpEndFrequency},
        {19, "AXIS#.BODE.CHIRP.TIME", " [s]", CHIRP_TIME_MINIMUM, CHIRP_TIME_MAXIMUM, 1000, &m_chirp_time,
         &B::SetChirpTime},
    };
    for (const Chirp& chirp : chirps) {
        auto* command = new CReadWriteCommand<std::uint32_t>(
            chirp.id, chirp.name, n, chirp.default_value, ATT_FLOAT, HIGH_NOLIST, FieldbusDataType::Real, true, Direct(chirp.field),
            Store<std::uint32_t>(this, chirp.setter), Limits<std::uint32_t>(chirp.minimum, chirp.maximum));
        command->SetUnits(chirp.units);
        list.RegisterCommand(command);
    }
    auto* chirp_mode = new CReadWriteCommand<std::uint8_t>(
        20, "AXIS#.BODE.CHIRP.MODE", n, ChirpLinear, ATT_ENUM, HIGH_NOLIST, FieldbusDataType::Integer, true, Direct(&m_chirp_mode),
        Store<std::uint8_t>(this, &B::SetChirpMode), Limits<std::uint8_t>(ChirpLinear, ChirpPolynomial));
    chirp_mode->SetEnumDescriptions(&CHIRP_MODE_DESCRIPTION);
    list.RegisterCommand(chirp_mode);
}
