/*
 * Routes Qt's messages through one handler, which writes the "vorn." categories bare to standard
 * error and passes the others to the handler that was installed before it.
 */
#include "Shared/Log.h"

#include <cstdio>
#include <string_view>

Q_LOGGING_CATEGORY(lcConfig, "vorn.config")
Q_LOGGING_CATEGORY(lcServer, "vorn.server")
Q_LOGGING_CATEGORY(lcNet, "vorn.net")
Q_LOGGING_CATEGORY(lcApp, "vorn.app")
Q_LOGGING_CATEGORY(lcUi, "vorn.ui")
Q_LOGGING_CATEGORY(lcMenubar, "vorn.menubar")
Q_LOGGING_CATEGORY(lcAskAI, "vorn.askai")
Q_LOGGING_CATEGORY(lcUpdater, "vorn.updater")

namespace {

QtMessageHandler g_qtHandler = nullptr;

bool isOurs(const QMessageLogContext& context)
{
    // The dot is part of the prefix: "vorn.net" matches, "vornish" does not.
    return context.category && std::string_view(context.category).starts_with("vorn.");
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!isOurs(context)) {
        g_qtHandler(type, context, message);
        return;
    }
    const QByteArray line = message.toUtf8() + '\n';
    // One write per line, so lines of two threads never interleave.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}

void installLogFormat()
{
    // A second install would get writeLine back as the previous handler, and a message of another
    // category would then call itself without end.
    if (g_qtHandler)
        return;
    g_qtHandler = qInstallMessageHandler(&writeLine);
}
