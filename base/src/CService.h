// The command-line interpreter of the keyword language: one text line (a
// keyword name and up to five values) is looked up in the sorted table of all
// keyword names, checked against the caller's role, converted, executed and
// answered into the reply buffer of the line's sender.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CCommandRequest.h"
#include "CNullCharBuf.h"
#include "CThreadTimeout.h"
#include "EStatus.h"
#include "IInterpreterAccess.h"
#include "IKeywordTable.h"

class CCharBuf;
class CCommand;
class CCommandList;
class CMessageServiceObject;
class CId;
namespace UserMgmt {
class CDriveUserManager;
}

class CService : public IInterpreterAccess, public IKeywordTable
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/CService";

    // Keyword names longer than this are never found.
    static constexpr std::size_t MAX_NAME_LENGTH = 64;
    static constexpr std::uint32_t MONITOR_IDLE = 0xFFFF;
    static constexpr std::size_t CONFLICT_TEMPLATE_COUNT = 20;
    // The conflict template "{1} not set to feedback mode".
    static constexpr std::uint16_t CONFLICT_NOT_FEEDBACK_MODE = 6;
    static constexpr std::size_t MEM_ADDRESS_TEXT_MAX = 49;

    // Settings that replace the built-in words of the feedback password
    // protection and of the crash test.
    static constexpr const char* PWDFB_WORD_SETTING = "VRX_PWDFB_WORD";
    static constexpr const char* CRASH_WORD_SETTING = "VRX_CRASH_WORD";
    static constexpr const char* DEFAULT_PWDFB_WORD = "pkcar8570";
    static constexpr const char* DEFAULT_CRASH_WORD = "plovek";
    static constexpr const char* RELOCK_WORD = "lock";

    using SKeywordEntry = IKeywordTable::SKeywordEntry;

    // The state of one line on its way through parsing and dispatch. The
    // interpreter reuses one; the parameter-file readers construct their own.
    class CommandContext
    {
    public:
        using Handler = EStatus (CService::*)(CCommandRequest&, CommandContext&);

        CommandContext();
        ~CommandContext();
        CommandContext(const CommandContext&) = delete;
        CommandContext& operator=(const CommandContext&) = delete;

        // Stores the line and its working copy and clears the tokens and
        // arguments.
        void SetLine(std::string_view text);

        Handler handler = nullptr;
        CCharBuf* reply = nullptr;  // the null buffer unless a sender gives one
        CCommand* command = nullptr;
        std::string line;
        std::string work;
        std::array<std::string, 6> tokens;
        std::uint8_t argument_count = 0;
        std::vector<std::string> array_texts;
        std::vector<std::uint64_t> array_values;
        bool found = false;
        // The line reached its keyword's own execution (the read or the
        // write with its limit checks): a failure then is the keyword's, not
        // the parsing's, the access check's or the value's conversion.
        bool executed = false;
        bool no_enum = false;
        bool print_only = false;
        CNullCharBuf null_buffer;

        // Argument texts 1 to 5 as handed to info keywords.
        std::array<const char*, 5> argument_pointers{};
    };

    // The rights of the caller: the role level (0 none, 1 Maintainer,
    // 2 Production, 3 SuperUser) and whether the admin user is logged in.
    using RoleLevelFunction = std::function<std::uint8_t()>;
    using AdminFunction = std::function<bool()>;

    CService();
    ~CService() override;
    CService(const CService&) = delete;
    CService& operator=(const CService&) = delete;

    void SetCommandList(CCommandList* list) { m_commands = list; }
    CCommandList* GetCommandList() const { return m_commands; }
    // The drive's user manager decides role level and admin; null means
    // role level 0 and no admin.
    void SetUserManager(UserMgmt::CDriveUserManager* manager);
    // Any other source of the same answers (without one: level 0, no admin).
    void SetRoleSource(RoleLevelFunction level, AdminFunction is_admin);
    std::uint8_t GetRoleLevel() const override;
    bool IsAdminUser() const;
    // What the interpreter answers the current user for this keyword before
    // running it: 0, 85 (not found for this role) or 291 (no role). Runs on
    // service_thread.
    EStatus CheckRoleAccess(const CCommand& command) const;
    // The same without the visibility test: what the current user's role
    // allows of a keyword that is hidden for now (one a feature shows).
    EStatus CheckRoleRights(const CCommand& command) const;

    // Registers the interpreter's own keywords.
    void RegisterCommands(CCommandList& list);
    // Builds the sorted keyword table; run once after every registration.
    void GenerateKeywords();
    void AddKeyword(const char* name, std::uint16_t id, std::uint16_t instance, bool hidden);
    bool FindKeyword(const char* name, std::uint16_t& id, std::uint16_t& instance) const override;
    const std::vector<SKeywordEntry>& GetKeywordTable() const override { return m_table; }

    // Executes one received line completely, reply included.
    void ExecuteLine(CMessageServiceObject* message, std::uint32_t multiplier);
    EStatus PrepareOutput(CCommandRequest& request, CMessageServiceObject* message, CommandContext& context);
    EStatus ParseLine(CCommandRequest& request, CommandContext& context);
    void SelectHandler(CCommand* command, CCommandRequest& request, CommandContext& context);
    EStatus CheckAccessAndDispatch(CCommandRequest& request, std::uint32_t line_length, CommandContext& context);
    EStatus ConvertValueText(const char* text, CommandContext& context, CCommandRequest& request);
    bool SplitArrayArguments(CommandContext& context);
    EStatus ParseArrayArguments(CommandContext& context, CCommandRequest& request);

    EStatus HandleReadWrite(CCommandRequest& request, CommandContext& context);
    EStatus HandleReadOnly(CCommandRequest& request, CommandContext& context);
    EStatus HandleAction(CCommandRequest& request, CommandContext& context);
    EStatus HandleInfo(CCommandRequest& request, CommandContext& context);
    EStatus HandleString(CCommandRequest& request, CommandContext& context);
    EStatus HandleRegister(CCommandRequest& request, CommandContext& context);
    EStatus HandleArray(CCommandRequest& request, CommandContext& context);
    EStatus HandleStringArray(CCommandRequest& request, CommandContext& context);
    EStatus HandleDoubleArray(CCommandRequest& request, CommandContext& context);
    EStatus HandleArrayAction(CCommandRequest& request, CommandContext& context);
    EStatus HandleArrayInfo(CCommandRequest& request, CommandContext& context);

    // Thread supervision of the running keyword.
    void OnThreadMonitor(std::uint8_t action, const CId& instance, std::uint16_t keyword_id);
    bool CheckCommandTimeout(const CId& axis);
    std::uint32_t GetMonitorCountdown() const { return m_thread_monitor.GetCountdown(); }
    // The countdown of the running keyword, for the drive core's thread
    // monitor collection.
    CThreadMonitor& GetThreadMonitor() { return m_thread_monitor; }

    void AddActivityFlag(bool& flag) { m_activity_flags.push_back(&flag); }
    // Called after every keyword line the interpreter has run, whatever its
    // answer: for values another component keeps derived from keywords that
    // any line may change.
    void AddLineObserver(std::function<void()> observer) { m_line_observers.push_back(std::move(observer)); }
    bool IsListed(std::uint64_t flags) const;

    EStatus PrintTuningParameters(CCharBuf& buffer, std::uint16_t axis);
    void PrintKeywordList(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& list, CCharBuf& buffer);
    EStatus PrintBufferCapacity(CCharBuf& buffer);
    EStatus PrintMemoryValue(CCharBuf& buffer) override;

    // ---- interpreter keywords ----
    EStatus ListByAttribute(CCharBuf& buffer, std::uint64_t mask);
    EStatus PrintErrorList(CCharBuf& buffer);
    EStatus PrintList(std::uint16_t count, const char* const* arguments, CCharBuf& buffer);
    EStatus PrintRecordableList(CCharBuf& buffer);
    // Every candidate keyword that differs from its default; the first keyword
    // that cannot be read ends the listing with its status.
    EStatus PrintDifVar(CCharBuf& buffer);
    EStatus PrintDifference(CCommand& command, CCharBuf& buffer);
    EStatus ComputeNvChecksum(std::uint32_t& value);
    EStatus PrintConfigConflicts(CCharBuf& buffer);
    EStatus PrintConflictTemplates(CCharBuf& buffer);
    EStatus CrashTest(const char* text);
    EStatus PrintMemList(CCharBuf& buffer);
    EStatus PrintBlockedCommands(CCharBuf& buffer);
    EStatus PrintHelp(std::uint16_t count, const char* const* arguments, CCharBuf& buffer);
    EStatus PrintHelpAll(std::uint16_t count, const char* const* arguments, CCharBuf& buffer);
    EStatus PrintCommandHelp(CCommandRequest& request, CommandContext& context, bool index_given,
                             bool with_actual_value);
    std::string FormatValue(std::uint64_t value, std::uint64_t flags) const;
    // The interpreter's answer to a failing line: "Error: [" and the status in
    // four digits, "] " and the status text.
    static std::string ErrorReplyText(EStatus status);
    static int FindOption(const char* option, std::uint16_t count, const char* const* arguments);
    bool IsHiddenFromHelpAll(const CommandContext& context, bool unlisted) const;

    // ---- feedback password protection ----
    bool IsFeedbackProtected() const override { return m_feedback_protected; }
    void SetFeedbackProtected(bool active) override { m_feedback_protected = active; }
    const std::string& GetUnlockWord() const override { return m_unlock_word; }
    const std::string& GetRelockWord() const override { return m_relock_word; }

    // ---- memory-access state (DRV.MEMADDR, DRV.MEMDATA, DRV.MEM) ----
    SMemoryState& MemoryState() override { return m_memory; }
    EStatus ResolveMemoryTarget(const char* reference, std::uintptr_t& address, std::uint8_t& type,
                                bool& read_permission) const override
    {
        return ResolveTarget(reference, address, type, read_permission);
    }
    // Resolves a variable reference ("class.member[.index[.type]]") into a
    // target inside a registered debug variable; numeric addresses and
    // targets outside the variable's bytes answer 145.
    static EStatus ResolveTarget(const char* reference, std::uintptr_t& address, std::uint8_t& type,
                                 bool& read_permission);
    // Splits a reference at "." (2 to 4 parts, else 146) and resolves it as
    // the debug-variable registry does: a number with a type name, or a
    // variable name; with `names_only` a number answers 145.
    static EStatus ResolveReference(const char* reference, bool names_only, std::uintptr_t& address,
                                    std::uint8_t& type, bool& read_permission);

    static const char* GetConflictTemplate(std::size_t index);

