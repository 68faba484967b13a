// Motor auto-set of one axis's parameters from scripted motor memories: the
// values taken, the refusal mask, and the keywords locked or freed by the
// memory version and the DISAUTOSET flags.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CCommand.h"
#include "CConvert.h"
#include "CMotionProtection.h"
#include "CMotorDataFileNone.h"
#include "CMotorParameters.h"
#include "CRequiredParametersManager.h"
#include "DriveOperational.h"
#include "FakePositionFeedback.h"
#include "Feedback/CFeedback.h"
#include "NvParameterActivity.h"
#include "ScopedLogCapture.h"

namespace {


// A motor memory of a given version; each value is offered from the version
// that introduced it, as a decoded memory does.
class ScriptedMotorData : public CMotorDataFileNone
{
public:
    std::uint8_t version = 1;
    std::uint32_t peak_ma = 6000;
    std::uint32_t continuous_ma = 3000;
    std::uint16_t brake_hold = 0;

    CExpected<std::uint8_t> GetMemoryVersion() const override { return version; }
    CExpected<std::uint8_t> GetMotorType() const override { return From<std::uint8_t>(3, 0); }
    EStatus GetMotorName(std::string& name) const override
    {
        name = "SCRIPTED";
        return STATUS_SUCCESS;
    }
    // The identification text; empty: the memory has none.
    std::string id_text = "ID 0042";
    EStatus GetMotorIdText(std::string& text) const override
    {
        text = id_text;
        return id_text.empty() ? NO_DATA : STATUS_SUCCESS;
    }
    CExpected<std::uint16_t> GetPoles() const override { return std::uint16_t{8}; }
    // Below version 2 the memory holds no phase: 0.
    CExpected<std::uint16_t> GetPhase() const override { return static_cast<std::uint16_t>(version < 2 ? 0 : 90); }
    CExpected<std::uint32_t> GetPeakCurrent() const override { return peak_ma; }
    CExpected<std::uint32_t> GetContinuousCurrent() const override { return continuous_ma; }
    CExpected<std::uint16_t> GetMaxVoltage() const override { return From<std::uint16_t>(2, 400); }
    CExpected<std::uint32_t> GetInertia() const override { return std::uint32_t{100}; }
    CExpected<std::uint32_t> GetTorqueConstant() const override { return std::uint32_t{500}; }
    CExpected<std::uint32_t> GetBackEmfConstant() const override { return std::uint32_t{30000}; }
    CExpected<std::uint16_t> GetMaxSpeed() const override { return From<std::uint16_t>(2, 5000); }
    CExpected<std::uint32_t> GetResistance() const override { return std::uint32_t{2000}; }
    CExpected<std::uint32_t> GetQAxisInductance() const override { return std::uint32_t{3000}; }
    CExpected<std::uint32_t> GetDAxisInductance() const override { return std::uint32_t{3000}; }
    CExpected<std::uint32_t> GetCoilThermalConstant() const override { return std::uint32_t{20000}; }
    CExpected<std::uint16_t> GetBrakeCharacteristics() const override { return From<std::uint16_t>(2, 1); }
    CExpected<std::uint16_t> GetBrakeApplyDelay() const override { return From<std::uint16_t>(2, 40); }
    CExpected<std::uint16_t> GetBrakeReleaseDelay() const override { return From<std::uint16_t>(2, 50); }
    CExpected<std::uint8_t> GetThermalSensorType() const override { return std::uint8_t{1}; }
    CExpected<std::uint32_t> GetThermalSensorFaultThreshold() const override { return std::uint32_t{1500}; }
    CExpected<bool> HasBrakeHold() const override
    {
        return version < 4 ? CExpected<bool>::Failure(CmdStatus::VersionLacksParameter)
                           : CExpected<bool>(brake_hold != 0);
    }
    // A hold word of 0 holds no reduced-voltage settings.
    CExpected<std::uint16_t> GetBrakeNormalVoltageTime() const override { return Hold(300); }
    CExpected<std::uint16_t> GetBrakeReducedVoltage() const override { return Hold(24000); }

private:
    template <typename T>
    CExpected<T> From(std::uint8_t first_version, T value) const
    {
        return version < first_version ? CExpected<T>::Failure(CmdStatus::VersionLacksParameter) : CExpected<T>(value);
    }
    CExpected<std::uint16_t> Hold(std::uint16_t value) const
    {
        if (version < 4) {
            return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
        }
        return brake_hold == 0 ? CExpected<std::uint16_t>::Failure(3) : CExpected<std::uint16_t>(value);
    }
};

class ScriptedMemoryDevice : public CFeedback
{
public:
    ScriptedMemoryDevice()
    {
        auto file = std::make_unique<ScriptedMotorData>();
        data = file.get();
        SetMotorDataFile(std::move(file));
    }
    std::uint64_t GetResolution() const override { return 1; }
    std::uint64_t GetPositionResolution() const override { return 1; }
    bool WasMemoryRead() const override { return true; }
    bool HasValidMotorData() const override { return valid; }

