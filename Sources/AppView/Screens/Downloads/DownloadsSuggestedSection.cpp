/*
 * Presents the suggested models under a header with its controls, and redraws only what differs
 * from the last call. show() updates the pop-ups and the reload button each time, but replaces the
 * header only when its subtitle changes and the list only when its visible content does. The
 * controls are created once and moved from header to header, so their state survives. What was
 * last shown is remembered for these comparisons, and user choices leave through the callbacks
 * without changing the list directly.
 */
#include "AppView/Screens/Downloads/DownloadsSuggestedSection.h"

#include "AppView/Screens/Common/BusySpinner.h"
#include "AppView/Screens/Common/DownloadsParts.h"
#include "AppView/Screens/Common/ModelIconTile.h"
#include "AppView/ViewModels/Common/DownloadsText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr VORNButtonStyle plainSmall{VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small};
constexpr VORNButtonStyle normalSmall{VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small};

// The option values are the enum values as ints; the pop-up's callback casts them back, so both
// sides must use the same enum.
QList<PopupOption> sortOptions()
{
    return {{int(SuggestedSort::downloads),
             localized("downloads.suggested.sort.downloads", "Most downloaded", "Sort of the suggested models")},
            {int(SuggestedSort::params),
             localized("downloads.suggested.sort.params", "Parameters: high to low", "Sort of the suggested models")},
            {int(SuggestedSort::size),
             localized("downloads.suggested.sort.size", "Size: high to low", "Sort of the suggested models")}};
}

QList<PopupOption> formatOptions()
{
    return {{int(HFModelFormat::mlx), localized("downloads.format.mlx", "MLX only", "Format filter")},
            {int(HFModelFormat::gguf), localized("downloads.format.gguf", "GGUF only", "Format filter")},
            {int(HFModelFormat::all), localized("downloads.format.all", "All formats", "Format filter")}};
}

// A centred line of text (with a spinner while loading) in an otherwise empty list.
QWidget* placeholderRow(const QString& text, ThemeColor color, bool spinning)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 14, 0, 14);
    line->setSpacing(6);
    // Equal stretches on both sides keep the text in the middle.
    line->addStretch(1);
    if (spinning)
        line->addWidget(new BusySpinner(12));
    line->addWidget(DownloadsParts::line(text, themeFont(12), std::move(color)));
    line->addStretch(1);
    // Marked as the last row, since a placeholder is the only row in its list.
    return new FreeRow(true, 10, content);
}

}

DownloadsSuggestedSection::DownloadsSuggestedSection(Actions actions, QWidget* parent)
    : QWidget(parent)
    , actions(std::move(actions))
    , column(new QVBoxLayout(this))
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The three controls are not in any layout yet; the first show() puts them into a header. The
    // selections given here hold only until then.
    formatPopup = new Popup(int(HFModelFormat::mlx), localized("downloads.format.label", "Format", "Format filter"),
                            formatOptions(),
                            [this](const QVariant& value) { this->actions.format(HFModelFormat(value.toInt())); }, 220);
    sortPopup = new Popup(int(SuggestedSort::downloads), QString(), sortOptions(),
                          [this](const QVariant& value) { this->actions.sort(SuggestedSort(value.toInt())); }, 220);
    reload = DownloadsParts::symbolButton(QStringLiteral("arrow.clockwise"), 11, QString(), normalSmall,
                                          localized("downloads.suggested.refresh", "Reload", "Reloads the suggestions"),
                                          [this] { this->actions.refresh(); });
}

std::optional<QString> DownloadsSuggestedSection::hint(bool hasModels, std::optional<HFModelFormat> format)
{
    // An absent format does not equal gguf, so ModelScope suggestions get the hint as well: models
    // with no format or with mlx give the text, models with gguf give none, and an empty list
    // gives none whatever the format.
    if (!hasModels || format == HFModelFormat::gguf)
        return std::nullopt;
    return localized("downloads.suggested.hint.filtered_by_ram", "Filtered by free RAM",
                     "Subtitle of the suggested models");
}

