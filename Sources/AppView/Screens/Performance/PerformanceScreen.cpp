/*
 * Builds the scheduler, memory and cache forms on top of one working copy of the settings held by
 * the view model. Controls write into that copy through vm->edit, and each one leaves a closure in
 * refreshers that reads its value back. When the view model reports a change, showState runs those
 * closures, then updates the rows that depend on several values, the memory preview and the
 * footer. The section builders must therefore run before the first showState, since they create
 * the rows and the preview column it uses without null checks.
 */
#include "AppView/Screens/Performance/PerformanceScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/Screens/Common/SettingsResetFooter.h"
#include "AppView/Screens/Common/SettingsSection.h"
#include "AppView/ViewModels/Performance/PerformanceScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/CodeChip.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/HairlineCard.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

PerformanceScreen::PerformanceScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new PerformanceScreenVM(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The three builders also fill refreshers and set tierRow, ceilingRow, previewRow,
    // previewColumn and ssdDirRow, so they have to precede the showState call below.
    column->addWidget(makeSchedulerSection());
    column->addSpacing(8);
    column->addWidget(makeMemorySection());
    column->addSpacing(8);
    column->addWidget(makeCacheSection());
    column->addStretch(1);
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);
    // Connected after the sections are built, so a change cannot reach showState while its row
    // pointers are still null. The explicit call then sets the enabled states, row visibility and
    // footer, which the builders leave open.
    connect(vm, &PerformanceScreenVM::changed, this, &PerformanceScreen::showState);
    showState();
}

void PerformanceScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loads when the application shows the screen, for instance on switching to it. A show event
    // sent by the window system is passed over, so restoring a minimized window does not start a
    // load.
    if (!event->spontaneous())
        vm->load(services.client());
}

// Binds an input to one QString of PerformanceWorking through a pointer to member, so one function
// serves numbers, sizes and paths alike. Values stay as typed text here; nothing in this function
// parses or checks them. For example, &PerformanceWorking::idleTimeoutText with the suffix "s"
// gives the idle timeout input.
QWidget* PerformanceScreen::field(QString PerformanceWorking::*member, const QString& placeholder, int width,
                                  const std::optional<QString>& suffix)
{
    TextInput::Options options;
    options.placeholder = placeholder;
    options.mono = true;
    options.width = width;
    options.suffix = suffix;
    options.field = PerformanceScreenVM::fieldKey(member);
    auto* input = new TextInput(vm->working().*member, options, [this, member](const QString& text) {
        // The inner lambda holds text by reference, so it is valid only while this callback is
        // running and must not be stored. The outer one copies member, because it lives on after
        // field() has returned.
        vm->edit([&](PerformanceWorking& w) { w.*member = text; });
    });
    // The comparison leaves an input alone when it already shows the working text, which is the
    // case for the one being typed in. A text changed elsewhere, for example by a load or a reset,
    // differs and is written.
    refreshers << [this, input, member] {
        if (input->text() != vm->working().*member)
            input->setText(vm->working().*member);
    };
    return input;
}

// The switch counterpart of field(), for bool members. Its refresh sets the state without
// comparing first, since a switch has no cursor or selection to lose.
QWidget* PerformanceScreen::toggle(bool PerformanceWorking::*member)
{
    auto* control = new RowSwitch(vm->working().*member, [this, member](bool on) {
        vm->edit([&](PerformanceWorking& w) { w.*member = on; });
    });
    refreshers << [this, control, member] { control->setOn(vm->working().*member); };
    return control;
}

