#include "CGenerateEsi.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <cstring>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CFSoE.h"
#include "CObjectDictionaryHelper.h"
#include "CSystemInfo.h"
#include "CanCore.h"
#include "CmdStatus.h"
#include "DeviceIdentity.h"
#include "HexText.h"
#include "Log.h"
#include "CControlFactoryParams.h"

namespace {

constexpr std::int32_t kGenerateEsi_LineAxisCount = 61;

constexpr std::uint32_t kGenerateEsi_FileVersion = 1150;
constexpr const char* kGenerateEsi_VendorName = "Halvestrom";
constexpr std::uint32_t kGenerateEsi_GroupSortOrder = 520;

constexpr const char* kGenerateEsi_Dc =
    "\t\t\t\t<Dc UnknownFRMW=\"1\">\r\n"
    "\t\t\t\t\t<OpMode>\r\n"
    "\t\t\t\t\t\t<Name>DcSync</Name>\r\n"
    "\t\t\t\t\t\t<Desc>DC-Synchronous</Desc>\r\n"
    "\t\t\t\t\t\t<AssignActivate>#x0300</AssignActivate>\r\n"
    "\t\t\t\t\t\t<CycleTimeSync0 Factor=\"1\">0</CycleTimeSync0>\r\n"
    "\t\t\t\t\t\t<ShiftTimeSync0>0</ShiftTimeSync0>\r\n"
    "\t\t\t\t\t\t<Sm No=\"2\"></Sm>\r\n"
    "\t\t\t\t\t\t<Sm No=\"3\"></Sm>\r\n"
    "\t\t\t\t\t</OpMode>\r\n"
    "\t\t\t\t\t<OpMode>\r\n"
    "\t\t\t\t\t\t<Name>DcOff</Name>\r\n"
    "\t\t\t\t\t\t<Desc>SM-Synchronous</Desc>\r\n"
    "\t\t\t\t\t\t<AssignActivate>#x0000</AssignActivate>\r\n"
    "\t\t\t\t\t\t<Sm No=\"2\"></Sm>\r\n"
    "\t\t\t\t\t\t<Sm No=\"3\"></Sm>\r\n"
    "\t\t\t\t\t</OpMode>\r\n"
    "\t\t\t\t</Dc>\r\n";

// The EEPROM of the one- and two-axis drives (one text for both). Category
// 2048 holds the drive's catalogue type-code pattern "VRX7T-XPEXVX-XXAX-XXXX"
// as hexadecimal ASCII.
constexpr const char* kGenerateEsi_EepromDrive =
    "\t\t\t\t<Eeprom>\r\n"
    "\t\t\t\t\t<ByteSize>3072</ByteSize>\r\n"
    "\t\t\t\t\t<ConfigData>800C246600000101</ConfigData>\r\n"
    "\t\t\t\t\t<BootStrap>00180004001c0004</BootStrap>\r\n"
    "\t\t\t\t\t<Category>\r\n"
    "\t\t\t\t\t\t<CatNo>2048</CatNo>\r\n"
    "\t\t\t\t\t\t<Data>56525837542D5850455856582D585841582D58585858</Data>\r\n"
    "\t\t\t\t\t</Category>\r\n"
    "\t\t\t\t</Eeprom>\r\n"
    "\t\t\t</Device>\r\n"
    "\t\t</Devices>\r\n";
constexpr const char* kGenerateEsi_EepromPowerSupply =
    "\t\t\t\t<Eeprom>\r\n"
    "\t\t\t\t\t<ByteSize>2048</ByteSize>\r\n"
    "\t\t\t\t\t<ConfigData>090000080000</ConfigData>\r\n"
    "\t\t\t\t\t<!-- The following line describes the setting of the SyncManager Buffers in Bootstrap Mode.    -->\r\n"
    "\t\t\t\t\t<!-- The little-endian format is used. SyncMan0 Start address: 0x1800, SyncMan0 length: 0x0400, -->\r\n"
    "\t\t\t\t\t<!-- SyncMan1 Start address: 0x1C00, SyncMan0 length: 0x0400. The EtherCAT master uses the     -->\r\n"
    "\t\t\t\t\t<!-- standard SyncManager settings from the Sm-tag within this file (see MBoxIn and MBoxOut)   -->\r\n"
    "\t\t\t\t\t<!-- in case that the following line does not exist.                                           -->\r\n"
    "\t\t\t\t\t<BootStrap>00180004001c0004</BootStrap>\r\n"
    "\t\t\t\t</Eeprom>\r\n"
    "\t\t\t</Device>\r\n"
    "\t\t</Devices>\r\n";
// Closes the Device and Devices elements when no EEPROM fragment does.
constexpr const char* kGenerateEsi_DeviceClose = "\t\t\t</Device>\r\n\t\t</Devices>\r\n";

// ---- the three 16 x 14 pictures: a "V" mark ----

constexpr std::uint32_t kGenerateEsi_ImageWidth = 16;
constexpr std::uint32_t kGenerateEsi_ImageHeight = 14;
// One row per string, top row first; 'X' is the mark, '.' the background.
constexpr std::array<const char*, kGenerateEsi_ImageHeight> kGenerateEsi_Mark{{
    "................",
    ".XX..........XX.",
    ".XX..........XX.",
    "..XX........XX..",
    "..XX........XX..",
    "...XX......XX...",
    "...XX......XX...",
    "....XX....XX....",
    "....XX....XX....",
    ".....XX..XX.....",
    ".....XX..XX.....",
    "......XXXX......",
    "......XXXX......",
    "................",
}};

void GenerateEsi_PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void GenerateEsi_PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    GenerateEsi_PutU16(bytes, value & 0xFFFFU);
    GenerateEsi_PutU16(bytes, value >> 16);
}

