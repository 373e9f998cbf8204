/*
 * Keeps a settings form in two copies, the working values as typed and the loaded values in
 * normalised form, and turns their difference into a partial update. load fills both copies, edit
 * changes the working one, validatedPatch checks it and builds the patch, and save sends the patch
 * and folds it into the loaded copy. Nothing counts as changed or can be saved until a load has
 * set m_hasLoaded. Both sides are compared in parsed or canonical form, so comparing and sending
 * must use the same helpers. The remaining methods derive memory guard texts and a kernel
 * parameter from the loaded system figures.
 */
#include "AppView/ViewModels/Performance/PerformanceScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"

#include <QFileInfo>

#include <cmath>

#include <unistd.h>

using SettingsNumberText::trimmedBlanks;

namespace {

constexpr double bytesPerGB = 1073741824.0;
constexpr double bytesPerMB = 1048576.0;

// Empty when the text is no whole number. Range checks are left to validatedPatch, so a caller
// must expect zero and negative results.
std::optional<qint64> integerOf(const QString& text)
{
    return SettingsNumberText::wholeNumber(trimmedBlanks(text));
}

// A missing figure is shown as zero. The unit is 1024 cubed: 1610612736 bytes come out as 1.5.
QString gigabytes(std::optional<qint64> bytes)
{
    return cLocaleFixed(double(bytes.value_or(0)) / bytesPerGB, 1);
}

// An absent value compares unequal to "speed", so absent and unknown values both become "context"
// and the form holds one of two known words.
QString canonicalPrefillPriority(const std::optional<QString>& value)
{
    return value == QLatin1String("speed") ? QStringLiteral("speed") : QStringLiteral("context");
}

QString canonicalConcurrentPriority(const std::optional<QString>& value)
{
    // Equality with a word implies that the optional holds a value, so the dereference below needs
    // no check of its own.
    if (value == QLatin1String("prefill") || value == QLatin1String("decode"))
        return *value;
    return QStringLiteral("balanced");
}

// Zero, negative and missing ceilings become an empty text, which ceilingOf reads back as 0. The
// two must stay inverse here, or a form without a ceiling would look edited right after a load.
QString ceilingText(std::optional<double> gigabytes)
{
    const double value = gigabytes.value_or(0);
    return value > 0 ? PerformanceScreenVM::trimDouble(value) : QString();
}

// Leaves the patch field empty when the value equals the loaded one, which is how an untouched
// setting stays out of the patch.
template<class T>
void setIfChanged(std::optional<T>& field, const T& value, const T& loaded)
{
    if (!(value == loaded))
        field = value;
}

// The counterpart of setIfChanged: a field that was not in the patch leaves the loaded copy as it
// was.
template<class T>
void take(T& copy, const std::optional<T>& sent)
{
    if (sent)
        copy = *sent;
}

}

PerformanceScreenVM::PerformanceScreenVM(QObject* parent)
    : GlobalSettingsFormVM(parent)
    // A kernel module's folder in memory-backed sysfs, looked at once.
    , m_hasTTMDriver(QFileInfo::exists(ttmModuleFolder()))
{
}

namespace {

// Ties a text member of the form to the key its setting has in the patch, so edits and refusals
// can name the same field.
struct TextField {
    QString PerformanceWorking::*member;
    const char* key;
};

// Rows exist for the typed texts only. Picked strings such as prefillPriority and memoryGuardTier
// have none, so changing them reports no field. A new typed text needs a row here, otherwise edit
// will not report it through fieldEdited.
constexpr TextField textFields[] = {
    {&PerformanceWorking::maxConcurrentText, "max_concurrent_requests"},
    {&PerformanceWorking::embeddingBatchSizeText, "embedding_batch_size"},
    {&PerformanceWorking::memoryGuardCustomCeilingText, "memory_guard_custom_ceiling_gb"},
    {&PerformanceWorking::idleTimeoutText, "idle_timeout_seconds"},
    {&PerformanceWorking::hotCacheMaxSize, "hot_cache_max_size"},
    {&PerformanceWorking::ssdCacheDir, "ssd_cache_dir"},
    {&PerformanceWorking::ssdCacheMaxSize, "ssd_cache_max_size"},
    {&PerformanceWorking::initialCacheBlocksText, "initial_cache_blocks"},
};

}

