// The Integrations screen's model against the development server: the load in
// sequence, one field per request with the checks and follow-ups of each,
// and the rollbacks of failed saves.
#include "IntegrationsLoaded.h"

#include "Net/DTO/UpdateGlobalSettingsResponse.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>

using Field = IntegrationsScreenVM::Field;
using V = IntegrationsScreenVM::Values;
using IntegrationsTesting::kSettings;
using IntegrationsTesting::Loaded;

// Mixes given and absent settings, so one load shows both how values are converted to field text
// and which defaults stand in: the file count "5" and the search results "3" are not in the
// settings passed here.
TEST(IntegrationsScreenVM, LoadReadsSettingsModelsAndTheServersAddress)
{
    Loaded l(QJsonObject {
        {"claude_code", QJsonObject {{"opus_model", "alpha"}, {"desktop_enabled", true}}},
        {"integrations", QJsonObject {{"codex_model", "alpha"}, {"openclaw_tools_profile", "full"},
                                      {"brumo_max_memory_gb", 12.7}, {"brumo_max_concurrent_requests", 4},
                                      {"markitdown_max_file_size_mb", 40}, {"web_search_provider", "brave"}}},
        {"mcp", QJsonObject {{"config_path", "/etc/tools.json"}}},
    });
    const V& v = l.vm.values();
    EXPECT_EQ(v.claudeMode, "cloud") << "a section without a mode means cloud";
    EXPECT_EQ(v.opusModel, "alpha");
    EXPECT_TRUE(v.desktopEnabled);
    EXPECT_EQ(v.codexModel, "alpha");
    EXPECT_EQ(v.openclawToolsProfile, "full");
    // Limits are shown in whole gigabytes: 12.7 is cut to 12, not rounded to 13. A limit that is
    // absent shows as an empty field.
    EXPECT_EQ(v.brumoMaxMemoryGb, "12");
    EXPECT_EQ(v.brumoSsdCacheGb, "");
    EXPECT_FALSE(l.vm.hasPendingBrumoLimits()) << "the loaded copy holds the truncated text";
    EXPECT_EQ(v.brumoMaxConcurrentRequests, "4");
    EXPECT_EQ(v.markitdownMaxFileSizeText, "40");
    EXPECT_EQ(v.markitdownMaxFilesText, "5");
    EXPECT_EQ(v.webSearch.provider, "brave");
    EXPECT_EQ(v.webSearch.maxResultsText, "3");
    EXPECT_EQ(v.mcpConfigPath, "/etc/tools.json");
    EXPECT_FALSE(l.vm.hasPendingMCPChanges());
    EXPECT_EQ(l.vm.availableModels(), (QStringList {"alpha", "beta-ocr"}));
    // Chosen by the model_type in each config.json: beta-ocr has an OCR type, alpha is a llama.
    EXPECT_EQ(l.vm.markitdownOcrModels(), QStringList {"beta-ocr"});
    // The status itself was loaded; it only says that no launcher is available.
    ASSERT_TRUE(l.vm.brumo());
    EXPECT_FALSE(l.vm.brumo()->available);
    EXPECT_EQ(l.vm.serverPort(), l.server.port());
    EXPECT_EQ(l.vm.cliPrefix(), "vorn");
    EXPECT_FALSE(l.vm.lastError());
    EXPECT_EQ(l.vm.openclawCommand(), "vorn launch openclaw --tools-profile full");
    // The empty choice that clears a model, then the two models.
    EXPECT_EQ(l.vm.modelOptions().size(), 3);
    EXPECT_EQ(l.vm.modelOptions().first().value.toString(), "");
}

// The steps run in the order settings, models, stats. A failure in the first two stops the load
// with an error; a failure in stats, the last one, is passed over in silence.
TEST(IntegrationsScreenVM, AFailedStepStopsTheLoadAndSaysWhy)
{
    const struct {
        const char* path;
        bool models;
        bool stats;
        bool error;
    } cases[] = {
        {"GET /admin/api/global-settings", false, false, true},
        {"GET /admin/api/models", true, false, true},
        {"GET /admin/api/stats", true, true, false},
    };
    for (const auto& c : cases) {
        // Loaded has already run one load without faults and cleared the request log, so the
        // requests counted below belong to the second view model alone.
        Loaded l;
        l.server.setFaults({{c.path, QJsonObject {{"status", 500}}}});
        IntegrationsScreenVM vm;
        runTask(vm.load(l.client));
        EXPECT_EQ(!l.server.requestsTo("GET", "/admin/api/models").isEmpty(), c.models) << c.path;
        EXPECT_EQ(!l.server.requestsTo("GET", "/admin/api/stats").isEmpty(), c.stats) << c.path;
        EXPECT_EQ(bool(vm.lastError()), c.error) << c.path;
        // In all three cases the stats never arrive, so the port stays at its initial 8000 rather
        // than the development server's own.
        EXPECT_EQ(vm.serverPort(), 8000) << "the server values keep theirs";
    }
}

