#include "Feedback/CBissBKnownLayoutMemory.h"

#include <cstdio>

#include "CCharBuf.h"

namespace {
constexpr std::uint8_t ADDRESS_SERIAL = 0x34;
constexpr std::uint8_t ADDRESS_DATE = 0x38;
constexpr std::uint8_t ADDRESS_ARTICLE = 0x3C;
constexpr std::uint8_t ADDRESS_MULTITURN = 0x40;
constexpr std::uint8_t ADDRESS_SINGLETURN = 0x41;
constexpr std::uint8_t ADDRESS_SINGLETURN_EXTRA = 0x42;
constexpr std::uint8_t ADDRESS_CYCLES_HIGH = 0x43;
constexpr std::uint8_t ADDRESS_CYCLES_LOW = 0x44;
constexpr std::uint8_t ADDRESS_VARIANT = 0x7B;
constexpr std::uint8_t ADDRESS_MAKER = 0x7E;
// The variant byte: single-turn bits in the low 5 bits, the multi-turn
// class above them.
constexpr std::uint8_t VARIANT_LIMIT = 160;
constexpr std::uint8_t MULTITURN_BITS_OF_CLASS[] = {0, 12, 16, 20, 24};
}  // namespace

void CBissBKnownLayoutMemory::AddReadRequests(std::vector<SEncoderMemoryReadRequest>& requests)
{
    requests.push_back({0, DATA_FIRST, DATA_LAST, m_data.data()});
    requests.push_back({0, ID_FIRST, ID_LAST, m_id.data()});
}

std::uint8_t CBissBKnownLayoutMemory::At(std::uint8_t address) const
{
    if (address >= DATA_FIRST && address <= DATA_LAST) {
        return m_data[address - DATA_FIRST];
    }
    if (address >= ID_FIRST && address <= ID_LAST) {
        return m_id[address - ID_FIRST];
    }
    return 0;
}

int CBissBKnownLayoutMemory::Bcd(std::uint8_t address) const
{
    const std::uint8_t value = At(address);
    return (value >> 4) * 10 + (value & 0xF);
}

void CBissBKnownLayoutMemory::Parse()
{
    const auto bcd = [this](std::uint8_t first, int index) { return Bcd(static_cast<std::uint8_t>(first + index)); };
    (void)std::snprintf(m_serial_number.data(), m_serial_number.size(), "%02d%02d%02d%02d", bcd(ADDRESS_SERIAL, 0),
                        bcd(ADDRESS_SERIAL, 1), bcd(ADDRESS_SERIAL, 2), bcd(ADDRESS_SERIAL, 3));
    (void)std::snprintf(m_date.data(), m_date.size(), "%02d/%02d/%02d%02d", bcd(ADDRESS_DATE, 0), bcd(ADDRESS_DATE, 1),
                        bcd(ADDRESS_DATE, 2), bcd(ADDRESS_DATE, 3));
    (void)std::snprintf(m_article_code.data(), m_article_code.size(), "%02d%02d%02d%02d", bcd(ADDRESS_ARTICLE, 0),
                        bcd(ADDRESS_ARTICLE, 1), bcd(ADDRESS_ARTICLE, 2), bcd(ADDRESS_ARTICLE, 3));
    m_multiturn_bits = static_cast<std::uint8_t>(Bcd(ADDRESS_MULTITURN));
    m_singleturn_bits = static_cast<std::uint8_t>(Bcd(ADDRESS_SINGLETURN) + Bcd(ADDRESS_SINGLETURN_EXTRA));
    m_cycles_per_revolution = static_cast<std::uint16_t>(Bcd(ADDRESS_CYCLES_HIGH) * 100 + Bcd(ADDRESS_CYCLES_LOW));
}

bool CBissBKnownLayoutMemory::Matches() const
{
    if (At(ADDRESS_MAKER) != 'H' || At(static_cast<std::uint8_t>(ADDRESS_MAKER + 1)) != 'E') {
        return false;
    }
    const std::uint8_t variant = At(ADDRESS_VARIANT);
    if (variant >= VARIANT_LIMIT) {
        return false;
    }
    return Bcd(ADDRESS_SINGLETURN) == (variant & 0x1F) && m_multiturn_bits == MULTITURN_BITS_OF_CLASS[variant >> 5];
}

void CBissBKnownLayoutMemory::Print(CCharBuf& out) const
{
    out << "Article code: " << m_article_code.data() << "\r\n";
    out << "Serial number: " << m_serial_number.data() << "\r\n";
    out << "Date: " << m_date.data() << "\r\n";
}
