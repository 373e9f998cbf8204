/*
 * Builds one row from a copy of a model's data and turns clicks into the caller's callbacks,
 * passing the model id. The static helpers derive title, alias, icon and summary from the data,
 * and the constructor lays them out once; no code here refreshes them, so changed data needs a new
 * row. Entering and leaving only set a flag, which showHoverGroup combines with the deletion state
 * to show or hide the copy and remove buttons. Mouse releases that no child accepts end at the
 * row, which opens the settings.
 */
#include "AppView/Screens/Common/ModelsLibraryRow.h"

#include "AppView/Screens/Common/ModelIconTile.h"
#include "AppView/Screens/Models/LoadToggle.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/BareToolButton.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/FormatBytes.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString separator = QStringLiteral(" · ");

// The colour is drawn into the pixmap, so the icon keeps it until setIcon is called again, as the
// constructor does to swap in the hourglass. The button has no parent yet; it gets one when its
// layout is installed on a widget.
QToolButton* symbolButton(const QString& symbol, qreal points, const QColor& color, const QString& help)
{
    auto* button = new BareToolButton;
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(SymbolIcon::pixmap(symbol, points, color, 2));
    // The size is cut to whole points and given 4 to spare: 12 points make a 16 by 16 icon, 11
    // points one of 15 by 15.
    button->setIconSize(QSize(int(points) + 4, int(points) + 4));
    button->setToolTip(help);
    return button;
}

// The pill of a pending update; a click opens the update's review.
class UpdateBadge : public QWidget {
public:
    // Takes the callback by value and moves it into the member of the same name; the update itself
    // is read only here, so the badge keeps no reference to it.
    UpdateBadge(const HFModelUpdateDTO& update, const QString& title, std::function<void()> review)
        : review(std::move(review))
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new StatusPill(StatusPill::Status::custom(
            QColor(0xF5, 0xB7, 0x00), localized("models.updates.available", "Update available", "Label of the update pill"),
            true)));
        setToolTip(localized("models.updates.details", "%1 files · %2", "Changed files and their size")
                       .arg(update.files)
                       .arg(formatBytes(update.size)));
        setAccessibleName(localized("models.updates.preview_label", "Review update for %1",
                                    "Accessible name of the update pill")
                              .arg(title));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Press and release are both accepted because an ignored mouse event travels up to the parent,
    // where the row's release handler would open the settings on top of the review.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // Letting go outside the pill cancels the click, as on an ordinary button.
        if (rect().contains(event->position().toPoint()))
            review();
    }

private:
    std::function<void()> review;
};

void copyText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

}

// The first name that is set wins: the model's own, then the one in its settings, then the id, so
// there is a result for a model without any naming.
QString ModelsLibraryRow::title(const ModelDTO& model)
{
    if (model.displayName)
        return *model.displayName;
    if (model.settings && model.settings->displayName)
        return *model.settings->displayName;
    return model.id;
}

// An empty alias counts as none, so callers can show or copy a returned value without checking it
// again.
std::optional<QString> ModelsLibraryRow::alias(const ModelDTO& model)
{
    if (model.settings && model.settings->modelAlias && !model.settings->modelAlias->isEmpty())
        return model.settings->modelAlias;
    return std::nullopt;
}

// Tells whether the id would add anything next to the title. For the id "small", the titles
// "small" and "team/small" give nothing, while "My model" gives "small". The slash is part of the
// comparison so that a title such as "verysmall" does not count as showing the id.
std::optional<QString> ModelsLibraryRow::idNotInTitle(const ModelDTO& model)
{
    const QString name = title(model);
    if (name == model.id || name.endsWith(u'/' + model.id))
        return std::nullopt;
    return model.id;
}

// Looks the type up in a short list built on the first call. An unset optional equals no string,
// so a model without a type falls through to the same text symbol as one with an unlisted type.
QString ModelsLibraryRow::iconSymbol(const std::optional<QString>& modelType)
{
    static const QList<std::pair<QString, QString>> symbols{
        {QStringLiteral("vlm"), QStringLiteral("text.below.photo")},
        {QStringLiteral("embedding"), QStringLiteral("square.stack.3d.up")},
        {QStringLiteral("reranker"), QStringLiteral("text.line.first.and.arrowtriangle.forward")},
        {QStringLiteral("decision"), QStringLiteral("arrow.triangle.branch")},
        {QStringLiteral("audio_stt"), QStringLiteral("waveform.and.mic")},
        {QStringLiteral("audio_tts"), QStringLiteral("waveform")},
        {QStringLiteral("audio_sts"), QStringLiteral("person.wave.2")},
    };
    for (const auto& [type, symbol] : symbols) {
        if (modelType == type)
            return symbol;
    }
    return QStringLiteral("text.alignleft");
}

