// The power service's readers of the power tool's two listings, the profiles it makes of them,
// and the one command it runs with administrator rights. The listings are whatever the tool
// prints; the command's words must never be anything but the fixed ones. What they promise:
// - parseProfiles never fails: lines before the first section header are ignored, a repeated
//   header starts its source over, a setting line counts only with a whole number in 64 bits as
//   its second piece; line breaks of every kind and white space around lines and between the
//   pieces of a setting line do not matter, and what one source's section gives does not depend
//   on the other sections;
// - parseCapabilities is the set of the listing's trimmed, non-empty lines;
// - profiles keeps, in source order, the sources offering low or high power, each flag from the
//   source's own section or, for the current source alone, from the capabilities; a known mode
//   is always one the source offers, and every change to an offered mode builds a command the
//   closed list accepts;
// - authorisedCommand accepts exactly the power tool, one source flag and one or two distinct
//   pairs of "lowpowermode" or "highpowermode" with "0" or "1", and refuses anything else with
//   its VantermoorError; administratorScript quotes any command so that AppleScript reads back
//   exactly its text, with no way for a word to end the string.
//
// The input: the settings listing, a NUL byte, the capability listing, a NUL byte, then words
// for the command separated by U+001F (unit separator). Each listing is decoded and trimmed as
// the command runner hands it over.

#include "FuzzSupport.h"

#include "core/Error.h"
#include "services/CommandOutput.h"
#include "services/PowerService.h"

#include <QList>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

using namespace vantermoor;

namespace {

#define REFERENCE __attribute__((no_sanitize("coverage")))

const QString kLow = QStringLiteral("lowpowermode");
const QString kHigh = QStringLiteral("highpowermode");
const QString kPmset = QStringLiteral("/usr/bin/pmset");
const QString kRefused = QStringLiteral("能耗设置命令含有未经允许的内容，已拒绝以管理员身份运行");
const std::array<std::pair<PowerSource, const char *>, 3> kSources{
    {{PowerSource::battery, "Battery Power"}, {PowerSource::adapter, "AC Power"}, {PowerSource::ups, "UPS Power"}}};

// MARK: - The rules of the listings, read literally

// Line breaks: line feed, vertical tab, form feed, carriage return, next line, line and
// paragraph separators.
REFERENCE bool isLineBreak(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// White space and line breaks: the separators (space, line, paragraph), U+0009 to U+000D and
// next line.
REFERENCE bool isWhiteSpace(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x85) return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

REFERENCE QString trimmedOf(const QString &text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteSpace(text.at(start))) ++start;
    while (end > start && isWhiteSpace(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

// The pieces between line breaks, trimmed; those left empty are no lines.
REFERENCE QStringList linesOf(const QString &text) {
    QStringList lines;
    QString piece;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i).unicode())) {
            piece.append(text.at(i));
            continue;
        }
        const QString line = trimmedOf(piece);
        if (!line.isEmpty()) lines << line;
        piece.clear();
    }
    return lines;
}

REFERENCE QStringList piecesOf(const QString &line) {
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !isWhiteSpace(line.at(i))) {
            piece.append(line.at(i));
        } else if (!piece.isEmpty()) {
            pieces << piece;
            piece.clear();
        }
    }
    return pieces;
}

// Digits with an optional leading sign, in 64 bits.
REFERENCE std::optional<std::int64_t> integerOf(const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) return std::nullopt;
    }
    QByteArray digits = text.toLatin1();
    if (digits.startsWith('+')) {
        digits.remove(0, 1);
        if (digits.startsWith('-')) return std::nullopt;
    }
    std::int64_t value = 0;
    const char *end = digits.constData() + digits.size();
    const auto [stop, error] = std::from_chars(digits.constData(), end, value);
    if (error != std::errc() || stop != end || digits.isEmpty()) return std::nullopt;
    return value;
}

REFERENCE std::optional<PowerSource> headerOf(const QString &line) {
    if (!line.endsWith(QLatin1Char(':'))) return std::nullopt;
    for (const auto &[source, name] : kSources) {
        if (line == QLatin1String(name) + QLatin1Char(':')) return source;
    }
    return std::nullopt;
}

