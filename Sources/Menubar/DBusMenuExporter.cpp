/*
 * Serves a QMenu over D-Bus as numbered rows and tells the host what changed since it last read
 * them. A layout read walks the menu, gives each listed action its id, starts watching the menus
 * it lists and records the properties sent. Later action events only mark ids or a changed parent;
 * a zero-delay timer then runs flush(), which turns the marks into at most one layout signal and
 * one property signal. Clicks and openings come back by id and become the action's trigger or the
 * menu's aboutToShow and aboutToHide.
 */
#include "Menubar/DBusMenuExporter.h"

#include "Menubar/CurrentDesktop.h"
#include "Menubar/TrayInk.h"

#include <QAction>
#include <QActionEvent>
#include <QBuffer>
#include <QDBusMetaType>
#include <QImage>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int kRootID = 0;
constexpr int kMenuIconSide = 16;

// A one-colour symbol in the tray's mid grey, which stands out by 3:1 from a
// black menu and from a white one; a disabled row's at about half.
QImage inkedForAnyMenu(const QImage& symbol, bool enabled)
{
    QImage inked = symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QColor ink = TrayInk::solid();
    ink.setAlphaF(enabled ? 1.0F : 0.45F);
    QPainter painter(&inked);
    // SourceIn keeps the symbol's alpha and takes the colour from the ink, so edges stay smooth: a
    // half-covered pixel of a disabled row ends at about 0.5 × 0.45, or 0.23.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(inked.rect(), ink);
    return inked;
}

// Hosts keep what they drew for a row id and apply a later layout by id, so an id
// never names another row while the process lives: not even in the exporter
// of another menu that takes this one's place under the same item.
int takeRowID()
{
    static int next = 1;
    return next++;
}

