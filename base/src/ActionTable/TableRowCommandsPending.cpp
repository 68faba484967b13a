// Placeholder of the row keywords of both tables until their registration
// joins the tree: the tables register their own keywords meanwhile.
#include "ActionTable/CTable.h"

namespace ActionTable {

void CTable::RegisterRowCommands(CCommandList& /*list*/) {}

void CTable::RegisterRowTextCommands(CCommandList& /*list*/, std::int32_t /*row*/) {}

}  // namespace ActionTable
