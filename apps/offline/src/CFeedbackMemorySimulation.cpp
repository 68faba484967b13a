#include "CFeedbackMemorySimulation.h"

#include "AssertException.h"
#include "CFpga.h"

namespace offline {

namespace {
constexpr const char* SOURCE = "apps/offline/src/CFeedbackMemorySimulation";
constexpr EStatus STATUS_DATA_INVALID = 3;
constexpr EStatus STATUS_INVALID_INDEX = 60;

constexpr std::uint32_t COMMAND_ENDAT = 2;
constexpr std::uint32_t COMMAND_READ_MEMORY = 6;
constexpr std::uint32_t STATUS_OK = 0;
constexpr std::uint32_t STATUS_WRONG_TYPE = 8;
constexpr std::uint8_t MAX_MEMORY_VERSION = 4;

constexpr std::int16_t DEFAULT_TYPES[CFeedbackMemorySimulation::CHANNEL_COUNT] = {45, 45, 1, 1, 1};
constexpr std::uint8_t DEFAULT_MEMORY_VERSION = 4;

bool IsValidChannel(std::uint16_t channelId)
{
    return channelId >= 1 && channelId <= CFeedbackMemorySimulation::CHANNEL_COUNT;
}
}  // namespace

CFeedbackMemorySimulation::CFeedbackMemorySimulation()
{
    for (std::size_t i = 0; i < CHANNEL_COUNT; ++i) {
        m_channels[i].type.store(DEFAULT_TYPES[i], std::memory_order_relaxed);
        m_channels[i].memoryVersion.store(DEFAULT_MEMORY_VERSION, std::memory_order_relaxed);
        m_channels[i].argument = 0;
    }
}

bool CFeedbackMemorySimulation::Attach(CFpgaGeneralPurposeFake* fpga)
{
    VRX_ASSERT_AT(fpga != nullptr, SOURCE, 25);
    m_fpga = fpga;
    return fpga->Attach(*this, &CFeedbackMemorySimulation::OnFpgaWrite);
}

bool CFeedbackMemorySimulation::IsSimulatedType(std::int16_t type)
{
    switch (type) {
        case 0: case 1: case 10: case 11: case 12: case 13: case 14: case 20: case 21:
        case 30: case 31: case 34: case 36: case 40: case 41: case 45: case 46:
            return true;
        default:
            return false;
    }
}

CExpected<std::int16_t> CFeedbackMemorySimulation::GetIdentified(std::uint16_t channelId) const
{
    if (!IsValidChannel(channelId)) {
        return CExpected<std::int16_t>::Failure(STATUS_INVALID_INDEX);
    }
    return m_channels[channelId - 1].type.load(std::memory_order_relaxed);
}

CExpected<std::uint8_t> CFeedbackMemorySimulation::GetMemoryVersion(std::uint16_t channelId) const
{
    if (!IsValidChannel(channelId)) {
        return CExpected<std::uint8_t>::Failure(STATUS_INVALID_INDEX);
    }
    return m_channels[channelId - 1].memoryVersion.load(std::memory_order_relaxed);
}

EStatus CFeedbackMemorySimulation::SetIdentified(std::uint16_t channelId, std::int16_t type)
{
    if (!IsValidChannel(channelId)) {
        return STATUS_INVALID_INDEX;
    }
    if (!IsSimulatedType(type)) {
        return STATUS_DATA_INVALID;
    }
    m_channels[channelId - 1].type.store(type, std::memory_order_relaxed);
    return STATUS_SUCCESS;
}

EStatus CFeedbackMemorySimulation::SetMemoryVersion(std::uint16_t channelId, std::uint8_t version)
{
    if (!IsValidChannel(channelId)) {
        return STATUS_INVALID_INDEX;
    }
    if (version > MAX_MEMORY_VERSION) {
        return STATUS_DATA_INVALID;
    }
    m_channels[channelId - 1].memoryVersion.store(version, std::memory_order_relaxed);
    return STATUS_SUCCESS;
}

void CFeedbackMemorySimulation::OnFpgaWrite(CFpgaGeneralPurposeFake::WriteNotification notification)
{
    if (m_fpga == nullptr || notification.type != CFpgaGeneralPurposeFake::WRITE_U32) {
        return;
    }
    const auto moduleIndex = static_cast<std::uint16_t>((notification.address >> 18) & 7u);
    if (moduleIndex >= CHANNEL_COUNT) {
        // No encoder channel lives in modules 5 to 7.
        return;
    }
    const std::uint32_t base = GetFpgaModuleOffset(moduleIndex);
    Channel& channel = m_channels[moduleIndex];
    const auto value = static_cast<std::uint32_t>(notification.value);

    if (notification.address == base + ARGUMENT_REGISTER) {
        channel.argument = value;
    }
    if (notification.address == base + COMMAND_REGISTER) {
        const std::uint32_t command = value;
        const std::int16_t type = channel.type.load(std::memory_order_relaxed);
        if (command == COMMAND_READ_MEMORY) {
            const auto wanted = static_cast<std::uint16_t>(channel.argument & 0xFFFFu);
            if (wanted != 0 && wanted != 1 && wanted != static_cast<std::uint16_t>(type)) {
                // The drive asks for the memory of another encoder type.
                m_fpga->SimWrite32(base + STATUS_REGISTER, STATUS_WRONG_TYPE);
                return;
            }
            m_fpga->SimWrite32(base + STATUS_REGISTER, STATUS_OK);
        }
        switch (type) {
            case 0: case 1: case 10: case 11: case 12: case 13: case 14:
            case 20: case 21: case 34: case 36: case 40:
                break;
            case 30:
            case 31:
                if (command == COMMAND_ENDAT) {
                    HandleEnDatCommand2(base, channel.argument, type,
                                        channel.memoryVersion.load(std::memory_order_relaxed));
                } else if (command == COMMAND_READ_MEMORY) {
                    WriteMemoryAnswer(base, type, channel.memoryVersion.load(std::memory_order_relaxed));
                }
                break;
            case 41:
            case 45:
            case 46:
                if (command == COMMAND_READ_MEMORY) {
                    WriteMemoryAnswer(base, type, channel.memoryVersion.load(std::memory_order_relaxed));
                }
                break;
            default:
                VRX_FAIL_AT(SOURCE, 144);
        }
    }
    m_fpga->SimWrite32(base + STATUS_REGISTER, STATUS_OK);
}

void CFeedbackMemorySimulation::HandleEnDatCommand2(std::uint32_t base, std::uint32_t argument, std::int16_t type,
                                                    std::uint8_t version)
{
    switch (argument) {
        case 0xA30504:
            m_fpga->SimWrite32(base + MEMORY_WINDOW, 1024);
            break;
        case 0xA30101:
            m_fpga->SimWrite32(base + MEMORY_WINDOW, 512);
            break;
        case 0xA9FF40:
            WriteMemoryAnswer(base, type, version);
            break;
        case 0xA10F04:
            WriteParameterAnswer(base, 1);
            break;
        case 0xA30F00:
            WriteParameterAnswer(base, 2);
            break;
        case 0xA50F00:
            WriteParameterAnswer(base, 3);
            break;
        default:
            m_fpga->SimWrite32(base + MEMORY_WINDOW, 0);
            break;
    }
}

void CFeedbackMemorySimulation::ClearWindow(std::uint32_t base)
{
    for (std::uint32_t offset = 0; offset < MEMORY_WINDOW_SIZE; offset += 4) {
        m_fpga->SimWrite32(base + MEMORY_WINDOW + offset, 0);
    }
}

void CFeedbackMemorySimulation::WriteMemoryAnswer(std::uint32_t base, std::int16_t type, std::uint8_t version)
{
    ClearWindow(base);
    const std::uint32_t m = version;
    switch (type) {
        case 30:
        case 31:
        case 46:
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x80, (255u - m) * 256u + m);
            break;
        case 41:
        case 45:
            m_fpga->SimWrite32(base + MEMORY_WINDOW, m * 256u + (255u - m));
            break;
        default:
            break;
    }
}

void CFeedbackMemorySimulation::WriteParameterAnswer(std::uint32_t base, int answer)
{
    ClearWindow(base);
    switch (answer) {
        case 1:
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x14, 0xC000);
            break;
        case 2:
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x09, 0x00080000);
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x0A, 8);
            break;
        default:
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x1E, 0xC008);
            break;
    }
}

}  // namespace offline
