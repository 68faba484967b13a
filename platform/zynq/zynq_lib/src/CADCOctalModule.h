// One eight-channel ADC block of the power board's FPGA, read through the
// remote module master: two registers of four byte-wide fields. A disabled
// block answers 220 on every channel.
#pragma once

#include <array>
#include <cstdint>

#include "CADCInterface.h"
#include "CMutex.h"

class CModuleMaster;

class CADCOctalModule : public CADCInterface
{
public:
    static constexpr std::uint32_t CHANNEL_COUNT = 8;
    static constexpr std::uint32_t DISABLED_VALUE = 220;

    // Field width 1 or 2 bytes; anything else is a broken invariant.
    CADCOctalModule(CModuleMaster& master, std::uint32_t base_offset, std::uint8_t field_width = 1);

    // The millivolt value; a channel above 7 is a broken invariant.
    EStatus GetChannel(std::uint32_t channel, std::uint32_t& value) override;
    std::uint16_t GetReferenceMillivolts() override { return 3300; }
    // The resolution of a channel in bits: millivolts = raw x reference >> bits.
    std::uint8_t GetResolutionBits() const { return m_millivolt_shift; }
    void UpdateAllChannels() override;
    std::uint32_t GetChannelCount() override { return CHANNEL_COUNT; }

    std::uint16_t GetRaw(std::uint32_t channel) const { return m_raw.at(channel); }
    // Replaces the channel's field in its register.
    EStatus SetChannelField(std::uint32_t channel, std::uint16_t value);
    bool IsDisabled() const { return m_disabled != 0; }
    void SetDisabled(bool disabled) { m_disabled = disabled ? 1 : 0; }

private:
    std::uint32_t RegisterAddress(std::uint32_t reg) const { return m_base + m_block + 4 * reg; }

    CModuleMaster& m_master;
    std::uint32_t m_base;
    std::uint32_t m_block = 0x2800;
    std::uint8_t m_disabled = 0;
    vrx::CMutex m_mutex{false};
    std::uint8_t m_field_width;
    std::uint8_t m_millivolt_shift = 8;
    std::uint16_t m_field_mask = 0x00FF;
    std::uint8_t m_register_count = 2;
    std::uint8_t m_fields_per_register = 4;
    std::array<std::uint16_t, CHANNEL_COUNT> m_millivolts{};
    std::array<std::uint16_t, CHANNEL_COUNT> m_raw{};
    EStatus m_last_status = STATUS_SUCCESS;
    std::uint8_t m_failure_logged = 0;
    std::uint32_t m_last_word = 0;
};