// A complete bottom-up Windows bitmap of the mark. 4 bits per pixel use a
// 16-colour palette (entry 0 the background, entry 1 the mark); 24 bits per
// pixel write the two colours directly.
std::vector<std::uint8_t> GenerateEsi_Bitmap(std::uint16_t bits_per_pixel, std::uint32_t pixels_per_metre,
                                             std::uint32_t colours_used, std::uint32_t background,
                                             std::uint32_t mark)
{
    const std::uint32_t palette_size = bits_per_pixel == 4 ? 16 * 4 : 0;
    const std::uint32_t row_size = kGenerateEsi_ImageWidth * bits_per_pixel / 8;
    const std::uint32_t pixel_size = row_size * kGenerateEsi_ImageHeight;
    const std::uint32_t offset = 14 + 40 + palette_size;
    std::vector<std::uint8_t> bytes;
    bytes.push_back('B');
    bytes.push_back('M');
    GenerateEsi_PutU32(bytes, offset + pixel_size);
    GenerateEsi_PutU32(bytes, 0);
    GenerateEsi_PutU32(bytes, offset);
    GenerateEsi_PutU32(bytes, 40);
    GenerateEsi_PutU32(bytes, kGenerateEsi_ImageWidth);
    GenerateEsi_PutU32(bytes, kGenerateEsi_ImageHeight);
    GenerateEsi_PutU16(bytes, 1);
    GenerateEsi_PutU16(bytes, bits_per_pixel);
    GenerateEsi_PutU32(bytes, 0);
    GenerateEsi_PutU32(bytes, pixel_size);
    GenerateEsi_PutU32(bytes, pixels_per_metre);
    GenerateEsi_PutU32(bytes, pixels_per_metre);
    GenerateEsi_PutU32(bytes, colours_used);
    GenerateEsi_PutU32(bytes, 0);
    const auto put_colour = [&bytes](std::uint32_t rgb) {
        bytes.push_back(static_cast<std::uint8_t>(rgb));
        bytes.push_back(static_cast<std::uint8_t>(rgb >> 8));
        bytes.push_back(static_cast<std::uint8_t>(rgb >> 16));
    };
    if (bits_per_pixel == 4) {
        for (std::uint32_t entry = 0; entry < 16; ++entry) {
            // Entry 0 the background, entry 1 the mark, then a grey ramp.
            const std::uint32_t grey = entry * 0x11U;
            put_colour(entry == 0 ? background : entry == 1 ? mark : (grey << 16) | (grey << 8) | grey);
            bytes.push_back(0);
        }
    }
    for (std::uint32_t row = kGenerateEsi_ImageHeight; row-- > 0;) {
        const char* pixels = kGenerateEsi_Mark[row];
        if (bits_per_pixel == 4) {
            for (std::uint32_t x = 0; x < kGenerateEsi_ImageWidth; x += 2) {
                const std::uint8_t high = pixels[x] == 'X' ? 1 : 0;
                const std::uint8_t low = pixels[x + 1] == 'X' ? 1 : 0;
                bytes.push_back(static_cast<std::uint8_t>((high << 4) | low));
            }
        } else {
            for (std::uint32_t x = 0; x < kGenerateEsi_ImageWidth; ++x) {
                put_colour(pixels[x] == 'X' ? mark : background);
            }
        }
    }
    return bytes;
}

