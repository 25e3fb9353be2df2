// What the command runner makes of a tool's output: the bytes kept of the pipe's chunks, their
// decoding as UTF-8, the trimmed text, and the sentence a failed run gives. The bytes come from
// any tool, so anything can arrive. What the plain functions promise:
// - keepOutput keeps exactly the first 1 MiB of what was read, however the reads cut it, and its
//   buffer never grows past 1 MiB;
// - decodeUtf8 gives valid UTF-16 (no lone surrogate) holding the same characters as the bytes,
//   each ill-formed piece (each maximal subpart, as Unicode defines it) replaced by one U+FFFD,
//   never more characters than bytes; valid UTF-8 comes back unchanged when encoded again;
// - outputText is the decoded text without the Unicode white space and line breaks at its ends,
//   and nothing else taken away;
// - failureMessage gives the automation sentence for a refused Apple event, else the first 1200
//   user-perceived characters of the text, cut at a character boundary, else the sentence with
//   the status; the same text and status always give the same sentence.
//
// The input: a header of 9 bytes (missing bytes read as 0), then the tool's output.
//   byte 0     bit 0: the run has already kept all but the distance below of its 1 MiB
//   bytes 1-2  that distance in bytes, modulo 16384
//   bytes 3-4  the seed of the read sizes
//   bytes 5-8  the exit status, little-endian

#include "FuzzSupport.h"

#include "services/CommandOutput.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vantermoor;
using CommandRunner::kKeptOutputBytes;

namespace {

constexpr qsizetype kChunkBytes = 8192;  // the most one read of the pipe gives
constexpr qsizetype kMessageCharacters = 1200;
const QString kAutomation = QStringLiteral("自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。");

// MARK: - A decoder made from the definition alone
//
// Left out of the coverage the fuzzer steers by: its branches say nothing about the code under test.
#define REFERENCE __attribute__((no_sanitize("coverage")))

// The UTF-8 encoding of a scalar value: its bytes, first first, and how many.
REFERENCE int encode(char32_t value, unsigned char *bytes) {
    if (value < 0x80) {
        bytes[0] = static_cast<unsigned char>(value);
        return 1;
    }
    if (value < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
        return 2;
    }
    if (value < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    return 4;
}

// Which starts of up to three bytes begin the encoding of some scalar value, found by encoding
// every one of them (surrogates are none): no rule about lead or continuation bytes is assumed.
struct Starts {
    std::array<std::vector<bool>, 4> of;

    REFERENCE Starts() {
        for (int count = 1; count <= 3; ++count) of[count].assign(std::size_t{1} << (8 * count), false);
        for (char32_t value = 0; value <= 0x10FFFF; ++value) {
            if (value >= 0xD800 && value <= 0xDFFF) continue;
            unsigned char bytes[4];
            const int length = encode(value, bytes);
            std::uint32_t prefix = 0;
            for (int count = 1; count <= std::min(length, 3); ++count) {
                prefix = prefix << 8 | bytes[count - 1];
                of[count][prefix] = true;
            }
        }
    }
};

// Whether the `count` bytes are the whole encoding of one scalar value: take the value bits of
// that many bytes as the longest form would hold them, and encode the value again.
REFERENCE bool whole(const unsigned char *bytes, int count, char32_t *value) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t bits = bytes[0] & kLeadBits[count];
    for (int i = 1; i < count; ++i) bits = bits << 6 | (bytes[i] & 0x3F);
    if (bits > 0x10FFFF || (bits >= 0xD800 && bits <= 0xDFFF)) return false;
    unsigned char again[4];
    if (encode(bits, again) != count || std::memcmp(again, bytes, count) != 0) return false;
    *value = bits;
    return true;
}

// Whether the first `count` bytes begin the encoding of some scalar value.
REFERENCE bool beginsOne(const unsigned char *bytes, int count) {
    static const Starts starts;
    if (count == 4) {
        char32_t value;
        return whole(bytes, 4, &value);
    }
    std::uint32_t prefix = 0;
    for (int i = 0; i < count; ++i) prefix = prefix << 8 | bytes[i];
    return starts.of[count][prefix];
}

// At each place: the longest start of a well-formed sequence there (its maximal subpart). A whole
// sequence is its character; a part of one, or a byte that begins none, is one U+FFFD.
REFERENCE QString referenceDecoding(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int room = static_cast<int>(std::min<qsizetype>(4, bytes.size() - i));
        int longest = 0;
        while (longest < room && beginsOne(data + i, longest + 1)) ++longest;
        char32_t value = 0;
        if (longest > 0 && whole(data + i, longest, &value)) {
            if (value >= 0x10000) {
                text.append(QChar(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10))));
                text.append(QChar(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF))));
            } else {
                text.append(QChar(static_cast<char16_t>(value)));
            }
        } else {
            text.append(QChar(char16_t(0xFFFD)));
        }
        i += std::max(longest, 1);
    }
    return text;
}

