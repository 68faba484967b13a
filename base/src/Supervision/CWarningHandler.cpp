#include "CWarningHandler.h"

#include "CCharBuf.h"
#include "CFaultHandler.h"
#include "CId.h"

namespace {

// Ascending by number, except that 9007 follows 9011 and that the feedback
// block stands once for each feedback channel (sources 10 to 14).
constexpr std::array<CWarningHandler::STableEntry, CWarningHandler::TABLE_SIZE> WARNING_TABLE = {{
    {1000, 0, 6, {}, 1U << 17, "Fan stalled"},
    {1500, 0, 7, {}, 1U << 1, "Drive in fallback"},
    {1501, 0, 7, {}, 1U << 2, "Test control board FPGA loaded"},
    {1502, 0, 7, {}, 1U << 3, "Test power board FPGA loaded"},
    {1503, 0, 7, {}, 1U << 4, "Test firmware loaded"},
    {2001, 0, 2, {}, 1U << 0, "Drive foldback imminent. Reduce load"},
    {2002, 0, 2, {}, 1U << 1, "Motor foldback imminent. Reduce load"},
    {2003, 0, 2, {}, 1U << 6, "Motor I2t load. Reduce load"},
    {2006, 0, 6, {}, 1U << 8, "Bus over voltage"},
    {2007, 0, 6, {}, 1U << 9, "Bus under voltage"},
    {2010, 0, 6, {}, 1U << 11, "Regen energy critical"},
    {2011, 0, 6, {}, 1U << 12, "No power on I/O 24V rail"},
    {2012, 0, 6, {}, 1U << 13, "Initial DC bus above regen threshold"},
    {2014, 0, 6, {}, 1U << 14, "AC input phase loss"},
    {2019, 0, 6, {}, 1U << 15, "AC input power loss"},
    {2500, 0, 6, {}, 1U << 0, "Control over temperature"},
    {2501, 0, 8, {}, 1U << 6, "Power board over temperature"},
    {2502, 0, 6, {}, 1U << 4, "Control under temperature"},
    {2503, 0, 8, {}, 1U << 7, "Power board under temperature"},
    {2504, 0, 6, {}, 1U << 1, "Regen over temperature"},
    {2505, 0, 6, {}, 1U << 2, "Regen under temperature"},
    {3001, 0, 1, {}, 1U << 0, "TCP/IP throttled"},
    {3007, 0, 1, {}, 1U << 1, "Action table error. See ACTION.ERRORS for more information"},
    {3101, 0, 16, {}, 1U << 1, "A Tessaform model has a configuration problem. See TF.WARNINGS for more info"},
    {3102, 0, 16, {}, 1U << 2, "Active Tessaform models do not contain torque blocks for all axes"},
    {3103, 0, 16, {}, 1U << 3, "Active Tessaform models contain more than one motor torque block for an axis"},
    {4000, 0, 10, {}, 1U << 0, "Feedback parity"},
    {4001, 0, 10, {}, 1U << 1, "Feedback overrun"},
    {4002, 0, 10, {}, 1U << 2, "Feedback framing"},
    {4003, 0, 10, {}, 1U << 3, "Feedback CRC"},
    {4004, 0, 10, {}, 1U << 4, "Feedback communication timeout"},
    {4005, 0, 10, {}, 1U << 5, "Feedback initialization sequence"},
    {4006, 0, 10, {}, 1U << 6, "Feedback temperature"},
    {4007, 0, 10, {}, 1U << 7, "Feedback battery"},
    {4008, 0, 10, {}, 1U << 8, "Feedback sensor"},
    {4009, 0, 10, {}, 1U << 9, "Feedback device-unique warning 0"},
    {4010, 0, 10, {}, 1U << 10, "Feedback device-unique warning 1"},
    {4011, 0, 10, {}, 1U << 16, "Gearing feedback source fault"},
    {4012, 0, 10, {}, 1U << 17, "Test SFA FPGA loaded"},
    {4031, 0, 10, {}, 1U << 18, "Feedback hall sequence invalid"},
    {4000, 0, 11, {}, 1U << 0, "Feedback parity"},
    {4001, 0, 11, {}, 1U << 1, "Feedback overrun"},
    {4002, 0, 11, {}, 1U << 2, "Feedback framing"},
    {4003, 0, 11, {}, 1U << 3, "Feedback CRC"},
    {4004, 0, 11, {}, 1U << 4, "Feedback communication timeout"},
    {4005, 0, 11, {}, 1U << 5, "Feedback initialization sequence"},
    {4006, 0, 11, {}, 1U << 6, "Feedback temperature"},
    {4007, 0, 11, {}, 1U << 7, "Feedback battery"},
    {4008, 0, 11, {}, 1U << 8, "Feedback sensor"},
    {4009, 0, 11, {}, 1U << 9, "Feedback device-unique warning 0"},
    {4010, 0, 11, {}, 1U << 10, "Feedback device-unique warning 1"},
    {4011, 0, 11, {}, 1U << 16, "Gearing feedback source fault"},
    {4012, 0, 11, {}, 1U << 17, "Test SFA FPGA loaded"},
    {4031, 0, 11, {}, 1U << 18, "Feedback hall sequence invalid"},
    {4000, 0, 12, {}, 1U << 0, "Feedback parity"},
    {4001, 0, 12, {}, 1U << 1, "Feedback overrun"},
    {4002, 0, 12, {}, 1U << 2, "Feedback framing"},
    {4003, 0, 12, {}, 1U << 3, "Feedback CRC"},
    {4004, 0, 12, {}, 1U << 4, "Feedback communication timeout"},
    {4005, 0, 12, {}, 1U << 5, "Feedback initialization sequence"},
    {4006, 0, 12, {}, 1U << 6, "Feedback temperature"},
    {4007, 0, 12, {}, 1U << 7, "Feedback battery"},
    {4008, 0, 12, {}, 1U << 8, "Feedback sensor"},
    {4009, 0, 12, {}, 1U << 9, "Feedback device-unique warning 0"},
    {4010, 0, 12, {}, 1U << 10, "Feedback device-unique warning 1"},
    {4011, 0, 12, {}, 1U << 16, "Gearing feedback source fault"},
    {4012, 0, 12, {}, 1U << 17, "Test SFA FPGA loaded"},
    {4031, 0, 12, {}, 1U << 18, "Feedback hall sequence invalid"},
    {4000, 0, 13, {}, 1U << 0, "Feedback parity"},
    {4001, 0, 13, {}, 1U << 1, "Feedback overrun"},
    {4002, 0, 13, {}, 1U << 2, "Feedback framing"},
    {4003, 0, 13, {}, 1U << 3, "Feedback CRC"},
    {4004, 0, 13, {}, 1U << 4, "Feedback communication timeout"},
    {4005, 0, 13, {}, 1U << 5, "Feedback initialization sequence"},
    {4006, 0, 13, {}, 1U << 6, "Feedback temperature"},
    {4007, 0, 13, {}, 1U << 7, "Feedback battery"},
    {4008, 0, 13, {}, 1U << 8, "Feedback sensor"},
    {4009, 0, 13, {}, 1U << 9, "Feedback device-unique warning 0"},
    {4010, 0, 13, {}, 1U << 10, "Feedback device-unique warning 1"},
    {4011, 0, 13, {}, 1U << 16, "Gearing feedback source fault"},
    {4012, 0, 13, {}, 1U << 17, "Test SFA FPGA loaded"},
    {4031, 0, 13, {}, 1U << 18, "Feedback hall sequence invalid"},
    {4000, 0, 14, {}, 1U << 0, "Feedback parity"},
    {4001, 0, 14, {}, 1U << 1, "Feedback overrun"},
    {4002, 0, 14, {}, 1U << 2, "Feedback framing"},
    {4003, 0, 14, {}, 1U << 3, "Feedback CRC"},
    {4004, 0, 14, {}, 1U << 4, "Feedback communication timeout"},
    {4005, 0, 14, {}, 1U << 5, "Feedback initialization sequence"},
    {4006, 0, 14, {}, 1U << 6, "Feedback temperature"},
    {4007, 0, 14, {}, 1U << 7, "Feedback battery"},
    {4008, 0, 14, {}, 1U << 8, "Feedback sensor"},
    {4009, 0, 14, {}, 1U << 9, "Feedback device-unique warning 0"},
    {4010, 0, 14, {}, 1U << 10, "Feedback device-unique warning 1"},
    {4011, 0, 14, {}, 1U << 16, "Gearing feedback source fault"},
    {4012, 0, 14, {}, 1U << 17, "Test SFA FPGA loaded"},
    {4031, 0, 14, {}, 1U << 18, "Feedback hall sequence invalid"},
    {5000, 0, 5, {}, 1U << 0, "Motor temperature high"},
    {5007, 0, 5, {}, 1U << 2, "Brake override active, but no brake configured"},
    {5008, 0, 5, {}, 1U << 1, "Brake override active"},
    {5103, 0, 8, {}, 1U << 9, "Sensorless control in velocity mode only"},
    {5500, 0, 2, {}, 1U << 4, "Wake and Shake configured or active"},
    {5515, 0, 2, {}, 1U << 5, "Wake and Shake is not supported for gantry configurations"},
    {5516, 0, 2, {}, 1U << 10, "Wake and Shake is not supported when IL.OFFSET is non-zero"},
    {6000, 0, 4, {}, 1U << 2, "Last motion command exceeds velocity limit"},
    {6001, 0, 2, {}, 1U << 3, "Exceeding following error magnitude warning level"},
    {6002, 0, 8, {}, 1U << 0, "Homing is needed"},
    {6003, 0, 8, {}, 1U << 2, "OPMODE incompatible with CMDSOURCE"},
    {6004, 0, 2, {}, 1U << 8, "Zero velocity when using induction sensorless feedback type in torque mode"},
    {6005, 0, 2, {}, 1U << 9, "Velocity has been limited. This product supports open loop operation up to 599Hz electrical frequency"},
    {6006, 0, 3, {}, 1U << 0, "Positive limit switch triggered"},
    {6007, 0, 3, {}, 1U << 1, "Negative limit switch triggered"},
    {6008, 0, 2, {}, 1U << 7, "Using derivative of position when using sensorless feedback type in position mode"},
    {6009, 0, 4, {}, 1U << 3, "Following motion failed. Check motion parameters"},
    {6010, 0, 4, {}, 1U << 4, "Target position crossed due to stop command"},
    {6011, 0, 4, {}, 1U << 5, "Homing index pulse not found"},
    {6012, 0, 4, {}, 1U << 6, "Home switch not found"},
    {6014, 0, 4, {}, 1U << 8, "Motion task activation failed"},
    {6015, 0, 4, {}, 1U << 9, "Homing failed"},
    {6017, 0, 4, {}, 1U << 13, "Motion task target position is out of modulo range"},
    {6018, 0, 4, {}, 1U << 14, "Motion task target position is out of software limits"},
    {6019, 0, 4, {}, 1U << 15, "Invalid bit combination in the motion task control word"},
    {6022, 0, 4, {}, 1U << 18, "Motion task activation is currently pending"},
    {6023, 0, 4, {}, 1U << 21, "Homing maximum distance exceeded"},
    {6025, 0, 8, {}, 1U << 3, "Homing and feedback mismatch"},
    {6026, 0, 8, {}, 1U << 4, "Current homing mode requires HOME.IPEAK to be set by user"},
    {6027, 0, 2, {}, 1U << 2, "Current command saturated"},
    {6028, 0, 8, {}, 1U << 5, "Gear feedback source is invalid"},
    {6029, 0, 8, {}, 1U << 8, "Gantry position error is above threshold"},
    {6030, 0, 4, {}, 1U << 22, "Target position was overshot due to invalid motion task activation"},
    {7000, 0, 9, {}, 1U << 1, "Fieldbus error passive"},
    {7001, 0, 9, {}, 1U << 0, "PLL unlocked"},
    {7010, 0, 9, {}, 1U << 2, "Telegram selected by keywords larger than telegram of PLC"},
    {7012, 0, 9, {}, 1U << 4, "IRT configured without isochronous mode"},
    {7014, 0, 9, {}, 1U << 5, "EtherNet/IP dynamic map size exceeds assembly size"},
    {7015, 0, 2, {}, 1U << 11, "Fieldbus velocity command too low"},
    {7016, 0, 2, {}, 1U << 12, "Fieldbus velocity command too high"},
    {7017, 0, 9, {}, 1U << 6, "EtherNet/IP controller connection size invalid"},
    {7018, 0, 9, {}, 1U << 7, "Fieldbus cyclic position command not received in time"},
    {9000, 0, 8, {}, 1U << 1, "Safe torque off"},
    {9008, 0, 15, {}, 1U << 0, "Brake test time overflow"},
    {9009, 0, 15, {}, 1U << 1, "SMM over temperature"},
    {9010, 0, 15, {}, 1U << 2, "SMM state not operational"},
    {9011, 0, 15, {}, 1U << 4, "SMM I/O failure detected"},
    {9007, 0, 15, {}, 1U << 3, "Safe brake parameters inconsistent"},
    {9012, 0, 15, {}, 1U << 5, "SBT cannot start. Pre-conditions are not met"},
    {9013, 0, 15, {}, 1U << 6, "Safety rotary switch value differs from validated Safe ID"},
    {9014, 0, 15, {}, 1U << 7, "Developer SMM firmware version detected"},
    {9015, 0, 15, {}, 1U << 8, "Non-certified SMM-drive firmware version pair detected"},
}};

}  // namespace

