// The keyword scan of a loaded block model: every block that declares
// keywords in its extra data gets them here, bound to its values (gains,
// limits, tables, observer matrices, outputs); some kinds also get write
// hooks that prepare the block again after each write, or have their routine
// chosen from their parameters. Interface blocks are pointed at the data of
// the drive keyword they stand for. Runs on main at start-up, before the
// keyword service starts; the hooks run later on service_thread.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "AssertException.h"
#include "CAxis.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CConvertCommandData.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CTessaformDrive.h"
#include "CmdHndlDataTypes.h"
#include "Convert/CConvert.h"
#include "Convert/KIGainConversion.h"
#include "Convert/PLKPGainConversion.h"
#include "Log.h"
#include "Tessaform/CBoxcarFilter.h"
#include "Tessaform/CModel.h"
#include "Tessaform/TfBlockCommands.h"
#include "Utilities.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"
#include "parse_blocks/CParseBlock.h"
#include "parse_blocks/CParseBlockFilter.h"

namespace {

using BlockInfo = Tessaform::CTessaformModelInfo::BlockInfo;
using BlockRef::Load;
using BlockRef::Store;

constexpr const char* TESSAFORM_DRIVE_KEYWORD_SCAN_SOURCE_PATH = "drive/src/CTessaformDrive";

constexpr const char* OBSERVER_ABORTED = "Observer for model [%s] aborted: Observer name: [%s] was not parsed correctly";
constexpr const char* NO_OBJECT_ID = "No Object Id for Required Block type: %d";
constexpr const char* NO_COMMAND = "No Command for ObjId[%d] & instance[%d]";
constexpr const char* SCAN_BLOCK_LEFT = "Model %d, Block: %s, keywords not made (%s:%d)";

// Block type codes of the kinds the scan handles.
namespace Kind {
constexpr std::uint16_t ABS = 1, ACOS = 2, ASIN = 7, ATAN = 8, ATAN2 = 9, AUTO_NULL = 10, BIQ = 11, BROL = 13,
                        CLIP = 15, CLIP2 = 16, COMP = 18, CONSTANT = 19, COS = 20, COUNTER = 21, DEADBAND = 22,
                        DELAY = 23, DIFF = 24, DIV = 25, GAIN = 32, INTEGRATOR_R = 33, INTERPOLATOR = 34, LATCH = 38,
                        LOOKUP = 39, MODULO = 44, MULT = 49, OBS = 50, OUTPUT = 51, PID_R = 52, POWER = 54, PULSE = 55,
                        ROL = 56, SELECTOR = 57, SIGN = 58, SIN = 59, SUM = 61, SWITCH = 62, RATE_LIMITER = 66,
                        ACCDEC_LIMITER = 71, VL_CMD = 73, VL_FB = 74, IL_FF = 75, VL_ERR = 76, PL_ERR = 77,
                        PL_LOOPFB = 78, PL_CMD = 79, PLINTOUT = 87, MTVCMD = 88, VL_OPENLOOPFBINTERNAL = 96,
                        VL_PIOUTINTERNAL = 97, IL_PREBODEEXCITATION = 98, VL_FF = 99, PL_PIOUTINTERNAL = 100,
                        SUM_S64 = 106, DIFF_S64 = 107, LOWPASS_S64 = 108, PL_ERR_S64 = 112, PL_LOOPFB_S64 = 113,
                        PL_CMD_S64 = 114, CONSTANT_S64 = 115, LOOKUP_INT = 119, SWITCH_S64 = 123, TF_FBUS_IN = 124,
                        GAIN_S64 = 126, OUTPUT_D = 127, INTEGRATOR_S64 = 128, KEYWORDINPUT = 129,
                        KEYWORDINPUT_S64 = 130, KEYWORDOUTPUT = 132, KEYWORDOUTPUT_S64 = 133, GAINTABLE = 135,
                        ACCEL_DIFF = 136, MOVINGAVG_S64 = 137;
}  // namespace Kind

// Attribute bits the scan adds: non-volatile integer for sizes, modes and
// on/off keywords; the observer order's read-only, unlisted integer.
constexpr std::uint32_t ATTR_SETTING = KeywordAttributes::NV | KeywordAttributes::INTEGER;
constexpr std::uint32_t ATTR_ORDER = KeywordAttributes::READ_ONLY | KeywordAttributes::UNLISTED | KeywordAttributes::INTEGER;

// Data-type codes of bound block values.
constexpr std::uint8_t CODE_S8 = 1;
constexpr std::uint8_t TESSAFORM_DRIVE_KEYWORD_SCAN_CODE_U8 = 2;
constexpr std::uint8_t TESSAFORM_DRIVE_KEYWORD_SCAN_CODE_DOUBLE = 14;

// The limits of a table's size keyword.
std::shared_ptr<CCommandLimitsMinMax<std::int32_t>> TableSizeLimits()
{
    return std::make_shared<CCommandLimitsMinMax<std::int32_t>>(CParseBlockFilter::MIN_TABLE_LENGTH,
                                                                CParseBlockFilter::MAX_TABLE_LENGTH);
}

// A keyword declaration read from the extra data.
struct SKeywordDecl
{
    std::string name;
    std::uint8_t units = 0;
    std::uint32_t attributes = 0;
    bool Present() const { return !name.empty(); }
};

// Whether a keyword name names one of the read-only loop signals of an axis
// that interface blocks write (AXIS<n>.<signal>, any case, the way the
// command list would find it): a block keyword may not name them.
bool NamesLoopSignal(const std::string& name)
{
    const std::string upper = ToUpperAscii(name);
    if (upper.rfind("AXIS", 0) != 0) {
        return false;
    }
    std::size_t pos = 4;
    while (pos < upper.size() && std::isdigit(static_cast<unsigned char>(upper[pos])) != 0) {
        ++pos;
    }
    if (pos == 4 || pos >= upper.size() || upper[pos] != '.') {
        return false;
    }
    return CTessaformDrive::IsLoopSignalRemainder(upper.substr(pos + 1));
}

// The areas of a block as the block library's preparations see them.
BlockLibrary::SBlockAreas AreasOf(const BlockInfo& info)
{
    BlockLibrary::SBlockAreas areas;
    areas.parameters = info.parameters;
    areas.parameterBytes = info.parameterBytes;
    areas.outputs = info.outputs;
    areas.outputBytes = info.outputBytes;
    areas.model = dynamic_cast<Tessaform::CModel*>(info.owner);
    return areas;
}

// The five hooks shared by every block, made once (the gain table's hook
// holds its model and is made per model). Each runs on
// service_thread after an accepted write of a block keyword; the argument is
// the block's BlockInfo.
struct SSharedHooks
{
    CCommand::WriteCallback lowPass;
    CCommand::WriteCallback movingAverage;
    CCommand::WriteCallback gainS64;
    CCommand::WriteCallback lookup;
    CCommand::WriteCallback lookupInt;
};

template <EStatus (*Prepare)(const BlockLibrary::SBlockAreas&)>
CCommand::WriteCallback PrepareHook()
{
    return [](void* argument) -> EStatus {
        return argument != nullptr ? Prepare(AreasOf(*static_cast<const BlockInfo*>(argument))) : STATUS_SUCCESS;
    };
}

const SSharedHooks& SharedHooks()
{
    static const SSharedHooks hooks{
        PrepareHook<&BlockLibrary::CLowPassFilterS64::Prepare>(),
        PrepareHook<&BlockLibrary::PrepareMovingAverage>(),
        PrepareHook<&BlockLibrary::PrepareGainS64>(),
        PrepareHook<&BlockLibrary::CLookupTableDbl::Prepare>(),
        PrepareHook<&BlockLibrary::CLookupTableInt::Prepare>(),
    };
    return hooks;
}

}  // namespace

