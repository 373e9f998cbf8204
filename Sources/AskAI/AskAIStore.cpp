/*
 * Keeps the preferences in memory and saves them through a single-shot timer. setPrefs() starts
 * the timer, and both its timeout and flush() end in write(). m_mayOverwrite links loading with
 * saving: load() clears it when an unreadable file could not be backed up, and write() then tries
 * the backup again first.
 */
#include "AskAI/AskAIStore.h"

#include "Shared/AtomicFile.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace std::chrono_literals;

constexpr auto kSaveDelay = 400ms;

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() returns the bytes it got even after an error, so without this check a partial read
    // would pass for the whole file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

}

AskAIStore::AskAIStore(QString url, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &AskAIStore::write);
    load();
}

// Does not write a pending save; flush() has to be called before destruction.
AskAIStore::~AskAIStore() = default;

void AskAIStore::load()
{
    // Only a missing file is a first start; anything else keeps its content safe.
    if (!QFileInfo::exists(m_url))
        return;
    const std::optional<QByteArray> bytes = readFile(m_url);
    std::optional<AskAIPrefs> read = bytes ? AskAIPrefs::fromJson(*bytes) : std::nullopt;
    if (read) {
        m_prefs = std::move(*read);
        return;
    }
    qCWarning(lcAskAI) << "Vorn: Ask AI preferences could not be read; starting from the defaults";
    m_mayOverwrite = backUpUnreadable();
}

// The backup is written whole under a temporary name and then renamed over an
// older one, so an older backup is only replaced by a complete copy.
bool AskAIStore::backUpUnreadable()
{
    const std::optional<QByteArray> bytes = readFile(m_url);
    if (!bytes) {
        qCWarning(lcAskAI) << "Vorn: Ask AI preferences file cannot be copied to a backup; it will not be overwritten";
        return false;
    }
    try {
        AtomicFile::write(m_url + QStringLiteral(".bak"), *bytes);
        return true;
    } catch (const VornError& error) {
        qCWarning(lcAskAI).noquote() << "Vorn: Ask AI preferences backup failed:" << error.description();
        return false;
    }
}

void AskAIStore::setPrefs(AskAIPrefs prefs)
{
    if (prefs == m_prefs)
        return;
    AskAIPrefs old = std::exchange(m_prefs, std::move(prefs));
    emit prefsChanged();
    // start() on a running timer begins the wait again: with a 400 ms delay, changes at 0 and 300
    // ms lead to one write at about 700 ms.
    m_saveTimer.start();
    if (m_onChange)
        m_onChange(old, m_prefs);
}

void AskAIStore::update(const std::function<void(AskAIPrefs&)>& change)
{
    // Works on a copy, because setPrefs() must still find the old record in m_prefs to detect a
    // change.
    AskAIPrefs changed = m_prefs;
    change(changed);
    setPrefs(std::move(changed));
}

void AskAIStore::flush()
{
    if (!m_saveTimer.isActive())
        return;
    m_saveTimer.stop();
    write();
}

void AskAIStore::write()
{
    // A file that was unreadable at start is backed up before its first overwrite.
    if (!m_mayOverwrite && QFileInfo::exists(m_url)) {
        m_mayOverwrite = backUpUnreadable();
        if (!m_mayOverwrite)
            return;
    }
    try {
        // Built before the file is touched, so a value that cannot be written as JSON leaves the
        // existing file as it was.
        const QByteArray json = m_prefs.toJson();
        QDir().mkpath(QFileInfo(m_url).absolutePath());
        AtomicFile::write(m_url, json);
        // The file now holds a record written here, so later saves need no backup.
        m_mayOverwrite = true;
    } catch (const VornError& error) {
        qCWarning(lcAskAI).noquote() << "Vorn: Ask AI preferences could not be saved:" << error.description();
    }
}