REFERENCE PowerSettings referenceSettings(const QString &listing) {
    PowerSettings result;
    std::optional<PowerSource> section;
    for (const QString &line : linesOf(listing)) {
        if (const auto header = headerOf(line)) {
            section = header;
            result[*header].clear();
            continue;
        }
        if (!section) continue;
        const QStringList pieces = piecesOf(line);
        if (pieces.size() < 2) continue;
        if (const auto value = integerOf(pieces.at(1))) result[*section][pieces.at(0)] = *value;
    }
    return result;
}

REFERENCE QSet<QString> referenceCapabilities(const QString &listing) {
    QSet<QString> names;
    for (const QString &line : linesOf(listing)) names.insert(line);
    return names;
}

// Every word list the administrator shell may get: the tool, a flag, then one pair, or two pairs
// of the two different keys in either order, each with 0 or 1.
REFERENCE const std::set<QStringList> &authorisedLists() {
    static const std::set<QStringList> lists = [] {
        std::set<QStringList> all;
        const QStringList values{QStringLiteral("0"), QStringLiteral("1")};
        for (const auto &[source, name] : kSources) {
            const QStringList start{kPmset, source.pmsetFlag()};
            for (const auto &[first, second] : {std::pair{kLow, kHigh}, std::pair{kHigh, kLow}}) {
                for (const QString &a : values) {
                    all.insert(start + QStringList{first, a});
                    for (const QString &b : values) all.insert(start + QStringList{first, a, second, b});
                }
            }
        }
        return all;
    }();
    return lists;
}

// MARK: - Variations that must not change the result

