#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dotwren {

// A whole regular file's bytes; throws Failure "Cannot read <path>: <why>" for anything else (a folder,
// a pipe, a device), a missing file, or when reading fails.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

// Replaces the file's content with the bytes; throws Failure "Cannot write <path>".
void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace dotwren