std::string GenerateEsi_Hex(const std::vector<std::uint8_t>& bytes, bool upper_case)
{
    static constexpr const char* kLower = "0123456789abcdef";
    const char* digits = upper_case ? HexText::kDigits : kLower;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

const std::string& GenerateEsi_VendorImage()
{
    static const std::string image = GenerateEsi_Hex(GenerateEsi_Bitmap(4, 9840, 0, 0xFFFFFF, 0x1F3F8F), false);
    return image;
}

const std::string& GenerateEsi_DriveImage()
{
    static const std::string image = GenerateEsi_Hex(GenerateEsi_Bitmap(24, 3780, 0, 0xFFFFFF, 0x1F3F8F), true);
    return image;
}

const std::string& GenerateEsi_PowerSupplyImage()
{
    static const std::string image = GenerateEsi_Hex(GenerateEsi_Bitmap(4, 3780, 16, 0xFFFFFF, 0xC06010), true);
    return image;
}

}  // namespace

CGenerateEsi::CGenerateEsi(CCharBuf& output, std::uint8_t axis_count, bool safety_fitted, bool fs3,
                           const CSystemInfo& system_info, std::unique_ptr<Safety::CSafetySystem>* safety_device,
                           std::uint8_t sm2_default_size, std::uint8_t sm3_default_size)
    : CGenerateEsi(output, axis_count, safety_fitted, fs3, system_info, safety_device, sm2_default_size,
                   sm3_default_size, EsiModuleDefinitions())
{
}

CGenerateEsi::CGenerateEsi(CCharBuf& output, std::uint8_t axis_count, bool safety_fitted, bool fs3,
                           const CSystemInfo& system_info, std::unique_ptr<Safety::CSafetySystem>* safety_device,
                           std::uint8_t sm2_default_size, std::uint8_t sm3_default_size,
                           EsiModuleDefinitions module_definitions)
    : m_axis_count(axis_count),
      m_safety_fitted(safety_fitted),
      m_system_info(system_info),
      m_sm2_default_size(sm2_default_size),
      m_sm3_default_size(sm3_default_size),
      m_safety_device(safety_device),
      m_output(&output),
      m_document(&output),
      m_module_definitions(std::move(module_definitions))
{
    VRX_ASSERT_AT(axis_count <= 2, SOURCE_PATH, kGenerateEsi_LineAxisCount);
    BuildModuleList(fs3);
}

CGenerateEsi::~CGenerateEsi() = default;

void CGenerateEsi::Fail(int line, const std::string& message)
{
    throw std::runtime_error(std::string("file: ") + SOURCE_PATH + " line: " + std::to_string(line) + " - " +
                             message);
}