// The working state of the scan of one block.
struct CTessaformDrive::SKeywordScan
{
    SKeywordScan(CTessaformDrive& owner, std::uint16_t model_slot, BlockInfo& block_info, const std::string& block_name,
                 Tessaform::CModel* block_model)
        : drive(owner), slot(model_slot), info(block_info), block(block_name), model(block_model),
          factory(model_slot <= 4)
    {
    }

    CTessaformDrive& drive;
    std::uint16_t slot;
    BlockInfo& info;
    const std::string& block;
    Tessaform::CModel* model;
    bool factory;
    std::uint16_t instance = 1;
    std::string prefix;
    std::string rest;
    std::uint8_t split = 0;

    // ---- the block's areas ----

    bool FitsParameters(std::size_t end) const { return info.parameters != nullptr && end <= info.parameterBytes; }
    bool FitsOutputs(std::size_t end) const { return info.outputs != nullptr && end <= info.outputBytes; }
    std::uint8_t* P(std::size_t offset) const { return info.parameters + offset; }
    std::uint8_t* O(std::size_t offset = 0) const { return info.outputs + offset; }
    template <typename T>
    T* PAs(std::size_t offset) const
    {
        return reinterpret_cast<T*>(P(offset));
    }
    template <typename T>
    T* OAs(std::size_t offset = 0) const
    {
        return reinterpret_cast<T*>(O(offset));
    }
    double Rate() const { return GetBlockRate(info.SubSample); }
    // The unit converter of a kind for the axis of the instance (none for
    // an instance that names no axis).
    std::shared_ptr<CConvertCommandData> AxisConverter(CConvert::EKind kind) const
    {
        return instance >= 1 && instance <= CConvert::AXIS_COUNT ? CConvert::GetConverter(kind, CId(instance))
                                                                 : nullptr;
    }

    // A block error of the model, charged to every axis index as the
    // linking reports its errors.
    void ReportBlockError(const char* what) const
    {
        const std::string text = "Model " + std::to_string(slot) + ", Block: " + block + ", " + what + " invalid";
        for (std::uint16_t axis_index = 0; axis_index < AXIS_RECORDS; ++axis_index) {
            drive.ReportFault(FAULT_INVALID_BLOCK, axis_index, text, slot);
        }
    }
    // The areas a kind needs; a block whose areas are smaller is a model
    // error and gets nothing.
    bool Needs(std::size_t parameter_end, std::size_t output_end) const
    {
        if (FitsParameters(parameter_end) && FitsOutputs(output_end)) {
            return true;
        }
        ReportBlockError("parameters");
        return false;
    }

    // ---- the keyword declarations of the extra data ----

    std::string RawNameAt(std::size_t offset) const
    {
        if (info.extra == nullptr || offset + KeywordAttributes::NAME_SIZE > info.extraBytes) {
            return {};
        }
        const char* text = reinterpret_cast<const char*>(info.extra + offset);
        return std::string(text, strnlen(text, KeywordAttributes::NAME_SIZE));
    }
    // The name of a keyword the block declares.
    std::string NameAt(std::size_t offset)
    {
        std::string name = RawNameAt(offset);
        if (!name.empty() && NamesLoopSignal(name)) {
            // The loop signals are written by the interface blocks only.
            ReportBlockError("keyword");
            return {};
        }
        return name;
    }
    std::uint32_t U32At(std::size_t offset) const
    {
        return info.extra != nullptr && offset + 4 <= info.extraBytes ? Load<std::uint32_t>(info.extra + offset) : 0;
    }
    std::uint8_t U8At(std::size_t offset) const
    {
        return info.extra != nullptr && offset < info.extraBytes ? info.extra[offset] : 0;
    }
    // Full form: name, units at +32, attribute word at +36.
    SKeywordDecl Full(std::size_t offset)
    {
        if (info.extra == nullptr || offset + KeywordAttributes::SIZE > info.extraBytes) {
            return {};
        }
        return {NameAt(offset), U8At(offset + KeywordAttributes::UNITS_OFFSET),
                U32At(offset + KeywordAttributes::FLAGS_OFFSET)};
    }
    // Short form: name, attribute word at +32, units 0.
    SKeywordDecl Short(std::size_t offset)
    {
        if (info.extra == nullptr || offset + KeywordAttributes::SHORT_SIZE > info.extraBytes) {
            return {};
        }
        return {NameAt(offset), 0, U32At(offset + KeywordAttributes::SHORT_FLAGS_OFFSET)};
    }
    // A name with units and attribute word kept elsewhere.
    SKeywordDecl Named(std::size_t name_offset, std::uint8_t units, std::uint32_t attributes)
    {
        return {NameAt(name_offset), units, attributes};
    }

    // ---- the services ----

    // Splits a name; false when it is refused (the block ends then).
    bool Split(const std::string& name)
    {
        split = drive.SplitKeywordName(prefix, name, instance, rest, factory);
        return split != 0;
    }
    // The registration name of the last split.
    std::string RegistrationName() const { return KeywordRegistrationName(split, prefix, rest); }