const std::array<CWarningHandler::STableEntry, CWarningHandler::TABLE_SIZE>& CWarningHandler::GetTable()
{
    return WARNING_TABLE;
}

bool CWarningHandler::HasWarnings() const
{
    for (const SWord& word : m_words) {
        if (word.bits != 0) {
            return true;
        }
    }
    return false;
}

std::uint16_t CWarningHandler::NumberOf(const STableEntry& entry)
{
    return static_cast<std::uint16_t>(CFaultHandler::GetNumberBase(entry.source) + entry.number);
}

const CWarningHandler::STableEntry* CWarningHandler::FindFirst(std::uint8_t source, std::uint32_t bit)
{
    for (const STableEntry& entry : WARNING_TABLE) {
        if (entry.source == source && (entry.mask & bit) != 0) {
            return &entry;
        }
    }
    return nullptr;
}

void CWarningHandler::PrintEntry(CCharBuf& out, const STableEntry& entry)
{
    out << static_cast<std::uint32_t>(NumberOf(entry)) << ": Warning: " << entry.text << ".";
}

EStatus CWarningHandler::PrintWarnings(CCharBuf& out, bool with_prefix) const
{
    for (const SWord& word : m_words) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1U << bit;
            if ((word.bits & mask) == 0) {
                continue;
            }
            if (with_prefix) {
                out << static_cast<std::uint32_t>(CId(m_axis_id).ToUint8()) << "-";
            }
            if (const STableEntry* entry = FindFirst(word.source, mask)) {
                PrintEntry(out, *entry);
            }
            out << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CWarningHandler::PrintWarningList(CCharBuf& out) const
{
    for (const STableEntry& listed : WARNING_TABLE) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1U << bit;
            if ((listed.mask & mask) == 0) {
                continue;
            }
            if (const STableEntry* entry = FindFirst(listed.source, mask)) {
                PrintEntry(out, *entry);
                out << "\r\n";
            }
        }
    }
    return STATUS_SUCCESS;
}

std::uint16_t CWarningHandler::GetActiveWarnings(std::array<std::uint16_t, ACTIVE_LIST_SIZE>& out) const
{
    std::uint16_t count = 0;
    for (const SWord& word : m_words) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1U << bit;
            if ((word.bits & mask) == 0) {
                continue;
            }
            for (const STableEntry& entry : WARNING_TABLE) {
                if (entry.source == word.source && entry.mask == mask) {
                    if (count == ACTIVE_LIST_SIZE) {
                        return ACTIVE_LIST_SIZE + 1;
                    }
                    out[count++] = NumberOf(entry);
                    break;
                }
            }
        }
    }
    for (std::size_t i = count; i < ACTIVE_LIST_SIZE; ++i) {
        out[i] = 0;
    }
    return count;
}
