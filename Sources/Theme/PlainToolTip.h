#pragma once

#include <QString>

// A tooltip that shows `text` exactly as it stands. Qt reads a tooltip that
// looks like markup as rich text, so a reply, a path or a model name with a
// tag in it would be drawn as markup; such a text is escaped and wrapped as a
// paragraph, its line breaks kept. Any other text is returned unchanged (Qt
// draws it plainly already).
QString plainToolTip(const QString& text);