// The popup and the segmented control are made by hand here because field() and toggle() cover
// only text and bool members. Each therefore has to add its own refresher, or it would keep its
// old selection after a load or reset.
QWidget* PerformanceScreen::makeSchedulerSection()
{
    // The first string of an option is the value kept in the working copy; the localized one is
    // its label. Translating a label thus leaves the setting unchanged, while altering an
    // identifier here would break the match with the stored value.
    const QList<PopupOption> priorities{
        {QStringLiteral("prefill"), localized("concurrent_priority.option.prefill", "Prefill First")},
        {QStringLiteral("balanced"), localized("concurrent_priority.option.balanced", "Balanced")},
        {QStringLiteral("decode"), localized("concurrent_priority.option.decode", "Decode First")},
    };
    auto* priority = new Popup(vm->working().concurrentPriority, QString(), priorities, [this](const QVariant& value) {
        vm->edit([&](PerformanceWorking& w) { w.concurrentPriority = value.toString(); });
    }, 220);
    refreshers << [this, priority] { priority->setSelection(vm->working().concurrentPriority); };
    const QList<PopupOption> handling{
        {QStringLiteral("context"), localized("prefill_priority.option.max_context", "Max Context")},
        {QStringLiteral("speed"), localized("prefill_priority.option.speed", "Full Speed")},
    };
    // The symbol names at the end follow the order of handling: the arrows belong to "context" and
    // the speedometer to "speed". Reordering the options means reordering this list too.
    auto* longPrompts = new Segmented(vm->working().prefillPriority, QString(), handling, [this](const QVariant& value) {
        vm->edit([&](PerformanceWorking& w) { w.prefillPriority = value.toString(); });
    }, QStringList{QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("speedometer")});
    refreshers << [this, longPrompts] { longPrompts->setSelection(vm->working().prefillPriority); };

    // The bool before the control is true for the last row of a group only. A row appended below
    // has to take it over from the present last one.
    return SettingsSection::make(
        new SectionHeader(localized("performance.section.scheduler", "Scheduler"),
                          localized("performance.section.scheduler.sub",
                                    "How many requests run at once and how the engine batches them.")),
        new ListGroup({
            new Row(localized("performance.scheduler.max_concurrent", "Max Concurrent Requests"),
                    localized("performance.scheduler.max_concurrent.sub", "Cap on simultaneous /v1 requests."),
                    std::nullopt, false, field(&PerformanceWorking::maxConcurrentText, QString(), 90)),
            new Row(localized("performance.scheduler.embedding_batch_size", "Embedding Batch Size"),
                    localized("performance.scheduler.embedding_batch_size.sub",
                              "Max input texts per embedding forward pass."),
                    std::nullopt, false, field(&PerformanceWorking::embeddingBatchSizeText, QString(), 90)),
            new Row(localized("performance.scheduler.chunked_prefill", "Chunked Prefill"),
                    localized("performance.scheduler.chunked_prefill.sub",
                              "Split long prompts across scheduler ticks so other requests can interleave."),
                    std::nullopt, false, toggle(&PerformanceWorking::chunkedPrefill)),
            new Row(localized("performance.scheduler.concurrent_priority", "Concurrent Request Priority"),
                    localized("performance.scheduler.concurrent_priority.sub",
                              "What runs first when a new prompt arrives while other responses are generating. "
                              "Prefill First can pause them during a long prompt."),
                    std::nullopt, false, priority),
            new Row(localized("performance.scheduler.prefill_priority", "Long Prompt Handling"),
                    localized("performance.scheduler.prefill_priority.sub",
                              "Under memory pressure, Max Context accepts longer prompts at a slower prefill speed. "
                              "Full Speed keeps prefill at full speed and rejects prompts that would not fit."),
                    std::nullopt, true, longPrompts),
        }));
}

// Keeps pointers to the three rows that showState alters later: the tier row for its sublabel, the
// ceiling and preview rows for their visibility. The other rows need no pointer, as their controls
// are refreshed through refreshers.
QWidget* PerformanceScreen::makeMemorySection()
{
    const QList<PopupOption> tiers{
        {QStringLiteral("safe"), localized("performance.memory.guard_tier.safe", "Safe")},
        {QStringLiteral("balanced"), localized("performance.memory.guard_tier.balanced", "Balanced")},
        {QStringLiteral("aggressive"), localized("performance.memory.guard_tier.aggressive", "Aggressive")},
        {QStringLiteral("custom"), localized("performance.memory.guard_tier.custom", "Custom")},
    };
    auto* tier = new Popup(vm->working().memoryGuardTier, QString(), tiers, [this](const QVariant& value) {
        vm->edit([&](PerformanceWorking& w) { w.memoryGuardTier = value.toString(); });
    }, 220);
    // Besides the selection, this refresh ties the popup to the guard switch: with
    // prefillMemoryGuard off, the tier stays visible but cannot be changed. The chosen tier
    // remains in the working copy, so it is still selected when the guard is turned on again.
    refreshers << [this, tier] {
        tier->setSelection(vm->working().memoryGuardTier);
        tier->setEnabled(vm->working().prefillMemoryGuard);
    };
    // The description is only the starting text. showState asks for it again on each change, so
    // that it follows the working copy.
    tierRow = new Row(localized("performance.memory.guard_tier", "Memory Guard Tier"), vm->memoryGuardTierDescription(),
                      std::nullopt, false, tier);
    // Built whatever the tier is, and then shown or hidden by showState. Its input is refreshed
    // while hidden too, so it holds the current ceiling when the row appears.
    ceilingRow = new Row(localized("performance.memory.custom_ceiling", "Custom Ceiling"),
                         localized("performance.memory.custom_ceiling.sub",
                                   "Fixed process memory ceiling in GB. Used only with the Custom tier."),
                         std::nullopt, false,
                         field(&PerformanceWorking::memoryGuardCustomCeilingText,
                               localized("performance.memory.custom_ceiling.placeholder", "GB"), 130,
                               QStringLiteral("GB")));
    previewRow = makePreview();
    return SettingsSection::make(
        new SectionHeader(localized("performance.section.memory", "Memory & Lifecycle"),
                          localized("performance.section.memory.sub", "Memory admission control and auto-unload behavior.")),
        new ListGroup({
            new Row(localized("performance.memory.prefill_guard", "Prefill Memory Guard"),
                    localized("performance.memory.prefill_guard.sub",
                              "Preflight prefill memory before kicking the engine and defer generation scheduling "
                              "near the ceiling."),
                    std::nullopt, false, toggle(&PerformanceWorking::prefillMemoryGuard)),
            tierRow,
            ceilingRow,
            previewRow,
            new Row(localized("performance.memory.idle_timeout", "Idle Timeout"),
                    localized("performance.memory.idle_timeout.sub",
                              "Server-wide auto-unload after N seconds idle. Empty or 0 = disabled. Minimum 60."),
                    std::nullopt, false,
                    field(&PerformanceWorking::idleTimeoutText,
                          localized("performance.memory.idle_timeout.placeholder", "off"), 130, QStringLiteral("s"))),
            new Row(localized("performance.memory.model_fallback", "Model Fallback"),
                    localized("performance.memory.model_fallback.sub",
                              "When the requested model isn't loaded, route to any loaded model instead of 404."),
                    std::nullopt, true, toggle(&PerformanceWorking::modelFallback)),
        }));
}

