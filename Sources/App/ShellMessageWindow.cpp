/*
 * Lays out a fixed-width message window and keeps its height matched to the wrapped text. The
 * constructor builds the rows and sizes the window once; setMessage() repeats the sizing after
 * each new text. Colours come from the theme, the background being filled in paintEvent().
 */
#include "App/ShellMessageWindow.h"

#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 460;
constexpr int kMargin = 24;
constexpr qreal kTileSize = 48;

}

ShellMessageWindow::ShellMessageWindow(const QString& heading, const QString& message, const QString& buttonTitle,
                                       std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Vorn"));
    setFixedWidth(kWidth);

    // These widgets start without a parent; the window becomes their owner when the rows join its
    // layout below.
    auto* tile = new Squircle(QStringLiteral("server.rack"), kTileSize, SquircleGradient::server());
    auto* title = new ThemeText(heading, themeFont(17, QFont::DemiBold), themeColor(&VORNTheme::text));
    m_message = new ThemeText(message, themeFont(13), themeColor(&VORNTheme::textSecondary));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(title);
    texts->addWidget(m_message);
    // Takes up spare height, so short texts stay at the top beside the tile.
    texts->addStretch();

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(tile, 0, Qt::AlignTop);
    // The texts take all the width the tile leaves: with a 48-wide tile, 460 - 2 * 24 - 48 - 16 =
    // 348.
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new VORNButton(buttonTitle, {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular},
                                      std::move(action)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin - 4);
    layout->setSpacing(20);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Needs the finished layout, so it comes last.
    fitHeight();
}

void ShellMessageWindow::setMessage(const QString& message)
{
    m_message->setText(message);
    // A longer or shorter text may wrap to another number of lines, and the fixed height would not
    // follow by itself.
    fitHeight();
}

// The width is fixed and the message wraps, so the height follows the text.
void ShellMessageWindow::fitHeight()
{
    // Takes the full window width, because the layout subtracts its own margins.
    setFixedHeight(layout()->heightForWidth(kWidth));
}

QString ShellMessageWindow::message() const
{
    return m_message->text();
}

void ShellMessageWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Reads the colour at each paint, so a repaint after a theme change shows the new one.
    painter.fillRect(rect(), vornTheme().windowBg);
}
