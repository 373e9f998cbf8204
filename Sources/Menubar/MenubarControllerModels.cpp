/*
 * Fetches the model list for the Models submenu and sends load and unload requests, marking a
 * model as busy before the server has replied. A request ends in a new fetch, and the fetched list
 * settles which marks remain. A generation number makes replies stale, and a token per mark makes
 * old timers harmless.
 */
#include "Menubar/MenubarController.h"

#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QTimer>

void MenubarController::scheduleModelsRefresh()
{
    // Raised before the fetch starts: a reply still awaited under number 4 finds 5 here and is
    // dropped.
    ++m_modelsFetchGeneration;
    auto refreshing = refreshModels();
    Q_UNUSED(refreshing);
}

QCoro::Task<> MenubarController::refreshModels()
{
    if (!serverRunning() || !m_client)
        co_return;
    const quint64 generation = m_modelsFetchGeneration;
    const QPointer<MenubarController> self(this);
    ListModelsResponse reply;
    try {
        auto listing = m_client->listModels();
        reply = co_await listing;
    } catch (const std::exception&) {
        // A failed listing leaves the previous models and marks as they were.
        co_return;
    }
    // A newer fetch replaced this one, or the model state was reset meanwhile.
    if (!self || generation != m_modelsFetchGeneration)
        co_return;
    m_models = MenubarModelsMenu::visibleMenuModels(reply.models);
    m_modelsFetched = true;
    // Marks are checked against the new list before the rebuild, so rows and marks agree.
    m_marks.unloadingIDs = MenubarModelsMenu::reconcileUnloading(m_marks.unloadingIDs, m_models);
    m_marks.loadingIDs = MenubarModelsMenu::reconcileLoading(m_marks.loadingIDs, m_models);
    rebuildMenu();
}

void MenubarController::resetModelState()
{
    ++m_modelsFetchGeneration;
    m_models.clear();
    m_marks = {};
    m_markTokens.clear();
    m_modelsFetched = false;
}

void MenubarController::triggerModelItem(const MenubarModelsMenu::ItemRef& item)
{
    // May find nothing if the list changed after the menu was shown. Settings and copy need only
    // the ID; the primary action needs the model itself.
    const auto model = std::find_if(m_models.cbegin(), m_models.cend(),
                                    [&](const ModelDTO& m) { return m.id == item.modelID; });
    if (item.part == QLatin1String("settings")) {
        if (m_callbacks.openModelSettings)
            m_callbacks.openModelSettings(item.modelID);
    } else if (item.part == QLatin1String("copy")) {
        if (m_desktop)
            m_desktop->copyText(item.modelID);
    } else if (item.part == QLatin1String("primary") && model != m_models.cend()) {
        const auto action = MenubarModelsMenu::primaryAction(*model, m_marks);
        if (action == MenubarModelsMenu::PrimaryAction::none)
            return;
        auto sending = sendModelRequest(item.modelID, action == MenubarModelsMenu::PrimaryAction::load);
        Q_UNUSED(sending);
    }
}

QCoro::Task<> MenubarController::sendModelRequest(QString modelID, bool load)
{
    // Selects the set to work on once, so marking, expiry and failure share one path for loads and
    // unloads.
    QSet<QString> MenubarModelsMenu::Marks::*marks =
        load ? &MenubarModelsMenu::Marks::loadingIDs : &MenubarModelsMenu::Marks::unloadingIDs;
    (m_marks.*marks).insert(modelID);
    const quint64 token = ++m_markCount;
    m_markTokens.insert(modelID, token);
    QTimer::singleShot(m_markLifetime, this, [this, modelID, token, marks] {
        // Acts only for the newest mark of this model. If a first request took token 1 and a
        // second took 2, the first timer sees 2 and leaves the newer mark alone. A mark already
        // released also ends here, without a rebuild.
        if (m_markTokens.value(modelID) != token || !(m_marks.*marks).remove(modelID))
            return;
        m_markTokens.remove(modelID);
        rebuildMenu();
    });
    rebuildMenu();
    if (!m_client) {
        scheduleModelsRefresh();
        co_return;
    }
    const QPointer<MenubarController> self(this);
    try {
        auto requesting = load ? m_client->loadModel(modelID) : m_client->unloadModel(modelID);
        co_await requesting;
    } catch (const std::exception& error) {
        // A refused request (`success: false` included) is a failure: drop the mark.
        if (!self)
            co_return;
        qCInfo(lcMenubar).noquote() << (load ? "Vorn: model load failed \u2014" : "Vorn: model unload failed \u2014")
                                    << QString::fromUtf8(error.what());
        (m_marks.*marks).remove(modelID);
        rebuildMenu();
    }
    // Runs after success and failure alike. After success the mark is still set, and the refreshed
    // list or the timer releases it.
    if (self)
        scheduleModelsRefresh();
}