    ScriptedMotorData* data = nullptr;
    bool valid = true;
};

class MemoryFeedback : public FakePositionFeedback
{
public:
    MemoryFeedback() : FakePositionFeedback(45, 1) {}
    CFeedback* GetDevice() override { return &device; }
    std::int16_t GetSelectedFeedbackType() const override { return selected; }
    void RaiseMotorDataFault() override { ++motor_data_faults; }

    ScriptedMemoryDevice device;
    std::int16_t selected = -1;
    int motor_data_faults = 0;
};

class Keyword : public CCommand
{
public:
    Keyword() : CCommand(1, "KEYWORD", 1, ATT_NV) {}
    EStatus Execute(CCommandRequest&) override { return STATUS_SUCCESS; }
    // Counts the resets to the keyword's default.
    EStatus ResetToDefault() override
    {
        ++resets;
        return STATUS_SUCCESS;
    }
    int resets = 0;
};

// Auto-set indexes of the keywords the tests look at.
constexpr std::uint8_t BRAKE = 0;
constexpr std::uint8_t BRAKEPOWERDELAY = 1;
constexpr std::uint8_t BRAKEPOWERLOW = 2;
constexpr std::uint8_t ICONT = 5;
constexpr std::uint8_t IPEAK = 8;
constexpr std::uint8_t PHASE = 15;
constexpr std::uint8_t TYPE = 25;
constexpr std::uint8_t VMAX = 26;
constexpr std::uint8_t VOLTMAX = 27;
// NAME, KE, KT, INERTIA, RTYPE, TEMPFAULT, R, IPEAK, ICONT, LQLL, LDLL, POLES, CTF0.
constexpr std::array<std::uint8_t, 13> VERSION_1{14, 9, 10, 7, 21, 24, 19, 8, 5, 13, 11, 18, 4};

class CMotorParametersAutoSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cases are written for a drive that is not yet operational; a
        // started drive earlier in the same process leaves the flag set.
        SetDriveOperational(false);
        CConvert::SetPeakCurrent(CId(1), 9.0);
        m_motor.SetParameterChangeAllowedCallback(*this, &CMotorParametersAutoSetTest::Allow);
        for (std::uint8_t index = 0; index < m_keywords.size(); ++index) {
            m_motor.SetKeyword(index, &m_keywords[index]);
        }
        m_motor.SetPositionFeedback(&m_feedback);
    }
    EStatus Allow(std::uint64_t) { return STATUS_SUCCESS; }
    bool Locked(std::uint8_t index) const
    {
        const std::uint64_t flags = m_keywords[index].GetFlags();
        return (flags & ATT_READONLY) != 0 && (flags & ATT_NV) == 0;
    }
    bool Free(std::uint8_t index) const
    {
        const std::uint64_t flags = m_keywords[index].GetFlags();
        return (flags & ATT_READONLY) == 0 && (flags & ATT_NV) != 0;
    }
    ScriptedMotorData& Memory() { return *m_feedback.device.data; }

    CRequiredParametersManager m_required;
    CMotionProtection m_protection;
    CMotorParameters m_motor{1, m_required, m_protection};
    MemoryFeedback m_feedback;
    std::array<Keyword, CMotorParameters::AUTOSET_INDEX_COUNT> m_keywords;
};

