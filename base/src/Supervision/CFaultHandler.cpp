#include "CFaultHandler.h"

#include <chrono>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CFlashFaultWriter.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CmdStatus.h"
#include "CReadOnlyCommand.h"
#include "Log.h"

namespace {

constexpr const char* FAULT_HANDLER_SOURCE_PATH = "base/src/Supervision/CFaultHandler";
constexpr std::uint32_t D = CFaultHandler::REACTION_DISABLE;
constexpr std::uint32_t FaultHandlerB = CFaultHandler::REACTION_DYNAMIC_BRAKE;
constexpr std::uint32_t FaultHandlerS = CFaultHandler::REACTION_CONTROLLED_STOP;
constexpr std::uint32_t N = CFaultHandler::REACTION_NONE;

constexpr std::uint32_t Bit(unsigned bit) { return 1U << bit; }

using E = CFaultHandler::STableEntry;

// Source 1: system and firmware.
constexpr E SOURCE_1[] = {
    {Bit(1), 1100, 0, "NV memory data.", D},
    {Bit(2), 1101, 0, "Flash directory error.", D},
    {Bit(4), 3000, 0, "Issued command timed out.", FaultHandlerS},
    {Bit(5), 3001, 0, "Failed to default parameters.", D},
    {Bit(6), 3002, 0, "Internal firmware error.", D},
    {Bit(7), 3005, 0, "Thread watchdog.", FaultHandlerS},
    {Bit(8), 3008, 0, "16 kHz loop timing above threshold.", D},
};

// Source 2: current loop, control and wake-and-shake.
constexpr E SOURCE_2[] = {
    {Bit(0), 6000, 0, "Over speed.", FaultHandlerB},
    {Bit(1), 5514, 0, "Wake and Shake - Limit switch hit.", D},
    {Bit(2), 2018, 0, "Broken wire connection to motor.", D},
    {Bit(3), 2001, 0, "Drive foldback.", FaultHandlerS},
    {Bit(4), 2017, 0, "Motor foldback.", FaultHandlerS},
    {Bit(5), 2002, 0, "Output over current.", D},
    {Bit(6), 2003, 0, "Current sensor short circuit.", D},
    {Bit(7), 5515, 0, "Wake and Shake not supported for gantry configurations.", D},
    {Bit(8), 6001, 0, "Following error magnitude fault.", FaultHandlerS},
    {Bit(9), 5516, 0, "Wake and Shake is not supported when IL.OFFSET is non-zero.", D},
    {Bit(10), 6009, 0, "Sensorless control fault.", FaultHandlerB},
    {Bit(12), 2004, 0, "Iu current offset fault.", D},
    {Bit(13), 2005, 0, "Iv current offset fault.", D},
    {Bit(14), 5500, 0, "Wake and Shake: Insufficient movement.", D},
    {Bit(15), 5501, 0, "Wake and Shake: Excess movement.", D},
    {Bit(16), 5502, 0, "Wake and Shake: Fine-coarse delta too large.", D},
    {Bit(17), 5503, 0, "Wake and Shake: Over speed.", D},
    {Bit(18), 5504, 0, "Wake and Shake: Loop angle delta too large.", D},
    {Bit(19), 7015, 0, "Fieldbus velocity command too low.", FaultHandlerS},
    {Bit(20), 7016, 0, "Fieldbus velocity command too high.", FaultHandlerS},
    {Bit(21), 5505, 0, "Wake and Shake: Commutation not initialized.", D},
    {Bit(22), 5506, 0, "Wake and Shake: Motor U phase missing.", D},
    {Bit(23), 5507, 0, "Wake and Shake: Motor V phase missing.", D},
    {Bit(24), 5508, 0, "Wake and Shake: Motor W phase missing.", D},
    {Bit(26), 5509, 0, "Wake and Shake: Validating positive movement failed.", D},
    {Bit(27), 5510, 0, "Wake and Shake: Validating negative movement failed.", D},
    {Bit(28), 5511, 0, "Wake and Shake: Validating comm. angle timed out.", D},
    {Bit(29), 5512, 0, "Wake and Shake: Validating comm. angle moved too far - Bad comm. angle.", D},
    {Bit(30), 5513, 0, "Wake and Shake: Validating comm. angle required more than MOTOR.ICONT.", D},
    {Bit(31), 6002, 0,
     "Invalid commutation detected - Motor accelerating in the wrong direction. Motor phase may be incorrect.", FaultHandlerB},
};

// Source 4: autotune and motion.
constexpr E SOURCE_4[] = {
    {Bit(4), 6003, 0, "Instability during autotune.", FaultHandlerB},
    {Bit(5), 6004, 0, "Target position was overshot due to invalid motion task activation.", D},
};

// Source 5: motor temperature and brakes.
constexpr E SOURCE_5[] = {
    {Bit(0), 5000, 0, "Motor overheated.", FaultHandlerS},
    {Bit(2), 5001, 0, "Brake 1 current out of range.", FaultHandlerB},
    {Bit(3), 5002, 0, "Brake 2 current out of range.", FaultHandlerB},
    {Bit(4), 5003, 0, "Brake applied when it should be released.", FaultHandlerB},
    {Bit(5), 5004, 0, "Brake released when it should be applied.", FaultHandlerS},
    {Bit(6), 5006, 0, "Temperature sensor detected open circuit.", FaultHandlerS},
    {Bit(8), 5011, 0, "Brake 1 under current.", FaultHandlerB},
    {Bit(9), 5012, 0, "Brake 2 under current.", FaultHandlerB},
    {Bit(10), 5013, 0, "Brake 1 over current.", FaultHandlerB},
    {Bit(11), 5014, 0, "Brake 2 over current.", FaultHandlerB},
};

// Source 6: bus voltage, regeneration, supply and board temperature.
constexpr E SOURCE_6[] = {
    {Bit(0), 2000, 0, "Vbus read is out of thresholds.", FaultHandlerS},
    {Bit(1), 1005, 0, "Unrecognized FPGA fault.", D},
    {Bit(2), 2006, 0, "Bus over voltage.", FaultHandlerS},
    {Bit(3), 2007, 0, "Bus under voltage.", FaultHandlerS},
    {Bit(4), 2008, 0, "Bus capacitor overloaded.", FaultHandlerS},
    {Bit(5), 2009, 0, "Regen near capacity - Might not prevent over voltage.", FaultHandlerS},
    {Bit(6), 2010, 0, "Regen over power.", FaultHandlerS},
    {Bit(7), 2011, 0, "Voltage exceeds motors rating.", FaultHandlerS},
    {Bit(8), 2013, 0, "Regen short circuit.", D},
    {Bit(9), 2014, 0, "AC input phase loss.", FaultHandlerS},
    {Bit(10), 2015, 0, "Bus over voltage FPGA.", FaultHandlerS},
    {Bit(11), 2016, 0, "Gate supply under voltage.", D},
    {Bit(12), 2500, 0, "Control over temperature.", FaultHandlerS},
    {Bit(13), 2502, 0, "Control under temperature.", FaultHandlerS},
    {Bit(14), 2019, 0, "AC input power loss.", FaultHandlerS},
    {Bit(15), 2504, 0, "Regen over temperature.", FaultHandlerS},
    {Bit(16), 2505, 0, "Regen under temperature.", FaultHandlerS},
    {Bit(17), 2020, 0, "Initial DC bus above regen threshold.", D},
};

// Source 7: boards, FPGA and identity.
constexpr E SOURCE_7[] = {
    {Bit(1), 1000, 0, "Firmware and FPGA versions are not compatible.", D},
    {Bit(2), 1001, 0, "Power board type mismatch detected.", D},
    {Bit(3), 1002, 0, "Power board communication fault.", D},
    {Bit(4), 1003, 0, "Power board FPGA not configured.", D},
    {Bit(5), 1006, 0, "FPGA cyclic read fault.", D},
    {Bit(6), 1011, 0, "Drive in fallback after crash.", D},
    {Bit(7), 1102, 0, "Identity read failed.", D},
    {Bit(8), 1103, 0, "Invalid MAC Address.", D},
    {Bit(9), 1104, 0, "Power board factory settings file read failed.", D},
    {Bit(10), 1105, 0, "Power board updateable settings file read failed.", D},
    {Bit(11), 1106, 0, "Failure reading control board FPGA EDS file.", D},
    {Bit(12), 1107, 0, "Power board resident FPGA not valid.", D},
    {Bit(13), 1108, 0, "Power board operational FPGA not valid.", D},
    {Bit(14), 1109, 0, "Failure reading power board FPGA EDS.", D},
};

// Source 8: drive-level conditions.
constexpr E SOURCE_8[] = {
    {Bit(1), 1004, 0, "Failed to initialize the system.", D},
    {Bit(2), 1007, 0, "A factory Tessaform model failed to load.", D},
    {Bit(3), 1008, 0, "A user Tessaform model failed to load. See TF.FAULTS for more info.", D},
    {Bit(4), 1009, 0, "Internal firmware error.", D},
    {Bit(5), 1010, 0, "Controlled stop failed.", D},
    {Bit(6), 2012, 0, "Power stage fault.", D},
    {Bit(7), 2501, 0, "Power board over temperature", FaultHandlerS},
    {Bit(8), 2503, 0, "Power board under temperature", FaultHandlerS},
    {Bit(9), 3004, 0, "Operation in position mode with halls-only feedback not allowed.", D},
    {Bit(10), 3006, 0, "Action table fault.", FaultHandlerS},
    {Bit(11), 3098, 0, "Test fault 1.", FaultHandlerS},
    {Bit(12), 3099, 0, "Test fault 2.", FaultHandlerS},
    {Bit(13), 6005, 0, "Emergency timeout occurred.", D},
    {Bit(14), 6006, 0, "Current home mode requires HOME.IPEAK to be set.", D},
    {Bit(15), 6028, 0, "Gearing feedback source is invalid.", FaultHandlerS},
    {Bit(16), 6007, 0, "Gantry master faulted", N},
    {Bit(17), 6008, 0, "Gantry slave faulted", N},
    {Bit(18), 6029, 0, "Gantry position error fault.", D},
    {Bit(19), 5005, 0, "Motor parameters setup incomplete.", D},
    {Bit(20), 5100, 0, "IL.FBSOURCE has unidentified feedback selected.", D},
    {Bit(21), 5101, 0, "VL.FBSOURCE has unidentified feedback selected.", D},
    {Bit(22), 5102, 0, "PL.FBSOURCE has unidentified feedback selected.", D},
    {Bit(23), 9000, 0, "Safe torque off.", D},
    {Bit(24), 5103, 0, "Sensorless control only available in velocity mode.", D},
    {Bit(25), 3500, 0, "EEO faulted.", FaultHandlerS},
};

// Source 9: fieldbus.
constexpr E SOURCE_9[] = {
    {Bit(0), 7003, 0, "PLL failed to acquire lock.", FaultHandlerS},
    {Bit(1), 7004, 0, "PLL lost lock.", FaultHandlerS},
    {Bit(2), 7005, 0, "Fieldbus cyclic setpoints missing.", FaultHandlerS},
    {Bit(3), 7006, 0, "Fieldbus initialization failed.", FaultHandlerS},
    {Bit(4), 7000, 0, "Fieldbus communication lost.", FaultHandlerS},
    {Bit(5), 7001, 0, "Fieldbus sync frames lost.", FaultHandlerS},
    {Bit(6), 7002, 0, "Fieldbus heartbeat lost.", FaultHandlerS},
    {Bit(7), 7007, 0, "Sign of life error counter exceeded threshold.", FaultHandlerS},
    {Bit(8), 7100, 0, "Modbus watchdog timer expired.", FaultHandlerS},
    {Bit(9), 7101, 0, "Modbus keepalive detected connection loss.", FaultHandlerS},
    {Bit(10), 7008, 0, "Telegram configuration invalid.", FaultHandlerS},
    {Bit(11), 7009, 0, "Fieldbus shutdown.", FaultHandlerS},
    {Bit(12), 7011, 0, "EtherCAT synchronisation error.", FaultHandlerS},
    {Bit(14), 7013, 0, "Fieldbus cyclic setpoint buffer overrun.", FaultHandlerS},
    {Bit(16), 7019, 0, "Fieldbus position setpoints took too long to be updated.", FaultHandlerS},
};

// Sources 10 to 14: the feedback channels FB1 to FB5 (numbers before the
// channel's base).
constexpr E SOURCE_FEEDBACK[] = {
    {Bit(0), 4000, 0, "Feedback: Parity fault.", FaultHandlerB},
    {Bit(1), 4001, 0, "Feedback: Overrun fault.", FaultHandlerB},
    {Bit(2), 4002, 0, "Feedback: Framing fault.", FaultHandlerB},
    {Bit(3), 4003, 0, "Feedback: CRC fault.", FaultHandlerB},
    {Bit(4), 4004, 0, "Feedback: Communication timeout fault.", FaultHandlerB},
    {Bit(5), 4005, 0, "Feedback: Initialization sequence fault.", FaultHandlerB},
    {Bit(6), 4006, 0, "Feedback: Temperature fault.", FaultHandlerB},
    {Bit(7), 4007, 0, "Feedback: Battery fault.", FaultHandlerB},
    {Bit(8), 4008, 0, "Feedback: Sensor fault.", FaultHandlerB},
    {Bit(9), 4009, 0, "Feedback: Device unique fault 0.", FaultHandlerB},
    {Bit(10), 4010, 0, "Feedback: Device unique fault 1.", FaultHandlerB},
    {Bit(11), 4011, 0, "Feedback: Analog signal fault.", FaultHandlerB},
    {Bit(12), 4012, 0, "Feedback: Broken wire fault.", FaultHandlerB},
    {Bit(13), 4013, 0, "Feedback: Power supply fault.", FaultHandlerB},
    {Bit(14), 4014, 0, "Feedback: Illegal hall state (111, 000).", FaultHandlerB},
    {Bit(15), 4020, 0, "Feedback: Safety fault.", FaultHandlerB},
    {Bit(16), 4021, 0, "Feedback: Watchdog fault.", FaultHandlerB},
    {Bit(17), 4015, 0, "Failed to set feedback type.", FaultHandlerB},
    {Bit(18), 4016, 0, "Failed to read motor parameters from feedback device.", FaultHandlerB},
    {Bit(19), 4017, 0, "SFA communication fault.", FaultHandlerB},
    {Bit(20), 4018, 0, "SFA over current.", FaultHandlerB},
    {Bit(21), 4019, 0, "SFA under voltage.", FaultHandlerB},
    {Bit(22), 4022, 0, "Unrecognized feedback fault.", FaultHandlerB},
    {Bit(23), 4023, 0, "SFA resident FPGA not valid.", D},
    {Bit(24), 4024, 0, "SFA operational FPGA not valid.", D},
    {Bit(25), 4025, 0, "SFA FPGA file read failed.", D},
    {Bit(26), 4026, 0, "SFA factory file read failed.", D},
    {Bit(27), 4027, 0, "Firmware and SFA versions are not compatible.", D},
    {Bit(28), 4028, 0, "Failed to restore multiturn bits.", D},
    {Bit(29), 4029, 0, "Store multiturn requires an absolute feedback.", D},
    {Bit(30), 4030, 0, "SFA model does not support feedback type.", D},
};

// Source 15: safety module.
constexpr E SOURCE_15[] = {
    {Bit(0), 9002, 0, "SMM communication failed.", D},
    {Bit(1), 9003, 0, "Incorrect safety card detected.", D},
    {Bit(2), 9004, 0, "Safe torque off pulse and standard lines don't match.", FaultHandlerS},
    {Bit(3), 9005, 0, "Simultaneity fault: Safe torque off lines don't match each other.", FaultHandlerS},
    {Bit(4), 9006, 0, "SMM in failed state.", FaultHandlerS},
    {Bit(5), 9007, 0, "Safe brake parameters inconsistent.", D},
};

// Source 16: block models.
constexpr E SOURCE_16[] = {
    {Bit(0), 3100, 0, "Tessaform model contains a block with invalid configuration. See TF.FAULTS for more info.", D},
    {Bit(1), 3101, 0, "A Tessaform model was made with an unsupported library. See TF.FAULTS for more info.", D},
    {Bit(2), 3102, 0, "Tessaform models are missing motor torque block.", D},
};

template <std::size_t Count>
constexpr CFaultHandler::STableSource Entries(const E (&entries)[Count])
{
    return {entries, Count};
}

const CFaultHandler::STableSource FAULT_TABLE[CFaultHandler::SOURCE_COUNT] = {
    {nullptr, 0},
    Entries(SOURCE_1),
    Entries(SOURCE_2),
    {nullptr, 0},
    Entries(SOURCE_4),
    Entries(SOURCE_5),
    Entries(SOURCE_6),
    Entries(SOURCE_7),
    Entries(SOURCE_8),
    Entries(SOURCE_9),
    Entries(SOURCE_FEEDBACK),
    Entries(SOURCE_FEEDBACK),
    Entries(SOURCE_FEEDBACK),
    Entries(SOURCE_FEEDBACK),
    Entries(SOURCE_FEEDBACK),
    Entries(SOURCE_15),
    Entries(SOURCE_16),
};

// Indexed by the source number itself.
constexpr std::uint16_t NUMBER_BASE[CFaultHandler::SOURCE_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                    100, 200, 300, 400, 500, 0, 0};

// Bits whose report keeps the latched faults for the hold-off.
constexpr std::uint32_t HardFaultBits(std::uint8_t source)
{
    switch (source) {
    case 2: return 0x20 | 0x40;
    case 5: return 0x10;
    case 6: return 0x100 | 0x400;
    case 8: return 0x40;
    default: return 0;
    }
}

const char* ReactionText(std::uint32_t reaction)
{
    switch (reaction) {
    case CFaultHandler::REACTION_DISABLE: return "Disable";
    case CFaultHandler::REACTION_CONTROLLED_STOP: return "Controlled Stop";
    case CFaultHandler::REACTION_DYNAMIC_BRAKE: return "Dynamic Brake";
    default: return "None";
    }
}

std::map<FaultNumber, const char*>& Descriptions()
{
    static std::map<FaultNumber, const char*> descriptions;
    return descriptions;
}

void PrintAxisPrefix(CCharBuf& out, std::uint16_t axis_id)
{
    out << static_cast<std::uint32_t>(CId(axis_id).ToUint8()) << "-";
}

}  // namespace

