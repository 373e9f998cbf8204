// A field that shows the end of a value too long for it (a generated key, a
// launcher path, a server address) draws no glyph cut in half at its leading
// edge: rendered at the field's real width, light and dark, the first ink of its
// text lies at or after the text's left margin, and the value itself is kept whole.
#include "Appearance.h"
#include "Canvas.h"

#include "Theme/Components/TextInput.h"
#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct EndCase {
    const char* name;
    bool mono;
    bool secure;
    int width;
    QString value;
};

// The fields of the screens, at their widths there, with values that run past them.
const EndCase endCases[] = {
    {"generated key", true, false, 220, QStringLiteral("sk-9fQ2mXODMIVwlT7Rz1iJpK4nBvC8yHs3LeAaGdUoZqWx")},
    {"generated key, shorter", true, false, 220, QStringLiteral("sk-XODMIVwlT7Rz1iJpK4nBvC8yHs3Le")},
    {"hidden key", true, true, 220, QStringLiteral("sk-9fQ2mXODMIVwlT7Rz1iJpK4nBvC8yHs3LeAaGdUoZqWxE")},
    {"Brumo launcher path", true, false, 220, QStringLiteral("/opt/brumo/releases/2026.12/ın.hRKn/home/my tools/brumo")},
    {"tool-server file", true, false, 320, QStringLiteral("/home/someone/.config/vorn/mcp/servers/everything-and-more.json")},
    {"server address", true, false, 320, QStringLiteral("https://inference.workshop.example.org:8443/v1/a/rather/long/path")},
    {"search address, proportional", false, false, 220, QStringLiteral("https://search.example.com/api/v2/query?format=json&safe=1")},
    {"wide and narrow glyphs", false, false, 220, QStringLiteral("/srv/模型/WWiiWWiiMMllMM/ʂkʂk/llWWmm/测试文件夹/brumo")},
    {"wide and narrow glyphs, monospaced", true, false, 220, QStringLiteral("/srv/模型/WWii/ʂkʂk/ıı/WW测试/文件夹/brumo-m1")},
};

bool isInk(QRgb pixel, QColor background)
{
    return std::abs(qRed(pixel) - background.red()) + std::abs(qGreen(pixel) - background.green())
           + std::abs(qBlue(pixel) - background.blue()) > 60;
}

// Where the field's text starts when it is not scrolled: the line edit's
// contents, its text margins and the line edit's own inner margin of 2.
int textMargin(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return edit.x() + contents.x() + edit.textMargins().left() + 2;
}

// The first column, from the left, that holds ink of the field's text.
int firstInk(const QImage& picture, const QRect& text, QColor background)
{
    for (int x = text.left(); x <= text.right(); ++x)
        for (int y = text.top(); y <= text.bottom(); ++y)
            if (isInk(picture.pixel(x, y), background))
                return x;
    return -1;
}

TEST(TextInputEnd, TheFirstShownGlyphOfALongValueIsWhole)
{
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance look(scheme, false);
        for (const EndCase& c : endCases) {
            SCOPED_TRACE(std::string(c.name) + (scheme == Appearance::Scheme::dark ? " dark" : " light"));
            Canvas window;
            auto* column = new QVBoxLayout(&window);
            TextInput::Options options;
            options.mono = c.mono;
            options.isSecure = c.secure;
            options.width = c.width;
            // As a screen built over loaded values shows it: the caret after the end, the end in view.
            auto* input = new TextInput(c.value, options, {});
            auto* generate = new QPushButton(QStringLiteral("Generate"));
            column->addWidget(input);
            column->addWidget(generate);
            window.show();
            generate->setFocus();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ASSERT_FALSE(input->field()->hasFocus());
            QLineEdit* edit = input->field();
            ASSERT_GT(edit->fontMetrics().horizontalAdvance(edit->displayText()), edit->width()) << "runs past the field";

            const QImage picture = input->grab().toImage();
            const QRect text(edit->x(), edit->y(), edit->width(), edit->height());
            const int ink = firstInk(picture, text, vornTheme().inputBg);
            ASSERT_GE(ink, 0) << "the text is drawn";
            EXPECT_GE(ink, textMargin(*edit)) << "a glyph cut at the field's edge";
            EXPECT_EQ(input->text(), c.value);
        }
    }
}

}
