// tesserix: the symbol translator on the command line. Every file named is checked and
// converted in place; a file that cannot be is reported and left as it was, and the run
// goes on with the next one. With --dialog it shows its open dialog instead and
// converts what is chosen there until the dialog is cancelled.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/tesserix_core.h"
#include "kr/run.h"
#include "translator_dialog.h"

namespace {

void usage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: tesserix [--smallest-unit N] [--design-unit UNIT] FILE...\n"
                 "       tesserix --dialog [--headless] [--script FILE] [--transcript FILE]\n"
                 "Converts symbol library files (.sym, .s3d) of older versions to the current layout,\n"
                 "in place, stamping them with the units the symbols were drawn in.\n"
                 "  --smallest-unit N   drawing units per design unit, 1 to 100000 (default 1024)\n"
                 "  --design-unit UNIT  ft-in, inch, foot, meter, centimeter, millimeter or unit,\n"
                 "                      or its number 0 to 6 in that order (default inch)\n"
                 "  --dialog            choose the files and units in the translator's dialog;\n"
                 "                      the platform options that follow it:\n%s",
                 kr::platform_options_usage());
}

// The dialog: the platform options after --dialog start the run, then the dialog stays
// until it is cancelled.
int dialog_main(int argc, char** argv) {
    kr::PlatformOptions options;
    std::string error;
    if (!kr::parse_platform_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "tesserix: %s\n", error.c_str());
        return 2;
    }
    if (options.help || options.version || !options.rest.empty()) {
        if (!options.rest.empty()) std::fprintf(stderr, "tesserix: the dialog takes no files: %s\n", options.rest[0].c_str());
        usage(options.help ? stdout : stderr);
        return options.help ? 0 : 2;
    }
    if (int status = kr::run_start(options); status != kr::kRunExitOk) return status;
    translator_init_instance();
    return kr::run_finish();
}

// "--name value" or "--name=value": the value, or nullptr when `arg` is another option.
const char* option_value(const char* name, int argc, char** argv, int* i) {
    const size_t n = std::strlen(name);
    const char* arg = argv[*i];
    if (std::strncmp(arg, name, n) != 0) return nullptr;
    if (arg[n] == '=') return arg + n + 1;
    if (arg[n] != '\0') return nullptr;
    if (*i + 1 >= argc) return "";
    return argv[++*i];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--dialog") == 0) return dialog_main(argc - 1, argv + 1);
    translator_units units;
    std::vector<const char*> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            usage(stdout);
            return 0;
        } else if (const char* v = options ? option_value("--smallest-unit", argc, argv, &i) : nullptr) {
            if (!translator_smallest_unit_from_text(v, &units.smallest_unit)) {
                std::fprintf(stderr, "%s\n", kTxInvalidSmallestUnit);
                return 2;
            }
        } else if (const char* u = options ? option_value("--design-unit", argc, argv, &i) : nullptr) {
            const int index = translator_design_unit_from_text(u);
            if (index < 0) {
                std::fprintf(stderr, "tesserix: unknown design unit \"%s\"\n", u);
                usage(stderr);
                return 2;
            }
            units.design_unit = static_cast<int16_t>(index);
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "tesserix: unknown option %s\n", arg);
            usage(stderr);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        usage(stderr);
        return 2;
    }

    std::string list = kTxConvertedListHead;
    int refused = 0;
    for (const char* path : files) {
        std::string detail;
        const translator_result r = translator_convert_file(path, units, &detail);
        if (r == TX_CONVERTED) {
            list += "\n   ";
            list += path;
            if (files.size() == 1) std::printf("%s\n", translator_message(r, path).c_str());
            continue;
        }
        ++refused;
        std::fprintf(stderr, "%s\n", translator_message(r, path).c_str());
        if (!detail.empty()) std::fprintf(stderr, "   (%s)\n", detail.c_str());
    }
    if (files.size() > 1) std::printf("%s\n", list.c_str());
    return refused == 0 ? 0 : 1;
}
