// Imports of the macro engine by ordinal. The strings library links the engine and
// binds its entries by ordinal through the engine's export table, as an import by
// ordinal binds them when the library is loaded.
#include "engine_imports.h"

#include "kr/modules.h"

KR_ORDINAL_EXPORTS(zml);

void* zml_engine_entry(uint16_t ordinal) {
    for (const KrOrdinalExport* e = zml_ordinal_exports; e->ordinal != 0; ++e)
        if (e->ordinal == ordinal) return e->proc;
    return nullptr;
}
