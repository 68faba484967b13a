// One general-purpose user variable (USER.INT#): a value a user or a fieldbus
// master sets and reads; it has no effect on the drive.
#pragma once

template <typename T>
class CUserVariable
{
public:
    CUserVariable() = default;
    virtual ~CUserVariable() = default;

    T Get() const { return m_value; }
    void Set(T value) { m_value = value; }

private:
    T m_value{};
};
