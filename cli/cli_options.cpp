/*
 * Turns the command line into a CliRequest and builds the texts that name the picture formats.
 * ParseCommandLine goes through the arguments once from left to right, collects the pictures, and
 * looks options up in constant tables that say which field of the request to set; a later option
 * overrides an earlier one for the same field. Fields that no option touches keep what the caller
 * put there. The words --convert accepts and the format lists in messages and usage text come from
 * PictureFormats, so they agree. On failure the request may be partly filled, and the error text
 * says why.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

#include "engine/picture_formats.h"

namespace {

// One accepted word and the number it stores. Words are compared whole and with case, and several
// may store the same number.
struct NamedValue {
    const char* name;
    int value;
};

// Digits store themselves, words store the named constants. The words are repeated by hand in
// kValueOptions and in UsageText, so a new one belongs in all three places.
constexpr NamedValue kOrigins[] = {{"1", 1},
                                   {"2", 2},
                                   {"3", 3},
                                   {"4", 4},
                                   {"5", 5},
                                   {"6", 6},
                                   {"7", 7},
                                   {"8", 8},
                                   {"9", 9},
                                   {"top-right", kOriginTopRight},
                                   {"top", kOriginTop},
                                   {"top-left", kOriginTopLeft},
                                   {"right", kOriginRight},
                                   {"center", kOriginCenter},
                                   {"left", kOriginLeft},
                                   {"bottom-right", kOriginBottomRight},
                                   {"bottom", kOriginBottom},
                                   {"bottom-left", kOriginBottomLeft}};

// The version number itself is stored. Any other, such as 6, is refused as a bad value.
constexpr NamedValue kVersions[] = {{"7", 7}, {"5", 5}};

constexpr NamedValue kShadowLevels[] = {
    {"strong", kShadowStrong}, {"normal", kShadowNormal}, {"slight", kShadowSlight}};

constexpr NamedValue kEffects[] = {{"normal", kEffectNormal}, {"billboard", kEffectBillboard}};

// An option with a value: "--name=value". Sets `value` and returns true when `argument` is
// that option.
bool ValueOf(std::string_view argument, std::string_view name, std::string_view* value) {
    // The length test comes first, so that reading the character after the name stays in range. It
    // also demands at least one character of value: "--jobs=" does not match and is later reported
    // as an unknown option. On a match the value is a view into the argument, not a copy.
    if (argument.size() <= name.size() + 1 || argument.substr(0, name.size()) != name ||
        argument[name.size()] != '=') {
        return false;
    }
    *value = argument.substr(name.size() + 1);
    return true;
}

// An option without a value. The table's lambdas capture nothing, so they convert to this plain
// function pointer.
struct FlagOption {
    const char* name;
    void (*apply)(ConversionOptions*);
};

// Each flag sets one field to a fixed value, so repeating it changes nothing, and no flag here
// undoes another. The whole argument is compared, so "--pmx=1" is not taken for "--pmx".
constexpr FlagOption kFlags[] = {
    {"--color-key", [](ConversionOptions* o) { o->colorKeyCorner = 1; }},
    {"--clear-semi", [](ConversionOptions* o) { o->alphaCutThreshold = kAlphaCutSemiTransparent; }},
    {"--edge-fill", [](ConversionOptions* o) { o->edgeFill = 1; }},
    {"--no-accessory", [](ConversionOptions* o) { o->makeAccessory = 0; }},
    {"--fit-outline", [](ConversionOptions* o) { o->fitOutline = 1; }},
    {"--pmx", [](ConversionOptions* o) { o->makePmx = 1; }},
    {"--lighting-off", [](ConversionOptions* o) { o->lightingOff = 1; }},
    {"--no-cast-shadow", [](ConversionOptions* o) { o->castShadowAlpha = kCastShadowOffAlpha; }},
    {"--fx-lighting-off", [](ConversionOptions* o) { o->effectLightingOff = 1; }},
    {"--fx-antialias-off", [](ConversionOptions* o) { o->effectAntiAliasOff = 1; }},
};

// An option whose value must be a word from a table. The member pointer tells one shared loop
// which int of ConversionOptions to set, and the expected text goes into the error message.
struct ValueOption {
    const char* name;
    const NamedValue* table;
    size_t tableSize;
    int ConversionOptions::*field;
    const char* expected;
};

template <size_t N>
constexpr ValueOption MakeValueOption(const char* name, const NamedValue (&table)[N],
                                      int ConversionOptions::*field, const char* expected) {
    // N is deduced from the array, so the stored size follows the table: 18 for kOrigins.
    return {name, table, N, field, expected};
}

// --jobs and --convert are missing here because they do not fit the scheme: one takes a range of
// numbers, the other reads the format list and sets two fields. ParseValueOption handles them
// first.
const ValueOption kValueOptions[] = {
    MakeValueOption("--origin", kOrigins, &ConversionOptions::textureOrigin,
                    "1 to 9, top-right, top, top-left, right, center, left, bottom-right, "
                    "bottom or bottom-left"),
    MakeValueOption("--mmd", kVersions, &ConversionOptions::mmdVersion, "7 or 5"),
    MakeValueOption("--self-shadow", kShadowLevels, &ConversionOptions::selfShadowLevel,
                    "strong, normal or slight"),
    MakeValueOption("--effect", kEffects, &ConversionOptions::effectKind, "normal or billboard"),
};

// "--jobs=N": a whole number from 1 to kMaxJobs, written without sign or leading zero.
bool ParseJobs(std::string_view value, int* jobs) {
    // At most three digits keep the number at 999 or below, so the sum cannot overflow; a kMaxJobs
    // above 999 would need this limit raised. Refusing a leading 0 rules out both "0" and "04".
    if (value.empty() || value.size() > 3 || value[0] == '0') return false;
    int number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return false;
        // "16" gives 1, then 1 * 10 + 6 = 16.
        number = number * 10 + (c - '0');
    }
    if (number > kMaxJobs) return false;
    *jobs = number;
    return true;
}

// Has three outcomes. False means a known option with a bad value, with the error set; true with
// matched set means the option was stored; true with matched unset means the name is not known
// here, which the caller reports.
bool ParseValueOption(std::string_view argument, CliRequest* request, bool* matched,
                      std::string* error) {
    *matched = false;
    ConversionOptions* options = &request->options;
    std::string_view value;
    if (ValueOf(argument, "--jobs", &value)) {
        *matched = true;
        if (ParseJobs(value, &request->jobs)) return true;
        *error = "bad value for --jobs: '" + std::string(value) +
                 "' (expected a number from 1 to " + std::to_string(kMaxJobs) + ")";
        return false;
    }
    if (ValueOf(argument, "--convert", &value)) {
        *matched = true;
        for (const PictureFormat& format : PictureFormats()) {
            // Formats without a writer can't be converted to, so their extensions are refused like
            // any unknown word.
            if (format.writer != nullptr && value == format.extension) {
                options->outputFormat = format.code;
                // Naming a format also switches the conversion on, so no separate flag is needed.
                options->convertImage = 1;
                return true;
            }
        }
        *error = "bad value for --convert: '" + std::string(value) + "' (expected " +
                 WritableFormatList(", ", " or ") + ")";
        return false;
    }
    for (const ValueOption& option : kValueOptions) {
        // The name must be followed directly by "=", so an option whose name merely begins like
        // another's does not match it.
        if (!ValueOf(argument, option.name, &value)) continue;
        *matched = true;
        for (size_t i = 0; i < option.tableSize; ++i) {
            if (value == option.table[i].name) {
                options->*option.field = option.table[i].value;
                return true;
            }
        }
        *error = std::string("bad value for ") + option.name + ": '" + std::string(value) +
                 "' (expected " + option.expected + ")";
        return false;
    }
    // No option matched, and matched is still false.
    return true;
}

}  // namespace

// Stops at the first bad argument and returns false. Options and pictures may be mixed in any
// order, and options apply to the whole request, not just to the pictures after them.
bool ParseCommandLine(int argc, const char* const* argv, CliRequest* request, std::string* error) {
    bool optionsEnded = false;
    // argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An empty argument and a lone "-" count as pictures. After "--" everything does, so a
        // file named "-a.png" can be given.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            request->pictures.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            // Parsing goes on after this, so a bad option further along still makes the call fail.
            request->showHelp = true;
            continue;
        }
        if (argument == "--version") {
            request->showVersion = true;
            continue;
        }
        // Shared by both lookups: the flag loop sets it, or ParseValueOption does through its
        // matched pointer. Still false after both, the argument is unknown.
        bool known = false;
        for (const FlagOption& flag : kFlags) {
            if (argument == flag.name) {
                flag.apply(&request->options);
                known = true;
                break;
            }
        }
        if (known) continue;
        if (!ParseValueOption(argument, request, &known, error)) return false;
        if (!known) {
            *error = "unknown option '" + std::string(argument) + "'";
            return false;
        }
    }
    // Asking for help or the version is complete without a picture.
    if (request->pictures.empty() && !request->showHelp && !request->showVersion) {
        *error = "no picture named";
        return false;
    }
    return true;
}

int JobsToRun(const CliRequest& request) {
    // A positive number from the request wins; anything else means one job for each core.
    if (request.jobs > 0) return request.jobs;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count can't be told, and then one job runs. The
    // cap is applied before the conversion to int.
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxJobs));
}

// The last gap gets its own separator: "bmp", "png", "tga" with ", " and " or " become "bmp, png
// or tga". Two words use only lastSeparator, a single word none, and an empty list gives an empty
// string.
std::string JoinWords(const std::vector<std::string>& words, const char* separator,
                      const char* lastSeparator) {
    std::string joined;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += i + 1 == words.size() ? lastSeparator : separator;
        joined += words[i];
    }
    return joined;
}

std::string ReadableFormatNames(const char* separator, const char* lastSeparator) {
    std::vector<std::string> names;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.reader != nullptr) names.emplace_back(format.name);
    }
    // Sorted by byte value, so the usage text does not depend on the order of the format list;
    // capitals come before small letters.
    std::sort(names.begin(), names.end());
    return JoinWords(names, separator, lastSeparator);
}

// Keeps the order of PictureFormats, unlike ReadableFormatNames, and gives extensions because
// those are the words --convert compares with.
std::string WritableFormatList(const char* separator, const char* lastSeparator) {
    std::vector<std::string> extensions;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.writer != nullptr) extensions.emplace_back(format.extension);
    }
    return JoinWords(extensions, separator, lastSeparator);
}

std::string UsageText() {
    // The length of this option varies with the formats, so its padding is worked out: it is
    // filled to 28 characters to line up with the descriptions below. With a list of 7 characters
    // it is 17 long and gets 11 spaces; at 28 or more it still gets one.
    const std::string convert = "--convert=" + WritableFormatList("|", "|");
    // Apart from the format names the text is fixed, so a new option or a changed default has to
    // be written in here by hand.
    return "Usage: vellumar [OPTIONS] PICTURE...\n"
           "Converts the pictures (" +
           ReadableFormatNames(", ", ", ") +
           ") like one drop on the window and writes,\n"
           "beside each, the MMD accessory (.x) and, if asked, a converted copy, a PMX model\n"
           "(.pmx) and an MME effect (.fx). Without options it does what the window does in\n"
           "its initial state: only the accessory, anchored at the centre, with MMD 7\n"
           "settings. A folder stands for the pictures directly inside it, in name order.\n"
           "\n"
           "  " +
           convert + std::string(convert.size() < 28 ? 28 - convert.size() : 1, ' ') +
           "write a converted copy in this format (a file it\n"
           "                              replaces is kept as NAME.org, or as NAME.org2,\n"
           "                              NAME.org3, ... beside older backups)\n"
           "  --color-key                 colour of the top-left pixel becomes transparent white\n"
           "  --clear-semi                semi-transparent pixels become fully transparent\n"
           "  --edge-fill                 after those, transparent pixels take the colour of the\n"
           "                              nearest visible ones (no pale fringe in MMD)\n"
           "  --no-accessory              no .x file\n"
           "  --fit-outline               the accessory covers only the visible pixels (and one\n"
           "                              pixel around them), not the whole rectangle\n"
           "  --pmx                       also write a PMX model (.pmx) of the same plane, with\n"
           "                              a root bone and a fade morph; the origin, outline,\n"
           "                              shadow and lighting options apply to it too\n"
           "  --origin=ORIGIN             anchor of the accessory: 1 to 9, or top-right, top,\n"
           "                              top-left, right, center, left, bottom-right, bottom,\n"
           "                              bottom-left\n"
           "  --mmd=7|5                   host version of the accessory's materials\n"
           "  --lighting-off              accessory lighting off (takes effect with --mmd=5)\n"
           "  --self-shadow=strong|normal|slight\n"
           "                              darkness of the self-shadow on the accessory\n"
           "  --no-cast-shadow            the accessory casts no shadow on others\n"
           "  --effect=normal|billboard   write the .fx file\n"
           "  --fx-lighting-off           normal effect: lighting off\n"
           "  --fx-antialias-off          normal effect: anti-alias off\n"
           "  --jobs=N                    convert N pictures at a time (default: one for each\n"
           "                              processor core); the lines still come in order\n"
           "  -h, --help                  show this text\n"
           "  --version                   show the version\n"
           "\n"
           "Exit status: 0 when every picture converted, 1 when any failed or was skipped,\n"
           "2 on bad usage.\n";
}
