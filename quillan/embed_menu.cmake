# Writes the menu file as a C array of bytes ended by a zero.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Made from data/KORVELIN.MNU at build time.\nextern const char kBuiltinMenuFile[];\nconst char kBuiltinMenuFile[] = {${bytes}0};\n")
