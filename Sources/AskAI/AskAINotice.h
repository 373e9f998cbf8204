#pragma once

#include <QString>

// The message of the Ask panel's notice row: already localised, and whether
// the row offers a button that opens the Ask AI settings.
struct AskAINotice {
    QString text;
    bool offersSettings = false;

    bool operator==(const AskAINotice&) const = default;

    // The refusals of a submission.
    static AskAINotice emptyBody(const QString& command);
    static AskAINotice missingModel();
    static AskAINotice unknownPreset(const QString& command);
    static AskAINotice noDefaultModel();
    static AskAINotice noServerAddress();
    static AskAINotice modelNoImages(const QString& model);
    static AskAINotice modelTypeUnknown(const QString& model);
    // A paste or drop beyond the images one question takes.
    static AskAINotice tooManyImages(int limit);
};
