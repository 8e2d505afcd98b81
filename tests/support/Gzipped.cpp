/*
 * Compresses a text into gzip format with a single deflate call and returns exactly the bytes
 * produced.
 */
#include "tests/support/Gzipped.h"

#include <zlib.h>

namespace dotwren::test {

std::vector<std::uint8_t> gzipped(std::string_view text)
{
    z_stream stream {};
    // A windowBits of 15+16 makes zlib write a gzip header and trailer instead of the zlib
    // wrapper.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The deflateBound size plus spare bytes lets the single Z_FINISH call finish in one pass.
    std::vector<std::uint8_t> out(deflateBound(&stream, uLong(text.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer is shrunk to what was actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace dotwren::test