TEST_F(CMotorParametersAutoSetTest, VersionOneMemoryLocksItsThirteenKeywords)
{
    ASSERT_EQ(m_motor.SetPhase(12000), STATUS_SUCCESS);
    ASSERT_EQ(m_motor.SetFromFeedbackMemory(), STATUS_SUCCESS);
    m_motor.UpdateAutoSetAttributes();
    EXPECT_EQ(m_motor.GetContinuousCurrent(), 3000U);
    EXPECT_EQ(m_motor.GetPoles(), 8);
    EXPECT_STREQ(m_motor.GetName(), "SCRIPTED");
    // The memory holds no phase before version 2: the user's stays.
    EXPECT_EQ(m_motor.GetPhase(), 12000);
    // Values of later versions stay at their defaults.
    EXPECT_EQ(m_motor.GetVMax(), 3000);
    EXPECT_EQ(m_motor.GetVoltMax(), 480);
    for (const std::uint8_t index : VERSION_1) {
        EXPECT_TRUE(Locked(index)) << "index " << int(index);
    }
    for (const std::uint8_t index : {TYPE, VMAX, VOLTMAX, PHASE, BRAKE, BRAKEPOWERDELAY, BRAKEPOWERLOW}) {
        EXPECT_TRUE(Free(index)) << "index " << int(index);
    }
    EXPECT_EQ(m_feedback.motor_data_faults, 0);
}

TEST_F(CMotorParametersAutoSetTest, RefusedPeakCurrentIsMaskedAndTheRestTaken)
{
    Memory().peak_ma = 100;
    ScopedLogCapture log;
    EXPECT_EQ(m_motor.SetFromFeedbackMemory(), 1);
    EXPECT_TRUE(log.Contains("Unable to set motor parameters from feedback memory. Mask = 0x20"));
    EXPECT_EQ(m_motor.GetPeakCurrent(), 2000U);
    EXPECT_EQ(m_motor.GetContinuousCurrent(), 3000U);
    EXPECT_EQ(m_motor.GetDbiLimitSource(), 3000);
    EXPECT_EQ(m_feedback.motor_data_faults, 1);
}

TEST_F(CMotorParametersAutoSetTest, DisAutoSetFlagFreesAndRetakesOneParameter)
{
    ASSERT_EQ(m_motor.SetFromFeedbackMemory(), STATUS_SUCCESS);
    m_motor.UpdateAutoSetAttributes();
    ASSERT_TRUE(Locked(ICONT));

    ASSERT_EQ(m_motor.SetDisAutoSet(ICONT, true), STATUS_SUCCESS);
    EXPECT_TRUE(Free(ICONT));
    ASSERT_EQ(m_motor.SetContinuousCurrent(1500), STATUS_SUCCESS);
    // The memory no longer owns ICONT: a reload keeps the user's value.
    ASSERT_EQ(m_motor.SetFromFeedbackMemory(), STATUS_SUCCESS);
    EXPECT_EQ(m_motor.GetContinuousCurrent(), 1500U);

    ASSERT_EQ(m_motor.SetDisAutoSet(ICONT, false), STATUS_SUCCESS);
    EXPECT_EQ(m_motor.GetContinuousCurrent(), 3000U);
    EXPECT_TRUE(Locked(ICONT));
    EXPECT_EQ(m_motor.SetDisAutoSet(40, true), 350);
    EXPECT_EQ(m_motor.SetDisAutoSet(40, false), STATUS_SUCCESS);
}

