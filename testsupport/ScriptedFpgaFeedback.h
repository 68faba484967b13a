// A scripted stand-in for the FPGA feedback module of one channel. It keeps
// the register and data windows in memory and answers each command written
// to the command register from a script: how many busy tests pass before the
// busy bit clears, the status bits it leaves, and the response bytes it puts
// into the data window. Every (command, data) pair is recorded in order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CFpgaFeedback.h"

class ScriptedFpgaFeedback
{
public:
    static constexpr std::uint32_t REG_STATUS = 24;
    static constexpr std::uint32_t REG_COMMAND = 36;
    static constexpr std::uint32_t REG_DATA = 40;

    struct Response
    {
        std::uint32_t busy_tests = 0;       // tests that still see the busy bit
        std::uint32_t status = 0;           // status register after the command
        std::vector<std::uint8_t> data{};   // bytes placed at data-window offset 0
    };
    using Command = std::pair<std::uint32_t, std::uint32_t>;

    ScriptedFpgaFeedback();
    ~ScriptedFpgaFeedback();
    ScriptedFpgaFeedback(const ScriptedFpgaFeedback&) = delete;
    ScriptedFpgaFeedback& operator=(const ScriptedFpgaFeedback&) = delete;

    CFpgaFeedback& Feedback() { return *m_feedback; }

    // Queues the answer to the next command of that number; a command with
    // no queued answer completes at once with status 0.
    void Script(std::uint32_t command, Response response) { m_script[command].push_back(std::move(response)); }
    // While set, every busy test sees the busy bit.
    void SetStuckBusy(bool stuck) { m_stuck_busy = stuck; }
    // Reads of this register answer the status instead of the value.
    void FailRegisterRead(std::uint32_t offset, EStatus status) { m_failing_reads[offset] = status; }

    void SetRegister(std::uint32_t offset, std::uint32_t value) { m_registers[offset] = value; }
    std::uint32_t GetRegister(std::uint32_t offset) const;
    // Bytes in address order at the offset of the data window.
    void SetData(std::uint32_t offset, const std::vector<std::uint8_t>& bytes);

    // EnDat memory by (area, word). Once a word is set, command 2 with data
    // area << 16 | last << 8 | first answers the words first to last,
    // little-endian, at data-window offset 0, and command 3 stores the words
    // the data window holds; a scripted answer to the command comes first.
    void SetEndatWord(std::uint8_t area, std::uint8_t word, std::uint16_t value);
    std::uint16_t GetEndatWord(std::uint8_t area, std::uint8_t word) const;
    // A read or write of a range that covers the word ends with these status
    // bits; 0 lets the word answer again.
    void FailEndatWord(std::uint8_t area, std::uint8_t word, std::uint32_t status_bits);

    const std::vector<Command>& Commands() const { return m_commands; }
    std::uint32_t BusyTests() const { return m_busy_tests; }

    // Encoders behind command 1 (serial transactions) and command 2 (file
    // reads), used when no answer is queued for that command.
    // HIPERFACE: the answer to a request (command 1 with the number of request
    // bytes, taken from data-window offset 0); an unknown request fails with
    // status 0x04.
    void SetHiperfaceReply(const std::vector<std::uint8_t>& request, Response reply)
    {
        m_hiperface_replies[request] = std::move(reply);
    }
    // HIPERFACE DSL short registers (command 1 with the register in bits 8 to
    // 14 and bit 15 for a write, which clears it); unset registers read 0.
    void SetDslRegister(std::uint8_t reg, std::uint8_t value, std::uint32_t status = 0)
    {
        m_dsl_registers[reg] = Response{0, status, {value}};
    }
    std::uint8_t GetDslRegister(std::uint8_t reg) const;
    // HIPERFACE DSL long messages (command 1 with 0x2000000): the answer to
    // (offset, header) as found in the request's third word; unknown
    // resources answer zeros.
    void SetDslResource(std::uint16_t offset, std::uint16_t header, Response reply)
    {
        m_dsl_resources[{offset, header}] = std::move(reply);
    }
    // A file opened by the long message with header 0x303D and read by the
    // next command 2; an unknown file reads zeros.
    void SetDslFile(const std::string& name, Response reply) { m_dsl_files[name] = std::move(reply); }
    struct LongMessage
    {
        std::uint32_t word0 = 0;
        std::uint32_t word1 = 0;
        std::uint32_t word2 = 0;  // offset << 16 | header
        bool operator==(const LongMessage&) const = default;
    };
    const std::vector<LongMessage>& LongMessages() const { return m_long_messages; }

private:
    class Window;
    friend class Window;

    EStatus ReadRegister(std::uint32_t offset, std::uint32_t& value);
    void WriteRegister(std::uint32_t offset, std::uint32_t value);
    bool TestBusy();
    // The answer of the EnDat memory to command 2 or 3.
    Response AnswerEndat(std::uint32_t command, std::uint32_t data);
    // Fills the answer of an encoder model; false when none answers.
    bool AnswerEncoder(std::uint32_t command, std::uint32_t data, Response& response);
    bool AnswerDsl(std::uint32_t data, Response& response);

    std::map<std::uint32_t, std::uint32_t> m_registers;
    std::vector<std::uint8_t> m_data;
    std::map<std::uint32_t, std::deque<Response>> m_script;
    std::map<std::uint32_t, EStatus> m_failing_reads;
    std::vector<Command> m_commands;
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint16_t> m_endat_words;
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint32_t> m_endat_failures;
    bool m_endat_memory = false;
    std::uint32_t m_busy_left = 0;
    std::uint32_t m_busy_tests = 0;
    bool m_stuck_busy = false;
    std::map<std::vector<std::uint8_t>, Response> m_hiperface_replies;
    std::map<std::uint8_t, Response> m_dsl_registers;
    std::map<std::pair<std::uint16_t, std::uint16_t>, Response> m_dsl_resources;
    std::map<std::string, Response> m_dsl_files;
    std::vector<LongMessage> m_long_messages;
    std::string m_open_file;
    bool m_file_open = false;
    std::unique_ptr<Window> m_register_window;
    std::unique_ptr<Window> m_data_window;
    std::unique_ptr<CFpgaFeedback> m_feedback;
};
