// The safe motion monitor's keyword set: one description record per keyword
// variant the monitor can offer (module parameters, live values and a few
// drive-side settings of the safe functions), each able to build its keyword;
// and the monitor's service keywords (SAFE.PARAM, the data monitor words, the
// validation, invalidation, firmware-verification, password and free-text
// commands). The set is built with the monitor; which records become keywords
// is decided when they are registered, from the module and the drive at hand.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandRequest.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "SecretWords.h"

class CCommandList;

namespace Safety {

class CSafeMotionMonitor;
class CSafetyDevice;

class CSafeMotionKeywords
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafeMotionKeywords";

    // Value type codes of a record: the module's parameter types 1 to 7 (the
    // parameter entry's CParameterEntry::EType) and the drive-side values 8 to 10.
    static constexpr std::uint32_t TYPE_BRAKE_TEST_ERROR = 8;
    static constexpr std::uint32_t TYPE_BRAKE_TEST_STATE = 9;
    static constexpr std::uint32_t TYPE_STOP_MODE = 10;

    // Where a record's keyword name comes from.
    static constexpr std::uint8_t NAME_EXPLICIT = 0;
    static constexpr std::uint8_t NAME_FROM_MAP = 1;
    static constexpr std::uint8_t NAME_FROM_MAP_WITH_INSTANCE = 2;

    // Bit of a parameter number that marks an item of the module's cyclic data.
    static constexpr std::uint32_t CYCLIC_ITEM = 0x4000;
    // The only string keyword, and the two array keywords.
    static constexpr std::uint16_t ID_HARDWARE_REVISION = 1388;
    static constexpr std::uint16_t ID_ID_AND_CRC = 1358;
    static constexpr std::uint16_t ID_FSOE_PROTOCOL_VERSION = 1362;
    // Command ids of the records that the registration prepares or binds.
    static constexpr std::uint16_t ID_ID = 1357;
    static constexpr std::uint16_t ID_CRC = 1359;
    static constexpr std::uint16_t ID_ERROR_INSTANCE = 1390;
    static constexpr std::uint16_t ID_BRAKE2_ELAPSED = 1386;
    static constexpr std::uint16_t ID_BRAKE2_CURRENT = 1387;
    static constexpr std::uint16_t ID_AXIS_CONFIG_ENABLE = 1446;
    static constexpr std::uint16_t ID_ENCODER_HDSL_TYPE1 = 1392;
    static constexpr std::uint16_t ID_ENCODER_HDSL_TYPE2 = 1394;
    static constexpr std::uint16_t ID_HDSL_SINGLETURN_RES1 = 1393;
    static constexpr std::uint16_t ID_HDSL_SINGLETURN_RES2 = 1395;
    static constexpr std::uint16_t ID_ENCODER_ENDAT_TYPE = 1396;
    static constexpr std::uint16_t ID_SOUT_DUAL_SOURCE = 1378;
    static constexpr std::uint16_t ID_SOUT_SOURCE = 1380;
    static constexpr std::uint16_t ID_SECOND_BRAKE_STATE = 1451;
    static constexpr std::uint16_t ID_BRAKE_TEST_STATE = 1332;
    static constexpr std::uint16_t ID_BRAKE_TEST_ERROR = 1333;
    static constexpr std::uint16_t ID_SS1_1_MODE = 1320;
    static constexpr std::uint16_t ID_SS1_2_MODE = 1321;
    static constexpr std::uint16_t ID_SS2_1_MODE = 1326;
    static constexpr std::uint16_t ID_SS2_2_MODE = 1327;
    static constexpr std::uint16_t ID_SRA_CRC = 1369;
    static constexpr std::uint16_t ID_FSOE_SAFETY_ADDRESS = 1363;
    static constexpr std::uint16_t ID_FSOE_WATCHDOG_TIME = 1365;
    static constexpr std::uint16_t ID_FSOE_CONNECTION_TYPE = 1366;
    static constexpr std::uint16_t ID_SAFE_POSITION = 1718;
    static constexpr std::uint16_t ID_SAFE_ABSOLUTE_POSITION = 1719;
    static constexpr std::uint16_t ID_SAFE_VELOCITY = 1720;
    static constexpr std::uint16_t ID_SAFE_ACCELERATION = 1721;

