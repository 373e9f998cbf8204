#pragma once

#include "Net/DTO/PatchOptionalInt.h"

#include <QString>

#include <optional>

// The texts of the Integrations screen that are pure functions of settings:
// the shell command lines the user copies, and the conversions between the
// server's numbers and the texts the fields show.
namespace IntegrationsText {

// `word` as one POSIX shell word: inside single quotes, each single quote
// written as '"'"'. Whatever the word holds, the shell reads it back unchanged.
QString shellQuoted(const QString& word);

// The command word of the command-line tool as one shell word: "vorn" as it
// is, an empty word as '', anything else quoted.
QString cliCommandPrefix(const QString& cliPrefix);

// `prefix` launch `toolWord`; the prefix is already one shell word.
QString launchCommand(const QString& prefix, const QString& toolWord);

// The tools profile travels from the server into a command the user runs, so
// only the four known profiles go in bare; anything else is quoted.
QString openclawCommand(const QString& prefix, const QString& toolsProfile);

// The model, when one is chosen, follows --model as a quoted word.
QString vibeCommand(const QString& prefix, const QString& model);

// The whole part of a gigabyte number, truncated toward zero; empty for none,
// and empty (automatic) for a number that is not finite or does not fit.
QString gigabytesText(std::optional<double> gigabytes);

// What the environment recipe needs of the settings.
struct ClaudeRecipe {
    QString mode;
    QString opusModel;
    QString sonnetModel;
    QString haikuModel;
    QString bindHost;
    qint64 port = 0;
};

// The one-line shell command that starts `claude` against the local server
// (any mode but "cloud") or with the server's variables removed ("cloud").
// The host goes through connectableDisplayHost, so a wildcard or list bind
// still gives a reachable URL; an empty token leaves the token out.
QString claudeEnvRecipe(const ClaudeRecipe& settings, const QString& authToken);

// A model row of the external engine: used and budgeted memory in binary
// gigabytes with one decimal, "12.0 / 16.0 GB"; absent or negative counts as 0.
QString brumoModelMemory(std::optional<qint64> usedBytes, std::optional<qint64> budgetBytes);

// A typed gigabyte limit: empty (after trimming) clears the limit, a whole
// number of at least `minimum` is sent as it is, anything else is absent:
// not valid.
std::optional<PatchOptionalInt> gigabytesPatch(const QString& text, qint64 minimum);

// A host as it goes into a URL: an IPv6 address in brackets, anything else bare.
QString formatDisplayHost(const QString& host);

// The host a client on this machine uses for a server bound to
// `bindAddress` (a wildcard, a list or a bracketed address), as it goes into a URL.
QString connectableDisplayHost(const QString& bindAddress);

}
