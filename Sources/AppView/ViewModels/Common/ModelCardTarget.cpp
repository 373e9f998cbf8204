/*
 * Maps a hub and a repository id to what is displayed or opened for them: the hub's name, its web
 * address, the tabs and their labels, and an id for the target. The functions keep no state, and a
 * source other than ModelScope is treated as Hugging Face.
 */
#include "AppView/ViewModels/Common/ModelCardTarget.h"

#include "Net/EnumRawValue.h"
#include "Shared/Localized.h"

QString modelCardHubName(ModelCardSource source)
{
    return source == ModelCardSource::modelScope ? QStringLiteral("ModelScope") : QStringLiteral("Hugging Face");
}

std::optional<QUrl> modelCardUpstreamURL(ModelCardSource source, const QString& repoId)
{
    const QString site = source == ModelCardSource::modelScope ? QStringLiteral("https://modelscope.cn/models/")
                                                               : QStringLiteral("https://huggingface.co/");
    // Strict parsing refuses an id with characters a URL may not hold, such as a space, instead of
    // quietly repairing it.
    const QUrl url(site + repoId, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString modelCardTabLabel(ModelCardTab tab)
{
    switch (tab) {
    case ModelCardTab::files:
        return localized("downloads.card.tab.files", "Files", "Tab of the model card listing the repository's files");
    case ModelCardTab::tags:
        return localized("downloads.card.tab.tags", "Tags", "Tab of the model card listing the repository's tags");
    case ModelCardTab::card:
        break;
    }
    return localized("downloads.card.tab.card", "Model Card", "Tab of the model card showing the README");
}

QList<ModelCardTab> modelCardTabs(ModelCardSource source)
{
    if (source == ModelCardSource::modelScope)
        return {ModelCardTab::card, ModelCardTab::tags};
    return {ModelCardTab::card, ModelCardTab::files, ModelCardTab::tags};
}

QString ModelCardTarget::id() const
{
    // The hub's short name keeps equal repository ids apart: "hf:org/model" and "ms:org/model".
    return enumRawValue(source) + u':' + repoId;
}
