// Pellor, the attribute library: relations (key, attribute database name, object id,
// drawing name) and data records of fields, kept in database files of a database folder.
// The core library and the dialog library bind it by ordinal (pellor_ordinal_exports);
// macros bind the Kro names through the prototype table ("pellor.dll" and the ordinal).
//
// Results are 16-bit: KRO_OK on success, else one of the codes below. Texts end with a
// zero byte. `h` is the 32-bit handle KroDbOpen gives; a handle that is not live is
// refused with KRO_ERROR. Names of databases are plain names (see docs/pellor.md): at
// most 40 characters, no path separator, drive colon, dot or control character. Keys
// lose their trailing blanks (a key is a blank-padded field) and may be at most the
// database's key length long. Texts the library writes out are at most 40 characters
// and a zero byte (names, keys, field values, SQL result texts), so callers' buffers of
// 41 bytes always hold them; KroDbGetRelationDb writes a path of at most 259.
//
// Results besides KRO_OK (-998) and KRO_ERROR (-997, a bad handle or argument):
//   KRO_DB_BADFIELD          -971  field number outside 1..field count
//   KRO_DB_BADDATA           -970  a value longer than its field
//   KRO_DB_NOREC             -969  no relation or record under the key (get, delete,
//                                  a put that replaces)
//   KRO_DB_NOKEY             -968  an empty key
//   KRO_DB_NOADD             -967  a put that adds (KRO_DB_NEW) finds the key taken
//   KRO_DB_ENDKEY            -965  the relation cursor is past the last relation
//   KRO_DB_NODBF             -964  the database file is missing, not a database of this
//                                  library, or damaged
//   KRO_DB_BADREC            -963  no current record, a record of another database, or
//                                  the file could not be read or written
//   KRO_DB_NODBPATH          -962  a name that is not a plain name
//   KRO_KEY_LENGTH_MISSMATCH -955  a key longer than the key length
//   -953                           SQL selection failed, was refused, or has no more rows
// Each failure also leaves a text for people (PellorLastError).
#pragma once
#include <cstdint>

struct KRO_DB_FLD;

// The result of the SQL calls when SQL is not available, a statement is refused or
// fails, or no row is left.
inline constexpr int16_t PELLOR_SQL_FAILED = -953;

// Export ordinals: those of the interface table, then the library's own additions.
enum : uint16_t {
    PELLOR_ORD_ALTER_RELATION_ID = 2,
    PELLOR_ORD_CLOSE = 3,
    PELLOR_ORD_DELETE_RECORD = 5,
    PELLOR_ORD_DELETE_RELATION = 6,
    PELLOR_ORD_GET = 7,
    PELLOR_ORD_GET_DATA_RECORD = 8,
    PELLOR_ORD_GET_FIELD = 9,
    PELLOR_ORD_GET_FORMAT = 10,
    PELLOR_ORD_GET_NEXT_RELATION = 11,
    PELLOR_ORD_GET_RELATION = 12,
    PELLOR_ORD_INIT = 13,
    PELLOR_ORD_OPEN = 14,
    PELLOR_ORD_PUT = 15,
    PELLOR_ORD_PUT_DATA_RECORD = 16,
    PELLOR_ORD_PUT_FIELD = 17,
    PELLOR_ORD_PUT_RELATION = 18,
    PELLOR_ORD_CAN_I_SQL = 19,
    PELLOR_ORD_SQL_GET_RESULTS = 20,
    PELLOR_ORD_SQL_MAKE_REQUEST = 21,
    PELLOR_ORD_SQL_CANCEL = 22,
    PELLOR_ORD_CREATE_REL_DB = 23,
    PELLOR_ORD_GET_RELATION_DB = 24,
    PELLOR_ORD_GET_ATTRIBUTE_DB = 25,
    PELLOR_ORD_CREATE_INDEX = 26,
    PELLOR_ORD_KEY_LOOKUP = 27,
    PELLOR_ORD_LOOKUP_KEY = 28,
    PELLOR_ORD_SELECT_ATTRIBUTE_DB = 29,
    PELLOR_ORD_MAKE_RECORD_CURRENT = 30,
    PELLOR_ORD_RELATION_FIELD_NAME = 40,
    PELLOR_ORD_SAVE_RECORD = 41,
    PELLOR_ORD_RESTORE_RECORD = 42,
    PELLOR_ORD_LAST_ERROR = 43,
    PELLOR_ORD_CREATE_DATABASE = 44,
    PELLOR_ORD_SQL_STOP_CHECK = 45,
};

// Which relation field PellorRelationFieldName names.
enum : int16_t {
    PELLOR_KEY_FIELD = 0,
    PELLOR_OBJECT_ID_FIELD = 1,
    PELLOR_DRAWING_FIELD = 2,
};

