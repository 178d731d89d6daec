// The platform options of the host's command line. Everything else on the line is the
// system's own and is handed on unchanged.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kr/run.h"

namespace kr {
namespace {

// The usage text and the --screen error message spell this limit out as 16384, so a change here
// must be made there too.
constexpr int kScreenMax = 16384;

// Splits at the first x of either case: "1280x1024" gives x = 4, then "1280" and "1024". A second
// x ends up among the height's digits and is refused there. The width may already be written when
// the height fails.
bool parse_screen(const std::string& value, int* width, int* height) {
    size_t x = value.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= value.size()) return false;
    auto number = [](const std::string& digits, int* out) {
        // Five digits at most keep atoi within int. Leading zeros count towards the five, so
        // "000800" is refused.
        if (digits.empty() || digits.size() > 5) return false;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
        }
        *out = std::atoi(digits.c_str());
        return *out >= 1 && *out <= kScreenMax;
    };
    return number(value.substr(0, x), width) && number(value.substr(x + 1), height);
}

bool has_png_extension(const std::string& path) {
    // The length test comes first so that the subtraction cannot wrap; it also refuses a bare
    // ".png".
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

}  // namespace

// One pass from left to right, in which a repeated option replaces its earlier value. On false,
// the error is set and out keeps what was read up to then.
bool parse_platform_options(int argc, const char* const* argv, PlatformOptions* out, std::string* error) {
    *out = PlatformOptions();
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Looks at the start of the word only. A single dash is not enough, so "-" or "-x" goes to
        // rest, in its order.
        if (word.rfind("--", 0) != 0) {
            out->rest.push_back(word);
            continue;
        }
        std::string name = word;
        std::string value;
        bool has_value = false;
        // Only the first = splits: "--script=a=b" has the value "a=b".
        if (size_t eq = word.find('='); eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
            has_value = true;
        }
        if (name == "--headless" || name == "--help" || name == "--version") {
            if (has_value) {
                *error = name + " takes no value";
                return false;
            }
            if (name == "--headless") {
                out->headless = true;
                continue;
            }
            // Asked for the usage or the version, the user wants nothing run.
            (name == "--help" ? out->help : out->version) = true;
            // Later words are not looked at, so a bad option after --help is no error, while one
            // before it is.
            return true;
        }
        // Checked before a value is fetched, so an unknown option never takes the next word.
        if (name != "--script" && name != "--transcript" && name != "--screen" && name != "--shot") {
            *error = "unknown option " + name;
            return false;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            // The next word is taken as it stands, even one starting with --, and the loop then
            // skips it.
            value = argv[++i];
        }
        // Catches both "--script=" and an empty word after the option.
        if (value.empty()) {
            *error = name + " needs a value";
            return false;
        }
        if (name == "--script") {
            out->script = value;
        } else if (name == "--transcript") {
            out->transcript = value;
        } else if (name == "--screen") {
            if (!parse_screen(value, &out->screen_width, &out->screen_height)) {
                *error = "--screen takes WIDTHxHEIGHT (1 to 16384 each), not " + value;
                return false;
            }
        } else {
            // Only --shot can get here, as the name check above let four names through.
            if (!has_png_extension(value)) {
                *error = "--shot takes a file ending in .png, not " + value;
                return false;
            }
            out->shot = value;
        }
    }
    return true;
}

const char* platform_options_usage() {
    return "  --headless           use the headless driver even when a display is present\n"
           "  --script FILE        read the input script from FILE (- reads standard input)\n"
           "  --transcript FILE    write the transcript to FILE (- writes standard output)\n"
           "  --screen WxH         size of the virtual screen, 1 to 16384 each way (default 1280x1024)\n"
           "  --shot FILE.png      a screenshot of the whole screen when the script ends\n"
           "  --help               show this help and end\n"
           "  --version            show the version and end\n";
}

std::string join_command_line(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line.push_back(' ');
        // An empty word becomes a pair of quotes, so it survives the joining, and line is
        // non-empty after the first word, which the separator test relies on.
        bool quote = w.empty() || w.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + w + "\"" : w;
    }
    return line;
}

}  // namespace kr
