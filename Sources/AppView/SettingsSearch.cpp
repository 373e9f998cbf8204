/*
 * Finds settings by typed words. A fixed table gives text keys their English wording, and
 * buildIndex lists the searchable rows by key, each with section, optional Ask AI page, breadcrumb
 * path and extra search words. results splits the query at whitespace, folds the tokens and keeps
 * the entries whose haystack contains all of them. The haystack joins the localized and English
 * texts of path and label with the aliases and is folded by the same function. Table and index are
 * built on first use and then shared.
 */
#include "AppView/SettingsSearch.h"

#include "Shared/Localized.h"

#include <QHash>

#include <algorithm>

#include <initializer_list>

namespace {

// One row of the static table. Both pointers refer to string literals, so copies of them stay
// valid for the whole run. The key is read as Latin-1 and the English text as UTF-8 when they
// become QStrings.
struct KeyText {
    const char* key;
    const char* english;
};

// The English text of every key of the index: the same words, under the same
// keys, as the screens show.
constexpr KeyText keyTexts[] = {
    {"sidebar.server", "Server"}, {"sidebar.status", "Status"}, {"sidebar.appearance", "Appearance"},
    {"sidebar.network", "Network"}, {"sidebar.performance", "Performance"}, {"sidebar.askAI", "Ask AI"},
    {"sidebar.logs", "Logs"}, {"sidebar.models", "Models"}, {"sidebar.downloads", "Downloads"},
    {"sidebar.integrations", "Integrations"}, {"sidebar.quantization", "Quantization"},
    {"sidebar.throughputBench", "Throughput"}, {"sidebar.accuracyBench", "Accuracy"},
    {"sidebar.contextBench", "Context"}, {"sidebar.security", "Security"}, {"sidebar.about", "About Vorn"},

    {"status.updates.title", "Updates"}, {"status.updates.channel", "Update Channel"},
    {"status.updates.auto_check", "Automatically Check"}, {"status.updates.background_download", "Download Automatically"},
    {"status.updates.auto_download", "Notify About Updates"},

    {"server.section.network", "Network"}, {"server.row.listen_address", "Listen Address"}, {"server.row.port", "Port"},
    {"server.section.default_profile", "Default Profile"}, {"server.profile.context_window", "Context Window"},
    {"server.profile.max_tokens", "Max Tokens"}, {"server.profile.temperature", "Temperature"},
    {"server.profile.top_p", "Top P"}, {"server.profile.top_k", "Top K"},
    {"server.profile.repetition_penalty", "Repetition Penalty"}, {"server.section.startup", "Server Startup"},
    {"server.row.auto_start_on_launch", "Automatically start server on launch"}, {"server.section.logging", "Logging"},
    {"server.row.log_level", "Log Level"}, {"server.section.usage", "Usage History"},
    {"server.row.usage_history", "Record usage history"}, {"server.section.storage", "Storage"},
    {"server.row.base_path", "Base Path"}, {"server.row.models_directories", "Model Directories"},
    {"server.row.hf_cache", "Use Hugging Face local cache"}, {"server.section.advanced", "Advanced"},
    {"server.advanced.max_audio_upload_size", "Maximum Audio Upload Size"},
    {"server.advanced.sse_keepalive", "SSE Keep-Alive Mode"}, {"server.advanced.aliases", "Server Aliases"},

    {"network.section.proxies.title", "Proxies"}, {"network.row.http_proxy.label", "HTTP proxy"},
    {"network.row.https_proxy.label", "HTTPS proxy"}, {"network.row.no_proxy.label", "No proxy"},
    {"network.section.tls.title", "TLS"}, {"network.row.ca_bundle.label", "CA bundle"},

    {"performance.section.scheduler", "Scheduler"}, {"performance.scheduler.max_concurrent", "Max Concurrent Requests"},
    {"performance.scheduler.embedding_batch_size", "Embedding Batch Size"},
    {"performance.scheduler.chunked_prefill", "Chunked Prefill"},
    {"performance.scheduler.prefill_priority", "Long Prompt Handling"},
    {"performance.section.memory", "Memory & Lifecycle"}, {"performance.memory.prefill_guard", "Prefill Memory Guard"},
    {"performance.memory.guard_tier", "Memory Guard Tier"}, {"performance.memory.custom_ceiling", "Custom Ceiling"},
    {"performance.memory.idle_timeout", "Idle Timeout"}, {"performance.memory.model_fallback", "Model Fallback"},
    {"performance.section.cache", "Cache"}, {"performance.cache.enabled", "Cache Enabled"},
    {"performance.cache.hot_only", "Hot Cache Only"}, {"performance.cache.hot_size", "Hot Cache Size"},
    {"performance.cache.ssd_dir", "SSD Cache Directory"}, {"performance.cache.ssd_size", "SSD Cache Size"},
    {"performance.cache.initial_blocks", "Initial Cache Blocks"},

    {"appearance.section.general", "General"}, {"appearance.row.refresh_interval", "Refresh Interval"},
    {"appearance.row.show_dock_icon", "Show in Taskbar"}, {"appearance.row.number_scale", "Number Scale"},
    {"appearance.section.model_library", "Tray Model Library"}, {"appearance.row.visible_models", "Visible Models"},
    {"appearance.section.menubar_items", "Tray Items"}, {"appearance.row.live_activity", "Live Activity"},
    {"appearance.row.average_activity", "Average Session Activity"}, {"appearance.row.alltime_activity", "All Time Activity"},
    {"appearance.row.cpu_item", "CPU"}, {"appearance.row.gpu_item", "GPU"}, {"appearance.row.memory_item", "Memory"},
    {"appearance.row.enhanced_readability", "Enhanced Readability"},

    {"askai.row.enabled", "Enable Text"}, {"talkai.row.enabled", "Enable Voice"}, {"askai.section.server", "Server"},
    {"askai.row.server", "Answer with"}, {"askai.row.server_address", "Address"}, {"askai.row.server_key", "API key"},
    {"askai.section.text", "Ask via Text"}, {"askai.row.hotkey", "Hotkey"}, {"askai.row.model", "Model"},
    {"askai.row.gpu_power_limit", "GPU Power Limit"}, {"askai.section.presets", "Presets"},
    {"askai.preset.command", "Command"}, {"askai.row.thinking", "Thinking"}, {"askai.row.auto_copy", "Auto Copy"},
    {"askai.tools.row", "Tool Calling"}, {"askai.tools.web_search", "Web Search"}, {"askai.tools.read_links", "Read Links"},
    {"askai.tools.screen", "Screen Capture"}, {"askai.row.system_prompt", "System Prompt"},
    {"askai.section.advanced", "Advanced Settings"}, {"askai.row.send_on_enter", "Send on Enter"},
    {"askai.row.new_conversation", "Start New Conversation After"}, {"talkai.section", "Ask via Voice"},
    {"talkai.row.hotkey", "Hotkey"}, {"talkai.row.speed", "Speech Speed"}, {"talkai.row.voice", "Voice"},
    {"talkai.prompt.model", "Model Prompt"}, {"talkai.prompt.general", "General Prompt"},

    {"downloads.source.hf", "Hugging Face"}, {"downloads.source.ms", "ModelScope"}, {"downloads.mirror.label", "Mirror:"},
    {"downloads.format.label", "Model Format"},

    {"integrations.section.external_engines", "External Engines"}, {"integrations.brumo.binary", "Brumo"},
    {"integrations.brumo.kv_format", "KV Cache Precision"}, {"integrations.brumo.max_memory", "Memory Limit"},
    {"integrations.brumo.ssd_cache", "SSD Cache"}, {"integrations.brumo.ane_prefill", "Neural Engine Prefill"},
    {"integrations.websearch.section_label", "Web Search"}, {"integrations.websearch.provider", "Search provider"},
    {"integrations.websearch.ddgs_backends", "Search engines"}, {"integrations.websearch.brave_api_key", "Brave API key"},
    {"integrations.websearch.searxng_url", "SearXNG instance URL"}, {"integrations.websearch.max_results", "Results per search"},
    {"integrations.websearch.content_mode", "Result content"},
    {"integrations.websearch.content_truncate", "Truncate page content"},
    {"integrations.websearch.content_max_chars", "Content limit"}, {"integrations.section.applications", "Applications"},
    {"integrations.tool.claude", "Claude Code"}, {"integrations.claude.mode", "Mode"}, {"integrations.claude.opus", "Opus tier"},
    {"integrations.claude.sonnet", "Sonnet tier"}, {"integrations.claude.haiku", "Haiku tier"},
    {"integrations.claude.desktop", "Claude Desktop"}, {"integrations.tool.codex", "Codex"},
    {"integrations.tool.opencode", "OpenCode"}, {"integrations.tool.openclaw", "OpenClaw"},
    {"integrations.openclaw.profile_label", "Tools profile"}, {"integrations.tool.hermes", "Hermes Agent"},
    {"integrations.tool.pi", "Pi"}, {"integrations.tool.vibe", "Mistral Vibe"}, {"integrations.tool.copilot", "Copilot CLI"},
    {"integrations.tool.dsh", "DeepSeek Harness"}, {"integrations.section.mcp", "MCP"},
    {"integrations.mcp.config_path", "Config Path"},

    {"security.api_key.row_label", "API Key"}, {"security.auth.disable_verify", "Disable All Authentication"},
    {"security.auth.keyless_inference", "Allow Inference Without API Key"}, {"security.section.sub_keys", "Sub Keys"},
    {"security.sub_keys.name_label", "Name"}, {"security.sub_keys.key_label", "Key"},
};

// Turns the array into a hash on the first call, so later lookups don't scan it. The values are
// the literals' own pointers, not copies of the text. insert overwrites, so if a key stood in the
// array twice, the later text would win. C++ initializes a function-local static once even when
// several threads arrive together.
const QHash<QString, const char*>& englishTexts()
{
    static const QHash<QString, const char*> table = [] {
        QHash<QString, const char*> texts;
        for (const KeyText& entry : keyTexts)
            texts.insert(QString::fromLatin1(entry.key), entry.english);
        return texts;
    }();
    return table;
}

// One searchable row as written in buildIndex: the key of its label, and further words it can be
// found by. The aliases are searched as they stand, without translation.
struct Item {
    const char* labelKey;
    const char* aliases;
};

// A group of entries sharing section, Ask AI page and breadcrumb.
void addGroup(QList<SettingsSearchEntry>& index, AppSection section, std::optional<AskAIPage> page,
              std::initializer_list<const char*> groupKeys, std::initializer_list<Item> items)
{
    // The path starts with the section's title key and goes on with the group keys, outermost
    // first. For the port row that is the server section's title key, then server.section.network;
    // the label key is stored apart from it.
    QStringList path{AppSections::titleKey(section)};
    for (const char* key : groupKeys)
        path << QString::fromLatin1(key);
    for (const Item& item : items)
        index.append({QString::fromLatin1(item.labelKey), section, page, path, QString::fromLatin1(item.aliases)});
}

// The order of these calls, and of the items inside them, is the order in which results returns
// matches, since nothing sorts them later. A key used here needs a row in keyTexts: text and
// englishText return an unlisted key as it is, so it would be searched as the raw key.
QList<SettingsSearchEntry> buildIndex()
{
    using S = AppSection;
    using P = AskAIPage;
    // Left without a value: these entries name no Ask AI page. Groups on a sub-page pass
    // P::presets, P::textAdvanced or P::voiceAdvanced instead.
    const std::optional<AskAIPage> top;
    QList<SettingsSearchEntry> index;
    // Each item reads as label key, then aliases: "beta" finds Update Channel, though the word is
    // in neither its English label nor its path.
    addGroup(index, S::status, top, {"status.updates.title"},
             {{"status.updates.channel", "stable beta release candidate dev"},
              {"status.updates.auto_check", "daily check version upgrade"},
              {"status.updates.background_download", "prefetch download upgrade"},
              {"status.updates.auto_download", "alert notification prompt upgrade"}});
    addGroup(index, S::server, top, {"server.section.network"},
             {{"server.row.listen_address", "host bind localhost IPv4 IPv6 LAN"},
              {"server.row.port", "TCP HTTP listen"}});
    // All six rows share the path text Default Profile, so the query "default profile" finds the
    // whole group; "sampling" does the same through the aliases.
    addGroup(index, S::server, top, {"server.section.default_profile"},
             {{"server.profile.context_window", "context length tokens sampling"},
              {"server.profile.max_tokens", "output length limit sampling"},
              {"server.profile.temperature", "randomness creativity sampling"},
              {"server.profile.top_p", "nucleus sampling"},
              {"server.profile.top_k", "sampling candidates"},
              {"server.profile.repetition_penalty", "repeat frequency sampling"}});
    addGroup(index, S::server, top, {"server.section.startup"},
             {{"server.row.auto_start_on_launch", "launch boot autostart"}});
    addGroup(index, S::server, top, {"server.section.logging"}, {{"server.row.log_level", "debug trace verbosity"}});
    addGroup(index, S::server, top, {"server.section.usage"}, {{"server.row.usage_history", "statistics stats tokens record"}});
    addGroup(index, S::server, top, {"server.section.storage"},
             {{"server.row.base_path", "folder data directory home"},
              {"server.row.models_directories", "model folders paths"},
              {"server.row.hf_cache", "HF hub discovery"}});
    addGroup(index, S::server, top, {"server.section.advanced"},
             {{"server.advanced.max_audio_upload_size", "audio file size MB limit"},
              {"server.advanced.sse_keepalive", "streaming heartbeat timeout"},
              {"server.advanced.aliases", "model names alias"}});
    // HTTP_PROXY is a single token, since only whitespace splits a query. Typed as "http_proxy" it
    // still finds the first row after folding, but not HTTPS_PROXY, where the S breaks the
    // substring.
    addGroup(index, S::network, top, {"network.section.proxies.title"},
             {{"network.row.http_proxy.label", "proxy HTTP_PROXY"},
              {"network.row.https_proxy.label", "proxy HTTPS_PROXY"},
              {"network.row.no_proxy.label", "bypass exclusions hosts"}});
    addGroup(index, S::network, top, {"network.section.tls.title"},
             {{"network.row.ca_bundle.label", "SSL certificate trust"}});
    addGroup(index, S::performance, top, {"performance.section.scheduler"},
             {{"performance.scheduler.max_concurrent", "parallel requests batch concurrency"},
              {"performance.scheduler.embedding_batch_size", "embeddings batch"},
              {"performance.scheduler.chunked_prefill", "prefill chunks prompt processing"},
              {"performance.scheduler.prefill_priority", "prompt processing speed max context"}});
    addGroup(index, S::performance, top, {"performance.section.memory"},
             {{"performance.memory.prefill_guard", "RAM OOM admission limit"},
              {"performance.memory.guard_tier", "RAM safe balanced aggressive custom"},
              {"performance.memory.custom_ceiling", "RAM limit GB"},
              {"performance.memory.idle_timeout", "unload TTL eviction seconds"},
              {"performance.memory.model_fallback", "default model substitute missing"}});
    addGroup(index, S::performance, top, {"performance.section.cache"},
             {{"performance.cache.enabled", "KV prefix caching"},
              {"performance.cache.hot_only", "RAM memory SSD spillover"},
              {"performance.cache.hot_size", "RAM memory limit"},
              {"performance.cache.ssd_dir", "disk folder KV path"},
              {"performance.cache.ssd_size", "disk KV limit GB"},
              {"performance.cache.initial_blocks", "KV preallocate blocks"}});
    // A key that has a text is not searched itself, so the dock_icon in a key finds nothing. The
    // aliases have to carry the words "dock icon" for the row labelled Show in Taskbar.
    addGroup(index, S::appearance, top, {"appearance.section.general"},
             {{"appearance.row.refresh_interval", "update rate seconds tray menu bar"},
              {"appearance.row.show_dock_icon", "task bar taskbar window switcher dock icon"},
              {"appearance.row.number_scale", "exact digits compact units count"}});
    addGroup(index, S::appearance, top, {"appearance.section.model_library"},
             {{"appearance.row.visible_models", "tray menu bar models list show hide"}});
    addGroup(index, S::appearance, top, {"appearance.section.menubar_items"},
             {{"appearance.row.live_activity", "LIV tokens speed menu bar"},
              {"appearance.row.average_activity", "AVG tokens speed menu bar"},
              {"appearance.row.alltime_activity", "ALL tokens speed menu bar"},
              {"appearance.row.cpu_item", "processor usage load menu bar"},
              {"appearance.row.gpu_item", "graphics usage load menu bar"},
              {"appearance.row.memory_item", "RAM MEM usage menu bar"}});
    // No group keys: the path of this row is the section title alone.
    addGroup(index, S::appearance, top, {},
             {{"appearance.row.enhanced_readability", "contrast accessibility legibility"}});
    addGroup(index, S::askAI, top, {},
             {{"askai.row.enabled", "ask via text enable assistant"},
              {"talkai.row.enabled", "ask via voice enable speech microphone"}});
    addGroup(index, S::askAI, top, {"askai.section.server"},
             {{"askai.row.server", "remote local this computer this Mac another server"},
              {"askai.row.server_address", "remote URL host endpoint"},
              {"askai.row.server_key", "remote token secret password"}});
    addGroup(index, S::askAI, top, {"askai.section.text"},
             {{"askai.row.hotkey", "shortcut keyboard key combination"},
              {"askai.row.model", "default LLM"},
              {"askai.row.gpu_power_limit", "watts W battery energy cap"}});
    // askai.section.presets is a label here and the last path element of the next group. The query
    // "presets" therefore finds this row first and then the nine rows beneath it.
    addGroup(index, S::askAI, P::presets, {"askai.section.text"}, {{"askai.section.presets", "slash commands templates"}});
    // Label keys need not be unique in the index. askai.row.model stands here with a page, and
    // again without one under Ask via Text and under Ask via Voice.
    addGroup(index, S::askAI, P::presets, {"askai.section.text", "askai.section.presets"},
             {{"askai.preset.command", "slash shortcut name"},
              {"askai.row.model", "preset LLM"},
              {"askai.row.thinking", "reasoning think"},
              {"askai.row.auto_copy", "clipboard copy answer"},
              {"askai.tools.row", "tools functions"},
              {"askai.tools.web_search", "internet browse tools"},
              {"askai.tools.read_links", "URL fetch pages tools"},
              {"askai.tools.screen", "screenshot vision VLM"},
              {"askai.row.system_prompt", "instructions persona"}});
    // Seven of these label keys are also in the presets group. "thinking" thus gives two results,
    // the preset's row first; page and path tell them apart, so code that opens a result can't go
    // by the label key alone.
    addGroup(index, S::askAI, P::textAdvanced, {"askai.section.text", "askai.section.advanced"},
             {{"askai.row.send_on_enter", "return key submit"},
              {"askai.row.new_conversation", "reset history timeout minutes"},
              {"askai.row.thinking", "reasoning think"},
              {"askai.row.auto_copy", "clipboard copy answer"},
              {"askai.row.system_prompt", "instructions persona"},
              {"askai.tools.row", "tools functions"},
              {"askai.tools.web_search", "internet browse tools"},
              {"askai.tools.read_links", "URL fetch pages tools"},
              {"askai.tools.screen", "screenshot vision VLM"}});
    // Two rows borrow askai labels, while the hotkey row has a key of its own although its English
    // text equals that of askai.row.hotkey.
    addGroup(index, S::askAI, top, {"talkai.section"},
             {{"talkai.row.hotkey", "shortcut keyboard voice"},
              {"askai.row.model", "speech audio"},
              {"talkai.row.speed", "rate voice playback"},
              {"askai.row.gpu_power_limit", "watts W battery energy cap"}});
    // askai.section.advanced follows talkai.section here and askai.section.text above, so "voice
    // advanced" leads to these rows and not to the text ones.
    addGroup(index, S::askAI, P::voiceAdvanced, {"talkai.section", "askai.section.advanced"},
             {{"talkai.row.voice", "speaker TTS speech"},
              {"talkai.prompt.model", "instructions system prompt"},
              {"talkai.prompt.general", "instructions system prompt"},
              {"askai.tools.row", "tools functions"},
              {"askai.tools.web_search", "internet browse tools"},
              {"askai.tools.read_links", "URL fetch pages tools"},
              {"askai.tools.screen", "screenshot vision VLM screen sharing"}});
    // The label key is the same for both sources, so the source has to be in the path. "mirror hf"
    // finds the first row alone, through its alias.
    addGroup(index, S::downloads, top, {"downloads.source.hf"}, {{"downloads.mirror.label", "mirror endpoint URL HF hub"}});
    addGroup(index, S::downloads, top, {"downloads.source.ms"}, {{"downloads.mirror.label", "mirror endpoint URL"}});
    // A call of its own, though its path equals that of the first: this places the format row
    // after both mirror rows in the results.
    addGroup(index, S::downloads, top, {"downloads.source.hf"}, {{"downloads.format.label", "MLX GGUF filter suggested models"}});
    addGroup(index, S::integrations, top, {"integrations.section.external_engines"},
             {{"integrations.brumo.binary", "engine executable path"}});
    // The engine's label key becomes the last path element, so these four rows are found by the
    // engine's name as well as by their own words.
    addGroup(index, S::integrations, top, {"integrations.section.external_engines", "integrations.brumo.binary"},
             {{"integrations.brumo.kv_format", "KV quantization bits"},
              {"integrations.brumo.max_memory", "RAM GB cap"},
              {"integrations.brumo.ssd_cache", "disk KV cache"},
              {"integrations.brumo.ane_prefill", "ANE prompt processing"}});
    addGroup(index, S::integrations, top, {"integrations.websearch.section_label"},
             {{"integrations.websearch.provider", "internet DDGS DuckDuckGo Brave SearXNG"},
              {"integrations.websearch.ddgs_backends", "DDGS custom engines grokipedia mojeek wikipedia yahoo yandex"},
              {"integrations.websearch.brave_api_key", "token secret Brave"},
              {"integrations.websearch.searxng_url", "self-hosted instance address"},
              {"integrations.websearch.max_results", "count limit hits"},
              {"integrations.websearch.content_mode", "snippets full page text"},
              {"integrations.websearch.content_truncate", "cut shorten length"},
              {"integrations.websearch.content_max_chars", "characters length limit"}});
    // A flat list: the mode, tier and desktop rows have the same path as the tool rows, so the
    // breadcrumb doesn't show which tool they go with. "tier mapping" finds the three tier rows.
    addGroup(index, S::integrations, top, {"integrations.section.applications"},
             {{"integrations.tool.claude", "mode local cloud Anthropic tiers"},
              {"integrations.claude.mode", "local cloud Anthropic"},
              {"integrations.claude.opus", "model tier mapping"},
              {"integrations.claude.sonnet", "model tier mapping"},
              {"integrations.claude.haiku", "model tier mapping"},
              {"integrations.claude.desktop", "app MCP"},
              {"integrations.tool.codex", "OpenAI coding agent"},
              {"integrations.tool.opencode", "coding agent terminal"},
              {"integrations.tool.openclaw", "coding agent"},
              {"integrations.openclaw.profile_label", "OpenClaw MCP tools profile"},
              {"integrations.tool.hermes", "coding agent"},
              {"integrations.tool.pi", "coding agent terminal"},
              {"integrations.tool.vibe", "coding agent Mistral"},
              {"integrations.tool.copilot", "GitHub coding agent terminal"},
              {"integrations.tool.dsh", "coding agent DeepSeek"}});
    addGroup(index, S::integrations, top, {"integrations.section.mcp"},
             {{"integrations.mcp.config_path", "MCP servers JSON file"}});
    // security.section.sub_keys is a row here and the path of the next group, the same pattern as
    // with the Ask AI presets.
    addGroup(index, S::security, top, {},
             {{"security.api_key.row_label", "password token secret auth"},
              {"security.auth.disable_verify", "no auth open unauthenticated"},
              {"security.auth.keyless_inference", "public unauthenticated API"},
              {"security.section.sub_keys", "scoped API keys manage revoke"}});
    addGroup(index, S::security, top, {"security.section.sub_keys"},
             {{"security.sub_keys.name_label", "label sub key"},
              {"security.sub_keys.key_label", "token secret sub key"}});
    return index;
}

// Matching sees each text folded once; a token never spans two texts because
// tokens hold no whitespace and the texts are joined with spaces.
QString haystack(const SettingsSearchEntry& entry)
{
    // Path keys first, label key last; both loops below run over this list. With the localized and
    // the English wording in the haystack, a query in either language finds the entry. Where the
    // two are equal, the words merely appear twice.
    QStringList keys = entry.pathKeys;
    keys << entry.labelKey;
    QStringList parts;
    for (const QString& key : keys)
        parts << SettingsSearch::text(key);
    for (const QString& key : keys)
        parts << SettingsSearch::englishText(key);
    parts << entry.aliases;
    // results folds the query tokens with the same function. Without that on both sides a token
    // such as "PORT" would not match Port.
    return SettingsSearch::folded(parts.join(QLatin1Char(' ')));
}

// Splits at whatever QChar counts as whitespace, tabs included. "  top  p " gives "top" and "p";
// an empty or blank query gives an empty list.
QStringList tokens(const QString& query)
{
    QStringList result;
    QString current;
    for (const QChar c : query) {
        if (c.isSpace()) {
            // Leading and repeated spaces reach this with nothing collected. An empty token must
            // not be stored: contains is true for an empty string, so it would match without
            // narrowing anything.
            if (!current.isEmpty())
                result << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // A last token with no whitespace after it is still in current when the loop ends.
    if (!current.isEmpty())
        result << current;
    return result;
}

}

namespace SettingsSearch {

// Built on the first call and then kept, so the returned reference stays valid while the program
// runs. The entries hold keys and aliases, not translated texts, so the index doesn't depend on
// the language in use at that first call.
const QList<SettingsSearchEntry>& entries()
{
    static const QList<SettingsSearchEntry> index = buildIndex();
    return index;
}

// An unknown key is not an error: it comes back unchanged, so a missing table row shows up as a
// raw key in place of its text.
QString englishText(const QString& key)
{
    const auto found = englishTexts().constFind(key);
    return found == englishTexts().constEnd() ? key : QString::fromUtf8(*found);
}

// Same lookup as englishText, but a known key goes to localized together with its English wording.
// Unknown keys skip localized.
QString text(const QString& key)
{
    const auto found = englishTexts().constFind(key);
    if (found == englishTexts().constEnd())
        return key;
    // localized gets a plain pointer, so the bytes need an owner that lives through the call.
    // toLatin1 mirrors the fromLatin1 that filled the table.
    const QByteArray keyBytes = key.toLatin1();
    return localized(keyBytes.constData(), *found);
}

// Brings text to a form in which case and accents don't count: "Café" decomposes to Cafe plus a
// combining acute, the mark is dropped, and the rest is case-folded to "cafe". Decomposition has
// to come first, because a composed é is a letter and would pass the mark test. The compatibility
// form also unifies variants, such as the single fi ligature with the letters f and i.
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Looks at single UTF-16 units and drops non-spacing marks only; spacing marks and the
        // halves of surrogate pairs are kept.
        if (c.category() != QChar::Mark_NonSpacing)
            result += c;
    }
    return result.toCaseFolded();
}

// An entry must contain all tokens, in any order, and a token may match inside a word. Matches are
// not ranked. Short tokens therefore narrow little: "top p" finds Top P but also Top K, whose path
// text Default Profile supplies the p.
QList<SettingsSearchEntry> results(const QString& query)
{
    QStringList needles;
    for (const QString& token : tokens(query))
        needles << folded(token);
    // Ends a blank query here: all_of over no needles is true, so going on would return the whole
    // index.
    if (needles.isEmpty())
        return {};
    QList<SettingsSearchEntry> matches;
    for (const SettingsSearchEntry& entry : entries()) {
        // Built anew for each entry on each query, so the search uses whatever localized returns
        // at that moment.
        const QString hay = haystack(entry);
        const bool all = std::all_of(needles.cbegin(), needles.cend(),
                                     [&hay](const QString& needle) { return hay.contains(needle); });
        if (all)
            matches << entry;
    }
    return matches;
}

}