TEST(IntegrationsScreenVM, APickerSendsItsOneFieldOnlyWhenTheValueChanges)
{
    Loaded l;
    l.vm.choose(Field::codexModel, &V::codexModel, QStringLiteral("alpha"), l.client);
    ASSERT_TRUE(waitUntil([&] { return l.posts().size() == 1; }));
    EXPECT_EQ(l.posts().first(), (QJsonObject {{"integrations_codex_model", "alpha"}}));
    // The repeated "alpha" must send nothing. Were it sent, the second post would not be the empty
    // value expected below.
    l.vm.choose(Field::codexModel, &V::codexModel, QStringLiteral("alpha"), l.client);
    l.vm.choose(Field::codexModel, &V::codexModel, QString(), l.client);
    ASSERT_TRUE(waitUntil([&] { return l.posts().size() == 2; }));
    EXPECT_EQ(l.posts().last(), (QJsonObject {{"integrations_codex_model", ""}})) << "choosing nothing clears it";
    // The request is on record before the server has stored it.
    EXPECT_TRUE(waitUntil([&] { return l.stored("integrations").value("codex_model") == ""; }));
}

// Separates edit() from save(): the lambdas change a value locally, which sends nothing, and
// save() then turns the named field into a request with a single member.
TEST(IntegrationsScreenVM, EachFieldSendsItsOwnPatchMember)
{
    // Number fields differ in how they read text. For the concurrent requests, "-3" is sent as it
    // is, while " 3" with its blank and "four" both become null. The converter's file count reads
    // "007" as 7, and the tool server path loses the blanks and tab around it.
    const struct {
        Field field;
        std::function<void(IntegrationsScreenVM&)> edit;
        QJsonObject body;
    } cases[] = {
        {Field::claudeMode, [](auto& vm) { vm.edit(&V::claudeMode, QStringLiteral("local")); },
         {{"claude_code_mode", "local"}}},
        {Field::desktopEnabled, [](auto& vm) { vm.edit(&V::desktopEnabled, true); },
         {{"claude_code_desktop_enabled", true}}},
        {Field::openclawToolsProfile, [](auto& vm) { vm.edit(&V::openclawToolsProfile, QStringLiteral("minimal")); },
         {{"integrations_openclaw_tools_profile", "minimal"}}},
        {Field::vibeModel, [](auto& vm) { vm.edit(&V::vibeModel, QStringLiteral("beta-ocr")); },
         {{"integrations_vibe_model", "beta-ocr"}}},
        {Field::mcpConfig, [](auto& vm) { vm.edit(&V::mcpConfigPath, QStringLiteral("  /srv/mcp.json\t")); },
         {{"mcp_config", "/srv/mcp.json"}}},
        {Field::brumoAnePrefill, [](auto& vm) { vm.edit(&V::brumoAnePrefill, false); }, {{"brumo_ane_prefill", false}}},
        {Field::brumoMaxConcurrentRequests, [](auto& vm) { vm.edit(&V::brumoMaxConcurrentRequests, QStringLiteral("-3")); },
         {{"brumo_max_concurrent_requests", -3}}},
        {Field::brumoMaxConcurrentRequests, [](auto& vm) { vm.edit(&V::brumoMaxConcurrentRequests, QStringLiteral(" 3")); },
         {{"brumo_max_concurrent_requests", QJsonValue::Null}}},
        {Field::brumoMaxConcurrentRequests, [](auto& vm) { vm.edit(&V::brumoMaxConcurrentRequests, QStringLiteral("four")); },
         {{"brumo_max_concurrent_requests", QJsonValue::Null}}},
        {Field::markitdownMaxFiles, [](auto& vm) { vm.edit(&V::markitdownMaxFilesText, QStringLiteral("007")); },
         {{"markitdown_max_files_per_request", 7}}},
        {Field::markitdownPdfProcessingEngine,
         [](auto& vm) { vm.edit(&V::markitdownPdfProcessingEngine, QStringLiteral("beta-ocr")); },
         {{"markitdown_pdf_processing_engine", "beta-ocr"}}},
    };
    Loaded l;
    for (const auto& c : cases) {
        // The server is shared by the cases, so the log is emptied to leave just one post for
        // each. What earlier cases stored stays and is loaded by the next view model.
        l.server.clearRequests();
        IntegrationsScreenVM vm;
        runTask(vm.load(l.client));
        c.edit(vm);
        runTask(vm.save(c.field, l.client));
        EXPECT_EQ(l.posts(), QList<QJsonObject> {c.body}) << QJsonDocument(c.body).toJson().toStdString();
        EXPECT_FALSE(vm.lastError());
    }
    // The follow-ups: the known copies take what was sent.
    IntegrationsScreenVM vm;
    // A fresh view model shows what the server kept: the "007" typed above comes back as "7", and
    // the path without its blanks.
    runTask(vm.load(l.client));
    EXPECT_EQ(vm.values().markitdownMaxFilesText, "7");
    EXPECT_EQ(vm.values().mcpConfigPath, "/srv/mcp.json");
    EXPECT_FALSE(vm.hasPendingMCPChanges());
}

