#pragma once

#include "Support/TestFiles.h"

#include <QColor>
#include <QString>

// A polybar bar across the top of the screen, 28 pixels high, with a title at
// the left and its XEmbed tray at the right, in `background` with its tray
// publishing `foreground` to its icons: written to `path`, bar "main".
inline void writePolybarConfig(const QString& path, const QColor& background, const QColor& foreground)
{
    TestFiles::writeText(path, QStringLiteral("[bar/main]\nwidth = 100%\nheight = 28\n"
                                              "background = %1\nforeground = %2\n"
                                              "modules-left = title\ntray-position = right\n"
                                              "tray-background = %1\ntray-foreground = %2\n"
                                              "tray-maxsize = 22\n"
                                              "[module/title]\ntype = custom/text\ncontent = Panel\n")
                                   .arg(background.name(), foreground.name())
                                   .toUtf8());
}