    // Units texts of the records.
    static constexpr const char* UNITS_NONE = "";
    static constexpr const char* UNITS_MS = " [ms]";
    static constexpr const char* UNITS_MIN = " [min]";
    static constexpr const char* UNITS_ARC_MIN = " [arc min]";
    static constexpr const char* UNITS_DEGC = " [degC]";
    static constexpr const char* UNITS_MA = " [mA]";

    // The description of one keyword variant. The registration sets the
    // in-use condition, custom accessors and maximum length before it builds
    // the keyword; everything else is fixed at construction.
    class CSafetyKeywordBase
    {
    public:
        using InUseCondition = std::function<bool()>;

        virtual ~CSafetyKeywordBase() = default;
        virtual std::uint16_t GetCommandId() const = 0;
        virtual std::uint32_t GetParameterNumber() const = 0;
        virtual std::uint32_t GetInstance() const = 0;
        virtual std::uint32_t GetValueType() const = 0;
        virtual std::uint8_t GetDescriptionTableIndex() const = 0;
        virtual std::uint8_t IsWritable() const = 0;
        virtual std::uint8_t GetNameSource() const = 0;
        virtual std::vector<std::uint8_t> GetGenerations() const = 0;
        virtual const char* GetUnits() const { return ""; }
        // The keyword name; "#" stays for the command list to resolve.
        virtual std::string GetName(const CSafeMotionMonitor& monitor) const = 0;
        virtual std::uint8_t GetRawLength() const = 0;
        virtual std::vector<std::uint8_t> GetAxes() const = 0;
        virtual InUseCondition GetInUseCondition() const = 0;
        virtual void SetInUseCondition(InUseCondition condition) = 0;
        virtual std::uint64_t GetAttributeFlags() const = 0;
        virtual std::uint16_t GetMaxLength() const = 0;
        virtual void SetMaxLength(std::uint16_t length) = 0;
        // A new keyword for the command list. `keyword_instance` is the
        // instance the list files it under, `axis` 0 for a global keyword,
        // `function_instance` the record's instance as the caller adjusted it.
        // Runs on main during start.
        virtual CCommand* CreateCommand(CSafeMotionMonitor& monitor, std::uint16_t keyword_instance,
                                        std::uint8_t axis, std::uint32_t function_instance) = 0;

        void SetCustomGetter(std::shared_ptr<CGetCommandData> getter) { m_custom_getter = std::move(getter); }
        void SetCustomSetter(std::shared_ptr<CSetCommandData> setter) { m_custom_setter = std::move(setter); }
        std::shared_ptr<CGetCommandData> GetCustomGetter() const { return m_custom_getter; }
        std::shared_ptr<CSetCommandData> GetCustomSetter() const { return m_custom_setter; }

    protected:
        std::shared_ptr<CGetCommandData> m_custom_getter;
        std::shared_ptr<CSetCommandData> m_custom_setter;
    };

    // A record over the value type T (the storage of its limits and
    // default). The owner type only tells the monitor's own drive-side
    // values (stop mode, brake test) from the module's parameters.
    template <typename T, typename Owner>
    class CSafetyKeyword : public CSafetyKeywordBase
    {
    public:
        CSafetyKeyword(std::uint16_t command_id, std::uint32_t parameter_number, std::uint32_t function_instance,
                       std::uint32_t value_type, T minimum, T maximum, T default_value,
                       std::uint8_t description_table, std::uint8_t writable, std::uint8_t name_source,
                       std::vector<std::uint8_t> generations, const char* units, std::string explicit_name,
                       std::uint8_t raw_length, std::vector<std::uint8_t> axes, std::uint64_t attribute_flags)
            : m_command_id(command_id),
              m_parameter_number(parameter_number),
              m_function_instance(function_instance),
              m_value_type(value_type),
              m_minimum(minimum),
              m_maximum(maximum),
              m_default(default_value),
              m_description_table(description_table),
              m_writable(writable),
              m_name_source(name_source),
              m_generations(std::move(generations)),
              m_units(units != nullptr ? units : UNITS_NONE),
              m_explicit_name(std::move(explicit_name)),
              m_raw_length(raw_length),
              m_axes(std::move(axes)),
              m_attribute_flags(attribute_flags)
        {
        }