std::uint8_t CGenerateEsi::GetDeviceKind() const
{
    return m_system_info.GetControlFactoryParams().GetBoardType();
}

EStatus CGenerateEsi::Generate()
{
    try {
        m_output = m_document;
        m_name_index = EsiObjectNameIndex();
        WriteText(BuildDeviceHeader(m_system_info));
        const std::uint8_t kind = GetDeviceKind();
        if (CControlFactoryParams::IsDriveBoardType(kind)) {
            WriteProfile(402, true, 0);
        } else if (kind == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
            WriteProfile(401, false, 0);
        }
        WriteFmmuSmSu();
        WriteDevicePdos(PDO_KIND_RX);
        WriteDevicePdos(PDO_KIND_TX);
        WriteMailbox();
        WriteDc();
        WriteSlots();
        WriteEeprom();
        WriteText("\t\t<Modules>\r\n");
        for (const EsiModule& module : m_modules) {
            WriteModule(module);
        }
        WriteText("\t\t</Modules>\r\n");
        WriteText("\t</Descriptions>\r\n");
        WriteText("</EtherCATInfo>\r\n");
    } catch (const std::exception& failure) {
        m_output = m_document;
        m_output->Clear();
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", failure.what());
        return CmdStatus::UnknownFault;
    }
    return STATUS_SUCCESS;
}

// ---- output primitives ----

void CGenerateEsi::WriteTabs(std::uint32_t count)
{
    static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    while (count > 0) {
        const std::uint32_t run = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(kTabs.size()));
        *m_output << kTabs.substr(0, run);
        count -= run;
    }
}

void CGenerateEsi::WriteFormatted(const char* format, ...)
{
    // Formatted into a local area first; a piece that does not fit is
    // formatted again at its full length, so nothing is ever dropped.
    char local[256];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(local, sizeof(local), format, arguments);
    va_end(arguments);
    if (length < 0) {
        va_end(again);
        Fail(__LINE__, std::string("formatting failed for ") + format);
    }
    if (static_cast<std::size_t>(length) < sizeof(local)) {
        va_end(again);
        *m_output << std::string_view(local, static_cast<std::size_t>(length));
        return;
    }
    std::string whole(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, again);
    va_end(again);
    whole.resize(static_cast<std::size_t>(length));
    *m_output << std::string_view(whole);
}

void CGenerateEsi::WriteText(const char* text)
{
    *m_output << text;
}

std::string CGenerateEsi::Escape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped.push_back(c); break;
        }
    }
    return escaped;
}

void CGenerateEsi::WriteEscaped(const std::string& text)
{
    if (text.find_first_of("&<>\"") == std::string::npos) {
        *m_output << std::string_view(text);
    } else {
        *m_output << std::string_view(Escape(text));
    }
}

void CGenerateEsi::WriteU16(std::uint16_t value)
{
    CCharBuf::CNumberFormatGuard decimal(*m_output, CCharBuf::kModeDecimal);
    *m_output << value;
}

void CGenerateEsi::WriteI16(std::int16_t value)
{
    CCharBuf::CNumberFormatGuard decimal(*m_output, CCharBuf::kModeDecimal);
    *m_output << value;
}

void CGenerateEsi::WriteI32(std::int32_t value)
{
    CCharBuf::CNumberFormatGuard decimal(*m_output, CCharBuf::kModeDecimal);
    *m_output << value;
}

void CGenerateEsi::WriteU32(std::uint32_t value)
{
    CCharBuf::CNumberFormatGuard decimal(*m_output, CCharBuf::kModeDecimal);
    *m_output << value;
}

