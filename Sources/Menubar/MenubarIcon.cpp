#include "Menubar/MenubarIcon.h"

#include "Menubar/TrayInk.h"

#include "Theme/SymbolIcon.h"
#include "Theme/SystemColors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace {

constexpr int kStatusSizes[] = {16, 22, 24, 32, 48, 64};
// The running cube's light rim, as a share of the stopped cube's line: thin
// enough to leave the body solid at 16 px on a light panel, where it does not show.
constexpr qreal kRunningRim = 0.7;

// An isometric cube in a square of `side` pixels: the outline of its six-sided
// silhouette and the three edges meeting at its front corner.
QPixmap cube(int side, bool filled, const QColor& color, bool innerEdges = true, qreal strokeScale = 1)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max<qreal>(1.25, side / 12.0);
    const qreal m = stroke / 2 + side * 0.06;
    const qreal w = side - 2 * m;
    const QPointF top(m + w / 2, m), right(m + w, m + w * 0.25), rightLow(m + w, m + w * 0.75),
        bottom(m + w / 2, m + w), leftLow(m, m + w * 0.75), left(m, m + w * 0.25), centre(m + w / 2, m + w / 2);
    QPainterPath silhouette;
    silhouette.moveTo(top);
    for (const QPointF& p : {right, rightLow, bottom, leftLow, left})
        silhouette.lineTo(p);
    silhouette.closeSubpath();
    QPen pen(color, stroke * strokeScale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (filled) {
        painter.fillPath(silhouette, color);
        // The inner edges are cut out, so the faces stay readable at 16 px.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        pen.setWidthF(stroke * 0.8);
    }
    painter.setPen(pen);
    if (!filled)
        painter.drawPath(silhouette);
    if (!innerEdges)
        return pixmap;
    painter.drawLine(centre, left);
    painter.drawLine(centre, right);
    painter.drawLine(centre, bottom);
    return pixmap;
}

QColor tintColor(MenuEntry::Tint tint, const QPalette& palette)
{
    const SystemColors colors = SystemColors::fromPalette(palette);
    switch (tint) {
    case MenuEntry::Tint::green:
        return colors.systemGreen;
    case MenuEntry::Tint::orange:
        return colors.systemOrange;
    case MenuEntry::Tint::red:
        return colors.systemRed;
    case MenuEntry::Tint::blue:
        return colors.controlAccent;
    case MenuEntry::Tint::secondary:
    case MenuEntry::Tint::none:
        break;
    }
    return colors.secondaryLabel;
}

} // namespace

QIcon MenubarIcon::statusIcon(bool filled, TrayShade shade)
{
    QIcon icon;
    for (int side : kStatusSizes) {
        // In the tray's own shade the cube is drawn plainly in its ink.
        // Elsewhere, with no template flag on tray icons and panels dark or
        // light, the outline is the light ink with its dark edge, which reads
        // on both, and the running cube is that outline over a solid mid-grey
        // body, like a bar's level: the stronger picture on either panel (a
        // light body alone shows only its edge on a light panel and looks
        // stopped; a grey body alone is dimmer than the bright outline on a
        // dark one).
        if (shade != TrayShade::unknown) {
            icon.addPixmap(cube(side, filled, TrayInk::on(shade)));
            continue;
        }
        const QImage lines = cube(side, false, TrayInk::color()).toImage();
        QImage drawn = TrayInk::edged(lines);
        if (filled) {
            // The body goes over the lines' dark edge inside the silhouette, which
            // would cut it into pieces on a dark panel; the light inner edges
            // show through its cuts, and the light rim goes on top again.
            QPainter painter(&drawn);
            painter.drawPixmap(0, 0, cube(side, true, TrayInk::solid()));
            painter.drawPixmap(0, 0, cube(side, false, TrayInk::color(), false, kRunningRim));
        }
        icon.addPixmap(QPixmap::fromImage(drawn));
    }
    return icon;
}

QString MenubarIcon::statusIconName(bool filled)
{
    return filled ? QStringLiteral("vorn-menubar-filled-symbolic") : QStringLiteral("vorn-menubar-outline-symbolic");
}

namespace {

// `name`.svg from the resources into `folder`, unless it is there as it stands.
bool placeIcon(const QString& folder, const QString& name)
{
    QFile source(QStringLiteral(":/tray/") + name + QStringLiteral(".svg"));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray svg = source.readAll();
    QFile target(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (target.open(QIODevice::ReadOnly) && target.readAll() == svg)
        return true;
    target.close();
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(svg) == svg.size();
}

} // namespace

QString MenubarIcon::iconThemePath()
{
    // The host reads the files itself, so they must be on disk; the cache is the user's own.
    static const QString path = [] {
        const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tray-icons");
        const QString folder = root + QStringLiteral("/hicolor/scalable/status");
        if (!QDir().mkpath(folder))
            return QString();
        for (const bool filled : {false, true})
            if (!placeIcon(folder, statusIconName(filled)))
                return QString();
        return root;
    }();
    return path;
}

QIcon MenubarIcon::tintDot(MenuEntry::Tint tint, const QPalette& palette)
{
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tintColor(tint, palette));
        const qreal d = side * 0.5;
        painter.drawEllipse(QRectF((side - d) / 2, (side - d) / 2, d, d));
        painter.end();
        // The header row is disabled; its state colour must not fade with it.
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}

QIcon MenubarIcon::symbol(const QString& name, const QPalette& palette)
{
    if (name.isEmpty() || SymbolIcon::fileFor(name).isEmpty())
        return {};
    QIcon icon;
    const QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    for (qreal dpr : {1.0, 2.0})
        icon.addPixmap(SymbolIcon::pixmap(name, 16, color, dpr));
    return icon;
}

QString MenubarIcon::symbolicName(const QString& symbol)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("arrow.clockwise.circle"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("stop.circle"), QStringLiteral("media-playback-stop-symbolic")},
        {QStringLiteral("play.circle"), QStringLiteral("media-playback-start-symbolic")},
        {QStringLiteral("shippingbox"), QStringLiteral("package-x-generic-symbolic")},
        {QStringLiteral("cpu"), QStringLiteral("computer-symbolic")},
        {QStringLiteral("chart.bar"), QStringLiteral("x-office-spreadsheet-symbolic")},
        {QStringLiteral("globe"), QStringLiteral("web-browser-symbolic")},
        {QStringLiteral("message"), QStringLiteral("chat-message-new-symbolic")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("software-update-available-symbolic")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about-symbolic")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown-symbolic")},
        {QStringLiteral("eject"), QStringLiteral("media-eject-symbolic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("hourglass"), QStringLiteral("content-loading-symbolic")},
    };
    return names.value(symbol);
}