// Alias, the id when the title does not show it, then the detail tags.
QString ModelsLibraryRow::summary(const ModelDTO& model)
{
    QStringList parts;
    if (const auto name = alias(model))
        parts << *name;
    if (const auto id = idNotInTitle(model))
        parts << *id;
    // Adds the label of the first option that matches. Options with an empty value are passed
    // over, so they never label a model, and an unset or unlisted type simply adds no tag.
    for (const SettingsOption& option : ModelSettingsScreenVM::modelTypeOptions()) {
        if (!option.value.isEmpty() && model.modelType == option.value) {
            parts << option.label;
            break;
        }
    }
    // The ready-made size text is preferred; the byte count is formatted here for models that come
    // without one.
    parts << model.estimatedSizeFormatted.value_or(formatBytes(model.estimatedSize));
    if (model.sourceType == QLatin1String("hf_cache"))
        parts << localized("models.library.hf_cache.badge", "HF cache", "Tag of a model in the shared cache");
    // value_or returns a list by value, which the loop keeps alive until it ends; an unset list
    // becomes an empty one and adds nothing.
    for (const ExternalEngineOption& engine : model.externalEngines.value_or(QList<ExternalEngineOption>{})) {
        if (engine.compatible)
            parts << engine.label;
    }
    if (model.modelFormat == QLatin1String("gguf"))
        parts << QStringLiteral("GGUF");
    // For example, a model with the alias "fast", its id as title, no type, the size text "4.2
    // GB", no compatible engine, a source other than the shared cache and the gguf format gives
    // "fast · 4.2 GB · GGUF".
    return parts.join(separator);
}