CFaultHandler::CFaultHandler(std::uint16_t axis_id, CHwInterface& hw)
    : m_axis_id(axis_id),
      m_hw(hw),
      m_overrides{{{4, Bit(5), 6004, REACTION_DISABLE},
                   {2, Bit(19), 7015, REACTION_CONTROLLED_STOP},
                   {2, Bit(20), 7016, REACTION_CONTROLLED_STOP}}}
{
    m_slot_of_source.fill(NO_SLOT);
    if (m_axis_id == 1) {
        FillFaultTextTable();
    }
}

CFaultHandler::~CFaultHandler()
{
    if (m_axis_id == 1) {
        Descriptions().clear();
    }
}

const CFaultHandler::STableSource& CFaultHandler::GetTable(std::uint8_t source)
{
    VRX_ASSERT_AT(source < SOURCE_COUNT, FAULT_HANDLER_SOURCE_PATH, __LINE__);
    return FAULT_TABLE[source];
}

std::uint16_t CFaultHandler::GetNumberBase(std::uint8_t source)
{
    VRX_ASSERT_AT(source < SOURCE_COUNT, FAULT_HANDLER_SOURCE_PATH, __LINE__);
    return NUMBER_BASE[source];
}

const std::map<FaultNumber, const char*>& CFaultHandler::GetFaultDescriptions() { return Descriptions(); }