std::string CGenerateEsi::LittleEndianHex(std::uint64_t value, std::uint16_t bits)
{
    char text[16];
    switch (bits) {
    case 8: std::snprintf(text, sizeof(text), "%02x", static_cast<unsigned>(value & 0xFFU)); break;
    case 16: {
        const auto low = static_cast<std::uint16_t>(value);
        std::snprintf(text, sizeof(text), "%04x", static_cast<unsigned>(((low & 0xFFU) << 8) | (low >> 8)));
        break;
    }
    case 32: {
        const auto word = static_cast<std::uint32_t>(value);
        const std::uint32_t reversed = ((word & 0xFFU) << 24) | ((word & 0xFF00U) << 8) | ((word >> 8) & 0xFF00U) |
                                       (word >> 24);
        std::snprintf(text, sizeof(text), "%08x", reversed);
        break;
    }
    default: return {};
    }
    return text;
}

// ---- the device header ----

std::string CGenerateEsi::BuildDeviceHeader(const CSystemInfo& system_info)
{
    const std::uint8_t kind = system_info.GetControlFactoryParams().GetBoardType();
    const char* model = system_info.GetModelNumber();
    const std::uint32_t product_code =
        CObjectDictionaryHelper::GetProductCode(model, model != nullptr ? std::strlen(model) : 0);
    const std::string device_name = CObjectDictionaryHelper::GetDeviceName(product_code);

    const char* group_type = "Drive";
    const char* group_name = "Drives";
    const std::string* group_image = &GenerateEsi_DriveImage();
    const char* suffix = "";
    switch (kind) {
    case CControlFactoryParams::BOARD_TYPE_STANDARD: suffix = " EtherCAT Drive"; break;
    case CControlFactoryParams::BOARD_TYPE_LINE_UP: suffix = " Slice Drive"; break;
    case CControlFactoryParams::BOARD_TYPE_ORVANE: suffix = " Orvane Drive"; break;
    case CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY:
        group_type = "Centralized Power Supply / IO";
        group_name = "Power supply";
        group_image = &GenerateEsi_PowerSupplyImage();
        break;
    default: break;
    }

    std::ostringstream text;
    text << "<?xml version=\"1.0\"?>\r\n"
         << "<EtherCATInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
         << " xsi:noNamespaceSchemaLocation=\"EtherCATInfo.xsd\" Version=\"1.2\">\r\n"
         << "\t<Vendor FileVersion=\"" << kGenerateEsi_FileVersion << "\">\r\n"
         << "\t\t<Id>" << DeviceIdentity::VENDOR_ID << "</Id>\r\n"
         << "\t\t<Name>" << kGenerateEsi_VendorName << "</Name>\r\n"
         << "\t\t<ImageData16x14>" << GenerateEsi_VendorImage() << "</ImageData16x14>\r\n"
         << "\t</Vendor>\r\n"
         << "\t<Descriptions>\r\n"
         << "\t\t<Groups>\r\n"
         << "\t\t\t<Group SortOrder=\"" << kGenerateEsi_GroupSortOrder << "\">\r\n"
         << "\t\t\t\t<Type>" << Escape(group_type) << "</Type>\r\n"
         << "\t\t\t\t<Name LcId=\"1033\">" << group_name << "</Name>\r\n"
         << "\t\t\t\t<ImageData16x14>" << *group_image << "</ImageData16x14>\r\n"
         << "\t\t\t</Group>\r\n"
         << "\t\t</Groups>\r\n"
         << "\t\t<Devices>\r\n"
         << "\t\t\t<Device Physics=\"YY\">\r\n"
         << "\t\t\t\t<Type ProductCode=\"#x" << std::hex << product_code << "\" RevisionNo=\"#x"
         << DeviceIdentity::REVISION_NUMBER << std::dec << "\" CheckRevisionNo=\"EQ_OR_G\">" << Escape(device_name)
         << "</Type>\r\n"
         << "\t\t\t\t<Name LcId=\"1033\"><![CDATA[" << device_name << suffix << " (CoE)]]></Name>\r\n"
         << "\t\t\t\t<Info>\r\n"
         << "\t\t\t\t\t<StateMachine>\r\n"
         << "\t\t\t\t\t\t<Timeout>\r\n"
         << "\t\t\t\t\t\t\t<PreopTimeout>5000</PreopTimeout>\r\n"
         << "\t\t\t\t\t\t\t<SafeopOpTimeout>60000</SafeopOpTimeout>\r\n"
         << "\t\t\t\t\t\t\t<BackToInitTimeout>5000</BackToInitTimeout>\r\n"
         << "\t\t\t\t\t\t\t<BackToSafeopTimeout>1000</BackToSafeopTimeout>\r\n"
         << "\t\t\t\t\t\t</Timeout>\r\n"
         << "\t\t\t\t\t\t<Behavior StartToSafeopNoSync=\"true\"></Behavior>\r\n"
         << "\t\t\t\t\t</StateMachine>\r\n"
         << "\t\t\t\t\t<Mailbox>\r\n"
         << "\t\t\t\t\t\t<Timeout>\r\n"
         << "\t\t\t\t\t\t\t<RequestTimeout>3000</RequestTimeout>\r\n"
         << "\t\t\t\t\t\t\t<ResponseTimeout>3000</ResponseTimeout>\r\n"
         << "\t\t\t\t\t\t</Timeout>\r\n"
         << "\t\t\t\t\t</Mailbox>\r\n"
         << "\t\t\t\t</Info>\r\n"
         << "\t\t\t\t<GroupType>" << Escape(group_type) << "</GroupType>\r\n";
    return text.str();
}