    KeywordCreateResult Double(const SKeywordDecl& decl, double* value, std::shared_ptr<CConvertCommandData> converter = {},
                               std::shared_ptr<CCommandLimits> limits = {})
    {
        return drive.CreateDoubleKeyword(slot, decl.name, value, decl.units, decl.attributes, &info,
                                         std::move(converter), std::move(limits));
    }
    KeywordCreateResult Int64(const SKeywordDecl& decl, std::int64_t* value, std::shared_ptr<CCommandLimits> limits = {})
    {
        return drive.CreateInt64Keyword(slot, decl.name, value, decl.units, decl.attributes, nullptr, &info, {},
                                        std::move(limits));
    }
    KeywordCreateResult Int32(const SKeywordDecl& decl, std::int32_t* value, std::shared_ptr<CCommandLimits> limits)
    {
        return drive.CreateInt32Keyword(slot, decl.name, value, decl.units, decl.attributes, nullptr, &info, {},
                                        std::move(limits));
    }
    KeywordCreateResult UInt8(const SKeywordDecl& decl, std::uint8_t* value, std::shared_ptr<CCommandLimits> limits,
                              const EnumDescription* description = nullptr)
    {
        return drive.CreateUInt8Keyword(slot, decl.name, value, decl.units, decl.attributes, description, &info, {},
                                        std::move(limits));
    }
    void Hook(const CCommand::WriteCallback& hook, void* value, const KeywordCreateResult& made)
    {
        if (made.keyword != nullptr && made.status == STATUS_SUCCESS) {
            drive.AttachWriteHook(hook, &info, value, CExpected<CCommand*>(made.keyword));
        }
    }
    // Registers a keyword the scan built itself; one the command list
    // refuses is skipped and the model loads on.
    CCommand* Register(const std::string& name, CCommand* command)
    {
        return drive.RegisterBlockKeyword(slot, name, command);
    }

    // The re-point hook of a table keyword: a function object of the
    // model, its handle stored at a parameter offset. The gain and lookup
    // tables call it with the index range and the old and new tables.
    void StoreRepointHook(std::size_t offset, CCommand* command)
    {
        if (model == nullptr || command == nullptr) {
            return;
        }
        auto hook = std::make_shared<Tessaform::TableRepointHook>(
            [command](std::uint16_t first, std::uint16_t last, void* old_array, void* new_array) {
                return command->SetIndexRange(first, last, old_array, new_array);
            });
        Store<std::uint32_t>(P(offset), model->AddObject(std::move(hook)));
    }
    // The table of a handle at a parameter offset, when it holds at least
    // `count` elements of `element` bytes.
    std::uint8_t* Table(std::size_t handle_offset, std::int32_t count, std::size_t element) const
    {
        std::vector<std::uint8_t>* table =
            model != nullptr ? model->GetTable(Load<std::uint32_t>(P(handle_offset))) : nullptr;
        if (table == nullptr || count < 0 || table->size() < static_cast<std::size_t>(count) * element) {
            return nullptr;
        }
        return table->data();
    }

    // ---- the kinds ----

    void OutputOnly(const SKeywordDecl& decl)
    {
        if (decl.Present() && Needs(0, 8)) {
            (void)Double(decl, OAs<double>());
        }
    }
    void Output64(const SKeywordDecl& decl)
    {
        if (decl.Present() && Needs(0, 8)) {
            (void)Int64(decl, OAs<std::int64_t>());
        }
    }
    // A parameter keyword without a split before it.
    void Parameter(const SKeywordDecl& decl, std::size_t offset)
    {
        if (decl.Present()) {
            (void)Double(decl, PAs<double>(offset));
        }
    }
    // A parameter held in internal units: split, convert, create. False
    // when the name is refused.
    bool ConvertedParameter(const SKeywordDecl& decl, std::size_t offset)
    {
        if (!decl.Present()) {
            return true;
        }
        if (!Split(decl.name)) {
            return false;
        }
        drive.ConvertToInternal(instance, *PAs<double>(offset), static_cast<std::int8_t>(decl.units), nullptr);
        (void)Double(decl, PAs<double>(offset));
        return true;
    }

    void ConstantS64()
    {
        const SKeywordDecl decl = Full(0);
        if (decl.Present() && Needs(8, 0) && Split(decl.name)) {
            (void)Int64(decl, PAs<std::int64_t>(0));
        }
    }

    void RoutineChoice(EStatus (*prepare)(const BlockLibrary::SBlockAreas&), const SKeywordDecl& decl)
    {
        if (!Needs(BlockLibrary::OPERATOR_ROUTINE + 4, 8)) {
            return;
        }
        if (decl.Present()) {
            (void)Double(decl, OAs<double>());
        }
        (void)prepare(AreasOf(info));
    }

    void Comp()
    {
        if (!Needs(BlockLibrary::OPERATOR_ROUTINE + 4, 8)) {
            return;
        }
        const SKeywordDecl decl = Short(0);
        if (decl.Present()) {
            (void)Double(decl, OAs<double>());
        }
        Store<std::int32_t>(P(8), 0);
        (void)BlockLibrary::PrepareCompare(AreasOf(info));
    }

    void Delay(std::size_t offset, std::uint8_t minimum, std::uint8_t maximum)
    {
        if (!Needs(offset + 1, 8)) {
            return;
        }
        const SKeywordDecl count = Short(0);
        if (count.Present()) {
            (void)UInt8({count.name, 0, count.attributes}, P(offset),
                        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(minimum, maximum));
        }
        OutputOnly(Full(36));
    }

    void PidR()
    {
        if (!Needs(56, 8)) {
            return;
        }
        for (std::size_t k = 0; k < 5; ++k) {
            Parameter(Short(36 * k), 16 + 8 * k);
        }
        OutputOnly(Full(180));
    }

    void Constant()
    {
        const SKeywordDecl decl = Full(0);
        if (!decl.Present() || !Needs(8, 0) || !Split(decl.name)) {
            return;
        }
        std::shared_ptr<CConvertCommandData> converter;
        std::shared_ptr<CCommandLimits> limits;
        switch (static_cast<std::int8_t>(decl.units)) {
        case 1:
            converter = AxisConverter(CConvert::KIND_POSITION_DOUBLE);
            limits = drive.GetUnitsLimits(instance, 1);
            break;
        case 2:
            converter = AxisConverter(CConvert::KIND_VELOCITY_DOUBLE);
            limits = std::make_shared<CCommandLimitsMinMax<double>>(0.0, 447392416.0);
            break;
        case 8:
            converter = KIGainConversion::MakeConverter(Rate());
            break;
        default:
            break;
        }
        drive.ConvertToInternal(instance, *PAs<double>(0), static_cast<std::int8_t>(decl.units), converter);
        (void)Double(decl, PAs<double>(0), converter, limits);
    }

