// Applies a text parameter file (a listing as DRV.NVLIST prints it) line by
// line as keyword commands through the interpreter. A failing line does not
// stop the file: every other line is still applied and the first failure is
// answered at the end. Only a refused DRV.NVVER line (a listing of another NV
// version) stops the file at once. A text keyword's line without a value sets
// the empty text, as the listing writes an empty text.
// The units, modulo range and limits of many keywords depend on keywords that
// a listing may print after them, so one pass in file order can convert a
// value with the wrong units or refuse it. After the first pass the file is
// therefore applied again, each time only the lines that failed or whose
// keyword does not read back as the line says, until a pass changes no
// keyword's value. A keyword that already reads as its line says is not
// written at all.
// The lines run with a reply text buffer; a caller that gives one gets the
// reply text of the line whose failure Process answers.
// Runs on the caller's thread (the service thread for the SD card keywords).
#pragma once

#include <cstdint>
#include <functional>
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
        std::string name;                // the line's first word
        CCommand* command = nullptr;     // its keyword, when the line names one
        std::string element;             // the element word of an array keyword's line
        bool superseded = false;         // a later line sets the same keyword or element
        EStatus status = STATUS_SUCCESS;
        std::string reply;               // its reply text, kept when the caller gave a reply buffer
    };

    EStatus ProcessLines(CFileParser& parser);
    // Fills in the line's name, keyword and element.
    void Describe(SFileLine& line);
    // The keyword's listing lines now (as DRV.NVLIST prints them, under the
    // line's own name); false for a line that names no keyword or a keyword
    // that cannot be listed.
    static bool ListKeyword(const SFileLine& line, std::string& listed);
    static bool Lists(const std::string& listed, const std::string& line);
    // Tells the observer of the first `count` lines that failed and of an
    // unfinished last line; answers the first failure.
    EStatus Report(const std::vector<SFileLine>& lines, std::size_t count, EStatus tail);
    // Applies the line and keeps its reply text when the caller wants it.
    EStatus ApplyFileLine(SFileLine& line, bool& version_line);
    EStatus ApplyLine(const char* line, bool& version_line);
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
