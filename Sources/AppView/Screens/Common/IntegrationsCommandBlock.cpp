/*
 * Draws one command with its caption and copy button. The constructor builds the layout once:
 * caption over command text in a stretching column, button at the top right. The text view then
 * holds the command that command() returns, so the block keeps no copy of its own. The children
 * paint themselves, and paintEvent lays only the rounded code background beneath them.
 */
#include "AppView/Screens/Common/IntegrationsCommandBlock.h"

#include "AppView/Screens/Common/CommandTextView.h"
#include "Shared/Localized.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

IntegrationsCommandBlock::IntegrationsCommandBlock(const QString& command, CopyIconButton::ValueLoader copyLoader,
                                                   const std::optional<QString>& caption, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // Only an absent caption falls back to the default; one that is present but empty stays empty.
    // Either is upper-cased, so "$ Terminal" shows as "$ TERMINAL".
    const QString title = caption.value_or(localized("integrations.command.terminal_caption", "$ Terminal"));
    column->addWidget(new ThemeText(title.toUpper(), themeCapsFont(10, QFont::DemiBold, 0.6),
                                    themeColor(&VORNTheme::textTertiary)));
    text = new CommandTextView(command);
    column->addWidget(text);
    row->addLayout(column, 1);
    copy = new CopyIconButton(command, std::move(copyLoader),
                              localized("integrations.command.copy", "Copy command"));
    row->addWidget(copy, 0, Qt::AlignTop);
}

QString IntegrationsCommandBlock::command() const
{
    return text->command();
}

void IntegrationsCommandBlock::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25),
                                                     theme.cornerRadius);
    painter.fillPath(shape, theme.codeBg);
    painter.setPen(QPen(theme.groupBorder, 0.5));
    painter.drawPath(shape);
}
