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

private:
    class Window;
    friend class Window;

    EStatus ReadRegister(std::uint32_t offset, std::uint32_t& value);
    void WriteRegister(std::uint32_t offset, std::uint32_t value);
    bool TestBusy();
    // The answer of the EnDat memory to command 2 or 3.
    Response AnswerEndat(std::uint32_t command, std::uint32_t data);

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
    std::unique_ptr<Window> m_register_window;
    std::unique_ptr<Window> m_data_window;
    std::unique_ptr<CFpgaFeedback> m_feedback;
};
