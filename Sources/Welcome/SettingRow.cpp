/*
 * Builds the whole row in its constructor from a horizontal layout with a vertical one for the
 * labels; nothing is kept in members, since the layouts and child widgets belong to the row.
 */
#include "Welcome/SettingRow.h"

#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SettingRow::SettingRow(const QString& icon, const QString& title, const QString& subtitle, QWidget* content,
                       QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(14);
    auto* symbol = new SymbolView(icon, 15, WelcomeStyle::color(&WelcomeStyle::muted));
    symbol->setFixedSize(22, 22);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(new WelcomeText(title, themeFont(13, QFont::Medium), WelcomeStyle::color(&WelcomeStyle::text)));
    auto* below = new WelcomeText(subtitle, themeFont(11.5), WelcomeStyle::color(&WelcomeStyle::faint));
    below->setMaxLines(2);
    labels->addWidget(below);
    // The labels alone stretch, so they take all spare width and push the control to the edge.
    row->addLayout(labels, 1);
    row->addSpacing(16);
    // Adding the control to the layout makes the row its parent, so it is deleted with the row.
    row->addWidget(content, 0, Qt::AlignVCenter);
    setAccessibleName(title);
}
