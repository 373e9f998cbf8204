/*
 * Checks how a list of ModelDTO values becomes the rows of the tray's models menu, working on
 * plain MenuEntry data with no widget involved. The helpers build small models and flatten results
 * to strings, so that a failed comparison prints readable rows. The tests follow the data in
 * order: filtering and grouping the models, building the whole menu, building one model's item
 * with its submenu, then releasing the loading and unloading marks once the server's list catches
 * up. The last test covers the item IDs that carry a model ID and an action part.
 */
#include "Menubar/MenubarModelsMenu.h"

#include <gtest/gtest.h>

namespace {

// Without a title, displayName stays untouched, which lets tests reach the fallback to the title
// in the settings or to the ID.
ModelDTO model(const char* id, bool loaded = false, bool favorite = false, const char* title = nullptr)
{
    ModelDTO m;
    m.id = QLatin1String(id);
    m.loaded = loaded;
    m.isFavorite = favorite;
    if (title)
        m.displayName = QString::fromUtf8(title);
    return m;
}

QStringList ids(const QList<ModelDTO>& models)
{
    QStringList out;
    for (const ModelDTO& m : models)
        out << m.id;
    return out;
}

// Rows as text: headers in brackets, separators as "--", a check mark as "✓ ".
QStringList rows(const QList<MenuEntry>& entries)
{
    QStringList out;
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::separator)
            out << QStringLiteral("--");
        else if (e.kind == MenuEntry::Kind::header)
            out << QLatin1Char('[') + e.text + QLatin1Char(']');
        else
            out << (e.checked ? QStringLiteral("✓ ") : QString()) + e.text + (e.enabled ? QString() : QStringLiteral(" (off)"));
    }
    return out;
}

// Loaded comes before favorite: "loading-one" is a favorite but still loading, and lands in the
// loaded group. The title falls back from displayName to the settings' name to the ID, so
// "settings-titled" sorts as "beta", ahead of "gamma". The two models titled "Beta" keep their
// input order, b2 before b1.
TEST(ModelsMenuPartition, SplitsByStateAndSortsByTitleStably)
{
    ModelDTO loading = model("loading-one", false, true, "Zeta");
    loading.isLoading = true;
    ModelDTO fromSettings = model("settings-titled");
    fromSettings.settings.emplace();
    fromSettings.settings->displayName = QStringLiteral("beta");
    const QList<ModelDTO> list = {model("g", false, false, "gamma"), model("b2", false, true, "Beta"),
                                  model("a", false, true, "alpha"), model("b1", false, true, "Beta"),
                                  loading, model("m", true, false, "Mid"), fromSettings, model("id-only")};
    const auto p = MenubarModelsMenu::partitionForMenu(list);
    EXPECT_EQ(ids(p.loaded), QStringList({"m", "loading-one"}));
    EXPECT_EQ(ids(p.favorites), QStringList({"a", "b2", "b1"}));
    EXPECT_EQ(ids(p.library), QStringList({"settings-titled", "g", "id-only"}));
}

// An explicit false and a value left at its default both keep the model; only true drops it.
TEST(ModelsMenuPartition, DropsVirtualModelsKeepingOrder)
{
    ModelDTO alias = model("alias");
    alias.isVirtual = true;
    ModelDTO explicitNot = model("real2");
    explicitNot.isVirtual = false;
    EXPECT_EQ(ids(MenubarModelsMenu::visibleMenuModels({model("real"), alias, explicitNot})),
              QStringList({"real", "real2"}));
}

TEST(ModelsMenuEntries, ShowTheListStateAndTheScope)
{
    const MenubarModelsMenu::Marks none;
    using Scope = MenuBarModelScope;
    // The first flag outranks the rest: when it is false there are no rows, even with a model in
    // the list. With it true, a false second flag gives the loading row, and only then does an
    // empty list count as having no models.
    EXPECT_TRUE(MenubarModelsMenu::entries(false, true, {model("a")}, none, Scope::all).isEmpty());
    EXPECT_EQ(rows(MenubarModelsMenu::entries(true, false, {}, none, Scope::all)), QStringList({"Loading… (off)"}));
    EXPECT_EQ(rows(MenubarModelsMenu::entries(true, true, {}, none, Scope::all)), QStringList({"No models available (off)"}));
    EXPECT_EQ(rows(MenubarModelsMenu::entries(true, true, {model("x")}, none, Scope::favorites)),
              QStringList({"No favorite models yet (off)"}));

    ModelDTO big = model("big", true, false, "Big");
    big.actualSizeFormatted = QStringLiteral("4.2 GB");
    big.estimatedSizeFormatted = QStringLiteral("4.0 GB");
    const QList<ModelDTO> list = {model("x", false, false, "Xeno"), model("f", false, true, "Fav"), big};
    // The actual size wins over the estimated 4.0 GB, and separators stand only between groups.
    // The favorites scope below drops the library but keeps the loaded group, although Big is no
    // favorite.
    EXPECT_EQ(rows(MenubarModelsMenu::entries(true, true, list, none, Scope::all)),
              QStringList({"[Loaded]", "✓ Big — 4.2 GB", "--", "[Favorites]", "Fav", "--", "[Library]", "Xeno"}));
    EXPECT_EQ(rows(MenubarModelsMenu::entries(true, true, list, none, Scope::favorites)),
              QStringList({"[Loaded]", "✓ Big — 4.2 GB", "--", "[Favorites]", "Fav"}));
}