// The two limits travel together in one request, even when just one was edited, so saving one
// field also writes the other as it is displayed.
TEST(IntegrationsScreenVM, EngineLimitsAlwaysSendBoth)
{
    Loaded l(QJsonObject {{"integrations", QJsonObject {{"brumo_max_memory_gb", 12.7}, {"brumo_ssd_cache_gb", 40}}}});
    // Only the cache limit is edited. The request still carries memory as 12, read from the shown
    // text, and so replaces the 12.7 in the settings. Blanks around 64 are ignored.
    l.vm.edit(&V::brumoSsdCacheGb, QStringLiteral(" 64 "));
    EXPECT_TRUE(l.vm.hasPendingBrumoLimits());
    runTask(l.vm.save(Field::brumoLimits, l.client));
    EXPECT_EQ(l.posts(), (QList<QJsonObject> {QJsonObject {{"brumo_max_memory_gb", 12}, {"brumo_ssd_cache_gb", 64}}}));
    EXPECT_EQ(l.stored("integrations").value("brumo_max_memory_gb").toDouble(), 12) << "the memory limit as shown";
    EXPECT_FALSE(l.vm.hasPendingBrumoLimits());

    l.server.clearRequests();
    // A leading plus is accepted and sent as 8. The field is not rewritten, yet the limits no
    // longer count as pending, although "+8" is not how a load would show the value.
    l.vm.edit(&V::brumoMaxMemoryGb, QStringLiteral("+8"));
    // An emptied field is sent as an explicit null, which clears the limit; leaving the member out
    // would not tell the server to change it.
    l.vm.edit(&V::brumoSsdCacheGb, QString());
    runTask(l.vm.save(Field::brumoLimits, l.client));
    EXPECT_EQ(l.posts(), QList<QJsonObject> {(QJsonObject {{"brumo_max_memory_gb", 8},
                                                           {"brumo_ssd_cache_gb", QJsonValue::Null}})});
    EXPECT_EQ(l.vm.values().brumoMaxMemoryGb, "+8") << "the field keeps the text as typed";
    EXPECT_FALSE(l.vm.hasPendingBrumoLimits());

    l.server.clearRequests();
    // The cache field is still empty from the save before, so now both are null.
    l.vm.edit(&V::brumoMaxMemoryGb, QString());
    runTask(l.vm.save(Field::brumoLimits, l.client));
    EXPECT_EQ(l.posts(), QList<QJsonObject> {(QJsonObject {{"brumo_max_memory_gb", QJsonValue::Null},
                                                           {"brumo_ssd_cache_gb", QJsonValue::Null}})})
        << "both empty: two explicit nulls";
}

