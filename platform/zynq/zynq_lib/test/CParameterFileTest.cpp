#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CFlashDriver.h"
#include "CParameterFileReader.h"
#include "CParameterFileWriter.h"
#include "Checksums.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "RefusingFpgaModule.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"

namespace {

using ParameterFileBytes = std::vector<std::uint8_t>;

struct ParameterFileSRecord
{
    std::string name;
    std::uint8_t type;
    ParameterFileBytes value;
};

// Keeps every record; answers a chosen status for one record position.
class ParameterFileCRecorder : public CParameterFileReader::CCallbackBase
{
public:
    EStatus OnParameter(const char* name, std::uint8_t type, std::uint32_t length, const std::uint8_t* value) override
    {
        records.push_back({name, type, ParameterFileBytes(value, value + length)});
        return records.size() == fail_at ? fail_status : STATUS_SUCCESS;
    }
    std::vector<ParameterFileSRecord> records;
    std::size_t fail_at = 0;
    EStatus fail_status = 0;
};

ParameterFileBytes Contents(const CParameterFileWriter& writer) { return ParameterFileBytes(writer.GetData(), writer.GetData() + writer.GetSize()); }

// A closed file of three records, built in memory.
ParameterFileBytes ThreeRecordFile()
{
    CParameterFileWriter writer;
    writer.WriteHeader(1);
    writer.WriteValue32("First", 8, 0x11223344);
    writer.WriteDouble("Second", 1.5);
    const std::uint8_t text[] = "abc";
    writer.WriteData("Third", 0, text, sizeof text);
    writer.AppendBytes("\xFF", 1);
    writer.AppendChecksum();
    return Contents(writer);
}

// The register window of an FPGA module over a byte array.
class CMemoryWindow : public RefusingFpgaModule
{
public:
    std::uint8_t bytes[2048] = {};
    int reads = 0;
    std::uint32_t highest = 0;
    EStatus Read32(std::uint32_t offset, std::uint32_t& value) override
    {
        ++reads;
        highest = std::max(highest, offset);
        std::memcpy(&value, bytes + offset, 4);
        return 0;
    }
};

class ParameterFileTest : public ::testing::Test
{
protected:
    std::unique_ptr<IFile> File(const char* name, const char* version = nullptr)
    {
        return version != nullptr ? IFileFactory::CreateVersionedFile(flash.Driver(), name, version)
                                  : IFileFactory::CreateFile(flash.Driver(), name);
    }

    ScopedLogCapture log;
    SimulatedFlash flash;
};

}  // namespace

TEST(ParameterFileFormatTest, ChecksumsOfTheFormat)
{
    EXPECT_EQ(Fletcher16("abc", 3), 0x4C27);
    EXPECT_EQ(Fletcher16("abcde", 5), 0xC8F0);
}