QString PerformanceScreenVM::fieldKey(QString PerformanceWorking::*member)
{
    return RefusedField::keyIn(textFields, member);
}

// Runs the change on a copy, so the old and new values can be compared field by field and one call
// emits `changed` at most once, however many members it touches.
void PerformanceScreenVM::edit(const std::function<void(PerformanceWorking&)>& change)
{
    PerformanceWorking next = m_working;
    change(next);
    // A change that leaves every member equal ends here, with no field reported and no signal.
    if (next == m_working)
        return;
    // This has to run before m_working is replaced, since afterwards nothing would differ. Going
    // from "8" to "16" in maxConcurrentText reports max_concurrent_requests and no other field.
    for (const TextField& field : textFields) {
        if (next.*field.member != m_working.*field.member)
            fieldEdited(QString::fromLatin1(field.key));
    }
    m_working = next;
    emit changed();
}

// Returns one of four lower-case words whatever comes in: " Custom " gives "custom", while an
// empty or unknown text gives "balanced". The comparison, the patch and the preview lookup all
// rely on this closed set.
QString PerformanceScreenVM::canonicalMemoryGuardTier(const QString& text)
{
    const QString tier = text.trimmed().toLower();
    for (const char* known : {"safe", "balanced", "aggressive", "custom"}) {
        if (tier == QLatin1String(known))
            return tier;
    }
    return QStringLiteral("balanced");
}

// An empty text and "auto" in any letter case stand for "0", so none of the three counts as a
// change from another. Other text passes through with its outer blanks removed and is not checked
// here.
QString PerformanceScreenVM::canonicalHotCacheMaxSize(const QString& text)
{
    const QString size = trimmedBlanks(text);
    if (size.isEmpty() || size.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return size;
}

// Rounds to two decimals, then drops the fraction if nothing is left of it: 15.999 becomes 16 and
// is written "16", while 12.5 stays "12.5".
QString PerformanceScreenVM::trimDouble(double value)
{
    const double rounded = std::round(value * 100) / 100;
    // The bound keeps the cast below within the range of qint64, which ends near 9.22e18;
    // converting a larger double would be undefined behaviour.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 9.2e18)
        return QString::number(qint64(rounded));
    return SettingsNumberText::shortestDecimal(rounded);
}

std::optional<qint64> PerformanceScreenVM::parsedMaxConcurrent() const
{
    return integerOf(m_working.maxConcurrentText);
}

std::optional<qint64> PerformanceScreenVM::parsedEmbeddingBatchSize() const
{
    return integerOf(m_working.embeddingBatchSizeText);
}

// Zero and an empty text both mean no timeout and give an empty result. Text that is no number
// gives the same, so validatedPatch reads the text itself to tell a switched-off timeout from a
// mistyped one.
std::optional<qint64> PerformanceScreenVM::parsedIdleTimeout() const
{
    const std::optional<qint64> seconds = integerOf(m_working.idleTimeoutText);
    if (!seconds || *seconds == 0)
        return std::nullopt;
    return seconds;
}

std::optional<qint64> PerformanceScreenVM::parsedInitialCacheBlocks() const
{
    return integerOf(m_working.initialCacheBlocksText);
}

std::optional<double> PerformanceScreenVM::parsedMemoryGuardCustomCeiling() const
{
    return ceilingOf(m_working.memoryGuardCustomCeilingText);
}

// Keeps "no ceiling" (0) apart from "unreadable" (empty). An unreadable text therefore differs
// from every loaded number and counts as a pending change, which lets validatedPatch refuse it.
std::optional<double> PerformanceScreenVM::ceilingOf(const QString& text)
{
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty())
        return 0.0;
    return SettingsNumberText::finiteNumber(trimmed);
}

