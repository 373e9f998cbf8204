/*
 * Builds the rows of the Models menu from a model list and the marks of requests still under way.
 * entries() splits the list with partitionForMenu() and gives each section a header and one
 * modelItem() per model. The row ids come from itemID(), and parseItemID() takes them apart again
 * to tell which model and which action a row stands for. The reconcile functions thin out the
 * marks against a list, and primaryAction() must choose by the same conditions as modelItem(), or
 * a row would do something other than it says.
 */
#include "Menubar/MenubarModelsMenu.h"

#include "Shared/Localized.h"
#include "Theme/ModelOrdering.h"

#include <QCollator>

#include <algorithm>

namespace {

// A function, not a global: ids are also built while other files' globals initialise.
QString prefix()
{
    return QStringLiteral("model:");
}

// The collator compares by language rules rather than character codes. The stable sort keeps equal
// titles in list order, so such rows do not swap places between two builds of the same list.
void sortByTitle(QList<ModelDTO>& models)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(models.begin(), models.end(), [&](const ModelDTO& a, const ModelDTO& b) {
        return collator.compare(modelTitle(a), modelTitle(b)) < 0;
    });
}

// Points into the given list, so the result is good only while that list lives unchanged.
const ModelDTO* firstWithID(const QList<ModelDTO>& models, const QString& id)
{
    const auto it = std::find_if(models.begin(), models.end(), [&](const ModelDTO& m) { return m.id == id; });
    return it == models.end() ? nullptr : &*it;
}

// While a model is loading its actual size is passed over for the estimate. The estimate also
// stands in when the actual size is missing or empty, and with neither the text is empty.
QString sizeText(const ModelDTO& model)
{
    if (!model.isLoading && model.actualSizeFormatted && !model.actualSizeFormatted->isEmpty())
        return *model.actualSizeFormatted;
    return model.estimatedSizeFormatted.value_or(QString());
}

MenuEntry action(QString id, QString text, QString symbol, bool enabled = true)
{
    MenuEntry entry = MenuEntry::make(std::move(id), MenuEntry::Kind::action, std::move(text), std::move(symbol));
    entry.enabled = enabled;
    return entry;
}

} // namespace

MenubarModelsMenu::Partition MenubarModelsMenu::partitionForMenu(const QList<ModelDTO>& models)
{
    Partition partition;
    for (const ModelDTO& model : models) {
        // Tested before the favourite flag, so a loaded favourite appears under Loaded only and
        // each model lands in exactly one list. An unset favourite flag counts as false.
        if (model.loaded || model.isLoading)
            partition.loaded.append(model);
        else if (model.isFavorite.value_or(false))
            partition.favorites.append(model);
        else
            partition.library.append(model);
    }
    sortByTitle(partition.loaded);
    sortByTitle(partition.favorites);
    sortByTitle(partition.library);
    return partition;
}

// Drops virtual models; an unset flag counts as not virtual. entries() does not filter by itself,
// so the caller decides whether to run the list through here first.
QList<ModelDTO> MenubarModelsMenu::visibleMenuModels(const QList<ModelDTO>& models)
{
    QList<ModelDTO> visible;
    std::copy_if(models.begin(), models.end(), std::back_inserter(visible),
                 [](const ModelDTO& model) { return !model.isVirtual.value_or(false); });
    return visible;
}

// Once the list shows the model as loading, its own isLoading keeps the row in the loading state
// and the mark is no longer needed.
QSet<QString> MenubarModelsMenu::reconcileLoading(const QSet<QString>& ids, const QList<ModelDTO>& models)
{
    QSet<QString> kept;
    for (const QString& id : ids)
        if (const ModelDTO* model = firstWithID(models, id); model && !model->loaded && !model->isLoading)
            kept.insert(id);
    return kept;
}

// Tests `loaded` alone, so the mark lasts as long as the list still reports the model as loaded.
QSet<QString> MenubarModelsMenu::reconcileUnloading(const QSet<QString>& ids, const QList<ModelDTO>& models)
{
    QSet<QString> kept;
    for (const QString& id : ids)
        if (const ModelDTO* model = firstWithID(models, id); model && model->loaded)
            kept.insert(id);
    return kept;
}