private:
    struct STimeoutRecord
    {
        bool timed_out = false;
        std::uint16_t instance = 0;
        std::uint16_t id = 0;
    };

    EStatus ExecuteCommand(CCommandRequest& request, CommandContext& context);
    void PrintReadValue(const CCommandRequest& request, const CommandContext& context, bool read_only);
    void PrintArrayElement(CCharBuf& buffer, const CCommand& command, std::uint64_t value, bool is_double);
    CCommand* CommandOf(const SKeywordEntry& entry) const;
    // Position in the sorted table of the entry the binary search over the
    // upper-case names finds, or the table size.
    std::size_t SearchSorted(std::string_view key) const;
    void BuildIndex();
    void PrintElementLabel(CCharBuf& buffer, const CCommand& command, std::uint16_t index, std::uint16_t first);
    EStatus AddToNvChecksum(struct SCrc16& crc, CCommand& command, std::uint16_t instance);

    CCommandList* m_commands = nullptr;
    // Thread monitor of the running keyword: armed while a keyword runs,
    // idle otherwise; its supervision reports to OnThreadMonitor.
    CThreadTimeout m_thread_monitor;
    std::vector<SKeywordEntry> m_table;
    // Hash index over the upper-case names: slot -> table position and the
    // name's hash (compared before the name), position EMPTY_SLOT where free
    // (open addressing, a power of two at least twice the table).
    struct SIndexSlot
    {
        std::uint32_t position;
        std::uint32_t hash;
    };
    std::vector<SIndexSlot> m_index;
    std::vector<SKeywordEntry> m_aliases;
    CommandContext m_context;
    STimeoutRecord m_timeout;
    SMemoryState m_memory;
    RoleLevelFunction m_role_level;
    AdminFunction m_is_admin;
    std::vector<bool*> m_activity_flags;
    std::vector<std::function<void()>> m_line_observers;
    bool m_feedback_protected = true;
    std::string m_relock_word;
    std::string m_unlock_word;
    std::string m_crash_word;
    bool m_print_result = true;
};

// Thousandths as text with three decimals ("-0.005" for -5).
std::string FixedPoint3ToString32(std::int32_t value);
