// The prefill helper: the Macs that could take a model's prefill, the helper's
// state and its actions, and the layer counts the picker offers. Every answer
// is dropped when the screen has moved to another model meanwhile.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "Net/DTO/PrefillHelperCandidatesDTO.h"
#include "Net/VORNClient.h"

#include <QPointer>

#include <algorithm>

namespace {

// A bogus layer count from the server must not build a picker of millions of rows.
constexpr qint64 kMaxLayerChoices = 1024;

}

QCoro::Task<> ModelSettingsScreenVM::loadPrefillHelperCandidates(std::shared_ptr<VORNClient> client)
{
    if (!m_prefillHelperSupported)
        co_return;
    const QString requested = m_modelID;
    setPrefillHelperCandidatesLoading(true);
    QPointer<ModelSettingsScreenVM> self(this);
    auto request = outcomeOf(client->prefillHelperCandidates(requested));
    const auto outcome = co_await request;
    if (!self || m_modelID != requested)
        co_return;
    if (outcome.ok()) {
        setPrefillHelperCandidates(outcome.reply->devices);
        setPrefillHelperAvailable(true);
    } else if (const qint64 status = outcome.httpStatus(); status == 403 || status == 404) {
        setPrefillHelperAvailable(false);  // the server offers no helper service: hidden, not an error
    } else {
        setLastError(outcome.failureText());
    }
    setPrefillHelperCandidatesLoading(false);
}

QCoro::Task<> ModelSettingsScreenVM::refreshPrefillHelperStatus(std::shared_ptr<VORNClient> client)
{
    if (!m_prefillHelperSupported || !m_prefillHelperAvailable)
        co_return;
    const QString requested = m_modelID;
    QPointer<ModelSettingsScreenVM> self(this);
    auto request = outcomeOf(client->prefillHelperStatus(requested));
    const auto outcome = co_await request;
    // A failed status read keeps the last one, without a message.
    if (self && m_modelID == requested && outcome.ok())
        setPrefillHelperStatus(outcome.reply);
}

QCoro::Task<> ModelSettingsScreenVM::prefillHelperAction(QString action, std::shared_ptr<VORNClient> client)
{
    const QString requested = m_modelID;
    setPrefillHelperBusy(true);
    QPointer<ModelSettingsScreenVM> self(this);
    auto request = outcomeOf(client->prefillHelperAction(requested, action));
    const auto outcome = co_await request;
    if (!self)
        co_return;
    if (!outcome.ok())
        setLastError(outcome.failureText());
    else if (m_modelID == requested)
        setPrefillHelperStatus(outcome.reply);
    setPrefillHelperBusy(false);
}

QList<qint64> ModelSettingsScreenVM::prefillHelperLayerChoices() const
{
    qint64 fit = 0;
    for (const PrefillHelperDevice& device : m_prefillHelperCandidates) {
        if (device.nodeId == m_prefillHelperNodeID) {
            fit = device.layersFit.value_or(0);
            break;
        }
    }
    const qint64 upper = std::clamp(std::max(fit, m_prefillHelperLayers.value_or(0)), qint64(1), kMaxLayerChoices);
    QList<qint64> choices;
    choices.reserve(upper);
    for (qint64 layers = 1; layers <= upper; ++layers)
        choices.append(layers);
    return choices;
}
