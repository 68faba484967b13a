// The user's action table: 32 rows of "when this signal meets this
// condition, do this", bound to the blocks of the action model, with the
// keywords that switch rows on and report their runs, and "DRV.CMDDELAY".
// Keywords run on service_thread; Execute belongs to the drive's cyclic task.
#pragma once

#include <cstdint>
#include <memory>

#include "ActionTable/CTable.h"
#include "EStatus.h"

namespace ActionTable {

class CActionTable : public CTable
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CActionTable";
    static constexpr int LINE_NO_MODEL = 82;
    static constexpr int LINE_TOO_FEW_BLOCKS = 83;
    static constexpr std::uint16_t ID_RUNCOUNT = 262;
    static constexpr std::uint16_t ID_RUNNING = 272;
    static constexpr std::uint16_t ID_CMDDELAY = 333;
    static constexpr std::uint16_t CMDDELAY_MIN = 1;
    static constexpr std::uint16_t CMDDELAY_MAX = 25000;
    static constexpr const char* NAME_ACTIVE = "ACTION#.ACTIVE";
    static constexpr const char* NAME_RUNCOUNT = "ACTION#.RUNCOUNT";
    static constexpr const char* NAME_RUNNING = "ACTION.RUNNING";
    static constexpr const char* NAME_CMDDELAY = "DRV.CMDDELAY";
    static constexpr const char* UNITS_CMDDELAY = " [ms]";

    CActionTable(CResources& resources, std::uint64_t time_base);

    // Binds row n to the model's blocks 3n-3, 3n-2 and 3n-1; asserts without
    // a model (line 82) or with fewer than 96 built blocks (line 83).
    void LinkModel(std::shared_ptr<Tessaform::CModel> model) override;
    void RegisterCommands(CCommandList& list) override;
    // Carries out stop requests, runs the active rows and stores the mask of
    // running rows ("ACTION.RUNNING").
    void Execute() override;

    // The setter of "DRV.CMDDELAY": checked against its range, stored
    // nowhere (no component reads it).
    EStatus SetCommandDelay(std::uint16_t delay);
};

}  // namespace ActionTable
