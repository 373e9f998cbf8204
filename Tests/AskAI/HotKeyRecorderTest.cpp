/*
 * Checks the shortcut field as a user meets it: a click starts recording, the next key press
 * becomes the shortcut, one callback gets the new combination and the other hears recording go on
 * and off. A second test draws several shortcuts in the light and dark looks and checks that their
 * widths hold.
 */
#include "AskAI/Views/HotKeyRecorder.h"

#include "AppView/ScreenRender.h"
#include "Theme/Appearance.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Goes to the native window, not straight to the widget, so the event takes the route of real
// input. The window must have been shown first, because windowHandle is null until the native
// window exists.
void send(QWidget& widget, QEvent& event)
{
    QCoreApplication::sendEvent(widget.window()->windowHandle(), &event);
}

TEST(HotKeyRecorder, RecordsTheNextShortcutAndShowsIt)
{
    QWidget window;
    QList<HotKeyCombo> changes;
    QList<bool> recording;
    auto* recorder = new HotKeyRecorder(
        HotKeyCombo::askDefault(), [&](HotKeyCombo combo) { changes.append(combo); },
        [&](bool on) { recording.append(on); }, &window);
    (new QHBoxLayout(&window))->addWidget(recorder);
    window.show();
    EXPECT_EQ(recorder->text(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_EQ(recorder->toolTip(), QStringLiteral("Click, then press the new shortcut. Esc cancels."));

    recorder->click();
    EXPECT_EQ(recorder->text(), QStringLiteral("Press shortcut…"));
    EXPECT_EQ(recorder->buttonStyle().kind, VORNButtonStyle::Kind::primary);
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    send(*recorder, f6);
    EXPECT_EQ(changes, (QList<HotKeyCombo>{{97, 0, QStringLiteral("F6")}}));
    EXPECT_EQ(recorder->text(), QStringLiteral("F6"));
    // The click gave true and F6 gave false: an accepted key ends recording by itself.
    EXPECT_EQ(recording, (QList<bool>{true, false}));

    // A click on the recording field ends recording and does not start it again.
    recorder->click();
    const QPointF inside = recorder->mapTo(&window, QPointF(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    send(*recorder, press);
    // Stands for the rest of the same mouse click: the press has already ended recording, and this
    // must not start it again.
    recorder->click();
    EXPECT_FALSE(recorder->session().isRecording());
    EXPECT_EQ(recorder->text(), QStringLiteral("F6"));

    recorder->click();
    ASSERT_FALSE(recorder->session().isRecording()) << "still within the half second of the click";
    window.hide();
    // Four in all: on and off around F6, then on and off around the click that ended recording.
    // The ignored click and hiding the window add none.
    EXPECT_EQ(recording.size(), 4);
}

TEST(HotKeyRecorder, Renders)
{
    const struct {
        const char* name;
        Appearance::Scheme scheme;
    } looks[] = {{"light", Appearance::Scheme::light}, {"dark", Appearance::Scheme::dark}};
    for (const auto& look : looks) {
        // Declared before the panel, so it is destroyed after the panel and its recorders.
        Appearance appearance(look.scheme, false);
        QWidget panel;
        panel.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&panel);
        auto* idle = new HotKeyRecorder(HotKeyCombo::talkDefault(), {}, {});
        auto* recording = new HotKeyRecorder(HotKeyCombo::askDefault(), {}, {});
        auto* longer = new HotKeyRecorder({40, 0x1900, QStringLiteral("K")}, {}, {});
        // The widest case: four modifiers, and a key symbol that is spelled out as Page Down.
        auto* longest = new HotKeyRecorder({121, 0x1b00, QStringLiteral("⇟")}, {}, {});
        layout->addWidget(idle);
        layout->addWidget(recording);
        layout->addWidget(longer);
        layout->addWidget(longest);
        layout->addStretch();
        panel.show();
        recording->click();
        EXPECT_GE(idle->sizeHint().width(), 110);
        EXPECT_EQ(idle->sizeHint().width(), recording->sizeHint().width()) << "the field keeps its width";
        EXPECT_EQ(longest->text(), QStringLiteral("Ctrl+Alt+Shift+Super+Page Down"));
        renderScreen(panel, QSize(720, 48), QStringLiteral("HotKeyRecorder-") + QString::fromLatin1(look.name));
        EXPECT_GE(longest->width(), longest->sizeHint().width()) << "the whole shortcut shows";
        // Ends the recording that the click began before its panel is destroyed and the next look
        // starts another.
        recording->session().stop();
    }
}

}
