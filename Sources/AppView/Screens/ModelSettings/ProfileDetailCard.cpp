/*
 * Builds the card once, in the constructor, from the Inputs it keeps: a header with icon, title,
 * badges, subtitle and action buttons, then an optional expose switch, then the settings sections.
 * There are no setters, so a changed profile needs a new card. Working edits take precedence over
 * the other states when icon, subtitle and badges are chosen. An action appears only if its
 * callback is set and the profile's state allows it. Colours are passed on as functions of the
 * theme rather than as fixed values.
 */
#include "AppView/Screens/ModelSettings/ProfileDetailCard.h"

#include "AppView/Screens/ModelSettings/ProfileDetailSections.h"
#include "AppView/Screens/ModelSettings/ProfileScopeMeta.h"
#include "AppView/Screens/ModelSettings/ProfileSurface.h"
#include "AppView/Screens/ModelSettings/ScopeDot.h"
#include "AppView/Utils/ProfileSettingsReaders.h"
#include "Shared/Localized.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ReadableColor.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 36-point tile at the start of the header: a gradient and a symbol.
class IconBox : public QWidget {
public:
    // The colours are kept as functions and resolved in paintEvent, so each repaint uses the theme
    // of that moment.
    IconBox(QString symbol, ThemeColor top, ThemeColor bottom, ThemeColor ink)
        : symbol(std::move(symbol)), top(std::move(top)), bottom(std::move(bottom)), ink(std::move(ink))
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VORNTheme& theme = vornTheme();
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, top(theme));
        fill.setColorAt(1, bottom(theme));
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), fill);
        // The 16-wide symbol is centred in the tile: 10 + 16 + 10 = 36.
        SymbolIcon::paint(painter, symbol, QRectF(10, 10, 16, 16), ink(theme));
    }

private:
    QString symbol;
    ThemeColor top;
    ThemeColor bottom;
    ThemeColor ink;
};

// Builds a small label on a rounded surface. Without a border the outline is both transparent and
// 0 wide; with one it is 0.5 wide. The caller places the returned widget in a layout, which gives
// it a parent.
QWidget* badge(const QString& text, ThemeColor fg, ThemeColor bg, std::optional<ThemeColor> border)
{
    auto* surface = new ProfileSurface(std::move(bg), border.value_or(fixedColor(Qt::transparent)), 4);
    surface->setOutline(border ? 0.5 : 0);
    auto* line = new QHBoxLayout(surface);
    line->setContentsMargins(6, 2, 6, 2);
    auto* label = new ThemeText(text, themeCapsFont(9.5, QFont::Black, 0.7), std::move(fg));
    label->setLines(ThemeText::Lines::single);
    line->addWidget(label);
    // Keeps the badge at the size of its text when the title row has room to spare.
    surface->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return surface;
}

// Captures the scope by value, because the returned function outlives this call. No scope is
// allowed and is handed on as it is.
ThemeColor scopeColor(std::optional<ProfileScope> scope)
{
    return [scope](const VORNTheme& theme) { return ProfileScopeMeta::color(scope, theme); };
}

// Wraps a theme colour without resolving it, so the faded shade follows the same theme as the
// colour it came from.
ThemeColor faded(ThemeColor color, qreal opacity)
{
    return [color = std::move(color), opacity](const VORNTheme& theme) { return withOpacity(color(theme), opacity); };
}

}

