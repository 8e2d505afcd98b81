/*
 * Scans every .cpp and .h file under five of the program's source folders, and the help text, for
 * user-facing wording that names another operating system's places, keys or names. stringLiterals
 * is a small lexer that pulls the string literals out of a source, joining adjacent ones and
 * skipping comments and character literals. namesAnotherSystem lowercases a text and looks for
 * fixed phrases and for "mac" as a word on its own. The first two tests pin both helpers down on
 * small inputs, so that a failure in the full sweep points at real text, reported with its
 * relative path and line.
 */
#include "jobs/cli/HelpText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dotwren {
namespace {

// Letters, digits and underscore count as word characters, so "mac" inside "macwindow" or "_mac"
// is not the word. The cast to unsigned char keeps bytes of UTF-8 text out of the negative range.
bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Words that name another system's places and keys: on Linux no user can follow them.
bool namesAnotherSystem(std::string text)
{
    // Lowercasing first lets one list of lowercase phrases match "macOS", "System Settings" or
    // "Menu Bar" in any case.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    // A phrase matches anywhere in the text, so "macos" also catches "macOS will ask". The "&amp;"
    // form catches the phrase in HTML-escaped text, and both spellings of "centre" are listed.
    for (const char* words : { "macos", "⌘", "control center", "control centre", "system settings",
             "printers & scanners", "printers &amp; scanners", "menu bar" })
        if (text.find(words) != std::string::npos)
            return true;
    // Bare "mac" counts only with a non-word character or the text's edge on each side. "your
    // mac’s" passes, because the curly apostrophe's first byte is not alphanumeric, while
    // "machine" fails on the 'h'. The search resumes one past each hit, so every occurrence is
    // checked.
    for (size_t at = text.find("mac"); at != std::string::npos; at = text.find("mac", at + 1))
        if ((at == 0 || !isWordCharacter(text[at - 1])) && (at + 3 == text.size() || !isWordCharacter(text[at + 3])))
            return true;
    return false;
}

// line is the 1-based line where a literal, or the first of a joined run, begins. text is its
// content as written, escapes included.
struct Literal {
    int line;
    std::string text;
};

// The string literals of a C++ source, with adjacent ones joined as the compiler joins them, so a
// text broken over lines is read whole. Escapes are kept as written; comments and characters are skipped.
std::vector<Literal> stringLiterals(const std::string& source)
{
    std::vector<Literal> literals;
    // True only right after a plain literal with nothing but whitespace or comments since. The
    // next plain literal is then appended, so "Restart your " "Mac" reads as one text.
    bool joinable = false;
    int line = 1;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
        } else if (source.compare(i, 2, "//") == 0) {
            // Stops just before the newline, so the loop's next step sees '\n' and counts the
            // line.
            i = source.find('\n', i) - 1;
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            line += static_cast<int>(std::count(source.begin() + i, source.begin() + end, '\n'));
            i = end + 1;
        } else if (c == '\'') {
            // Skips a character literal so that '"' is not taken as the start of a string. For an
            // escaped one such as '\'', the search starts three on, past the escaped quote, at the
            // closing one.
            i = source.find('\'', i + (source[i + 1] == '\\' ? 3 : 2));
            joinable = false;
        } else if (c == 'R' && source.compare(i + 1, 2, "\"(") == 0) {
            const size_t end = source.find(")\"", i + 3);
            literals.push_back({ line, source.substr(i + 3, end - i - 3) });
            line += static_cast<int>(std::count(source.begin() + i, source.begin() + end, '\n'));
            i = end + 1;
            joinable = false;
        } else if (c == '"') {
            // Steps over each backslash and the character after it, so \" does not end the
            // literal. "a \"b\"" yields a \"b\" with its backslashes kept.
            size_t end = i + 1;
            while (source[end] != '"')
                end += source[end] == '\\' ? 2 : 1;
            const std::string text = source.substr(i + 1, end - i - 1);
            if (joinable)
                literals.back().text += text;
            else
                literals.push_back({ line, text });
            joinable = true;
            // i rests on the closing quote; ++i moves past it.
            i = end;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            joinable = false;
        }
    }
    return literals;
}

TEST(LinuxWordingTest, LiteralsAreReadWholeAcrossLinesAndPastComments)
{
    const std::vector<Literal> literals = stringLiterals(
        "// \"not this\"\nf(\"Restart your \"\n  \"Mac\", '\"', R\"(raw \"text\")\" /* \"nor\" */, \"a \\\"b\\\"\");");
    ASSERT_EQ(literals.size(), 3u);
    EXPECT_EQ(literals[0].line, 2);
    EXPECT_EQ(literals[0].text, "Restart your Mac");
    EXPECT_EQ(literals[1].text, "raw \"text\"");
    EXPECT_EQ(literals[2].text, "a \\\"b\\\"");
}

TEST(LinuxWordingTest, TheWordsOfAnotherSystemAreFound)
{
    for (const char* text : { "Restart your Mac.", "your Mac’s settings", "macOS will ask", "Print with ⌘P",
             "Turn on Bluetooth in Control Center", "Open System Settings › Bluetooth", "Open Printers & Scanners",
             "Printers &amp; Scanners", "The status stays in the menu bar." })
        EXPECT_TRUE(namesAnotherSystem(text)) << text;
    // "macwindow" and "Machine" show the stand-alone rule; "Printer Settings" shows that only the
    // exact phrases match.
    for (const char* text : { "Restart your computer.", "Print with Ctrl+P", "Open Printer Settings", "macwindow",
             "Machine", "The status stays in the panel." })
        EXPECT_FALSE(namesAnotherSystem(text)) << text;
}

// Every text a user meets comes from the program's sources: errors, notices and announcements, the
// help, the assistant's steps, the windows, the tray menu, the test label and the log.
TEST(LinuxWordingTest, NoTextOfTheProgramNamesAnotherSystem)
{
    namespace fs = std::filesystem;
    const fs::path root = DOTWREN_SOURCE_DIR;
    size_t files = 0;
    for (const char* folder : { "core", "links", "platform", "jobs", "app" }) {
        // Each folder is walked recursively; a folder that does not exist makes the iterator throw
        // and the test fail.
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream source;
            source << file.rdbuf();
            ++files;
            for (const Literal& literal : stringLiterals(source.str()))
                EXPECT_FALSE(namesAnotherSystem(literal.text))
                    << fs::relative(entry.path(), root).string() << ":" << literal.line << ": " << literal.text;
        }
    }
    // A wrong root or empty folders would check no literal and pass, so at least 101 files must
    // have been read.
    EXPECT_GT(files, 100u);
    // The help text is checked as helpText() returns it, not only as the literals that make it up.
    EXPECT_FALSE(namesAnotherSystem(helpText())) << helpText();
}

} // namespace
} // namespace dotwren