// Checks run before the request: zero, negative numbers, fractions, units and words set the
// message, leave the typed text for the user to correct, and never reach the server.
TEST(IntegrationsScreenVM, InvalidNumbersSendNothingAndKeepTheText)
{
    const QString brumoMessage = "Enter whole gigabytes, or leave the field empty for automatic.";
    const QString converterMessage = "Enter a whole number greater than zero.";
    const struct {
        Field field;
        // A pointer to member lets one loop edit and read back a different text field in each
        // case.
        QString V::*text;
        QString typed;
        QString message;
    } cases[] = {
        {Field::brumoLimits, &V::brumoMaxMemoryGb, "0", brumoMessage},
        {Field::brumoLimits, &V::brumoMaxMemoryGb, "16GB", brumoMessage},
        {Field::brumoLimits, &V::brumoSsdCacheGb, "1.5", brumoMessage},
        {Field::brumoLimits, &V::brumoSsdCacheGb, "-1", brumoMessage},
        {Field::markitdownMaxFileSize, &V::markitdownMaxFileSizeText, "0", converterMessage},
        {Field::markitdownMaxFileSize, &V::markitdownMaxFileSizeText, "-5", converterMessage},
        {Field::markitdownMaxFiles, &V::markitdownMaxFilesText, "five", converterMessage},
    };
    Loaded l;
    for (const auto& c : cases) {
        // A new view model for each case, so that a message left by the previous one cannot
        // satisfy the check.
        IntegrationsScreenVM vm;
        runTask(vm.load(l.client));
        vm.edit(c.text, c.typed);
        runTask(vm.save(c.field, l.client));
        EXPECT_EQ(vm.lastError().value_or(QString()), c.message) << c.typed.toStdString();
        EXPECT_EQ(vm.values().*c.text, c.typed);
    }
    // The log was not cleared inside the loop, so this covers all seven cases at once.
    EXPECT_TRUE(l.posts().isEmpty());

    // A converter limit equal to the known one sends nothing and clears the message.
    IntegrationsScreenVM vm;
    runTask(vm.load(l.client));
    // The invalid "0" is there to raise the message first. Then " +25" reads as 25, the limit
    // already loaded, so the save ends without a request and takes the message away.
    vm.edit(&V::markitdownMaxFileSizeText, QStringLiteral("0"));
    runTask(vm.save(Field::markitdownMaxFileSize, l.client));
    vm.edit(&V::markitdownMaxFileSizeText, QStringLiteral(" +25"));
    runTask(vm.save(Field::markitdownMaxFileSize, l.client));
    EXPECT_FALSE(vm.lastError());
    EXPECT_TRUE(l.posts().isEmpty());
}

// Rollback is decided by field. The two converter choices return to their loaded values when the
// server refuses them, while the tool's model stays as picked and only the message reports the
// failure.
TEST(IntegrationsScreenVM, AFailedSaveReturnsOnlyTheConverterChoices)
{
    Loaded l;
    l.failUpdates();
    l.vm.choose(Field::markitdownEnabled, &V::markitdownEnabled, false, l.client);
    l.vm.choose(Field::markitdownPdfProcessingEngine, &V::markitdownPdfProcessingEngine, QStringLiteral("beta-ocr"), l.client);
    l.vm.choose(Field::piModel, &V::piModel, QStringLiteral("alpha"), l.client);
    // A post is logged when it arrives, before its failure has been handled here. Waiting for the
    // set of saving fields to empty as well makes sure the converter values have been returned.
    ASSERT_TRUE(waitUntil([&] { return l.posts().size() == 3 && l.vm.savingMarkitdownFields().isEmpty(); }));
    EXPECT_TRUE(l.vm.values().markitdownEnabled);
    EXPECT_EQ(l.vm.values().markitdownPdfProcessingEngine, "markitdown");
    EXPECT_EQ(l.vm.values().piModel, "alpha") << "a tool's model keeps the user's choice";
    ASSERT_TRUE(l.vm.lastError());
    EXPECT_FALSE(l.vm.lastError()->isEmpty());
}

