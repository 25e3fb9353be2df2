#pragma once

#include <QString>

#include <cstdint>

namespace vantermoor {

// A count of bytes as the Mac's byte-count formatter writes it for files, in Chinese: decimal
// units (1 KB is 1000 bytes), in the unit that keeps the number below 1000, with no decimals for
// bytes and KB, one for MB and two for GB and larger, trailing zeros left out, and nothing as
// "零 KB". For example "512 字节", "12 KB", "1.2 MB", "1 MB", "1.23 GB". The last digit shown is
// rounded half to even, as number formatting does by default; a count that rounds up to 1000 of
// its unit is written in the next one ("1 MB", not "1000 KB").
QString formatByteCount(std::int64_t bytes);

} // namespace vantermoor