void CFaultHandler::FillFaultTextTable()
{
    std::map<FaultNumber, const char*>& descriptions = Descriptions();
    for (std::uint8_t source = 0; source < SOURCE_COUNT; ++source) {
        for (const STableEntry& entry : FAULT_TABLE[source]) {
            descriptions[static_cast<FaultNumber>(NUMBER_BASE[source] + entry.number)] = entry.text;
        }
    }
}

std::uint32_t CFaultHandler::ReadTick() const { return CHwInterface::m_1msTimer; }

std::uint8_t CFaultHandler::SetFaultBits(std::uint8_t source, std::uint32_t word)
{
    if (source >= SOURCE_COUNT) {
        return 0;
    }
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    // The slot of a source that has one; otherwise the next free one.
    const bool new_slot = m_slot_of_source[source] == NO_SLOT;
    const std::uint32_t slot = new_slot ? m_slot_count : m_slot_of_source[source];
    if (slot >= SOURCE_COUNT) {
        return 0;
    }
    m_current[slot] = {source, word};
    m_latched[slot].source = source;
    std::uint32_t fresh = word & ~m_latched[slot].bits;
    if (fresh == 0) {
        return 0;
    }
    if ((word & HardFaultBits(source)) != 0) {
        m_hold_off = 1;
        m_hold_off_ticks = HOLD_OFF_TICKS;
        m_hold_off_start = ReadTick();
    }
    std::uint8_t result = 0;
    const std::uint16_t base = NUMBER_BASE[source];
    for (const SOverride& override_record : m_overrides) {
        if (override_record.source == source && (override_record.mask & fresh) != 0) {
            result = static_cast<std::uint8_t>(result | override_record.reaction);
            fresh &= ~override_record.mask;
            RecordFault(static_cast<FaultNumber>(base + override_record.number));
        }
    }
    for (const STableEntry& entry : FAULT_TABLE[source]) {
        if ((entry.mask & fresh) != 0) {
            result = static_cast<std::uint8_t>(result | entry.reaction);
            if (m_writer != nullptr) {
                RecordFault(static_cast<FaultNumber>(base + entry.number));
            }
        }
    }
    m_latched[slot].bits |= word;
    if (new_slot && m_slot_count < SOURCE_COUNT) {
        m_slot_of_source[source] = static_cast<std::uint8_t>(m_slot_count);
        ++m_slot_count;
    }
    return result;
}