// While one converter switch is being saved, a change to the other is dropped, not queued. Once a
// save is through, the list of models is loaded again, since these switches decide whether the
// converter appears in it.
TEST(IntegrationsScreenVM, ConverterSwitchesNeverSaveTogetherAndRefreshTheModels)
{
    Loaded l;
    // The delay keeps the first save open while the second switch is tried; without it the overlap
    // would depend on timing.
    l.server.setFaults({{"POST " + kSettings, QJsonObject {{"delay", 0.5}, {"times", 1}}}});
    l.vm.choose(Field::markitdownExposeModel, &V::markitdownExposeModel, true, l.client);
    // The field is marked as saving within choose() itself, before any event is processed, which
    // is what blocks the next call.
    EXPECT_TRUE(l.vm.savingMarkitdownFields().contains(Field::markitdownExposeModel));
    l.vm.choose(Field::markitdownEnabled, &V::markitdownEnabled, false, l.client);
    ASSERT_TRUE(waitUntil([&] { return l.vm.savingMarkitdownFields().isEmpty(); }));
    EXPECT_EQ(l.posts(), (QList<QJsonObject> {QJsonObject {{"markitdown_expose_model", true}}}));
    EXPECT_TRUE(l.vm.availableModels().contains("markitdown")) << "the converter is listed once shown as a model";

    // Shown as a model while the converter is off: kept, not sent.
    l.server.clearRequests();
    // The server now has the converter shown as a model. A second view model loads that state,
    // then turns the converter off, which takes it out of the list.
    IntegrationsScreenVM off;
    runTask(off.load(l.client));
    off.choose(Field::markitdownEnabled, &V::markitdownEnabled, false, l.client);
    ASSERT_TRUE(waitUntil([&] { return off.savingMarkitdownFields().isEmpty() && !l.posts().isEmpty(); }));
    EXPECT_FALSE(off.availableModels().contains("markitdown"));
    off.choose(Field::markitdownExposeModel, &V::markitdownExposeModel, false, l.client);
    // Saves explicitly on top of choose(), so the unchanged count of one post shows that save()
    // itself holds back while the converter is off. The local value still changes.
    runTask(off.save(Field::markitdownExposeModel, l.client));
    EXPECT_EQ(l.posts().size(), 1);
    EXPECT_FALSE(off.values().markitdownExposeModel);
}

// Saving the launcher path is followed by a full load. That load must bring in changes made
// elsewhere without overwriting fields the user has edited but not applied.
TEST(IntegrationsScreenVM, ANewLauncherPathReloadsTheScreenAndKeepsUnappliedTyping)
{
    Loaded l(QJsonObject {{"integrations", QJsonObject {{"brumo_max_memory_gb", 12}}}});
    const QString launcher = l.server.basePath() + "/bin/brumo";
    TestFiles::writeText(launcher, "#!/bin/sh\n");
    // The file needs its execute bit as well as its content to count as a launcher.
    QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner);
    // Changed on the server since the screen loaded: the reload brings it.
    GlobalSettingsPatch elsewhere;
    // Sent straight through the client, past the view model, so the view model's copies are out of
    // date until it reloads.
    elsewhere.integrationsCodexModel = QStringLiteral("alpha");
    elsewhere.brumoSsdCacheGb = PatchOptionalInt(30);
    runTask(l.client.updateGlobalSettings(elsewhere));
    // Clears away the patch above, so that the posts checked later are those of the view model.
    l.server.clearRequests();

    l.vm.edit(&V::mcpConfigPath, QStringLiteral("/unsaved/edit.json"));
    l.vm.edit(&V::brumoMaxMemoryGb, QStringLiteral("20"));
    l.vm.edit(&V::editingBrumoPath, true);
    l.vm.edit(&V::brumoPathDraft, " " + launcher + " ");
    runTask(l.vm.save(Field::brumoPath, l.client));
    // The path goes out trimmed and alone: the pending tool server path and memory limit are not
    // swept along with it.
    EXPECT_EQ(l.posts(), (QList<QJsonObject> {QJsonObject {{"brumo_path", launcher}}}));
    EXPECT_FALSE(l.vm.values().editingBrumoPath);
    EXPECT_EQ(l.server.requestsTo("GET", "/admin/api/models").size(), 1) << "the whole load ran";
    EXPECT_EQ(l.vm.brumoPathSetting(), launcher);
    ASSERT_TRUE(l.vm.brumo());
    EXPECT_TRUE(l.vm.brumo()->available);
    EXPECT_EQ(l.vm.brumo()->version.value_or(QString()), "0.9.3");
    EXPECT_EQ(l.vm.values().codexModel, "alpha");

    // Unapplied typing stays, now compared with what the server holds.
    EXPECT_EQ(l.vm.values().mcpConfigPath, "/unsaved/edit.json");
    EXPECT_TRUE(l.vm.hasPendingMCPChanges());
    EXPECT_EQ(l.vm.values().brumoMaxMemoryGb, "20");
    EXPECT_EQ(l.vm.values().brumoSsdCacheGb, "30") << "the untouched limit shows the server's value";
    EXPECT_TRUE(l.vm.hasPendingBrumoLimits());
    // Typing the server's own 12 over the pending 20 leaves nothing to apply. This shows that the
    // reload renewed the copy used for comparison even though it left the field's text alone.
    l.vm.edit(&V::brumoMaxMemoryGb, QStringLiteral("12"));
    EXPECT_FALSE(l.vm.hasPendingBrumoLimits()) << "the loaded copy is the server's";
}

