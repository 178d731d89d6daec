// The registry of aux types: the built-in type, type libraries from the program folder
// only, and names cut to 8 characters.
#include <filesystem>

#include "aux_fixture.h"

namespace {

class AuxTypes : public AuxTest {};

TEST_F(AuxTypes, BuiltInTypeWhateverItsCase) {
    aux_type* a = aux_type_find("CADAUX");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(aux_type_is_cadaux(a));
    EXPECT_EQ(aux_type_find("cadaux"), a);
    EXPECT_EQ(aux_type_find("CadAux"), a);
    EXPECT_NE(a->notify, nullptr);
    EXPECT_NE(a->draw, nullptr);
    EXPECT_NE(a->extent, nullptr);
}

TEST_F(AuxTypes, LibrariesComeFromTheProgramFolderAlone) {
    // The library lies beside the drawing and in the temporary folder, not in the program
    // folder: no name reaches it.
    std::filesystem::copy_file(aux_fixture_library(), at("libauxtest.so"));
    std::filesystem::copy_file(aux_fixture_library(), at("AUXTEST.DLL"));
    const std::string beside = scratch_ + "/auxtest";
    const std::string names[] = {"AUXTEST",      "auxtest",   "../AUXTEST", "..\\AUXTEST", beside,
                                 scratch_ + "/", "C:AUXTEST", "AUX.TEST",   "AUX TEST",    "",
                                 "/tmp",         "A/B",       "\\\\srv\\x", "..",          "AUXTEST\t"};
    for (const std::string& name : names) EXPECT_EQ(aux_type_find(name.c_str()), nullptr) << name;
    // Installed with the program it is found, under any case, once.
    aux_type* t = install();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(aux_type_is_cadaux(t));
    EXPECT_EQ(aux_type_find("auxtest"), t);
    EXPECT_NE(t->notify, nullptr);
    EXPECT_NE(t->draw, nullptr);
    EXPECT_NE(t->extent, nullptr);
    // A path-like name still never loads it.
    EXPECT_EQ(aux_type_find((program_ + "/auxtest").c_str()), nullptr);
}

TEST_F(AuxTypes, NamesAreCutToEightCharacters) {
    ASSERT_NE(install("AUXTEST8"), nullptr);
    aux_type* t = aux_type_find("AUXTEST8");
    EXPECT_EQ(aux_type_find("AUXTEST8 AND MORE"), t);
    EXPECT_EQ(aux_type_find("auxtest8/../../x"), t);  // only the first 8 characters count
    const object_id id = aux_create_object("AUXTEST8LONGER", "abc", 3, 0, 10);
    ASSERT_GT(id, 0);
    char name[9] = {};
    char data[3];
    EXPECT_EQ(KroGetAuxData(id, name, data, 3), 3);
    EXPECT_STREQ(name, "AUXTEST8");
}

TEST_F(AuxTypes, AMissingLibraryIsTriedAgainLater) {
    EXPECT_EQ(aux_type_find("AUXTEST"), nullptr);
    EXPECT_EQ(aux_create_object("AUXTEST", "x", 1, 0, 10), KRO_ERROR);
    ASSERT_NE(install(), nullptr);
    EXPECT_GT(aux_create_object("AUXTEST", "x", 1, 0, 10), 0);
}

}  // namespace