bool PerformanceScreenVM::hasPendingChanges() const
{
    // Before the first successful load nothing is known to compare against.
    if (!m_hasLoaded)
        return false;
    const PerformanceWorking& w = m_working;
    const PerformanceLoaded& l = m_loaded;
    // Compares meanings and not characters: " 8 " against a loaded 8 is no change. A request count
    // that cannot be parsed is an empty optional, which is unequal to any number, so it counts as
    // pending and can reach validation.
    return parsedMaxConcurrent() != l.maxConcurrent || parsedEmbeddingBatchSize() != l.embeddingBatchSize
        || w.chunkedPrefill != l.chunkedPrefill || w.prefillPriority != l.prefillPriority
        || w.concurrentPriority != l.concurrentPriority || w.prefillMemoryGuard != l.prefillMemoryGuard
        || canonicalMemoryGuardTier(w.memoryGuardTier) != l.memoryGuardTier
        || parsedMemoryGuardCustomCeiling() != l.memoryGuardCustomCeilingGb
        || parsedIdleTimeout() != l.idleTimeoutSeconds || w.modelFallback != l.modelFallback
        || w.cacheEnabled != l.cacheEnabled || w.hotCacheOnly != l.hotCacheOnly
        || canonicalHotCacheMaxSize(w.hotCacheMaxSize) != l.hotCacheMaxSize
        || trimmedBlanks(w.ssdCacheDir) != l.ssdCacheDir || trimmedBlanks(w.ssdCacheMaxSize) != l.ssdCacheMaxSize
        || parsedInitialCacheBlocks() != l.initialCacheBlocks;
}

