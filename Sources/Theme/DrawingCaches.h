#pragma once

// What a closed window's drawing leaves in Qt's caches for the process's
// life: the pixmaps kept by key, and a font engine for every family, size
// and weight it wrote in (the FreeType face with its mapped font file, the
// HarfBuzz shaping plans, the rasterised glyphs). Qt frees unused engines
// only once their cost passes a floor of megabytes, which a tray that drew
// one popover never reaches.
namespace DrawingCaches {

// Empties both. A font still in use keeps its engine, and the next text
// drawn in any font loads its engine again, as the first drawing did.
void release();

}
