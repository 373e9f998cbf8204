#pragma once

#include "AskAI/AskAINotice.h"
#include "AskAI/AskAIPendingSend.h"
#include "AskAI/AskAIPendingTarget.h"
#include "AskAI/AskAIPrefs.h"
#include "AskAI/AskAIProfile.h"

#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// The decisions of submitting a question, as plain functions of the draft,
// the preferences and the running conversation.
namespace AskAISubmission {

// What the running conversation (if any) was begun with.
struct Running {
    std::optional<AskAIProfile> profile;
    std::optional<QString> command;
};

// Nothing to send (an empty draft), a refusal to show, or a question to send.
using Resolution = std::variant<std::monostate, AskAINotice, AskAIPendingSend>;

Resolution resolveSend(const QString& draft, bool hasImages, const AskAIPrefs& prefs, const Running& running);

// The profile of a follow-up question, re-read from the current preferences
// so that edits made while a conversation runs apply to its next question.
AskAIProfile currentProfile(const AskAIPrefs& prefs, const std::optional<QString>& command,
                            const AskAIProfile& fallback);

// The model that images attached now would go to, or the notice why none.
std::variant<QString, AskAINotice> imageTargetModel(const QString& draft, const AskAIPrefs& prefs,
                                                    const Running& running);

// The refusal of images for `model` from the cached model types; nullopt
// while the cache does not know the model (it must be refreshed first).
std::optional<std::optional<AskAINotice>> imageRefusal(const QString& model, const QMap<QString, QString>& modelTypes);

// Where the draft would go: nothing for an unknown command or when no model is known.
std::optional<AskAIPendingTarget> pendingTarget(const QString& draft, const AskAIPrefs& prefs, const Running& running);

bool readsImages(const QString& model, const QMap<QString, QString>& modelTypes);

// The graphics-processor power limit to send, clamped to 2 to 1000 watts.
std::optional<qint64> powerLimit(const AskAIPrefs& prefs);

}
