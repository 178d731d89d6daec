// The dimension-file dialogs: each starts in the folder it last chose a file in, else the
// program folder; a cancelled dialog forgets its folder; open and save remember apart.
#include <sys/stat.h>

#include "../script/script_fixture.h"
#include "core/app_record.h"
#include "files/file_dialogs.h"
#include "core/memory.h"
#include "dimension/dim_file_dialogs.h"

namespace {

class DimFileDialogs : public ScriptRun {};

TEST_F(DimFileDialogs, EachRemembersTheFolderItLastChoseIn) {
    ASSERT_EQ(mkdir(path("dims").c_str(), 0755), 0);
    str_copy_n(app->program_folder, dir_.c_str(), sizeof app->program_folder);
    ASSERT_EQ(start("file dims/a.dim\nfile b\nfile -\nfile c.dim\nfile s.dim\n"), 0);
    char name[260];
    ASSERT_EQ(dimfile_open_dialog(name, sizeof name), 1);
    EXPECT_EQ(std::string(name), path("dims/a.dim")) << "first in the program folder";
    ASSERT_EQ(dimfile_open_dialog(name, sizeof name), 1);
    EXPECT_EQ(std::string(name), path("dims/b.dim")) << "then where it last chose, with its extension";
    EXPECT_EQ(dimfile_open_dialog(name, sizeof name), 0);
    ASSERT_EQ(dimfile_open_dialog(name, sizeof name), 1);
    EXPECT_EQ(std::string(name), path("c.dim")) << "a cancel forgot the folder";
    ASSERT_EQ(dimfile_save_dialog(name, sizeof name), 1);
    EXPECT_EQ(std::string(name), std::string(app->drawing_folder) + "/s.dim")
        << "the save dialog starts where drawings are kept, never in the program's folder";
}

}  // namespace
