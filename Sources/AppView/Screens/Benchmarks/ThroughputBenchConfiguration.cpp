/*
 * Builds the throughput benchmark form and keeps it in step with the form value held by the view
 * model. A change in a control goes through edit(), which copies that value, alters one field and
 * hands the whole back with setForm(). refresh() works the other way and writes the view model's
 * state into the controls. Starting and cancelling are left to the two callbacks given to the
 * constructor. The constructor has to create the controls before its closing refresh(), which uses
 * nearly the whole set and makes the model picker.
 */
#include "AppView/Screens/Benchmarks/ThroughputBenchConfiguration.h"

#include "AppView/Screens/Benchmarks/BenchChipGroup.h"
#include "AppView/Screens/Benchmarks/GPUPowerBenchNotice.h"
#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Prompt sizes in tokens, shown as chips in this order. The values themselves go into the form's
// promptLengths; promptLength() makes just the label.
const QList<qint64> kPromptLengths{1024, 4096, 8192, 16384, 32768, 65536, 131072, 200000};
// Starts at 2, as these are concurrent requests; single requests are covered by the context length
// trials.
const QList<qint64> kBatchSizes{2, 4, 8};

// Gathers the options of a text field in one call. Fields not named here keep the defaults of
// TextInput::Options.
TextInput::Options entry(const QString& placeholder, int width, bool mono = false, bool secure = false)
{
    TextInput::Options options;
    options.placeholder = placeholder;
    options.width = width;
    options.mono = mono;
    options.isSecure = secure;
    return options;
}

// Flips membership: remove() returns true if the value was there, and otherwise the value is
// added. With {2, 4}, toggling 4 leaves {2}, and toggling it again gives {2, 4}.
template<typename T>
void toggled(QSet<T>& set, T value)
{
    if (!set.remove(value))
        set.insert(value);
}

}