// Clearing a DISAUTOSET flag takes the parameter from the memory again: the
// flag stays cleared whatever the outcome, and only a value taken locks the
// keyword. While a load or reset runs, a value the memory cannot give is no
// failure; a refused value still is.
TEST_F(CMotorParametersAutoSetTest, ClearedFlagStaysClearedWhateverTheOutcome)
{
    struct SCase
    {
        const char* outcome;
        bool feedback;
        std::uint8_t index;
        EStatus answer;
        EStatus answer_while_loading;
        bool locked;
    };
    // The version-1 memory has no motor type; its peak current of 0.1 A is
    // refused by the setter.
    const SCase cases[] = {
        {"no feedback", false, ICONT, CmdStatus::UnknownFault, STATUS_SUCCESS, false},
        {"failing accessor", true, TYPE, CmdStatus::VersionLacksParameter, STATUS_SUCCESS, false},
        {"phase before version 2", true, PHASE, CmdStatus::VersionLacksParameter, STATUS_SUCCESS, false},
        {"refusing setter", true, IPEAK, CmdStatus::BelowMinimum, CmdStatus::BelowMinimum, false},
        {"success", true, ICONT, STATUS_SUCCESS, STATUS_SUCCESS, true},
    };
    Memory().peak_ma = 100;
    // Only a write of the whole array (the reset's, the NV restore's) while
    // a load runs takes what the memory cannot give as no failure; a
    // client's write of an element answers it, while a load runs too.
    const struct
    {
        const char* name;
        bool loading;
        bool whole_array;
    } writes[] = {{"", false, false}, {", one element while loading", true, false},
                  {", whole array while loading", true, true}};
    for (const auto& [write, loading, whole_array] : writes) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.outcome) + write);
            m_motor.SetPositionFeedback(c.feedback ? &m_feedback : nullptr);
            ASSERT_EQ(m_motor.SetDisAutoSet(c.index, true), STATUS_SUCCESS);
            ASSERT_TRUE(Free(c.index));
            NvParameters::SetNoLoadOrSaveRunning(!loading);
            const EStatus answer = m_motor.SetDisAutoSet(c.index, false, whole_array);
            NvParameters::SetNoLoadOrSaveRunning(true);
            EXPECT_EQ(answer, loading && whole_array ? c.answer_while_loading : c.answer);
            EXPECT_FALSE(m_motor.GetDisAutoSet(c.index));
            EXPECT_EQ(Locked(c.index), c.locked);
            EXPECT_EQ(Free(c.index), !c.locked);
        }
    }
}

// The identification text is governed by no flag: with the name excluded
// from auto-set the name stays the user's, and SERIALNUM still follows the
// memory, emptied when the memory has no text.
TEST_F(CMotorParametersAutoSetTest, SerialNumberFollowsTheMemoryWhateverTheFlags)
{
    constexpr std::uint8_t NAME = 14;
    ASSERT_EQ(m_motor.SetDisAutoSet(NAME, true), STATUS_SUCCESS);
    ASSERT_EQ(m_motor.SetFromFeedbackMemory(), STATUS_SUCCESS);
    EXPECT_STREQ(m_motor.GetSerialNumber(), "ID 0042");
    EXPECT_STRNE(m_motor.GetName(), "SCRIPTED");
    Memory().id_text.clear();
    ASSERT_EQ(m_motor.SetFromFeedbackMemory(), STATUS_SUCCESS);
    EXPECT_STREQ(m_motor.GetSerialNumber(), "");
}