// Whether every surrogate in the text is half of a pair.
bool wellFormed(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text.at(i + 1).unicode() < 0xDC00 || text.at(i + 1).unicode() > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Unicode white space and line breaks: the separators (space, line, paragraph), the tab and line
// controls U+0009 to U+000D, and NEXT LINE.
bool isWhiteSpace(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x85) return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// MARK: - The checks

// The sizes one read after another may give, from a seed: each between 1 and 8192 bytes, many
// small, some exactly full.
class ReadSizes {
public:
    explicit ReadSizes(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}

    qsizetype operator()() {
        m_state = m_state * 1664525u + 1013904223u;
        const std::uint32_t pick = m_state >> 16;
        switch (pick % 4) {
        case 0: return 1 + pick / 4 % 8;
        case 1: return 1 + pick / 4 % 512;
        case 2: return 1 + pick / 4 % kChunkBytes;
        default: return kChunkBytes;
        }
    }

private:
    std::uint32_t m_state;
};

// Keeps the whole output, read in the sizes `next` gives, in `buffer` after what it holds.
template <typename NextSize>
void keepAll(QByteArray &buffer, const QByteArray &output, NextSize next) {
    for (qsizetype at = 0; at < output.size();) {
        const qsizetype size = std::min(next(), output.size() - at);
        CommandRunner::keepOutput(buffer, output.constData() + at, size);
        at += size;
        fuzz::require(buffer.size() <= kKeptOutputBytes && buffer.capacity() <= kKeptOutputBytes, "the kept output and its buffer stay within 1 MiB");
    }
}

// What is kept of the output after `already` bytes were kept before.
void checkKept(const QByteArray &buffer, qsizetype already, const QByteArray &output) {
    const qsizetype room = kKeptOutputBytes - already;
    fuzz::require(buffer.size() == already + std::min(room, output.size()), "the output is kept up to 1 MiB and no further");
    fuzz::require(std::memcmp(buffer.constData() + already, output.constData(), buffer.size() - already) == 0, "what is kept is the start of the output, in order");
}

// A run's whole output from its start, however the reads cut it.
void checkKeepingFromTheStart(const QByteArray &output, std::uint32_t seed) {
    QByteArray inReads;
    keepAll(inReads, output, ReadSizes(seed));
    checkKept(inReads, 0, output);
    QByteArray byteByByte;
    keepAll(byteByByte, output, [] { return qsizetype(1); });
    fuzz::require(byteByByte == inReads, "byte-sized reads keep the same");
    QByteArray atOnce;
    keepAll(atOnce, output, [&] { return output.size(); });
    fuzz::require(atOnce == inReads, "one read keeps the same");
}

// The end of a run that has already kept all but a little of its 1 MiB. A fresh buffer of 1 MiB
// would cost more than all the rest (its pages are new every time), so one is kept from input to
// input, its capacity at the cap: what is tried here is the cut, not the growth (the runner's
// test of a 3 MiB output grows a buffer up to the cap).
void checkKeepingNearTheCap(qsizetype already, const QByteArray &output, std::uint32_t seed) {
    static QByteArray reused;
    QByteArray buffer;
    reused.reserve(kKeptOutputBytes);
    reused.resize(already);  // what was kept before does not matter here
    buffer.swap(reused);
    keepAll(buffer, output, ReadSizes(seed));
    checkKept(buffer, already, output);
    buffer.swap(reused);
}

void checkDecoding(const QByteArray &bytes, const QString &decoded) {
    fuzz::require(decoded.size() <= bytes.size(), "the decoded text has no more units than the kept bytes");
    fuzz::require(wellFormed(decoded), "the decoded text has no lone surrogate", fuzz::shown(bytes));
    fuzz::require(QString::fromUtf8(decoded.toUtf8()) == decoded, "the decoded text round-trips through UTF-8");
    fuzz::require(decoded == referenceDecoding(bytes), "each ill-formed piece becomes one U+FFFD, the rest its characters", fuzz::shown(bytes));
    if (!decoded.contains(QChar(char16_t(0xFFFD)))) fuzz::require(decoded.toUtf8() == bytes, "valid UTF-8 is decoded without change");
}

void checkTrimming(const QString &decoded, const QString &text) {
    qsizetype start = 0;
    while (start < decoded.size() && isWhiteSpace(decoded.at(start))) ++start;
    qsizetype end = decoded.size();
    while (end > start && isWhiteSpace(decoded.at(end - 1))) --end;
    fuzz::require(text == decoded.mid(start, end - start), "the output text is the decoded text without the white space at its ends", text);
    fuzz::require(text.trimmed() == text, "trimming twice takes nothing more");
}

// The number of user-perceived characters up to `end`: Qt's grapheme boundaries, less those it
// sees inside a surrogate pair, which are none.
qsizetype characters(const QString &text, qsizetype end) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), end);
    qsizetype count = 0;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        if (at < end && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate()) continue;
        ++count;
    }
    return count;
}

