/*
 * Turns the argument list into a CliRequest and builds the usage text. ParseCommandLine offers
 * each option to ParseProgramOption, then to ParseSwitch; both report through `matched` whether
 * the option is theirs and through the return value whether its value is good. The switches are
 * parsed and listed from the one table OptionSwitches(), in which several rows may share a flag,
 * one for each value. The program's own options are parsed by ParseProgramOption but listed from
 * kProgramOptions, so those two have to be changed together.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <string_view>
#include <thread>

#include "engine/option_table.h"
#include "engine/picture_formats.h"
#include "strings/option_words.h"

namespace {

// The program's own options, listed after the switches'.
struct ProgramOption {
    // Only the usage text reads this; parsing an added option also needs a branch in
    // ParseProgramOption or a row in kNumberOptions.
    const char* shown;
    // A line break in the help is allowed: AppendUsageLine indents the line after it to the help
    // column.
    const char* helpEnglish;
    const char* helpJapanese;
};

constexpr ProgramOption kProgramOptions[] = {
    {"--animate-seconds=N",
     "with --animate and --pmx, an animation without end\n"
     "plays for N seconds in the motion (default: 60)",
     "--animate と --pmx のとき、終わりのないアニメー\n"
     "ションをモーションで N 秒再生する（既定：60）"},
    {"--jobs=N",
     "convert N pictures at a time (default: one for each\n"
     "processor core); the lines still come in order",
     "一度に N 枚ずつ変換する（既定：プロセッサの\n"
     "コアごとに 1 枚）。行の順は変わらない"},
    {"-h, --help", "show this text", "この説明を表示する"},
    {"--version", "show the version", "バージョンを表示する"},
};

// The options whose value is a whole number, and where it goes.
struct NumberOption {
    const char* flag;
    // Both bounds go to ParseWholeNumber and are quoted in the message for a bad value.
    int least;
    int most;
    // A function rather than an address, since the table is constant while the request is known
    // only at parse time.
    int* (*field)(CliRequest* request);
};

// The range of --jobs starts at 1 because a `jobs` of 0 already means that the option was not
// given.
constexpr NumberOption kNumberOptions[] = {
    {"--animate-seconds", kAnimateSecondsMin, kAnimateSecondsMax,
     [](CliRequest* request) { return &request->options.animateSeconds; }},
    {"--jobs", 1, kMaxJobs, [](CliRequest* request) { return &request->jobs; }},
};

// The column where the usage text's help starts; a longer option stands on a line of its own.
constexpr size_t kHelpColumn = 30;

// An option with a value: "--name=value". Sets `value` and returns true when `argument` is
// that option.
bool ValueOf(std::string_view argument, std::string_view name, std::string_view* value) {
    // The length test also keeps argument[name.size()] in range. An empty value fails it:
    // "--jobs=" has 7 characters and 7 <= 6 + 1, so it ends as an unknown option.
    if (argument.size() <= name.size() + 1 || argument.substr(0, name.size()) != name ||
        argument[name.size()] != '=') {
        return false;
    }
    *value = argument.substr(name.size() + 1);
    return true;
}

// Both null tests come first: a row may lack either text, and a string_view must not be compared
// with a null pointer.
bool IsValueOf(const OptionSwitch& option, std::string_view flag) {
    return option.flag != nullptr && option.values != nullptr && flag == option.flag;
}

// The first of a switch's value words: the one the usage text lists.
std::string_view FirstValue(const OptionSwitch& option) {
    const std::string_view values = option.values;
    // With a single word, find gives npos and substr returns the whole text.
    return values.substr(0, values.find(' '));
}

// Compares whole words separated by single blanks. With the values "on yes", "yes" matches at the
// second step, while "ye" matches nothing. `option.values` must not be null, which IsValueOf
// checks for the callers.
bool HasValue(const OptionSwitch& option, std::string_view value) {
    std::string_view rest = option.values;
    while (!rest.empty()) {
        const size_t blank = rest.find(' ');
        if (rest.substr(0, blank) == value) return true;
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    return false;
}

// The first value word of every switch of the value option `flag`, in the table's order.
std::vector<std::string> FirstValues(std::string_view flag) {
    std::vector<std::string> words;
    for (const OptionSwitch& option : OptionSwitches()) {
        if (IsValueOf(option, flag)) words.emplace_back(FirstValue(option));
    }
    return words;
}

// The companion switch goes first, so that where both set the same field the option's own setting
// stands. The companion is switched on even when `chosen` is false.
void Choose(const OptionSwitch& option, bool chosen, ConversionOptions* options) {
    if (option.alsoChooses != nullptr) ApplyOptionSwitch(option.alsoChooses, true, options);
    option.apply(options, chosen);
}

// A switch's flag: a plain flag alone, or a value option with one of its switches' words. Sets
// `matched` when `argument` names a switch's flag; returns false on a bad value.
bool ParseSwitch(std::string_view argument, ConversionOptions* options, bool* matched,
                 std::string* error) {
    *matched = false;
    for (const OptionSwitch& option : OptionSwitches()) {
        if (option.flag != nullptr && option.values == nullptr && argument == option.flag) {
            *matched = true;
            Choose(option, option.flagChooses, options);
            return true;
        }
    }
    // Splits at the first '=', so a value may itself contain one.
    const size_t equals = argument.find('=');
    // Not an error here: `matched` stays false and ParseCommandLine reports an unknown option.
    if (equals == std::string_view::npos || equals + 1 == argument.size()) return true;
    const std::string_view flag = argument.substr(0, equals);
    const std::string_view value = argument.substr(equals + 1);
    const char* expected = nullptr;
    for (const OptionSwitch& option : OptionSwitches()) {
        if (!IsValueOf(option, flag)) continue;
        // The wording for a bad value comes from the first row of the flag; later rows' `expected`
        // is not looked at.
        if (!*matched) expected = option.expected;
        *matched = true;
        // A miss only rules out this row, as the word may belong to a later row with the same
        // flag. The first row that holds it wins.
        if (HasValue(option, value)) {
            Choose(option, true, options);
            return true;
        }
    }
    // Reaching this with `matched` set means that the flag exists but none of its rows holds the
    // value.
    if (!*matched) return true;
    *error =
        "bad value for " + std::string(flag) + ": '" + std::string(value) + "' (expected " +
        (expected != nullptr ? std::string(expected) : JoinWords(FirstValues(flag), ", ", " or ")) +
        ")";
    return false;
}

bool ParseProgramOption(std::string_view argument, CliRequest* request, bool* matched,
                        std::string* error) {
    *matched = true;
    std::string_view value;
    if (argument == "-h" || argument == "--help") {
        // Parsing goes on after this, so a bad argument later on the line still makes the whole
        // call fail.
        request->showHelp = true;
    } else if (argument == "--version") {
        request->showVersion = true;
    } else {
        for (const NumberOption& option : kNumberOptions) {
            // A number option without a usable "=value" falls through the loop and is left
            // unmatched.
            if (!ValueOf(argument, option.flag, &value)) continue;
            if (ParseWholeNumber(value, option.least, option.most, option.field(request))) {
                return true;
            }
            *error = "bad value for " + std::string(option.flag) + ": '" + std::string(value) +
                     "' (expected a number from " + std::to_string(option.least) + " to " +
                     std::to_string(option.most) + ")";
            return false;
        }
        *matched = false;
    }
    return true;
}

// One option of the usage text: the option as written, then its help from kHelpColumn on.
void AppendUsageLine(std::string* text, const std::string& shown, std::string_view help) {
    *text += "  " + shown;
    // Two for the leading blanks. "--version" uses 11 columns and gets 19 blanks; an option of 28
    // characters uses 30, so its help starts on the next line.
    const size_t used = 2 + shown.size();
    *text += used < kHelpColumn ? std::string(kHelpColumn - used, ' ')
                                : "\n" + std::string(kHelpColumn, ' ');
    for (size_t lineEnd = help.find('\n'); lineEnd != std::string_view::npos;
         lineEnd = help.find('\n')) {
        *text += std::string(help.substr(0, lineEnd)) + "\n" + std::string(kHelpColumn, ' ');
        help = help.substr(lineEnd + 1);
    }
    *text += std::string(help) + "\n";
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CliRequest* request, std::string* error) {
    bool optionsEnded = false;
    // Starts at 1, as argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An empty argument and a lone "-" count as pictures. After "--" everything does, so "--
        // -h" names a picture called "-h".
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            request->pictures.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        bool known = false;
        // False means a bad value, with `error` already set; an option that is merely not
        // recognised returns true and goes on to ParseSwitch.
        if (!ParseProgramOption(argument, request, &known, error)) return false;
        if (known) continue;
        if (!ParseSwitch(argument, &request->options, &known, error)) return false;
        if (!known) {
            *error = "unknown option '" + std::string(argument) + "'";
            return false;
        }
    }
    // Tested after the loop, since --help or --version may stand anywhere and needs no picture.
    if (request->pictures.empty() && !request->showHelp && !request->showVersion) {
        *error = "no picture named";
        return false;
    }
    return true;
}

int JobsToRun(const CliRequest& request) {
    if (request.jobs > 0) return request.jobs;
    const unsigned cores = std::thread::hardware_concurrency();
    // The library returns 0 when it cannot tell the number of cores; one job is used then. A
    // machine with 300 cores gets kMaxJobs, 256.
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxJobs));
}

std::string JoinWords(const std::vector<std::string>& words, const char* separator,
                      const char* lastSeparator) {
    std::string joined;
    for (size_t i = 0; i < words.size(); ++i) {
        // With two words only `lastSeparator` appears; with one or none, neither does.
        if (i > 0) joined += i + 1 == words.size() ? lastSeparator : separator;
        joined += words[i];
    }
    return joined;
}

std::string ReadableFormatNames(const char* separator, const char* lastSeparator) {
    std::vector<std::string> names;
    for (const PictureFormat& format : PictureFormats()) {
        // A format without a reader cannot be converted from, so it is left out.
        if (format.reader != nullptr) names.emplace_back(format.name);
    }
    std::sort(names.begin(), names.end());
    return JoinWords(names, separator, lastSeparator);
}

// Compares addresses, so `option` has to be the table's own element and not a copy. Its flag must
// not be null.
bool IsFirstOfItsFlag(const OptionSwitch& option) {
    for (const OptionSwitch& other : OptionSwitches()) {
        if (other.flag != nullptr && std::string_view(other.flag) == option.flag) {
            return &other == &option;
        }
    }
    return false;
}

std::string UsageOptionLines(UiLanguage language) {
    std::string text;
    for (const OptionSwitch& option : OptionSwitches()) {
        // The null test has to come first because IsFirstOfItsFlag reads the flag. Later rows of a
        // flag are skipped, as the first row's line already lists the values of them all.
        if (option.flag == nullptr || !IsFirstOfItsFlag(option)) continue;
        std::string shown = option.flag;
        if (option.values != nullptr) {
            shown += '=';
            shown += option.valueName != nullptr ? std::string(option.valueName)
                                                 : JoinWords(FirstValues(option.flag), "|", "|");
        }
        const OptionWords* words = FindOptionWords(option.key);
        // A switch without words or help text is still listed, with nothing in the help column.
        const char* help = words != nullptr ? OptionHelp(*words, language) : nullptr;
        AppendUsageLine(&text, shown, help != nullptr ? help : "");
    }
    for (const ProgramOption& option : kProgramOptions) {
        AppendUsageLine(
            &text, option.shown,
            language == UiLanguage::kJapanese ? option.helpJapanese : option.helpEnglish);
    }
    return text;
}

// The two languages are separate texts saying the same things, so a change to one needs the same
// change in the other. The exit statuses named here are the constants of cli/main.cpp.
std::string UsageText(UiLanguage language) {
    if (language == UiLanguage::kJapanese) {
        return "使い方: vellumar [オプション] 画像...\n"
               "画像（" +
               ReadableFormatNames("、", "、") +
               "）をウィンドウへの一回のドロップと同じように\n"
               "変換し、それぞれの横にMMDのアクセサリ(.x)と、指定があれば変換後の画像、\n"
               "PMXモデル(.pmx)、MMEのファイル(.fx)を書きます。オプションがなければ、\n"
               "初期状態のウィンドウと同じく、原点が中央でMMDバージョン7設定の\n"
               "アクセサリだけを書きます。フォルダはその直下の画像を名前順に表します。\n"
               "\n" +
               UsageOptionLines(language) +
               "\n"
               "終了コード：すべて変換したとき 0、失敗かスキップがあったとき 1、\n"
               "使い方の誤りのとき 2。\n";
    }
    return "Usage: vellumar [OPTIONS] PICTURE...\n"
           "Converts the pictures (" +
           ReadableFormatNames(", ", ", ") +
           ") like one drop on the window and writes,\n"
           "beside each, the MMD accessory (.x) and, if asked, a converted copy, a PMX model\n"
           "(.pmx) and an MME effect (.fx). Without options it does what the window does in\n"
           "its initial state: only the accessory, anchored at the centre, with MMD 7\n"
           "settings. A folder stands for the pictures directly inside it, in name order.\n"
           "\n" +
           UsageOptionLines(language) +
           "\n"
           "Exit status: 0 when every picture converted, 1 when any failed or was skipped,\n"
           "2 on bad usage.\n";
}
