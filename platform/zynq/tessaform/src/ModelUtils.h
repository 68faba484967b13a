// Small operations the model readers share: resetting image headers and block
// records, looking block tags and names up, tracing a connection through
// subsystem ports, taking texts and keyword settings out of model lines, and
// reading the text data files that matrix-gain and table blocks name. They run
// only while a model file is read at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "EStatus.h"
#include "ModelImage.h"

// Looks a block tag up in the tag table (exact comparison): true with the
// code when the tag is known; the code is left as it is otherwise.
bool FindBlockTypeCode(std::string_view tag, std::int16_t& code);

namespace ModelUtils {

// The data file to read next (the block parameter's text and ".txt") and the
// line of a data file being read. One of each for the process; the readers
// run one at a time on the thread that loads the models.
inline constexpr std::size_t DATA_FILE_NAME_SIZE = 512;
inline constexpr std::size_t LINE_BUFFER_SIZE = 1024;
extern char DataFileName[DATA_FILE_NAME_SIZE];
extern char LineBuffer[LINE_BUFFER_SIZE];
// The folder the data files are opened in; the working directory when unset.
inline constexpr const char* DATA_DIR_SETTING = "VRX_MODEL_DATA_DIR";

inline constexpr EStatus STATUS_TRACE_BUDGET = CmdStatus::TooManyUsers;
inline constexpr EStatus STATUS_TRACE_INPORT = CmdStatus::NoSshKey;
inline constexpr EStatus STATUS_TRACE_OUTPORT = CmdStatus::CanInitFailed;

// Table modes of a table data file (parameter offset 8).
inline constexpr std::int32_t TABLE_PLAIN = 0;
inline constexpr std::int32_t TABLE_BIQUAD = 1;
inline constexpr std::int32_t TABLE_2D = 2;
// The values of a table data file the parameter area has room for.
inline constexpr std::int32_t TABLE_VALUES = 11;
// Where a table parameter area holds its mode, its row count and its row
// length; the values follow from TABLE_VALUES_OFFSET.
inline constexpr std::size_t TABLE_MODE_OFFSET = 8;
inline constexpr std::size_t TABLE_ROWS_OFFSET = 12;
inline constexpr std::size_t TABLE_LENGTH_OFFSET = 16;
inline constexpr std::size_t TABLE_VALUES_OFFSET = 24;
inline constexpr std::size_t MATRIX_COEFFICIENTS = 8;

// Sets the defaults of a record before it is filled; the SID, the name, the
// loader's words and the extra data keep their bytes.
void ResetBlockRecord(ModelBlockRecord record);
// Writes the version header every reader puts in front of its image.
void ResetImageHeader(ModelImage image);

// The record whose name equals the given one without regard to case, inside
// the subsystem the text reader is in (its name, a colon, the name); -1 when
// none is, or when the joined name is longer than 255 characters.
std::int32_t FindBlockByName(const ModelImage& image, std::string_view name);

// True for the kinds that take their value from an axis (3, 17, 63, 64, 104,
// 105): their inputs do not count when blocks are traced or ordered.
bool IsAxisSourceBlock(std::int16_t type);

// Follows output port of block through subsystem and Inport blocks to the
// library block that drives it. 0 with the block and its port when found;
// non-zero when the budget runs out, a link leaves the image, an Inport lacks
// its parent or number, an Outport is reached or the trace ends at a block
// that is none of these kinds.
EStatus TraceSource(const ModelImage& image, std::int32_t block, std::int32_t port, std::int32_t& out_block,
                    std::int32_t& out_port, std::int32_t& budget);

// The text between the first two double quotes of the line into destination
// (size bytes with the terminator); false when it does not fit.
bool ExtractQuotedText(char* destination, std::string_view line, std::size_t size);
// True when the line, less its leading blanks and tabs, begins with text.
bool LineStartsWith(std::string_view line, std::string_view text);
// The number of white-space characters (space, tab, line feed, vertical tab,
// form feed, carriage return) at the start of the text.
std::size_t WhiteSpaceRun(std::string_view text);
// The number of decimal digits at the start of the text.
std::size_t DigitRun(std::string_view text);

// Item kinds of a text model's item reader.
inline constexpr int ITEM_NUMBER = 0;
inline constexpr int ITEM_TEXT = 1;

// Copies a text item into a 32-byte keyword name field when the attribute is
// the wanted one: 2 not the wanted attribute or not a text, 1 copied, 0 too
// long (logged, ok false).
int CopyKeywordName(std::string_view attribute, int kind, std::size_t length, const char* value,
                    std::string_view wanted, std::uint8_t* field, bool& ok);

// The names of a keyword's flag attributes: NV, Rec, RO, Unlisted, Integer,
// TuningParam.
using KeywordFlagNames = std::array<std::string_view, 6>;
// Takes a numeric item into a keyword's units byte or attribute word when its
// name is one of the given names; the word is only ORed into.
void SetKeywordAttributes(std::string_view attribute, int kind, std::string_view units_name,
                          std::uint8_t& units, const KeywordFlagNames& flag_names, double value,
                          std::uint32_t& word);

// Presets the BIQ coefficients at 32-64 of a parameter area to a pass-through.
void ResetBiquadCoefficients(std::uint8_t* parameters);
// The coefficient count of an observer of order N: N * (N + 4) + 2.
std::uint16_t ObserverCoefficientCount(std::uint8_t order);

// Reads the matrix-gain file named in DataFileName into a MATRIXGAIN
// parameter area (count at 4, coefficients from 8): 0 or 487.
EStatus ReadMatrixGainFile(std::uint8_t* parameters);
// Reads the table file named in DataFileName into a table parameter area
// whose mode (offset 8) is set: rows at 12, row length at 16, values from 24.
EStatus ReadTableFile(std::uint8_t* parameters);

}  // namespace ModelUtils