TEST(IntegrationsScreenVM, ToolPanelsFollowTheCurrentSettings)
{
    // No server or load is needed: the panels are worked out from the current values, here the
    // initial ones.
    IntegrationsScreenVM vm;
    using C = QList<LauncherCommand>;
    EXPECT_EQ(vm.toolPanel(IntegrationTool::codex).commands,
              (C {{"CLI", "vorn launch codex"}, {"Desktop App", "vorn launch codex_app"}}));
    EXPECT_EQ(vm.toolPanel(IntegrationTool::copilot).commands, (C {{std::nullopt, "vorn launch copilot"}}));
    EXPECT_FALSE(vm.toolPanel(IntegrationTool::pi).hasToolsProfile);
    EXPECT_TRUE(vm.toolPanel(IntegrationTool::openclaw).hasToolsProfile);
    // An empty profile falls back to "coding" in the command, so --tools-profile never appears
    // without a value.
    vm.edit(&V::openclawToolsProfile, QString());
    EXPECT_EQ(vm.toolPanel(IntegrationTool::openclaw).commands.first().command,
              "vorn launch openclaw --tools-profile coding");
    // Within single quotes a shell cannot escape a quote, so the text is closed, the quote is
    // added in double quotes, and the text is opened again: qwen's 8B becomes 'qwen'"'"'s 8B'.
    vm.edit(&V::vibeModel, QStringLiteral("qwen's 8B"));
    EXPECT_EQ(vm.toolPanel(IntegrationTool::vibe).commands.first().command,
              "vorn launch vibe --model 'qwen'\"'\"'s 8B'");
    for (IntegrationTool tool : IntegrationTools::all()) {
        // Claude has one model for each tier instead of a single model field, so the naming rule
        // below does not apply to it.
        if (tool == IntegrationTool::claude)
            continue;
        const auto panel = vm.toolPanel(tool);
        // Ties each panel to the right field by name: the tool id "codex" must give the enum key
        // "codexModel". A panel wired to another tool's field would save the model in the wrong
        // place.
        EXPECT_EQ(IntegrationTools::id(tool) + "Model",
                  QString::fromLatin1(QMetaEnum::fromType<IntegrationsScreenVM::Field>().valueToKey(int(panel.field))));
    }
}

