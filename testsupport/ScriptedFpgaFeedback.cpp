#include "ScriptedFpgaFeedback.h"

#include <cstring>

#include "RefusingFpgaModule.h"

// One of the two windows. Only the accesses the feedback module offers are
// served; the others answer 1 so a test notices an unexpected path.
class ScriptedFpgaFeedback::Window : public RefusingFpgaModule
{
public:
    Window(ScriptedFpgaFeedback& owner, bool registers) : m_owner(owner), m_registers(registers) {}

    EStatus Read32(std::uint32_t offset, std::uint32_t& value) override
    {
        if (m_registers) {
            return m_owner.ReadRegister(offset, value);
        }
        value = 0;
        if (offset + 4U > m_owner.m_data.size()) {
            return CmdStatus::UnknownFault;
        }
        std::memcpy(&value, m_owner.m_data.data() + offset, 4);
        return 0;
    }
    EStatus Write32(std::uint32_t offset, std::uint32_t value) override
    {
        if (m_registers) {
            m_owner.WriteRegister(offset, value);
            return 0;
        }
        if (offset + 4U > m_owner.m_data.size()) {
            return CmdStatus::UnknownFault;
        }
        std::memcpy(m_owner.m_data.data() + offset, &value, 4);
        return 0;
    }
    EStatus Write16(std::uint32_t offset, std::uint16_t value) override
    {
        if (!m_registers) {
            return CmdStatus::UnknownFault;
        }
        m_owner.WriteRegister(offset, (m_owner.GetRegister(offset) & 0xFFFF0000U) | value);
        return 0;
    }
    EStatus TestBits32(std::uint32_t offset, std::uint32_t mask, bool& all_set) override
    {
        if (m_registers && offset == REG_STATUS && mask == 1U) {
            all_set = m_owner.TestBusy();
            return 0;
        }
        std::uint32_t value = 0;
        const EStatus status = Read32(offset, value);
        all_set = (value & mask) == mask;
        return status;
    }

private:
    ScriptedFpgaFeedback& m_owner;
    bool m_registers;
};

ScriptedFpgaFeedback::ScriptedFpgaFeedback()
    : m_data(CFpgaFeedback::DATA_WINDOW_SIZE, 0), m_register_window(std::make_unique<Window>(*this, true)),
      m_data_window(std::make_unique<Window>(*this, false)),
      m_feedback(std::make_unique<CFpgaFeedback>(1, *m_register_window, *m_data_window))
{
}

ScriptedFpgaFeedback::~ScriptedFpgaFeedback() = default;

std::uint32_t ScriptedFpgaFeedback::GetRegister(std::uint32_t offset) const
{
    const auto it = m_registers.find(offset);
    return it == m_registers.end() ? 0U : it->second;
}

void ScriptedFpgaFeedback::SetData(std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t i = 0; i < bytes.size() && offset + i < m_data.size(); ++i) {
        m_data[offset + i] = bytes[i];
    }
}

EStatus ScriptedFpgaFeedback::ReadRegister(std::uint32_t offset, std::uint32_t& value)
{
    const auto failing = m_failing_reads.find(offset);
    if (failing != m_failing_reads.end()) {
        value = 0;
        return failing->second;
    }
    value = GetRegister(offset);
    return 0;
}

void ScriptedFpgaFeedback::WriteRegister(std::uint32_t offset, std::uint32_t value)
{
    m_registers[offset] = value;
    if (offset != REG_COMMAND) {
        return;
    }
    m_commands.emplace_back(value, GetRegister(REG_DATA));
    Response response;
    auto& queue = m_script[value];
    if (!queue.empty()) {
        response = std::move(queue.front());
        queue.pop_front();
    } else if (m_endat_memory && (value == 2 || value == 3)) {
        response = AnswerEndat(value, GetRegister(REG_DATA));
    } else {
        (void)AnswerEncoder(value, GetRegister(REG_DATA), response);
    }
    m_busy_left = response.busy_tests;
    m_registers[REG_STATUS] = response.status & ~1U;
    SetData(0, response.data);
}

bool ScriptedFpgaFeedback::TestBusy()
{
    ++m_busy_tests;
    if (m_stuck_busy) {
        return true;
    }
    if (m_busy_left != 0) {
        --m_busy_left;
        return true;
    }
    return false;
}

void ScriptedFpgaFeedback::SetEndatWord(std::uint8_t area, std::uint8_t word, std::uint16_t value)
{
    m_endat_words[{area, word}] = value;
    m_endat_memory = true;
}

