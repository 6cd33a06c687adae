#include <gtest/gtest.h>

#include <QAction>
#include <QtTest/QTest>

#include "QtTestSupport.h"
#include "platform/qt/TrayPeer.h"
#include "platform/qt/WidgetPeer.h"
#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

namespace qtbackend::testing {
namespace {

// The main window's tray parts: the icon, and a menu of a show item, a separator and "Konec".
class TrayForm : public vcl::TForm {
public:
    explicit TrayForm(vcl::TComponent* owner) : TForm(owner)
    {
        SetCaption("Tavenor 1.0 CZ");
        SetClientSize(200, 100);
        Obnovit1.SetCaption("Obnovit");
        N1.SetCaption("-");
        Konec1.SetCaption("Konec");
        Obnovit1.OnClick = [this](vcl::TComponent*) { clicks.push_back("Obnovit"); };
        Konec1.OnClick = [this](vcl::TComponent*) { clicks.push_back("Konec"); };
        PopupMenu1.Add(Obnovit1);
        PopupMenu1.Add(N1);
        PopupMenu1.Add(Konec1);
        ikona.SetHint("Tavenor 1.0");
        ikona.SetPopupMenu(&PopupMenu1);
    }

    // The icon comes first, so that it gets its peer before the items do.
    tray::TCoolTrayIcon ikona{this};
    vcl::TPopupMenu PopupMenu1{this};
    vcl::TMenuItem Obnovit1{this};
    vcl::TMenuItem N1{this};
    vcl::TMenuItem Konec1{this};
    std::vector<std::string> clicks;
};

class TrayPeerTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        app->CreateForm(form);
        peer = dynamic_cast<TrayPeer*>(form->ikona.Peer());
        ASSERT_NE(peer, nullptr);
        ASSERT_NE(peer->Icon(), nullptr) << "an XEmbed icon where no StatusNotifierItem watcher is";
    }
    TrayForm* form = nullptr;
    TrayPeer* peer = nullptr;
};

TEST_F(TrayPeerTest, TheIconIsPutInTheTrayOnceTheLoopRuns)
{
    EXPECT_FALSE(peer->Icon()->isVisible()) << "not before the main window has had its turn";
    EXPECT_TRUE(RunUntil([this] { return peer->Icon()->isVisible(); })) << "the icon never reached the tray";
}

TEST_F(TrayPeerTest, TheTipIsTheHintCutTo63Characters)
{
    EXPECT_EQ(peer->Icon()->toolTip(), QStringLiteral("Tavenor 1.0"));
    EXPECT_FALSE(peer->Icon()->icon().isNull()) << "an icon even when the application has none";
    const std::string seventy = "Alarm za 1 den 02:03:04, zpráva: čas vstávat, kávu a noviny ať se ví!!";
    ASSERT_EQ(QString::fromUtf8(seventy.c_str()).size(), 70);
    form->ikona.SetHint(seventy);
    EXPECT_EQ(peer->Icon()->toolTip().size(), 63);
    EXPECT_EQ(peer->Icon()->toolTip(), QString::fromUtf8(seventy.c_str()).left(63));
    form->ikona.SetHint("");
    EXPECT_TRUE(peer->Icon()->toolTip().isEmpty()) << "an empty hint clears the tip";
    form->ikona.SetHint("Tavenor 1.0");
    form->ikona.SetShowHint(false);
    EXPECT_TRUE(peer->Icon()->toolTip().isEmpty()) << "ShowHint off gives an empty tip";
}

TEST_F(TrayPeerTest, TheMenuHoldsTheItemsAndTheirClicksReachTheModel)
{
    emit peer->Menu().aboutToShow(); // as opening it with the right button does
    const QList<QAction*> actions = peer->Menu().actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Obnovit"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Konec"));

    form->Obnovit1.SetVisible(false);
    EXPECT_FALSE(actions[0]->isVisible());
    form->Obnovit1.SetVisible(true);
    form->Obnovit1.SetCaption("Minimalizovat");
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Minimalizovat"));

    actions[2]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(form->clicks, (std::vector<std::string>{"Konec", "Obnovit"}));
}

TEST_F(TrayPeerTest, HidingAndShowingTheMainFormTakesTheWindowAwayAndBringsItBack)
{
    Platform().SetTrayForTesting(true);
    ASSERT_EQ(app->MainForm(), form);
    app->BeginRun();
    QWidget* window = WidgetOf(*form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    form->ikona.HideMainForm();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(form->Visible());

    window->setWindowState(Qt::WindowMinimized); // hidden while minimized, as the minimize reaction does
    form->ikona.ShowMainForm();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized()) << "shown out of the minimized state";
    Platform().SetTrayForTesting(std::nullopt);
}

TEST_F(TrayPeerTest, WithoutATrayHidingMinimizesTheWindowAndTheSystemsRestoreReachesTheModel)
{
    Platform().SetTrayForTesting(false);
    int minimizes = 0;
    int restores = 0;
    app->OnMinimize = [&minimizes](vcl::TComponent*) { ++minimizes; };
    app->OnRestore = [&restores](vcl::TComponent*) { ++restores; };
    app->BeginRun();
    QWidget* window = WidgetOf(*form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    form->ikona.HideMainForm();
    EXPECT_TRUE(window->isVisible()) << "on the taskbar";
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(minimizes, 0) << "the tray's own minimize is not the user's";

    window->setWindowState(window->windowState() & ~Qt::WindowMinimized); // its taskbar button
    EXPECT_EQ(restores, 1) << "the system's restore reaches the application";
    EXPECT_EQ(form->WindowState(), vcl::TWindowState::wsNormal);

    form->ikona.HideMainForm();
    form->ikona.ShowMainForm();
    EXPECT_FALSE(window->isMinimized()) << "the tray's show brings it back too";
    EXPECT_EQ(restores, 1) << "which is not the system's restore";
    Platform().SetTrayForTesting(std::nullopt);
}

} // namespace
} // namespace qtbackend::testing