// The parameters vm, onRun and onCancel hide the members here, and the two callbacks have been
// moved from. The lambdas therefore use this->onRun and this->onCancel, which hold the functions.
ThroughputBenchConfiguration::ThroughputBenchConfiguration(ThroughputBenchScreenVM& vm, std::function<void()> onRun,
                                                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), vm(vm), onRun(std::move(onRun)), onCancel(std::move(onCancel))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header = new SectionHeader(localized("bench.throughput.section.configuration", "Configuration",
                                         "Section header for the Throughput Bench configuration block"),
                               localized("bench.throughput.subtitle.loading_models", "Loading models…",
                                         "Throughput Bench models loading"));
    column->addWidget(header);

    // The picker is made later by rebuildModels(), so the row gets an empty holder whose layout is
    // kept as the place to put it.
    auto* modelHolder = new QWidget;
    modelSlot = new QVBoxLayout(modelHolder);
    modelSlot->setContentsMargins(0, 0, 0, 0);
    auto* modelRow = new Row(localized("bench.throughput.row.model.label", "Model", "Throughput Bench model row"),
                             localized("bench.throughput.row.model.sub", "Loaded or unloaded — server will load on demand",
                                       "Sublabel of the Throughput Bench model row"),
                             std::nullopt, false, modelHolder);

    QList<PopupOption> profiles;
    // The enum travels as an int inside the QVariant. Options, selection and callback must all use
    // that same form, or the selected entry would not be found.
    for (const BenchmarkContextProfile p : allBenchmarkContextProfiles)
        profiles.append({QVariant::fromValue(int(p)), contextProfileLabel(p)});
    profile = new Popup(QVariant::fromValue(int(vm.form().contextProfile)), QString(), profiles,
                        [this](const QVariant& v) { edit([&](auto& f) { f.contextProfile = BenchmarkContextProfile(v.toInt()); }); },
                        220);
    auto* profileRow = new Row(localized("bench.throughput.row.context.label", "Benchmark Context", "Throughput Bench context row"),
                               localized("bench.throughput.row.context.sub",
                                         "It only affects results when acceleration features such as MTP or DFlash are enabled.",
                                         "Sublabel of the Throughput Bench context row"),
                               std::nullopt, false, profile);

    warmup = new Segmented(QVariant::fromValue(int(vm.form().warmupMode)), QString(),
                           {{QVariant::fromValue(int(BenchmarkWarmupMode::quick)),
                             localized("bench.throughput.warmup.quick", "Quick · 32", "Short warm-up option")},
                            {QVariant::fromValue(int(BenchmarkWarmupMode::ane2048)),
                             localized("bench.throughput.warmup.ane2048", "Full · 2,048", "Full warm-up option")}},
                           [this](const QVariant& v) { edit([&](auto& f) { f.warmupMode = BenchmarkWarmupMode(v.toInt()); }); });
    auto* warmupRow = new Row(localized("bench.throughput.row.warmup.label", "Warm-up", "Throughput Bench warm-up row"),
                              localized("bench.throughput.row.warmup.sub",
                                        "The full block compiles and exercises the 2,048-token ANE prefill path before timing starts.",
                                        "Sublabel of the Throughput Bench warm-up row"),
                              std::nullopt, false, warmup);

    // Starts off whatever the form says; refresh() at the end of the constructor sets the real
    // state.
    align = new RowSwitch(false, [this](bool on) { edit([&](auto& f) { f.alignPromptToAne = on; }); });
    auto* alignRow = new Row(localized("bench.throughput.row.ane_alignment.label", "ANE-aligned prompts", "Throughput Bench alignment row"),
                             localized("bench.throughput.row.ane_alignment.sub",
                                       "Add one prompt token so PP4097 produces exactly 4,096 prefill rows. Aligned results remain local.",
                                       "Sublabel of the Throughput Bench alignment row"),
                             std::nullopt, false, align);

    // A press reports one length, toggled() flips it in a copy of the form, and the new set
    // returns to the chips through setSelection() in refresh().
    promptChips = new BenchChipGroup(kPromptLengths, ThroughputBenchText::promptLength,
                                     [this](qint64 n) { edit([&](auto& f) { toggled(f.promptLengths, n); }); });
    auto* promptRow = new Row(localized("bench.throughput.row.context_lengths.title", "Context lengths", "Throughput Bench prompt lengths row"),
                              localized("bench.throughput.row.context_lengths.sub",
                                        "Prompt tokens to feed for each single-request trial",
                                        "Sublabel of the Throughput Bench prompt lengths row"),
                              std::nullopt, false, promptChips);

    // The length is kept as the text typed, so an empty or half-typed number is stored as it
    // stands and not corrected in the field.
    generation = new TextInput(vm.form().genLength, entry(QStringLiteral("128"), 130, true),
                               [this](const QString& text) { edit([&](auto& f) { f.genLength = text; }); });
    auto* generationRow = new Row(localized("bench.throughput.row.gen_length.label", "Generation length", "Throughput Bench generation row"),
                                  localized("bench.throughput.row.gen_length.sub", "Output tokens per single-request trial",
                                            "Sublabel of the Throughput Bench generation row"),
                                  std::nullopt, false, generation);

    batchChips = new BenchChipGroup(kBatchSizes, [](qint64 n) { return QString::number(n); },
                                    [this](qint64 n) { edit([&](auto& f) { toggled(f.batchSizes, n); }); });
    auto* batchRow = new Row(localized("bench.throughput.row.batch_sizes.title", "Batch sizes", "Throughput Bench batch sizes row"),
                             localized("bench.throughput.row.batch_sizes.sub",
                                       "Concurrent requests per batch in the continuous-batching phase",
                                       "Sublabel of the Throughput Bench batch sizes row"),
                             std::nullopt, false, batchChips);

    // Advanced options: the engine and an outside endpoint.
    auto* advanced = new QWidget;
    auto* advancedColumn = new QVBoxLayout(advanced);
    advancedColumn->setContentsMargins(0, 0, 0, 0);
    advancedColumn->setSpacing(0);
    const QString advancedTitle = localized("bench.throughput.advanced.title", "Advanced options",
                                            "Disclosure of the Throughput Bench advanced options");
    // Starts closed, which has to match the hide() of the body further down.
    auto* disclosure = new BenchDisclosure(advancedTitle, advancedTitle, false, [this](bool open) { showAdvanced(open); });
    advancedColumn->addWidget(disclosure);
    advancedBody = new QWidget;
    auto* body = new QVBoxLayout(advancedBody);
    body->setContentsMargins(0, 6, 0, 0);
    body->setSpacing(0);
    forceLm = new RowSwitch(false, [this](bool on) { edit([&](auto& f) { f.forceLmEngine = on; }); });
    body->addWidget(new Row(localized("bench.throughput.advanced.force_lm", "Force mlx-lm engine", "Throughput Bench engine switch"),
                            localized("bench.throughput.advanced.force_lm_hint",
                                      "Use mlx-lm for this benchmark. VLM MTP drafters are ignored, so results measure the LM-only baseline.",
                                      "Hint of the Throughput Bench engine switch"),
                            std::nullopt, false, forceLm));
    // Besides changing the form, this switch decides in refresh() whether the endpoint rows show,
    // and whether the model picker and the engine switch can be used.
    external = new RowSwitch(false, [this](bool on) { edit([&](auto& f) { f.externalEnabled = on; }); });
    body->addWidget(new Row(localized("bench.throughput.advanced.external", "Use external OpenAI-compatible endpoint",
                                      "Throughput Bench outside endpoint switch"),
                            localized("bench.throughput.advanced.external_hint",
                                      "Benchmark a remote model. The endpoint must support streamed token usage. Results stay local.",
                                      "Hint of the Throughput Bench outside endpoint switch"),
                            std::nullopt, false, external));
    // The three fields share one widget so that refresh() can show or hide them together.
    endpointRows = new QWidget;
    auto* endpoint = new QVBoxLayout(endpointRows);
    endpoint->setContentsMargins(0, 0, 0, 0);
    endpoint->setSpacing(0);
    baseUrl = new TextInput(QString(), entry(QStringLiteral("https://api.openai.com/v1"), 320),
                            [this](const QString& t) { edit([&](auto& f) { f.externalBaseUrl = t; }); });
    // The last argument sets isSecure, which among these fields is used for the key alone.
    apiKey = new TextInput(QString(), entry(QString(), 320, false, true),
                           [this](const QString& t) { edit([&](auto& f) { f.externalApiKey = t; }); });
    externalModel = new TextInput(QString(), entry(QStringLiteral("gpt-4o-mini"), 320),
                                  [this](const QString& t) { edit([&](auto& f) { f.externalModel = t; }); });
    endpoint->addWidget(new Row(localized("bench.throughput.advanced.base_url", "Base URL", "Outside endpoint address"),
                                std::nullopt, std::nullopt, false, baseUrl));
    endpoint->addWidget(new Row(localized("bench.throughput.advanced.api_key", "API key", "Outside endpoint key"),
                                std::nullopt, std::nullopt, false, apiKey));
    endpoint->addWidget(new Row(localized("bench.throughput.advanced.model", "Model ID", "Outside endpoint model"),
                                std::nullopt, std::nullopt, true, externalModel));
    body->addWidget(endpointRows);
    advancedColumn->addWidget(advancedBody);
    advancedBody->hide();

    auto* actions = new QWidget;
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(6);
    auto* buttonLine = new QHBoxLayout;
    buttonLine->addStretch(1);
    // Cancel also applies to a run still waiting in the queue. queuedAhead() is an optional, so it
    // is its presence that counts here, not the value inside.
    action = new VORNButton(QString(), {}, [this] {
        if (this->vm.running() || this->vm.queuedAhead())
            this->onCancel();
        else
            this->onRun();
    });
    buttonLine->addWidget(action);
    actionColumn->addLayout(buttonLine);
    flagsNote = new ThemeText(QString(), themeFont(11), themeColor(&VORNTheme::textTertiary));
    actionColumn->addWidget(flagsNote);

    // Controls that refresh() disables during a run and enables again afterwards. Disabling
    // advancedBody covers the switches and fields inside it, because Qt disables children with
    // their parent. The pointers are kept, so a widget that gets replaced must not be in this
    // list.
    lockedWhileRunning = {profile, warmup, align, promptChips, batchChips, disclosure, advancedBody};
    // Starts without a model; refresh() looks up the chosen one.
    powerNotice = new GPUPowerBenchNotice(std::nullopt);
    column->addWidget(new ListGroup({modelRow, powerNotice, profileRow, warmupRow, alignRow, promptRow, generationRow, batchRow,
                                     new FreeRow(false, 10, advanced), new FreeRow(true, 8, actions)}));
    // Needs the controls above to exist, and creates the model picker on this first call.
    refresh();
}

