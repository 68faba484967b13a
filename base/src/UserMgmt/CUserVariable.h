// One general-purpose user variable: a value that a user or a fieldbus master
// sets and reads; it has no effect on the drive.
#pragma once

template <typename T>
class CUserVariable
{
public:
    virtual ~CUserVariable() = default;
    T Get() const { return m_value; }
    void Set(T value) { m_value = value; }

private:
    T m_value{};
};