TEST(ModelsMenuEntries, ModelItemFollowsStateAndMarks)
{
    ModelDTO m = model("org/model-7b", false, false, "Model 7B");
    m.estimatedSizeFormatted = QStringLiteral("3.9 GB");
    MenubarModelsMenu::Marks marks;
    // Captures by reference and rebuilds the item on each call, so every check below sees the
    // current model and marks.
    const auto primary = [&] { return MenubarModelsMenu::modelItem(m, marks).children.at(0); };

    MenuEntry item = MenubarModelsMenu::modelItem(m, marks);
    EXPECT_EQ(item.text, QStringLiteral("Model 7B"));  // no size while not loaded
    EXPECT_EQ(item.toolTip, QStringLiteral("org/model-7b"));
    EXPECT_FALSE(item.checked);
    EXPECT_EQ(rows(item.children), QStringList({"Load model", "Model Settings…", "Copy name"}));
    EXPECT_EQ(MenubarModelsMenu::primaryAction(m, marks), MenubarModelsMenu::PrimaryAction::load);

    // A local mark alone disables the row and removes its action, before the model itself reports
    // that it is loading.
    marks.loadingIDs.insert(m.id);
    EXPECT_EQ(rows({primary()}), QStringList({"Loading model… (off)"}));
    EXPECT_EQ(MenubarModelsMenu::primaryAction(m, marks), MenubarModelsMenu::PrimaryAction::none);

    // Clearing the marks shows that the model's own isLoading flag is enough to give the same
    // disabled row.
    marks = {};
    m.isLoading = true;
    EXPECT_EQ(MenubarModelsMenu::modelItem(m, marks).text, QStringLiteral("Model 7B — 3.9 GB"));
    EXPECT_EQ(rows({primary()}), QStringList({"Loading model… (off)"}));

    m.isLoading = false;
    m.loaded = true;
    // With no actual size yet, a loaded model shows the estimate; the next lines show the actual
    // size replacing it.
    EXPECT_EQ(MenubarModelsMenu::modelItem(m, marks).text, QStringLiteral("Model 7B — 3.9 GB"));
    m.actualSizeFormatted = QStringLiteral("4.1 GB");
    EXPECT_EQ(MenubarModelsMenu::modelItem(m, marks).text, QStringLiteral("Model 7B — 4.1 GB"));
    EXPECT_EQ(rows({primary()}), QStringList({"Unload model"}));

    // The unloading mark takes precedence over the loaded state, which would otherwise offer
    // "Unload model".
    marks.unloadingIDs.insert(m.id);
    EXPECT_EQ(rows({primary()}), QStringList({"Unloading model… (off)"}));
}

TEST(ModelsMenuMarks, ReconcileReleasesWhatTheListConfirms)
{
    ModelDTO loading = model("loading");
    loading.isLoading = true;
    const QList<ModelDTO> list = {model("idle"), loading, model("up", true)};
    // A loading mark survives only while its model is listed and neither loading nor loaded, so
    // "idle" stays. An unloading mark survives only while its model is still loaded, so "up"
    // stays. "gone" is not in the list and is dropped from both sets, so no mark can outlive its
    // model.
    const QSet<QString> marks = {"idle", "loading", "up", "gone"};
    EXPECT_EQ(MenubarModelsMenu::reconcileLoading(marks, list), QSet<QString>({"idle"}));
    EXPECT_EQ(MenubarModelsMenu::reconcileUnloading(marks, list), QSet<QString>({"up"}));
}

TEST(ModelsMenuIDs, RoundTripModelIDsWithAnyCharacters)
{
    // The slash, colon and line break would expose a parser that confuses characters of the model
    // ID with its own separator.
    for (const QString& id : {QStringLiteral("plain"), QStringLiteral("org/name:q4"), QStringLiteral("a\nb")}) {
        const auto parsed = MenubarModelsMenu::parseItemID(MenubarModelsMenu::itemID(id, "copy"));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->modelID, id);
        EXPECT_EQ(parsed->part, QStringLiteral("copy"));
    }
    EXPECT_FALSE(MenubarModelsMenu::parseItemID(QStringLiteral("quit")));
}

} // namespace