class Dice {
public:
    explicit Dice(const QByteArray &input) {
        for (const char c : input) m_state = (m_state ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    std::uint32_t operator()(std::uint32_t below) {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33) % below;
    }

private:
    std::uint64_t m_state = 14695981039346656037ull;
};

const QStringList kBreaks{QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\u000b"),
                          QStringLiteral("\u000c"), QStringLiteral("\u0085"), QStringLiteral("\u2028"), QStringLiteral("\u2029"),
                          QStringLiteral("\n \n"), QStringLiteral("\r\n\t\r\n")};
// Runs of white space without a line break; none is the single space a header's name holds.
const QStringList kSpaces{QStringLiteral("\t"), QStringLiteral("  "), QStringLiteral("\u00a0"), QStringLiteral("\u3000"),
                          QStringLiteral(" \t "), QStringLiteral("\u2003"), QStringLiteral("\u202f\u205f")};

QString around(Dice &dice) { return dice(3) == 0 ? QString() : kSpaces.at(dice(kSpaces.size())); }

// The listing's lines again, with other line breaks, blank lines, white space around each line
// and, with `pieces`, other white space between the pieces of the lines that are no section
// header.
QString reshaped(const QString &listing, bool pieces, Dice &dice) {
    QString text = around(dice);
    for (const QString &line : linesOf(listing)) {
        QString shaped = line;
        if (pieces && !headerOf(line)) {
            shaped.clear();
            bool inSpace = false;
            for (const QChar c : line) {
                if (!isWhiteSpace(c)) {
                    shaped.append(c);
                    inSpace = false;
                } else if (!inSpace) {
                    shaped.append(kSpaces.at(dice(kSpaces.size())));
                    inSpace = true;
                }
            }
        }
        text += around(dice) + shaped + around(dice) + kBreaks.at(dice(kBreaks.size()));
    }
    return text;
}

// MARK: - The checks

QString shownSettings(const PowerSettings &settings) {
    QString text;
    for (const auto &[source, values] : settings) {
        text += source.systemName() + QLatin1Char(':');
        for (const auto &[key, value] : values) text += QStringLiteral(" [%1]=%2").arg(key).arg(value);
        text += QLatin1Char('\n');
    }
    return text;
}

void checkSettings(const QString &listing, const PowerSettings &settings, const QString &other, Dice &dice) {
    fuzz::require(settings == referenceSettings(listing), "the settings listing is read by its rules", shownSettings(settings));
    fuzz::require(PowerService::parseProfiles(listing) == settings, "the same listing gives the same settings");
    fuzz::require(PowerService::parseProfiles(reshaped(listing, true, dice)) == settings,
                  "line breaks and white space around lines and pieces do not change the settings", listing);

    // A section gives the same whatever stands before or after it: with a header between, the
    // other text counts only for the sources this listing has no section for.
    const PowerSource header = kSources[dice(3)].first;
    const QString block = header.systemName() + QStringLiteral(":\n") + listing;
    const PowerSettings alone = PowerService::parseProfiles(block);
    const PowerSettings before = PowerService::parseProfiles(other);
    PowerSettings expected = before;
    for (const auto &[source, values] : alone) expected[source] = values;
    fuzz::require(PowerService::parseProfiles(other + QLatin1Char('\n') + block) == expected,
                  "a section does not depend on the sections before it; a repeated header starts over", other + QLatin1Char('\n') + block);
    const PowerSource next = kSources[dice(3)].first;
    const QString following = QLatin1Char('\n') + next.systemName() + QStringLiteral(":\n") + other;
    PowerSettings reversed = alone;
    for (const auto &[source, values] : PowerService::parseProfiles(following)) reversed[source] = values;
    fuzz::require(PowerService::parseProfiles(block + following) == reversed, "a section does not depend on the sections after it",
                  block + following);
}

void checkCapabilities(const QString &listing, const QSet<QString> &capabilities, Dice &dice) {
    for (const QString &name : capabilities) {
        fuzz::require(!name.isEmpty() && trimmedOf(name) == name, "a capability is a trimmed, non-empty line", name);
    }
    fuzz::require(capabilities == referenceCapabilities(listing), "the capability listing is the set of its lines", listing);
    fuzz::require(PowerService::parseCapabilities(reshaped(listing, false, dice)) == capabilities,
                  "line breaks and white space around lines do not change the capabilities", listing);
}

// What AppleScript reads of `do shell script "…" with administrator privileges`: the string's
// text, or nothing when the string ends anywhere but before the closing words.
std::optional<QString> shellCommandOf(const QString &script) {
    const QString opening = QStringLiteral("do shell script \"");
    const QString closing = QStringLiteral("\" with administrator privileges");
    if (!script.startsWith(opening) || !script.endsWith(closing)) return std::nullopt;
    const qsizetype end = script.size() - closing.size();
    QString text;
    for (qsizetype i = opening.size(); i < end; ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) return std::nullopt;
        if (c != QLatin1Char('\\')) {
            text.append(c);
            continue;
        }
        if (++i == end) return std::nullopt;  // the backslash would escape the closing quote
        switch (script.at(i).unicode()) {
        case u'\\': text.append(QLatin1Char('\\')); break;
        case u'"': text.append(QLatin1Char('"')); break;
        case u'n': text.append(QLatin1Char('\n')); break;
        case u'r': text.append(QLatin1Char('\r')); break;
        default: return std::nullopt;
        }
    }
    return text;
}

void checkScript(const QString &command) {
    const QString script = PowerService::administratorScript(command);
    const std::optional<QString> read = shellCommandOf(script);
    fuzz::require(read.has_value(), "the command stays inside one AppleScript string", script);
    fuzz::require(*read == command, "AppleScript reads back the command unchanged", script);
}

// Whether authorisedCommand takes the words; the command it gives.
std::optional<QString> authorised(const QStringList &words) {
    try {
        return PowerService::authorisedCommand(words);
    } catch (const VantermoorError &error) {
        fuzz::require(error.message() == kRefused, "a refused command says why", error.message());
        return std::nullopt;
    } catch (const std::exception &error) {
        fuzz::broken("authorisedCommand refuses only with VantermoorError", QString::fromUtf8(error.what()));
    }
}

void checkCommand(const QStringList &words) {
    const std::optional<QString> command = authorised(words);
    fuzz::require(command.has_value() == authorisedLists().contains(words), "only the fixed words are accepted", words.join(QChar(0x241F)));
    if (command) {
        fuzz::require(*command == words.join(QLatin1Char(' ')), "the accepted command is its words, one space apart", *command);
        for (const QChar c : *command) {
            fuzz::require(c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                              (c >= QLatin1Char('a') && c <= QLatin1Char('z')),
                          "the accepted command holds nothing the shell reads specially", *command);
        }
    }
    checkScript(words.join(QLatin1Char(' ')));
}

