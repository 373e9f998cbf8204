#pragma once

#include "Net/DTO/PresetBundleDTO.h"
#include "Net/DTO/PresetEntry.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class VORNClient;

// The one store of the server's preset profiles, for the life of the process.
// It starts from the cache of the last refresh, else the bundle shipped in the
// application folder, and replaces both with the server's bundle on refresh.
// Both files are read strictly: a file that lacks a required key, or holds a
// value of another type, is skipped as a whole. Main thread only.
class PresetBundleStore : public QObject {
    Q_OBJECT

public:
    // The cache in the application's own folder (0700; none without a data
    // folder) and the bundle inside the running application's resource folder.
    explicit PresetBundleStore(QObject* parent = nullptr);
    // The same with the two places given: `resourceFolder` holds
    // vorn_web/static/vorn_preset.json; an empty path means no such file.
    PresetBundleStore(QString cachePath, QString resourceFolder, QObject* parent = nullptr);

    const QList<PresetEntry>& entries() const { return m_entries; }
    bool isRefreshing() const { return m_isRefreshing; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const QString& cacheURL() const { return m_cachePath; }

    // Fetches the server's bundle, publishes it and caches it. A refresh
    // asked for while one runs does nothing. Never throws: a failure ends in lastError.
    QCoro::Task<> refresh(std::shared_ptr<VORNClient> client);

    // The pretty-printed form of the cache file: sorted keys, an absent description left out.
    static QByteArray cacheText(const PresetBundleDTO& bundle);

signals:
    void entriesChanged();
    void isRefreshingChanged();
    void lastErrorChanged();

private:
    static std::optional<PresetBundleDTO> readBundle(const QString& path);
    void writeCache(const PresetBundleDTO& bundle) const;
    void setEntries(QList<PresetEntry> entries);
    void setIsRefreshing(bool refreshing);
    void setLastError(std::optional<QString> error);

    QString m_cachePath;
    QList<PresetEntry> m_entries;
    bool m_isRefreshing = false;
    std::optional<QString> m_lastError;
};
