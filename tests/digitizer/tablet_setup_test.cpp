// The tablet's setup as a person meets it (Options > Input Device): a file dialog asks
// for the template. The one chosen is taken when it reads; one that does not read, or
// whose path is longer than the core's 64-character field could hold, is refused with a
// box; Cancel keeps what the tablet had.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "../script/script_fixture.h"
#include "digitizer/digitizer.h"

extern "C" int32_t DigtSetup(int32_t status, char* dtf, const char* help);
extern "C" void DigtClose();

namespace {

const char kTemplate[] = "KRDTF 1\nport /dev/ttyS0\ndrawing 0 0 10000 10000 0 0 1000 1000\n";

class TabletSetup : public ScriptRun {
protected:
    void TearDown() override {
        DigtClose();
        ScriptRun::TearDown();
    }
    // The setup with `given` as the template it has; its result, the name it gave back.
    int32_t setup(const std::string& given, std::string* out) {
        char dtf[kDigtNameSize] = {};
        std::strncpy(dtf, given.c_str(), sizeof dtf - 1);
        const int32_t result = DigtSetup(0, dtf, "");
        *out = dtf;
        return result;
    }
};

TEST_F(TabletSetup, AsksForTheTemplateAndTakesOnlyOneThatServes) {
    write("good.dtf", kTemplate);
    write("bad.dtf", "not a template\n");
    const std::string deep = std::string(64, 'd');
    ASSERT_EQ(mkdir(path(deep).c_str(), 0700), 0);
    write(deep + "/good.dtf", kTemplate);
    const std::string good = path("good.dtf"), bad = path("bad.dtf"), too_long = path(deep + "/good.dtf");
    struct Case {
        const char* what;
        std::string script;  // the dialog's answer and the box that follows it
        bool had_one;        // the tablet had a template before
        int32_t result;
        std::string name;  // the template the setup gives back
    };
    const Case cases[] = {
        {"chosen", "file \"" + good + "\"\n", false, 1, good},
        {"cancelled, without a template", "file -\n", false, 0, ""},
        {"cancelled, with one", "file -\n", true, 1, good},
        {"not a template", "file \"" + bad + "\"\nanswer ok \"Not a tablet template: " + bad + "\"\n", true, 1, good},
        {"not a template, without one", "file \"" + bad + "\"\nanswer ok \"Not a tablet template\"\n", false, 0, ""},
        {"a path the core cannot keep", "file \"" + too_long + "\"\nanswer ok \"at most 63 characters\"\n", true, 1,
         good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DigtClose();
        std::string out;
        if (c.had_one) {
            ASSERT_EQ(start("file \"" + good + "\"\n"), 0);
            ASSERT_EQ(setup("", &out), 1);
            kr::run_reset();
        }
        ASSERT_EQ(start(c.script), 0);
        EXPECT_EQ(setup(c.had_one ? good : "", &out), c.result);
        EXPECT_EQ(out, c.name);
        // Every answer was used: the dialog asked, and each box came.
        EXPECT_EQ(kr::run_finish(), 0) << transcript();
        kr::run_reset();
    }
}

}  // namespace
