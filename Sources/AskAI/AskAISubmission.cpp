/*
 * Decides what happens to a draft: send it, answer with a notice, or do nothing. Each function
 * that takes a draft parses it afresh against the presets, then follows one order: a preset
 * command wins, an unknown command ends the search, and plain text goes to the running
 * conversation if there is one, else to the default model. Nothing is stored here, so the answers
 * for one draft agree only while callers pass the same preferences and conversation. Whether a
 * model takes images is judged separately, from a map of model types.
 */
#include "AskAI/AskAISubmission.h"

#include "AskAI/AskAIInput.h"

#include <algorithm>

namespace AskAISubmission {

namespace {

const QString vlmType = QStringLiteral("vlm");

std::optional<AskAIPreset> presetNamed(const QList<AskAIPreset>& presets, const QString& command)
{
    // If two presets share a command, the first in the list wins.
    const auto found = std::find_if(presets.begin(), presets.end(),
                                    [&](const AskAIPreset& preset) { return preset.command == command; });
    return found == presets.end() ? std::nullopt : std::optional(*found);
}

}

Resolution resolveSend(const QString& draft, bool hasImages, const AskAIPrefs& prefs, const Running& running)
{
    const AskAIInput input = AskAIInput::parse(draft, prefs.presets);
    switch (input.kind) {
    case AskAIInput::Kind::preset:
        // Checked before the model, so a preset with neither text nor model reports the empty
        // body. Images alone count as a body.
        if (input.text.isEmpty() && !hasImages)
            return AskAINotice::emptyBody(input.preset.command);
        if (input.preset.model.isEmpty())
            return AskAINotice::missingModel();
        // A preset always begins a new conversation, even under the same preset.
        return AskAIPendingSend{AskAIProfile::fromPreset(input.preset), input.preset.command, input.text, true};
    case AskAIInput::Kind::unknownCommand:
        return AskAINotice::unknownPreset(input.text);
    case AskAIInput::Kind::plain:
        break;
    }
    if (input.text.isEmpty() && !hasImages)
        return std::monostate();
    // Tested before the default model, so a follow-up still goes out after the default has been
    // cleared. The final false marks it as continuing the conversation.
    if (running.profile)
        return AskAIPendingSend{currentProfile(prefs, running.command, *running.profile), running.command, input.text,
                                false};
    if (prefs.defaultModel.isEmpty())
        return AskAINotice::noDefaultModel();
    return AskAIPendingSend{AskAIProfile::fromDefaults(prefs), std::nullopt, input.text, true};
}

AskAIProfile currentProfile(const AskAIPrefs& prefs, const std::optional<QString>& command,
                            const AskAIProfile& fallback)
{
    if (command) {
        const std::optional<AskAIPreset> preset = presetNamed(prefs.presets, *command);
        // A preset that was deleted or has lost its model yields the whole stored profile, never a
        // mix of old and new settings.
        return preset && !preset->model.isEmpty() ? AskAIProfile::fromPreset(*preset) : fallback;
    }
    return prefs.defaultModel.isEmpty() ? fallback : AskAIProfile::fromDefaults(prefs);
}

std::variant<QString, AskAINotice> imageTargetModel(const QString& draft, const AskAIPrefs& prefs,
                                                    const Running& running)
{
    const AskAIInput input = AskAIInput::parse(draft, prefs.presets);
    switch (input.kind) {
    case AskAIInput::Kind::preset:
        if (input.preset.model.isEmpty())
            return AskAINotice::missingModel();
        return input.preset.model;
    case AskAIInput::Kind::unknownCommand:
        return AskAINotice::unknownPreset(input.text);
    case AskAIInput::Kind::plain:
        break;
    }
    // The running conversation's stored profile, not the current settings.
    if (running.profile)
        return running.profile->model;
    if (prefs.defaultModel.isEmpty())
        return AskAINotice::noDefaultModel();
    return prefs.defaultModel;
}

std::optional<AskAIPendingTarget> pendingTarget(const QString& draft, const AskAIPrefs& prefs, const Running& running)
{
    const AskAIInput input = AskAIInput::parse(draft, prefs.presets);
    switch (input.kind) {
    case AskAIInput::Kind::preset:
        // The model may be empty here: this only shows the target, while resolveSend refuses such
        // a preset.
        return AskAIPendingTarget{input.preset.command, input.preset.model};
    case AskAIInput::Kind::unknownCommand:
        return std::nullopt;
    case AskAIInput::Kind::plain:
        break;
    }
    if (running.profile)
        return AskAIPendingTarget{running.command, running.profile->model};
    if (prefs.defaultModel.isEmpty())
        return std::nullopt;
    return AskAIPendingTarget{std::nullopt, prefs.defaultModel};
}

std::optional<std::optional<AskAINotice>> imageRefusal(const QString& model, const QMap<QString, QString>& modelTypes)
{
    const auto found = modelTypes.constFind(model);
    if (found == modelTypes.constEnd())
        return std::nullopt;
    // The inner optional is built explicitly because a plain nullopt would mean "type unknown".
    // With {"a": "vlm"}, "a" gives a set outer value holding no notice, and "b" gives nullopt.
    if (*found == vlmType)
        return std::optional<AskAINotice>();
    return std::optional(AskAINotice::modelNoImages(model));
}

bool readsImages(const QString& model, const QMap<QString, QString>& modelTypes)
{
    // A model missing from the map yields an empty string here, so an unknown type counts as not
    // reading images.
    return modelTypes.value(model) == vlmType;
}

std::optional<qint64> powerLimit(const AskAIPrefs& prefs)
{
    if (!prefs.gpuPowerLimitEnabled)
        return std::nullopt;
    // A setting of 0 becomes 2 and 5000 becomes 1000.
    return std::clamp<qint64>(prefs.gpuPowerLimitWatts, 2, 1000);
}

}
