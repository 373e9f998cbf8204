/*
 * Builds the notices of the Ask panel: each function fetches a localised sentence, fills in its
 * argument if it has one, and sets whether the row offers the settings button. The placeholder is
 * replaced after the lookup, so the key and default text stay constant and a translation may put
 * the argument anywhere in its sentence.
 */
#include "AskAI/AskAINotice.h"

#include "Shared/Localized.h"

// The slash belongs to the sentence, so the command comes without it: "fix" gives "Type the text
// to send after /fix." No settings button, because the remedy is to type more in the prompt.
AskAINotice AskAINotice::emptyBody(const QString& command)
{
    return {localized("askai.notice.empty_body", "Type the text to send after /%@.",
                      "Notice when a slash command has nothing after it; the argument is the command")
                .replace(QStringLiteral("%@"), command),
            false};
}

AskAINotice AskAINotice::missingModel()
{
    return {localized("askai.preset.error.missing_model", "Choose a model.", "Notice when the preset has no model"),
            true};
}

AskAINotice AskAINotice::unknownPreset(const QString& command)
{
    return {localized("askai.notice.unknown_preset", "No preset named /%@. Add it in Ask AI settings.",
                      "Notice when the typed slash command matches no preset; the argument is the command")
                .replace(QStringLiteral("%@"), command),
            true};
}

AskAINotice AskAINotice::noDefaultModel()
{
    return {localized("askai.notice.no_default_model", "Choose a default model in Ask AI settings.",
                      "Notice when a plain question has no default model to go to"),
            true};
}

AskAINotice AskAINotice::noServerAddress()
{
    return {localized("askai.notice.no_server_address", "Enter the other server's address in Ask AI settings.",
                      "Notice when Ask AI uses another server whose address is empty or not valid"),
            true};
}

AskAINotice AskAINotice::modelNoImages(const QString& model)
{
    return {localized("askai.notice.model_no_images",
                      "%@ can't read images. Use a vision (VLM) model for questions with images.",
                      "Notice when images go to a text-only model; the argument is the model")
                .replace(QStringLiteral("%@"), model),
            true};
}

// Unlike `modelNoImages`, this reports a check that gave no answer, not a text-only model, so it
// points to the server and offers no settings button.
AskAINotice AskAINotice::modelTypeUnknown(const QString& model)
{
    return {localized("askai.notice.model_type_unknown",
                      "Couldn't check whether %@ reads images. Make sure the server is running.",
                      "Notice when the model list could not tell whether the model reads images")
                .replace(QStringLiteral("%@"), model),
            false};
}

AskAINotice AskAINotice::tooManyImages(int limit)
{
    // "%lld" is plain text to be replaced here, not a printf format; a translation must keep it
    // exactly, or the number is not filled in. A limit of 4 gives "You can attach up to 4 images."
    return {localized("askai.notice.too_many_images", "You can attach up to %lld images.",
                      "Notice when a paste or drop would attach more images than a question takes; the argument "
                      "is the limit")
                .replace(QStringLiteral("%lld"), QString::number(limit)),
            false};
}