// Checks the fields in a fixed order and returns at the first failure, so one message and one
// field key come back at a time. The patch is built only after all checks have passed; the
// dereferences further down depend on that.
PerformanceScreenVM::Outcome PerformanceScreenVM::validatedPatch() const
{
    const PerformanceWorking& w = m_working;
    const PerformanceLoaded& l = m_loaded;
    const std::optional<qint64> m = parsedMaxConcurrent();
    if (!m || *m < 1)
        return {std::nullopt, localized("performance.error.max_concurrent_invalid",
                                        "Max Concurrent Requests must be a positive integer."),
                fieldKey(&PerformanceWorking::maxConcurrentText)};
    const std::optional<qint64> b = parsedEmbeddingBatchSize();
    if (!b || *b < 1)
        return {std::nullopt, localized("performance.error.embedding_batch_size_invalid",
                                        "Embedding Batch Size must be a positive integer."),
                fieldKey(&PerformanceWorking::embeddingBatchSizeText)};
    // Stays empty when the timeout is switched off, whether by an empty text or by 0. An accepted
    // number of seconds is 60 or more.
    std::optional<qint64> idle;
    if (!trimmedBlanks(w.idleTimeoutText).isEmpty()) {
        const std::optional<qint64> seconds = integerOf(w.idleTimeoutText);
        // Zero is let through as "off", while 1 to 59 and negative numbers are refused: 45 fails,
        // 0 and 60 pass.
        if (!seconds || (*seconds != 0 && *seconds < 60))
            return {std::nullopt, localized("performance.error.idle_timeout_invalid",
                                            "Idle Timeout must be ≥ 60 seconds (or empty/0 to disable)."),
                    fieldKey(&PerformanceWorking::idleTimeoutText)};
        if (*seconds != 0)
            idle = seconds;
    }
    std::optional<qint64> blocks;
    // An empty text is valid and leaves blocks empty; a text with content must parse to at least
    // 1.
    if (!trimmedBlanks(w.initialCacheBlocksText).isEmpty()) {
        blocks = integerOf(w.initialCacheBlocksText);
        if (!blocks || *blocks < 1)
            return {std::nullopt, localized("performance.error.initial_blocks_invalid",
                                            "Initial Cache Blocks must be a positive integer (or empty)."),
                    fieldKey(&PerformanceWorking::initialCacheBlocksText)};
    }
    const QString tier = canonicalMemoryGuardTier(w.memoryGuardTier);
    // A ceiling of 0 or less is refused only when the guard is on and the tier is "custom". With
    // "balanced" an empty ceiling text counts as 0 and passes.
    const std::optional<double> ceiling = parsedMemoryGuardCustomCeiling();
    // Text that is no finite number is never sent, whichever tier is chosen.
    if (!ceiling || (w.prefillMemoryGuard && tier == QLatin1String("custom") && *ceiling <= 0))
        return {std::nullopt, localized("performance.error.custom_ceiling_invalid",
                                        "Custom Ceiling must be greater than 0 GB."),
                fieldKey(&PerformanceWorking::memoryGuardCustomCeilingText)};

    GlobalSettingsPatch patch;
    // The dereferences of m and b here and below are valid because the checks above returned for
    // empty values.
    setIfChanged(patch.maxConcurrentRequests, *m, l.maxConcurrent);
    setIfChanged(patch.embeddingBatchSize, *b, l.embeddingBatchSize);
    setIfChanged(patch.chunkedPrefill, w.chunkedPrefill, l.chunkedPrefill);
    setIfChanged(patch.prefillPriority, w.prefillPriority, l.prefillPriority);
    setIfChanged(patch.concurrentPriority, w.concurrentPriority, l.concurrentPriority);
    setIfChanged(patch.memoryPrefillMemoryGuard, w.prefillMemoryGuard, l.prefillMemoryGuard);
    setIfChanged(patch.memoryGuardTier, tier, l.memoryGuardTier);
    setIfChanged(patch.memoryGuardCustomCeilingGb, *ceiling, l.memoryGuardCustomCeilingGb);
    // The timeout has three states in the patch. With 300 loaded, an emptied text sends an
    // explicit null, 600 sends 600, and 300 leaves the field unset. Leaving it unset for an
    // emptied text would not tell the server to switch the timeout off.
    if (!idle && l.idleTimeoutSeconds)
        patch.idleTimeoutSeconds = PatchOptionalInt::null();
    else if (idle && idle != l.idleTimeoutSeconds)
        patch.idleTimeoutSeconds = *idle;
    setIfChanged(patch.modelFallback, w.modelFallback, l.modelFallback);
    setIfChanged(patch.cacheEnabled, w.cacheEnabled, l.cacheEnabled);
    setIfChanged(patch.hotCacheOnly, w.hotCacheOnly, l.hotCacheOnly);
    setIfChanged(patch.hotCacheMaxSize, canonicalHotCacheMaxSize(w.hotCacheMaxSize), l.hotCacheMaxSize);
    setIfChanged(patch.ssdCacheDir, trimmedBlanks(w.ssdCacheDir), l.ssdCacheDir);
    setIfChanged(patch.ssdCacheMaxSize, trimmedBlanks(w.ssdCacheMaxSize), l.ssdCacheMaxSize);
    if (blocks && blocks != l.initialCacheBlocks)
        patch.initialCacheBlocks = *blocks;
    // A form without differences still yields a patch, one with no fields set. An absent patch
    // means a refusal, and save relies on that distinction.
    return {patch, QString(), QString()};
}

