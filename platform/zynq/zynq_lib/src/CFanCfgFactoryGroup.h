// The number of fans of the power board, from its factory description: one
// byte per fan, of which only the count is used.
#pragma once

#include <cstdint>
#include <vector>

#include "CEdsParamsBase.h"

class CFanCfgFactoryGroup : public CEdsParamsBase
{
public:
    // "Fan" (U8, 1 byte) sets the number of fans; names beginning with
    // "FanPwmFrequency" are taken without effect; any other name answers 2.
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;

    std::size_t GetFanCount() const { return m_fans.size(); }

private:
    std::vector<std::uint8_t> m_fans;
};
