// Applies a text parameter file (a listing as DRV.NVLIST prints it) line by
// line as keyword commands through the interpreter. A failing line does not
// stop the file: every other line is still applied and the first failure is
// answered at the end. Only a refused DRV.NVVER line (a listing of another NV
// version) stops the file, before any other line is applied. A text
// keyword's line without a value sets the empty text, as the listing writes
// an empty text. Lines that the header search read (above or among the
// header tags) are applied as every other line.
// The units, modulo range and limits of many keywords depend on keywords that
// a listing may print after them, so one pass in file order can convert a
// value with the wrong units or refuse it. After the first pass the file is
// therefore applied again, each time only the lines that failed or whose
// keyword does not read back as the line says, until a pass changes no
// keyword's value. A line whose keyword (or array element) already holds
// what the line says is not written at all, where the caller's role may see
// and write that keyword; any other line gets the interpreter's answer.
// A line is known by what the interpreter reads from it: its keyword and,
// for an array, each element it writes (however many blanks stand between
// the words), so a later line for the same element supersedes it, and only
// that element is read to compare it: the load's cost grows with the file.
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
    // Told of every line that fails (status, the line); runs on the thread
    // that processes the file.
    using FailureObserver = std::function<void(EStatus, const std::string&)>;

    // `reply`, when given, receives the reply text of the line whose failure
    // Process answers (nothing when every line applied).
    explicit CProcessor(CService& service, CCharBuf* reply = nullptr) : m_service(service), m_reply(reply) {}

    void SetFailureObserver(FailureObserver observer) { m_failure_observer = std::move(observer); }

    // 0 when every line applied; else the status of the first failing line
    // (124 for a last line without line feed). While it runs the drive counts
    // as loading parameters (NvParameterActivity.h).
    EStatus Process(CFileParser& parser);

private:
    // Passes over the file at most: the first applies every line, the later
    // ones what the lines after it left wrong. A chain of keywords
    // that set units or limits for each other needs one pass per link.
    static constexpr std::uint32_t MAX_PASSES = 8;
    static constexpr std::uint32_t LINE_REPLY_CAPACITY = 256;

    // One keyword line of the file and the state of its last application.
    struct SFileLine
    {
        std::string text;
        CCommand* command = nullptr;  // the keyword the interpreter finds for the line
        bool version_line = false;    // the line names DRV.NVVER
        // What the line writes as the interpreter reads it: no value text
        // for a line that writes nothing; the scalar's value (no element);
        // or one value per array element from `element` on.
        std::optional<std::uint16_t> element;
        std::vector<std::string> values;
        bool superseded = false;  // later lines set everything this one sets
        EStatus status = STATUS_SUCCESS;
        std::string reply;  // its reply text, kept when the caller gave a reply buffer
    };

    EStatus ProcessLines(CFileParser& parser, std::vector<std::string> header_lines);
    // Fills in the line's keyword, element and values as the interpreter
    // reads them.
    void Describe(SFileLine& line);
    // True when the line may be left out because its keyword already holds
    // its values: the line writes a value, and the caller's role may see and
    // write the keyword (a keyword locked by the motor auto-set that the
    // listing carries counts as written).
    bool MayKeep(const SFileLine& line) const;
    // The values the line's keyword (or elements) hold now, as a listing line
    // writes them; false when one cannot be read.
    static bool ReadValues(const SFileLine& line, std::vector<std::string>& values);
    // Tells the observer of the first `count` lines that failed and of an
    // unfinished last line; answers the first failure.
    EStatus Report(const std::vector<SFileLine>& lines, std::size_t count, EStatus tail);
    // Applies the line and keeps its reply text when the caller wants it.
    EStatus ApplyFileLine(SFileLine& line);
    EStatus ApplyLine(const char* line);
    // Clears the request and the context and parses the line into them.
    EStatus ParseLine(const char* line, CCommandRequest& request);
    // A listing shows a text keyword that holds no text as its name alone, so
    // in a file such a line sets the empty text: the parsed line becomes a
    // write of "" (the command line reads the keyword instead).
    static void TakeEmptyText(CService::CommandContext& context);

    CService& m_service;
    CCharBuf* m_reply;
    // Collects one line's reply while the caller wants the failing line's.
    CStringCharBuf m_line_reply{LINE_REPLY_CAPACITY};
    std::uint16_t m_instance = 1;
    CService::CommandContext m_context;
    FailureObserver m_failure_observer;
};

}  // namespace NvParameters
