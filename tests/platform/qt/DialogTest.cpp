#include <chrono>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogs.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"

namespace qtbackend::testing {
namespace {

using DialogTest = QtFixture;

QStringList ButtonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

struct BoxCase {
    const char* name;
    unsigned flags;
    QMessageBox::Icon icon;
    QStringList buttons;   // sorted
    const char* press;     // a button's text, or nullptr for the close box
    int expected;
};

TEST_F(DialogTest, BoxesShowTheFlagsIconAndCzechButtonsAndReturnTheAnswer)
{
    const BoxCase cases[] = {
        {"question, yes", 0x24, QMessageBox::Question, {"Ano", "Ne"}, "Ano", vcl::IDYES},
        {"question, no", 0x24, QMessageBox::Question, {"Ano", "Ne"}, "Ne", vcl::IDNO},
        {"question, closed", 0x24, QMessageBox::Question, {"Ano", "Ne"}, nullptr, vcl::IDNO},
        {"warning", 0x30, QMessageBox::Warning, {"OK"}, "OK", vcl::IDOK},
        {"information", 0x40, QMessageBox::Information, {"OK"}, "OK", vcl::IDOK},
        {"error, closed", 0x10, QMessageBox::Critical, {"OK"}, nullptr, vcl::IDOK},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        WhenOpen<QMessageBox>([&](QMessageBox& box) {
            seen = true;
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Potvrzení"));
            EXPECT_EQ(box.accessibleName(), QStringLiteral("Potvrzení")) << "assistive tools find the box by its caption";
            EXPECT_EQ(box.text(), QStringLiteral("Opravdu vypnout počítač?"));
            EXPECT_EQ(box.icon(), c.icon);
            EXPECT_EQ(ButtonTexts(box), c.buttons);
            if (!c.press) {
                box.close();
                return;
            }
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QString::fromUtf8(c.press))
                    button->click();
        });
        const int answer = vcl::MessageBoxA(nullptr, "Opravdu vypnout počítač?", "Potvrzení", c.flags);
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(NameFilterTest, TheDesignedFilterBecomesACaseBlindQtFilter)
{
    EXPECT_EQ(NameFilters("Zvukové soubory (*.mp3, *.wav, *.mid)|*.MP3;*.WAV;*.MID"),
              QStringList{QStringLiteral("Zvukové soubory (*.mp3, *.wav, *.mid) (*.[mM][pP]3 *.[wW][aA][vV] *.[mM][iI][dD])")});
    EXPECT_EQ(NameFilters("Vše|*.*|Text|*.txt"),
              (QStringList{QStringLiteral("Vše (*.*)"), QStringLiteral("Text (*.[tT][xX][tT])")}));
    EXPECT_TRUE(NameFilters("").isEmpty());
}

TEST_F(DialogTest, TheFileDialogOpensAtTheLastFileAndGivesTheFullPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"budik.mp3", "ZVONEK.WAV", "pisen.mid", "poznamky.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    vcl::TOpenDialog dialog(nullptr);
    dialog.Title = "Otevřít";
    dialog.Filter = "Zvukové soubory (*.mp3, *.wav, *.mid)|*.MP3;*.WAV;*.MID";
    dialog.FileName = folder.filePath(QStringLiteral("ZVONEK.WAV")).toStdString();

    bool seen = false;
    WhenOpen<QFileDialog>([&](QFileDialog& shown) {
        seen = true;
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Otevřít"));
        EXPECT_EQ(shown.directory().absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(shown.selectedFiles().value(0), folder.filePath(QStringLiteral("ZVONEK.WAV")));
        if (auto* buttons = shown.findChild<QDialogButtonBox*>()) {
            for (QAbstractButton* button : buttons->buttons())
                EXPECT_FALSE(button->text() == QStringLiteral("Cancel") || button->text() == QStringLiteral("&Open"))
                    << "the dialog speaks Czech: " << button->text().toStdString();
        }
        shown.selectFile(QStringLiteral("budik.mp3"));
        QMetaObject::invokeMethod(&shown, "accept");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialog.FileName, folder.filePath(QStringLiteral("budik.mp3")).toStdString());

    WhenOpen<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
    EXPECT_FALSE(dialog.Execute()) << "Cancel";
    EXPECT_EQ(dialog.FileName, folder.filePath(QStringLiteral("budik.mp3")).toStdString()) << "a cancel changes nothing";

    // The platform's default options: a typed name is taken even where no such file is.
    WhenOpen<QFileDialog>([](QFileDialog& shown) {
        EXPECT_EQ(shown.fileMode(), QFileDialog::AnyFile) << "no \"file must exist\"";
        // Typed into the name field, as the user does, once the dialog has read the folder and
        // selected the last file in it.
        QTimer::singleShot(300, &shown, [&shown] {
            auto* name = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "the dialog has no name field";
                shown.reject();
                return;
            }
            name->setText(QStringLiteral("nový budík.mp3"));
            QMetaObject::invokeMethod(&shown, "accept");
        });
    });
    ASSERT_TRUE(dialog.Execute()) << "a name of no file is accepted";
    EXPECT_EQ(dialog.FileName, folder.filePath(QStringLiteral("nový budík.mp3")).toStdString());
}

// Every text the file dialog shows of its own: labels, buttons and their tips, the actions of its
// menus, the column heads, and the type of each entry in the folder.
QStringList DialogTexts(QFileDialog& shown)
{
    QStringList texts;
    for (QLabel* label : shown.findChildren<QLabel*>())
        texts << label->text();
    for (QAbstractButton* button : shown.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (QAction* action : shown.findChildren<QAction*>())
        texts << action->text();
    for (QTreeView* view : shown.findChildren<QTreeView*>()) {
        QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->headerData(column, Qt::Horizontal).toString();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            texts << model->index(row, 2, root).data().toString();
    }
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

TEST_F(DialogTest, TheFileDialogsOwnTextsAreCzech)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Zvuky")));
    QFile sound(folder.filePath(QStringLiteral("budik.mp3")));
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.close();
    vcl::TOpenDialog dialog(nullptr);
    dialog.Title = "Otevřít";
    dialog.FileName = folder.filePath(QStringLiteral("budik.mp3")).toStdString();

    QStringList texts;
    WhenOpen<QFileDialog>([&](QFileDialog& shown) {
        // The folder is read on a thread of the model's: its entries come after the dialog opens.
        QTreeView* view = shown.findChild<QTreeView*>();
        // A loaded machine may take seconds; the wait ends as soon as they are there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (view && view->model()->rowCount(view->rootIndex()) < 2 && std::chrono::steady_clock::now() < deadline)
            QTest::qWait(20);
        texts = DialogTexts(shown);
        shown.reject();
    });
    dialog.Execute();
    ASSERT_FALSE(texts.isEmpty());
    std::string shownTexts;
    for (const QString& text : texts)
        shownTexts += "\n  " + text.toStdString();
    for (const char* english : {"Folder", "Name", "Size", "Type", "Date Modified", "Look in:", "File name:",
                                "Files of type:", "Back", "Forward", "Parent Directory", "Create New Folder",
                                "List View", "Detail View", "&Open", "Cancel", "&Delete", "&Rename",
                                "Show &hidden files", "&New Folder"}) {
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english)))
            << "the dialog says \"" << english << "\" in English; it shows:" << shownTexts;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Složka"))) << "a folder's type is Czech; the dialog shows:" << shownTexts;
}

} // namespace
} // namespace qtbackend::testing
