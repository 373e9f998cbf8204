/*
 * Fills the preset list from a local file at construction and later replaces it through a
 * coroutine that asks the client. A failed refresh leaves the current entries in place and only
 * records the error. Changes after construction go through setters that emit a signal only when
 * the value differs; the constructor assigns the entries directly and emits nothing.
 */
#include "AppView/Utils/PresetBundleStore.h"

#include "Config/PrivateFolder.h"
#include "Net/PresetBundleJson.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Server/PythonRuntime.h"
#include "Shared/AtomicFile.h"
#include "Shared/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace {

const QString kCacheFile = QStringLiteral("preset_cache.json");
const QString kShippedBundle = QStringLiteral("vorn_web/static/vorn_preset.json");

// In the application's own folder (0700). Without a data folder there is no
// cache: a shared temporary folder would let another local user plant presets.
QString defaultCachePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("Vorn/") + kCacheFile);
}

QString defaultResourceFolder()
{
    return QDir(PythonRuntime::bundlePath()).filePath(QStringLiteral("Contents/Resources"));
}

}

PresetBundleStore::PresetBundleStore(QObject* parent)
    : PresetBundleStore(defaultCachePath(), defaultResourceFolder(), parent)
{
}

PresetBundleStore::PresetBundleStore(QString cachePath, QString resourceFolder, QObject* parent)
    : QObject(parent)
    , m_cachePath(std::move(cachePath))
{
    // A folder that cannot be made shows later as a cache write that fails, which is not reported.
    if (!m_cachePath.isEmpty())
        PrivateFolder::create(QFileInfo(m_cachePath).path());
    // An empty or missing cache path simply yields no bundle. The fallback depends on whether a
    // bundle was read, not on its contents, so a valid cache with an empty list still wins over
    // the shipped file.
    std::optional<PresetBundleDTO> bundle = readBundle(m_cachePath);
    if (!bundle && !resourceFolder.isEmpty())
        bundle = readBundle(QDir(resourceFolder).filePath(kShippedBundle));
    if (bundle)
        m_entries = bundle->presets;
}

std::optional<PresetBundleDTO> PresetBundleStore::readBundle(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return PresetBundleJson::parse(file.readAll());
    } catch (const VornError& error) {
        // A local file: its own fault is named, not the server's reply.
        qCInfo(lcUi).noquote() << "Vorn: the local preset file" << path << "was skipped:" << error.description();
        return std::nullopt;
    }
}

QByteArray PresetBundleStore::cacheText(const PresetBundleDTO& bundle)
{
    return PresetBundleJson::pretty(bundle);
}

// The client is taken by value, so the coroutine keeps its share of it while the request is
// suspended.
QCoro::Task<> PresetBundleStore::refresh(std::shared_ptr<VORNClient> client)
{
    if (m_isRefreshing)
        co_return;
    // Set before the first suspension, so a second call made during the wait returns at the check
    // above.
    setIsRefreshing(true);
    // The store can be destroyed during the wait. This pointer then reads null, and no member may
    // be touched after the co_await until it has been checked.
    QPointer<PresetBundleStore> self(this);
    std::optional<PresetBundleDTO> bundle;
    std::optional<QString> failure;
    try {
        auto request = client->refreshPresetBundle();
        bundle = co_await request;
    } catch (const std::exception& error) {
        // Held in a local because the store may be gone by now; it reaches lastError only after
        // the check of self.
        failure = vornDescription(error);
    }
    if (!self)
        co_return;
    if (bundle) {
        setEntries(bundle->presets);
        setLastError(std::nullopt);
        writeCache(*bundle);
    } else {
        setLastError(failure);
    }
    // Cleared last, so whoever reacts to isRefreshingChanged finds the entries and the error
    // already up to date.
    setIsRefreshing(false);
}

void PresetBundleStore::writeCache(const PresetBundleDTO& bundle) const
{
    if (m_cachePath.isEmpty())
        return;
    // Failures stop here so that refresh still goes on to clear its refreshing flag.
    try {
        AtomicFile::write(m_cachePath, cacheText(bundle), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const std::exception& error) {
        // The new presets stay published; the next start reads the older cache or the shipped file.
        qCInfo(lcUi) << "Vorn: the preset cache was not written:" << vornDescription(error);
    }
}

void PresetBundleStore::setEntries(QList<PresetEntry> entries)
{
    if (m_entries == entries)
        return;
    m_entries = std::move(entries);
    emit entriesChanged();
}

void PresetBundleStore::setIsRefreshing(bool refreshing)
{
    if (m_isRefreshing == refreshing)
        return;
    m_isRefreshing = refreshing;
    emit isRefreshingChanged();
}

// Success passes nullopt, which signals only if an earlier error was set. Two failures in a row
// with the same text signal once.
void PresetBundleStore::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}
