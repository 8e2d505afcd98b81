#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dotwren::test {

// A small file built to make a renderer take gigabytes or minutes.
struct HostileDocument {
    std::string what;
    std::vector<std::uint8_t> bytes;
};

// Each way a few kilobytes of PDF make poppler take gigabytes of memory or minutes of processor
// time for one label, past what a look at the file's streams can tell: inline images straight after
// a number, also in a Type 3 glyph; an image-marked stream used as content; a cross-reference table
// that hides the later object poppler takes; JPEG and JBIG2 codestreams far larger than their
// dictionaries say; an image drawn over and over; content streams whose predictor rows are huge.
std::vector<HostileDocument> hostileDocuments();

// A PDF within every bound whose Type 3 glyphs each draw an image, which the renderer keeps in caches
// of its own: its memory is only given back with the process.
std::vector<std::uint8_t> type3ImageGlyphs();

} // namespace dotwren::test