QVariantMap only(const QVariantMap& properties, const QStringList& names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap picked;
    for (const QString& name : names)
        if (properties.contains(name))
            picked.insert(name, properties.value(name));
    return picked;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(QMenu* menu, uint firstRevision, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_revision(firstRevision)
{
    registerTypes();
    m_flush.setSingleShot(true);
    // Interval 0 fires when control returns to the event loop, so a burst of menu edits in one go
    // ends in a single flush.
    m_flush.setInterval(0);
    connect(&m_flush, &QTimer::timeout, this, &DBusMenuExporter::flush);
    if (m_menu)
        track(m_menu);
}

DBusMenuExporter::~DBusMenuExporter()
{
    for (QMenu* menu : std::as_const(m_tracked))
        menu->removeEventFilter(this);
}

void DBusMenuExporter::registerTypes()
{
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<QList<DBusMenuItemKeys>>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
}

// Copies character by character: "R&&D" becomes "R&D", "&Open" becomes "Open", and "a_b" becomes
// "a__b". A lone "&" at the very end is dropped too.
QString DBusMenuExporter::literalLabel(const QString& actionText)
{
    QString label;
    label.reserve(actionText.size() + 4);
    for (qsizetype i = 0; i < actionText.size(); ++i) {
        const QChar c = actionText.at(i);
        if (c == QLatin1Char('&')) {
            // "&&" is a literal ampersand; a lone one would mark a mnemonic, which the tray never uses.
            if (i + 1 < actionText.size() && actionText.at(i + 1) == QLatin1Char('&')) {
                label += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('_'))
            label += QLatin1Char('_');
        label += c;
    }
    return label;
}

int DBusMenuExporter::idFor(QAction* action)
{
    if (const auto found = m_ids.constFind(action); found != m_ids.cend())
        return *found;
    const int id = takeRowID();
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // The hashes are keyed by address, so an entry outliving its action could hand the old id to a
    // new action allocated at the same place. The lambda uses the pointer as a key only and never
    // follows it, as the action is already being torn down.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
        m_sent.remove(id);
        m_open.remove(id);
    });
    return id;
}

QAction* DBusMenuExporter::actionFor(int id) const
{
    return m_actions.value(id).data();
}

QMenu* DBusMenuExporter::menuFor(int id) const
{
    // The root has no action, so it is answered before the lookup. A row without a submenu and an
    // unknown id both give null, which callers read as nothing to open.
    if (id == kRootID)
        return m_menu.data();
    QAction* action = actionFor(id);
    return action ? action->menu<QMenu*>() : nullptr;
}

void DBusMenuExporter::track(QMenu* menu)
{
    if (m_tracked.contains(menu))
        return;
    m_tracked.insert(menu);
    menu->installEventFilter(this);
    connect(menu, &QObject::destroyed, this, [this, menu] { m_tracked.remove(menu); });
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved: {
        auto* menu = qobject_cast<QMenu*>(watched);
        // A menu is named to the host by the id of its menuAction(); one that has no id yet counts
        // as the root. Rows added under 5 and then under 7 leave 0 here; twice under 5 leaves 5.
        const int parent = menu == m_menu ? kRootID : m_ids.value(menu ? menu->menuAction() : nullptr, kRootID);
        // Changes under two different rows: the host reads the whole menu again.
        m_layoutChangedUnder = m_layoutChangedUnder && *m_layoutChangedUnder != parent ? kRootID : parent;
        scheduleFlush();
        break;
    }
    case QEvent::ActionChanged:
        // An action without an id has not been listed in a layout, so the host has no copy to
        // correct.
        if (const auto found = m_ids.constFind(static_cast<QActionEvent*>(event)->action()); found != m_ids.cend()) {
            m_changed.insert(*found);
            scheduleFlush();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QByteArray DBusMenuExporter::iconData(QAction* action)
{
    const QIcon icon = action->icon();
    if (icon.isNull() || !action->isIconVisibleInMenu())
        return {};
    // The same few icons come back on every update: encode each once, an
    // enabled and a disabled row's apart.
    const std::pair<qint64, bool> key(icon.cacheKey(), action->isEnabled());
    if (const auto found = m_iconBytes.constFind(key); found != m_iconBytes.cend())
        return *found;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QIcon::Mode mode = action->isEnabled() ? QIcon::Normal : QIcon::Disabled;
    QImage picture = icon.pixmap(QSize(kMenuIconSide, kMenuIconSide), 1.0, mode).toImage();
    // A symbol the host will not ink is drawn for a menu of unknown shade: our
    // own palette's text colour is black on a host's dark menu.
    if (!action->property(iconNameProperty).toString().isEmpty())
        picture = inkedForAnyMenu(picture, action->isEnabled());
    picture.save(&buffer, "PNG");
    // The whole cache is dropped once it holds more than 64 pictures, which bounds it for icons
    // that keep getting new cache keys; rows still in use are encoded again on demand.
    if (m_iconBytes.size() > 64)
        m_iconBytes.clear();
    m_iconBytes.insert(key, png);
    return png;
}

bool DBusMenuExporter::hostInksSymbolicNames()
{
    return !CurrentDesktop::isLxqt();
}

QVariantMap DBusMenuExporter::propertiesOf(QAction* action)
{
    QVariantMap properties;
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        properties.insert(QStringLiteral("label"), literalLabel(action->text()));
        const QString iconName = action->property(iconNameProperty).toString();
        // Only one of the two icon keys goes out. A switch from name to picture therefore shows up
        // in flush() as one key changed and the other gone.
        if (!iconName.isEmpty() && action->isIconVisibleInMenu() && hostInksSymbolicNames())
            properties.insert(QStringLiteral("icon-name"), iconName);
        else if (const QByteArray icon = iconData(action); !icon.isEmpty())
            properties.insert(QStringLiteral("icon-data"), icon);
        if (action->isCheckable()) {
            properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
            properties.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
        }
        if (action->menu<QMenu*>())
            properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    properties.insert(QStringLiteral("enabled"), action->isEnabled());
    properties.insert(QStringLiteral("visible"), action->isVisible());
    return properties;
}

// Depth counts the levels still to list: 0 gives the row alone, 1 adds its children, and a
// negative depth is passed on as -1 so it never runs out. Listing children is what gives them ids.
DBusMenuLayoutItem DBusMenuExporter::layoutFor(int id, QMenu* menu, int depth, const QStringList& names)
{
    DBusMenuLayoutItem item;
    item.id = id;
    if (id == kRootID) {
        item.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (QAction* action = actionFor(id)) {
        const QVariantMap properties = propertiesOf(action);
        // The full set is recorded even when the host asked for a few names, so flush() compares
        // against the row's state at this read.
        m_sent.insert(id, properties);
        item.properties = only(properties, names);
    }
    if (!menu || depth == 0)
        return item;
    track(menu);
    for (QAction* child : menu->actions()) {
        const int childID = idFor(child);
        item.children.append(layoutFor(childID, child->menu<QMenu*>(), depth < 0 ? -1 : depth - 1, names));
    }
    return item;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout)
{
    // QtDBus sends the return value first, then the reference parameter: revision, then layout.
    // Edits still waiting for flush() are already in the layout, though the revision is yet to
    // rise.
    layout = layoutFor(parentId, menuFor(parentId), recursionDepth, propertyNames);
    return m_revision;
}

QList<DBusMenuItemProperties> DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                   const QStringList& propertyNames)
{
    QList<DBusMenuItemProperties> rows;
    for (int id : ids) {
        if (QAction* action = actionFor(id)) {
            const QVariantMap properties = propertiesOf(action);
            m_sent.insert(id, properties);
            rows.append({id, only(properties, propertyNames)});
        }
    }
    return rows;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    QAction* action = actionFor(id);
    return QDBusVariant(action ? propertiesOf(action).value(name) : QVariant());
}

bool DBusMenuExporter::handleEvent(int id, const QString& eventId)
{
    if (eventId == QLatin1String("clicked")) {
        QAction* action = actionFor(id);
        if (!action)
            return false;
        // Not inside the bus call: the action may open a dialog, and the host waits for this reply.
        const QPointer<QAction> target(action);
        // The pointer goes null if the action is deleted before the timer runs, and the enabled
        // state is tested then; a click on a disabled row still counts as handled.
        QTimer::singleShot(0, this, [target] {
            if (target && target->isEnabled())
                target->trigger();
        });
        return true;
    }
    QMenu* menu = menuFor(id);
    if (eventId == QLatin1String("opened")) {
        // AboutToShow() has already marked the id and emitted the signal for hosts that call it
        // first; this check keeps the "opened" that follows from emitting it again.
        if (menu && !m_open.contains(id)) {
            m_open.insert(id);
            emit menu->aboutToShow();
        }
        return menu != nullptr;
    }
    if (eventId == QLatin1String("closed")) {
        // remove() is true only for a menu marked open, so a repeated "closed" emits nothing.
        if (menu && m_open.remove(id))
            emit menu->aboutToHide();
        return menu != nullptr;
    }
    return actionFor(id) != nullptr || id == kRootID;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    handleEvent(id, eventId);
}

QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent>& events)
{
    QList<int> errors;
    for (const DBusMenuEvent& event : events)
        if (!handleEvent(event.id, event.eventId))
            errors.append(event.id);
    return errors;
}

bool DBusMenuExporter::AboutToShow(int id)
{
    QMenu* menu = menuFor(id);
    if (!menu)
        return false;
    const uint before = m_revision;
    m_open.insert(id);
    emit menu->aboutToShow();
    // What the menu changed on opening goes out before the host reads it.
    flush();
    // True only if flush() raised the revision, that is, rows came or went; changed labels or
    // check marks went out as a property signal and need no new layout.
    return m_revision != before;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    QList<int> updatesNeeded;
    for (int id : ids) {
        if (!menuFor(id))
            idErrors.append(id);
        else if (AboutToShow(id))
            updatesNeeded.append(id);
    }
    return updatesNeeded;
}

void DBusMenuExporter::scheduleFlush()
{
    if (!m_flush.isActive())
        m_flush.start();
}

void DBusMenuExporter::flush()
{
    // AboutToShow() calls this directly, so a pending timer is stopped to avoid an empty second
    // run.
    m_flush.stop();
    if (m_layoutChangedUnder) {
        const int parent = *m_layoutChangedUnder;
        m_layoutChangedUnder.reset();
        ++m_revision;
        emit LayoutUpdated(m_revision, parent);
    }
    QList<DBusMenuItemProperties> updated;
    QList<DBusMenuItemKeys> removed;
    for (int id : std::as_const(m_changed)) {
        QAction* action = actionFor(id);
        // A row the host never read has nothing to update.
        if (!action || !m_sent.contains(id))
            continue;
        const QVariantMap now = propertiesOf(action);
        const QVariantMap before = m_sent.value(id);
        if (now == before)
            continue;
        // Sent {label: A, icon-data: x} against now {label: B} gives changed {label: B} and gone
        // {icon-data}; keys with equal values are not sent again.
        QVariantMap changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (before.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        QStringList gone;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!now.contains(it.key()))
                gone << it.key();
        if (!changed.isEmpty())
            updated.append({id, changed});
        if (!gone.isEmpty())
            removed.append({id, gone});
        m_sent.insert(id, now);
    }
    m_changed.clear();
    if (!updated.isEmpty() || !removed.isEmpty())
        emit ItemsPropertiesUpdated(updated, removed);
}
