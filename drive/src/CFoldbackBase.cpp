#include "CFoldbackBase.h"

#include "FlashDataStorage.h"

void CFoldbackBase::UpdateScaling()
{
    if (m_i_peak == m_i_continuous) {
        m_intercept = 100000.0f;
        m_slope = 0.0f;
        return;
    }
    // 64-bit difference: peak and continuous are unchecked counts.
    const auto span = static_cast<float>(static_cast<std::int64_t>(m_i_peak) - m_i_continuous);
    const float ratio = static_cast<float>(m_i_continuous) / span;
    m_intercept = static_cast<float>((ratio + 1.0f) * 100.0f * 1000.0f);
    m_slope = static_cast<float>(-100000.0f / span);
}

void CFoldbackBase::UpdateLoadPercent()
{
    const float load = static_cast<float>(m_i_fold) * m_slope + m_intercept;
    m_load_percent = static_cast<std::int32_t>(load);
}

bool CFoldbackBase::ReadStoredState(std::uint8_t slot, std::int64_t maximum, std::int64_t& value) const
{
    if (m_storage == nullptr || !m_storage->IsValueValid(slot)) {
        return false;
    }
    const CExpected<std::uint64_t> stored = m_storage->ReadValue(slot);
    if (!stored.HasValue() || stored.Value() > static_cast<std::uint64_t>(maximum)) {
        return false;
    }
    value = static_cast<std::int64_t>(stored.Value());
    return true;
}