TEST(IntegrationsScreenVM, TheRecipeShowsTheKeyMaskedAndCopiesItOnlyWhenAsked)
{
    // The key holds a single quote on purpose, so that the copied recipe also has to quote it
    // correctly for the shell.
    DevServer server({.apiKey = QStringLiteral("sk-it's-secret")});
    VORNClient client {QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sk-it's-secret")};
    IntegrationsScreenVM vm;
    runTask(vm.load(client));
    ASSERT_TRUE(vm.serverApiKeySet());
    vm.edit(&V::claudeMode, QStringLiteral("local"));
    const QString port = QString::number(server.port());
    EXPECT_TRUE(vm.displayedClaudeRecipe().startsWith(
        "ANTHROPIC_BASE_URL='http://127.0.0.1:" + port + "' ANTHROPIC_AUTH_TOKEN='\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022' "))
        << vm.displayedClaudeRecipe().toStdString();
    // Showing the recipe must not fetch the key. It is requested from the server when the user
    // copies, and once for that copy.
    EXPECT_TRUE(server.requestsTo("POST", "/admin/api/auth/api-key").isEmpty());
    const QString copied = runTask(vm.copiedClaudeRecipe(client));
    EXPECT_TRUE(copied.contains("ANTHROPIC_AUTH_TOKEN='sk-it'\"'\"'s-secret'")) << copied.toStdString();
    EXPECT_EQ(server.requestsTo("POST", "/admin/api/auth/api-key").size(), 1);

    server.setFaults({{"POST /admin/api/auth/api-key", QJsonObject {{"status", 500}}}});
    // When the key cannot be fetched the task throws, so a caller does not receive a recipe that
    // lacks it.
    EXPECT_ANY_THROW(runTask(vm.copiedClaudeRecipe(client)));
}

// Covers the row as a pure function of status, editing flag, configured path and draft. The path
// form shows while the status is unknown, when no launcher was found, or during editing; otherwise
// the row shows a pill with the launcher's name and version.
TEST(IntegrationsScreenVM, TheLauncherRowFollowsStatusEditingAndPath)
{
    using Status = GlobalSettingsBrumoStatus;
    const Status missing {false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          QStringLiteral("No launcher found"), std::nullopt};
    const Status found {true, QStringLiteral("/usr/bin/brumo"), true, QStringLiteral("1.7.2"), std::nullopt,
                        std::nullopt, std::nullopt};
    const Status byPath {true, QStringLiteral("/opt/brumo"), std::nullopt, std::nullopt, QStringLiteral("Brumo M1"),
                         std::nullopt, std::nullopt};
    const QString pathHint = QStringLiteral("Path to the brumo or brumo-m1 launcher.");
    using Row = IntegrationsScreenVM::BrumoLauncherRow;
    // In each expected row the first flag is the path form. Within that form the second flag is
    // set when the draft is more than blanks (" \t" does not count), the third when a path is
    // configured, and the fourth while editing. A status without a name is shown as "Brumo"; one
    // without a version leaves the space after the name, as in "Brumo M1 ".
    const struct {
        std::optional<Status> status;
        bool editing;
        QString setting;
        QString draft;
        Row row;
    } cases[] = {
        {std::nullopt, false, "", "", {true, std::nullopt, false, false, false, {}, {}}},
        {missing, false, "", " \t", {true, QStringLiteral("No launcher found"), false, false, false, {}, {}}},
        {missing, false, "/x/brumo", "/x/brumo", {true, QStringLiteral("No launcher found"), true, true, false, {}, {}}},
        {found, false, "", "", {false, QStringLiteral("/usr/bin/brumo"), false, false, false, "Brumo 1.7.2", "Found automatically"}},
        {byPath, false, "/opt/brumo", "", {false, QStringLiteral("/opt/brumo"), false, false, false, "Brumo M1 ", "Set by path"}},
        {found, true, "", "/new", {true, pathHint, true, false, true, {}, {}}},
        {byPath, true, "/opt/brumo", "", {true, pathHint, false, true, true, {}, {}}},
    };
    for (const auto& c : cases) {
        const Row row = IntegrationsScreenVM::launcherRowFor(c.status, c.editing, c.setting, c.draft);
        EXPECT_EQ(row, c.row) << c.setting.toStdString() << " editing " << c.editing << " form " << row.pathForm
                              << " sub " << row.sublabel.value_or("-").toStdString() << " pill "
                              << row.pillText.toStdString();
    }
}

// Follows the draft through its steps: Change copies the configured path into it, the file chooser
// replaces it, and Cancel closes the field. None of them sends a request; that takes a save of the
// path field.
TEST(IntegrationsScreenVM, ChangeAndTheFileChooserOnlyFillTheDraft)
{
    Loaded l;
    const QString launcher = l.server.basePath() + "/bin/brumo";
    TestFiles::writeText(launcher, "#!/bin/sh\n");
    QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner);
    l.vm.edit(&V::brumoPathDraft, launcher);
    runTask(l.vm.save(Field::brumoPath, l.client));
    EXPECT_FALSE(l.vm.showsBrumoPathField());
    // Emptied so that the draft found after beginEditingBrumoPath() can only have come from the
    // configured path.
    l.vm.edit(&V::brumoPathDraft, QString());
    l.server.clearRequests();

    l.vm.beginEditingBrumoPath();
    EXPECT_TRUE(l.vm.showsBrumoPathField());
    EXPECT_EQ(l.vm.values().brumoPathDraft, launcher) << "Change starts from the configured path";
    int asked = 0;
    // Stands in for the file dialog. It answers within the call, so the draft can be checked right
    // after chooseBrumoLauncher().
    l.vm.chooseLauncherFile = [&](std::function<void(const QString&)> chosen) {
        ++asked;
        chosen(QStringLiteral("/chosen/brumo-m1"));
    };
    l.vm.chooseBrumoLauncher();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(l.vm.values().brumoPathDraft, "/chosen/brumo-m1");
    EXPECT_TRUE(l.vm.values().editingBrumoPath);
    l.vm.cancelEditingBrumoPath();
    EXPECT_EQ(l.vm.values().brumoPathDraft, "/chosen/brumo-m1") << "Cancel keeps the draft";
    EXPECT_FALSE(l.vm.showsBrumoPathField());
    EXPECT_TRUE(l.posts().isEmpty()) << "choosing a file saves nothing";
}

