// Plays the safety module on one channel of the serial link: a std::thread
// runs link cycles against a data handler (cycle step, the drive's payload,
// the module's answer) until the player goes. The answer function sees each
// payload the drive sends and returns the module's payload (empty: none).
// Helpers build the module side of the cyclic channel.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Safety/CDataHandler.h"

namespace SafetyTest {

using Bytes = std::vector<std::uint8_t>;

class SafetyModulePlayer
{
public:
    using Answer = std::function<Bytes(const Bytes& sent)>;

    SafetyModulePlayer(Safety::CDataHandler& handler, Answer answer)
        : m_handler(handler), m_answer(std::move(answer)), m_thread([this] { Run(); })
    {
    }
    ~SafetyModulePlayer()
    {
        m_stop.store(true);
        m_thread.join();
    }
    SafetyModulePlayer(const SafetyModulePlayer&) = delete;
    SafetyModulePlayer& operator=(const SafetyModulePlayer&) = delete;

    // Every payload the drive sent so far.
    std::vector<Bytes> Sent()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_sent;
    }

private:
    void Run()
    {
        std::uint8_t buffer[255] = {};
        while (!m_stop.load()) {
            m_handler.OnCycle();
            std::uint8_t length = 0;
            if (m_handler.BuildTransmitFrame(buffer, 255, length) == Safety::CDataHandler::FRAME_READY &&
                length != 0) {
                const Bytes sent(buffer, buffer + length);
                {
                    std::lock_guard<std::mutex> guard(m_mutex);
                    m_sent.push_back(sent);
                }
                const Bytes reply = m_answer(sent);
                if (!reply.empty()) {
                    (void)m_handler.ReceiveFrame(reply.data(), static_cast<std::uint8_t>(reply.size()));
                }
            }
            // The link's cycle period.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    Safety::CDataHandler& m_handler;
    Answer m_answer;
    std::mutex m_mutex;
    std::vector<Bytes> m_sent;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The drive's request block of a cyclic payload (empty when it has none).
inline Bytes CyclicRequest(const Bytes& payload)
{
    const std::size_t at = 1U + payload.at(0);
    const std::size_t length = payload.at(at);
    return Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at + 1),
                 payload.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
}

// The first request block among the cyclic payloads the drive sent (empty
// when none carried one).
inline Bytes FirstCyclicRequest(const std::vector<Bytes>& sent)
{
    for (const Bytes& payload : sent) {
        const Bytes request = CyclicRequest(payload);
        if (!request.empty()) {
            return request;
        }
    }
    return {};
}

// The module side of the cyclic channel: each drive request is answered once
// with the block `answer` gives for it; every other frame carries no blocks.
inline SafetyModulePlayer::Answer CyclicModule(std::function<Bytes(const Bytes& request)> answer)
{
    auto answered = std::make_shared<bool>(false);
    return [answered, answer](const Bytes& sent) {
        const Bytes request = CyclicRequest(sent);
        if (request.empty()) {
            *answered = false;
        }
        if (request.empty() || *answered) {
            return Bytes{0, 0, 0};
        }
        *answered = true;
        const Bytes block = answer(request);
        Bytes reply{0, 0, static_cast<std::uint8_t>(block.size())};
        reply.insert(reply.end(), block.begin(), block.end());
        return reply;
    };
}

}  // namespace SafetyTest