// ---- device parts ----

void CGenerateEsi::WriteProfile(std::uint16_t profile_number, bool with_channel_count, std::uint32_t module)
{
    WriteTabs(4);
    WriteText("<Profile>\r\n");
    if (profile_number != 0) {
        WriteTabs(5);
        WriteFormatted("<ProfileNo>%d</ProfileNo>\r\n", profile_number);
    }
    if (with_channel_count) {
        WriteTabs(5);
        WriteText("<ChannelCount>");
        WriteU16(m_axis_count);
        WriteText("</ChannelCount>\r\n");
    }
    WriteTabs(5);
    WriteText("<Dictionary>\r\n");
    WriteDataTypes(module);
    WriteObjects(module);
    WriteTabs(5);
    WriteText("</Dictionary>\r\n");
    WriteTabs(4);
    WriteText("</Profile>\r\n");
}

void CGenerateEsi::WriteFmmuSmSu()
{
    const std::uint8_t kind = GetDeviceKind();
    const bool drive = CControlFactoryParams::IsDriveBoardType(kind);
    if (!drive && kind != CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
        return;
    }
    std::uint16_t sm2_size = m_sm2_default_size;
    std::uint16_t sm3_size = m_sm3_default_size;
    if (drive && m_safety_fitted) {
        const std::uint8_t axes = m_system_info.GetAxisCount();
        sm2_size = static_cast<std::uint16_t>(sm2_size + Safety::CFSoE::MASTER_LENGTH_MODULE * axes);
        sm3_size = static_cast<std::uint16_t>(sm3_size + Safety::CFSoE::SLAVE_LENGTH_MODULE * axes);
    }
    WriteTabs(4);
    WriteText("<Fmmu>Outputs</Fmmu>\r\n");
    WriteTabs(4);
    WriteText("<Fmmu>Inputs</Fmmu>\r\n");
    WriteTabs(4);
    WriteText("<Fmmu>MBoxState</Fmmu>\r\n");
    WriteTabs(4);
    WriteText("<Sm MinSize=\"68\" MaxSize=\"512\" DefaultSize=\"512\" StartAddress=\"#x1800\" ControlByte=\"#x26\" "
              "Enable=\"1\">MBoxOut</Sm>\r\n");
    WriteTabs(4);
    WriteText("<Sm MinSize=\"68\" MaxSize=\"512\" DefaultSize=\"512\" StartAddress=\"#x1C00\" ControlByte=\"#x22\" "
              "Enable=\"1\">MBoxIn</Sm>\r\n");
    WriteTabs(4);
    WriteText("<Sm StartAddress=\"#x1100\" DefaultSize=\"");
    WriteU16(sm2_size);
    WriteText("\" ControlByte=\"#x64\" Enable=\"1\">Outputs</Sm>\r\n");
    WriteTabs(4);
    WriteText("<Sm StartAddress=\"#x1300\" DefaultSize=\"");
    WriteU16(sm3_size);
    WriteText("\" ControlByte=\"#x20\" Enable=\"1\">Inputs</Sm>\r\n");
    WriteTabs(4);
    WriteText(drive ? "<Su>Drives</Su>\r\n" : "<Su>VRX7T-MC</Su>\r\n");
}

