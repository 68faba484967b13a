// The per-row keywords of a table that carry the settings of the row's
// current source, condition and task: the source parameter, condition value
// and task parameter of both tables, and the source text and task text
// (command buffer) of the action table. They hold no value of their own:
// every request goes to the object that sits in the row at that moment, so a
// change of kind changes what they show, their limits and their units.
// Requests run on service_thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CCommand.h"
#include "CReadWriteCommand.h"

class CCommandList;

namespace ActionTable {

class CAction;
class CConditionManager;
class CResources;
class CSourceManager;
class CTable;
class CTaskManager;

class CTableCommand : public CCommand
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/Commands";

    // The row number must be 1 to 32: above 255 it is no id at all
    // (CIdAssertException), any other number outside the rows asserts.
    CTableCommand(CTable& table, std::uint32_t row, std::uint16_t id, const std::string& name_pattern,
                  std::uint64_t attributes, std::uint8_t fieldbus_type);

    CTable& GetTable() const { return m_table; }
    CAction& GetRow() const { return *m_row; }

protected:
    CSourceManager& SourceManager() const;
    CConditionManager& ConditionManager() const;
    CTaskManager& TaskManager() const;
    CResources& Resources() const;

private:
    static CAction* CheckedRow(CTable& table, std::uint32_t row);

    CTable& m_table;
    CAction* m_row;
};

// prefix + "#.SOURCEPARAM": the parameter of the row's source.
class ActionSourceParamCommand : public CTableCommand
{
public:
    ActionSourceParamCommand(CTable& table, std::uint32_t row);
    EStatus Execute(CCommandRequest& request) override;
    bool IsInUse() const override;
};

// prefix + "#.CONDITIONVALUE": the value of the row's condition.
class ActionConditionValueCommand : public CTableCommand
{
public:
    ActionConditionValueCommand(CTable& table, std::uint32_t row);
    EStatus Execute(CCommandRequest& request) override;
    bool IsInUse() const override;
    using CCommand::ToUser;
    // A stored value in user units, as the read converts it.
    EStatus ToUser(std::uint64_t internal, std::uint64_t* user) override;
    std::uint64_t GetMin() override;
    std::uint64_t GetMax() override;
    // Not while a recordable-parameter source names no keyword.
    bool HasListedValue() const override;
};

// prefix + "#.TASKPARAM": the parameter of the row's task. Two rows whose
// tasks set the same motion-task select bit of the same axis are in conflict.
class ActionTaskParamCommand : public CTableCommand
{
public:
    // Conflict template "{0} MT select bit is being used by another action {1}".
    static constexpr std::uint16_t CONFLICT_SELECT_BIT = 18;
    static constexpr const char* CONFLICT_NAME_PATTERN = "ACTION#.TASKPARAM";

    ActionTaskParamCommand(CTable& table, std::uint32_t row);
    EStatus Execute(CCommandRequest& request) override;
    bool IsInUse() const override;
    using CCommand::ToUser;
    // A stored value in user units, as the read converts it.
    EStatus ToUser(std::uint64_t internal, std::uint64_t* user) override;

    // Finds the first other row of the table with the same select bit and
    // axis and remembers it. Runs on service_thread.
    bool HasSelectBitConflict() const;
    // Names the row found by the last conflict check; empty before one.
    CConfigConflictReasons GetSelectBitConflictReasons() const;

private:
    mutable std::uint8_t m_conflict_row = 0;
};

// "ACTION#.ACTIVE": the row's active flag. A row switched off keeps the flag
// set until the table's cycle stops it, and reads 1 until then; the
// parameter files (the NV save, the parameter listings and their check of a
// loaded line) take the row as its user last set it (CAction::IsSwitchedOn),
// so that they load back without an error and restore the row as it was.
class ActionActiveCommand : public CReadWriteCommand<bool>
{
public:
    ActionActiveCommand(CAction& row, std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                        bool default_value, std::uint64_t attributes);
    EStatus Execute(CCommandRequest& request) override;
    EStatus GetListedValue(std::uint64_t& result) override;

private:
    CAction& m_row;
};

// The text keywords answer reads through a buffer of their own.
class CTableTextCommand : public CTableCommand
{
public:
    static constexpr std::size_t BUFFER_SIZE = 234;  // 233 characters and the terminator
    // The longest text a write takes: one that reads back whole.
    static constexpr std::size_t MAX_TEXT_LENGTH = BUFFER_SIZE - 1;

    CTableTextCommand(CTable& table, std::uint32_t row, std::uint16_t id, const char* tail, CCommandList& list);
    std::uint16_t GetMaxLength() const override { return BUFFER_SIZE; }

protected:
    // Copies at most 233 characters of the text into the buffer and answers
    // the buffer.
    void Reply(CCommandRequest& request, const std::string& text);
    // The interpreter's answer to the writing user for a keyword a text
    // names, where a keyword hidden from the user's role answers `unknown`,
    // the text's answer for a name no keyword has; requests that do not come
    // from a user (the NV restore writes internal values) are not checked.
    EStatus CheckWriter(const CCommandRequest& request, const CCommand& named, EStatus unknown) const;
    CCommandList& List() const { return m_list; }

private:
    CCommandList& m_list;
    std::array<char, BUFFER_SIZE> m_buffer{};
};

// "ACTION#.SOURCETEXT": the recordable keyword the row's source reads, with
// an optional element index ("NAME INDEX").
class ActionSourceTextCommand : public CTableTextCommand
{
public:
    static constexpr std::uint16_t ID = 266;
    static constexpr const char* TAIL = "#.SOURCETEXT";

    ActionSourceTextCommand(CTable& table, std::uint32_t row, CCommandList& list);
    EStatus Execute(CCommandRequest& request) override;
    bool IsInUse() const override;

    EStatus AssignText(const char* text, const CCommandRequest& request);
};

// "ACTION#.TASKTEXT": up to eight keyword commands, separated by ";" or CR,
// that the row's command-buffer task issues.
class ActionTaskTextCommand : public CTableTextCommand
{
public:
    static constexpr std::uint16_t ID = 270;
    static constexpr const char* TAIL = "#.TASKTEXT";
    static constexpr std::size_t MAX_COMMANDS = 8;

    ActionTaskTextCommand(CTable& table, std::uint32_t row, CCommandList& list);
    EStatus Execute(CCommandRequest& request) override;
    bool IsInUse() const override;

    EStatus AssignCommandBuffer(const char* text, const CCommandRequest& request);
};

}  // namespace ActionTable