void checkProfiles(const PowerSettings &settings, const QSet<QString> &capabilities) {
    const std::array<std::optional<PowerSource>, 4> currents{std::nullopt, PowerSource::battery, PowerSource::adapter, PowerSource::ups};
    for (const std::optional<PowerSource> current : currents) {
        const std::vector<PowerProfile> profiles = PowerService::profiles(settings, capabilities, current);
        std::optional<PowerSource> previous;
        for (const PowerProfile &profile : profiles) {
            const PowerSource source = profile.source;
            fuzz::require(!previous || *previous < source, "profiles come in source order, one per source");
            previous = source;
            fuzz::require(settings.count(source) == 1 && profile.values == settings.at(source), "a profile holds its source's section");
            const bool isCurrent = current == source;
            fuzz::require(profile.supportsLow == (profile.values.count(kLow) || (isCurrent && capabilities.contains(kLow))),
                          "low power is offered by the section, or the capabilities of the current source");
            fuzz::require(profile.supportsHigh == (profile.values.count(kHigh) || (isCurrent && capabilities.contains(kHigh))),
                          "high power is offered by the section, or the capabilities of the current source");
            fuzz::require(profile.supportsLow || profile.supportsHigh, "a profile offers low or high power");

            // The other sources' sections, and the capabilities of a source that is not the
            // current one, change nothing.
            const auto own = PowerService::profiles(PowerSettings{{source, profile.values}}, isCurrent ? capabilities : QSet<QString>(), current);
            fuzz::require(own.size() == 1 && own.front() == profile, "a source's profile depends on its section alone");

            std::vector<EnergyMode> offered{EnergyMode::automatic};
            if (profile.supportsLow) offered.push_back(EnergyMode::low);
            if (profile.supportsHigh) offered.push_back(EnergyMode::high);
            fuzz::require(profile.offeredModes() == offered, "automatic is offered, then low and high where supported");
            const std::optional<EnergyMode> mode = profile.mode();
            if (mode) {
                fuzz::require(*mode == EnergyMode::automatic || *mode == EnergyMode::low || *mode == EnergyMode::high, "a mode is a known one");
                fuzz::require(std::find(offered.begin(), offered.end(), *mode) != offered.end(), "a source is never shown in a mode it does not offer");
            }

            // Every change the service may make: the words it builds for each offered mode.
            for (const EnergyMode wanted : offered) {
                QStringList words{kPmset, source.pmsetFlag()};
                if (profile.supportsLow) words << kLow << QString::number(wanted == EnergyMode::low ? 1 : 0);
                if (profile.supportsHigh) words << kHigh << QString::number(wanted == EnergyMode::high ? 1 : 0);
                const std::optional<QString> command = authorised(words);
                fuzz::require(command.has_value(), "every change to an offered mode is an authorised command", words.join(QLatin1Char(' ')));
                checkScript(*command);
            }
        }
        for (const auto &entry : settings) {
            const PowerSource source = entry.first;
            const bool offers = entry.second.count(kLow) || entry.second.count(kHigh) ||
                                (current == source && (capabilities.contains(kLow) || capabilities.contains(kHigh)));
            const bool listed = std::any_of(profiles.begin(), profiles.end(), [&](const PowerProfile &p) { return p.source == source; });
            fuzz::require(offers == listed, "every source offering low or high power has its profile");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\0');
    const QString settingsListing = CommandRunner::outputText(parts.value(0));
    const QString capabilityListing = CommandRunner::outputText(parts.value(1));
    Dice dice(input);

    PowerSettings settings;
    QSet<QString> capabilities;
    fuzz::accepted<>("parseProfiles never fails", [&] { settings = PowerService::parseProfiles(settingsListing); });
    fuzz::accepted<>("parseCapabilities never fails", [&] { capabilities = PowerService::parseCapabilities(capabilityListing); });
    checkSettings(settingsListing, settings, capabilityListing, dice);
    checkCapabilities(capabilityListing, capabilities, dice);
    checkProfiles(settings, capabilities);

    if (parts.size() > 2) {
        QStringList words;
        for (const QByteArray &word : input.mid(parts.at(0).size() + parts.at(1).size() + 2).split('\x1f')) words << QString::fromUtf8(word);
        checkCommand(words);
    }
    return 0;
}
