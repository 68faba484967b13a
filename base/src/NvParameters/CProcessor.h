// Applies a text parameter file (a listing as DRV.NVLIST prints it) line by
// line as keyword commands through the interpreter. A failing line does not
// stop the file: every other line is still applied and the first failure is
// answered at the end; each line that ends failed is logged once, with the
// step that refused it (the parsing, access check or value conversion, or
// the keyword's own execution). Only a refused DRV.NVVER line (a listing of
// another NV version) stops the file, before any other line is applied. A
// text keyword's line without a value sets the empty text, as the listing
// writes an empty text. Lines that the header search read (above or among
// the header tags) are applied as every other line.
// An action or information line (DRV.NVSAVE, DRV.RSTVAR, DRV.LOGIN,
// SD.DELETEFILE, ...) runs once, where the file puts it: after every value
// line before it has taken effect, and before any line after it. So the
// value lines between two such lines are loaded together, and so is a whole
// listing, which holds none.
// The units, modulo range and limits of many keywords depend on keywords that
// a listing may print after them, so one pass in file order can convert a
// value with the wrong units or refuse it. The value lines are therefore
// applied again, in file order, until a pass leaves them as the pass before
// it left them. The first pass writes every line, also where its keyword
// holds its value already: a write can have effects beyond its value (the
// motor data's lock follows IL.FBSOURCE and MOTOR.AUTOSET writes). A later
// pass writes a line again when it failed (and another line was written
// since, which may let it through), when its text converts to another
// internal value than at its write (a later line changed the units or the
// selection it is read in), or, for a keyword the NV listing reads, when it
// no longer holds what the write stored or is held to other limits. No
// other keyword is read, since a read can do something (draw a code, log);
// the listing reads its keywords as the load does. A line whose text
// reaches its keyword's execution marks the keyword as accessed by a
// client, as the interpreter does. Only a motor value locked by the
// auto-set, which the drive's own listing carries, counts as applied when
// it holds the line's value; a write that fails at what it does answers its
// failure, as typed, whatever the keyword holds. A line is known by what the
// interpreter reads from it: its keyword and, for an array, each element it
// writes (however many blanks stand between the words), so a later line for
// the same element supersedes it.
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

    // `reply`, when given, receives the reply text of the line whose failure
    // Process answers (nothing when every line applied).
    explicit CProcessor(CService& service, CCharBuf* reply = nullptr) : m_service(service), m_reply(reply) {}

    void SetFailureObserver(FailureObserver observer) { m_failure_observer = std::move(observer); }

    // 0 when every line applied; else the status of the first failing line
    // (124 for a last line without line feed). While it runs the drive counts
    // as loading parameters (NvParameterActivity.h).
    EStatus Process(CFileParser& parser);

private:
    // Passes over the value lines between two action lines at most: the
    // first applies every line, the later ones apply them again in the units
    // and limits the lines after a line set. A chain of keywords that set
    // units or limits for each other needs one pass per link.
    static constexpr std::uint32_t MAX_PASSES = 8;
    static constexpr std::uint32_t LINE_REPLY_CAPACITY = 256;

    // What one element (or scalar) a line writes stands for now: the
    // internal value the line's value converts to in the units in force;
    // and, for a keyword the NV listing reads, what it holds: its stored
    // value and its reading in the units in force, or the text of a text
    // keyword, and the limits a write of it is held to now (another keyword
    // may set them: a value written before a later line widened its limits
    // was held to the narrower ones, and is written again within the wider
    // ones).
    struct SHeldValue
    {
        EStatus conversion = STATUS_SUCCESS;
        std::uint64_t converted = 0;
        EStatus status = STATUS_SUCCESS;
        std::uint64_t raw = 0;
        std::uint64_t listed = 0;
        std::uint64_t minimum = 0;
        std::uint64_t maximum = 0;
        std::string text;
        bool operator==(const SHeldValue&) const = default;
    };

    // One keyword line of the file and the state of its last application.
    struct SFileLine
    {
        std::string text;
        CCommand* command = nullptr;  // the keyword the interpreter finds for the line
        bool version_line = false;    // the line names DRV.NVVER
        // The line names an action or information keyword, which holds no
        // value (DRV.NVSAVE, DRV.LOGIN, SD.DELETEFILE, ...).
        bool action = false;
        // What the line writes as the interpreter reads it: no value text
        // for a line that writes nothing; the scalar's value (no element);
        // or one value per array element from `element` on. For a number,
        // each value as the interpreter takes it, in user units (none where
        // the text does not convert).
        std::optional<std::uint16_t> element;
        std::vector<std::string> values;
        std::vector<std::uint64_t> user_values;
        bool superseded = false;  // later lines set everything this one sets
        EStatus status = STATUS_SUCCESS;
        // What its keyword held after its last write, where that write left
        // the line's value there (none otherwise).
        std::optional<std::vector<SHeldValue>> stored;
        bool stored_while_refused = false;  // a refused write of it stored the line's value
        // The value lines of its part of the file written with success when
        // it was last written.
        std::uint64_t written_before = 0;
        std::string reply;  // its reply text, kept when the caller gave a reply buffer
        // Its last application reached the keyword's execution: a failure
        // there is the write's (limits, setter), not the line's conversion.
        bool executed = false;
    };

    EStatus ProcessLines(CFileParser& parser, std::vector<std::string> header_lines);
    // Applies the lines [begin, end), which hold no action line: the first
    // pass every line, the later passes the value lines again until a pass
    // leaves them as the pass before.
    void LoadLines(std::vector<SFileLine>& lines, std::size_t begin, std::size_t end);
    // Writes a value line (again) and keeps what its keyword holds after it;
    // true when the write succeeded.
    bool WriteValueLine(SFileLine& line, std::vector<SHeldValue>& held);
    // Fills in the line's keyword, element and values as the interpreter
    // reads them.
    void Describe(SFileLine& line);
    // True when the line's keyword holds the values the line writes, as the
    // interpreter reads them in the units in force, and the caller's role
    // may see it and write it (a motor value locked by the auto-set that the
    // listing carries counts as written).
    bool HoldsLineValue(const SFileLine& line);
    // True for a keyword the NV save and listing read: its read does nothing
    // but read.
    static bool ReadFreely(const CCommand& command);
    // What every element or scalar the line writes stands for and holds now
    // (nothing for a line that writes no value).
    static void ReadHeldValues(const SFileLine& line, std::vector<SHeldValue>& held);
    // True when every value was read.
    static bool Readable(const std::vector<SHeldValue>& held);
    // True for the interpreter's refusals of a value as such (read-only,
    // outside the keyword's limits), as against a write that failed at what
    // it does.
    static bool RefusesValueOnly(EStatus status);
    // Logs the first `count` lines that failed, tells the observer of them
    // and of an unfinished last line; answers the first failure.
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
