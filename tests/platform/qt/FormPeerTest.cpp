#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/qt/FormPeer.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/GrabForm.h"
#include "platform/qt/Screenshot.h"
#include "platform/qt/UpDownPeer.h"

namespace qtbackend::testing {
namespace {

class FormPeerTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        app->CreateForm(form);
        app->BeginRun();
        window = WidgetOf(*form);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    template <class W>
    W* WidgetAs(const vcl::TControl& control)
    {
        W* widget = qobject_cast<W*>(WidgetOf(control));
        EXPECT_NE(widget, nullptr) << control.Name();
        return widget;
    }

    SampleForm* form = nullptr;
    QWidget* window = nullptr;
};

TEST_F(FormPeerTest, TheWindowShowsTheModelsClientSizeCaptionAndColour)
{
    EXPECT_EQ(window->size(), QSize(515, 343)) << "the client area is the model's client size";
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a single-border form is not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tavenor 1.0 CZ"));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(166, 202, 240)) << "clSkyBlue is 0x00F0CAA6";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FormPeerTest, ACheckBoxOnTheBlueBackgroundKeepsADarkThemesTickVisible)
{
    // A dark theme: light text on dark fields. The check box's label reads on the window's light
    // blue; its tick is drawn on the box's own dark base and must stay light.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    SampleForm* second = nullptr;
    app->CreateForm(second);
    second->Show();
    auto* box = WidgetAs<QCheckBox>(second->CheckBox2);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(230, 230, 230)) << "the tick keeps the theme's light text";
    EXPECT_LT(box->palette().color(QPalette::WindowText).lightness(), 128) << "the label is dark on the light blue";
    QApplication::setPalette(before);
}

TEST_F(FormPeerTest, ControlsSitAtTheModelsPlacesWithTheirTexts)
{
    struct Case {
        const vcl::TControl& control;
        QRect place;
    } cases[] = {
        {form->GroupBox3, QRect(8, 64, 497, 233)},
        {form->Edit1, QRect(40, 32, 41, 21)},
        {form->UpDown1, QRect(81, 32, 16, 21)},
        {form->ComboBox1, QRect(40, 72, 185, 21)},
        {form->Edit7, QRect(56, 110, 425, 21)},
        {form->CheckBox2, QRect(8, 208, 97, 17)},
        {form->BitBtn1, QRect(200, 304, 89, 25)},
    };
    for (const Case& c : cases) {
        QWidget* widget = WidgetOf(c.control);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.place) << c.control.Name();
        EXPECT_TRUE(widget->isVisible());
    }
    EXPECT_EQ(WidgetOf(form->Edit1)->parentWidget(), WidgetOf(form->GroupBox3)) << "places inside a group are the group's";

    EXPECT_EQ(WidgetAs<QLineEdit>(form->Edit1)->text(), QStringLiteral("0"));
    EXPECT_EQ(WidgetAs<QGroupBox>(form->GroupBox3)->title(), QStringLiteral("Alarm"));
    EXPECT_EQ(WidgetAs<QCheckBox>(form->CheckBox2)->text(), QStringLiteral("Upozornit "));
    EXPECT_TRUE(WidgetAs<QCheckBox>(form->CheckBox2)->isChecked());
    EXPECT_EQ(WidgetAs<QPushButton>(form->BitBtn1)->text(), QStringLiteral("Aktivovat"));
    auto* combo = WidgetAs<QComboBox>(form->ComboBox1);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("V určitou dobu (budík)"));
    EXPECT_FALSE(combo->isEditable()) << "the lists take no typed text";
}

TEST_F(FormPeerTest, LabelsMeasureTheirTextInTheMappedFont)
{
    auto* label = WidgetAs<QLabel>(form->Label3);
    EXPECT_EQ(label->text(), QStringLiteral("hodiny"));
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans")) << "MS Sans Serif maps to DejaVu Sans";
    EXPECT_EQ(label->font().pixelSize(), 11);
    const int expected = QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("hodiny"));
    EXPECT_EQ(form->Label3.Width(), expected) << "an autosized label is as wide as its text";
    EXPECT_EQ(label->geometry(), QRect(40, 16, expected, 13));
}

