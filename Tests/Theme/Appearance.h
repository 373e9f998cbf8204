/*
 * Switches the application palette and the theme binder's enhanced-readability setting on
 * construction, and resets both on destruction. The looks table combines the two settings into
 * cases for parameterised tests, and lookName turns a case into its test name. Both settings are
 * shared by the whole process, so only one look can hold at a time.
 */
#pragma once

#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QDir>
#include <QPalette>

#include <gtest/gtest.h>

// Puts the application into one appearance for the length of a scope: a light or
// dark system palette and the enhanced-readability preference, both through the
// same paths the running application follows.
class Appearance {
public:
    enum class Scheme { light, dark };

    // The initialiser copies the current palette before the body replaces it.
    Appearance(Scheme scheme, bool enhancedReadability) : saved(QApplication::palette())
    {
        QApplication::setPalette(scheme == Scheme::dark ? darkPalette() : lightPalette());
        VORNThemeBinder::instance().setEnhancedReadability(enhancedReadability);
    }

    ~Appearance()
    {
        // Readability goes to off, not to an earlier value: only the palette is saved, so an inner
        // scope that ends turns it off for an outer one too.
        VORNThemeBinder::instance().setEnhancedReadability(false);
        QApplication::setPalette(saved);
    }

    static QPalette lightPalette()
    {
        // setColor without a colour group sets active, inactive and disabled alike, so disabled
        // text looks the same as enabled text here.
        QPalette p;
        p.setColor(QPalette::Window, QColor(236, 236, 236));
        p.setColor(QPalette::WindowText, QColor(0, 0, 0));
        p.setColor(QPalette::Base, QColor(255, 255, 255));
        p.setColor(QPalette::Text, QColor(0, 0, 0));
        p.setColor(QPalette::Button, QColor(255, 255, 255));
        p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
        p.setColor(QPalette::Highlight, QColor(0, 122, 255));
        p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
        return p;
    }

    static QPalette darkPalette()
    {
        // Sets the same eight roles as lightPalette; a role added to only one of them would not
        // follow the switch.
        QPalette p;
        p.setColor(QPalette::Window, QColor(50, 50, 52));
        p.setColor(QPalette::WindowText, QColor(255, 255, 255));
        p.setColor(QPalette::Base, QColor(30, 30, 30));
        p.setColor(QPalette::Text, QColor(255, 255, 255));
        p.setColor(QPalette::Button, QColor(85, 85, 88));
        p.setColor(QPalette::ButtonText, QColor(255, 255, 255));
        p.setColor(QPalette::Highlight, QColor(10, 132, 255));
        p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
        return p;
    }

private:
    QPalette saved;
};

// The four appearances every sheet is rendered in.
struct Look {
    const char* name;
    Appearance::Scheme scheme;
    bool enhanced;
};

inline constexpr Look looks[] = {{"light", Appearance::Scheme::light, false},
                                 {"dark", Appearance::Scheme::dark, false},
                                 {"enhanced-light", Appearance::Scheme::light, true},
                                 {"enhanced-dark", Appearance::Scheme::dark, true}};

inline std::string lookName(const ::testing::TestParamInfo<Look>& info)
{
    // GoogleTest allows only letters, digits and underscores in parameter names, so
    // "enhanced-light" becomes "enhancedlight"; names must stay unique without their dashes.
    QString name = QString::fromLatin1(info.param.name);
    return name.remove(u'-').toStdString();
}

#ifdef VORN_THEME_RENDER_DIR
// Where rendered sheets land for review (under the build tree).
inline QString renderDir()
{
    const QString dir = QStringLiteral(VORN_THEME_RENDER_DIR);
    // Creates missing parent folders too, and succeeds when the folder already exists, so repeated
    // calls do no harm.
    QDir().mkpath(dir);
    return dir;
}
#endif