void CFaultHandler::RecordFault(FaultNumber number)
{
    if (m_writer == nullptr) {
        return;
    }
    if (CFlashFaultWriter::IsHistoryLoaded() && !m_writer->IsSuspended()) {
        const std::uint8_t axis = CId(m_axis_id).ToUint8();
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        const std::uint64_t time = static_cast<std::uint64_t>(now) + m_writer->GetStartOffset();
        if (!m_writer->Post(time, number, axis)) {
            VRX_LOG(FAULT_HANDLER_SOURCE_PATH, Log::Thread, Log::Error, POST_FAILED, static_cast<int>(number));
        }
    }
    m_notifier.Notify(number, CId(m_axis_id));
}

bool CFaultHandler::IsFaulted()
{
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    for (const SEntry& entry : m_latched) {
        if (entry.bits != 0) {
            return true;
        }
    }
    return false;
}

void CFaultHandler::GetLatchedFaults(SEntry* out, std::size_t count)
{
    std::size_t copied = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex.Native());
        while (copied < count && copied < SOURCE_COUNT &&
               (m_latched[copied].source != 0 || m_latched[copied].bits != 0)) {
            out[copied] = m_latched[copied];
            ++copied;
        }
    }
    for (; copied < count; ++copied) {
        out[copied] = {};
    }
}