// Builds the new loaded copy from what was sent and not from m_working, which may have been edited
// while the request was under way. Such later edits then still differ from the loaded copy and
// remain pending.
PerformanceLoaded PerformanceScreenVM::loadedAfter(const GlobalSettingsPatch& patch) const
{
    PerformanceLoaded next = m_loaded;
    take(next.maxConcurrent, patch.maxConcurrentRequests);
    take(next.embeddingBatchSize, patch.embeddingBatchSize);
    take(next.chunkedPrefill, patch.chunkedPrefill);
    take(next.prefillPriority, patch.prefillPriority);
    take(next.concurrentPriority, patch.concurrentPriority);
    take(next.prefillMemoryGuard, patch.memoryPrefillMemoryGuard);
    take(next.memoryGuardTier, patch.memoryGuardTier);
    take(next.memoryGuardCustomCeilingGb, patch.memoryGuardCustomCeilingGb);
    // Null and unset must be told apart: null clears the loaded timeout, while an unset field
    // keeps the earlier value.
    if (patch.idleTimeoutSeconds.isNull())
        next.idleTimeoutSeconds.reset();
    else if (patch.idleTimeoutSeconds.hasValue())
        next.idleTimeoutSeconds = patch.idleTimeoutSeconds.value();
    take(next.modelFallback, patch.modelFallback);
    take(next.cacheEnabled, patch.cacheEnabled);
    take(next.hotCacheOnly, patch.hotCacheOnly);
    take(next.hotCacheMaxSize, patch.hotCacheMaxSize);
    take(next.ssdCacheDir, patch.ssdCacheDir);
    take(next.ssdCacheMaxSize, patch.ssdCacheMaxSize);
    if (patch.initialCacheBlocks)
        next.initialCacheBlocks = *patch.initialCacheBlocks;
    return next;
}

// Shared by load and resetDefaults. A section missing from the settings leaves its fields
// untouched. The SSD folder is deliberately not filled here: load sets it itself, so a reset keeps
// the folder the user has.
void PerformanceScreenVM::fillWorking(PerformanceWorking& w, const GlobalSettingsDTO& settings)
{
    if (const auto& scheduler = settings.scheduler) {
        w.maxConcurrentText = QString::number(scheduler->maxConcurrentRequests);
        // The fallback of 32 has to match the one load uses for the loaded copy; if they differed,
        // a reply without this value would show a pending change at once.
        w.embeddingBatchSizeText = QString::number(scheduler->embeddingBatchSize.value_or(32));
        w.chunkedPrefill = scheduler->chunkedPrefill.value_or(false);
        w.prefillPriority = canonicalPrefillPriority(scheduler->prefillPriority);
        w.concurrentPriority = canonicalConcurrentPriority(scheduler->concurrentPriority);
    }
    if (const auto& memory = settings.memory) {
        w.prefillMemoryGuard = memory->prefillMemoryGuard.value_or(false);
        w.memoryGuardTier = canonicalMemoryGuardTier(memory->memoryGuardTier.value_or(QStringLiteral("balanced")));
        w.memoryGuardCustomCeilingText = ceilingText(memory->memoryGuardCustomCeilingGb);
    }
    if (settings.model)
        w.modelFallback = settings.model->modelFallback.value_or(false);
    if (settings.idleTimeout) {
        const std::optional<qint64>& seconds = settings.idleTimeout->idleTimeoutSeconds;
        w.idleTimeoutText = seconds ? QString::number(*seconds) : QString();
    }
    if (const auto& cache = settings.cache) {
        w.cacheEnabled = cache->enabled;
        w.hotCacheOnly = cache->hotCacheOnly.value_or(false);
        // An absent size goes through the same normalisation as a typed one and becomes "0".
        w.hotCacheMaxSize = canonicalHotCacheMaxSize(cache->hotCacheMaxSize.value_or(QString()));
        w.ssdCacheMaxSize = cache->ssdCacheMaxSize.value_or(QString());
        w.initialCacheBlocksText = cache->initialCacheBlocks ? QString::number(*cache->initialCacheBlocks) : QString();
    }
}

