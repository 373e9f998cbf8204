#include "Menubar/MenubarMenuView.h"

#include "Shared/UnicodeText.h"
#include "Menubar/DBusMenuExporter.h"
#include "Menubar/MenubarIcon.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace {

// About 60 characters (grapheme clusters) keep a menu of a sensible width on any panel.
constexpr qsizetype kLongestLabel = 60;

// Information rows (the state header, the statistics) are disabled rows; they
// are drawn in a secondary text colour, not in the faint one of unavailable
// commands, so their values stay readable.
void useReadableDisabledText(QMenu& menu)
{
    QPalette palette = menu.palette();
    QColor secondary = palette.color(QPalette::Active, QPalette::WindowText);
    secondary.setAlphaF(0.62);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondary);
    menu.setPalette(palette);
}

} // namespace

MenubarMenuView::MenubarMenuView(QMenu* menu, std::function<void(const QString&)> triggered, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_triggered(std::move(triggered))
{
    if (m_menu) {
        useReadableDisabledText(*m_menu);
        m_menu->setToolTipsVisible(true);  // the whole of a shortened row
    }
}

QMenu* MenubarMenuView::submenu(const QString& id) const
{
    return m_submenus.value(id);
}

void MenubarMenuView::show(const QList<MenuEntry>& entries)
{
    if (!m_menu)
        return;
    QSet<QString> seen;
    fill(m_menu, entries, seen);
    // Rows that are gone take their actions and submenus with them.
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        if (QMenu* sub = m_submenus.take(it.key()))
            sub->deleteLater();
        it.value()->deleteLater();
        it = m_actions.erase(it);
    }
}

void MenubarMenuView::fill(QMenu* menu, const QList<MenuEntry>& entries, QSet<QString>& seen)
{
    QList<QAction*> wanted;
    for (const MenuEntry& entry : entries) {
        seen.insert(entry.id);
        QAction* action = actionFor(entry, menu);
        update(action, entry);
        wanted.append(action);
        if (entry.kind == MenuEntry::Kind::submenu)
            fill(m_submenus.value(entry.id), entry.children, seen);
    }
    // The order changes only when rows come or go; then the same actions are placed anew.
    if (menu->actions() != wanted) {
        for (QAction* action : menu->actions())
            menu->removeAction(action);
        menu->addActions(wanted);
    }
}

QAction* MenubarMenuView::actionFor(const MenuEntry& entry, QMenu* parent)
{
    if (QAction* existing = m_actions.value(entry.id))
        return existing;
    QAction* action = nullptr;
    if (entry.kind == MenuEntry::Kind::submenu) {
        auto* sub = new QMenu(parent);
        useReadableDisabledText(*sub);
        sub->setToolTipsVisible(true);
        m_submenus.insert(entry.id, sub);
        action = sub->menuAction();
    } else {
        action = new QAction(parent);
        action->setSeparator(entry.kind == MenuEntry::Kind::separator);
        const QString id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { m_triggered(id); });
    }
    m_actions.insert(entry.id, action);
    return action;
}

void MenubarMenuView::update(QAction* action, const MenuEntry& entry)
{
    if (entry.kind == MenuEntry::Kind::separator) {
        action->setVisible(entry.visible);
        return;
    }
    // Outside text (a failure message, a model name) can be any length: the
    // row shows its start, the tooltip all of it. Ampersands are text, not mnemonics.
    QString toolTip = entry.toolTip;
    QString text = entry.text;
    if (!entry.wholeText && text.size() > kLongestLabel
        && UnicodeText::graphemes(text).size() > kLongestLabel) {
        if (toolTip.isEmpty())
            toolTip = text;
        // Whole characters as the user sees them: a mark or an emoji sequence is never split.
        text = UnicodeText::leftGraphemes(text, kLongestLabel - 1).trimmed() + QChar(0x2026);
    }
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (action->text() != text)
        action->setText(text);
    const QPalette palette = m_menu->palette();
    const QString iconKey = entry.tint != MenuEntry::Tint::none
                                ? QStringLiteral("tint:%1").arg(int(entry.tint))
                                : entry.symbol;
    if (action->property("vornIcon").toString() != iconKey) {
        action->setProperty("vornIcon", iconKey);
        action->setIcon(entry.tint != MenuEntry::Tint::none ? MenubarIcon::tintDot(entry.tint, palette)
                                                            : MenubarIcon::symbol(entry.symbol, palette));
        // The coloured dot keeps its picture; a symbol goes to hosts by name, for them to ink.
        action->setProperty(DBusMenuExporter::iconNameProperty,
                            entry.tint != MenuEntry::Tint::none ? QString() : MenubarIcon::symbolicName(entry.symbol));
    }
    if (action->property("vornToolTip").toString() != toolTip) {
        action->setProperty("vornToolTip", toolTip);
        action->setToolTip(toolTip);
    }
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
    action->setEnabled(entry.enabled);
    action->setVisible(entry.visible);
    if (entry.kind == MenuEntry::Kind::header) {
        QFont font = action->font();
        font.setBold(true);
        if (action->font() != font)
            action->setFont(font);
    }
}
