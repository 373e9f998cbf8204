// The two small file exchanges of ServerProcess with its child: the startup
// notice and the leftover power-cap marker.
#include "Server/ServerProcess.h"

#include "Shared/DecimalText.h"
#include "Server/GPUPowerCap.h"
#include "Server/StartupNoticePresenting.h"
#include "Shared/Log.h"
#include "Shared/Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <utility>

namespace {

const QString kPowerCapMarker = QStringLiteral("gpu_power_cap.active");

// The file's whole content, or nothing when it cannot be read or is not UTF-8.
std::optional<QString> readUTF8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Utf8Text::decode(file.readAll());
}

}

QString ServerProcess::prepareStartupNotice()
{
    if (m_startupNoticeURL)
        QFile::remove(*m_startupNoticeURL);
    m_startupNoticeSeenEmpty = false;
    const QString path = QDir(QDir::tempPath()).filePath(
        QStringLiteral("vorn-startup-%1.txt").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    m_startupNoticeURL = path;
    return path;
}

std::optional<QString> ServerProcess::consumeStartupNotice()
{
    if (!m_startupNoticeURL)
        return std::nullopt;
    // Unreadable (not written yet, or not UTF-8): the path stays for the next try.
    const std::optional<QString> text = readUTF8(*m_startupNoticeURL);
    if (!text)
        return std::nullopt;
    // The server creates the file before it writes the text, so an empty file
    // may be one it is still writing; still empty at the next look, it is an
    // empty notice.
    if (text->isEmpty() && !std::exchange(m_startupNoticeSeenEmpty, true))
        return std::nullopt;
    QFile::remove(*m_startupNoticeURL);
    m_startupNoticeURL.reset();
    m_bindAddress = QStringLiteral("127.0.0.1");
    rebuildResolver();
    // The state is the same; observers re-read the bind address.
    emit stateDidChange();
    return text;
}

QCoro::Task<> ServerProcess::presentStartupNotice()
{
    const std::optional<QString> text = consumeStartupNotice();
    if (!text)
        co_return;
    if (!m_presenter) {
        qCWarning(lcServer).noquote() << "Vorn: Server access is now limited to this computer —" << *text;
        co_return;
    }
    auto presenting = m_presenter->presentStartupNotice(*text);
    co_await std::move(presenting);
}

void ServerProcess::removeLeftoverGPUPowerCap(qint32 serverPID) const
{
    const QString marker = QDir(m_basePath).filePath(kPowerCapMarker);
    const std::optional<QString> text = readUTF8(marker);
    if (!text)
        return;
    const std::optional<qint32> owner = DecimalText::toInt32(text->trimmed());
    // A marker of another server process stays.
    if (!owner || *owner != serverPID)
        return;
    if (GPUPowerCap::lift(serverPID))
        QFile::remove(marker);
}
