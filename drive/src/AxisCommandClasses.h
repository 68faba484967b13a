// The keyword classes written for the axis: the controlled-stop requests
// (1235, 1238), the service current command "AXIS#.IL.CMDU", the warnings
// flag of axis 1 (958), the motion-protection query (1245), the fault words
// (1267), the position command "AXIS#.PL.CMD", the user home offset
// "AXIS#.HOME.OFFSETUSER" and the printer of "AXIS#.WARNINGS". Each keeps its
// axis; they are small and only make sense together with the axis keyword
// registration, so they share one header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "AxisPosition.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CFaultHandler.h"

class CAxis;
class CCharBuf;

// Reached only through the run-action operation: argument = stop kind 1..3.
class ControlledStopCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 1235;
    explicit ControlledStopCommand(CAxis* axis);
    EStatus Execute(CCommandRequest& request) override;
    EStatus RunAction(std::uint32_t requester, std::uint32_t kind, std::uint32_t third) override;

private:
    CAxis* m_axis;
};

class ControlledStopClearCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 1238;
    explicit ControlledStopClearCommand(CAxis* axis);
    EStatus Execute(CCommandRequest& request) override;
    // Withdraws one request of the kind; answers what the axis says.
    EStatus RunAction(std::uint32_t requester, std::uint32_t kind, std::uint32_t third) override;

private:
    CAxis* m_axis;
};

// The service current command, in use in torque mode with current-command
// mode 0; its limit L is the axis's peak current in mA.
class IlCmdUCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 88;

    explicit IlCmdUCommand(CAxis* axis);
    EStatus Execute(CCommandRequest& request) override;
    // The write in internal units for a requester (value a).
    EStatus RunAction(std::uint32_t requester, std::uint32_t value, std::uint32_t third) override;
    EStatus ReadDirect(std::uint64_t& result) override;
    // Sets the service current command to 0 and tells the observer.
    void Reset();
    std::int32_t GetLimit() const;

private:
    CAxis* m_axis;
};

// 1 while a warning word of axis 1 is set.
class WarningsExistCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 958;
    explicit WarningsExistCommand(CAxis* axis);
    EStatus Execute(CCommandRequest& request) override;
    EStatus ReadDirect(std::uint64_t& result) override;

private:
    std::uint64_t Value() const;
    CAxis* m_axis;
};

// The motion-protection status of the requester; changes nothing.
class AskMotionProtectionCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 1245;
    explicit AskMotionProtectionCommand(CAxis* axis);
    EStatus Execute(CCommandRequest& request) override;
    EStatus RunAction(std::uint32_t requester, std::uint32_t argument, std::uint32_t third) override;

private:
    CAxis* m_axis;
};

// The 17 fault words of the axis, copied on each read; the value is the
// array's address.
class AxisxFaultsInternalCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 1267;
    explicit AxisxFaultsInternalCommand(CAxis* axis);
    EStatus Execute(CCommandRequest& request) override;
    const std::array<CFaultHandler::SEntry, CFaultHandler::SOURCE_COUNT>& GetWords() const { return m_words; }

private:
    CAxis* m_axis;
    std::array<CFaultHandler::SEntry, CFaultHandler::SOURCE_COUNT> m_words{};
};

// The position command at the keyword's direct-access address.
class PlCmdCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 796;
    PlCmdCommand(CAxis* axis, std::shared_ptr<CConvertCommandData> converter, const char* units);
    EStatus Execute(CCommandRequest& request) override;
    // The raw position command at the direct-access address; 1 before the
    // address is set.
    EStatus ReadDirect(std::uint64_t& result) override;
    std::shared_ptr<CConvertCommandData> GetConverter() const override { return m_converter; }

private:
    CAxis* m_axis;
    std::shared_ptr<CConvertCommandData> m_converter;
};

// The user home offset, bounded by "AXIS#.HOME.OFFSETUSERLIMIT".
class HomeUserOffsetCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 550;
    HomeUserOffsetCommand(CAxis* axis, std::shared_ptr<CConvertCommandData> converter, const char* units);
    EStatus Execute(CCommandRequest& request) override;
    EStatus ReadDirect(std::uint64_t& result) override;
    std::shared_ptr<CConvertCommandData> GetConverter() const override { return m_converter; }
    using CCommand::ToUser;
    // As the read converts: the modulo setting first, then the converter.
    EStatus ToUser(std::int64_t internal, std::int64_t* user) override;
    // The stored offset in user units, without the modulo setting.
    EStatus GetListedValue(std::uint64_t& result) override;
    CExpected<bool> IsDefault() override;
    EStatus ResetToDefault() override;

private:
    CAxis* m_axis;
    std::shared_ptr<CConvertCommandData> m_converter;
    // -B..B, B the axis's bound of the offset ("AXIS#.HOME.OFFSETUSERLIMIT").
    CCommandLimitsMinMaxCallback<SAxisPosition, std::int64_t> m_bounds;
};

// The owner of "AXIS#.WARNINGS": the axis's active warnings, or
// "No warnings active".
class CAxisWarningsCommand
{
public:
    explicit CAxisWarningsCommand(CAxis* axis) : m_axis(axis) {}
    // Runs on service_thread.
    EStatus Print(CCharBuf& out);

private:
    CAxis* m_axis;
};