// Returns a row with an empty column. The content depends on the view model, so showState fills
// previewColumn and hides the whole row when there is nothing to say.
QWidget* PerformanceScreen::makePreview()
{
    auto* content = new QWidget;
    previewColumn = new QVBoxLayout(content);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(8);
    return new FreeRow(false, 10, content);
}

// The dependent controls are created ahead of their rows so that one closure can hold pointers to
// them and set their enabled states together. The master switch is made inside the list and left
// out of that closure; otherwise turning the cache off would also lock the way to turn it on.
QWidget* PerformanceScreen::makeCacheSection()
{
    auto* hotOnly = toggle(&PerformanceWorking::hotCacheOnly);
    auto* hotSize = field(&PerformanceWorking::hotCacheMaxSize, QStringLiteral("0"), 130);
    auto* ssdDir = field(&PerformanceWorking::ssdCacheDir, QStringLiteral("<base_path>/cache"), 320);
    auto* ssdSize = field(&PerformanceWorking::ssdCacheMaxSize, localized("performance.memory.placeholder_auto", "auto"), 130);
    auto* blocks = field(&PerformanceWorking::initialCacheBlocksText,
                         localized("performance.memory.placeholder_auto", "auto"), 130);
    // Two conditions cover the five controls. With the cache enabled and hotCacheOnly on, on is
    // true and ssd is false: hot size and initial blocks can be edited, the SSD directory and size
    // cannot. With the cache disabled both are false and all five are locked, the hot-only switch
    // included. Only the enabled state changes, so the values are kept.
    refreshers << [this, hotOnly, hotSize, ssdDir, ssdSize, blocks] {
        const bool on = vm->working().cacheEnabled;
        const bool ssd = on && !vm->working().hotCacheOnly;
        hotOnly->setEnabled(on);
        hotSize->setEnabled(on);
        blocks->setEnabled(on);
        ssdDir->setEnabled(ssd);
        ssdSize->setEnabled(ssd);
    };
    // Held in a member because showState sets and withdraws the warning on this row.
    ssdDirRow = new Row(localized("performance.cache.ssd_dir", "SSD Cache Directory"),
                        localized("performance.cache.ssd_dir.sub", "Where cold-spillover blocks live. Empty = base_path/cache."),
                        std::nullopt, false, ssdDir);
    return SettingsSection::make(
        new SectionHeader(localized("performance.section.cache", "Cache"),
                          localized("performance.section.cache.sub",
                                    "KV cache spillover. The master switch gates everything below.")),
        new ListGroup({
            new Row(localized("performance.cache.enabled", "Cache Enabled"),
                    localized("performance.cache.enabled.sub", "Master switch for the engine's KV cache subsystem."),
                    std::nullopt, false, toggle(&PerformanceWorking::cacheEnabled)),
            new Row(localized("performance.cache.hot_only", "Hot Cache Only"),
                    localized("performance.cache.hot_only.sub",
                              "Skip SSD spillover. Useful on fast machines with abundant RAM."),
                    std::nullopt, false, hotOnly),
            new Row(localized("performance.cache.hot_size", "Hot Cache Size"),
                    localized("performance.cache.hot_size.sub",
                              "RAM ceiling for hot cache. \"0\" disables, sizes like \"8GB\" are accepted."),
                    std::nullopt, false, hotSize),
            ssdDirRow,
            new Row(localized("performance.cache.ssd_size", "SSD Cache Size"),
                    localized("performance.cache.ssd_size.sub",
                              "Cold-spillover ceiling. \"auto\" = 50% of the sum of free space and existing SSD cache."),
                    std::nullopt, false, ssdSize),
            new Row(localized("performance.cache.initial_blocks", "Initial Cache Blocks"),
                    localized("performance.cache.initial_blocks.sub",
                              "Pre-allocated cache blocks at server start. Requires restart to apply."),
                    std::nullopt, true, blocks),
        }));
}

