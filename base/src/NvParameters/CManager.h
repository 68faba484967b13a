// Owns the drive's non-volatile keyword values: restores them from the flash
// files "ParamCtrlUser" and "ParamCtrlUserLarge" at start-up and on
// DRV.NVLOAD, saves, resets and clears them, lists and dumps them, answers
// DRV.NVVER, and tells its observers when a load, reset or save begins and
// ends. Keyword operations run on the service thread; the start-up restore
// runs once on "main" before the telnet service accepts connections.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CNotifier.h"
#include "CReset.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;
class CFlashDriver;
class IKeywordTable;

namespace NvParameters {

enum NotificationType : std::uint8_t
{
    LoadStarted = 0,
    ResetStarted = 1,
    LoadFinished = 2,
    ResetFinished = 3,
    SaveFinished = 4,
    FilesRead = 5
};

// The texts of the listing header: drive model, firmware version and serial
// number; an empty text prints as nothing after its label.
struct SSystemTexts
{
    std::string model;
    std::string firmware_version;
    std::string serial_number;
};

class CManager : public CNotifier<NotificationType, 16>
{
public:
    static constexpr const char* USER_FILE = "ParamCtrlUser";
    static constexpr const char* LARGE_FILE = "ParamCtrlUserLarge";
    static constexpr const char* NV_VERSION = "2";
    // Setting that replaces the built-in guard word of DRV.NVCLEAR.
    static constexpr const char* CLEAR_WORD_SETTING = "VRX_NVCLEAR_WORD";
    static constexpr std::uint32_t DEFAULT_CLEAR_WORD = 1314276172U;

    static constexpr std::uint16_t ID_NVSAVE = 310;
    static constexpr std::uint16_t ID_RSTVAR = 311;
    static constexpr std::uint16_t ID_NVLOAD = 313;
    static constexpr std::uint16_t ID_NVLIST = 314;
    static constexpr std::uint16_t ID_NVVER = 315;
    static constexpr std::uint16_t ID_NVCLEAR = 316;
    static constexpr std::uint16_t ID_NVDUMP = 317;

    // The operation name of the listing's keyword reports.
    static constexpr const char* LIST_OPERATION = "List";

    static constexpr std::uint32_t ERROR_RESTORE = 0x2;
    static constexpr std::uint32_t ERROR_DIRECTORY = 0x4;
    static constexpr std::uint32_t ERROR_RESET = 0x20;

    using PreResetHook = std::function<EStatus()>;
    // Runs on the thread of the listing; gives the header texts.
    using SystemTextsProvider = std::function<SSystemTexts()>;

    // `flash` may be null: every file operation then fails as without directory.
    CManager(CCommandList& list, IKeywordTable& keywords, CFlashDriver* flash);

    void SetPreResetHook(PreResetHook hook) { m_pre_reset_hook = std::move(hook); }
    void SetSystemTextsProvider(SystemTextsProvider provider) { m_system_texts = std::move(provider); }

    void RegisterCommands(CCommandList& list);

    EStatus LoadAndNotify(CCharBuf* reply, bool restricted);
    EStatus Load(CCharBuf* reply, bool restricted);
    // The part of Load after the reset: applies the user file and, when there
    // is one, the large file on top of the keywords as they are. `status` is
    // the reset's; the result keeps it unless it is 0 and a file fails, or
    // the directory cannot be read.
    EStatus LoadFiles(CCharBuf* reply, bool restricted, EStatus status);
    EStatus Reset(CCharBuf* reply);
    // The keywords Reset writes, in its order.
    std::vector<CReset::SResettable> CollectResettable();
    // As Reset, but writes only the keywords of `keywords` (from
    // CollectResettable, all of them when null) for which `needed` answers
    // true (every one when null).
    EStatus ResetListed(CCharBuf* reply, const std::vector<CReset::SResettable>* keywords, CReset::ResetTest needed);
    EStatus Save(CCharBuf* reply);
    EStatus Clear(std::uint32_t guard);
    // The DRV.NVLIST text into `buffer`. A keyword that cannot be read is
    // left out and reported into `reply` (may be null) as "(name) <operation>
    // Error: [status] text", and the listing goes on; after the whole listing
    // the last such status is returned, else 0.
    EStatus ListParameters(CCharBuf& buffer, CCharBuf* reply, const char* operation);
    // DRV.NVLIST: the reports go into the listing.
    EStatus ListParameters(CCharBuf& buffer) { return ListParameters(buffer, &buffer, LIST_OPERATION); }
    EStatus DumpParameters(CCharBuf& buffer);
    // DRV.NVVER written: 290 unless the text is the NV version.
    EStatus CheckVersion(const char* text);

    std::uint32_t GetErrorWord() const { return m_error_word; }
    void ClearErrorWord() { m_error_word = 0; }
    void SetReportErrors(bool report) { m_report_errors = report; }
    std::uint32_t GetSaveTimeMs() const { return m_save_time_ms; }
    std::uint32_t GetLoadTimeMs() const { return m_load_time_ms; }
    std::uint32_t GetResetTimeMs() const { return m_reset_time_ms; }
    std::uint32_t GetClearTimeMs() const { return m_clear_time_ms; }
    std::uint32_t GetClearWord() const { return m_clear_word; }

private:
    void SetError(std::uint32_t bits);
    void WriteHeader(CCharBuf& buffer) const;

    CCommandList& m_list;
    IKeywordTable& m_keywords;
    CFlashDriver* m_flash;
    std::uint32_t m_error_word = 0;
    PreResetHook m_pre_reset_hook;
    bool m_report_errors = true;
    std::uint32_t m_save_time_ms = 0;
    std::uint32_t m_load_time_ms = 0;
    std::uint32_t m_reset_time_ms = 0;
    std::uint32_t m_clear_time_ms = 0;
    SystemTextsProvider m_system_texts;
    std::uint32_t m_clear_word = DEFAULT_CLEAR_WORD;
};

}  // namespace NvParameters
