#pragma once

#include "AppView/ViewModels/Common/GlobalSettingsFormVM.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/GlobalSettingsSystemInfo.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

struct GlobalSettingsDTO;
class VORNClient;

// What the Performance screen edits: the scheduler, memory guard, idle timeout,
// model fallback and cache settings as the user typed or picked them.
struct PerformanceWorking {
    QString maxConcurrentText = QStringLiteral("8");
    QString embeddingBatchSizeText = QStringLiteral("32");
    bool chunkedPrefill = false;
    QString prefillPriority = QStringLiteral("context");
    QString concurrentPriority = QStringLiteral("balanced");
    bool prefillMemoryGuard = false;
    QString memoryGuardTier = QStringLiteral("balanced");
    QString memoryGuardCustomCeilingText;
    QString idleTimeoutText;
    bool modelFallback = false;
    bool cacheEnabled = true;
    bool hotCacheOnly = false;
    QString hotCacheMaxSize;
    QString ssdCacheDir;
    QString ssdCacheMaxSize;
    QString initialCacheBlocksText;
    bool operator==(const PerformanceWorking&) const = default;
};

// The same settings in the normalised form the server last had.
struct PerformanceLoaded {
    qint64 maxConcurrent = 8;
    qint64 embeddingBatchSize = 32;
    bool chunkedPrefill = false;
    QString prefillPriority = QStringLiteral("context");
    QString concurrentPriority = QStringLiteral("balanced");
    bool prefillMemoryGuard = false;
    QString memoryGuardTier = QStringLiteral("balanced");
    double memoryGuardCustomCeilingGb = 0;
    std::optional<qint64> idleTimeoutSeconds;
    bool modelFallback = false;
    bool cacheEnabled = true;
    bool hotCacheOnly = false;
    // The server's own default: nothing unloaded is taken for "off".
    QString hotCacheMaxSize = QStringLiteral("0");
    QString ssdCacheDir;
    QString ssdCacheMaxSize;
    std::optional<qint64> initialCacheBlocks;
    bool operator==(const PerformanceLoaded&) const = default;
};

// The Performance screen's state: working values beside the loaded copies,
// validation and a patch of only what changed, reset to the server's defaults
// with a one-step undo, and the memory guard's explanations. Apply stays off
// until one load has succeeded, so nothing unknown is ever sent. Main thread
// only; `changed` after any change.
class PerformanceScreenVM : public GlobalSettingsFormVM {
    Q_OBJECT

public:
    explicit PerformanceScreenVM(QObject* parent = nullptr);

    const PerformanceWorking& working() const { return m_working; }
    void edit(const std::function<void(PerformanceWorking&)>& change);
    const PerformanceLoaded& loaded() const { return m_loaded; }
    bool ssdCacheUnavailable() const { return m_ssdCacheUnavailable; }
    const std::optional<GlobalSettingsSystemInfo>& systemInfo() const { return m_systemInfo; }

    bool hasPendingChanges() const;

    std::optional<qint64> parsedMaxConcurrent() const;
    std::optional<qint64> parsedEmbeddingBatchSize() const;
    std::optional<qint64> parsedIdleTimeout() const;
    std::optional<qint64> parsedInitialCacheBlocks() const;
    // Gigabytes: 0 for an empty text; none for text that is no finite number.
    std::optional<double> parsedMemoryGuardCustomCeiling() const;

    // The memory guard's texts for the current working values.
    QString memoryGuardTierDescription() const;
    std::optional<QString> memoryGuardBreakdown() const;
    std::optional<QString> wiredLimitWarningText() const;
    QString wiredLimitCommand() const;

    // The patch of what differs from the loaded copies, or the first validation
    // message with the key of the field it refuses.
    struct Outcome {
        std::optional<GlobalSettingsPatch> patch;
        QString message;
        QString field;
    };
    // The setting a text of the form is sent as: the key a refusal names it by.
    static QString fieldKey(QString PerformanceWorking::*member);
    Outcome validatedPatch() const;

    QCoro::Task<> load(VORNClient& client);
    QCoro::Task<> save(VORNClient& client);
    QCoro::Task<> resetDefaults(VORNClient& client);

    // The same texts for any figures, guard switch, tier and ceiling text.
    static std::optional<QString> breakdownOf(const QString& tier, const QString& ceilingText, bool guardOn,
                                              const GlobalSettingsSystemInfo& info);
    // Only with a TTM graphics driver (`ttmDriver`), whose limit is the one meant.
    static std::optional<QString> wiredLimitWarningOf(bool guardOn, const GlobalSettingsSystemInfo& info,
                                                      bool ttmDriver);
    // Where a TTM graphics driver shows in sysfs (tests point it elsewhere).
    static QString& ttmModuleFolder();
    // How to set the kernel parameter, and that it takes effect after a restart.
    static QString wiredLimitHowTo();
    // The kernel parameter that raises the graphics memory limit to the
    // requested size (whole megabytes, rounded up, in pages of `pageBytes`); empty without a request.
    static QString wiredLimitCommandOf(const std::optional<GlobalSettingsSystemInfo>& info, qint64 pageBytes);
    static std::optional<double> ceilingOf(const QString& text);

    static QString canonicalMemoryGuardTier(const QString& text);
    static QString canonicalHotCacheMaxSize(const QString& text);
    static QString trimDouble(double value);

private:
    static void fillWorking(PerformanceWorking& working, const GlobalSettingsDTO& settings);
    PerformanceLoaded loadedAfter(const GlobalSettingsPatch& patch) const;

    PerformanceWorking m_working;
    PerformanceLoaded m_loaded;
    bool m_ssdCacheUnavailable = false;
    std::optional<GlobalSettingsSystemInfo> m_systemInfo;
    bool m_hasLoaded = false;
    bool m_hasTTMDriver = false;
};