// Brings the whole screen in line with the view model, and is run once by the constructor and then
// on each changed signal. It may run at any point of a load, save or reset, so it derives
// everything from the current state and relies on nothing from the previous pass except the open
// notice.
void PerformanceScreen::showState()
{
    for (const auto& refresh : refreshers)
        refresh();
    tierRow->setSublabel(vm->memoryGuardTierDescription());
    // Both conditions count. With the tier at "custom" but the guard off, the row is hidden,
    // because the tier popup itself is disabled then.
    ceilingRow->setVisible(vm->working().prefillMemoryGuard && vm->working().memoryGuardTier == QLatin1String("custom"));
    // Set on each pass, with nullopt when the cache is available, so that the warning is not left
    // standing once the condition has ended.
    ssdDirRow->setWarning(vm->ssdCacheUnavailable()
                              ? std::optional<QString>(localized("performance.cache.ssd_dir.unavailable",
                                                                 "Not available when the server started. SSD cache is "
                                                                 "off until the server restarts."))
                              : std::nullopt);

    // The preview is built anew each time. Without clearing the column first, each change would
    // add another breakdown and another warning box below the old ones.
    LayoutSlot::clear(previewColumn);
    const std::optional<QString> breakdown = vm->memoryGuardBreakdown();
    const std::optional<QString> warning = vm->wiredLimitWarningText();
    // Tests whether the optionals hold a value, not whether their text is empty. Either one is
    // enough to show the row; with neither, the row is hidden so that no blank gap remains between
    // its neighbours.
    previewRow->setVisible(breakdown || warning);
    if (breakdown)
        previewColumn->addWidget(new ThemeText(*breakdown, themeFont(11.5), themeColor(&VORNTheme::textSecondary)));
    if (warning) {
        // The tinted box of the wired-limit advice.
        auto* box = new HairlineCard(themeColor(&VORNTheme::warningBg), [](const VORNTheme& theme) {
            // The border is the warning text colour at a quarter of full opacity. It is computed
            // from the theme passed in rather than from a colour captured when the box is made.
            QColor border = theme.warningText;
            border.setAlphaF(0.25);
            return border;
        }, 6);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(8);
        // Aligned to the top so that the symbol stays beside the first line when the warning
        // wraps.
        line->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                       themeColor(&VORNTheme::warningText)),
                        0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        texts->addWidget(new ThemeText(*warning, themeFont(11), themeColor(&VORNTheme::text)));
        // The command is optional advice. When it is empty, both the chip and the instructions are
        // left out and the box holds the warning alone.
        if (const QString command = vm->wiredLimitCommand(); !command.isEmpty()) {
            texts->addWidget(new CodeChip(command), 0, Qt::AlignLeft);
            texts->addWidget(new ThemeText(PerformanceScreenVM::wiredLimitHowTo(), themeFont(11),
                                           themeColor(&VORNTheme::textSecondary)));
        }
        // The stretch gives the texts the width that the symbol leaves over.
        line->addLayout(texts, 1);
        previewColumn->addWidget(box);
    }

    // The first flag requires that no save, load or reset is running. The second requires pending
    // changes and no save or reset. With nothing edited and nothing running they are true and
    // false.
    const SettingsResetFooter::State state{
        vm->lastError(), !vm->isSaving() && !vm->isLoading() && !vm->isResetting(),
        vm->hasPendingChanges() && !vm->isSaving() && !vm->isResetting(), vm->refusedField()};
    // The footer is made again from the state above instead of being updated in place. Its
    // callbacks ask services for the client when they run, so they use the one current at the
    // click and not the one from when the footer was built.
    SettingsSection::replace(
        footerSlot, footer,
        SettingsResetFooter::make(state, localized("performance.button.apply", "Apply", "Performance screen apply button"),
                                  [this] { vm->resetDefaults(services.client()); },
                                  [this] { vm->save(services.client()); }, [this] { vm->dismissError(); }));
    // The notice stays open across further changes, and showResetNotice() may still be true during
    // them. Checking the QPointer keeps it to one box at a time, and its reset to null on
    // destruction makes room for the next.
    if (vm->showResetNotice() && !notice)
        notice = SettingsResetFooter::askAfterReset(this, [this] { vm->undoReset(); }, [this] { vm->confirmReset(); });
}
