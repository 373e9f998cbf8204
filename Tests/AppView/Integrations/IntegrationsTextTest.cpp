// The shell commands the Integrations screen shows for copying, and the
// number and host texts behind its fields.
#include "AppView/Utils/IntegrationsText.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace IntegrationsText;

namespace {

// What a POSIX shell makes of `command`: its words, one per line.
QStringList wordsAsTheShellReadsThem(const QString& command)
{
    // printf repeats its format for each argument, so every word the shell makes of the command
    // comes out on its own line: 'a b' c gives "a b" and "c". The command is really run by the
    // shell, so expansions left unquoted would take effect.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' ") + command});
    shell.waitForFinished();
    // Skipping empty parts drops the piece after the last newline, but empty words too, so this
    // helper cannot show that an empty argument survived. If the shell does not start, the list is
    // empty and the comparison fails.
    return QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}

TEST(IntegrationsText, ShellQuotingGivesBackEveryWordUnchanged)
{
    // Covers a space, a quote inside a word, a word of quotes alone, characters the shell would
    // expand or split at, and letters outside ASCII.
    const QString words[] = {
        QStringLiteral("vorn"), QStringLiteral("/opt/My Tools/vorn"), QStringLiteral("it's"), QStringLiteral("''"),
        QStringLiteral("$(touch /tmp/x); `id` \"q\" \\ * ?"), QStringLiteral("m\u00e9lange/mod\u00e8le-8B"),
    };
    for (const QString& word : words)
        EXPECT_EQ(wordsAsTheShellReadsThem(shellQuoted(word)), QStringList {word}) << word.toStdString();
    // A single quote cannot stand inside single quotes, so the quoting closes, adds the quote
    // within double quotes and opens again: 'it' then "'" then 's' join into one word.
    EXPECT_EQ(shellQuoted(QStringLiteral("it's")), QStringLiteral("'it'\"'\"'s'"));
}

TEST(IntegrationsText, LaunchCommandsQuoteTheCommandWordOnlyWhenItIsNotTheProductName)
{
    // Only the exact lowercase name stays bare; "Vorn" is quoted. An empty prefix becomes '' so
    // that it still counts as a word.
    const struct {
        QString cliPrefix;
        QString prefix;
    } cases[] = {
        {"vorn", "vorn"},
        {"Vorn", "'Vorn'"},
        {"", "''"},
        {"/Applications/Vorn App/bin/vorn", "'/Applications/Vorn App/bin/vorn'"},
        {"o'vorn", "'o'\"'\"'vorn'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cliCommandPrefix(c.cliPrefix), c.prefix) << c.cliPrefix.toStdString();
        // launchCommand takes a prefix that is already quoted and must not quote it again.
        EXPECT_EQ(launchCommand(cliCommandPrefix(c.cliPrefix), "codex_app"), c.prefix + " launch codex_app");
    }
}

TEST(IntegrationsText, ToolCommandsCarryProfileAndModelAsSafeWords)
{
    // An empty profile falls back to "coding", while an empty model leaves out --model altogether.
    // The prefix 'my vorn' arrives quoted and is passed on as it is.
    const struct {
        QString command;
        QString expected;
    } cases[] = {
        {openclawCommand("vorn", ""), "vorn launch openclaw --tools-profile coding"},
        {openclawCommand("vorn", "full"), "vorn launch openclaw --tools-profile full"},
        {openclawCommand("vorn", "minimal"), "vorn launch openclaw --tools-profile minimal"},
        // A profile from the server is never run as shell code.
        {openclawCommand("vorn", "full; rm -rf ~"), "vorn launch openclaw --tools-profile 'full; rm -rf ~'"},
        {vibeCommand("vorn", ""), "vorn launch vibe"},
        {vibeCommand("vorn", "qwen/Qwen3-8B"), "vorn launch vibe --model 'qwen/Qwen3-8B'"},
        {vibeCommand("'my vorn'", "it's"), "'my vorn' launch vibe --model 'it'\"'\"'s'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command, c.expected);
    // Checks the same rule through a real shell: the last word comes back with $(id) still as
    // text, so it was not run.
    EXPECT_EQ(wordsAsTheShellReadsThem(openclawCommand("vorn", "a$(id)b")).last(), "a$(id)b");
}

TEST(IntegrationsText, GigabyteLimitsReadAndWrite)
{
    EXPECT_EQ(gigabytesText(std::nullopt), "");
    EXPECT_EQ(gigabytesText(12.0), "12");
    // The fraction is cut off, not rounded: 12.7 gives 12, and -0.5 gives 0 without a minus sign.
    EXPECT_EQ(gigabytesText(12.7), "12");
    EXPECT_EQ(gigabytesText(-0.5), "0");
    // Infinity, not-a-number and values too large for a 64-bit integer give the same empty text as
    // an unset limit.
    EXPECT_EQ(gigabytesText(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(gigabytesText(std::nan("")), "");
    EXPECT_EQ(gigabytesText(1e300), "");

    // Tells refused input from a cleared field: no patch at all means the text is invalid, while a
    // patch holding null asks for the automatic value.
    const std::optional<PatchOptionalInt> invalid;
    // The minimum belongs to the field, so "0" is refused with 1 and accepted with 0. Blanks and
    // one plus sign are tolerated, but "1\n" is not, and the 20-digit number does not fit into 64
    // bits.
    const struct {
        QString text;
        qint64 minimum;
        std::optional<PatchOptionalInt> patch;
    } cases[] = {
        {"", 1, PatchOptionalInt::null()},
        {" \t", 0, PatchOptionalInt::null()},
        {" 16 ", 1, PatchOptionalInt(16)},
        {"+8", 1, PatchOptionalInt(8)},
        {"0", 1, invalid},
        {"0", 0, PatchOptionalInt(0)},
        {"-2", 0, invalid},
        {"16GB", 1, invalid},
        {"12.5", 1, invalid},
        {"1\n", 1, invalid},
        {"99999999999999999999", 1, invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gigabytesPatch(c.text, c.minimum), c.patch) << c.text.toStdString() << " min " << c.minimum;
}

TEST(IntegrationsText, HostsForAddresses)
{
    // For display, outer brackets are removed and put back only around text with a colon, so
    // "[studio]" loses them and "::1" gains them. For connecting, the first non-empty entry of a
    // comma list is taken, and wildcard, localhost or empty hosts become 127.0.0.1.
    const struct {
        QString host;
        QString display;
        QString connectable;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", "127.0.0.1"},
        {"::1", "[::1]", "[::1]"},
        {"[::1]", "[::1]", "[::1]"},
        {"[]", "", "127.0.0.1"},
        {"[studio]", "studio", "studio"},
        {"0.0.0.0", "0.0.0.0", "127.0.0.1"},
        {"::", "[::]", "127.0.0.1"},
        {"LocalHost", "LocalHost", "127.0.0.1"},
        {"192.168.1.4, ::1", "[192.168.1.4, ::1]", "192.168.1.4"},
        {" , [fe80::2]", "[ , [fe80::2]]", "[fe80::2]"},
        {"Studio.local", "Studio.local", "Studio.local"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDisplayHost(c.host), c.display) << c.host.toStdString();
        EXPECT_EQ(connectableDisplayHost(c.host), c.connectable) << c.host.toStdString();
    }
}

TEST(IntegrationsText, ClaudeRecipes)
{
    // Unsets the variables so that values exported earlier in the user's shell do not send the
    // tool to the local server. Models, address and token given in the settings play no part in
    // this recipe.
    const QString cloud = "env -u ANTHROPIC_BASE_URL -u ANTHROPIC_AUTH_TOKEN -u ANTHROPIC_DEFAULT_OPUS_MODEL "
                          "-u ANTHROPIC_DEFAULT_SONNET_MODEL -u ANTHROPIC_DEFAULT_HAIKU_MODEL -u API_TIMEOUT_MS "
                          "-u CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC claude";
    const QString tail = " API_TIMEOUT_MS=3000000 CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1 claude --disallowedTools LSP";
    // With no model chosen, each of the three variables still gets a placeholder, so the recipe
    // keeps its full shape.
    const QString unchosen = " ANTHROPIC_DEFAULT_OPUS_MODEL='select-a-model' ANTHROPIC_DEFAULT_SONNET_MODEL='select-a-model'"
                             " ANTHROPIC_DEFAULT_HAIKU_MODEL='select-a-model'";
    // Any mode here except "cloud" gives the local recipe, as the row with "other" shows. The
    // token variable appears only when the token is not empty, and the models and token are quoted
    // for the shell.
    const struct {
        ClaudeRecipe settings;
        QString token;
        QString recipe;
    } cases[] = {
        {{"cloud", "a", "b", "c", "127.0.0.1", 8000}, "key", cloud},
        {{"local", "", "", "", "127.0.0.1", 8000}, "", "ANTHROPIC_BASE_URL='http://127.0.0.1:8000'" + unchosen + tail},
        {{"local", "", "", "", "::1", 8000}, "", "ANTHROPIC_BASE_URL='http://[::1]:8000'" + unchosen + tail},
        {{"local", "", "", "", "[::1]", 9000}, "", "ANTHROPIC_BASE_URL='http://[::1]:9000'" + unchosen + tail},
        {{"local", "", "", "", "localhost", 8000}, "", "ANTHROPIC_BASE_URL='http://127.0.0.1:8000'" + unchosen + tail},
        // A server listening everywhere is reached on this machine's loopback.
        {{"local", "", "", "", "0.0.0.0", 8000}, "", "ANTHROPIC_BASE_URL='http://127.0.0.1:8000'" + unchosen + tail},
        {{"local", "", "", "", "::", 8000}, "", "ANTHROPIC_BASE_URL='http://127.0.0.1:8000'" + unchosen + tail},
        {{"local", "", "", "", "studio.lan, ::1", 8000}, "", "ANTHROPIC_BASE_URL='http://studio.lan:8000'" + unchosen + tail},
        {{"other", "it's", "s", "h", "10.0.0.2", 8000}, "k'ey",
         "ANTHROPIC_BASE_URL='http://10.0.0.2:8000' ANTHROPIC_AUTH_TOKEN='k'\"'\"'ey' "
         "ANTHROPIC_DEFAULT_OPUS_MODEL='it'\"'\"'s' ANTHROPIC_DEFAULT_SONNET_MODEL='s' ANTHROPIC_DEFAULT_HAIKU_MODEL='h'"
             + tail},
    };
    for (const auto& c : cases)
        EXPECT_EQ(claudeEnvRecipe(c.settings, c.token), c.recipe) << c.recipe.toStdString();
    // Checks the expected text itself, so that a space lost where its pieces join is noticed.
    EXPECT_EQ(cloud.size(), 217);
}

TEST(IntegrationsText, EngineModelMemory)
{
    const qint64 gib = 1073741824;
    // A missing or negative amount counts as zero. The amounts are rounded to one decimal: 1.25
    // gives "1.2", 0.5 plus a twentieth lands just under 0.55 because the integer division drops
    // the rest, giving "0.5", and 0.5 plus a tenth gives "0.6".
    const struct {
        std::optional<qint64> used;
        std::optional<qint64> budget;
        const char* shown;
    } cases[] = {
        {12 * gib, 16 * gib, "12.0 / 16.0 GB"},
        {std::nullopt, 16 * gib, "0.0 / 16.0 GB"},
        {-5, std::nullopt, "0.0 / 0.0 GB"},
        {gib + gib / 4, 0, "1.2 / 0.0 GB"},
        {gib / 2 + gib / 20, 3 * gib / 2, "0.5 / 1.5 GB"},
        {gib / 2 + gib / 10, 100 * gib, "0.6 / 100.0 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegrationsText::brumoModelMemory(c.used, c.budget), c.shown) << c.shown;
}
