/*
 * Writes and reads a menu row and its whole subtree; each level calls the same operator for its
 * children through a variant, so nesting follows the menu's depth.
 */
#include "Menubar/DBusMenuLayoutItem.h"

#include <QDBusVariant>

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The children are variants, each holding a row of the same shape.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayoutItem row;
        // The variant holds the child still undecoded, as a QDBusArgument, so it is streamed again
        // here into a row.
        child.variant().value<QDBusArgument>() >> row;
        item.children.append(row);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}
