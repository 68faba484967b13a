// Applies a text parameter file (a listing as DRV.NVLIST prints it) line by
// line as keyword commands through the interpreter, each line exactly as
// typed. A failing line does not stop the file: every other line is still
// applied and the first failure is answered at the end; each line that ends
// failed is logged once, with the step that refused it (the parsing, access
// check or value conversion, or the keyword's own execution). Only a
// refused DRV.NVVER line (a listing of another NV version) stops the file,
// before any other line is applied. Lines that the header search read
// (above or among the header tags) are applied as every other line.
// An action or information line (DRV.NVSAVE, DRV.RSTVAR, DRV.LOGIN,
// SD.DELETEFILE, ...) runs once, where the file puts it: after every line
// before it has taken effect, and before any line after it. So the lines
// between two such lines are loaded together, and so is a whole listing,
// which holds none.
// The units, modulo range and limits of many keywords depend on keywords that
// a listing may print after them, so one pass in file order can convert a
// value with the wrong units or refuse it. The lines of a group are
// therefore typed again, all of them in file order, while a pass changes
// what a save would keep (the drive's saved state, not only the keywords
// the lines name: a line may write a listed value through another keyword),
// at most MAX_PASSES times. A later line thus wins for what it writes, as
// typed, and each line answers as in the last pass. A refused line whose
// write left its value in its keyword anyway is not typed again while the
// keyword holds it: written at the value held it would answer otherwise than
// the write that stored it (ZEL.PORT, MODBUS.EN).
// Two relaxations keep the drive's own listing loadable: a text keyword that
// the listing saves shows an empty text as its name alone, so such a line
// sets the empty text (any other line without a value is a read, as
// typed); and a line refused for its value alone (read-only, outside the
// limits) counts as applied where its keyword is one the listing saves and
// holds the line's value already (a motor value locked by the auto-set, a
// position shown in a modulo range above the limit writes are checked
// against).
// The lines run with a reply text buffer; a caller that gives one gets the
// reply text of the line whose failure Process answers.
// Runs on the caller's thread (the service thread for the SD card keywords).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CService.h"
#include "CStringCharBuf.h"
#include "EStatus.h"

class CCharBuf;
class CCommand;

namespace NvParameters {

class CFileParser;

class CProcessor
{
public:
    // Told of every line that fails (status, the line as a log shows it:
    // its secret words masked, SecretWords.h); runs on the thread that
    // processes the file.
    using FailureObserver = std::function<void(EStatus, const std::string&)>;

    static constexpr const char* TEXT_FAILED_SETTING = "Failed setting command %s, status %d";
    static constexpr const char* TEXT_FAILED_CONVERTING = "Failed converting command %s, status %d";

    // `reply`, when given, receives the reply text of the line whose failure
    // Process answers (nothing when every line applied).
    explicit CProcessor(CService& service, CCharBuf* reply = nullptr) : m_service(service), m_reply(reply) {}

    void SetFailureObserver(FailureObserver observer) { m_failure_observer = std::move(observer); }

    // 0 when every line applied; else the status of the first failing line
    // (124 for a last line without line feed). While it runs the drive counts
    // as loading parameters (NvParameterActivity.h).
    EStatus Process(CFileParser& parser);

private:
    // Passes over the lines between two action lines at most: a chain of
    // keywords that set units or limits for each other needs one pass per
    // link.
    static constexpr std::uint32_t MAX_PASSES = 8;
    static constexpr std::uint32_t LINE_REPLY_CAPACITY = 256;

    // One keyword line of the file and the outcome of its last application.
    struct SFileLine
    {
        std::string text;
        CCommand* command = nullptr;  // the keyword the interpreter finds for the line
        bool version_line = false;    // the line names DRV.NVVER
        // The line names an action or information keyword, which holds no
        // value (DRV.NVSAVE, DRV.LOGIN, SD.DELETEFILE, ...).
        bool action = false;
        EStatus status = STATUS_SUCCESS;
        // Its last application reached the keyword's execution: a failure
        // there is the write's (limits, setter), not the line's conversion.
        bool executed = false;
        std::string reply;  // its reply text, kept when the caller gave a reply buffer
        // What its keyword, one the save keeps, holds as saved after a
        // refused write left the line's value there (none otherwise).
        std::optional<std::vector<std::uint8_t>> kept;
    };

    EStatus ProcessLines(CFileParser& parser, std::vector<std::string> header_lines);
    // Types the lines [begin, end), which hold no action line, in file order
    // while a pass changes the saved state.
    void LoadLines(std::vector<SFileLine>& lines, std::size_t begin, std::size_t end);
    // Finds the line's keyword as the interpreter does: whether it is the
    // version line or an action line.
    void Describe(SFileLine& line);
    // True while the line's keyword holds what it held after the line's
    // refused write left the line's value there.
    bool StillKept(const SFileLine& line);
    // True when the parsed line's keyword is one the listing saves, the
    // caller's role may see it, and it holds the values the line writes,
    // taken in the units in force.
    bool HoldsLineValue(CCommandRequest& request);
    // True for the interpreter's refusals of a value as such (read-only,
    // outside the keyword's limits), as against a write that failed at what
    // it does.
    static bool RefusesValueOnly(EStatus status);
    // Logs the lines that failed, tells the observer of them and of an
    // unfinished last line; answers the first failure.
    EStatus Report(const std::vector<SFileLine>& lines, EStatus tail);
    // Applies the line and keeps its outcome and, when the caller wants it,
    // its reply text.
    void ApplyFileLine(SFileLine& line);
    // Clears the request and the context and parses the line into them.
    EStatus ParseLine(const char* line, CCommandRequest& request);
    // A listing shows a text keyword it saves that holds no text as its name
    // alone, so in a file such a line sets the empty text: the parsed line
    // becomes a write of "" (the command line reads the keyword instead).
    static void TakeEmptyText(CService::CommandContext& context);

    CService& m_service;
    CCharBuf* m_reply;
    // Collects one line's reply while the caller wants the failing line's.
    CStringCharBuf m_line_reply{LINE_REPLY_CAPACITY};
    CService::CommandContext m_context;
    FailureObserver m_failure_observer;
};

}  // namespace NvParameters