std::uint16_t ScriptedFpgaFeedback::GetEndatWord(std::uint8_t area, std::uint8_t word) const
{
    const auto it = m_endat_words.find({area, word});
    return it == m_endat_words.end() ? 0U : it->second;
}

void ScriptedFpgaFeedback::FailEndatWord(std::uint8_t area, std::uint8_t word, std::uint32_t status_bits)
{
    if (status_bits == 0) {
        m_endat_failures.erase({area, word});
    } else {
        m_endat_failures[{area, word}] = status_bits;
    }
    m_endat_memory = true;
}

ScriptedFpgaFeedback::Response ScriptedFpgaFeedback::AnswerEndat(std::uint32_t command, std::uint32_t data)
{
    const auto area = static_cast<std::uint8_t>(data >> 16);
    const auto last = static_cast<std::uint8_t>(data >> 8);
    const auto first = static_cast<std::uint8_t>(data);
    Response response;
    for (std::uint32_t word = first; word <= last; ++word) {
        const auto failing = m_endat_failures.find({area, static_cast<std::uint8_t>(word)});
        if (failing != m_endat_failures.end()) {
            response.status = failing->second;
            return response;
        }
    }
    for (std::uint32_t word = first; word <= last; ++word) {
        const std::uint32_t offset = (word - first) * 2U;
        if (command == 3) {
            if (offset + 1U < m_data.size()) {
                m_endat_words[{area, static_cast<std::uint8_t>(word)}] =
                    static_cast<std::uint16_t>(m_data[offset] | m_data[offset + 1U] << 8);
            }
        } else {
            const std::uint16_t value = GetEndatWord(area, static_cast<std::uint8_t>(word));
            response.data.push_back(static_cast<std::uint8_t>(value & 0xFFU));
            response.data.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    return response;
}

namespace {
constexpr std::uint32_t DSL_LONG_MESSAGE = 0x2000000;
constexpr std::uint32_t DSL_WRITE = 0x8000;
constexpr std::uint16_t DSL_OPEN_FILE = 0x303D;
constexpr std::size_t DSL_MAX_REPLY = 256;
}  // namespace

std::uint8_t ScriptedFpgaFeedback::GetDslRegister(std::uint8_t reg) const
{
    const auto it = m_dsl_registers.find(reg);
    return it == m_dsl_registers.end() || it->second.data.empty() ? 0 : it->second.data[0];
}

bool ScriptedFpgaFeedback::AnswerEncoder(std::uint32_t command, std::uint32_t data, Response& response)
{
    if (command == 2 && m_file_open) {
        m_file_open = false;
        const auto it = m_dsl_files.find(m_open_file);
        if (it != m_dsl_files.end()) {
            response = it->second;
        } else {
            response.data.assign(((data >> 16) & 0xFFFFU) * 8U, 0);
        }
        return true;
    }
    if (command != 1) {
        return false;
    }
    if (data != 0 && data < 0x100) {
        const std::vector<std::uint8_t> request(m_data.begin(), m_data.begin() + data);
        const auto it = m_hiperface_replies.find(request);
        if (it != m_hiperface_replies.end()) {
            response = it->second;
        } else {
            response.status = 0x04;
        }
        return true;
    }
    return AnswerDsl(data, response);
}

bool ScriptedFpgaFeedback::AnswerDsl(std::uint32_t data, Response& response)
{
    if (data == DSL_LONG_MESSAGE) {
        LongMessage message;
        std::memcpy(&message.word0, m_data.data(), 4);
        std::memcpy(&message.word1, m_data.data() + 4, 4);
        std::memcpy(&message.word2, m_data.data() + 8, 4);
        m_long_messages.push_back(message);
        const auto offset = static_cast<std::uint16_t>(message.word2 >> 16);
        const auto header = static_cast<std::uint16_t>(message.word2 & 0xFFFFU);
        if (header == DSL_OPEN_FILE) {
            char name[9] = {};
            std::memcpy(name, &message.word0, 4);
            std::memcpy(name + 4, &message.word1, 4);
            m_open_file = name;
            m_file_open = true;
        }
        const auto it = m_dsl_resources.find({offset, header});
        if (it != m_dsl_resources.end()) {
            response = it->second;
        } else {
            response.data.assign(DSL_MAX_REPLY, 0);
        }
        return true;
    }
    const auto reg = static_cast<std::uint8_t>((data >> 8) & 0x7FU);
    if ((data & DSL_WRITE) != 0) {
        m_dsl_registers[reg].data = {0};
        return true;
    }
    const auto it = m_dsl_registers.find(reg);
    if (it != m_dsl_registers.end()) {
        response = it->second;
    } else {
        response.data = {0};
    }
    return true;
}
