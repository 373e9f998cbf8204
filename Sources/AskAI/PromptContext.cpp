/*
 * Gathers the values a prompt is filled from. Time, time zone and language are captured at
 * construction, while the clipboard is held as a function and so read at the moment of the call.
 */
#include "AskAI/PromptContext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>

PromptContext::PromptContext()
    : now(QDateTime::currentDateTime())
    , timeZone(QTimeZone::systemTimeZone())
    , language(preferredLanguage(QLocale::system().uiLanguages(), QLocale::system().name()))
    , readClipboard(&PromptContext::systemClipboardText)
{
}

std::optional<QString> PromptContext::systemClipboardText()
{
    // Without a GUI application (a headless tool) there is no clipboard to read.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Content without a text form gives nothing, which stays distinct from an empty text.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

QString PromptContext::preferredLanguage(const QStringList& uiLanguages, const QString& localeName)
{
    return uiLanguages.isEmpty() ? localeName : uiLanguages.first();
}
