#pragma once

#include "Menubar/MenuBarModelScope.h"
#include "Menubar/MenuEntry.h"
#include "Net/DTO/ModelDTO.h"

#include <QList>
#include <QSet>
#include <QString>

// The tray's Models submenu as pure functions of the model list and the
// marks of loads and unloads sent from the menu and not yet seen in a list.
class MenubarModelsMenu {
public:
    struct Partition {
        QList<ModelDTO> loaded;     // loaded or loading
        QList<ModelDTO> favorites;  // of the rest, the favourites
        QList<ModelDTO> library;    // all others
    };

    struct Marks {
        QSet<QString> loadingIDs;
        QSet<QString> unloadingIDs;
    };

    // What a model's first sub-item does when chosen.
    enum class PrimaryAction { none, load, unload };

    // Each list sorted by title, case-insensitively, equal titles in list order.
    static Partition partitionForMenu(const QList<ModelDTO>& models);
    static QList<ModelDTO> visibleMenuModels(const QList<ModelDTO>& models);
    // The marks a fetched list still needs: a load until the model is loaded
    // or loading, an unload until it is not loaded; a model gone drops its mark.
    static QSet<QString> reconcileLoading(const QSet<QString>& ids, const QList<ModelDTO>& models);
    static QSet<QString> reconcileUnloading(const QSet<QString>& ids, const QList<ModelDTO>& models);

    // The submenu's rows; none while the server does not run.
    static QList<MenuEntry> entries(bool serverRunning, bool fetched, const QList<ModelDTO>& models,
                                    const Marks& marks, MenuBarModelScope scope);
    static MenuEntry modelItem(const ModelDTO& model, const Marks& marks);
    static PrimaryAction primaryAction(const ModelDTO& model, const Marks& marks);

    // Row ids: "model:<id>", its sub-items that followed by a line break and
    // "primary", "settings" or "copy" (a model id never holds a line break).
    static QString itemID(const QString& modelID, const char* part = nullptr);
    struct ItemRef {
        QString modelID;
        QString part;
    };
    static std::optional<ItemRef> parseItemID(const QString& id);
};
