#pragma once

#include "Net/DTO/ModelCardDTO.h"

#include <QSet>
#include <QStringList>

// The user's choice of files on a model card and what it allows: which files
// a download takes, what it needs on disk and which download actions stand.
class ModelCardFileSelection {
public:
    // Starts with every non-local file that is preselected or outdated.
    explicit ModelCardFileSelection(ModelCardDTO card);

    const ModelCardDTO& card() const { return m_card; }
    const QSet<QString>& chosenNames() const { return m_chosen; }

    // Local files never count; required ones always do.
    bool isChosen(const ModelCardFile& file) const;
    // Flips the file named so (with its group, and its projector when
    // choosing); required and local files do not change.
    void toggle(const QString& name);

    QList<ModelCardFile> chosenFiles() const;
    qint64 chosenSize() const;
    QList<ModelCardFile> updateFiles() const;
    qint64 updateSize() const;
    // Every name the card lists as changed, sorted, listed or not.
    QStringList updateRequestNames() const;

    bool offersDownloads() const;
    bool spaceWarning() const;
    bool canDownloadAll() const;
    bool canDownloadChosen() const;
    bool canUpdate() const;

private:
    bool hasRoomFor(qint64 bytes) const;
    void setChosen(const ModelCardFile& file, bool chosen);

    ModelCardDTO m_card;
    QList<ModelCardFile> m_files;
    QSet<QString> m_chosen;
};