void checkMessage(const QString &text, int status) {
    const QString message = CommandRunner::failureMessage(text, status);
    fuzz::require(CommandRunner::failureMessage(text, status) == message, "the same output and status give the same sentence");
    if (text.contains(QStringLiteral("-1743")) || text.contains(QStringLiteral("Not authorized"))) {
        fuzz::require(message == kAutomation, "a refused Apple event gives the automation sentence", message);
        return;
    }
    if (text.isEmpty()) {
        fuzz::require(message == QStringLiteral("操作未完成或已超时（%1）").arg(QString::number(status)), "no output gives the sentence with the status", message);
        return;
    }
    fuzz::require(!message.isEmpty() && text.startsWith(message), "the sentence is the start of the output", message);
    const qsizetype cut = message.size();
    if (cut < text.size()) {
        fuzz::require(characters(text, cut) == kMessageCharacters, "the output is cut only after 1200 characters", text);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        finder.setPosition(cut);
        fuzz::require(finder.isAtBoundary(), "the output is cut between characters", text);
        const bool splitsPair = text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate();
        fuzz::require(!splitsPair, "the cut never splits a surrogate pair", text);
    } else {
        fuzz::require(characters(text, cut) <= kMessageCharacters, "an output of more than 1200 characters is cut", text);
    }
}

std::uint32_t little(const std::uint8_t *header, int at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | header[at + i];
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    constexpr std::size_t kHeader = 9;
    std::uint8_t header[kHeader] = {};
    std::memcpy(header, data, std::min(size, kHeader));
    const QByteArray output = size > kHeader ? QByteArray(reinterpret_cast<const char *>(data) + kHeader, static_cast<qsizetype>(size - kHeader)) : QByteArray();
    const bool nearlyFull = header[0] & 1;
    const qsizetype already = nearlyFull ? kKeptOutputBytes - little(header, 1, 2) % 16384 : 0;
    const std::uint32_t seed = little(header, 3, 2);
    const int status = static_cast<int>(little(header, 5, 4));

    if (nearlyFull) {
        checkKeepingNearTheCap(already, output, seed);
    } else {
        checkKeepingFromTheStart(output, seed);
    }

    // What the runner decodes: the bytes it kept. In a nearly full run only the start of this
    // output fits after the bytes kept before, which are no tool's; that start is decoded here.
    const QByteArray bytes = output.left(kKeptOutputBytes - already);
    const QString decoded = CommandRunner::decodeUtf8(bytes);
    checkDecoding(bytes, decoded);
    const QString text = CommandRunner::outputText(bytes);
    checkTrimming(decoded, text);
    checkMessage(text, status);
    // The function takes any text, even one no decoder gives: the output's bytes read as UTF-16.
    checkMessage(QString(reinterpret_cast<const QChar *>(output.constData()), output.size() / 2), status);
    return 0;
}
