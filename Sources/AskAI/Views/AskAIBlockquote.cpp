/*
 * Lays out a quote's content beside its copy button and paints the bar in the margin the layout
 * leaves free. The height follows from the width through the layout, so wrapping text decides how
 * tall the bar gets.
 */
#include "AskAI/Views/AskAIBlockquote.h"

#include "Shared/Localized.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr qreal barWidth = 3;
constexpr int textInset = 12;

}

AskAIBlockquote::AskAIBlockquote(const MarkdownQuote& configuration, QWidget* parent)
    : QWidget(parent), copy(new CopyIconButton(configuration.plainText, {}, localized("askai.copy.block", "Copy", "Copy button of a code block or quote"), this))
{
    auto* row = new QHBoxLayout(this);
    // The left margin of 3 + 12 keeps the content clear of the painted bar.
    row->setContentsMargins(int(barWidth) + textInset, 0, 0, 0);
    row->setSpacing(8);
    // Adding the content to the row makes it a child of this widget, which then deletes it.
    row->addWidget(configuration.content, 1);
    row->addWidget(copy, 0, Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int AskAIBlockquote::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

void AskAIBlockquote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The theme is read at each paint, so a repaint is enough to pick up a changed colour.
    painter.setBrush(vornTheme().separator);
    painter.drawRoundedRect(QRectF(0, 0, barWidth, height()), 2, 2);
}
