// A value together with its status; reading the value of a failed result is a
// broken invariant.
#pragma once

#include "AssertException.h"
#include "EStatus.h"

template <typename T>
class CExpected
{
public:
    CExpected(T value) : m_value(value), m_status(STATUS_SUCCESS) {}  // NOLINT: implicit by design
    static CExpected Failure(EStatus status) { return CExpected(T{}, status); }
    CExpected(T value, EStatus status) : m_value(status == STATUS_SUCCESS ? value : T{}), m_status(status) {}

    bool HasValue() const { return m_status == STATUS_SUCCESS; }
    EStatus GetStatus() const { return m_status; }
    T Value() const
    {
        if (m_status != STATUS_SUCCESS) {
            throw AssertException("platform/zynq/zynq_lib/include/CExpected", __LINE__);
        }
        return m_value;
    }

private:
    T m_value;
    EStatus m_status;
};