// Fills the working values first, then copies them into m_loaded where they are already canonical.
// Both sides take the same sections, so a section missing from the reply changes neither of them.
QCoro::Task<> PerformanceScreenVM::load(VORNClient& client)
{
    return loadWith(client, [this](const GlobalSettingsDTO& settings) {
        fillWorking(m_working, settings);
        PerformanceLoaded& l = m_loaded;
        if (settings.scheduler) {
            l.maxConcurrent = settings.scheduler->maxConcurrentRequests;
            l.embeddingBatchSize = settings.scheduler->embeddingBatchSize.value_or(32);
            l.chunkedPrefill = m_working.chunkedPrefill;
            l.prefillPriority = m_working.prefillPriority;
            l.concurrentPriority = m_working.concurrentPriority;
        }
        if (settings.memory) {
            l.prefillMemoryGuard = m_working.prefillMemoryGuard;
            l.memoryGuardTier = m_working.memoryGuardTier;
            // Taken as the number from the reply, not parsed back from the text that fillWorking
            // wrote.
            l.memoryGuardCustomCeilingGb = settings.memory->memoryGuardCustomCeilingGb.value_or(0);
        }
        if (settings.model)
            l.modelFallback = m_working.modelFallback;
        if (settings.idleTimeout)
            l.idleTimeoutSeconds = settings.idleTimeout->idleTimeoutSeconds;
        if (const auto& cache = settings.cache) {
            m_working.ssdCacheDir = cache->ssdCacheDir.value_or(QString());
            m_ssdCacheUnavailable = cache->ssdCacheUnavailable.value_or(false);
            l.cacheEnabled = cache->enabled;
            l.hotCacheOnly = m_working.hotCacheOnly;
            l.hotCacheMaxSize = m_working.hotCacheMaxSize;
            // Stored without outer blanks because hasPendingChanges and validatedPatch strip them
            // from the working text before comparing.
            l.ssdCacheDir = trimmedBlanks(m_working.ssdCacheDir);
            l.ssdCacheMaxSize = trimmedBlanks(m_working.ssdCacheMaxSize);
            l.initialCacheBlocks = cache->initialCacheBlocks;
        }
        // Replaced on each successful load, even when the reply carries no system section, so the
        // guard texts do not go on using figures from an earlier load.
        m_systemInfo = settings.system;
        // Opens the gate that hasPendingChanges and save check. It comes last, once both copies
        // are filled.
        m_hasLoaded = true;
    });
}

// Does nothing before the first load, because the loaded copy then holds only built-in defaults
// and a patch against them could overwrite unknown settings.
QCoro::Task<> PerformanceScreenVM::save(VORNClient& client)
{
    if (!m_hasLoaded)
        co_return;
    const Outcome outcome = validatedPatch();
    // A refusal goes back to the form with its message and field key, and no request is made.
    if (!outcome.patch) {
        refuse(outcome.message, outcome.field);
        co_return;
    }
    // The callback owns a copy of the patch, because outcome belongs to this coroutine and
    // m_loaded has to be advanced by exactly what was sent.
    auto saving = saveWith(client, *outcome.patch, [this, patch = *outcome.patch] { m_loaded = loadedAfter(patch); });
    co_await saving;
}

// Fills only the working values with the defaults. m_loaded keeps its values, so whatever the
// defaults change shows up as pending and can still be saved or undone.
QCoro::Task<> PerformanceScreenVM::resetDefaults(VORNClient& client)
{
    // A function that makes the undo function: the working values are copied when snapshot is
    // called, not when it is defined here.
    const auto snapshot = [this] {
        return [this, before = m_working] {
            // The SSD folder is no reset's business: it keeps what it holds now.
            PerformanceWorking restored = before;
            // Has to read the current folder before the next line overwrites m_working.
            restored.ssdCacheDir = m_working.ssdCacheDir;
            m_working = restored;
        };
    };
    return resetWith(client, snapshot, [this](const GlobalSettingsDTO& defaults) { fillWorking(m_working, defaults); });
}

