#pragma once

#include "Net/RecordFields.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The hub whose repository a model card shows.
enum class ModelCardSource { huggingFace, modelScope };

VORN_ENUM(ModelCardSource, {ModelCardSource::huggingFace, "hf"}, {ModelCardSource::modelScope, "ms"})

// The hub's own name ("Hugging Face", "ModelScope"); never translated.
QString modelCardHubName(ModelCardSource source);
// The repository's page on the hub's web site; none when the id does not make
// a valid address there.
std::optional<QUrl> modelCardUpstreamURL(ModelCardSource source, const QString& repoId);

// The tabs of a model card, in the order they are offered.
enum class ModelCardTab { card, files, tags };

QString modelCardTabLabel(ModelCardTab tab);
// ModelScope reports no file list, so its card has no Files tab.
QList<ModelCardTab> modelCardTabs(ModelCardSource source);

// Which card a presenter shows and on which tab it opens. Two targets of one
// repository on one hub share an id even when they open on different tabs.
struct ModelCardTarget {
    QString repoId;
    ModelCardSource source = ModelCardSource::huggingFace;
    ModelCardTab startTab = ModelCardTab::card;

    QString id() const;
    bool operator==(const ModelCardTarget&) const = default;
};