// One field of a database to be made (PellorCreateDatabase).
#pragma pack(push, 1)
struct PELLOR_FIELD_DEF {
    char name[41];     // a letter or '_', then letters, digits and '_'
    char type;         // C character, N numeric, D date, L logical, M memo (either case)
    int16_t width;     // 1..40 characters
    int16_t decimals;  // N only: digits after the point, less than the width
    int16_t flag;      // field class: KRO_DB_SKIP -1, 0 plain, KRO_DB_KEY 1 ... KRO_DB_ZPOS 7
};
#pragma pack(pop)
static_assert(sizeof(PELLOR_FIELD_DEF) == 48);

// The longest name of a database, and the widest key and field.
inline constexpr int kPellorNameMax = 40;
inline constexpr int kPellorWidthMax = 40;
inline constexpr int kPellorFieldsMax = 255;

extern "C" {

// ---- Opening --------------------------------------------------------------
// 14: opens the relation database `relation` of `folder` (a folder text as the system
// writes it, a separator at its end or not; empty is the current folder) for the
// drawing `drawing` (its relations carry this name; the relation cursor walks only
// them; empty walks all). Gives the handle, or 0. *key_length receives the database's
// key length. `work` is not used (it may be null). Changes made through the handle
// form one transaction that KroDbClose commits.
int32_t KroDbOpen(const char* relation, const char* folder, const char* drawing, int16_t* key_length, char* work);
// 3: commits and closes. 0 is accepted (nothing to close). KRO_OK, KRO_ERROR for a handle
// that is not live, KRO_DB_BADREC when the changes could not be committed (they are
// rolled back and lost). A commit ends an SQL selection still being fetched.
int32_t KroDbClose(int32_t h);

// ---- Records ---------------------------------------------------------------
// 13: makes an empty record of attribute database `name` current; *count its fields.
int16_t KroDbInit(int32_t h, const char* name, int16_t* count);
// 7: the relation under `key` (its attribute database name and object id) and its data
// record, which becomes current; *count its fields.
int16_t KroDbGet(int32_t h, const char* key, char* name, int16_t* count, int32_t* object_id);
// 12: the relation under `key` only.
int16_t KroDbGetRelation(int32_t h, const char* key, char* name, int32_t* object_id);
// 8: the data record under `key` in attribute database `name` becomes current.
int16_t KroDbGetDataRecord(int32_t h, const char* key, const char* name, int16_t* count);
// 9: field `number` (from 1) of the current record; `unused` is 0 by custom.
int16_t KroDbGetField(int32_t h, int16_t unused, int16_t number, KRO_DB_FLD* field);
// 10: the form of attribute database `name`, read without a record (the current record
// stays): *count its fields; for `number` 1..count, the field's name, width (`maxlen`),
// class (`flag`) and type (`type[0]`) with empty data, and *decimals its decimals.
// `number` 0 asks for the count alone; another number outside the fields gives
// KRO_DB_BADFIELD after the count.
int16_t KroDbGetFormat(int32_t h, const char* name, int16_t number, int16_t* count, int16_t* decimals,
                       KRO_DB_FLD* field);
// 17: sets field `number` of the current record (stored by the next put).
int16_t KroDbPutField(int32_t h, int16_t number, const char* text);
// 15: stores the relation (key, name, object id, the handle's drawing) and the current
// record under `key`. `mode` KRO_DB_NEW adds (KRO_DB_NOADD when the key is taken in the
// relations or in the attribute database), KRO_DB_OLD replaces (KRO_DB_NOREC when no
// relation has the key). The current record must belong to `name`.
int16_t KroDbPut(int32_t h, const char* key, const char* name, int32_t object_id, int16_t mode);
// 18: stores the relation only (the same codes); the current record takes the key.
int16_t KroDbPutRelation(int32_t h, const char* key, const char* name, int32_t object_id, int16_t mode);
// 16: stores the current record under its key (from the last get or put, else its key
// field): KRO_DB_NEW adds (KRO_DB_NOADD), KRO_DB_OLD replaces (KRO_DB_NOREC).
int16_t KroDbPutDataRecord(int32_t h, int16_t mode);
// 5: deletes the data record under `key` (in the attribute database its relation names,
// else in that of the current record).
int16_t KroDbDeleteRecord(int32_t h, const char* key);
// 6: deletes the relation under `key`.
int16_t KroDbDeleteRelation(int32_t h, const char* key);

// ---- Relations ---------------------------------------------------------------
// 11: the relation cursor of the handle, in key order: step 1 the first relation, 2 the
// next, 3 ends the walk (KRO_OK). KRO_DB_ENDKEY past the last; KRO_ERROR for step 2
// without a walk. The walk survives relations added or deleted meanwhile.
int16_t KroDbGetNextRelation(int32_t h, int16_t step, char* key, char* name, int32_t* object_id);
// 2: moves the relation under `key` from `old_id` to `new_id`, in the relation database
// of a live handle, else in the one opened last. Only KRO_OK or KRO_ERROR (no such
// relation, another object, no database).
int16_t KroDbAlterRelationId(const char* key, int32_t old_id, int32_t new_id);
// 26: rebuilds the indexes of the database named `name` in the folder of the database
// opened last, or of that database itself when `name` names none there.
int16_t KroDbCreateIndex(const char* name);
// 23: makes an empty relation database (key length 20, no fields) at `path`, a folder and
// a plain name with or without ".dbf"; an existing file is kept (KRO_ERROR).
int16_t KroDbCreateRelDb(const char* path);

// ---- Choosers (dialogs of the library) ----------------------------------------------
// 24: the user picks a relation database file in an open dialog; the path (at most 259
// characters) goes to `path`. KRO_OK, KRO_ERROR on Cancel.
int16_t KroDbGetRelationDb(char* path);
// 25: the user picks one of the attribute databases of the handle's folder (`name` on
// entry is selected first). KRO_OK, -1 Skip (offered when `several` is nonzero),
// KRO_ERROR Cancel.
int16_t KroDbGetAttributeDb(int32_t h, char* name, int16_t several);
// The form macros call by ordinal 25 (two arguments): Skip is not offered.
int16_t macro_KroDbGetAttributeDb(int32_t h, char* name);

// ---- SQL selection -----------------------------------------------------------------
// 19: KRO_OK: SQL selection is available.
int16_t KroDbCanISql();
// 21: runs one SELECT over the relation database of a live handle `h`, or for 0 the one
// opened last: its relation table by the relation's name, and each attribute database
// that the statement names by its name (its records, keyed by the key field). The
// connection reads only: a statement that is not exactly one read-only SELECT is
// refused with -953 and changes nothing. The database folder written before a name
// ("C:\DB\PLAN") is taken away, as the folder is the handle's own.
int16_t KroDbSqlMakeRequest(int32_t h, const char* statement);
// 20: the first column of the next row as text; *more is 1 when another row follows,
// 0 after the last. -953 when no row is left.
int16_t KroDbSqlGetResults(int32_t h, char* text, int16_t* more);
// 22: ends the request.
int16_t KroDbSqlCancel(int32_t h);

// ---- The dialog library's record browser (27-30; `work` non-null begins, null ends) --
// 27: (work, h) begins a key lookup, (null, h) ends it.
int16_t PellorKeyLookup(void* work, int32_t h);
// 28: the attribute database name and object id of the relation under `key`.
int16_t PellorLookupKey(void* work, int32_t h, const char* key, char* name, int32_t* object_id);
// 29: (work, h, name) selects an attribute database (its file must open); (null, h, null)
// releases the selection.
int16_t PellorSelectAttributeDb(void* work, int32_t h, const char* name);
// 30: the record under `key` of attribute database `name` becomes current; *count its
// fields.
int16_t PellorMakeRecordCurrent(void* work, int32_t h, const char* key, const char* name, int16_t* count);

// ---- The library's own accessors (in place of fields read from the handle record) ----
// 40: the name of a relation field (PELLOR_KEY_FIELD, PELLOR_OBJECT_ID_FIELD,
// PELLOR_DRAWING_FIELD) as the SQL of the relation table names it; at most 63
// characters and a zero byte go to `name`.
int16_t PellorRelationFieldName(int32_t h, int16_t which, char* name);
// 41: keeps a copy of the current record (one copy per handle, replaced by the next).
int16_t PellorSaveRecord(int32_t h);
// 42: makes the kept copy the current record again; KRO_ERROR when none is kept.
int16_t PellorRestoreRecord(int32_t h);
// 43: the text of the last failure of any call (empty after none), cut to size - 1.
void PellorLastError(char* text, int32_t size);
// 44: makes the database `name` in `folder` with the key length (1..40) and the fields;
// an existing file is kept (KRO_ERROR). Without fields it is a relation database only.
int16_t PellorCreateDatabase(const char* folder, const char* name, int16_t key_length,
                             const PELLOR_FIELD_DEF* fields, int16_t count);
// 45: `stop` is asked now and then while a selection works (within KroDbSqlMakeRequest
// and KroDbSqlGetResults); a nonzero answer stops it there: the call gives -953 with the
// reason "the selection was stopped", and no row is left. Null (at the start) lets every
// selection run to its end.
typedef int32_t (*PELLOR_STOP_CHECK)(void* context);
void PellorSqlStopCheck(PELLOR_STOP_CHECK stop, void* context);
}