void DownloadsSuggestedSection::show(const QList<HFModelInfo>& models, SuggestedSort sort,
                                     std::optional<HFModelFormat> format, bool isLoading)
{
    // mid() stops at the end of the list: 20 models become 15, while 4 stay 4. Comparisons below
    // use this cut list, so a change beyond the fifteenth model does not rebuild the rows.
    const QList<HFModelInfo> listed = models.mid(0, maxRows);
    formatPopup->setVisible(format.has_value());
    if (format)
        formatPopup->setSelection(int(*format));
    sortPopup->setSelection(int(sort));
    reload->setEnabled(!isLoading);

    const std::optional<QString> subtitle = hint(!models.isEmpty(), format);
    // `built` forces the first header even when there is no subtitle, because an absent hint would
    // otherwise equal the initial shownHint.
    if (!built || subtitle != shownHint) {
        auto* trailing = new QWidget;
        auto* line = new QHBoxLayout(trailing);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // Adding the controls to this layout takes them out of the old header. It has to happen
        // before that header is deleted, which would otherwise destroy them as its children.
        line->addWidget(formatPopup);
        line->addWidget(sortPopup);
        line->addWidget(reload);
        auto* next = new SectionHeader(
            localized("downloads.suggested.title", "Suggested Models", "Heading of the suggested models"), subtitle,
            trailing);
        if (header) {
            // Replacing in place keeps the header above the list; only the first one has to be
            // inserted, at index 0.
            column->replaceWidget(header, next);
            delete header;
        } else {
            column->insertWidget(0, next);
        }
        header = next;
        shownHint = subtitle;
    }
    // The loading flag matters only for an empty list, where it chooses between the two
    // placeholders. Reloading with 15 models on screen therefore keeps the rows, without flicker,
    // until a different list arrives.
    if (!built || listed != shownModels || (listed.isEmpty() && isLoading != shownLoading))
        rebuildRows(listed, isLoading);
    shownLoading = isLoading;
    built = true;
}

// Builds a complete new group before swapping it for the old one. With no models the loop adds
// nothing and the placeholder is the only row.
void DownloadsSuggestedSection::rebuildRows(const QList<HFModelInfo>& models, bool isLoading)
{
    auto* next = new ListGroup;
    if (models.isEmpty() && isLoading) {
        next->addRow(placeholderRow(
            localized("downloads.suggested.loading", "Loading recommendations…", "While the suggestions load"),
            themeColor(&VORNTheme::textSecondary), true));
    } else if (models.isEmpty()) {
        next->addRow(placeholderRow(localized("downloads.suggested.empty", "No suggestions available right now.",
                                              "No suggested models"),
                                    themeColor(&VORNTheme::textTertiary), false));
    }
    for (qsizetype i = 0; i < models.size(); ++i) {
        const HFModelInfo& model = models[i];
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new ModelIconTile(QStringLiteral("cpu"), 26));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(DownloadsParts::line(model.repoId, themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
        texts->addWidget(DownloadsParts::line(DownloadsText::suggestedSecondaryLine(model),
                                              themeFont(11, QFont::Normal, true),
                                              themeColor(&VORNTheme::textSecondary), Qt::ElideMiddle));
        line->addLayout(texts, 1);
        line->addSpacing(8);
        // The callbacks keep their own copy of the id, because `model` refers into a list that may
        // be gone by the time a button is pressed.
        const QString id = model.repoId;
        line->addWidget(DownloadsParts::symbolButton(
            QStringLiteral("info.circle"), 11, QString(), plainSmall,
            localized("downloads.button.show_card", "View model card", "Tooltip of the model card button"),
            [this, id] { actions.showCard(id); }));
        line->addWidget(DownloadsParts::symbolButton(QStringLiteral("icloud.and.arrow.down"), 11,
                                                     localized("downloads.suggested.get", "Get", "Downloads a suggestion"),
                                                     normalSmall, QString(), [this, id] { actions.get(id); }));
        // The flag is true for the last row alone: with 15 models, for i = 14.
        next->addRow(new FreeRow(i == models.size() - 1, 10, content));
    }
    if (group) {
        column->replaceWidget(group, next);
        delete group;
    } else {
        column->addWidget(next);
    }
    group = next;
    // Remembers the cut list that was passed in, which is what show() compares with next time.
    shownModels = models;
}
