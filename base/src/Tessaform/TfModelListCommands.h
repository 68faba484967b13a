// The listings of the loaded block models of slots 1 to 8 ("TF.BLOCKLIST",
// "TF.MODELINFO", "TF.LOOKUPTABLELIST", "TF.OBSERVERLIST") and the read-only
// output keyword of each runnable block of a linked model. The four listing
// keywords share their request rules, so they live together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "CCommand.h"

class CCharBuf;
class CCommandList;
class IModelHost;

namespace Tessaform {

class CModel;

// A read keyword over the model slots of the block-model drive: get and get
// raw print into the reply buffer (1 without one); other requests answer 3.
class TfModelListCommand : public CCommand
{
public:
    static constexpr std::uint8_t FIRST_LISTED_SLOT = 1;
    static constexpr std::uint8_t LAST_LISTED_SLOT = 8;

    TfModelListCommand(std::uint16_t id, const char* name, std::uint64_t flags_high, const IModelHost& drive);
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;

protected:
    virtual EStatus Print(CCharBuf& out, std::uint16_t count, const char* const* arguments) = 0;
    const CModel* ModelAt(std::uint8_t slot) const;
    // Prints each named block of the matching kinds of rows 1 to 8, a line
    // end between two blocks.
    void ForEachListedBlock(CCharBuf& out, bool (*matches)(std::uint16_t type),
                            const std::function<void(const CModel&, std::uint8_t, std::size_t)>& print) const;

private:
    const IModelHost& m_drive;
};

class TfBlocklistCommand : public TfModelListCommand
{
public:
    static constexpr std::uint16_t ID = 673;
    static constexpr const char* NAME = "TF.BLOCKLIST";
    explicit TfBlocklistCommand(const IModelHost& drive);

protected:
    EStatus Print(CCharBuf& out, std::uint16_t count, const char* const* arguments) override;
};

class TfModelInfoCommand : public TfModelListCommand
{
public:
    static constexpr std::uint16_t ID = 672;
    static constexpr const char* NAME = "TF.MODELINFO";
    explicit TfModelInfoCommand(const IModelHost& drive);

protected:
    EStatus Print(CCharBuf& out, std::uint16_t count, const char* const* arguments) override;
};

class TfLookupTableListCommand : public TfModelListCommand
{
public:
    static constexpr std::uint16_t ID = 674;
    static constexpr const char* NAME = "TF.LOOKUPTABLELIST";
    explicit TfLookupTableListCommand(const IModelHost& drive);

protected:
    EStatus Print(CCharBuf& out, std::uint16_t count, const char* const* arguments) override;
};

class TfObserverListCommand : public TfModelListCommand
{
public:
    static constexpr std::uint16_t ID = 675;
    static constexpr const char* NAME = "TF.OBSERVERLIST";
    explicit TfObserverListCommand(const IModelHost& drive);

protected:
    EStatus Print(CCharBuf& out, std::uint16_t count, const char* const* arguments) override;
};

// Registers "TF.MODEL<slot>.BLOCK<i>.OUTPUT" for each runnable block i of a
// linked model that has an output cell: read-only, recordable, not listed,
// a signed 64-bit integer or a double by the block's type code. Runs on main
// while the models are linked; the model reference is released at the end.
void RegisterModelBlockOutputKeywords(CCommandList& list, std::shared_ptr<CModel> model);

}  // namespace Tessaform
