// Two one-shot server actions: the sampling defaults from the model's own
// generation configuration, and the import of the Pellix side-car.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/GenerationConfigDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Shared/Localized.h"

#include <QPointer>

namespace {

// An absent value becomes the empty text, which clears the field it is written to.
QString realText(const std::optional<double>& value)
{
    return value ? SettingsNumberText::shortestDecimal(*value) : QString();
}

QString wholeText(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

}

QCoro::Task<> ModelSettingsScreenVM::loadGenerationDefaults(std::shared_ptr<VORNClient> client)
{
    // A second request while one is running is dropped, not queued.
    if (m_isLoadingGenerationDefaults)
        co_return;
    setIsLoadingGenerationDefaults(true);
    const QString requested = m_modelID;
    QPointer<ModelSettingsScreenVM> self(this);
    auto request = outcomeOf(client->getGenerationConfig(requested));
    const auto outcome = co_await request;
    // The screen may be gone after the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    // Applied to another model, these defaults would be marked dirty and autosaved into it.
    if (m_modelID == requested) {
        // A 404 means the model has no such configuration and gets its own message; other failures
        // show the client's text.
        if (outcome.ok())
            applyGenerationDefaults(*outcome.reply);
        else if (outcome.httpStatus() == 404)
            setLastError(localized("settings.generation.load_defaults.none", "No config defaults found for this model"));
        else
            setLastError(outcome.failureText());
    }
    // Cleared even when the answer was dropped for another model; otherwise the guard at the top
    // would refuse every later request.
    setIsLoadingGenerationDefaults(false);
}

// Overwrites the working sampling fields as a set, so no earlier value is left mixed in with the
// defaults.
void ModelSettingsScreenVM::applyGenerationDefaults(const GenerationConfigDTO& config)
{
    setContextLength(wholeText(config.maxContextWindow));
    setTemperature(realText(config.temperature));
    setTopP(realText(config.topP));
    setTopK(wholeText(config.topK));
    setRepetitionPenalty(realText(config.repetitionPenalty));
    // These three texts and the switch below are reset instead of being read from the
    // configuration.
    setMaxTokens(QString());
    setMinP(QString());
    setPresencePenalty(QString());
    setForceSampling(false);
    // Comes after the last setter, so the comparison sees the complete set of new values.
    refreshProfileDirty();
    setLastError(std::nullopt);
}

QCoro::Task<> ModelSettingsScreenVM::importPellixSidecar(std::shared_ptr<VORNClient> client)
{
    // The import runs only for a model that canImportPellixSidecar() accepts, and one at a time.
    if (m_isImportingPellixSidecar || !canImportPellixSidecar())
        co_return;
    setIsImportingPellixSidecar(true);
    QPointer<ModelSettingsScreenVM> self(this);
    auto request = outcomeOf(client->importPellixSidecar(m_modelID));
    const auto outcome = co_await request;
    if (!self)
        co_return;
    if (outcome.ok()) {
        // The compatibility flags come from the model record, so it has to be fetched again. The
        // reload preserves edits, which also means that load() returns at once when there are
        // unsaved changes.
        auto reload = load(m_modelID, client, true);
        co_await reload;
        // The reload is a second wait, so the screen has to be checked once more.
        if (!self)
            co_return;
    } else {
        setLastError(outcome.failureText());
    }
    setIsImportingPellixSidecar(false);
}
