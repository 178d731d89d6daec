// The hash of a drawing password: the traditional crypt of Seventh Edition UNIX, 25
// DES encryptions of a zero block under a key made of the password, with the DES
// expansion disturbed by a 12-bit salt.
//
// The work is done on arrays of single bits, as the standard describes the cipher: the
// hash runs once per typed password, so clarity counts for more than speed here.
#include <string.h>

#include <cstring>

#include "store/password.h"

namespace {

// The tables of the Data Encryption Standard, bit positions counted from 1.
constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

constexpr uint8_t kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};

constexpr uint8_t kKeyChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

constexpr uint8_t kKeyChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,
    8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

constexpr uint8_t kPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// The working state of one hash: the 16 round keys and the (salted) expansion.
struct des_state {
    uint8_t round_keys[16][48];
    uint8_t expansion[48];
};

void make_round_keys(des_state* s, const uint8_t key[64]) {
    uint8_t c[28], d[28];
    for (int i = 0; i < 28; ++i) {
        c[i] = key[kKeyChoice1[i] - 1];
        d[i] = key[kKeyChoice1[i + 28] - 1];
    }
    for (int round = 0; round < 16; ++round) {
        for (int k = 0; k < kKeyShifts[round]; ++k) {
            const uint8_t c0 = c[0], d0 = d[0];
            std::memmove(c, c + 1, 27);
            std::memmove(d, d + 1, 27);
            c[27] = c0;
            d[27] = d0;
        }
        for (int i = 0; i < 48; ++i) {
            const int bit = kKeyChoice2[i] - 1;
            s->round_keys[round][i] = bit < 28 ? c[bit] : d[bit - 28];
        }
    }
    explicit_bzero(c, sizeof c);
    explicit_bzero(d, sizeof d);
}

// One encryption of a 64-bit block in place.
void encrypt_block(const des_state* s, uint8_t block[64]) {
    uint8_t lr[64];
    for (int i = 0; i < 64; ++i) lr[i] = block[kInitialPermutation[i] - 1];
    uint8_t* left = lr;
    uint8_t* right = lr + 32;
    for (int round = 0; round < 16; ++round) {
        uint8_t mixed[48];
        for (int i = 0; i < 48; ++i) mixed[i] = right[s->expansion[i] - 1] ^ s->round_keys[round][i];
        uint8_t substituted[32];
        for (int box = 0; box < 8; ++box) {
            const uint8_t* b = mixed + 6 * box;
            const int row = (b[0] << 1) | b[5];
            const int column = (b[1] << 3) | (b[2] << 2) | (b[3] << 1) | b[4];
            const int value = kSBoxes[box][16 * row + column];
            for (int k = 0; k < 4; ++k) substituted[4 * box + k] = static_cast<uint8_t>((value >> (3 - k)) & 1);
        }
        uint8_t next_right[32];
        for (int i = 0; i < 32; ++i) next_right[i] = left[i] ^ substituted[kPermutation[i] - 1];
        std::memcpy(left, right, 32);
        std::memcpy(right, next_right, 32);
    }
    // The halves leave the last round exchanged.
    uint8_t swapped[64];
    std::memcpy(swapped, right, 32);
    std::memcpy(swapped + 32, left, 32);
    for (int i = 0; i < 64; ++i) block[i] = swapped[kFinalPermutation[i] - 1];
}

// A salt character's 6-bit value: "." and "/" 0-1, "0"-"9" 2-11, "A"-"Z" 12-37, "a"-"z"
// 38-63. Other characters take what the same arithmetic gives them, on the signed
// character code, so that every text has one hash.
int salt_value(char c) {
    int v = static_cast<signed char>(c);
    if (v > 'Z') v -= 6;
    if (v > '9') v -= 7;
    return (v - '.') & 63;
}

char hash_character(int v) {
    int c = v + '.';
    if (c > '9') c += 7;
    if (c > 'Z') c += 6;
    return static_cast<char>(c);
}

// The hash into out (14 bytes with its zero).
void hash_into(const char* password, const char* salt, char* out) {
    des_state s;
    uint8_t key[64] = {};
    // Seven bits of each of at most eight characters, the eighth bit of each byte zero.
    for (int i = 0; i < 8 && password[i] != '\0'; ++i)
        for (int j = 0; j < 7; ++j) key[8 * i + j] = static_cast<uint8_t>((password[i] >> (6 - j)) & 1);
    make_round_keys(&s, key);
    explicit_bzero(key, sizeof key);

    std::memcpy(s.expansion, kExpansion, sizeof s.expansion);
    const char salt_chars[2] = {salt[0], salt[0] != '\0' ? salt[1] : '\0'};
    for (int i = 0; i < 2; ++i) {
        const int v = salt_value(salt_chars[i]);
        for (int j = 0; j < 6; ++j)
            if ((v >> j) & 1) {
                const uint8_t t = s.expansion[6 * i + j];
                s.expansion[6 * i + j] = s.expansion[6 * i + j + 24];
                s.expansion[6 * i + j + 24] = t;
            }
    }

    uint8_t block[66] = {};
    for (int round = 0; round < 25; ++round) encrypt_block(&s, block);
    explicit_bzero(&s, sizeof s);

    out[0] = salt_chars[0];
    out[1] = salt_chars[1];
    for (int i = 0; i < 11; ++i) {
        int v = 0;
        for (int j = 0; j < 6; ++j) v = (v << 1) | block[6 * i + j];
        out[i + 2] = hash_character(v);
    }
    explicit_bzero(block, sizeof block);
    out[kPasswordHashSize] = '\0';
    // A one-character password has no second salt character to show.
    if (out[1] == '\0') out[1] = out[0];
}

char g_result[kPasswordHashSize + 1];

}  // namespace

const char* password_hash(const char* password, const char* salt) {
    hash_into(password, salt, g_result);
    return g_result;
}

void password_stored_form(const char* password, char out[kPasswordStoredSize + 1]) {
    // The salt is the password's own start: the full hash is wiped once its tail is
    // taken.
    char hash[kPasswordHashSize + 1];
    hash_into(password, password, hash);
    std::memcpy(out, hash + (kPasswordHashSize - kPasswordStoredSize), kPasswordStoredSize);
    out[kPasswordStoredSize] = '\0';
    explicit_bzero(hash, sizeof hash);
}