// The options are the converter first, then a stored model that is no longer available, then the
// OCR models.
TEST(IntegrationsScreenVM, ThePdfEngineOffersTheConverterTheStoredChoiceAndOcrModels)
{
    const QString plain = QStringLiteral("Scanned or image-only PDFs will fail when MarkItDown is selected, and PDFs "
                                         "with tables may not be processed correctly.");
    const QString missing = QStringLiteral("The selected OCR model is unavailable. PDFs use MarkItDown until the model "
                                           "is available again or you select another engine.");
    // The engine "alpha" is available but not an OCR model: it is neither listed nor warned about.
    // "gone-ocr" is unavailable, so it is kept in the list to show the stored choice. Its warning
    // has two parts, since the converter takes over and its own limits then apply too.
    const struct {
        QString engine;
        QStringList options;
        std::optional<QString> warning;
    } cases[] = {
        {"markitdown", {"markitdown", "beta-ocr"}, plain},
        {"beta-ocr", {"markitdown", "beta-ocr"}, std::nullopt},
        {"alpha", {"markitdown", "beta-ocr"}, std::nullopt},
        {"gone-ocr", {"markitdown", "gone-ocr", "beta-ocr"}, missing + "\n" + plain},
    };
    Loaded l;
    for (const auto& c : cases) {
        // Only the local value changes, so one loaded view model serves all the cases.
        l.vm.edit(&V::markitdownPdfProcessingEngine, c.engine);
        QStringList values;
        for (const PopupOption& option : l.vm.markitdownPdfOptions())
            values << option.value.toString();
        EXPECT_EQ(values, c.options) << c.engine.toStdString();
        EXPECT_EQ(l.vm.markitdownPdfOptions().first().label, "MarkItDown");
        EXPECT_EQ(l.vm.markitdownPdfWarning(), c.warning) << c.engine.toStdString();
    }
}

// The switch shows the stored choice combined with the converter's state. Turning the converter
// off makes it read false but leaves the stored true in place, to return when the converter is on
// again.
TEST(IntegrationsScreenVM, ShowAsModelReadsOffAndStoresNothingWhileTheConverterIsOff)
{
    Loaded l(QJsonObject {{"integrations", QJsonObject {{"markitdown_expose_model", true}}}});
    EXPECT_TRUE(l.vm.markitdownModelVisible());
    l.vm.choose(Field::markitdownEnabled, &V::markitdownEnabled, false, l.client);
    ASSERT_TRUE(waitUntil([&] { return l.vm.savingMarkitdownFields().isEmpty() && l.posts().size() == 1; }));
    EXPECT_FALSE(l.vm.markitdownModelVisible());
    // Both directions are tried while the converter is off. Setting false is the telling one, as
    // it would overwrite the stored true if it were not ignored.
    l.vm.chooseMarkitdownModelVisible(true, l.client);
    l.vm.chooseMarkitdownModelVisible(false, l.client);
    // Gives a request that was wrongly started the chance to go out before the posts are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(l.vm.values().markitdownExposeModel) << "the stored choice waits for the converter";
    EXPECT_EQ(l.posts().size(), 1);
    l.vm.choose(Field::markitdownEnabled, &V::markitdownEnabled, true, l.client);
    ASSERT_TRUE(waitUntil([&] { return l.vm.savingMarkitdownFields().isEmpty() && l.posts().size() == 2; }));
    EXPECT_TRUE(l.vm.markitdownModelVisible());
    // The second post carries the converter switch alone: the model is visible again because of
    // the stored choice, without that being sent anew.
    EXPECT_EQ(l.posts().last(), (QJsonObject {{"markitdown_enabled", true}}));
    EXPECT_TRUE(l.vm.availableModels().contains("markitdown"));
}