CFaultHandler::Slots CFaultHandler::CopyLatchedFaults()
{
    Slots slots{};
    GetLatchedFaults(slots.data(), slots.size());
    return slots;
}

CExpected<FaultNumber> CFaultHandler::GetFaultNumber(CId index)
{
    if (index.Get() > MAX_FAULT_INDEX) {
        return CExpected<FaultNumber>::Failure(CmdStatus::AboveMaximum);
    }
    std::array<FaultNumber, MAX_FAULT_INDEX> numbers{};
    std::size_t found = 0;
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    for (const SEntry& slot : m_latched) {
        if (slot.bits == 0 || slot.source >= SOURCE_COUNT) {
            continue;
        }
        for (const STableEntry& entry : FAULT_TABLE[slot.source]) {
            if ((entry.mask & slot.bits) != 0 && found < numbers.size()) {
                numbers[found++] = static_cast<FaultNumber>(NUMBER_BASE[slot.source] + entry.number);
            }
        }
    }
    return numbers[index.Get() - 1U];
}

EStatus CFaultHandler::PrintFaults(CCharBuf& out, bool with_prefix)
{
    const Slots latched = CopyLatchedFaults();
    for (const SEntry& slot : latched) {
        if (slot.bits == 0 || slot.source >= SOURCE_COUNT) {
            continue;
        }
        for (const STableEntry& entry : FAULT_TABLE[slot.source]) {
            if ((entry.mask & slot.bits) == 0) {
                continue;
            }
            if (with_prefix) {
                PrintAxisPrefix(out, m_axis_id);
            }
            out << static_cast<std::uint32_t>(NUMBER_BASE[slot.source] + entry.number) << ": "
                << (entry.text != nullptr ? entry.text : "") << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CFaultHandler::PrintFaultMessage(CCharBuf& out, CId index)
{
    const CExpected<FaultNumber> number = GetFaultNumber(index);
    if (!number.HasValue()) {
        return number.GetStatus();
    }
    if (number.Value() == 0) {
        return STATUS_SUCCESS;
    }
    const std::map<FaultNumber, const char*>& descriptions = Descriptions();
    const auto found = descriptions.find(number.Value());
    out << static_cast<std::uint32_t>(number.Value()) << ": "
        << (found != descriptions.end() ? found->second : NO_DESCRIPTION) << "\r\n";
    return STATUS_SUCCESS;
}

EStatus CFaultHandler::PrintFaultList(CCharBuf& out)
{
    for (std::uint8_t source = 0; source < SOURCE_COUNT; ++source) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            for (const STableEntry& entry : FAULT_TABLE[source]) {
                if ((entry.mask & Bit(bit)) != 0) {
                    out << static_cast<std::uint32_t>(NUMBER_BASE[source] + entry.number) << ": " << entry.text
                        << "\r\n";
                }
            }
        }
    }
    return STATUS_SUCCESS;
}

EStatus CFaultHandler::PrintFaultActions(CCharBuf& out)
{
    for (std::uint8_t source = 0; source < SOURCE_COUNT; ++source) {
        for (const STableEntry& entry : FAULT_TABLE[source]) {
            out << static_cast<std::uint32_t>(NUMBER_BASE[source] + entry.number) << ": "
                << ReactionText(entry.reaction) << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CFaultHandler::SetFaultReaction(std::uint8_t source, std::uint32_t mask, std::uint32_t reaction)
{
    for (SOverride& override_record : m_overrides) {
        if (override_record.source == source && override_record.mask == mask) {
            override_record.reaction = static_cast<std::uint8_t>(reaction);
            return STATUS_SUCCESS;
        }
    }
    return CmdStatus::DataNotFound;
}

bool CFaultHandler::HoldOffRunning()
{
    if (m_hold_off != 0 && ReadTick() - m_hold_off_start >= m_hold_off_ticks) {
        m_hold_off = 0;
    }
    return m_hold_off != 0;
}

void CFaultHandler::ClearInactiveFaults()
{
    // The hold-off is written by SetFaultBits under the mutex as well.
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    if (HoldOffRunning()) {
        return;
    }
    m_latched = m_current;
}

void CFaultHandler::AnnounceLatchedFaults()
{
    const Slots latched = CopyLatchedFaults();
    for (const SEntry& slot : latched) {
        if (slot.bits == 0 || slot.source >= SOURCE_COUNT) {
            continue;
        }
        for (const STableEntry& entry : FAULT_TABLE[slot.source]) {
            if ((entry.mask & slot.bits) != 0) {
                m_notifier.Notify(static_cast<FaultNumber>(NUMBER_BASE[slot.source] + entry.number), CId(m_axis_id));
            }
        }
    }
}

void CFaultHandler::ClearSource(std::uint8_t source)
{
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    if (HoldOffRunning()) {
        return;
    }
    if (source < SOURCE_COUNT && m_slot_of_source[source] != NO_SLOT) {
        m_current[m_slot_of_source[source]].bits = 0;
        m_latched[m_slot_of_source[source]].bits = 0;
    }
}

std::uint32_t CFaultHandler::GetLatchedWord(std::uint8_t source)
{
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    if (source < SOURCE_COUNT && m_slot_of_source[source] != NO_SLOT) {
        return m_latched[m_slot_of_source[source]].bits;
    }
    return 0;
}

void CFaultHandler::LatchReportedWord(std::uint8_t source)
{
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    if (source < SOURCE_COUNT && m_slot_of_source[source] != NO_SLOT) {
        m_latched[m_slot_of_source[source]].bits = m_current[m_slot_of_source[source]].bits;
    }
}

void CFaultHandler::ClearTables()
{
    const std::lock_guard<std::mutex> lock(m_mutex.Native());
    m_current = {};
    m_latched = {};
    m_slot_count = 0;
    m_slot_of_source.fill(NO_SLOT);
}

void CFaultHandler::RegisterCommands(CCommandList& list)
{
    static const char* const VALUE_NAMES[MAX_FAULT_INDEX] = {
        "AXIS#.FAULT1", "AXIS#.FAULT2", "AXIS#.FAULT3", "AXIS#.FAULT4", "AXIS#.FAULT5",
        "AXIS#.FAULT6", "AXIS#.FAULT7", "AXIS#.FAULT8", "AXIS#.FAULT9", "AXIS#.FAULT10"};
    static const char* const MESSAGE_NAMES[MAX_FAULT_INDEX] = {
        "AXIS#.FAULTMSG1", "AXIS#.FAULTMSG2", "AXIS#.FAULTMSG3", "AXIS#.FAULTMSG4", "AXIS#.FAULTMSG5",
        "AXIS#.FAULTMSG6", "AXIS#.FAULTMSG7", "AXIS#.FAULTMSG8", "AXIS#.FAULTMSG9", "AXIS#.FAULTMSG10"};
    using Getter = CGetCmdDataReturnExpectedWithArg<CFaultHandler, FaultNumber, std::uint16_t>;
    for (std::uint16_t n = 1; n <= MAX_FAULT_INDEX; ++n) {
        list.RegisterCommand(new CReadOnlyCommand<FaultNumber>(
            static_cast<std::uint16_t>(ID_FAULT_FIRST + n - 1), VALUE_NAMES[n - 1], m_axis_id, 0, 0, 0,
            FieldbusDataType::Integer,
            std::make_shared<Getter>(
                this, [](CFaultHandler* handler, std::uint16_t index) { return handler->GetFaultNumber(CId(index)); },
                n)));
        list.RegisterCommand(new CInfoCommand<CFaultHandler>(
            static_cast<std::uint16_t>(ID_FAULT_MESSAGE_FIRST + n - 1), MESSAGE_NAMES[n - 1], m_axis_id, this,
            [n](CFaultHandler* handler, CCharBuf& out) { return handler->PrintFaultMessage(out, CId(n)); },
            ATT_NOLIST, 0));
    }
}
