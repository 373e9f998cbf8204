/*
 * Loads a model card from the hub its target names and derives from it the texts, hints and file
 * lists a sheet shows. start() picks the tab and then calls load(), which moves the state from
 * loading to loaded or failed. A loaded card goes into the selection, and toggle() changes the
 * choice there; the titles and name lists are computed from the selection on each call, so they
 * need no updating of their own. Until a card has arrived they fall back to plain titles, a zero
 * size or empty lists.
 */
#include "AppView/ViewModels/Common/ModelCardSheetVM.h"

#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"
#include "Theme/FormatBytes.h"

#include <QPointer>

namespace {

const QString separator = QStringLiteral(" · ");

QString withSize(const QString& title, qint64 bytes)
{
    // A size of zero or less is left off, so the title stands alone instead of offering a download
    // of 0 bytes.
    return bytes >= 1 ? title + separator + formatBytes(bytes) : title;
}

}

ModelCardSheetVM::ModelCardSheetVM(ModelCardTarget target, VORNClient& client, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_client(client)
{
}

void ModelCardSheetVM::setActiveTab(ModelCardTab tab)
{
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    emit tabChanged();
}

QCoro::Task<> ModelCardSheetVM::start()
{
    // Set before loading, so the sheet is already on the right tab while the request runs.
    setActiveTab(m_target.startTab);
    auto loading = load();
    co_await loading;
}

QCoro::Task<> ModelCardSheetVM::load()
{
    QPointer<ModelCardSheetVM> self = this;
    // Only the state changes here: during a reload, and after one that fails, the earlier
    // selection is still held. Read the state before relying on the selection.
    m_state = LoadState::loading;
    emit stateChanged();
    try {
        auto request = m_target.source == ModelCardSource::modelScope ? m_client.getMSModelCard(m_target.repoId)
                                                                      : m_client.getHFModelCard(m_target.repoId);
        ModelCardDTO card = co_await request;
        if (!self)
            co_return;
        // Replaces the whole selection, so choices made on an earlier card do not carry over. It
        // comes before the state change, so that a listener told of `loaded` finds the card.
        m_selection.emplace(std::move(card));
        m_state = LoadState::loaded;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_error = vornDescription(error);
        m_state = LoadState::failed;
    }
    emit stateChanged();
}

void ModelCardSheetVM::toggle(const QString& fileName)
{
    if (!m_selection)
        return;
    m_selection->toggle(fileName);
    emit selectionChanged();
}

bool ModelCardSheetVM::offersDownloadAllOnError() const
{
    return m_target.source == ModelCardSource::huggingFace && m_target.startTab == ModelCardTab::files;
}

std::optional<QString> ModelCardSheetVM::filesHint() const
{
    if (!m_selection || m_target.source != ModelCardSource::huggingFace)
        return std::nullopt;
    const ModelCardDTO& card = m_selection->card();
    // Adapters and repositories marked unsupported get no hint, whatever their layout.
    if (card.isAdapter.value_or(false) || card.unsupportedReason)
        return std::nullopt;
    if (card.layout == QLatin1String("safetensors"))
        return localized("downloads.card.files.hint.checkpoint",
                         "Files the model needs stay checked. Uncheck the extras you do not want.",
                         "Hint over the files of a checkpoint");
    if (card.layout == QLatin1String("gguf"))
        return localized("downloads.card.files.hint.gguf",
                         "Check the GGUF files to download. A GGUF brings its vision projector with it.",
                         "Hint over the files of a GGUF repository");
    return std::nullopt;
}

QString ModelCardSheetVM::downloadAllTitle() const
{
    // A missing card and a card without a total both become 0, which withSize leaves out of the
    // title.
    const qint64 all = m_selection ? m_selection->card().downloadAllSize.value_or(0) : 0;
    return withSize(localized("downloads.card.download_all", "Download All", "Downloads the whole repository"), all);
}

QString ModelCardSheetVM::downloadSelectedTitle() const
{
    return withSize(localized("downloads.card.download_selected", "Download Selected", "Downloads the checked files"),
                    m_selection ? m_selection->chosenSize() : 0);
}

QString ModelCardSheetVM::updateTitle() const
{
    // Unlike the download titles, this one bypasses withSize and shows its size even when that is
    // zero.
    return localized("downloads.card.update", "Update", "Downloads the files that changed on the hub") + separator
           + formatBytes(m_selection ? m_selection->updateSize() : 0);
}

QString ModelCardSheetVM::viewUpstreamLabel() const
{
    return localized("downloads.card.view_upstream", "View on %1", "Opens the repository's page; the hub's name")
        .arg(modelCardHubName(m_target.source));
}

QStringList ModelCardSheetVM::selectedNames() const
{
    QStringList names;
    if (m_selection) {
        for (const ModelCardFile& file : m_selection->chosenFiles())
            names << file.name;
    }
    return names;
}

QStringList ModelCardSheetVM::updateNames() const
{
    return m_selection ? m_selection->updateRequestNames() : QStringList();
}