QList<MenuEntry> MenubarModelsMenu::entries(bool serverRunning, bool fetched, const QList<ModelDTO>& models,
                                            const Marks& marks, MenuBarModelScope scope)
{
    if (!serverRunning)
        return {};
    // An empty list has two meanings, and `fetched` tells them apart: the server has no models, or
    // its answer has not come yet.
    if (models.isEmpty())
        return {fetched ? MenuEntry::info(QStringLiteral("models.empty"),
                                          localized("menubar.models.empty", "No models available"))
                        : MenuEntry::info(QStringLiteral("models.fetching"),
                                          localized("menubar.models.fetching", "Loading\u2026"))};
    const Partition partition = partitionForMenu(models);
    // A null model list means the scope leaves the section out; the loop skips it just like an
    // empty one. The lists belong to `partition`, which must outlive this table.
    const struct {
        const char* id;
        QString title;
        const QList<ModelDTO>* models;
    } sections[] = {
        {"models.section.loaded", localized("menubar.models.section.loaded", "Loaded"), &partition.loaded},
        {"models.section.favorites", localized("menubar.models.section.favorites", "Favorites"), &partition.favorites},
        {"models.section.library", localized("menubar.models.section.library", "Library"),
         scope == MenuBarModelScope::all ? &partition.library : nullptr},
    };
    QList<MenuEntry> rows;
    for (const auto& section : sections) {
        if (!section.models || section.models->isEmpty())
            continue;
        // Only a section that follows another gets a separator. With nothing loaded, Favorites
        // opens the menu without one, and a Library after it is preceded by
        // models.section.library.separator.
        if (!rows.isEmpty())
            rows.append(MenuEntry::separator(QLatin1String(section.id) + QStringLiteral(".separator")));
        rows.append(MenuEntry::header(QLatin1String(section.id), section.title));
        for (const ModelDTO& model : *section.models)
            rows.append(modelItem(model, marks));
    }
    // Only the favourites scope gets here, since with the whole library shown every model falls
    // into some section. Three unloaded models, none a favourite, give this single row.
    if (rows.isEmpty())
        rows.append(MenuEntry::info(QStringLiteral("models.no_favorites"),
                                    localized("menubar.models.no_favorites", "No favorite models yet")));
    return rows;
}

MenubarModelsMenu::PrimaryAction MenubarModelsMenu::primaryAction(const ModelDTO& model, const Marks& marks)
{
    // Marks outrank the model's own state: a loaded model with an unloading mark offers no action,
    // so the same request is not sent twice from the menu.
    if (marks.unloadingIDs.contains(model.id) || model.isLoading || marks.loadingIDs.contains(model.id))
        return PrimaryAction::none;
    return model.loaded ? PrimaryAction::unload : PrimaryAction::load;
}

MenuEntry MenubarModelsMenu::modelItem(const ModelDTO& model, const Marks& marks)
{
    MenuEntry item = MenuEntry::make(itemID(model.id), MenuEntry::Kind::submenu, modelTitle(model));
    // Tray menus show one line per row, so the size follows the title.
    const QString size = model.loaded || model.isLoading ? sizeText(model) : QString();
    if (!size.isEmpty())
        item.text += QStringLiteral(" \u2014 ") + size;
    item.checked = model.loaded;
    item.toolTip = model.id;
    // Folders often differ only at their end (…-Q4_K_M, …-Q5_K_M), and the size follows the name.
    item.wholeText = true;

    MenuEntry primary;
    // The order matters: a model marked for unloading is usually still loaded in the list, and
    // testing that first would offer to unload it again. Both waiting states use a disabled row,
    // matching PrimaryAction::none.
    if (marks.unloadingIDs.contains(model.id))
        primary = action(itemID(model.id, "primary"), localized("menubar.models.unloading", "Unloading model\u2026"),
                         QStringLiteral("hourglass"), false);
    else if (model.isLoading || marks.loadingIDs.contains(model.id))
        primary = action(itemID(model.id, "primary"), localized("menubar.models.loading", "Loading model\u2026"),
                         QStringLiteral("hourglass"), false);
    else if (!model.loaded)
        primary = action(itemID(model.id, "primary"), localized("menubar.models.load", "Load model"),
                         QStringLiteral("play.circle"));
    else
        primary = action(itemID(model.id, "primary"), localized("menubar.models.unload", "Unload model"),
                         QStringLiteral("eject"));
    // The first row is present in every state, so Settings and Copy keep their places while a
    // model loads or unloads.
    item.children = {
        primary,
        action(itemID(model.id, "settings"), localized("menubar.models.settings", "Model Settings\u2026"),
               QStringLiteral("gearshape")),
        action(itemID(model.id, "copy"), localized("menubar.models.copy_name", "Copy name"), QStringLiteral("doc.on.doc")),
    };
    return item;
}

// For model abc the row id is model:abc, and its copy action has the same text followed by a line
// break and copy. Without a part no line break is added, which is how parseItemID() knows the
// model's own row.
QString MenubarModelsMenu::itemID(const QString& modelID, const char* part)
{
    return part ? prefix() + modelID + QLatin1Char('\n') + QLatin1String(part) : prefix() + modelID;
}

std::optional<MenubarModelsMenu::ItemRef> MenubarModelsMenu::parseItemID(const QString& id)
{
    // The colon in the prefix keeps out the menu's other rows: models.empty has an s in that place
    // and gives nullopt.
    if (!id.startsWith(prefix()))
        return std::nullopt;
    const QString rest = id.mid(prefix().size());
    const qsizetype split = rest.lastIndexOf(QLatin1Char('\n'));
    // No line break means the model's own row, returned with an empty part. Otherwise the text
    // after the last break is the part, handed back as it stands, so the caller has to deal with
    // unknown names.
    if (split < 0)
        return ItemRef{rest, {}};
    return ItemRef{rest.left(split), rest.mid(split + 1)};
}