ProfileDetailCard::ProfileDetailCard(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , in(std::move(inputs))
{
    setObjectName(QStringLiteral("profile-detail-card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 14);
    auto* card = new ProfileSurface(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder), 14);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    // Compact changes only the padding of the card here.
    const int pad = in.compact ? 12 : 14;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(14);
    column->addWidget(header());
    // The callback decides whether the row exists at all; the stored exposeAsModel value only
    // decides what the row shows.
    if (in.onToggleExpose)
        column->addWidget(exposeRow());
    body = new ProfileDetailSections(in.settings);
    column->addWidget(body);
}

QString ProfileDetailCard::subtitleText() const
{
    return subtitleText(in);
}

// The order of the tests matters: working edits come first, with or without a base, then a missing
// scope means the server defaults, and only a stored profile reaches the count. Being static, it
// gives the subtitle for any inputs without building a card.
QString ProfileDetailCard::subtitleText(const Inputs& in)
{
    if (in.isWorking && in.basedOn)
        return localized("profile.detail.subtitle.working_based_on", "Working profile · based on %1 (%2)",
                         "Card subtitle of edits of a profile: its name, its scope label")
            .arg(in.basedOn->name, ProfileScopeMeta::label(in.basedOn->scope));
    if (in.isWorking)
        return localized("profile.detail.subtitle.working_defaults", "Working profile · based on server defaults",
                         "Card subtitle of edits without a profile");
    if (!in.scope)
        return localized("profile.detail.subtitle.defaults",
                         "Falls back here when no profile is set, or when a profile leaves a field empty",
                         "Card subtitle of the server defaults");
    qint64 count = 0;
    // Counts only values that are not empty: a map of five entries, two of them empty, reads
    // "settings: 3".
    for (auto it = in.settings.cbegin(); it != in.settings.cend(); ++it)
        count += !ProfileSettingsReaders::isEmptyValue(it.value());
    return localized("profile.detail.subtitle.named", "%1 profile · settings: %2",
                     "Card subtitle of a stored profile: scope label, number of settings")
        .arg(ProfileScopeMeta::label(*in.scope), QString::number(count));
}

QString ProfileDetailCard::iconSymbol() const
{
    // Tested before the scope, so working edits show the same symbol whether or not a scope is
    // set.
    if (in.isWorking)
        return QStringLiteral("sparkles");
    return in.scope ? QStringLiteral("cpu") : QStringLiteral("gauge.medium");
}

// Compares with the text on display, so callers must pass the localized wording. The delete button
// has no text and is found by its symbol instead, and only for "trash". Returns null when the
// header did not create the button.
VORNButton* ProfileDetailCard::button(const QString& text) const
{
    for (VORNButton* candidate : buttons)
        if (candidate->text() == text || (text == QLatin1String("trash") && candidate->symbol() == text))
            return candidate;
    return nullptr;
}

QStringList ProfileDetailCard::buttonTexts() const
{
    QStringList texts;
    // Falls back to the symbol, so the delete button is listed as "trash", the same key that
    // button() accepts.
    for (VORNButton* candidate : buttons)
        texts << (candidate->text().isEmpty() ? candidate->symbol() : candidate->text());
    return texts;
}

// Lays out icon, texts and actions in one row, and fills badgeTexts and buttons along the way. It
// must therefore run once per card, since a second call would append everything again.
QWidget* ProfileDetailCard::header()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    IconBox* icon = nullptr;
    if (in.isWorking)
        icon = new IconBox(iconSymbol(), themeColor(&VORNTheme::amberDot), faded(themeColor(&VORNTheme::amberDot), 0.8),
                           fixedColor(Qt::white));
    else if (in.isActive && in.scope)
        icon = new IconBox(iconSymbol(), scopeColor(in.scope), faded(scopeColor(in.scope), 0.8), fixedColor(Qt::white));
    else
        icon = new IconBox(iconSymbol(), themeColor(&VORNTheme::codeBg), themeColor(&VORNTheme::codeBg),
                           themeColor(&VORNTheme::textSecondary));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* title = new ThemeText(in.name, themeFont(16, QFont::DemiBold), themeColor(&VORNTheme::text));
    title->setLines(ThemeText::Lines::single);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    const auto addBadge = [&](const QString& text, ThemeColor fg, ThemeColor bg, std::optional<ThemeColor> border) {
        // Recorded beside the widget so that badges() can report the texts without searching the
        // layout.
        badgeTexts << text;
        titleRow->addWidget(badge(text, std::move(fg), std::move(bg), std::move(border)), 0, Qt::AlignVCenter);
    };
    // Working edits never carry ACTIVE, even if isActive is set. A stored profile can have two
    // badges: with isActive and isWorkingBase both set it shows ACTIVE and then BASE OF WORKING.
    if (in.isActive && !in.isWorking)
        addBadge(localized("profile.detail.badge.active", "ACTIVE", "Badge of the profile the model follows"),
                 fixedColor(Qt::white), themeColor(&VORNTheme::greenDot), std::nullopt);
    if (in.isWorking)
        addBadge(localized("profile.detail.badge.unsaved", "UNSAVED", "Badge of unsaved working settings"),
                 fixedColor(QColor::fromRgb(26, 20, 7)), themeColor(&VORNTheme::amberDot), std::nullopt);
    else if (in.isWorkingBase)
        addBadge(localized("profile.detail.badge.base_of_working", "BASE OF WORKING",
                           "Badge of the profile the working settings came from"),
                 themeColor(&VORNTheme::textSecondary), fixedColor(Qt::transparent), themeColor(&VORNTheme::inputBorder));
    // Takes up the spare width, so the badges stay next to the title.
    titleRow->addStretch(1);
    texts->addLayout(titleRow);

    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(6);
    // Unlike the icon, the dot shows the scope's colour for inactive profiles too.
    subtitleRow->addWidget(new ScopeDot(6, in.isWorking ? themeColor(&VORNTheme::amberDot) : scopeColor(in.scope)), 0,
                           Qt::AlignVCenter);
    auto* subtitle = new ThemeText(subtitleText(), themeFont(11), themeColor(&VORNTheme::textSecondary));
    subtitle->setLines(ThemeText::Lines::single);
    subtitleRow->addWidget(subtitle, 1, Qt::AlignVCenter);
    texts->addLayout(subtitleRow);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    const VORNButtonStyle::Size small = VORNButtonStyle::Size::small;
    // Every header button is made here, so the order of the calls below is both the order on
    // screen and the order of buttonTexts(). The button is returned for callers that need to style
    // it further.
    const auto add = [&](const QString& text, VORNButtonStyle::Kind kind, const std::function<void()>& action) {
        auto* button = new VORNButton(text, {kind, small}, action);
        buttons << button;
        actions->addWidget(button);
        return button;
    };
    if (in.onClosePreview)
        add(localized("profile.detail.action.done", "Done", "Closes the profile preview"), VORNButtonStyle::Kind::plain,
            in.onClosePreview);
    // Needs working edits to write from, so the callback alone is not enough.
    if (in.onUpdateFromWorking && in.hasWorking)
        add(localized("profile.detail.action.update_with_working", "Update with Current Settings",
                      "Writes the working edits into this profile"),
            VORNButtonStyle::Kind::normal, in.onUpdateFromWorking);
    // An active profile gets no Apply button, even when the callback is set.
    if (in.onApply && !in.isActive)
        add(localized("profile.detail.action.apply", "Apply", "Applies the profile to the model"),
            VORNButtonStyle::Kind::primary, in.onApply);
    // A missing scope equals neither value, so the server defaults get no delete button, and
    // neither does a profile of any other scope.
    if (in.onDelete && (in.scope == ProfileScope::global || in.scope == ProfileScope::model)) {
        VORNButton* trash = add(QString(), VORNButtonStyle::Kind::plain, in.onDelete);
        trash->setSymbol(QStringLiteral("trash"));
        trash->setLabelColor(readableColor(&VORNTheme::redDot));
        trash->setToolTip(localized("profile.detail.action.delete", "Delete Profile", "Deletes the profile at once"));
        // The button has only a symbol, so the tooltip text also serves as the name for screen
        // readers.
        trash->setAccessibleName(trash->toolTip());
    }
    row->addLayout(actions);
    return host;
}

QWidget* ProfileDetailCard::exposeRow()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    const QString help = localized("profile.detail.expose_as_model.help",
                                   "Serve this profile as its own model ID on /v1/models, sharing the base model's engine",
                                   "Tooltip of the expose-as-model switch");
    // Copied into the handler as the value to return to. If the stored value is off and the user
    // switches on, onToggleExpose receives true and the switch then goes back to off; a card built
    // from the changed profile shows it on.
    const bool shown = in.exposeAsModel;
    expose = new RowSwitch(shown, [this, shown](bool on) {
        // The switch is used again after this returns, so the callback must not delete the card
        // while it runs.
        if (in.onToggleExpose)
            in.onToggleExpose(on);
        // The switch shows the stored value until the profile itself changes.
        expose->setOn(shown);
    });
    expose->setToolTip(help);
    line->addWidget(expose, 0, Qt::AlignVCenter);
    auto* label = new ThemeText(localized("profile.detail.expose_as_model", "Expose as model", "Switch of a model profile"),
                                themeFont(11.5, QFont::Medium), themeColor(&VORNTheme::textSecondary));
    label->setToolTip(help);
    expose->setAccessibleName(label->text());
    line->addWidget(label, 0, Qt::AlignVCenter);
    // The model ID appears only while the stored value is on. It takes the rest of the line and is
    // shortened in the middle, which keeps both its start and its end readable.
    if (in.exposeAsModel && in.exposedModelId) {
        auto* id = new ThemeText(*in.exposedModelId, themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textTertiary));
        id->setLines(ThemeText::Lines::single);
        id->setElideMode(Qt::ElideMiddle);
        line->addWidget(id, 1, Qt::AlignVCenter);
    } else {
        // Without an ID a stretch takes its place, so the switch and its label stay at the left.
        line->addStretch(1);
    }
    column->addLayout(line);
    // The hint concerns a profile that is already exposed; engine fields alone do not bring it up.
    if (in.exposeAsModel && in.hasEngineFields) {
        auto* hint = new ThemeText(localized("profile.detail.expose_as_model.engine_fields_hint",
                                             "Engine-level settings in this profile only take effect when it is applied to "
                                             "the base model — they don't change the exposed model.",
                                             "Hint under the expose switch of a profile with engine settings"),
                                   themeFont(10.5), readableColor(&VORNTheme::amberDot));
        column->addWidget(hint);
    }
    return host;
}
