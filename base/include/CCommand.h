// The base class of every keyword: identity (id and instance), attribute
// flags, data-type code, name, units and enumeration texts, and the shared
// policy objects through which it reads, writes, limits and converts its
// value. Every access goes through Execute with a request record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CActionCommandData.h"
#include "CCheckBlockedStatusFunction.h"
#include "CCommandDataObserver.h"
#include "CCommandLimits.h"
#include "CCommandRequest.h"
#include "CConvertCommandData.h"
#include "CExpected.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "EnumDescription.h"

class CCharBuf;

// One reason of a configuration conflict: the other keyword's name, which of
// the interpreter's conflict texts applies, and an element index (-1 none).
struct CConfigConflictReason
{
    std::string name;
    std::uint16_t template_index = 0;
    std::int8_t element_index = -1;
};
using CConfigConflictReasons = std::vector<CConfigConflictReason>;

class CCommand
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CCommand";
    // The line of the assertion for a keyword instance beyond the keyword's
    // instances.
    static constexpr std::int32_t INSTANCE_ASSERT_LINE = 469;

    using WriteCallback = std::function<EStatus(void*)>;
    using ObserverFunction = std::function<void(std::uint64_t)>;

    CCommand();
    CCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, std::uint64_t flags_low = 0,
             std::uint32_t flags_high = 0, std::uint8_t fieldbus_type = 0);
    virtual ~CCommand();
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // ---- virtual operations ----
    virtual EStatus Execute(CCommandRequest& request) = 0;
    virtual bool IsAvailable() const { return true; }
    virtual bool IsAutoSet() const { return (m_flags & ATT_AUTOSET) != 0; }
    // True for action keywords that take one integer value with the action
    // (for example a restricted variant of the action); others refuse values.
    virtual bool TakesActionValue() const { return false; }
    virtual EStatus RunAction(std::uint32_t requester, std::uint32_t a, std::uint32_t b);
    virtual EStatus RunElementAction(std::uint32_t index, std::uint32_t requester, std::uint32_t a, std::uint32_t b);
    virtual void ExtensionHook1(std::uint32_t, std::uint32_t) {}
    virtual void ExtensionHook2(std::uint32_t) {}
    virtual void ExtensionHook3(std::uint32_t, std::uint32_t) {}
    // Writes through the setter without blocked-status and limits checks.
    virtual EStatus WriteDirect(std::uint32_t argument, const std::uint64_t* value);
    virtual EStatus WriteDirectFrom(const std::uint64_t& value);
    virtual EStatus ReadDirect(std::uint64_t& result);
    virtual EStatus WriteElementDirect(std::uint16_t index, std::uint64_t value);
    virtual EStatus ReadElementDirect(std::uint16_t index, std::uint64_t& result);
    virtual std::int32_t GetInt32() { return 0; }
    virtual std::uint32_t GetUInt32() { return 0; }
    virtual std::int64_t GetInt64() { return 0; }
    virtual double GetDouble() { return 0.0; }
    virtual std::shared_ptr<CCommandLimits> GetLimits() const { return {}; }
    // Replaces the limits policy of a keyword that has one with another of
    // the same value type (for example one that wraps the old policy and
    // narrows it by another value); 1 for a keyword without such a policy or
    // another value type.
    virtual EStatus SetLimits(std::shared_ptr<CCommandLimits> /*limits*/) { return CmdStatus::UnknownFault; }
    virtual std::uint16_t GetMaxLength() const { return 0; }
    virtual std::uint64_t GetMin();
    virtual std::uint64_t GetMax();
    virtual std::uint64_t GetFlags() const { return m_flags; }
    virtual void AddFlags(std::uint64_t low, std::uint32_t high = 0) { m_flags |= JoinFlags(low, high); }
    virtual std::uint8_t GetFieldbusType() const { return m_fieldbus_type; }
    virtual const char* GetName() const { return m_name.c_str(); }
    virtual bool IsInUse() const { return m_in_use ? m_in_use() : true; }
    virtual bool IsElementInUse(std::uint16_t index) const { return m_element_in_use ? m_element_in_use(index) : true; }
    virtual bool HasConfigConflict() const { return m_config_conflict ? m_config_conflict() : false; }
    virtual CConfigConflictReasons GetConfigConflictReasons() const
    {
        return m_conflict_reasons ? m_conflict_reasons() : CConfigConflictReasons{};
    }
    virtual bool IsBlocked(std::uint16_t requester) const { return GetBlockedStatus(requester) != STATUS_SUCCESS; }
    virtual EStatus GetBlockedStatus(std::uint16_t requester) const
    {
        return m_blocked ? m_blocked->GetBlockedStatus(requester) : STATUS_SUCCESS;
    }
    virtual bool CheckElementCondition(std::uint16_t index) const
    {
        return m_element_condition ? m_element_condition(index) : false;
    }
    virtual bool CheckCondition() const { return m_condition ? m_condition() : false; }
    virtual bool IsRecordable() const { return (m_flags & ATT_RECORDABLE) != 0; }
    virtual CExpected<bool> IsDefault() { return CExpected<bool>(false, CmdStatus::UnknownFault); }
    virtual EStatus ResetToDefault() { return CmdStatus::UnknownFault; }
    virtual EStatus SetDefault(std::uint64_t /*value*/) { return CmdStatus::UnknownFault; }
    virtual void SetElementLabels(const char* /*label*/) {}
    virtual EStatus GetIndexRange(std::uint16_t& /*first*/, std::uint16_t& /*last*/) const
    {
        return CmdStatus::InvalidData;
    }
    virtual std::shared_ptr<CConvertCommandData> GetConverter() const { return {}; }
    // The converter and units text of the keyword's own settings: for a
    // keyword whose units a claim lends it for a time, those its release
    // gives back; for every other keyword its converter and units.
    virtual std::shared_ptr<CConvertCommandData> GetOwnConverter() const { return GetConverter(); }
    virtual const char* GetOwnUnits() const { return GetUnits(); }
    virtual EStatus ToInternal(std::uint64_t user, std::uint64_t* internal);
    virtual EStatus ToInternal(std::int32_t user, double* internal);
    virtual EStatus ToInternal(std::int64_t user, std::int64_t* internal);
    virtual EStatus ToUser(std::uint64_t internal, std::uint64_t* user);
    virtual EStatus ToUser(double internal, std::int32_t* user);
    virtual EStatus ToUser(std::int64_t internal, std::int64_t* user);
    virtual EStatus GetScaleFactor(double* factor);
    // The value a parameter listing prints for a scalar keyword, in the form
    // a read answers it: the read itself, unless the keyword's read shows
    // its value otherwise than it is stored.
    virtual EStatus GetListedValue(std::uint64_t& result);
    // False while the keyword's value is undefined in the state it is in (a
    // value that has no units to be shown in): a parameter listing then
    // leaves the keyword out instead of reporting it.
    virtual bool HasListedValue() const { return true; }
    virtual bool SetObserverFunction(ObserverFunction /*function*/) { return false; }
    virtual EStatus SetIndexRange(std::uint16_t /*first*/, std::uint16_t /*last*/, void* /*old_address*/,
                                  void* /*new_address*/)
    {
        return CmdStatus::UnknownFault;
    }

    // ---- request builders (requester 1 unless given) ----
    EStatus GetValue(std::uint64_t& result, std::uintptr_t argument = 0);
    EStatus SetValue(std::uint64_t value, std::uintptr_t argument = 0,
                     std::uint16_t requester = CmdRequester::Interpreter, std::uint64_t value2 = 0,
                     std::uint8_t flag = 0);
    EStatus GetRawValue(std::uint64_t& value, std::uintptr_t argument = 0);
    EStatus SetRawValue(std::uint64_t value, std::uintptr_t argument = 0,
                        std::uint16_t requester = CmdRequester::Interpreter, std::uint64_t value2 = 0);
    EStatus GetMinValue(std::uint64_t& result, std::uintptr_t argument = 0);
    EStatus GetMaxValue(std::uint64_t& result, std::uintptr_t argument = 0);
    EStatus GetDefaultValue(std::uint64_t& result, std::uintptr_t argument = 0);
    // Operation 10: element count and the address of the elements.
    EStatus GetArrayData(std::uint32_t& count, const void*& address);
    EStatus PrintInfo(CCharBuf* output);

    // ---- names ----
    // The pattern with its first "#" replaced by the instance number.
    static std::string ExpandName(const char* pattern, std::uint16_t instance);
    void SetName(const char* pattern);
    const std::string& GetNameString() const { return m_name; }

    // ---- identity and attributes ----
    std::uint16_t GetId() const { return m_id; }
    void SetId(std::uint16_t id) { m_id = id; }
    std::uint16_t GetInstance() const { return m_instance; }
    void ClearFlags(std::uint64_t low, std::uint32_t high = 0) { m_flags &= ~JoinFlags(low, high); }
    // The keyword counts as accessed by a client: one kept out of the NV save
    // and listing until its first access joins them for good (no other
    // keyword carries that mark).
    void MarkAccessed() { ClearFlags(ATT_NOT_SAVED); }
    // A non-volatile parameter that is saved and listed: NV set, and none of
    // not saved, hidden, not listed, role required; nor read-only, except an
    // auto-set keyword that kept NV when it was locked.
    bool IsNvCandidate() const;
    void SetReadOnly();
    bool IsArray() const { return (m_flags & ATT_ARRAY) != 0; }
    std::uint8_t GetDataType() const { return m_data_type; }
    void SetDataType(std::uint8_t code) { m_data_type = code; }
    void DetermineDataType();
    void SetFieldbusType(std::uint8_t type) { m_fieldbus_type = type; }
    std::int32_t GetNvOrder() const { return m_nv_order; }
    void SetNvOrder(std::int32_t pass) { m_nv_order = pass; }
    std::uint8_t GetExtendedTimeout() const { return m_extended_timeout; }
    void SetExtendedTimeout(std::uint8_t seconds) { m_extended_timeout = seconds; }
    // The words after the keyword in its line that hold a secret (a
    // password, an unlock word, a challenge's answer), as SecretWords.h
    // gives them; a log shows them masked. None by default.
    std::uint8_t GetSecretWords() const { return m_secret_words; }
    void SetSecretWords(std::uint8_t words) { m_secret_words = words; }
    bool IsNotPresent() const { return m_not_present != 0; }
    void SetNotPresent(bool not_present) { m_not_present = not_present ? 1 : 0; }
    std::uint16_t GetScaledInstance() const { return m_scaled_instance; }
    void SetScaledInstance(std::uint16_t instance) { m_scaled_instance = instance; }
    std::uint8_t GetScaledInternalType() const { return m_scaled_types[0]; }
    std::uint8_t GetScaledUserType() const { return m_scaled_types[1]; }
    void SetScaledTypes(std::uint8_t internal, std::uint8_t user)
    {
        m_scaled_types[0] = internal;
        m_scaled_types[1] = user;
    }

    // ---- texts ----
    const char* GetUnits() const;
    // Setting the units text of an array sets it as every element's label.
    void SetUnits(const char* units)
    {
        m_units = units != nullptr ? units : "";
        m_element_labels.assign(m_element_labels.size(), m_units);
    }
    void SetUnitsTextCallback(std::function<const char*()> function) { m_dynamic_units = std::move(function); }
    const std::string& GetAuxText() const { return m_aux_text; }
    void SetAuxText(std::string text) { m_aux_text = std::move(text); }
    const char* GetElementLabel(std::uint16_t index) const;
    const std::vector<const char*>& GetElementLabels() const { return m_element_labels; }
    void SetEnumDescriptions(const EnumDescription* table);
    const EnumDescription* GetEnumDescriptions() const { return m_enum_descriptions; }
    const std::string& GetEnumText() const { return m_enum_text; }

    // ---- policies and hooks ----
    const std::shared_ptr<CGetCommandData>& GetGetter() const { return m_getter; }
    const std::shared_ptr<CSetCommandData>& GetSetter() const { return m_setter; }
    void SetGetter(std::shared_ptr<CGetCommandData> getter);
    void SetSetter(std::shared_ptr<CSetCommandData> setter);
    const std::shared_ptr<CActionCommandData>& GetAction() const { return m_action; }
    void SetAction(std::shared_ptr<CActionCommandData> action) { m_action = std::move(action); }
    void SetFastAccessAddress(const void* address) { m_fast_access = address; }
    const void* GetFastAccessAddress() const { return m_fast_access; }
    void SetBitField(std::uint8_t shift, std::uint64_t mask)
    {
        m_bit_shift = shift;
        m_bit_mask = mask;
    }
    bool ReadFastAccessValue(std::uint64_t& result) const;
    void SetInUseCallback(std::function<bool()> function) { m_in_use = std::move(function); }
    void SetElementInUseCallback(std::function<bool(std::uint16_t)> function)
    {
        m_element_in_use = std::move(function);
    }
    void SetElementConditionFunction(std::function<bool(std::uint16_t)> function)
    {
        m_element_condition = std::move(function);
    }
    void SetConditionFunction(std::function<bool()> function) { m_condition = std::move(function); }
    void SetConfigConflictFunction(std::function<bool()> function) { m_config_conflict = std::move(function); }
    void SetConfigConflictCallback(std::function<CConfigConflictReasons()> function)
    {
        m_conflict_reasons = std::move(function);
    }
    // The callback runs after each successful write with its argument; without
    // an argument it receives the keyword itself.
    void SetWriteCallback(WriteCallback function, void* argument = nullptr);
    bool HasWriteCallback() const { return m_write_callback && m_write_callback_arg != nullptr; }
    const WriteCallback& GetWriteCallback() const { return m_write_callback; }
    void* GetWriteCallbackArgument() const { return m_write_callback_arg; }
    void SetBackgroundWriteNotification(std::function<void()> function);
    void NotifyBackgroundWrite() const { m_background_write(); }
    void SetDataObserver(std::shared_ptr<CCommandDataObserver> observer);
    const std::shared_ptr<CCommandDataObserver>& GetDataObserver() const { return m_observer; }
    // Adds a target to the data observer and tells it the current value.
    void SetupObserverFunction(void* target, std::uint8_t code, void* argument, WriteCallback after_write);
    void AddDataObserverTarget(void* target, std::uint8_t code, void* argument, WriteCallback after_write)
    {
        SetupObserverFunction(target, code, argument, std::move(after_write));
    }
    void SetCheckBlockedStatusFunction(std::shared_ptr<CCheckBlockedStatusFunction> check);