TEST_F(FormPeerTest, HintsAreTooltipsAndDescriptionsAndNamesAreWhatIsSeen)
{
    EXPECT_EQ(WidgetOf(form->Edit1)->toolTip(), QStringLiteral("hodiny času alarmu"));
    EXPECT_EQ(WidgetOf(form->Edit1)->accessibleName(), QStringLiteral("hodiny času alarmu")) << "a field by its hint";
    EXPECT_EQ(WidgetOf(form->BitBtn1)->accessibleName(), QStringLiteral("Aktivovat")) << "a button by its caption";
    EXPECT_EQ(WidgetOf(form->BitBtn1)->accessibleDescription(), QStringLiteral("aktivuje alarm")) << "the hint describes";
    EXPECT_EQ(WidgetOf(form->CheckBox2)->accessibleName(), QStringLiteral("Upozornit "));
    EXPECT_TRUE(WidgetOf(form->Label3)->accessibleName().isEmpty()) << "a label is named by its text";
    form->Edit7.SetHint("jiná nápověda");
    EXPECT_EQ(WidgetOf(form->Edit7)->toolTip(), QStringLiteral("jiná nápověda"));
    EXPECT_EQ(WidgetOf(form->Edit7)->accessibleName(), QStringLiteral("jiná nápověda"));

    // A label set before a control names it and is its buddy, the labelled-by relation.
    form->Label3.SetFocusControl(&form->Edit7);
    EXPECT_EQ(WidgetOf(form->Edit7)->accessibleName(), QStringLiteral("hodiny"));
    EXPECT_EQ(WidgetOf(form->Edit7)->accessibleDescription(), QStringLiteral("jiná nápověda"));
    EXPECT_EQ(qobject_cast<QLabel*>(WidgetOf(form->Label3))->buddy(), WidgetOf(form->Edit7));
    form->Label3.SetCaption("zpráva");
    EXPECT_EQ(WidgetOf(form->Edit7)->accessibleName(), QStringLiteral("zpráva")) << "the name follows the label";
    form->Label3.SetFocusControl(nullptr);
    EXPECT_EQ(WidgetOf(form->Edit7)->accessibleName(), QStringLiteral("jiná nápověda"));
    EXPECT_EQ(qobject_cast<QLabel*>(WidgetOf(form->Label3))->buddy(), nullptr);
}

TEST_F(FormPeerTest, ModelChangesShowAtOnce)
{
    form->Edit1.SetEnabled(false);
    EXPECT_FALSE(WidgetOf(form->Edit1)->isEnabled());
    form->Edit1.SetEnabled(true);
    EXPECT_TRUE(WidgetOf(form->Edit1)->isEnabled());

    form->Label3.SetVisible(false);
    EXPECT_FALSE(WidgetOf(form->Label3)->isVisible());
    form->Label3.SetVisible(true);
    EXPECT_TRUE(WidgetOf(form->Label3)->isVisible());

    form->SetCaption("Upozornění");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Upozornění"));
    form->BitBtn1.SetCaption("Zrušit");
    EXPECT_EQ(WidgetAs<QPushButton>(form->BitBtn1)->text(), QStringLiteral("Zrušit"));
    form->CheckBox2.SetChecked(false);
    EXPECT_FALSE(WidgetAs<QCheckBox>(form->CheckBox2)->isChecked());
    form->ComboBox1.SetItemIndex(1);
    EXPECT_EQ(WidgetAs<QComboBox>(form->ComboBox1)->currentIndex(), 1);
    form->Edit1.SetBounds(10, 20, 50, 22);
    EXPECT_EQ(WidgetOf(form->Edit1)->geometry(), QRect(10, 20, 50, 22));
    form->SetColour(vcl::clInfoBk);
    EXPECT_EQ(window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::ToolTipBase));
    form->Hide();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FormPeerTest, ClicksReachTheModel)
{
    QTest::mouseClick(WidgetOf(form->CheckBox2), Qt::LeftButton);
    EXPECT_FALSE(form->CheckBox2.Checked());
    EXPECT_FALSE(WidgetAs<QCheckBox>(form->CheckBox2)->isChecked()) << "the widget shows the model's state";
    QTest::mouseClick(WidgetOf(form->BitBtn1), Qt::LeftButton);

    auto* spin = dynamic_cast<UpDownPeer*>(form->UpDown1.Peer());
    ASSERT_NE(spin, nullptr);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(form->Edit1.Text(), "1");
    EXPECT_EQ(WidgetAs<QLineEdit>(form->Edit1)->text(), QStringLiteral("1"));

    EXPECT_EQ(form->changes, (std::vector<std::string>{"unchecked", "Aktivovat", "Edit1=1", "Edit1=2", "Edit1=1"}));
}