    void Gain()
    {
        if (!Needs(16, 8)) {
            return;
        }
        const SKeywordDecl decl = Full(0);
        if (decl.Present()) {
            if (!Split(decl.name)) {
                return;
            }
            std::shared_ptr<CConvertCommandData> converter;
            if (decl.units == 8) {
                converter = KIGainConversion::MakeConverter(Rate());
            } else if (decl.units == 11) {
                converter = PLKPGainConversion::MakeConverter(Rate());
            }
            drive.ConvertToInternal(instance, *PAs<double>(8), static_cast<std::int8_t>(decl.units), converter);
            (void)Double(decl, PAs<double>(8), converter);
        }
        OutputOnly(Full(40));
    }

    void GainS64()
    {
        if (!Needs(BlockLibrary::GAIN_ROUTINE + 4, 32)) {
            return;
        }
        const std::uint32_t attributes = U32At(64);
        const std::array<std::pair<std::size_t, std::int64_t>, 2> gains = {{{8, -2147483648LL}, {16, 1}}};
        for (std::size_t k = 0; k < gains.size(); ++k) {
            const SKeywordDecl decl = Named(32 * k, 0, attributes);
            if (!decl.Present()) {
                continue;
            }
            if (!Split(decl.name)) {
                return;
            }
            const auto [offset, minimum] = gains[k];
            const KeywordCreateResult made = Int64(
                decl, PAs<std::int64_t>(offset), std::make_shared<CCommandLimitsMinMax<std::int64_t>>(minimum, 2147483647));
            Hook(SharedHooks().gainS64, P(offset), made);
        }
        Output64(Full(68));
        (void)BlockLibrary::PrepareGainS64(AreasOf(info));
    }

    void LowPassS64()
    {
        using F = BlockLibrary::CLowPassFilterS64;
        if (!Needs(F::ROUTINE + 4, 8)) {
            return;
        }
        *P(F::SLOW) = info.SubSample;
        const std::uint32_t attributes = U32At(104);
        const SKeywordDecl frequency = Named(0, 8, attributes);
        const SKeywordDecl q = Named(32, 17, attributes);
        if (frequency.Present()) {
            if (!Split(frequency.name)) {
                return;
            }
            Hook(SharedHooks().lowPass, P(F::CUTOFF), Double(frequency, PAs<double>(F::CUTOFF)));
        }
        if (q.Present()) {
            if (!Split(q.name)) {
                return;
            }
            Hook(SharedHooks().lowPass, P(F::DAMPING),
                 Double(q, PAs<double>(F::DAMPING), {}, std::make_shared<CCommandLimitsMinMax<double>>(0.1, 0.5)));
        }
        Output64(Full(64));
        (void)F::Prepare(AreasOf(info));
    }

    void MovingAverageS64()
    {
        constexpr std::size_t RATE = 24;
        constexpr std::size_t FREQUENCY = 32;
        if (!Needs(BlockLibrary::MOVINGAVG_ROUTINE + 8, Tessaform::CModel::MOVINGAVG_FILTER_OUTPUT_OFFSET + 4) ||
            model == nullptr) {
            return;
        }
        const double rate = Rate();
        Store<double>(P(RATE), rate);
        const std::uint32_t handle = model->AddBoxcarFilter();
        Store<std::uint32_t>(O(Tessaform::CModel::MOVINGAVG_FILTER_OUTPUT_OFFSET), handle);
        if (Tessaform::CBoxcarFilter* filter = model->GetBoxcarFilter(handle)) {
            filter->SetSampleRate(static_cast<std::int64_t>(rate));
        }
        const SKeywordDecl decl = Short(0);
        if (decl.Present()) {
            if (!Split(decl.name)) {
                return;
            }
            double* value = PAs<double>(FREQUENCY);
            if (!drive.BindExistingKeyword(slot, decl.name, value, TESSAFORM_DRIVE_KEYWORD_SCAN_CODE_DOUBLE, rest, &info)) {
                const std::string name = RegistrationName();
                const std::uint64_t flags = drive.AttributesToFlags(decl.attributes, 0);
                CCommand* made = Register(name, new Tessaform::MovingAvgFilterFreqCommand(
                    instance, name.c_str(), value, info, info.SubSample, model->GetSharedBoxcarFilter(handle),
                    flags & 0xFFFFFFFFULL, static_cast<std::uint32_t>(flags >> 32)));
                // Only the keyword made here for this block gets the hook: an
                // existing keyword keeps its own hook, address and observer.
                if (made != nullptr) {
                    drive.AttachWriteHook(SharedHooks().movingAverage, &info, value, CExpected<CCommand*>(made));
                }
            }
        }
        Output64(Full(36));
        (void)BlockLibrary::PrepareMovingAverage(AreasOf(info));
    }

    // A biquad parameter keyword: bound to an existing keyword, else a new
    // biquad keyword with the biquad's flags. False when the name is refused.
    bool BiquadParameter(std::size_t name_offset, std::size_t value_offset, std::uint8_t units, std::uint8_t type,
                         std::uint64_t flags)
    {
        const std::string name = NameAt(name_offset);
        if (name.empty()) {
            return true;
        }
        if (!Split(name)) {
            return false;
        }
        auto* value = reinterpret_cast<double*>(info.extra + value_offset);
        if (!drive.BindExistingKeyword(slot, name, value, TESSAFORM_DRIVE_KEYWORD_SCAN_CODE_DOUBLE, rest, &info)) {
            const std::string registered = RegistrationName();
            (void)Register(name, new Tessaform::TfBiquadBlockCommand(instance, registered.c_str(), value, info, type,
                                                               info.SubSample, units, flags & 0xFFFFFFFFULL,
                                                               static_cast<std::uint32_t>(flags >> 32)));
        }
        return true;
    }