protected:
    // Sets id, instance and the expanded name (when the pattern is not empty).
    void SetIdentity(std::uint16_t id, const char* name_pattern, std::uint16_t instance);
    void SetFlags(std::uint64_t flags) { m_flags = flags; }

    // The write steps shared by the templates: the setter, then the data
    // observer (value read back; the element's for an element write), then the
    // write callback (its result unused).
    EStatus WriteSteps(const CCommandRequest& request, bool element_write = false);
    // After a successful read: the enumeration text of the value.
    void UpdateEnumText(std::uint64_t value);
    // Operation 11: "key (text), ..." in ascending key order.
    EStatus WriteEnumList(const CCommandRequest& request) const;
    // Notifies the data observer of a value (no read).
    void NotifyObserver(std::uint64_t value, std::uint16_t index) const;

private:
    EStatus AfterDirectWrite();

    std::uint16_t m_id = 0;
    std::uint16_t m_instance = 1;
    std::uint64_t m_flags = 0;
    std::uint8_t m_fieldbus_type = 0;
    std::uint8_t m_data_type = 0;
    const char* m_units = "";
    std::vector<const char*> m_element_labels;
    std::string m_aux_text;
    std::uint8_t m_extended_timeout = 0;
    std::uint8_t m_secret_words = 0;
    std::int32_t m_nv_order = 2;
    std::string m_enum_text;
    const EnumDescription* m_enum_descriptions = nullptr;
    std::uint16_t m_scaled_instance = 1;
    std::uint8_t m_not_present = 0;
    std::uint8_t m_scaled_types[2] = {0, 0};
    std::string m_name;
    const void* m_fast_access = nullptr;
    std::shared_ptr<CGetCommandData> m_getter;
    std::shared_ptr<CSetCommandData> m_setter;
    std::shared_ptr<CActionCommandData> m_action;
    std::shared_ptr<CCommandDataObserver> m_observer;
    WriteCallback m_write_callback;
    void* m_write_callback_arg = nullptr;
    std::uint8_t m_bit_shift = 0;
    std::uint64_t m_bit_mask = ~0ULL;
    std::function<bool()> m_in_use;
    std::function<bool(std::uint16_t)> m_element_in_use;
    std::function<bool(std::uint16_t)> m_element_condition;
    std::function<bool()> m_condition;
    std::function<bool()> m_config_conflict;
    std::function<CConfigConflictReasons()> m_conflict_reasons;
    std::function<const char*()> m_dynamic_units;
    std::function<void()> m_background_write;
    std::shared_ptr<CCheckBlockedStatusFunction> m_blocked;

