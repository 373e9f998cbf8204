/*
 * Turns settings into shell commands and converts between memory numbers and their texts, keeping
 * no state. The launch commands grow from a prefix that must already be one shell word, as
 * cliCommandPrefix makes it. Free text such as model names, the token and the base URL goes
 * through shellQuoted before it joins a command. The environment recipe gets its host from
 * connectableDisplayHost, which resolves the bind address first and adds IPv6 brackets last.
 */
#include "AppView/Utils/IntegrationsText.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Config/AppConfig.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace IntegrationsText {

QString shellQuoted(const QString& word)
{
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each quote ends the quoted run, adds a
    // double-quoted quote and opens a new run: it's becomes 'it'"'"'s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\"'\"'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString cliCommandPrefix(const QString& cliPrefix)
{
    if (cliPrefix == QLatin1String("vorn"))
        return cliPrefix;
    if (cliPrefix.isEmpty())
        return QStringLiteral("''");
    return shellQuoted(cliPrefix);
}

QString launchCommand(const QString& prefix, const QString& toolWord)
{
    return prefix + QStringLiteral(" launch ") + toolWord;
}

QString openclawCommand(const QString& prefix, const QString& toolsProfile)
{
    static const QStringList known = {QStringLiteral("minimal"), QStringLiteral("coding"),
                                      QStringLiteral("messaging"), QStringLiteral("full")};
    const QString profile = toolsProfile.isEmpty() ? QStringLiteral("coding") : toolsProfile;
    const QString word = known.contains(profile) ? profile : shellQuoted(profile);
    // launchCommand appends its second argument unquoted, which lets the flag travel with the tool
    // name; the trailing space separates it from the profile. Prefix vorn with an empty profile
    // gives: vorn launch openclaw --tools-profile coding.
    return launchCommand(prefix, QStringLiteral("openclaw --tools-profile ")) + word;
}

QString vibeCommand(const QString& prefix, const QString& model)
{
    QString command = launchCommand(prefix, QStringLiteral("vibe"));
    if (!model.isEmpty())
        command += QStringLiteral(" --model ") + shellQuoted(model);
    return command;
}

QString claudeEnvRecipe(const ClaudeRecipe& settings, const QString& authToken)
{
    // env -u removes the variables for this one process and leaves the user's shell as it was. The
    // list matches the variables set further down, so one added there belongs here too.
    if (settings.mode == QLatin1String("cloud"))
        return QStringLiteral("env -u ANTHROPIC_BASE_URL -u ANTHROPIC_AUTH_TOKEN -u ANTHROPIC_DEFAULT_OPUS_MODEL "
                              "-u ANTHROPIC_DEFAULT_SONNET_MODEL -u ANTHROPIC_DEFAULT_HAIKU_MODEL -u API_TIMEOUT_MS "
                              "-u CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC claude");
    const auto tier = [](const QString& model) {
        return shellQuoted(model.isEmpty() ? QStringLiteral("select-a-model") : model);
    };
    const QString baseURL = QStringLiteral("http://") + connectableDisplayHost(settings.bindHost) + QLatin1Char(':')
                            + QString::number(settings.port);
    // Assignments placed before a command word apply to that command alone, so the claude item has
    // to stay last in the list.
    QStringList items {QStringLiteral("ANTHROPIC_BASE_URL=") + shellQuoted(baseURL)};
    if (!authToken.isEmpty())
        items << QStringLiteral("ANTHROPIC_AUTH_TOKEN=") + shellQuoted(authToken);
    items << QStringLiteral("ANTHROPIC_DEFAULT_OPUS_MODEL=") + tier(settings.opusModel)
          << QStringLiteral("ANTHROPIC_DEFAULT_SONNET_MODEL=") + tier(settings.sonnetModel)
          << QStringLiteral("ANTHROPIC_DEFAULT_HAIKU_MODEL=") + tier(settings.haikuModel)
          << QStringLiteral("API_TIMEOUT_MS=3000000") << QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1")
          << QStringLiteral("claude --disallowedTools LSP");
    return items.join(QLatin1Char(' '));
}

QString gigabytesText(std::optional<double> gigabytes)
{
    if (!gigabytes || !std::isfinite(*gigabytes))
        return {};
    const double whole = std::trunc(*gigabytes);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // Converting a double outside the range of qint64 is undefined, so the test comes before the
    // cast. The lower bound itself is accepted because -2^63 fits. 15.9 gives "15" and -0.5 gives
    // "0".
    if (whole >= limit || whole < -limit)
        return {};
    return QString::number(static_cast<qint64>(whole));
}

QString brumoModelMemory(std::optional<qint64> usedBytes, std::optional<qint64> budgetBytes)
{
    // "%.1f" as the C library rounds it, with a point whatever the locale.
    const auto gigabytes = [](std::optional<qint64> bytes) {
        const qint64 counted = bytes && *bytes >= 1 ? *bytes : 0;
        std::array<char, 32> digits {};
        // to_chars writes no terminating null, so the length comes from written.ptr. The largest
        // count gives 8589934592.0, 12 characters, well within the buffer. 12884901888 bytes give
        // "12.0".
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                           double(counted) / 1073741824.0, std::chars_format::fixed, 1);
        return QString::fromLatin1(digits.data(), qsizetype(written.ptr - digits.data()));
    };
    return gigabytes(usedBytes) + QStringLiteral(" / ") + gigabytes(budgetBytes) + QStringLiteral(" GB");
}

std::optional<PatchOptionalInt> gigabytesPatch(const QString& text, qint64 minimum)
{
    const QString trimmed = SettingsNumberText::trimmedBlanks(text);
    if (trimmed.isEmpty())
        return PatchOptionalInt::null();
    const std::optional<qint64> number = SettingsNumberText::wholeNumber(trimmed);
    // With a minimum of 1, a parsed 0 yields nullopt while blank text yields the null patch, so
    // callers must test the optional before they use the patch.
    if (!number || *number < minimum)
        return std::nullopt;
    return PatchOptionalInt(*number);
}

QString formatDisplayHost(const QString& host)
{
    QString bare = host;
    // Existing brackets come off first so that they are not doubled: [::1] becomes ::1 and is
    // wrapped once again, while a bracketed name without a colon ends up bare.
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')) && bare.size() >= 2)
        bare = bare.mid(1, bare.size() - 2);
    if (bare.contains(QLatin1Char(':')))
        return QLatin1Char('[') + bare + QLatin1Char(']');
    return bare;
}

QString connectableDisplayHost(const QString& bindAddress)
{
    return formatDisplayHost(AppConfig::connectableHost(bindAddress));
}

}
