#pragma once

#include "ScreenRender.h"

#include <QVBoxLayout>
#include <QWidget>

// A window that holds one section of a screen at the top of a column, as the
// screen's scrolling content does, so it renders at exactly the height its
// width needs (a section alone as a window would be held to the height of its
// narrowest form).
class SectionHost {
public:
    SectionHost()
    {
        column = new QVBoxLayout(&window);
        column->setSizeConstraint(QLayout::SetNoConstraint);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
    }

    // Takes `section` (now owned by the window) and shows it.
    template<typename Section>
    Section& place(Section* section)
    {
        column->insertWidget(column->count() - 1, section);
        window.resize(760, 600);
        window.show();
        window.setFocus();  // no control shows a focus ring it would not have on the screen
        return *section;
    }

    // Writes the window at `width`, as high as the sections need, at 1x and 2x.
    void render(int width, const QString& name)
    {
        window.resize(width, 600);
        column->activate();
        QCoreApplication::processEvents();
        renderScreen(window, QSize(width, std::max(1, column->totalHeightForWidth(width))), name);
    }

    QWidget window;

private:
    QVBoxLayout* column;
};
