#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

// The live values placeholders are filled from, made fresh for each expansion.
struct PromptContext {
    QDateTime now;
    QTimeZone timeZone;
    QString language;            // a language tag, e.g. de-DE
    std::optional<QString> app;  // the application in front when the assistant opened
    QString model;
    std::function<std::optional<QString>()> readClipboard;  // read only when called

    // Now, the system's time zone, the first preferred language (else the
    // locale's name), no application, no model, and the system clipboard.
    PromptContext();

    static std::optional<QString> systemClipboardText();
    // The first of the user's languages, else the locale's name (e.g. en_US).
    static QString preferredLanguage(const QStringList& uiLanguages, const QString& localeName);
};