TEST_F(ParameterFileTest, EmptyFileIsSevenBytesAndValidatesWithoutRecords)
{
    CParameterFileWriter writer;
    ASSERT_EQ(writer.WriteHeader(1), 0);
    auto file = File("Empty");
    ASSERT_EQ(writer.WriteFile(*file, false), 0);
    EXPECT_EQ(flash.ReadFile("Empty"), (ParameterFileBytes{0x01, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x05}));

    CParameterFileReader reader;
    ParameterFileCRecorder recorder;
    EXPECT_EQ(reader.Validate(*File("Empty")), 0);
    EXPECT_EQ(reader.Read(*File("Empty"), recorder, false), 0);
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(ParameterFileTest, RecordsWrittenToFlashReadBackInOrder)
{
    const ParameterFileBytes content = ThreeRecordFile();
    ASSERT_EQ(flash.WriteFile("Three", content), 0);
    CParameterFileReader reader;
    ParameterFileCRecorder recorder;
    ASSERT_EQ(reader.Read(*File("Three"), recorder, false), 0);
    ASSERT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(recorder.records[0].name, "First");
    EXPECT_EQ(recorder.records[0].value, (ParameterFileBytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(recorder.records[1].type, 12);
    EXPECT_EQ(recorder.records[2].value, (ParameterFileBytes{'a', 'b', 'c', 0}));
}

TEST_F(ParameterFileTest, FailingCallbackDoesNotStopTheRead)
{
    ASSERT_EQ(flash.WriteFile("Three", ThreeRecordFile()), 0);
    CParameterFileReader reader;
    ParameterFileCRecorder recorder;
    recorder.fail_at = 2;
    recorder.fail_status = 6;
    EXPECT_EQ(reader.Read(*File("Three"), recorder, false), 6);
    ASSERT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(recorder.records[2].name, "Third");
}

TEST_F(ParameterFileTest, EveryChunkSizeValidatesAndReadsAlike)
{
    const ParameterFileBytes content = ThreeRecordFile();
    ASSERT_EQ(flash.WriteFile("Three", content), 0);
    ParameterFileBytes broken = content;
    broken.back() ^= 1;
    ASSERT_EQ(flash.WriteFile("Broken", broken), 0);
    // Every size from 1 byte up puts some chunk border between the end byte
    // and the checksum or between the two checksum bytes.
    for (std::uint32_t chunk = 1; chunk <= content.size() + 1; ++chunk) {
        SCOPED_TRACE(chunk);
        CParameterFileReader reader(chunk);
        ParameterFileCRecorder recorder;
        EXPECT_EQ(reader.Validate(*File("Three")), 0);
        EXPECT_EQ(reader.Read(*File("Three"), recorder, false), 0);
        EXPECT_EQ(recorder.records.size(), 3u);
        EXPECT_EQ(reader.Validate(*File("Broken")), 1);
    }
    EXPECT_TRUE(log.Contains("Invalid checksum on parameter file"));
}

TEST_F(ParameterFileTest, DamagedFilesAreRefusedBeforeAnyRecord)
{
    const ParameterFileBytes good = ThreeRecordFile();
    ParameterFileBytes no_end = good;
    no_end[no_end.size() - 3] = 0xFE;
    ParameterFileBytes version2 = good;
    version2[0] = 2;
    const std::uint16_t sum = Fletcher16(version2.data(), version2.size() - 2);
    version2[version2.size() - 2] = static_cast<std::uint8_t>(sum);
    version2[version2.size() - 1] = static_cast<std::uint8_t>(sum >> 8);
    struct Case
    {
        const char* name;
        ParameterFileBytes content;
        EStatus status;
        std::size_t records;
        const char* message;
    };
    const Case cases[] = {
        {"Short", ParameterFileBytes{1, 0, 0, 0}, 1, 0, "Parameter file is corrupted"},
        {"NoEnd", no_end, 1, 0, "No end marker on parameter file"},
        {"Version2", version2, 0, 3, "Invalid version (expected: 1 actual: 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(flash.WriteFile(c.name, c.content), 0);
        CParameterFileReader reader;
        ParameterFileCRecorder recorder;
        EXPECT_EQ(reader.Read(*File(c.name), recorder, false), c.status);
        EXPECT_EQ(recorder.records.size(), c.records);
        EXPECT_TRUE(log.Contains(c.message));
    }
}

TEST_F(ParameterFileTest, ExpectedVersionTexts)
{
    const ParameterFileBytes content = ThreeRecordFile();
    struct Case
    {
        const char* file;
        const char* version;
        EStatus status;
    };
    const Case cases[] = {{"NoVersion", nullptr, 0}, {"One", "1", 0}, {"Two", "2", 0}, {"Three", "3", 290}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(flash.WriteFile(c.file, content, c.version), 0);
        CParameterFileReader reader;
        EXPECT_EQ(reader.Validate(*File(c.file), "2"), c.status);
    }
    EXPECT_TRUE(log.Contains("Expected: 2  Found: 3"));
}

TEST_F(ParameterFileTest, RecordsThatRunPastTheEndStopTheParse)
{
    // A record whose length field reaches beyond the end byte, and a name
    // without NUL within 64 bytes.
    auto close = [](ParameterFileBytes body) {
        ParameterFileBytes file{1, 0, 0, 0};
        file.insert(file.end(), body.begin(), body.end());
        file.push_back(0xFF);
        const std::uint16_t sum = Fletcher16(file.data(), file.size());
        file.push_back(static_cast<std::uint8_t>(sum));
        file.push_back(static_cast<std::uint8_t>(sum >> 8));
        return file;
    };
    const ParameterFileBytes long_value = close({'A', 0, 6, 0x40, 0x00, 1, 2});
    const ParameterFileBytes long_name = close(ParameterFileBytes(70, 'n'));
    int index = 0;
    for (const ParameterFileBytes& content : {long_value, long_name}) {
        SCOPED_TRACE(index);
        const std::string name = "Bad" + std::to_string(index++);
        ASSERT_EQ(flash.WriteFile(name.c_str(), content), 0);
        CParameterFileReader reader;
        ParameterFileCRecorder recorder;
        EXPECT_EQ(reader.Read(*File(name.c_str()), recorder, false), 1);
        EXPECT_EQ(reader.ParseBuffer(content.data(), static_cast<std::uint32_t>(content.size()), recorder), 1);
        EXPECT_TRUE(recorder.records.empty());
    }
}

TEST(ParameterFileWriterTest, NameLimitsAndRecordChecks)
{
    ScopedLogCapture log;
    CParameterFileWriter writer;
    ASSERT_EQ(writer.WriteHeader(1), 0);
    const std::string name63(63, 'n');
    EXPECT_EQ(writer.WriteValue32(name63.c_str(), 8, 7), 0);
    const ParameterFileBytes before = Contents(writer);

    const std::string name64(64, 'n');
    const std::uint8_t byte = 1;
    EXPECT_EQ(writer.WriteValue32(name64.c_str(), 8, 7), 1);
    EXPECT_EQ(writer.WriteData(name64.c_str(), 6, &byte, 1), 1);
    EXPECT_EQ(writer.WriteData("x", 6, nullptr, 1), 3);
    EXPECT_EQ(writer.WriteData("x", 6, &byte, 0), 3);
    EXPECT_EQ(writer.WriteArrayHeader("Large", 6, 65536, false), 274);
    EXPECT_EQ(Contents(writer), before);
    EXPECT_TRUE(log.Contains("Trying to save a large array Large with 65536 bytes with small byte sizes"));
    EXPECT_TRUE(log.Contains("data equals nullptr"));
    EXPECT_TRUE(log.Contains("data_length equals 0"));

    EXPECT_EQ(writer.WriteArrayHeader("Large", 6, 65536, true), 0);
    const ParameterFileBytes after = Contents(writer);
    EXPECT_EQ(ParameterFileBytes(after.end() - 5, after.end()), (ParameterFileBytes{6, 0x00, 0x00, 0x01, 0x00}));
}

TEST(ParameterFileWriterTest, WideArraysReadBackWithWideLengths)
{
    SimulatedFlash flash;
    CParameterFileWriter writer;
    writer.WriteHeader(1);
    const ParameterFileBytes values(70000, 0x5A);
    ASSERT_EQ(writer.WriteArrayHeader("Big", 6, static_cast<std::uint32_t>(values.size()), true), 0);
    ASSERT_EQ(writer.AppendBytes(values.data(), static_cast<std::uint32_t>(values.size())), 0);
    ASSERT_EQ(writer.WriteFile(*IFileFactory::CreateFile(flash.Driver(), "Wide"), false), 0);
    CParameterFileReader reader;
    ParameterFileCRecorder recorder;
    EXPECT_EQ(reader.Read(*IFileFactory::CreateFile(flash.Driver(), "Wide"), recorder, true), 0);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].value, values);
}

TEST(ParameterFileWriterTest, BufferStaysBelowTwoMebibytes)
{
    ScopedLogCapture log;
    CParameterFileWriter writer;
    const ParameterFileBytes block(CParameterFileWriter::MAX_FILE_SIZE - 1, 0);
    ASSERT_EQ(writer.AppendBytes(block.data(), static_cast<std::uint32_t>(block.size())), 0);
    EXPECT_EQ(writer.AppendBytes(block.data(), 1), 1);
    EXPECT_EQ(writer.AppendChecksum(), 1);
    EXPECT_EQ(writer.GetSize(), CParameterFileWriter::MAX_FILE_SIZE - 1);
    EXPECT_TRUE(log.Contains("Not enough space to store all the parameters"));
}

TEST(ParameterFileReaderTest, DeviceAreaIsReadWithinItsBounds)
{
    const ParameterFileBytes content = ThreeRecordFile();
    CMemoryWindow window;
    std::memcpy(window.bytes, content.data(), content.size());
    // Trailing bytes after the checksum are left as 0xFF, as in a description block.
    std::memset(window.bytes + content.size(), 0xFF, 1024 - content.size());
    CParameterFileReader reader;
    ParameterFileCRecorder recorder;
    EXPECT_EQ(reader.ReadFromDevice(window, recorder), 0);
    EXPECT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(window.reads, 256);

    // No end marker within the area: refused, nothing beyond 1024 bytes read.
    ScopedLogCapture log;
    CMemoryWindow full;
    full.bytes[0] = 1;
    for (std::uint32_t offset = 4; offset + 8 <= 1024; offset += 8) {
        const std::uint8_t record[8] = {'a', 0, 6, 3, 0, 1, 2, 3};
        std::memcpy(full.bytes + offset, record, 8);
    }
    std::memset(full.bytes + 1024, 0xFF, 1024);
    ParameterFileCRecorder none;
    EXPECT_EQ(reader.ReadFromDevice(full, none), 1);
    EXPECT_TRUE(none.records.empty());
    EXPECT_LE(full.highest, 1020u);
    EXPECT_TRUE(log.Contains("Parameter file is corrupted"));
}

TEST_F(ParameterFileTest, FileWrittenInPiecesCarriesTheWholeChecksum)
{
    // The first piece is written by the caller, the last one closes the file
    // with the checksum continued from the first piece's.
    CParameterFileWriter first;
    first.WriteHeader(1);
    first.WriteValue32("Head", 8, 1);
    CParameterFileWriter last;
    last.WriteValue64("Tail", 9, 2);
    const std::uint32_t total = first.GetSize() + last.GetSize() + 3;
    auto file = File("Pieces");
    ASSERT_EQ(file->OpenWithSize(IFile::ModeWriteNew, total, true), 0);
    ASSERT_EQ(file->Write(0, first.GetData(), first.GetSize()), 0);
    ASSERT_EQ(last.WriteFileAt(*file, first.GetSize(), Fletcher16(first.GetData(), first.GetSize())), 0);

    CParameterFileReader reader;
    ParameterFileCRecorder recorder;
    EXPECT_EQ(reader.Read(*File("Pieces"), recorder, false), 0);
    ASSERT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(recorder.records[1].name, "Tail");
}

namespace {
struct SLengthSink
{
    EStatus Take(const char* name, std::uint8_t, std::uint16_t length, const std::uint8_t*)
    {
        last = std::string(name) + ":" + std::to_string(length);
        return CmdStatus::TooManyCharacters;
    }
    std::string last;
};
}  // namespace

TEST(ParameterFileReaderTest, MemberCallbackForwardsRecordsUnchanged)
{
    SLengthSink sink;
    CParameterFileReader::CCallback<SLengthSink, std::uint16_t> callback(sink, &SLengthSink::Take);
    const std::uint8_t value[4] = {};
    EXPECT_EQ(callback.OnParameter("Name", 6, 4, value), 5);
    EXPECT_EQ(sink.last, "Name:4");
    // A record longer than the member's length type is refused, not cut.
    EXPECT_EQ(callback.OnParameter("Long", 6, 70000, value), 1);
    EXPECT_EQ(sink.last, "Name:4");
}