        std::uint16_t GetCommandId() const override { return m_command_id; }
        std::uint32_t GetParameterNumber() const override { return m_parameter_number; }
        std::uint32_t GetInstance() const override { return m_function_instance; }
        std::uint32_t GetValueType() const override { return m_value_type; }
        std::uint8_t GetDescriptionTableIndex() const override { return m_description_table; }
        std::uint8_t IsWritable() const override { return m_writable; }
        std::uint8_t GetNameSource() const override { return m_name_source; }
        std::vector<std::uint8_t> GetGenerations() const override { return m_generations; }
        const char* GetUnits() const override { return m_units; }
        std::string GetName(const CSafeMotionMonitor& monitor) const override;
        std::uint8_t GetRawLength() const override { return m_raw_length; }
        std::vector<std::uint8_t> GetAxes() const override { return m_axes; }
        InUseCondition GetInUseCondition() const override { return m_in_use; }
        void SetInUseCondition(InUseCondition condition) override { m_in_use = std::move(condition); }
        std::uint64_t GetAttributeFlags() const override { return m_attribute_flags; }
        std::uint16_t GetMaxLength() const override { return m_max_length; }
        void SetMaxLength(std::uint16_t length) override { m_max_length = length; }
        CCommand* CreateCommand(CSafeMotionMonitor& monitor, std::uint16_t keyword_instance, std::uint8_t axis,
                                std::uint32_t function_instance) override;

        T GetMinimum() const { return m_minimum; }
        T GetMaximum() const { return m_maximum; }
        T GetDefault() const { return m_default; }
        // Set by the registration where a default depends on the drive.
        void SetDefault(T value) { m_default = value; }
        // Set by the registration where the table depends on the module.
        void SetDescriptionTableIndex(std::uint8_t index) { m_description_table = index; }

    private:
        std::uint16_t m_command_id;
        std::uint32_t m_parameter_number;
        std::uint32_t m_function_instance;
        std::uint32_t m_value_type;
        T m_minimum;
        T m_maximum;
        T m_default;
        std::uint8_t m_description_table;
        std::uint8_t m_writable;
        std::uint8_t m_name_source;
        std::vector<std::uint8_t> m_generations;
        const char* m_units;
        std::string m_explicit_name;
        std::uint8_t m_raw_length;
        InUseCondition m_in_use;
        std::vector<std::uint8_t> m_axes;
        std::uint64_t m_attribute_flags;
        std::uint16_t m_max_length = 0;
    };

    using RecordList = std::vector<CSafetyKeywordBase*>;

    // Builds every record; runs in the monitor's constructor.
    CSafeMotionKeywords(std::uint8_t axis_count, std::uint8_t brake_count);
    ~CSafeMotionKeywords();
    CSafeMotionKeywords(const CSafeMotionKeywords&) = delete;
    CSafeMotionKeywords& operator=(const CSafeMotionKeywords&) = delete;

    // The monitor's global registration step. Runs on main during start.
    void RegisterCommands(CCommandList& list, CSafeMotionMonitor& card) { RegisterGlobalKeywords(card, list); }

    // The registration steps; each prepares records of its list (members,
    // defaults, tables, accessors, in-use conditions) and registers them,
    // then the keywords that are no records. Run on main during start, in
    // the order global, axis, extended (the last only for module type 3).
    void RegisterGlobalKeywords(CSafeMotionMonitor& card, CCommandList& list);
    void RegisterAxisKeywords(CSafeMotionMonitor& card, CCommandList& list);
    void RegisterExtendedKeywords(CSafeMotionMonitor& card, CCommandList& list);
    // Registers the records of `records` that apply to the module's
    // generation, once for a global record and once per listed axis.
    void RegisterKeywords(CSafeMotionMonitor& card, CCommandList& list, const RecordList& records);