// The one path by which the controls change the form. The change works on a copy, so the view
// model gets the finished form in a single setForm() and can compare it with the old one. The
// callback runs before edit() returns, which is why the callers may capture their arguments by
// reference.
void ThroughputBenchConfiguration::edit(const std::function<void(ThroughputBenchForm&)>& change)
{
    ThroughputBenchForm form = vm.form();
    change(form);
    vm.setForm(form);
}

// Changes what is visible and leaves the form alone, so options set in a closed section still
// count.
void ThroughputBenchConfiguration::showAdvanced(bool open)
{
    advancedBody->setVisible(open);
}

// Builds the picker from the placeholder, whose id is empty, and one entry per model. The selected
// id is passed in, so replacing the picker does not lose the choice.
void ThroughputBenchConfiguration::rebuildModels()
{
    QList<PopupOption> options{{QString(), localized("bench.throughput.model.placeholder", "Select a model…",
                                                     "Placeholder of the Throughput Bench model picker")}};
    for (const ModelDTO& model : vm.models())
        options.append({model.id, model.id});
    // Does nothing on the first call, when there is no picker yet; later it removes the old one
    // from the slot.
    delete models;
    models = new Popup(vm.form().selectedModelId, QString(), options,
                       [this](const QVariant& v) { edit([&](auto& f) { f.selectedModelId = v.toString(); }); }, 320);
    modelSlot->addWidget(models);
}

