/*
 * Puts the symbol and the text in an inner box and the optional button beside that box, so the
 * symbol can follow the first line of text while the button is centred on the whole message. The
 * constructor builds everything; setText later changes just the words.
 */
#include "AppView/Screens/AskAISettings/AskAISettingsNotice.h"

#include "Theme/Components/VORNButton.h"
#include "Theme/FirstBaseline.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>

namespace {
constexpr qreal symbolSize = 12;
}

AskAISettingsNotice::AskAISettingsNotice(const QString& text, QColor VORNTheme::*color, const QString& button,
                                         std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , label(new ThemeText(text, themeFont(12), themeColor(color)))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* messageBox = new QWidget;
    messageBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* message = new QHBoxLayout(messageBox);
    message->setContentsMargins(0, 0, 0, 0);
    message->setSpacing(6);
    // The triangle sits level with the first line, however many follow.
    const int symbolTop = symbolTopOnFirstLine(label->font(), symbolSize);
    addLowered(message, new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), symbolSize, themeColor(color)),
               symbolTop, 0, Qt::AlignLeft);
    // The label takes the same offset with the opposite sign, so both calls describe one shift
    // between symbol and text.
    addLowered(message, label, -symbolTop, 1, Qt::AlignLeft);
    // Centred against the button, which is taller than one line of text.
    line->addWidget(messageBox, 1, Qt::AlignVCenter);
    // Without a caption there is no button, and an action passed with it is never called.
    if (!button.isEmpty())
        line->addWidget(new VORNButton(button, {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                       std::move(action)),
                        0, Qt::AlignVCenter);
}

void AskAISettingsNotice::setText(const QString& text)
{
    label->setText(text);
}