    void Biquad()
    {
        constexpr std::size_t EXTRA_END = 248;
        if (!Needs(32, 8) || info.extra == nullptr || info.extraBytes < EXTRA_END) {
            if (info.extra == nullptr || info.extraBytes < EXTRA_END) {
                ReportBlockError("parameters");
            }
            return;
        }
        const double selected = *PAs<double>(16);
        const auto type = selected >= 0.0 && selected < 256.0 ? static_cast<std::uint8_t>(selected) : std::uint8_t{255};
        Store<double>(P(24), Rate());
        const std::uint64_t flags = drive.AttributesToFlags(U32At(0), 0);
        bool go_on = true;
        switch (type) {
        case 0: {
            const std::string name = NameAt(48);
            if (!name.empty()) {
                if (!Split(name)) {
                    return;
                }
                auto* value = reinterpret_cast<std::int8_t*>(info.extra + 80);
                if (!drive.BindExistingKeyword(slot, name, value, CODE_S8, rest, &info)) {
                    const std::string registered = RegistrationName();
                    auto* type_keyword = MakeCommand<CReadWriteCommand<std::int8_t>>(
                        CCommandList::AUTOMATIC_ID, registered.c_str(), instance, *value,
                        (flags & 0xFFFFFFFFULL) | ATT_NV, static_cast<std::uint32_t>(flags >> 32), FieldbusDataType::Integer, false,
                        std::make_shared<CGetCmdDataDirect<std::int8_t>>(value),
                        std::make_shared<CSetCmdDataDirect<std::int8_t>>(value),
                        std::make_shared<CCommandLimitsMinMax<std::int8_t>>(0, 5));
                    type_keyword->SetFastAccessAddress(value);
                    (void)Register(name, type_keyword);
                }
            }
            go_on = BiquadParameter(81, 120, 8, type, flags) && BiquadParameter(128, 160, 17, type, flags) &&
                    BiquadParameter(168, 200, 8, type, flags) && BiquadParameter(208, 240, 17, type, flags);
            break;
        }
        case 1:
        case 2:
            go_on = BiquadParameter(48, 80, 8, type, flags);
            break;
        case 3:
            for (std::size_t k = 0; k < 5 && go_on; ++k) {
                go_on = BiquadParameter(48 + 40 * k, 80 + 40 * k, 18, type, flags);
            }
            break;
        default:
            break;
        }
        if (go_on) {
            OutputOnly({NameAt(4), U8At(36), U32At(40)});
        }
    }