// The parameters hide the members of the same names throughout the body, and the actions parameter
// has already been moved from. The lambdas therefore go through this->, which reaches the row's
// own copies, still there when a click comes.
ModelsLibraryRow::ModelsLibraryRow(const ModelDTO& model, bool isLoaded, const std::optional<QString>& deletingID,
                                   const std::optional<HFModelUpdateDTO>& update, ModelsLibraryActions actions,
                                   QWidget* parent)
    : QWidget(parent)
    , model(model)
    , deletingID(deletingID)
    , actions(std::move(actions))
{
    const VORNTheme& theme = vornTheme();
    const bool favorite = model.isFavorite.value_or(false);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto* star = symbolButton(favorite ? QStringLiteral("star.fill") : QStringLiteral("star"), 12,
                              favorite ? QColor(0xF5, 0xB7, 0x00) : theme.textTertiary,
                              favorite ? localized("models.library.favorite_on.help", "Favorite — click to remove",
                                                   "Tooltip of the filled star")
                                       : localized("models.library.favorite_off.help", "Add to favorites",
                                                   "Tooltip of the outlined star"));
    // Sends the opposite of the state the row was built with. The star does not change by itself:
    // until the row is built anew, a second click asks for the same state again.
    connect(star, &QToolButton::clicked, this, [this, favorite] { this->actions.toggleFavorite(this->model.id, !favorite); });
    line->addWidget(star);
    line->addWidget(new ModelIconTile(iconSymbol(model.modelType), 26));

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto* name = new ThemeText(title(model), themeFont(13, QFont::Medium), themeColor(&VORNTheme::text));
    name->setLines(ThemeText::Lines::single);
    titleLine->addWidget(name, 1);
    if (update) {
        titleLine->addWidget(new UpdateBadge(*update, title(model), [this] { this->actions.reviewUpdate(this->model.id); }));
        // Without a pill the title takes all the free width. With one, the title's stretch is
        // dropped and an empty stretch is put at the end, so the pill follows the title directly
        // instead of sitting at the far side.
        titleLine->setStretch(0, 0);
        titleLine->addStretch(1);
    }
    text->addLayout(titleLine);
    auto* details = new ThemeText(summary(model), themeFont(11), themeColor(&VORNTheme::textSecondary));
    details->setLines(ThemeText::Lines::single);
    text->addWidget(details);
    line->addLayout(text, 1);
    line->addSpacing(8);

    hoverGroup = new QWidget;
    auto* group = new QHBoxLayout(hoverGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(2);
    const auto shownAlias = alias(model);
    // Copies the alias where there is one, else the id, and the tooltip follows the same choice.
    group->addWidget(new CopyIconButton(shownAlias.value_or(model.id), {},
                                        shownAlias ? localized("models.library.copy_alias", "Copy alias", "Copies the alias")
                                                   : localized("common.copy_model_id", "Copy model ID", "Copies the id")));
    const bool deletingThis = deletingID == model.id;
    auto* remove = symbolButton(QStringLiteral("trash"), 11, theme.textSecondary,
                                localized("models.library.remove.help", "Remove from disk", "Deletes the model"));
    if (deletingThis)
        remove->setIcon(SymbolIcon::pixmap(QStringLiteral("hourglass"), 11, theme.textSecondary, 2));
    // The button is off in a row that is given any deletion id, not just that of its own model, so
    // no second removal can be requested from it meanwhile. The hourglass marks the one row whose
    // model is being deleted.
    remove->setEnabled(!deletingID);
    connect(remove, &QToolButton::clicked, this, [this] { this->actions.requestRemove(this->model.id); });
    group->addWidget(remove);
    // Opacity is used rather than hiding, as a hidden widget gives up its space in the layout and
    // the toggle would shift when the pointer enters. The group takes ownership of the effect.
    hoverOpacity = new QGraphicsOpacityEffect(hoverGroup);
    hoverGroup->setGraphicsEffect(hoverOpacity);
    line->addWidget(hoverGroup);

    line->addWidget(new LoadToggle(isLoaded, model.isLoading, [this] { this->actions.load(this->model.id); },
                                   [this] { this->actions.unload(this->model.id); }));

    auto* chevron = new QLabel;
    chevron->setPixmap(SymbolIcon::pixmap(QStringLiteral("chevron.right"), 11, theme.textTertiary, devicePixelRatioF()));
    // Clicks on the chevron go to the row beneath it, so they open the settings too.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(chevron);
    // Has to come after the effect is made and the buttons are in the group, since it uses the
    // effect and walks through the children.
    showHoverGroup();
}

// Hidden, the group keeps its place and lets clicks through to the row.
void ModelsLibraryRow::showHoverGroup()
{
    // The row being deleted shows its group even without the pointer, so the hourglass stays in
    // view.
    const bool shown = hovered || deletingID == model.id;
    hoverOpacity->setOpacity(shown ? 1.0 : 0.0);
    hoverGroup->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    // findChildren searches at every depth, so widgets nested inside the buttons switch along with
    // them.
    for (QWidget* child : hoverGroup->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
}

void ModelsLibraryRow::enterEvent(QEnterEvent* event)
{
    hovered = true;
    showHoverGroup();
    QWidget::enterEvent(event);
}

void ModelsLibraryRow::leaveEvent(QEvent* event)
{
    hovered = false;
    showHoverGroup();
    QWidget::leaveEvent(event);
}

void ModelsLibraryRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button counts, and only when it is let go inside the row; dragging off before
    // the release cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        actions.openSettings(model.id);
}

void ModelsLibraryRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // This entry copies the id even when there is an alias, unlike the button in the hover group,
    // which prefers the alias.
    menu.addAction(localized("common.copy_model_id", "Copy model ID", "Copies the id"), [this] { copyText(model.id); });
    // The entry is there only for a model with an alias. The lambda holds its own copy of it, as
    // the variable ends with this statement while the menu runs later.
    if (const auto name = alias(model))
        menu.addAction(localized("models.library.copy_alias", "Copy alias", "Copies the alias"),
                       [name] { copyText(*name); });
    menu.addAction(localized("models.library.settings.help", "Settings", "Opens the model's settings"),
                   [this] { actions.openSettings(model.id); });
    menu.addSeparator();
    QAction* remove = menu.addAction(localized("models.library.remove.help", "Remove from disk", "Deletes the model"),
                                     [this] { actions.requestRemove(model.id); });
    // Follows the same rule as the trash button: no removal while one is under way.
    remove->setEnabled(!deletingID);
    menu.exec(event->globalPos());
}
