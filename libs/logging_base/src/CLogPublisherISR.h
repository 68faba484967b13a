// The interrupt-context log publisher: code that must not block or format
// logs numbered messages, optionally with a value or a short frame dump, into
// the entry ring of its base.
#pragma once

#include <cstdint>

#include "CLogPublisherISRBase.h"

class CLogPublisherISR : public CLogPublisherISRBase
{
public:
    using CLogPublisherISRBase::CLogPublisherISRBase;

    // A plain table message.
    void Log(std::uint32_t line, std::uint8_t source, std::uint8_t level, std::uint32_t message_number);
    // A table message shown with " (0x<value>)".
    void LogValue(std::uint32_t line, std::uint8_t source, std::uint8_t level, std::uint32_t message_number,
                  std::uint64_t value);
    // A serial frame dump: "D->S: " (direction 0) or "S->D: ", then the first
    // byte, the second byte, the length (capped at 60) and that many data bytes
    // as "%02x ", cut to the entry's text size.
    void LogFrame(std::uint32_t line, std::uint8_t source, std::uint8_t level, std::uint8_t first,
                  std::uint8_t second, std::uint8_t length, const std::uint8_t* data, std::uint8_t direction);
    // An FSoE frame dump: "(FSoE) Master: " (side 0) or "(FSoE) Slave:  ",
    // then at most 54 data bytes as "%02x ".
    void LogFsoeFrame(std::uint32_t line, std::uint8_t source, std::uint8_t level, const std::uint8_t* data,
                      std::uint32_t length, std::uint8_t side);

    // The process-wide ISR publisher; null while no drive core exists.
    static CLogPublisherISR* GetGlobal();
    static void SetGlobal(CLogPublisherISR* publisher);
    // The process-wide ISR publisher when it takes entries (bit 0 of its
    // enabled mask set), whatever source the entry then names; null otherwise.
    static CLogPublisherISR* GetGlobalIfEnabled();
};
