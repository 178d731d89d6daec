// The compiled macro record type table, in registration order (a record type always
// comes after every record type it contains).
#pragma once
#include <cstdint>

struct RecordMember {
    const char* name;  // the member, or the stem of a run of members
    int16_t code;      // basic type code (0x80 0x81 0x82 0x83, 6 for char[dim]); 0 for a record
    int16_t dim;       // length of a character array, else 0
    int16_t record;    // index in kRecordTypes of a member that is a registered record, else -1
    int16_t run;       // 0: one member; n: the members name0 .. name<n-1>
};

struct RecordType {
    const char* name;
    int16_t member_count;  // members once runs are expanded
    uint16_t first;        // first entry in kRecordMembers
    uint16_t entries;      // number of entries there
};

extern const RecordMember kRecordMembers[];
extern const RecordType kRecordTypes[];
extern const unsigned kRecordTypeCount;

// The one member array that every registration fills holds the largest record type
// (the generated table checks that it does).
inline constexpr unsigned kMemberArraySize = 256;
// Room for the type ids kept from the engine, one per registered record type.
inline constexpr unsigned kMaxRecordTypes = 128;

// The type id the engine gave the record type `name` at its last registration; 0 when
// there is no such type or it was not registered yet.
int32_t zml_type_id(const char* name);