    void GainTable()
    {
        constexpr std::size_t MODE = 12, TIME = 16, LENGTH = 28, BUSY = 36, GAINS = 40, THRESHOLDS = 44,
                              GAINS_HOOK = 48, THRESHOLDS_HOOK = 52;
        if (!Needs(56, 8)) {
            return;
        }
        const std::int32_t length = Load<std::int32_t>(P(LENGTH));
        if (length > CParseBlockFilter::MAX_TABLE_LENGTH) {
            const std::string text = "Model " + std::to_string(slot) + ", GainTable: " + block +
                                     ", table length exceeds max size.";
            drive.ReportFault(FAULT_INVALID_BLOCK, 0, text, slot);
            drive.ReportFault(FAULT_INVALID_BLOCK, 1, text, slot);
            return;
        }
        const SKeywordDecl table = Full(0);
        const std::uint32_t attributes = table.attributes;
        if (table.Present()) {
            const std::array<std::tuple<const char*, std::size_t, std::uint8_t, std::size_t>, 2> arrays = {{
                {".GAINS", GAINS, table.units, GAINS_HOOK},
                {".THRESH", THRESHOLDS, U8At(33), THRESHOLDS_HOOK},
            }};
            for (const auto& [suffix, handle_offset, units, hook_offset] : arrays) {
                std::uint8_t* data = Table(handle_offset, length, sizeof(double));
                // A block without its table (one of a binary image) gets no
                // keyword over it.
                if (data == nullptr) {
                    continue;
                }
                const auto count = static_cast<std::uint16_t>(std::max(length, 0));
                const KeywordCreateResult made =
                    drive.CreateDoubleArrayKeyword(slot, table.name + suffix, reinterpret_cast<double*>(data), count,
                                                   units, attributes | KeywordAttributes::TABLE, &info, {}, {});
                // A keyword that exists already is not taken over.
                StoreRepointHook(hook_offset, made.keyword);
            }
            const KeywordCreateResult size =
                Int32({table.name + ".SIZE", 0, attributes | ATTR_SETTING}, PAs<std::int32_t>(LENGTH),
                      TableSizeLimits());
            if (slot < MODEL_SLOTS) {
                Hook(Tessaform::MakeGainTableResizeHook(drive.Model(slot)), P(LENGTH), size);
            }
        }
        const SKeywordDecl mode = Named(40, 0, attributes | ATTR_SETTING);
        if (mode.Present()) {
            (void)UInt8(mode, P(MODE), std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1),
                        &Tessaform::GAIN_TABLE_MODE_DESCRIPTION);
        }
        // The transition time keeps its name as written and instance 1: it
        // is not split, so it is neither refused by a factory model's name
        // form nor moved to the axis its name carries.
        const std::string time = NameAt(72);
        if (!time.empty()) {
            double* value = PAs<double>(TIME);
            if (!drive.BindExistingKeyword(slot, time, value, TESSAFORM_DRIVE_KEYWORD_SCAN_CODE_DOUBLE, rest, &info)) {
                const std::uint64_t flags = drive.AttributesToFlags(attributes, 0);
                (void)Register(time, new Tessaform::TfGainTableTime(1, time.c_str(), value, flags & 0xFFFFFFFFULL,
                                                              static_cast<std::uint32_t>(flags >> 32), info,
                                                              info.SubSample));
            }
        }
        const SKeywordDecl output = Named(104, table.units, U32At(136));
        OutputOnly(output);
        *P(BUSY) = 0;
    }

    void Lookup(bool integer)
    {
        using L = BlockLibrary::CLookupTableDbl;
        const std::size_t hook_offset = integer ? BlockLibrary::CLookupTableInt::HOOK : L::HOOK;
        const std::size_t routine_end = (integer ? BlockLibrary::CLookupTableInt::ROUTINE : L::ROUTINE) + 4;
        if (!Needs(routine_end, 8)) {
            return;
        }
        const std::int32_t length = Load<std::int32_t>(P(L::LENGTH));
        if (length > CParseBlockFilter::MAX_TABLE_LENGTH) {
            const std::string text =
                "Model " + std::to_string(slot) + ", Table: " + block + ", table length exceeds max size.";
            drive.ReportFault(FAULT_INVALID_BLOCK, 0, text, slot);
            drive.ReportFault(FAULT_INVALID_BLOCK, 1, text, slot);
            return;
        }
        const CCommand::WriteCallback& hook = integer ? SharedHooks().lookupInt : SharedHooks().lookup;
        const std::uint32_t switch_attributes = U32At(32);
        const std::uint8_t units = U8At(68);
        const std::uint32_t attributes = U32At(72);
        const std::string table_name = NameAt(36);
        if (!table_name.empty()) {
            const SKeywordDecl decl{table_name, U8At(272), attributes | KeywordAttributes::TABLE};
            KeywordCreateResult made;
            std::size_t element = sizeof(double);
            std::int32_t type = 0;
            if (integer) {
                type = Load<std::int32_t>(P(BlockLibrary::CLookupTableInt::DATA_TYPE));
                element = type == 2 ? 2 : type == 3 ? 4 : type == 4 ? 8 : 0;
            }
            // A block without its table (one of a binary image) gets no
            // keyword over it.
            std::uint8_t* data = element != 0 ? Table(L::TABLE, length, element) : nullptr;
            const auto count = static_cast<std::uint16_t>(std::max(length, 0));
            if (data != nullptr && !integer) {
                made = drive.CreateDoubleArrayKeyword(slot, decl.name, reinterpret_cast<double*>(data), count,
                                                      decl.units, decl.attributes, &info, {}, {});
            } else if (data != nullptr && type == 2) {
                made = drive.CreateInt16ArrayKeyword(slot, decl.name, reinterpret_cast<std::int16_t*>(data), count,
                                                     decl.units, decl.attributes, &info, {}, {});
            } else if (data != nullptr && type == 3) {
                made = drive.CreateInt32ArrayKeyword(slot, decl.name, reinterpret_cast<std::int32_t*>(data), count,
                                                     decl.units, decl.attributes, &info, {}, {});
            } else if (data != nullptr) {
                made = drive.CreateInt64ArrayKeyword(slot, decl.name, reinterpret_cast<std::int64_t*>(data), count,
                                                     decl.units, decl.attributes, &info, {}, {});
            }
            if (made.keyword != nullptr) {
                StoreRepointHook(hook_offset, made.keyword);
                Hook(hook, const_cast<void*>(made.keyword->GetFastAccessAddress()), made);
            }
        }
        const auto on_off = [&](std::size_t name_offset, std::size_t value_offset) {
            const SKeywordDecl decl = Named(name_offset, 0, switch_attributes | ATTR_SETTING);
            if (decl.Present()) {
                Hook(hook, P(value_offset),
                     UInt8(decl, P(value_offset), std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1),
                           &CAxis::ENABLE_DISABLE_DESCRIPTION));
            }
        };
        on_off(0, L::TABLE_ON);
        if (!table_name.empty()) {
            Hook(hook, P(L::LENGTH),
                 Int32({table_name + ".SIZE", 0, switch_attributes | ATTR_SETTING}, PAs<std::int32_t>(L::LENGTH),
                       TableSizeLimits()));
        }
        // A value keyword: double for LOOKUP, 64-bit for LOOKUP_INT.
        const auto value = [&](const SKeywordDecl& decl, std::uint8_t* cell) {
            if (!decl.Present()) {
                return KeywordCreateResult{};
            }
            return integer ? Int64(decl, reinterpret_cast<std::int64_t*>(cell))
                           : Double(decl, reinterpret_cast<double*>(cell));
        };
        Hook(hook, P(L::MINIMUM), value(Named(76, units, attributes), P(L::MINIMUM)));
        Hook(hook, P(L::MAXIMUM), value(Named(108, units, attributes), P(L::MAXIMUM)));
        on_off(140, L::MODULO_ON);
        // The modulo is a 64-bit integer whatever the attribute word says
        // (no model parameter fills its integer bit). It is a setting of the
        // table as its switches and size are: saved with them, so that the
        // table comes back with its period.
        const SKeywordDecl modulo = Named(172, units, switch_attributes | ATTR_SETTING);
        if (modulo.Present()) {
            Hook(hook, P(L::MODULO), Int64(modulo, PAs<std::int64_t>(L::MODULO)));
        }
        (void)value(Named(240, U8At(272), U32At(276)), O());
        (void)value(Named(204, units, U32At(236)), P(L::LAST_INPUT));
        (void)(integer ? BlockLibrary::CLookupTableInt::Prepare(AreasOf(info)) : L::Prepare(AreasOf(info)));
    }

    void Observer()
    {
        constexpr std::size_t ORDER = 8, ENABLE = 9, BANDWIDTH = 16;
        if (!Needs(ORDER + 1, 8)) {
            return;
        }
        const std::uint8_t order = *P(ORDER);
        if (order < 3 || order > 8) {
            ReportBlockError("observer order");
            return;
        }
        if (!Needs(32 + 8 * (order * (order + 4) + 2), 8 * (order + 1))) {
            return;
        }
        (void)BlockLibrary::ResetObserver(AreasOf(info));
        const std::uint64_t flags = drive.AttributesToFlags(U32At(32), 0);
        const auto low = flags & 0xFFFFFFFFULL;
        const auto high = static_cast<std::uint32_t>(flags >> 32);
        const std::string observer = NameAt(0);
        if (observer.empty()) {
            const std::string text = "Model " + std::to_string(slot) + ", Block: " + block + ", axis index invalid";
            // A user model is charged to both axes; so is a factory model,
            // whose slot names no axis index of its own.
            drive.ReportFault(FAULT_INVALID_BLOCK, 0, text, slot);
            drive.ReportFault(FAULT_INVALID_BLOCK, 1, text, slot);
            return;
        }
        if (!Split(observer)) {
            VRX_LOG(TESSAFORM_DRIVE_KEYWORD_SCAN_SOURCE_PATH, Log::Thread, Log::Error, OBSERVER_ABORTED, model != nullptr ? model->m_name.c_str() : "",
                    observer.c_str());
            return;
        }
        const std::string observer_name = RegistrationName();
        const std::uint16_t observer_instance = instance;
        const std::string given_enable = NameAt(36);
        const std::string enable = given_enable.empty() ? observer + ".ENABLE" : given_enable;
        if (!Split(enable)) {
            return;
        }
        if (drive.BindExistingKeyword(slot, enable, P(ENABLE), TESSAFORM_DRIVE_KEYWORD_SCAN_CODE_U8, rest, &info)) {
            // The block follows an existing keyword: it has no matrices and
            // set keyword of its own, so no bandwidth keyword either.
            return;
        }
        IAxis* axis = instance >= 1 && instance <= AXIS_RECORDS ? drive.GetAxisSignals(instance - 1U).axis : nullptr;
        const auto disabled = [axis] { return axis != nullptr && axis->IsInDisabledState(); };
        const std::string enable_name = RegistrationName();
        // The keyword reads the flag as a bool: a model's other non-zero
        // values become 1.
        *P(ENABLE) = *P(ENABLE) != 0 ? 1 : 0;
        auto* enable_command = MakeCommand<CReadWriteCommand<bool>>(
            CCommandList::AUTOMATIC_ID, enable_name.c_str(), instance, *P(ENABLE) != 0, low | ATT_NV, high, FieldbusDataType::Integer,
            false, std::make_shared<CGetCmdDataDirect<bool>>(reinterpret_cast<bool*>(P(ENABLE))),
            std::make_shared<CSetCmdDataDirect<bool>>(reinterpret_cast<bool*>(P(ENABLE))),
            std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
        enable_command->SetInUseCallback(disabled);
        enable_command->SetFastAccessAddress(P(ENABLE));
        enable_command->SetEnumDescriptions(&CAxis::ENABLE_DISABLE_DESCRIPTION);
        if (Register(enable, enable_command) == nullptr) {
            return;
        }
        const auto n = order;
        const std::array<std::pair<const char*, std::uint8_t>, 5> shapes = {{
            {".A", static_cast<std::uint8_t>(n * n)},
            {".B", static_cast<std::uint8_t>(2 * n)},
            {".C", n},
            {".D", 2},
            {".IV", n},
        }};
        std::array<Tessaform::TfObserverMatrixCommand*, 5> matrices{};
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const std::string name = observer_name + shapes[k].first;
            matrices[k] = static_cast<Tessaform::TfObserverMatrixCommand*>(Register(observer + shapes[k].first,
                new Tessaform::TfObserverMatrixCommand(name.c_str(), shapes[k].second, low, high, observer_instance)));
            if (matrices[k] == nullptr) {
                return;
            }
        }
        (void)UInt8({observer + ".ORDER", 0, ATTR_ORDER}, P(ORDER),
                    std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(3, 8));
        const std::string set_name = observer_name + ".SET";
        auto* set = static_cast<Tessaform::TfObserverSetCommand*>(Register(observer + ".SET", new Tessaform::TfObserverSetCommand(
            set_name.c_str(), info, axis, *matrices[0], *matrices[1], *matrices[2], *matrices[3], *matrices[4],
            observer_instance)));
        if (set == nullptr) {
            return;
        }
        drive.AddObserverSetCommand(set);
        const auto copy = [set](void*) -> EStatus {
            set->ApplyMatrices();
            return STATUS_SUCCESS;
        };
        enable_command->SetWriteCallback(copy, &info);

        const std::string bandwidth = NameAt(68);
        if (order != 3 || bandwidth.empty() || !Split(bandwidth)) {
            return;
        }
        double* value = PAs<double>(BANDWIDTH);
        if (drive.BindExistingKeyword(slot, bandwidth, value, TESSAFORM_DRIVE_KEYWORD_SCAN_CODE_DOUBLE, rest, &info)) {
            return;
        }
        const std::string bandwidth_name = RegistrationName();
        CCommand* made = Register(bandwidth, new Tessaform::TfObserverBandwidthCommand(
            instance, bandwidth_name.c_str(), value, low, high, axis, *set, info.SubSample));
        if (made == nullptr) {
            return;
        }
        made->SetWriteCallback(copy, &info);
        // The matrices now follow the bandwidth: they leave the listing
        // and the tuning parameters.
        for (Tessaform::TfObserverMatrixCommand* matrix : matrices) {
            matrix->AddFlags(0, static_cast<std::uint32_t>(ATT_NOLIST >> 32));
            matrix->ClearFlags(ATT_TUNING);
        }
        set->AddFlags(0, static_cast<std::uint32_t>(ATT_NOLIST >> 32));
    }

    void FieldbusInput()
    {
        if (!Needs(20, 0)) {
            return;
        }
        const std::int32_t axis = Load<std::int32_t>(P(8));
        const auto entry = static_cast<std::int8_t>(*P(12));
        if (axis < 1 || axis > static_cast<std::int32_t>(AXIS_RECORDS)) {
            ReportBlockError("axis index");
            return;
        }
        if (entry < 1 || entry > static_cast<std::int32_t>(AxisModelSignals::FIELDBUS_VALUES)) {
            ReportBlockError("fieldbus entry");
            return;
        }
        drive.GetAxisSignals(static_cast<std::size_t>(axis - 1)).fieldbusValues[static_cast<std::size_t>(entry - 1)] =
            Load<std::int32_t>(P(16));
    }

    // An interface block: its output goes to the data of the drive keyword
    // (or the axis's torque cell) it stands for.
    void Interface(std::uint8_t routine)
    {
        constexpr std::size_t AXIS = 4, ROUTINE = 8, TARGET = 8;
        if (!Needs(ROUTINE + 4, TARGET + 4)) {
            return;
        }
        const auto axis = Load<std::uint16_t>(P(AXIS));
        const void* target = nullptr;
        if (info.type == Kind::OUTPUT || info.type == Kind::OUTPUT_D) {
            const std::int32_t number = Load<std::int32_t>(P(AXIS));
            if (number < 1 || number > static_cast<std::int32_t>(AXIS_RECORDS)) {
                ReportBlockError("axis index");
                return;
            }
            AxisModelSignals& signals = drive.GetAxisSignals(static_cast<std::size_t>(number - 1));
            target = info.type == Kind::OUTPUT ? &signals.torqueOutput : &signals.torqueOutputDirect;
        } else {
            const std::uint16_t id = drive.FindLoopSignal(info.type);
            if (id == 0) {
                VRX_LOG(TESSAFORM_DRIVE_KEYWORD_SCAN_SOURCE_PATH, Log::Thread, Log::Error, NO_OBJECT_ID, static_cast<int>(info.type));
                return;
            }
            const CCommandList* list = drive.GetCommandList();
            CCommand* command = list != nullptr && list->IsInstanceAvailable(id, axis) ? drive.GetCommand(id, axis) : nullptr;
            if (command == nullptr) {
                VRX_LOG(TESSAFORM_DRIVE_KEYWORD_SCAN_SOURCE_PATH, Log::Thread, Log::Error, NO_COMMAND, static_cast<int>(id), static_cast<int>(axis));
                return;
            }
            target = command->GetFastAccessAddress();
            if (target == nullptr) {
                VRX_LOG(TESSAFORM_DRIVE_KEYWORD_SCAN_SOURCE_PATH, Log::Thread, Log::Error, CTessaformDrive::NO_DATA_ADDRESS,
                        static_cast<int>(slot), command->GetName());
                return;
            }
        }
        BlockRef::SetWord(O(), TARGET, BlockRef::Of(target));
        BlockRef::Word writer = BlockRef::NONE;
        if (routine != 0 && BlockLibrary::ChooseInterfaceWriter(routine, writer)) {
            BlockRef::SetWord(P(0), ROUTINE, writer);
        }
    }

    void KeywordBlock()
    {
        const CCommandList* list = drive.GetCommandList();
        const bool output = info.type == Kind::KEYWORDOUTPUT || info.type == Kind::KEYWORDOUTPUT_S64;
        const bool integer = info.type == Kind::KEYWORDINPUT_S64 || info.type == Kind::KEYWORDOUTPUT_S64;
        // The cell word, then the routine word of the 64-bit kinds.
        if (list == nullptr || !Needs((output ? 8 : 4) + (integer ? 4 : 0), 0)) {
            return;
        }
        // A keyword block reads or writes any keyword, the loop signals too.
        const std::string keyword = RawNameAt(0);
        (void)BlockLibrary::BindKeywordBlock(info.type, info.parameters, keyword, static_cast<std::uint8_t>(slot),
                                             drive, *list);
    }

    void Run()
    {
        switch (info.type) {
        case Kind::ABS: case Kind::ACOS: case Kind::ASIN: case Kind::ATAN: case Kind::ATAN2: case Kind::COS:
        case Kind::DIFF: case Kind::DIV: case Kind::INTEGRATOR_R: case Kind::MULT: case Kind::SELECTOR:
        case Kind::SIGN: case Kind::SIN: case Kind::SUM: case Kind::SWITCH: case Kind::ACCEL_DIFF:
            OutputOnly(Full(0));
            break;
        case Kind::SUM_S64: case Kind::DIFF_S64: case Kind::SWITCH_S64: case Kind::INTEGRATOR_S64:
            Output64(Full(0));
            break;
        case Kind::CONSTANT_S64:
            ConstantS64();
            break;
        case Kind::COUNTER: case Kind::PULSE:
            OutputOnly(Short(0));
            break;
        case Kind::LATCH:
            RoutineChoice(&BlockLibrary::PrepareLatch, Full(0));
            break;
        case Kind::ROL:
            RoutineChoice(&BlockLibrary::PrepareCompare, Short(0));
            break;
        case Kind::BROL:
            RoutineChoice(&BlockLibrary::PrepareBitOperation, Short(0));
            break;
        case Kind::COMP:
            Comp();
            break;
        case Kind::AUTO_NULL:
            OutputOnly(Short(0));
            OutputOnly(Full(36));
            break;
        case Kind::CLIP:
            if (Needs(16, 8)) {
                Parameter(Full(0), 8);
                OutputOnly(Full(40));
            }
            break;
        case Kind::CLIP2:
            if (Needs(24, 8)) {
                OutputOnly(Full(80));
                if (ConvertedParameter(Full(0), 8)) {
                    (void)ConvertedParameter(Full(40), 16);
                }
            }
            break;
        case Kind::DEADBAND:
            if (Needs(24, 8)) {
                Parameter(Full(40), 16);
                Parameter(Full(0), 8);
                OutputOnly(Full(80));
            }
            break;
        case Kind::DELAY:
            Delay(4, 0, 128);
            break;
        case Kind::INTERPOLATOR:
            Delay(8, 1, 16);
            break;
        case Kind::MODULO:
            if (Needs(16, 8)) {
                const SKeywordDecl modulus = Full(0);
                if (modulus.Present()) {
                    (void)Int64(modulus, PAs<std::int64_t>(8));
                }
                OutputOnly(Full(40));
            }
            break;
        case Kind::POWER:
            if (Needs(16, 8)) {
                Parameter(Full(0), 8);
                OutputOnly(Full(40));
            }
            break;
        case Kind::PID_R:
            PidR();
            break;
        case Kind::RATE_LIMITER: case Kind::ACCDEC_LIMITER:
            if (Needs(24, 8) && ConvertedParameter(Full(0), 8) && ConvertedParameter(Full(40), 16)) {
                OutputOnly(Full(80));
            }
            break;
        case Kind::CONSTANT:
            Constant();
            break;
        case Kind::GAIN:
            Gain();
            break;
        case Kind::GAIN_S64:
            GainS64();
            break;
        case Kind::LOWPASS_S64:
            LowPassS64();
            break;
        case Kind::MOVINGAVG_S64:
            MovingAverageS64();
            break;
        case Kind::BIQ:
            Biquad();
            break;
        case Kind::GAINTABLE:
            GainTable();
            break;
        case Kind::LOOKUP:
            Lookup(false);
            break;
        case Kind::LOOKUP_INT:
            Lookup(true);
            break;
        case Kind::OBS:
            Observer();
            break;
        case Kind::TF_FBUS_IN:
            FieldbusInput();
            break;
        case Kind::PLINTOUT: case Kind::MTVCMD: case Kind::OUTPUT: case Kind::OUTPUT_D:
            Interface(1);
            break;
        case Kind::VL_CMD: case Kind::VL_FB: case Kind::IL_FF: case Kind::VL_ERR: case Kind::VL_OPENLOOPFBINTERNAL:
        case Kind::VL_PIOUTINTERNAL: case Kind::IL_PREBODEEXCITATION: case Kind::VL_FF: case Kind::PL_PIOUTINTERNAL:
            Interface(3);
            break;
        case Kind::PL_ERR: case Kind::PL_LOOPFB: case Kind::PL_CMD:
            Interface(4);
            break;
        case Kind::PL_ERR_S64: case Kind::PL_LOOPFB_S64: case Kind::PL_CMD_S64:
            Interface(0);
            break;
        case Kind::KEYWORDINPUT: case Kind::KEYWORDINPUT_S64: case Kind::KEYWORDOUTPUT: case Kind::KEYWORDOUTPUT_S64:
            KeywordBlock();
            break;
        default:
            break;
        }
    }
};

