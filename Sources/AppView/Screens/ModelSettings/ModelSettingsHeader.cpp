/*
 * Shows which model the settings belong to, as a block of widgets that is replaced whole when the
 * model changes. The constructor and setModel() both end in rebuild(), which reads the stored
 * model, so that has to be set beforehand. Without a model the icon and a dash as title remain,
 * while the copy button and the second line do not exist and their pointers are null. The static
 * functions work out the texts from the model data alone.
 */
#include "AppView/Screens/ModelSettings/ModelSettingsHeader.h"

#include "AppView/Screens/Common/ModelIconTile.h"
#include "AppView/Screens/Common/ModelsLibraryRow.h"
#include "Shared/Localized.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/FormatBytes.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

ModelSettingsHeader::ModelSettingsHeader(const std::optional<ModelDTO>& model, QWidget* parent)
    : QWidget(parent)
    , model(model)
{
    setObjectName(QStringLiteral("model-settings-header"));
    outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 10);
    rebuild();
}

void ModelSettingsHeader::setModel(const std::optional<ModelDTO>& next)
{
    // An equal model leaves the present widgets alone, so a reload that brings the same data does
    // not redraw the block.
    if (next == model)
        return;
    model = next;
    rebuild();
}

QString ModelSettingsHeader::titleText() const
{
    return titleView->text();
}

QString ModelSettingsHeader::secondaryText() const
{
    return secondary ? secondary->text() : QString();
}

QString ModelSettingsHeader::title(const std::optional<ModelDTO>& model)
{
    return model ? ModelsLibraryRow::title(*model) : QStringLiteral("—");
}

QString ModelSettingsHeader::secondaryLine(const ModelDTO& model)
{
    QStringList parts;
    // Joining a list keeps the separator out when there is no ID to show: "org/name" and "4 GB"
    // give "org/name · 4 GB", the size alone gives "4 GB".
    if (const std::optional<QString> id = ModelsLibraryRow::idNotInTitle(model))
        parts << *id;
    // A size text that came with the model wins; the byte count is formatted here only when there
    // is none.
    parts << (model.estimatedSizeFormatted ? *model.estimatedSizeFormatted : formatBytes(model.estimatedSize));
    return parts.join(QStringLiteral(" · "));
}

void ModelSettingsHeader::rebuild()
{
    // The block is small: a new model redraws it whole.
    if (content) {
        // deleteLater() waits for the event loop, so the old block is hidden now or it would show
        // next to the new one until then.
        content->hide();
        content->deleteLater();
    }
    content = new QWidget;
    outer->addWidget(content);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // These two are set again only when there is a model; left as they were, copyButton() and
    // secondaryText() would reach widgets about to be deleted.
    copy = nullptr;
    secondary = nullptr;

    row->addWidget(new ModelIconTile(ModelsLibraryRow::iconSymbol(model ? model->modelType : std::nullopt), 44), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleView = new ThemeText(title(model), themeFont(17, QFont::DemiBold), themeColor(&VORNTheme::text));
    titleView->setLines(ThemeText::Lines::single);
    titleView->setElideMode(Qt::ElideRight);
    titleRow->addWidget(titleView, 0, Qt::AlignVCenter);
    if (model) {
        copy = new CopyIconButton(model->id, nullptr,
                                  localized("common.copy_model_id", "Copy model ID", "Copies the model's ID"));
        titleRow->addWidget(copy, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    if (model) {
        secondary = new ThemeText(secondaryLine(*model), themeFont(11), themeColor(&VORNTheme::textSecondary));
        secondary->setLines(ThemeText::Lines::single);
        // Cutting in the middle keeps the size at the end of the line readable when the ID is
        // long.
        secondary->setElideMode(Qt::ElideMiddle);
        texts->addWidget(secondary);
    }
    row->addLayout(texts, 1);
}
