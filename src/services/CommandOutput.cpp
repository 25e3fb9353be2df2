/*
 * Keeps a capped copy of a tool's output, decodes it as strict UTF-8, and turns a failed run's
 * text into a sentence for the user. That sentence is the automation notice, else a prefix cut at
 * grapheme boundaries, else a status sentence. firstCharacters walks boundaries with
 * QTextBoundaryFinder, so a cut never splits a character the user sees as one.
 */
#include "services/CommandOutput.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vantermoor::CommandRunner {

namespace {

constexpr qsizetype kMessageCharacters = 1200;

// The first `count` user-perceived characters (grapheme clusters) of the text.
QString firstCharacters(const QString &text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype taken = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        // Text with fewer than `count` clusters comes back whole.
        if (next < 0) return text;
        // Qt's grapheme rules can see a boundary inside a surrogate pair (before some Myanmar
        // letters); cutting there would leave half a character at the end of the sentence.
        if (next < text.size() && text.at(next - 1).isHighSurrogate() && text.at(next).isLowSurrogate()) continue;
        end = next;
        ++taken;
    }
    return text.left(end);
}

} // namespace

void keepOutput(QByteArray &kept, const char *chunk, qsizetype size) {
    const qsizetype take = std::min(kKeptOutputBytes - kept.size(), size);
    // The buffer is already full, or the chunk is empty: nothing is appended.
    if (take <= 0) return;
    if (kept.capacity() - kept.size() < take) {
        // Growth doubles but stops at the cap: capacity 8192, size 8000 and take 8192 reserve
        // min(1 MiB, max(16192, 16384)) = 16384.
        kept.reserve(std::min(kKeptOutputBytes, std::max(kept.size() + take, 2 * kept.capacity())));
    }
    kept.append(chunk, take);
}

QString decodeUtf8(const QByteArray &bytes) {
    QString text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            text.append(QChar(lead));
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;  // no overlong forms
            if (lead == 0xED) high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;  // no overlong forms
            if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
        } else {
            text.append(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        int taken = 1;
        for (; taken < length && i + taken < size; ++taken) {
            const unsigned char next = data[i + taken];
            // The first byte out of range ends the subpart without being consumed: E2 82 41 gives
            // one U+FFFD and then 'A'.
            if (next < low || next > high) break;
            value = (value << 6) | (next & 0x3F);
            // Only the second byte has a narrowed range; the later ones take any continuation
            // byte.
            low = 0x80;
            high = 0xBF;
        }
        if (taken == length) {
            if (QChar::requiresSurrogates(value)) {
                text.append(QChar(QChar::highSurrogate(value)));
                text.append(QChar(QChar::lowSurrogate(value)));
            } else {
                text.append(QChar(static_cast<char16_t>(value)));
            }
        } else {
            text.append(QChar::ReplacementCharacter);
        }
        i += taken;
    }
    return text;
}

QString outputText(const QByteArray &kept) { return decodeUtf8(kept).trimmed(); }

QString failureMessage(const QString &output, int status) {
    // This test comes first, so the automation sentence replaces whatever else the output says.
    if (output.contains(QStringLiteral("-1743")) || output.contains(QStringLiteral("Not authorized"))) {
        return QStringLiteral("自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。");
    }
    if (!output.isEmpty()) return firstCharacters(output, kMessageCharacters);
    return QStringLiteral("操作未完成或已超时（%1）").arg(status);
}

} // namespace vantermoor::CommandRunner
