#pragma once

#include <QList>
#include <QString>

// One row of a tray menu as plain data: the menu view keeps one stable action
// per id and updates it in place, because tray hosts that receive the menu over
// D-Bus redraw a rebuilt menu badly.
struct MenuEntry {
    enum class Kind { action, separator, header, submenu };
    // The colour of the row's dot: menus over D-Bus carry no text colours.
    enum class Tint { none, green, orange, red, blue, secondary };

    QString id;
    Kind kind = Kind::action;
    QString text;
    QString symbol;        // symbol name of the row's icon, empty for none
    Tint tint = Tint::none;
    QString toolTip;
    bool enabled = true;
    bool visible = true;
    bool checked = false;  // a check mark in front of the text
    // A name the user tells rows apart by (a model's) is shown whole; other
    // long texts are cut to the menu's width.
    bool wholeText = false;
    QList<MenuEntry> children;

    static MenuEntry make(QString id, Kind kind, QString text = {}, QString symbol = {});
    static MenuEntry separator(QString id) { return make(std::move(id), Kind::separator); }
    static MenuEntry header(QString id, QString text);
    // A disabled row that only shows text.
    static MenuEntry info(QString id, QString text);

    bool operator==(const MenuEntry& other) const;
};