void ThroughputBenchConfiguration::refresh()
{
    const ThroughputBenchForm& form = vm.form();
    const bool running = vm.running();
    // A queued run is busy but not running: the button offers Cancel while the controls in
    // lockedWhileRunning stay usable.
    const bool busy = running || vm.queuedAhead().has_value();
    header->subtitleText()->setText(
        vm.models().isEmpty()
            ? localized("bench.throughput.subtitle.loading_models", "Loading models…", "Throughput Bench models loading")
            : localized("bench.throughput.subtitle.model_count", "Models available: %1", "Throughput Bench model count")
                  .arg(vm.models().size()));
    // The placeholder takes one entry, so 3 models go with a picker of 4. An equal count keeps the
    // picker, which also spares it from being deleted when a choice made in it leads back here.
    if (!models || models->count() != vm.models().size() + 1)
        rebuildModels();
    models->setSelection(form.selectedModelId);
    // With the outside endpoint on, the local model plays no part, so an empty id is passed in
    // place of the selected one.
    powerNotice->setModel(vm.models(), form.externalEnabled ? QString() : form.selectedModelId);
    // Handled apart from lockedWhileRunning, since rebuildModels() replaces this widget and the
    // outside endpoint disables it too.
    models->setEnabled(!running && !form.externalEnabled);
    profile->setSelection(QVariant::fromValue(int(form.contextProfile)));
    warmup->setSelection(QVariant::fromValue(int(form.warmupMode)));
    align->setOn(form.alignPromptToAne);
    promptChips->setSelection(form.promptLengths);
    // Typing changes the form and can bring the same text back here. Writing it again could
    // disturb the cursor, so the field is set when the texts differ.
    if (generation->text() != form.genLength)
        generation->setText(form.genLength);
    batchChips->setSelection(form.batchSizes);
    forceLm->setOn(form.forceLmEngine);
    // This can be set before the loop below: during a run the disabled advancedBody still keeps
    // the switch locked, and Qt applies the switch's own state once the body is enabled again.
    forceLm->setEnabled(!form.externalEnabled);
    external->setOn(form.externalEnabled);
    endpointRows->setVisible(form.externalEnabled);
    for (QWidget* control : lockedWhileRunning)
        control->setEnabled(!running);

    // Follows busy instead of running, in line with the button's callback, so that the label and
    // the action agree for a queued run.
    if (busy) {
        action->setText(localized("common.cancel", "Cancel", "Generic Cancel button label"));
        action->setSymbol(QStringLiteral("stop.fill"));
        action->setButtonStyle({VORNButtonStyle::Kind::destructive, VORNButtonStyle::Size::regular});
        action->setEnabled(true);
    } else {
        action->setText(localized("bench.throughput.button.run", "Run Benchmark", "Throughput Bench run button"));
        action->setSymbol(QStringLiteral("play.fill"));
        action->setButtonStyle({VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular});
        // The view model returns a request when the form can make one; its presence alone enables
        // the button, and the request itself is not used here.
        action->setEnabled(vm.startRequest().has_value());
    }
    const QStringList flags = vm.pendingFeatureFlags();
    // The flags are joined with commas, so two flags X and Y end the note with "X, Y".
    flagsNote->setText(localized("bench.throughput.config.pending_flags", "This run will be tagged on the leaderboard: %1",
                                 "Note of the acceleration features a run is tagged with")
                           .arg(flags.join(QStringLiteral(", "))));
    // Hidden when there is nothing to tag, and during a run, because the note speaks of the run
    // about to be started.
    flagsNote->setVisible(!flags.isEmpty() && !running);
}