// Goes through the canonical tier, so an unknown text gets the description of "balanced", the tier
// that would be sent for it.
QString PerformanceScreenVM::memoryGuardTierDescription() const
{
    const QString tier = canonicalMemoryGuardTier(m_working.memoryGuardTier);
    if (tier == QLatin1String("safe"))
        return localized("performance.memory.guard_tier.safe.sub",
                         "Keeps about 20% of RAM (6-16 GB) free so heavier apps can run alongside Vorn.");
    if (tier == QLatin1String("aggressive"))
        return localized("performance.memory.guard_tier.aggressive.sub",
                         "Leaves only 2% of RAM (1.5-4 GB) for the system and may compress other apps' memory, so "
                         "Vorn can use nearly all RAM.");
    if (tier == QLatin1String("custom"))
        return localized("performance.memory.guard_tier.custom.sub",
                         "Use a fixed GB ceiling instead of the adaptive tier calculation.");
    return localized("performance.memory.guard_tier.balanced.sub",
                     "Keeps about 8% of RAM (3-8 GB) free for everyday apps while Vorn runs.");
}

std::optional<QString> PerformanceScreenVM::memoryGuardBreakdown() const
{
    if (!m_systemInfo)
        return std::nullopt;
    return breakdownOf(m_working.memoryGuardTier, m_working.memoryGuardCustomCeilingText, m_working.prefillMemoryGuard,
                       *m_systemInfo);
}

// Gives no text when the guard is off, when the figures hold no preview, or when the preview has
// no entry for the tier. The other tiers show the figures from the preview as they are; "custom"
// works out its ceiling here from the typed text, so it follows edits without another load.
std::optional<QString> PerformanceScreenVM::breakdownOf(const QString& tierText, const QString& ceilingText,
                                                        bool guardOn, const GlobalSettingsSystemInfo& info)
{
    if (!guardOn || !info.memoryGuardPreview)
        return std::nullopt;
    const QString tier = canonicalMemoryGuardTier(tierText);
    const auto entry = info.memoryGuardPreview->constFind(tier);
    if (entry == info.memoryGuardPreview->constEnd())
        return std::nullopt;
    const GlobalSettingsMemoryGuardTierPreview& p = entry.value();
    if (tier != QLatin1String("custom")) {
        const QString text = p.binding == QLatin1String("metal_cap")
            ? localized("performance.memory.ceiling_preview.reserve_tier_kernel",
                        "Free %1 GB + inactive %2 GB + other apps' compressible %3 GB − reserve %4 GB → effective "
                        "ceiling %5 GB (graphics memory limit)")
            : localized("performance.memory.ceiling_preview.reserve_tier",
                        "Free %1 GB + inactive %2 GB + other apps' compressible %3 GB − reserve %4 GB → ceiling %5 GB");
        // The order of the arguments must match %1 to %5 in both wordings, since either may have
        // been chosen above.
        return text.arg(gigabytes(p.freeBytes), gigabytes(p.inactiveBytes), gigabytes(p.otherAppsBytes),
                        gigabytes(p.reserveBytes), gigabytes(p.ceilingBytes));
    }
    // Unreadable, empty and non-positive ceilings give no line, as there is nothing to calculate
    // with.
    const std::optional<double> custom = ceilingOf(ceilingText);
    if (!custom || *custom <= 0)
        return std::nullopt;
    const double staticGB = double(p.staticBytes.value_or(0)) / bytesPerGB;
    const double metalGB = double(p.metalCapBytes.value_or(0)) / bytesPerGB;
    // The effective ceiling is the smallest of the typed value and the known caps; a cap of 0 or a
    // missing one does not count. With 64 typed, 60 static and 48 metal the result is 48.
    double effective = *custom;
    if (staticGB > 0)
        effective = std::min(effective, staticGB);
    if (metalGB > 0)
        effective = std::min(effective, metalGB);
    effective = std::max(effective, 0.0);
    // True when the metal cap is what lowered the value: 64 typed against a cap of 48 qualifies,
    // 40 typed does not. The small tolerance avoids exact comparison of doubles, and the last
    // condition excludes a typed value equal to the cap.
    const bool cutByKernel = metalGB > 0 && std::fabs(effective - metalGB) < 0.000001 && effective < *custom;
    const QString text = cutByKernel
        ? localized("performance.memory.ceiling_preview.custom_kernel",
                    "Custom ceiling %1 GB → effective ceiling %2 GB (graphics memory limit)")
        : localized("performance.memory.ceiling_preview.custom", "Custom ceiling %1 GB → effective ceiling %2 GB");
    return text.arg(cLocaleFixed(*custom, 1), cLocaleFixed(effective, 1));
}