TEST_F(FormPeerTest, AHiddenFormGetsItsWidgetsWhenFirstShownWithWhatItsModelHoldsThen)
{
    SampleForm* dialog = nullptr;
    app->CreateForm(dialog);
    EXPECT_EQ(WidgetOf(*dialog), nullptr) << "a form never shown has no window yet";
    EXPECT_EQ(WidgetOf(dialog->Edit1), nullptr) << "nor do its controls";
    dialog->Edit1.SetText("7");
    dialog->SetCaption("Upozornění");
    dialog->Label3.SetVisible(false);

    dialog->Show();
    QWidget* shown = WidgetOf(*dialog);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Upozornění"));
    auto* hours = WidgetAs<QLineEdit>(dialog->Edit1);
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->text(), QStringLiteral("7"));
    EXPECT_EQ(hours->parentWidget(), WidgetOf(dialog->GroupBox3)) << "each control sits in its parent's widget";
    EXPECT_EQ(hours->window(), shown);
    EXPECT_EQ(hours->geometry(), QRect(40, 32, 41, 21));
    EXPECT_FALSE(WidgetOf(dialog->Label3)->isVisible());
    EXPECT_TRUE(hours->isVisible());

    dialog->Hide();
    dialog->Show();
    EXPECT_EQ(WidgetOf(*dialog), shown) << "a second show keeps the window made at the first";
    EXPECT_EQ(WidgetOf(dialog->Edit1), hours);
}

TEST_F(FormPeerTest, TheCloseBoxAsksTheModel)
{
    vcl::TForm* second = nullptr;
    app->CreateForm(second);
    second->SetBorder(vcl::FormBorder::Dialog);
    second->SetClientSize(298, 121);
    int closes = 0;
    vcl::TCloseAction answer = vcl::TCloseAction::caNone;
    second->OnClose = [&](vcl::TComponent*, vcl::TCloseAction& action) {
        ++closes;
        action = answer;
    };
    second->Show();
    QWidget* dialog = WidgetOf(*second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint) << "a dialog border has a close box only";

    dialog->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(dialog->isVisible()) << "OnClose refused with caNone";
    answer = vcl::TCloseAction::caHide;
    dialog->close();
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FormPeerTest, MinimizingTheMainWindowIsTheApplicationsMinimize)
{
    int minimizes = 0;
    int restores = 0;
    app->OnMinimize = [&](vcl::TComponent*) { ++minimizes; };
    app->OnRestore = [&](vcl::TComponent*) { ++restores; };

    window->showMinimized();
    EXPECT_EQ(minimizes, 1);
    EXPECT_TRUE(app->Minimized());
    window->showNormal();
    EXPECT_EQ(restores, 1) << "the system restoring the window restores the application";

    window->showMinimized();
    app->LeaveMinimized();
    form->Show(); // as the tray's ShowMainForm does: out of the minimized state, no OnRestore
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(restores, 1);
}

TEST_F(FormPeerTest, AScreenshotShowsTheFormAsDrawn)
{
    const std::string path = OutputPath("qt_sample_form.png");
    ASSERT_TRUE(SaveScreenshot(*form, path));
    const QImage image(ToQString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(515, 343));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(166, 202, 240)) << "the form's background is its colour";
}

} // namespace
} // namespace qtbackend::testing
