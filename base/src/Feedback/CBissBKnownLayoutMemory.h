// The one BiSS-B memory layout the drive knows: a maker's identification
// ("HE" at the end of bank 0), BCD-coded serial number, date, article code,
// position bits and sine cycles per revolution in bank 0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Feedback/CEncoderMemory.h"

class CBissBKnownLayoutMemory : public CEncoderMemory
{
public:
    // Bank 0 ranges the layout reads.
    static constexpr std::uint8_t DATA_FIRST = 0x34;
    static constexpr std::uint8_t DATA_LAST = 0x45;
    static constexpr std::uint8_t ID_FIRST = 0x78;
    static constexpr std::uint8_t ID_LAST = 0x7F;

    void AddReadRequests(std::vector<SEncoderMemoryReadRequest>& requests) override;
    void Parse() override;
    bool Matches() const override;
    void Print(CCharBuf& out) const override;
    std::uint8_t GetSingleTurnBits() const override { return m_singleturn_bits; }
    std::uint8_t GetMultiTurnBits() const override { return m_multiturn_bits; }
    std::uint64_t GetCyclesPerRevolution() const override { return m_cycles_per_revolution; }

    const char* GetSerialNumber() const { return m_serial_number.data(); }
    const char* GetDate() const { return m_date.data(); }
    const char* GetArticleCode() const { return m_article_code.data(); }

private:
    static constexpr std::size_t TEXT_SIZE = 16;

    // The byte at a bank-0 address of either range (0 outside them).
    std::uint8_t At(std::uint8_t address) const;
    // The byte at a bank-0 address read as two BCD digits.
    int Bcd(std::uint8_t address) const;

    std::array<std::uint8_t, DATA_LAST - DATA_FIRST + 1> m_data{};
    std::array<std::uint8_t, ID_LAST - ID_FIRST + 1> m_id{};
    std::array<char, TEXT_SIZE> m_serial_number{};
    std::array<char, TEXT_SIZE> m_date{};
    std::array<char, TEXT_SIZE> m_article_code{};
    std::uint8_t m_multiturn_bits = 0;
    std::uint8_t m_singleturn_bits = 0;
    std::uint16_t m_cycles_per_revolution = 0;
};
