// The library's table of exports by ordinal, as its callers bind them.
#include "core.h"
#include "kr/modules.h"

// Ties ordinals to the library's functions, so that a caller can bind one by number. The macro
// makes an entry from an ordinal and a function: the identifier itself becomes the name text, so
// the two cannot drift apart when a function is renamed. The cast to void* drops the signature, so
// the compiler cannot notice a caller that binds an ordinal with another argument list.
#define PELLOR_EXPORT(ord, fn) {ord, #fn, reinterpret_cast<void*>(&fn)}

// An entry's place in the list does not set its number; the ordinal is written in the entry
// itself. The attribute database entry is spelled out because the macro would take name and
// address from one identifier, while here the published name KroDbGetAttributeDb leads to
// macro_KroDbGetAttributeDb. The entry of zero and nulls closes the table, so new entries go above
// it.
KR_ORDINAL_EXPORTS(pellor) = {
    PELLOR_EXPORT(PELLOR_ORD_ALTER_RELATION_ID, KroDbAlterRelationId),
    PELLOR_EXPORT(PELLOR_ORD_CLOSE, KroDbClose),
    PELLOR_EXPORT(PELLOR_ORD_DELETE_RECORD, KroDbDeleteRecord),
    PELLOR_EXPORT(PELLOR_ORD_DELETE_RELATION, KroDbDeleteRelation),
    PELLOR_EXPORT(PELLOR_ORD_GET, KroDbGet),
    PELLOR_EXPORT(PELLOR_ORD_GET_DATA_RECORD, KroDbGetDataRecord),
    PELLOR_EXPORT(PELLOR_ORD_GET_FIELD, KroDbGetField),
    PELLOR_EXPORT(PELLOR_ORD_GET_FORMAT, KroDbGetFormat),
    PELLOR_EXPORT(PELLOR_ORD_GET_NEXT_RELATION, KroDbGetNextRelation),
    PELLOR_EXPORT(PELLOR_ORD_GET_RELATION, KroDbGetRelation),
    PELLOR_EXPORT(PELLOR_ORD_INIT, KroDbInit),
    PELLOR_EXPORT(PELLOR_ORD_OPEN, KroDbOpen),
    PELLOR_EXPORT(PELLOR_ORD_PUT, KroDbPut),
    PELLOR_EXPORT(PELLOR_ORD_PUT_DATA_RECORD, KroDbPutDataRecord),
    PELLOR_EXPORT(PELLOR_ORD_PUT_FIELD, KroDbPutField),
    PELLOR_EXPORT(PELLOR_ORD_PUT_RELATION, KroDbPutRelation),
    PELLOR_EXPORT(PELLOR_ORD_CAN_I_SQL, KroDbCanISql),
    PELLOR_EXPORT(PELLOR_ORD_SQL_GET_RESULTS, KroDbSqlGetResults),
    PELLOR_EXPORT(PELLOR_ORD_SQL_MAKE_REQUEST, KroDbSqlMakeRequest),
    PELLOR_EXPORT(PELLOR_ORD_SQL_CANCEL, KroDbSqlCancel),
    PELLOR_EXPORT(PELLOR_ORD_CREATE_REL_DB, KroDbCreateRelDb),
    PELLOR_EXPORT(PELLOR_ORD_GET_RELATION_DB, KroDbGetRelationDb),
    // Macros and add-ons bind 25 with the two arguments of its prototype; the program's
    // own callers call the three-argument function by its name.
    {PELLOR_ORD_GET_ATTRIBUTE_DB, "KroDbGetAttributeDb", reinterpret_cast<void*>(&macro_KroDbGetAttributeDb)},
    PELLOR_EXPORT(PELLOR_ORD_CREATE_INDEX, KroDbCreateIndex),
    PELLOR_EXPORT(PELLOR_ORD_KEY_LOOKUP, PellorKeyLookup),
    PELLOR_EXPORT(PELLOR_ORD_LOOKUP_KEY, PellorLookupKey),
    PELLOR_EXPORT(PELLOR_ORD_SELECT_ATTRIBUTE_DB, PellorSelectAttributeDb),
    PELLOR_EXPORT(PELLOR_ORD_MAKE_RECORD_CURRENT, PellorMakeRecordCurrent),
    PELLOR_EXPORT(PELLOR_ORD_RELATION_FIELD_NAME, PellorRelationFieldName),
    PELLOR_EXPORT(PELLOR_ORD_SAVE_RECORD, PellorSaveRecord),
    PELLOR_EXPORT(PELLOR_ORD_RESTORE_RECORD, PellorRestoreRecord),
    PELLOR_EXPORT(PELLOR_ORD_LAST_ERROR, PellorLastError),
    PELLOR_EXPORT(PELLOR_ORD_CREATE_DATABASE, PellorCreateDatabase),
    PELLOR_EXPORT(PELLOR_ORD_SQL_STOP_CHECK, PellorSqlStopCheck),
    {0, nullptr, nullptr},
};
