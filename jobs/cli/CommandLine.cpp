/*
 * Turns the program's arguments into a CommandLine: an optional leading command word, options
 * applied in order onto the given Options, and the rest kept as positional arguments. A table maps
 * each option to a handler that reads its own value through OptionReader, so a later occurrence
 * overrides an earlier one. Some handlers throw Failure on a bad value; --gap, --port and
 * --x-offset keep what was there instead.
 */
#include "jobs/cli/CommandLine.h"

#include "core/base/Failure.h"
#include "core/base/NumberText.h"
#include "core/settings/LabelSizeText.h"

#include <climits>
#include <cmath>
#include <functional>
#include <map>

namespace dotwren {

namespace {

// substr clamps its length, so a text shorter than the prefix simply compares unequal.
bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Walks the arguments; an option that takes a value reads the next argument, whatever it looks like.
class OptionReader {
public:
    explicit OptionReader(const std::vector<std::string>& argv)
        : m_argv(argv)
    {
    }

    bool atEnd() const { return m_argIndex >= m_argv.size(); }
    const std::string& current() const { return m_argv[m_argIndex]; }
    void advance() { ++m_argIndex; }

    // This steps past the option itself, and the loop's advance() then steps past the value.
    // "--density 5 a" reads 5 and leaves "a" positional. A value such as "--trim" is taken as
    // text.
    std::string value(std::string_view option)
    {
        ++m_argIndex;
        if (atEnd())
            throw Failure("missing value for " + std::string(option));
        return current();
    }

private:
    const std::vector<std::string>& m_argv;
    size_t m_argIndex = 0;
};

int intIn(std::string_view text, int lower, int upper, std::string_view option)
{
    // The range test runs on the long long before narrowing, so a huge number fails instead of
    // wrapping.
    const std::optional<long long> number = readInteger(text);
    if (!number || *number < lower || *number > upper)
        throw Failure(
            std::string(option) + " must be between " + std::to_string(lower) + " and " + std::to_string(upper));
    return static_cast<int>(*number);
}

std::vector<std::string> nonEmptyParts(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    // The appended separator flushes the last part, and empty parts are dropped: "a,,b," gives
    // {"a","b"}, and "" gives none. Spaces are kept.
    for (char c : text + separator) {
        if (c != separator) {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

using OptionHandler = std::function<void(Options&, OptionReader&, const std::string& option)>;

// Generic over the field's type, so one helper serves every text option; the next argument is
// assigned as is.
template <typename Field> OptionHandler setText(Field Options::*field)
{
    return
        [field](Options& opts, OptionReader& reader, const std::string& option) { opts.*field = reader.value(option); };
}

OptionHandler turn(bool Options::*field, bool on)
{
    return [field, on](Options& opts, OptionReader&, const std::string&) { opts.*field = on; };
}

OptionHandler setIntIn(int Options::*field, int lower, int upper)
{
    // A value out of range or not an integer throws, e.g. "--density 0" gives "--density must be
    // between 1 and 15".
    return [=](Options& opts, OptionReader& reader, const std::string& option) {
        opts.*field = intIn(reader.value(option), lower, upper, option);
    };
}

void readProfile(Options& opts, OptionReader& reader, const std::string& option)
{
    // Only a raw value such as "phomemo-d520bt" is accepted; a display name is unknown.
    const std::optional<PrinterProfile> profile = PrinterProfile::fromRawValue(reader.value(option));
    if (!profile)
        throw Failure("unknown printer profile");
    opts.profile = *profile;
}

void readLabel(Options& opts, OptionReader& reader, const std::string& option)
{
    const std::optional<LabelSize> size = parseSize(reader.value(option));
    if (!size)
        throw Failure("invalid size, for example: --label 100x150");
    opts.label = *size;
}

// Not a number leaves the gap as it was; so does a number that no printer could use, such as a negative one.
void readGap(Options& opts, OptionReader& reader, const std::string& option)
{
    const std::optional<double> gap = readDecimal(reader.value(option));
    // "2.5" sets 2.5; "-1", "inf" and "abc" leave gapMM unchanged.
    if (gap && std::isfinite(*gap) && *gap >= 0)
        opts.gapMM = *gap;
}

// Not an integer still stores an override: the offset in effect at this point.
void readXOffset(Options& opts, OptionReader& reader, const std::string& option)
{
    const std::optional<long long> dots = readInteger(reader.value(option));
    // A number beyond int, such as 3000000000, is handled like text that is not a number.
    const bool fits = dots && *dots >= INT_MIN && *dots <= INT_MAX;
    opts.setXOffset(fits ? static_cast<int>(*dots) : opts.xOffset());
}

void readNames(Options& opts, OptionReader& reader, const std::string& option)
{
    // Replaces any earlier --name list instead of adding to it.
    opts.names = nonEmptyParts(reader.value(option), ',');
}

void readPort(Options& opts, OptionReader& reader, const std::string& option)
{
    const std::optional<long long> port = readInteger(reader.value(option));
    // Values from 0 to 65535 are accepted; anything else keeps the earlier port.
    if (port && *port >= 0 && *port <= 65535)
        opts.port = static_cast<std::uint16_t>(*port);
}

const std::map<std::string, OptionHandler, std::less<>>& optionTable()
{
    // Matching needs the exact spelling: "--density=5" is not found, and because it starts with
    // "--" it is an unknown option.
    static const std::map<std::string, OptionHandler, std::less<>> table {
        { "--profile", readProfile },
        { "--label", readLabel },
        { "--trim", turn(&Options::trim, true) },
        { "--no-trim", turn(&Options::trim, false) },
        { "--no-rotate", turn(&Options::autoRotate, false) },
        { "--density", setIntIn(&Options::density, 1, 15) },
        { "--speed", setIntIn(&Options::speed, 1, 6) },
        { "--copies", setIntIn(&Options::copies, 1, 999) },
        { "--threshold", setIntIn(&Options::threshold, 1, 254) },
        { "--dither", turn(&Options::dither, true) },
        { "--gap", readGap },
        { "--x-offset", readXOffset },
        { "--name", readNames },
        { "--dry-run", setText(&Options::dryRun) },
        { "--dry-run-dir", setText(&Options::dryRunDir) },
        { "--preview", setText(&Options::preview) },
        { "--port", readPort },
        { "--headless", turn(&Options::headless, true) },
        { "--show-menu", turn(&Options::showMenu, true) },
        { "--demo-wizard", setText(&Options::demoWizard) },
        { "--demo-status", setText(&Options::demoStatus) },
        { "--demo-dark", turn(&Options::demoDark, true) },
        { "--demo-batch", setText(&Options::demoBatch) },
        { "--demo-window", setText(&Options::demoWindow) },
        { "--a4", turn(&Options::a4, true) },
    };
    return table;
}

} // namespace

CommandLine CommandLine::read(std::vector<std::string> args, Options opts)
{
    CommandLine line;
    // With no arguments, or a first one starting with "--", the command is "app" and every
    // argument is read as an option. Otherwise "print a.pdf --copies 2" gives command print and
    // positional a.pdf.
    if (args.empty() || beginsWith(args.front(), "--")) {
        line.command = "app";
    } else {
        line.command = args.front();
        args.erase(args.begin());
    }
    line.opts = std::move(opts);

    for (OptionReader reader(args); !reader.atEnd(); reader.advance()) {
        const std::string& argument = reader.current();
        // Help stops reading at once: later arguments, even unknown options, are not checked, and
        // opts holds only what came before.
        if (argument == "-h" || argument == "--help") {
            line.wantsHelp = true;
            return line;
        }
        const auto handler = optionTable().find(argument);
        // The table is consulted before the "--" test, so only unlisted "--" words fail; a
        // single-dash word other than -h becomes positional.
        if (handler != optionTable().end())
            handler->second(line.opts, reader, argument);
        else if (beginsWith(argument, "--"))
            throw Failure("unknown option " + argument);
        else
            line.positional.push_back(argument);
    }
    return line;
}

// Skips argv[0] and every argument that starts with "-psn_".
std::vector<std::string> programArguments(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        if (!beginsWith(argv[i], "-psn_"))
            args.emplace_back(argv[i]);
    return args;
}

} // namespace dotwren