void CGenerateEsi::WriteMailbox()
{
    WriteTabs(4);
    WriteText("<Mailbox DataLinkLayer=\"1\">\r\n");
    WriteTabs(5);
    WriteText("<EoE IP=\"0\" MAC=\"1\"></EoE>\r\n");
    WriteTabs(5);
    WriteText("<CoE SdoInfo=\"1\" PdoAssign=\"1\" PdoConfig=\"1\">\r\n");
    for (std::uint8_t axis = 0; axis < m_axis_count; ++axis) {
        const auto index = [axis](std::uint16_t first) {
            return CObjectDictionaryHelper::AxisObjectIndex(first, static_cast<std::uint16_t>(axis + 1U));
        };
        WriteInitCmd("PS", index(0x6060), 0, 8);
        WriteInitCmd("PS", index(0x60C2), 1, 2);
        WriteInitCmd("PS", index(0x60C2), 2, -3);
        WriteInitCmd("PS", index(0x6096), 1, 60);
        WriteInitCmd("PS", index(0x6096), 2, 65536);
    }
    WriteTabs(5);
    WriteText("</CoE>\r\n");
    WriteTabs(5);
    WriteText("<FoE></FoE>\r\n");
    WriteTabs(4);
    WriteText("</Mailbox>\r\n");
}

void CGenerateEsi::WriteInitCmd(const char* transition, std::uint16_t index, std::uint8_t sub_index,
                                std::int64_t value)
{
    const CanCoreEntry& entry = FindEntry(index);
    const std::uint16_t bits = GetBitSize(entry, sub_index, false);
    const std::string comment = sub_index != 0 ? GetSubIndexName(entry, sub_index) : GetObjectName(entry);
    WriteTabs(6);
    WriteText("<InitCmd>\r\n");
    WriteTabs(7);
    WriteFormatted("<Transition>%s</Transition>\r\n", transition);
    WriteTabs(7);
    WriteFormatted("<Index>#x%X</Index>\r\n", index);
    WriteTabs(7);
    WriteFormatted("<SubIndex>%d</SubIndex>\r\n", sub_index);
    WriteTabs(7);
    WriteText("<Data>");
    WriteText(LittleEndianHex(static_cast<std::uint64_t>(value), bits));
    WriteText("</Data>\r\n");
    WriteTabs(7);
    WriteText("<Comment>");
    WriteEscaped(comment);
    WriteText("</Comment>\r\n");
    WriteTabs(6);
    WriteText("</InitCmd>\r\n");
}

void CGenerateEsi::WriteDc()
{
    WriteText(kGenerateEsi_Dc);
}

void CGenerateEsi::WriteEeprom()
{
    // A power supply has its own EEPROM whatever its axis count; every other
    // device closes its Device element even without an EEPROM fragment, so
    // the document stays well-formed.
    if (GetDeviceKind() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
        WriteText(kGenerateEsi_EepromPowerSupply);
    } else if (m_axis_count == 1 || m_axis_count == 2) {
        WriteText(kGenerateEsi_EepromDrive);
    } else {
        WriteText(kGenerateEsi_DeviceClose);
    }
}