protected:
    // Element labels are sized by the array templates.
    std::vector<const char*>& ElementLabels() { return m_element_labels; }
};

// Creates a keyword for CCommandList::RegisterCommand, which owns it. Uses the
// constructor when it takes the arguments, otherwise the class's own Make
// (the forms with fixed arguments).
template <typename Cmd, typename... Args>
Cmd* MakeCommand(Args&&... args)
{
    if constexpr (std::is_constructible_v<Cmd, Args&&...>) {
        return new Cmd(std::forward<Args>(args)...);
    } else {
        return Cmd::Make(std::forward<Args>(args)...);
    }
}

// The single-instance form of a keyword class (instance 1; read-write
// keywords also check their default against their limits).
template <typename Cmd, typename... Args>
Cmd* MakeSingleInstanceCommand(Args&&... args)
{
    return Cmd::MakeSingleInstance(std::forward<Args>(args)...);
}

template <typename T>
EStatus CGetCmdDataLecacy<T>::Get(std::uint64_t& value)
{
    CCommandRequest request;
    request.id = m_source->GetId();
    request.operation = CmdOperation::Read;
    request.requester = CmdRequester::Forwarded;
    EStatus status = m_source->Execute(request);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    T narrowed{};
    status = CCommandValue(request.value).TryTo(narrowed);
    if (status == STATUS_SUCCESS) {
        value = CCommandValue::From<T>(narrowed);
    }
    return status;
}

template <typename T>
EStatus CSetCmdDataLecacy<T>::Write(T value, const CCommandRequest*)
{
    CCommandRequest request;
    request.id = m_target->GetId();
    request.operation = CmdOperation::Write;
    request.value = CCommandValue::From<T>(value);
    request.requester = CmdRequester::Forwarded;
    return m_target->Execute(request);
}
