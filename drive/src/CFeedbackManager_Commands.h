// The four feedback-source keywords of an axis: AXIS#.IL.FBSOURCE,
// AXIS#.VL.FBSOURCE, AXIS#.PL.FBSOURCE and AXIS#.GEAR.FBSOURCE. Each holds
// the value list of channel ids built at registration; they execute on
// service_thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CCommand.h"

class CFeedbackManager;
class IAxis;

class CFBSourceCommandBase : public CCommand
{
public:
    static constexpr std::uint64_t ATTRIBUTES = ATT_NV | ATT_VALUE_LIST | ATT_INT8;

    CFBSourceCommandBase(std::uint16_t id, const char* pattern, CFeedbackManager& manager, IAxis& axis,
                         const std::vector<std::uint8_t>& values);
    ~CFBSourceCommandBase() override;
    EStatus Execute(CCommandRequest& request) override;
    std::uint64_t GetMin() override { return m_count > 0 ? m_values[0] : 0; }
    std::uint64_t GetMax() override { return m_count > 0 ? m_values[m_count - 1] : 0; }

protected:
    virtual std::uint64_t Read() = 0;
    virtual EStatus Write(std::uint64_t value) = 0;
    virtual std::uint64_t Default() const { return 0; }
    bool IsListed(std::uint64_t value) const;

    CFeedbackManager& m_manager;
    IAxis& m_axis;
    std::array<std::uint64_t, 10> m_values{};
    std::size_t m_count = 0;
};

class ILFBSourceCommand : public CFBSourceCommandBase
{
public:
    static constexpr std::uint16_t ID = 109;
    ILFBSourceCommand(CFeedbackManager& manager, IAxis& axis);

private:
    std::uint64_t Read() override;
    EStatus Write(std::uint64_t value) override;
    std::uint64_t Default() const override;
};

// VL and PL: 0 follows the current loop's source.
class CFollowingFBSourceCommand : public CFBSourceCommandBase
{
protected:
    CFollowingFBSourceCommand(std::uint16_t id, const char* pattern, CFeedbackManager& manager, IAxis& axis,
                              bool velocity_loop);

private:
    std::uint64_t Read() override;
    EStatus Write(std::uint64_t value) override;
    bool IsFollowing() const;

    bool m_velocity_loop;
};

class VLFBSourceCommand : public CFollowingFBSourceCommand
{
public:
    static constexpr std::uint16_t ID = 737;
    VLFBSourceCommand(CFeedbackManager& manager, IAxis& axis);
};

class PLFBSourceCommand : public CFollowingFBSourceCommand
{
public:
    static constexpr std::uint16_t ID = 785;
    PLFBSourceCommand(CFeedbackManager& manager, IAxis& axis);
};

class GearFBSourceCommand : public CFBSourceCommandBase
{
public:
    static constexpr std::uint16_t ID = 344;
    // Bit of the axis's warning word: "Gear feedback source is invalid".
    static constexpr std::uint32_t WARNING_GEAR_SOURCE = 0x20;
    GearFBSourceCommand(CFeedbackManager& manager, IAxis& axis);
    bool HasConfigConflict() const override;
    CConfigConflictReasons GetConfigConflictReasons() const override;

private:
    std::uint64_t Read() override;
    EStatus Write(std::uint64_t value) override;
};
