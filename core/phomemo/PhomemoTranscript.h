#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dotwren {

// One readable log line of what a Phomemo printer sent: text as text, line feeds as " / ",
// other bytes as <hh>, acknowledgements as [ok] / [again], and long runs of [ok] counted.
std::string phomemoTranscript(std::span<const std::uint8_t> bytes);

} // namespace dotwren
