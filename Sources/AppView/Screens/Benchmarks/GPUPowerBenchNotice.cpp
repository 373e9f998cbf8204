/*
 * Shows a note under an icon when the guide table has one for the chosen model, and hides itself
 * otherwise. Both setModel() forms end in the same place: the one with a list looks up the id and
 * passes on the model or none.
 */
#include "AppView/Screens/Benchmarks/GPUPowerBenchNotice.h"

#include "AppView/ViewModels/Common/GPUPowerGuideTable.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

GPUPowerBenchNotice::GPUPowerBenchNotice(const std::optional<ModelDTO>& model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gpu-power-bench-notice"));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("info.circle"), 12, themeColor(&VORNTheme::textSecondary)), 0,
                   Qt::AlignTop);
    line = new ThemeText(QString(), themeFont(12), themeColor(&VORNTheme::textSecondary));
    line->setLines(ThemeText::Lines::wrap);
    row->addWidget(line, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new FreeRow(false, 10, content));
    // Comes last because it writes to the text line created above.
    setModel(model);
}

void GPUPowerBenchNotice::setModel(const std::optional<ModelDTO>& model)
{
    // The table decides whether there is a note; no value both clears the text and hides the
    // widget.
    const std::optional<QString> notice = GPUPowerGuideTable::benchNotice(model);
    line->setText(notice.value_or(QString()));
    setVisible(notice.has_value());
}

void GPUPowerBenchNotice::setModel(const QList<ModelDTO>& models, const QString& id)
{
    const auto chosen =
        std::find_if(models.cbegin(), models.cend(), [&id](const ModelDTO& model) { return model.id == id; });
    // An id that matches no model counts as no model chosen.
    setModel(chosen == models.cend() ? std::nullopt : std::optional<ModelDTO>(*chosen));
}

QString GPUPowerBenchNotice::text() const
{
    return isHidden() ? QString() : line->text();
}