TEST_F(CMotorParametersAutoSetTest, VersionFourWithoutBrakeHoldLocksTheHoldKeywordsAnyway)
{
    Memory().version = 4;
    ASSERT_EQ(m_motor.SetFromFeedbackMemory(), STATUS_SUCCESS);
    m_motor.UpdateAutoSetAttributes();
    EXPECT_EQ(m_motor.GetBrakePowerDelay(), 150);
    EXPECT_EQ(m_motor.GetBrakePowerLow(), 2054);
    EXPECT_EQ(m_motor.GetVMax(), 5000);
    for (std::uint8_t index = 0; index < CMotorParameters::PARAMETER_DBILIMIT; ++index) {
        EXPECT_TRUE(Locked(index)) << "index " << int(index);
        // Only the values the memory holds none for (the hold settings, and
        // IDMAX, LISAT, PHSADVK1, PHSADVK2 and RSOURCE, which this memory
        // lacks) are put to their defaults.
        const bool empty = index == BRAKEPOWERDELAY || index == BRAKEPOWERLOW || index == 6 || index == 12 ||
                           index == 16 || index == 17 || index == 20;
        EXPECT_EQ(m_keywords[index].resets, empty ? 1 : 0) << "index " << int(index);
    }
    // Auto-set again from an empty hold value is no failure: the default again.
    ASSERT_EQ(m_motor.SetDisAutoSet(BRAKEPOWERLOW, true), STATUS_SUCCESS);
    EXPECT_EQ(m_motor.SetDisAutoSet(BRAKEPOWERLOW, false), STATUS_SUCCESS);
    EXPECT_TRUE(Locked(BRAKEPOWERLOW));
    EXPECT_EQ(m_keywords[BRAKEPOWERLOW].resets, 2);
}

// Without a memory that gives them (no encoder, a device that is not
// identified, AUTOSET 0) the user owns the motor values: every keyword is
// free, and clearing a flag copies nothing from a device not identified.
TEST_F(CMotorParametersAutoSetTest, NoEncoderOrAutoSetOffFreesAll)
{
    m_motor.UpdateAutoSetAttributes();
    ASSERT_TRUE(Locked(ICONT));
    m_feedback.selected = 1;
    m_feedback.device.valid = false;
    m_motor.UpdateAutoSetAttributes();
    for (const std::uint8_t index : VERSION_1) {
        EXPECT_TRUE(Free(index)) << "index " << int(index);
    }
    EXPECT_TRUE(Free(VMAX));

    // A device that holds a valid memory but is not identified gives nothing.
    m_feedback.selected = 45;
    m_feedback.device.valid = true;
    m_feedback.device_state = 0;
    m_motor.UpdateAutoSetAttributes();
    EXPECT_TRUE(Free(ICONT));
    ASSERT_EQ(m_motor.SetContinuousCurrent(1500), STATUS_SUCCESS);
    ASSERT_EQ(m_motor.SetDisAutoSet(ICONT, true), STATUS_SUCCESS);
    EXPECT_EQ(m_motor.SetDisAutoSet(ICONT, false), CmdStatus::InvalidData);
    EXPECT_EQ(m_motor.GetContinuousCurrent(), 1500U);
    EXPECT_TRUE(Free(ICONT));
    EXPECT_EQ(m_motor.SetFromFeedbackMemory(), CmdStatus::InvalidData);
    EXPECT_EQ(m_motor.GetContinuousCurrent(), 1500U);
    m_feedback.device_state = 2;

    ASSERT_EQ(m_motor.SetAutoSet(false), STATUS_SUCCESS);
    m_motor.UpdateAutoSetAttributes();
    for (const std::uint8_t index : VERSION_1) {
        EXPECT_TRUE(Free(index)) << "index " << int(index);
    }
    // With AUTOSET 0 too, clearing a flag takes that one value from the
    // memory; the keyword stays the user's.
    ASSERT_EQ(m_motor.SetDisAutoSet(ICONT, true), STATUS_SUCCESS);
    EXPECT_EQ(m_motor.SetDisAutoSet(ICONT, false), STATUS_SUCCESS);
    EXPECT_EQ(m_motor.GetContinuousCurrent(), 3000U);
    EXPECT_TRUE(Free(ICONT));
    // An invalid memory that was read is a motor-data fault.
    m_feedback.device.valid = false;
    ASSERT_EQ(m_motor.SetAutoSet(true), STATUS_SUCCESS);
    EXPECT_EQ(m_motor.SetFromFeedbackMemory(), 1);
    EXPECT_EQ(m_feedback.motor_data_faults, 1);
}

}  // namespace
