// Motor data images built byte by byte (one per family of memory feedback)
// and what the decoder answers about them: floats, versions, both checksum
// modes, version gates, saturating conversions and the text dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CIdealMotorDataFile.h"
#include "CMotorDataFile.h"
#include "CollectingReply.h"

namespace {

using F = CMotorDataFile;

// An image of one family; remembers the sum of the bytes written into fields.
class Image
{
public:
    Image(const CMotorDataFileNone::Layout& layout, std::size_t size) : m_layout(layout), m_bytes(size, 0) {}

    Image& Put8(std::size_t index, std::uint8_t value)
    {
        Byte(m_layout[index], value);
        return *this;
    }
    Image& Put16(std::size_t index, std::uint16_t value)
    {
        Byte(m_layout[index], static_cast<std::uint8_t>(value));
        Byte(m_layout[index] + 1U, static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    Image& PutText(std::size_t index, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            Byte(m_layout[index] + i, static_cast<std::uint8_t>(text[i]));
        }
        return *this;
    }
    // A byte outside every field.
    Image& Junk(std::size_t position, std::uint8_t value)
    {
        m_bytes[position] = value;
        return *this;
    }
    // Stored checksum so that version..checksum sums to 0xFF.
    Image& SealRange()
    {
        std::uint8_t sum = 0;
        for (std::size_t at = m_layout[F::VERSION]; at < m_layout[F::CHECKSUM]; ++at) {
            sum = static_cast<std::uint8_t>(sum + m_bytes[at]);
        }
        m_bytes[m_layout[F::CHECKSUM]] = static_cast<std::uint8_t>(0xFF - sum);
        return *this;
    }
    // Stored checksum so that the bytes of the fields sum to 0xFF.
    Image& SealFields()
    {
        m_bytes[m_layout[F::CHECKSUM]] = static_cast<std::uint8_t>(0xFF - m_field_sum);
        return *this;
    }
    EStatus DecodeInto(CMotorDataFile& file, bool field_sum) const
    {
        file.SetLayout(m_layout);
        return file.Decode(m_bytes.size(), m_bytes.data(), field_sum);
    }

private:
    void Byte(std::size_t position, std::uint8_t value)
    {
        m_field_sum = static_cast<std::uint8_t>(m_field_sum - m_bytes[position] + value);
        m_bytes[position] = value;
    }

    const CMotorDataFileNone::Layout& m_layout;
    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_field_sum = 0;
};

// A full version-5 motor of the SFD family.
Image FullSfdMotor()
{
    Image image(F::SFD_LAYOUT, 512);
    image.Put8(F::VERSION, 5)
        .Put8(F::YEAR, 24)
        .Put8(F::WEEK, 12)
        .Put8(F::MOTOR_TYPE, 0)
        .PutText(F::NAME, "VRX-TESTMOTOR-01")
        .PutText(F::NAME_EXTENSION, "-X20")
        .PutText(F::ID_TEXT, "VRXTEST0000001")
        .Put8(F::POLE_PAIRS, 4)
        .Put16(F::PHASE, 256)
        .Put16(F::PEAK_CURRENT, 0x0310)           // 9.0
        .Put16(F::CONTINUOUS_CURRENT, 0x0140)     // 3.0
        .Put16(F::MAX_VOLTAGE, 0x0848)            // 400
        .Put16(F::INERTIA, 0xFF00)                // 0.5
        .Put16(F::TORQUE_CONSTANT, 0x0020)        // 1.25
        .Put16(F::BACK_EMF_CONSTANT, 0xFF00)      // 0.5 V/(rad/s)
        .Put16(F::MAX_SPEED, 0x0C40)              // 6144
        .Put16(F::RESISTANCE, 0x0120)             // 2.5
        .Put16(F::Q_INDUCTANCE, 0xF900)           // 2^-7 H
        .Put16(F::D_INDUCTANCE, 0xF800)           // 2^-8 H
        .Put16(F::Q_SATURATION_CURRENT, 0x0340)   // 12.0
        .Put16(F::MAX_D_CURRENT, 0x8000)          // the peak current
        .Put16(F::PHASE_ADVANCE_1, 0xFF00)        // 0.5
        .Put16(F::PHASE_ADVANCE_2, 0xFD80)        // -0.25
        .Put16(F::COIL_THERMAL, 0xFD00)           // 0.125 Hz
        .Put16(F::BRAKE_WORD, 0x00F0)             // DC, normally engaged, 24.0 V
        .Put16(F::BRAKE_HOLD, 0x2050)             // 200 ms, 8.0 V
        .Put8(F::BRAKE_APPLY_DELAY, 50)
        .Put8(F::BRAKE_RELEASE_DELAY, 40)
        .Put8(F::THERMAL_SENSOR, 0x88)            // PT1000 over the feedback channel
        .Put16(F::THERMAL_THRESHOLD, 0x0A00)      // 1024
        .Put16(F::INDUCTION_MAGNETIZING, 0x8000)  // 0
        .Put16(F::INDUCTION_ROTOR_TIME, 0xFF00)   // 0.5
        .Put16(F::INDUCTION_VOLTS_PER_HERTZ, 0x0100)
        .SealRange();
    return image;
}

TEST(CMotorDataFileTest, FloatPatternsDecodeByTheRule)
{
    struct SCase
    {
        std::uint16_t raw;
        double value;
    };
    for (const SCase& c : {SCase{0x8000, 0.0}, SCase{0x0000, 1.0}, SCase{0x0100, 2.0}, SCase{0xFF00, 0.5},
                           SCase{0x0080, -2.0}, SCase{0x0040, 1.5}, SCase{0xFD80, -0.25}, SCase{0x7F00, 0x1p127},
                           SCase{0x8100, 0x1p-127}}) {
        EXPECT_EQ(F::DecodeFloat(c.raw).ToDouble(), c.value) << std::hex << c.raw;
    }
}

TEST(CMotorDataFileTest, FullImagePrintsEveryLine)
{
    CMotorDataFile file;
    ASSERT_EQ(FullSfdMotor().DecodeInto(file, false), 0);
    CollectingReply out(4096);
    file.Print(out);
    EXPECT_EQ(out.Text(),
              "Memory version: 0.5\r\n"
              "Year: 2024\r\n"
              "Week: 12\r\n"
              "Motor type: Rotary PM\r\n"
              "Motor name: VRX-TESTMOTOR-01-X20\r\n"
              "Poles: 8\r\n"
              "Phase: 256\r\n"
              "Peak current: 9.000 [A]\r\n"
              "Continuous current: 3.000 [A]\r\n"
              "Max voltage: 400 [V]\r\n"
              "Inertia: 0.500 [kg-cm2]\r\n"
              "Torque constant: 1.250 [N-m/A]\r\n"
              "Back emf constant: 52.359 [V/krpm]\r\n"
              "Max speed: 6144 [RPM]\r\n"
              "Resistance: 2.500 [ohm]\r\n"
              "Q-axis inductance: 7.812 [mH]\r\n"
              "D-axis inductance: 3.906 [mH]\r\n"
              "Q-axis saturation current: 12.000 [A]\r\n"
              "Max D-axis current: 9.000 [A]\r\n"
              "Phase advance constant 1: 16384\r\n"
              "Phase advance constant 2: -8192\r\n"
              "Coil thermal constant: 125.000 [mHz]\r\n"
              "Brake characteristics: DC actuated, normally engaged\r\n"
              "Brake normal voltage: 24.000 [V]\r\n"
              "Brake normal voltage time: 200 [msec]\r\n"
              "Brake reduced voltage: 8.000 [V]\r\n"
              "Brake apply delay: 50 [msec]\r\n"
              "Brake release delay: 40 [msec]\r\n"
              "Thermal sensor type: PT1000 thermistor\r\n"
              "Thermal sensor source connection: Feedback digital communication channel\r\n"
              "Thermal sensor fault threshold: 1024 [ohm]\r\n"
              "Induction motor magnetizing current: 0.000000 [A]\r\n"
              "Induction motor rotor time constant: 0.500000 [sec]\r\n"
              "Induction motor volts per hertz: 2.000000 [V/Hz]\r\n");
    std::string id;
    EXPECT_EQ(file.GetMotorIdText(id), 0);
    EXPECT_EQ(id, "VRXTEST0000001");

    CMotorDataFileNone none;
    CollectingReply nothing;
    none.Print(nothing);
    EXPECT_EQ(nothing.Text(), "No data file for feedback device.\r\n");
    EXPECT_EQ(none.Decode(0, nullptr, false), 1);
    EXPECT_EQ(none.GetPeakCurrent().GetStatus(), 3);
}

TEST(CMotorDataFileTest, InvalidVersionKeepsTheFieldsAndWrongChecksumStillAnswers)
{
    CMotorDataFile file;
    Image image = FullSfdMotor();
    ASSERT_EQ(image.DecodeInto(file, false), 0);

    Image unwritten(F::SFD_LAYOUT, 512);
    unwritten.Put8(F::VERSION, 0xFF).Put16(F::PEAK_CURRENT, 0x0100);
    EXPECT_EQ(unwritten.DecodeInto(file, false), 3);
    EXPECT_EQ(file.GetMemoryVersion().Value(), 5);
    EXPECT_EQ(file.GetPeakCurrent().Value(), 9000u);

    image.Put16(F::PEAK_CURRENT, 0x0100);  // 2.0 A, checksum left as it was
    EXPECT_EQ(image.DecodeInto(file, false), 4);
    EXPECT_EQ(file.GetPeakCurrent().Value(), 2000u);
    EXPECT_EQ(file.GetMaxDAxisCurrent().Value(), 2000);
    EXPECT_NE(file.GetComputedChecksum(), 0xFF);

    EXPECT_EQ(file.Decode(512, nullptr, false), 2);
}

TEST(CMotorDataFileTest, VersionOneImageAnswersNewerFieldsWithTheVersionStatus)
{
    CMotorDataFile file;
    Image image(F::BISS_ANALOG_LAYOUT, 512);
    image.Put8(F::VERSION, 1)
        .Put16(F::LEGACY_COIL_THERMAL, 0xFF00)  // 0.5 x 30 = 15 Hz
        .Put16(F::PHASE, 0x1234)                // not part of version 1
        .Put8(F::LEGACY_THERMAL, 0x40)
        .SealRange();
    ASSERT_EQ(image.DecodeInto(file, false), 0);
    EXPECT_EQ(file.GetPhase().GetStatus(), 0);
    EXPECT_EQ(file.GetPhase().Value(), 0);
    EXPECT_EQ(file.GetCoilThermalConstant().Value(), 15000000u);
    EXPECT_EQ(file.GetThermalSensorType().Value(), 0);
    EXPECT_EQ(file.GetThermalSensorFaultThreshold().Value(), 6810u);
    EXPECT_EQ(file.GetInductionMagnetizingCurrent().Value().mantissa, 0);
    for (const EStatus status :
         {file.GetMaxVoltage().GetStatus(), file.GetMaxSpeed().GetStatus(), file.GetBrakeCharacteristics().GetStatus(),
          file.GetBrakeApplyDelay().GetStatus(), file.GetMotorType().GetStatus(),
          file.GetQAxisSaturationCurrent().GetStatus(), file.GetPhaseAdvanceConstant1().GetStatus(),
          file.GetThermalSensorConnection().GetStatus(), file.HasBrakeHold().GetStatus(),
          file.GetBrakeReducedVoltage().GetStatus()}) {
        EXPECT_EQ(status, 343);
    }
    std::string id;
    EXPECT_EQ(file.GetMotorIdText(id), 343);
}

TEST(CMotorDataFileTest, FieldSumCoversOnlyTheFieldsAndTheBrakeHoldDefaultsToThreeReleaseDelays)
{
    CMotorDataFile file;
    Image image(F::HIPERFACE_LAYOUT, 640);
    image.Put8(F::VERSION, 4)
        .PutText(F::NAME, "VRX-TESTMOTOR-02")
        .Put16(F::BRAKE_HOLD, 0x0050)
        .Put8(F::BRAKE_RELEASE_DELAY, 40)
        .Junk(0x150, 0x5A)  // inside the range, outside every field
        .SealFields();
    EXPECT_EQ(image.DecodeInto(file, true), 0);
    EXPECT_EQ(file.GetBrakeNormalVoltageTime().Value(), 120);
    EXPECT_EQ(file.GetBrakeReducedVoltage().Value(), 8000);
    // The same bytes summed over the whole range miss.
    EXPECT_EQ(image.DecodeInto(file, false), 4);
}

TEST(CMotorDataFileTest, OutOfRangeValuesSaturateAndFieldsBeyondTheImageAreAbsent)
{
    CMotorDataFile file;
    Image image(F::SFD_LAYOUT, 512);
    image.Put8(F::VERSION, 3)
        .Put16(F::PEAK_CURRENT, 0x7F00)     // 2^127 A
        .Put16(F::RESISTANCE, 0x0080)       // -2 ohm
        .Put16(F::INERTIA, 0x8100)          // 2^-127
        .Put16(F::COIL_THERMAL, 0x7F00)
        .Put16(F::Q_SATURATION_CURRENT, 0x7F00)
        .SealRange();
    ASSERT_EQ(image.DecodeInto(file, false), 0);
    EXPECT_EQ(file.GetPeakCurrent().Value(), 0xFFFFFFFFu);
    EXPECT_EQ(file.GetResistance().Value(), 0xFFFFFFFFu);
    EXPECT_EQ(file.GetInertia().Value(), 0u);
    EXPECT_EQ(file.GetCoilThermalConstant().Value(), 16000000u);
    EXPECT_EQ(file.GetQAxisSaturationCurrent().Value(), -1);  // low 32 bits of the clamped value

    // A 0x100-byte image holds the version but none of the SFD fields.
    std::vector<std::uint8_t> short_image(0x100, 0);
    short_image[0x80] = 2;
    file.SetLayout(F::SFD_LAYOUT);
    EXPECT_EQ(file.Decode(short_image.size(), short_image.data(), false), 4);
    std::string name = "x";
    EXPECT_EQ(file.GetMotorName(name), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(file.GetPeakCurrent().Value(), 1000u);  // raw 0 reads as 1.0
}

TEST(CMotorDataFileTest, IdealFileFollowsTheSimulatedBrake)
{
    std::uint32_t bits = 0;
    CIdealMotorDataFile file(bits);
    EXPECT_EQ(file.GetBrakeCharacteristics().Value(), 0);
    bits = 0x40;
    EXPECT_EQ(file.GetBrakeCharacteristics().Value(), 240);
    std::string id;
    EXPECT_EQ(file.GetMotorIdText(id), 0);
    EXPECT_EQ(id, "000000063ideal");
    EXPECT_EQ(file.GetMotorType().GetStatus(), 343);
}

}  // namespace
