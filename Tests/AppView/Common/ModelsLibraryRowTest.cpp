// The library row's icon tile and load toggle over every model kind: each
// kind's symbol has an icon, the toggle follows the pointer and shows a spinner
// (not a button) while the model loads; rendered for review.
#include "AppView/AppViewFixture.h"

#include "AppView/Screens/Common/ModelsLibraryRow.h"
#include "AppView/Screens/Models/LoadToggle.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Spinner.h"
#include "Theme/SymbolIcon.h"

#include <QFile>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

namespace {

// The order matters as well as the content: RendersEveryKindAndLoadState picks rows by position,
// so "embedding" at index 2 is the loading one, and "vlm" and "reranker" at 1 and 3 get the row's
// second argument set. A kind added at the end leaves those rows as they are.
const char* const kinds[] = {"llm", "vlm", "embedding", "reranker", "decision", "audio_stt", "audio_tts", "audio_sts"};

// The id is built from the kind, so rows of different kinds never share one. The size does not fit
// a signed 32-bit integer.
ModelDTO model(const QString& type, bool isLoading = false)
{
    ModelDTO dto;
    dto.id = QStringLiteral("example-") + type;
    dto.modelType = type;
    dto.estimatedSize = 4'200'000'000;
    dto.isLoading = isLoading;
    return dto;
}

// The event goes straight to the widget and is handled before sendEvent returns, so callers can
// compare the icon on the next line and the real cursor plays no part.
void hover(QWidget* widget, bool inside)
{
    QEvent event(inside ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

}

TEST(ModelsLibraryRow, EveryModelKindHasItsOwnIcon)
{
    // Holds icon files, not symbol names: two symbols that resolve to the same file count once,
    // and the size check below then fails.
    QSet<QString> symbols;
    for (const char* kind : kinds) {
        const QString symbol = ModelsLibraryRow::iconSymbol(QString::fromLatin1(kind));
        const QString file = SymbolIcon::fileFor(symbol);
        EXPECT_TRUE(!file.isEmpty() && QFile::exists(file)) << kind << " shows " << symbol.toStdString() << " without an icon";
        symbols.insert(file);
    }
    EXPECT_EQ(symbols.size(), std::size(kinds)) << "two model kinds share one icon";
}

TEST(ModelsLibraryRow, TheLoadToggleFollowsThePointerAndSpinsWhileLoading)
{
    struct Case {
        bool loaded, hovered;
        const char* symbol;
    } cases[] = {{false, false, "arrow.up.circle"},
                 {false, true, "arrow.up.circle.fill"},
                 {true, false, "checkmark.circle.fill"},
                 {true, true, "eject.circle.fill"}};
    for (const Case& c : cases) {
        // Fresh counters for each case, so one click must give exactly one call: a loaded toggle
        // ends with unloads 1 and loads 0, an unloaded one the reverse.
        int loads = 0, unloads = 0;
        LoadToggle toggle(c.loaded, false, [&] { ++loads; }, [&] { ++unloads; });
        toggle.show();
        // Taken before the hover, as the picture the hovered icon must differ from.
        const QImage still = toggle.button()->icon().pixmap(20).toImage();
        hover(toggle.button(), c.hovered);
        EXPECT_EQ(LoadToggle::symbol(c.loaded, c.hovered), QString::fromLatin1(c.symbol));
        if (c.hovered) {
            EXPECT_NE(toggle.button()->icon().pixmap(20).toImage(), still) << c.symbol << " looks the same under the pointer";
        }
        EXPECT_EQ(toggle.button()->toolTip(), c.loaded ? QStringLiteral("Unload") : QStringLiteral("Load"));
        QTest::mouseClick(toggle.button(), Qt::LeftButton);
        EXPECT_EQ(loads, c.loaded ? 0 : 1);
        EXPECT_EQ(unloads, c.loaded ? 1 : 0);
    }

    // Both callbacks raise the same counter, so zero at the end proves that neither ran, whether
    // the click landed on the toggle or on its hidden button.
    int calls = 0;
    LoadToggle loading(false, true, [&] { ++calls; }, [&] { ++calls; });
    loading.show();
    EXPECT_TRUE(loading.spinner()->isVisible());
    EXPECT_FALSE(loading.button()->isVisible());
    EXPECT_FALSE(loading.button()->isEnabled());
    QTest::mouseClick(&loading, Qt::LeftButton);
    QTest::mouseClick(loading.button(), Qt::LeftButton);
    EXPECT_EQ(calls, 0);
}

TEST(ModelsLibraryRow, RendersEveryKindAndLoadState)
{
    const Look looks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};
    for (const Look& look : looks) {
        Appearance appearance(look.scheme, false);
        // Declared after the appearance, so the page and the rows it owns are destroyed while that
        // appearance still exists.
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(16);
        int index = 0;
        for (const char* kind : kinds) {
            const bool loading = index == 2;
            column->addWidget(new ModelsLibraryRow(model(QString::fromLatin1(kind), loading), index == 1 || index == 3,
                                                   std::nullopt, std::nullopt, {}));
            ++index;
        }
        page.show();
        // The first two toggles under the pointer: the filled arrow and the eject symbol.
        const QList<LoadToggle*> toggles = page.findChildren<LoadToggle*>();
        hover(toggles[0]->button(), true);
        hover(toggles[1]->button(), true);
        renderScreen(page, QSize(640, 440), QStringLiteral("models-library-kinds-") + look.name);
        const QList<Spinner*> spinners = page.findChildren<Spinner*>();
        // Only visible spinners count, and the page must be shown for that; the one expected is
        // the row at index 2.
        EXPECT_EQ(std::count_if(spinners.begin(), spinners.end(), [](Spinner* s) { return s->isVisible(); }), 1);
    }
}
