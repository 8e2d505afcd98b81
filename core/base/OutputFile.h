#pragma once

#include <QFileDevice>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace dotwren {

// A file written whole or not at all. A regular file, or a new one, is written under a temporary name
// beside it and renamed over it by commit(), so a run that fails never destroys an earlier file; a
// device or a pipe, which cannot be replaced, is written directly. Dropped without commit(), nothing
// is left behind. Every failure throws Failure "Cannot write <path>".
class OutputFile {
public:
    explicit OutputFile(const std::string& path);

    void write(std::span<const std::uint8_t> bytes);
    void commit();

    // Whether the file can be written now, tried by opening it and dropping it unwritten.
    static bool canCreate(const std::string& path);

private:
    bool open();
    [[noreturn]] void failed() const;

    std::string m_path;
    std::unique_ptr<QFileDevice> m_file;
};

} // namespace dotwren