void CTessaformDrive::RegisterModelKeywords(const std::shared_ptr<Tessaform::CModel>& model)
{
    if (!model) {
        return;
    }
    const std::uint8_t slot = model->m_slot;
    // The dictionary is ordered by name, byte-wise: a name that starts
    // another sorts first.
    for (auto& [name, info] : model->m_blocks) {
        LookForUserSpecificKeywords(slot, info, std::string(name));
    }
}

void CTessaformDrive::LookForUserSpecificKeywords(std::uint16_t slot, Tessaform::CTessaformModelInfo::BlockInfo& info,
                                                  const std::string& name)
{
    Tessaform::CModel* model = slot < MODEL_SLOTS ? m_models[slot].get() : nullptr;
    SKeywordScan scan(*this, slot, info, name, model);
    // A model whose keyword declarations break the command list's rules
    // (an attribute word the file format does not define, say) leaves this
    // block; the keywords made before stay and the walk goes on.
    try {
        scan.Run();
    } catch (const AssertException& error) {
        VRX_LOG(TESSAFORM_DRIVE_KEYWORD_SCAN_SOURCE_PATH, Log::Thread, Log::Error, SCAN_BLOCK_LEFT, slot, name.c_str(),
                error.GetSourceFile(), static_cast<int>(error.GetLine()));
    }
}
