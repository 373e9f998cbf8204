#include "Theme/DrawingCaches.h"

#include <QFont>
#include <QPixmapCache>

namespace DrawingCaches {

void release()
{
    QPixmapCache::clear();
    // Deletes this thread's font cache; the next font looked up makes a new
    // one. Engines are counted references, so a font or text layout that
    // still holds one keeps it until it lets go.
    QFont::cleanup();
}

}