std::optional<QString> PerformanceScreenVM::wiredLimitWarningText() const
{
    if (!m_systemInfo)
        return std::nullopt;
    return wiredLimitWarningOf(m_working.prefillMemoryGuard, *m_systemInfo, m_hasTTMDriver);
}

// Returns a reference to one string shared by the whole process, so a caller can replace it. The
// constructor reads it once, so a replacement affects only objects created afterwards.
QString& PerformanceScreenVM::ttmModuleFolder()
{
    static QString folder = QStringLiteral("/sys/module/ttm");
    return folder;
}

std::optional<QString> PerformanceScreenVM::wiredLimitWarningOf(bool guardOn, const GlobalSettingsSystemInfo& info,
                                                                bool ttmDriver)
{
    // Without a TTM graphics driver there is no such limit to raise.
    if (!guardOn || !ttmDriver)
        return std::nullopt;
    const std::optional<qint64> request = info.vornWiredLimitRequestBytes;
    const qint64 limit = info.iogpuWiredLimitBytes.value_or(0);
    // No warning without a request, without a known limit, or when the limit already covers the
    // request. A request for 96 GB against a limit of 64 GB warns and names 64.
    if (!request || *request < 1 || limit < 1 || limit >= *request)
        return std::nullopt;
    return localized("performance.memory.wired_limit_warning",
                     "The graphics memory limit caps Vorn at %1 GB. Raise it with this kernel parameter:")
        .arg(gigabytes(limit));
}

QString PerformanceScreenVM::wiredLimitHowTo()
{
    return localized("performance.memory.wired_limit_how_to",
                     "Add it to the kernel command line, regenerate your boot loader's configuration, then restart "
                     "the computer: the graphics driver reads the limit only when it loads. With GRUB, add it to "
                     "GRUB_CMDLINE_LINUX in /etc/default/grub and run sudo update-grub (Debian, Ubuntu) or sudo "
                     "grub2-mkconfig -o /boot/grub2/grub.cfg (Fedora, openSUSE; or sudo grubby --update-kernel=ALL "
                     "--args=\"…\"). With systemd-boot, add it to /etc/kernel/cmdline, or to the options line of "
                     "each entry in /boot/loader/entries.");
}

QString PerformanceScreenVM::wiredLimitCommand() const
{
    // sysconf returns -1 on failure, which wiredLimitCommandOf answers with an empty text.
    return wiredLimitCommandOf(m_systemInfo, sysconf(_SC_PAGESIZE));
}

QString PerformanceScreenVM::wiredLimitCommandOf(const std::optional<GlobalSettingsSystemInfo>& info, qint64 pageBytes)
{
    // The graphics processor of a unified-memory machine takes system memory
    // through the kernel's TTM allocator, whose limit counts pages. Drivers
    // size their share when they load, so only the boot parameter works; a
    // write to the running module's parameter changes nothing. Without a
    // request there is nothing to raise: no parameter (a limit of 0 pages
    // would starve the graphics processor).
    const qint64 request = info ? info->vornWiredLimitRequestBytes.value_or(0) : 0;
    if (request < 1 || pageBytes < 1)
        return {};
    // Rounds up to whole megabytes first: 1073741825 bytes, one more than 1024 MB, count as 1025
    // MB.
    const qint64 megabytes = qint64(std::ceil(double(request) / bytesPerMB));
    // Adding pageBytes - 1 makes the integer division round up, so the limit does not fall short
    // of the request. 1025 MB in pages of 4096 bytes give 262400 pages.
    const qint64 pages = (megabytes * qint64(bytesPerMB) + pageBytes - 1) / pageBytes;
    return QStringLiteral("ttm.pages_limit=%1").arg(pages);
}
