// A keyword row removed by keyboard through the X server (XTest on the test's
// own desktop with openbox): Space on a row's remove button takes that row
// away and leaves the keys on a control that removes nothing, so a second
// Space cannot take another row.
#include "AppView/ModelSettings/ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/AdvancedPage.h"
#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"
#include "AppView/Screens/ModelSettings/EntryEditor.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct RemovalCase {
    const char* name;
    qsizetype removed;  // the row whose remove button gets Space
    // Where the keys should be once the row is gone.
    std::function<QWidget*(ChatTemplateKwargsEditor&)> expected;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

QString nameOf(QWidget* widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->accessibleName() + u' '
                        + widget->objectName()
                  : QStringLiteral("none");
}

class KeywordRowRemovedByKeyboard : public testing::TestWithParam<RemovalCase> {
protected:
    ModelSettingsScreenFixture rig;
};

TEST_P(KeywordRowRemovedByKeyboard, LeavesTheKeysOnAControlThatRemovesNothing)
{
    const RemovalCase& c = GetParam();
    rig.fixture.storeSettings(ModelSettingsServer::plain, R"({"chat_template_kwargs": {"alpha": "a", "beta": "b"}})");
    rig.services->setModelDetailPage(ModelSettingsPage::advanced);
    auto screen = rig.open(ModelSettingsServer::plain);
    screen->resize(760, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    xdotool({QStringLiteral("windowactivate"), QString::number(screen->winId())});
    ASSERT_TRUE(waitUntil([&] { return screen->isActiveWindow(); }));
    ChatTemplateKwargsEditor* editor = qobject_cast<AdvancedPage*>(screen->page())->chatTemplateEditor();
    ASSERT_EQ(editor->editors().size(), 2);
    EntryEditor* row = editor->editors().at(c.removed);
    ASSERT_NE(row->keyInput(), nullptr);
    QWidget* key = row->keyInput()->field();
    screen->scrollArea()->ensureWidgetVisible(editor, 40, 80);
    ModelSettingsScreenFixture::settle();

    // Into the row's key field by the pointer, back to its remove button by Shift+Tab.
    const QPoint inKey = key->mapToGlobal(key->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(inKey.x()), QString::number(inKey.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return key->hasFocus(); }));
    xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")});
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == row->removeButton(); }))
        << nameOf(QApplication::focusWidget()).toStdString();

    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(waitUntil([&] { return editor->editors().size() == 1; }));
    QWidget* expected = c.expected(*editor);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == expected; }))
        << "expected " << nameOf(expected).toStdString() << ", focus on "
        << nameOf(QApplication::focusWidget()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ModelSettings, KeywordRowRemovedByKeyboard,
    testing::Values(
        RemovalCase{"first_row_gives_the_keys_to_the_next_rows_key",
                    0, [](ChatTemplateKwargsEditor& editor) -> QWidget* {
                        return editor.editors().first()->keyInput()->field();
                    }},
        RemovalCase{"last_row_gives_the_keys_to_add",
                    1, [](ChatTemplateKwargsEditor& editor) -> QWidget* {
                        return editor.findChild<VORNButton*>(QStringLiteral("chat-template-add"));
                    }}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

}
