/*
 * Builds menu rows from a few fields, leaving the rest at their defaults, and compares them in
 * full; headers and info rows go through make() and are then disabled.
 */
#include "Menubar/MenuEntry.h"

#include <tuple>

MenuEntry MenuEntry::make(QString id, Kind kind, QString text, QString symbol)
{
    MenuEntry entry;
    entry.id = std::move(id);
    entry.kind = kind;
    entry.text = std::move(text);
    entry.symbol = std::move(symbol);
    return entry;
}

MenuEntry MenuEntry::header(QString id, QString text)
{
    MenuEntry entry = make(std::move(id), Kind::header, std::move(text));
    entry.enabled = false;
    return entry;
}

MenuEntry MenuEntry::info(QString id, QString text)
{
    MenuEntry entry = make(std::move(id), Kind::action, std::move(text));
    entry.enabled = false;
    return entry;
}

bool MenuEntry::operator==(const MenuEntry& other) const
{
    const auto fields = [](const MenuEntry& e) {
        return std::tie(e.id, e.kind, e.text, e.symbol, e.tint, e.toolTip, e.enabled, e.visible, e.checked,
                        e.wholeText);
    };
    // The list comparison calls this operator on each child, so a difference at any depth makes
    // two entries unequal.
    return fields(*this) == fields(other) && children == other.children;
}