    std::uint8_t GetAxisCount() const { return m_axis_count; }
    std::uint8_t GetBrakeCount() const { return m_brake_count; }
    // Every record in construction order.
    const std::vector<std::unique_ptr<CSafetyKeywordBase>>& Records() const { return m_records; }
    RecordList& GlobalList() { return m_global_list; }
    RecordList& AxisList() { return m_axis_list; }
    RecordList& ExtendedList() { return m_extended_list; }
    // The records that belong to no list until a registration step adds
    // them: the BRAKE2 and encoder records, then the second brake state.
    const RecordList& ConditionalRecords() const { return m_conditional; }

private:
    // A setter made for the axis a record is registered for (records that
    // serve both axes with one module parameter per axis).
    using AxisSetterFactory = std::function<std::shared_ptr<CSetCommandData>(std::uint8_t axis)>;

    // The records of a command id, in construction order.
    std::vector<CSafetyKeywordBase*> RecordsOf(std::uint16_t id) const;
    // Moves the conditional records of `id` to `list`.
    void AppendConditional(std::uint16_t id, RecordList& list);
    // The SS1 or SS2 deceleration keywords of every axis.
    void RegisterDecelerationKeywords(CSafeMotionMonitor& card, CCommandList& list, std::uint8_t kind,
                                      std::uint16_t first_id, std::uint16_t instances);

    std::uint8_t m_axis_count;
    std::uint8_t m_brake_count;
    std::map<const CSafetyKeywordBase*, AxisSetterFactory> m_axis_setters;
    std::vector<std::unique_ptr<CSafetyKeywordBase>> m_records;
    RecordList m_global_list;
    RecordList m_axis_list;
    RecordList m_extended_list;
    RecordList m_conditional;
};

// ---- the service keywords ----

// What the service keywords share: the card they forward to, the fieldbus
// type of text and information keywords, and the split of an argument text.
class CSafeCommandBase : public CCommand
{
public:
    CSafeCommandBase(std::uint16_t id, const char* name, std::uint64_t flags, CSafetyDevice& card)
        : CCommand(id, name, 1, flags, 0, FieldbusDataType::Info), m_card(card)
    {
    }

protected:
    CSafetyDevice& m_card;
};

// The write-only text keywords.
inline constexpr std::uint64_t SAFE_TEXT_COMMAND = ATT_WRITEONLY | ATT_STRING;

// The argument words of a text command: a copy of the text split at blanks,
// wiped when the command is done (it carries user names and passwords).
class CSafeCommandWords
{
public:
    static constexpr std::size_t MAX_WORDS = 8;
    explicit CSafeCommandWords(const char* text);
    ~CSafeCommandWords();
    CSafeCommandWords(const CSafeCommandWords&) = delete;
    CSafeCommandWords& operator=(const CSafeCommandWords&) = delete;
    std::size_t Count() const { return m_count; }
    const char* operator[](std::size_t index) const { return m_words[index]; }

private:
    std::vector<char> m_text;
    std::array<const char*, MAX_WORDS> m_words{};
    std::size_t m_count = 0;
};

// A text command that takes a fixed number of words: requests other than
// writes answer 3 (a bare line, which the interpreter sends as a read, has
// no arguments); a missing text or a wrong word count answers 268 with the
// reason logged; the words then go to Run. `secret` names the words that
// hold a password (SecretWords.h).
class CSafeWordsCommand : public CSafeCommandBase
{
public:
    CSafeWordsCommand(std::uint16_t id, const char* name, std::uint64_t flags, CSafetyDevice& card,
                      std::size_t words, std::uint8_t secret)
        : CSafeCommandBase(id, name, flags, card), m_words(words)
    {
        SetSecretWords(secret);
    }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;

protected:
    virtual EStatus Run(const CSafeCommandWords& words) = 0;

private:
    std::size_t m_words;
};

// SAFE.PARAM id type [value ...]: reads or writes any module parameter.
class CSafeParamCommand : public CSafeCommandBase
{
public:
    CSafeParamCommand(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, ATT_INFO | ATT_MAINTAINER, card)
    {
    }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;

private:
    EStatus ReadOrWrite(CCharBuf& output, std::uint16_t count, const char* const* words);
};

// SAFE.VALIDATEPARAM user password datetime safeid.
class CSafeValidate : public CSafeWordsCommand
{
public:
    CSafeValidate(std::uint16_t id, const char* name, CSafeMotionMonitor& card);

protected:
    EStatus Run(const CSafeCommandWords& words) override;

private:
    CSafeMotionMonitor& m_monitor;
};

// SAFE.VERIFYFW user password checksum (both serial-link cards).
class CSafeVerifyFw : public CSafeWordsCommand
{
public:
    CSafeVerifyFw(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeWordsCommand(id, name, SAFE_TEXT_COMMAND, card, 3, SecretWords::Word(1))
    {
    }

protected:
    EStatus Run(const CSafeCommandWords& words) override;
};

// SAFE.INVALIDATEPARAMS (1228) and SAFE.CLEARSAFEID (1229): user password
// datetime. Blocked while any axis of the drive is enabled.
class CSafeInvalidateCommands : public CSafeWordsCommand
{
public:
    static constexpr std::uint16_t ID_INVALIDATE = 1228;
    static constexpr std::uint16_t ID_CLEAR_SAFE_ID = 1229;
    // Throws std::runtime_error for any other id.
    CSafeInvalidateCommands(std::uint16_t id, const char* name, CSafeMotionMonitor& card);
    EStatus GetBlockedStatus(std::uint16_t requester) const override;

protected:
    EStatus Run(const CSafeCommandWords& words) override;

private:
    CSafeMotionMonitor& m_monitor;
    std::uint32_t m_selector;
};

// SAFE.CHANGEPASSWORD new confirmation.
class CSafeChangePassword : public CSafeWordsCommand
{
public:
    CSafeChangePassword(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeWordsCommand(id, name, SAFE_TEXT_COMMAND, card, 2, SecretWords::From(0))
    {
    }

protected:
    EStatus Run(const CSafeCommandWords& words) override;
};

// SAFE.SMMCOMMAND text: a free text command to the module. Not listed, and
// like SAFE.PARAM not for access level 0.
class CSafeSmmCommand : public CSafeCommandBase
{
public:
    static constexpr std::size_t MAX_TEXT = 47;
    static constexpr std::uint16_t PSEUDO_PARAMETER = 255;
    CSafeSmmCommand(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, SAFE_TEXT_COMMAND | ATT_NOLIST | ATT_MAINTAINER, card)
    {
    }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
};

// One field of a data monitor's configuration word (SAFE.MONITOR1.SOURCE and
// its siblings). The word keeps what the user wrote; the module receives a
// word whose instance is derived from the source.
class CSafeMonitorSourceParameter : public CCommand
{
public:
    static constexpr std::uint8_t FIELD_SOURCE = 0;
    static constexpr std::uint8_t FIELD_AXIS = 1;
    static constexpr std::uint8_t FIELD_INSTANCE = 2;

    // `word` is the monitor's configuration word (drive-wide, shared by the
    // three keywords of a monitor). A field kind above 2 is an assertion.
    CSafeMonitorSourceParameter(CSafeMotionMonitor& card, const char* name, std::uint16_t parameter,
                                std::uint16_t* word, std::uint8_t field);
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
    bool IsInUse() const override;

    // The word the module receives for a configuration word.
    static std::uint16_t DeriveModuleWord(std::uint16_t word, std::uint8_t source10_instances);

private:
    std::uint32_t Minimum() const;
    std::uint32_t Maximum() const;
    std::uint8_t Source() const { return static_cast<std::uint8_t>(*m_word & 0xFFU); }

    CSafeMotionMonitor& m_card;
    std::uint16_t m_parameter;
    std::uint16_t* m_word;
    std::uint8_t m_field;
    std::uint8_t m_position;
    std::uint8_t m_width;
    std::vector<std::uint64_t> m_value_list;
};

}  // namespace Safety
