/*
 * Checks how a button's bitmap becomes its icon: the picture is cut to the first of its states,
 * and the colour of its bottom-left corner is made transparent. A small BMP with two states is
 * written to a temporary folder and loaded into a model bitmap. It is tested once through
 * GlyphPixmap directly and once through the icons of real buttons on a shown form.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include "QtTestSupport.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Form.h"

namespace qtbackend::testing {
namespace {

// A two-state glyph as the designed buttons carry: 16×16 red (the normal state) beside 16×16
// blue, with magenta in the bottom-left corner, the colour that is drawn transparent.
std::string WriteTwoStateGlyph(const QTemporaryDir& folder)
{
    // This format has no alpha channel, so any transparency found later must come from the corner
    // colour.
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 255));
    // Rows count from the top, so y = 15 is the bottom one. The second magenta pixel shows that
    // the colour is cleared wherever it occurs, not just in the corner.
    image.setPixelColor(0, 15, QColor(255, 0, 255));
    image.setPixelColor(1, 15, QColor(255, 0, 255));
    const QString path = folder.filePath(QStringLiteral("aktivovat.bmp"));
    EXPECT_TRUE(image.save(path, "BMP"));
    return path.toStdString();
}

TEST(GlyphTest, TheFirstStateOfAGlyphIsShownWithItsCornerColourTransparent)
{
    QTemporaryDir folder;
    vcl::TBitmap bitmap;
    bitmap.LoadFromFile(WriteTwoStateGlyph(folder));
    // Two states in 32 pixels make each one 16 wide, so x = 15 is the last column of the red state
    // and x = 16 would already be blue.
    const QImage glyph = GlyphPixmap(bitmap, 2).toImage();
    ASSERT_EQ(glyph.size(), QSize(16, 16)) << "two states side by side: the first one";
    EXPECT_EQ(glyph.pixelColor(8, 8), QColor(255, 0, 0)) << "the normal state, not the second";
    EXPECT_EQ(glyph.pixelColor(15, 4), QColor(255, 0, 0));
    EXPECT_EQ(glyph.pixelColor(0, 15).alpha(), 0) << "the bottom-left colour is transparent";
    EXPECT_EQ(glyph.pixelColor(1, 15).alpha(), 0);

    EXPECT_EQ(GlyphPixmap(bitmap, 1).size(), QSize(32, 16)) << "one state: the whole picture";
    EXPECT_TRUE(GlyphPixmap(vcl::TBitmap(), 1).isNull());
}

class GlyphForm : public vcl::TForm {
public:
    explicit GlyphForm(vcl::TComponent* owner) : TForm(owner)
    {
        SetClientSize(200, 60);
        // The buttons are members with initializers, so they exist before this body runs. They may
        // share one place because the test reads their icons and never clicks them.
        for (vcl::TBitBtn* button : {&BitBtn1, &BitBtn2, &BitBtn3}) {
            button->SetParent(this);
            button->SetBounds(8, 8, 89, 25);
        }
        BitBtn2.SetButtonKind(vcl::TBitBtnKind::bkOK);
    }
    vcl::TBitBtn BitBtn1{this};
    vcl::TBitBtn BitBtn2{this};
    vcl::TBitBtn BitBtn3{this};
};

using ButtonGlyphTest = QtFixture;

TEST_F(ButtonGlyphTest, ButtonsShowTheirGlyphOrTheirKindsStandardPicture)
{
    QTemporaryDir folder;
    GlyphForm* form = nullptr;
    app->CreateForm(form);
    vcl::TBitmap bitmap;
    bitmap.LoadFromFile(WriteTwoStateGlyph(folder));
    // The glyph and its state count are set before any widget exists, so the button's widget must
    // pick them up when it is made.
    form->BitBtn1.SetGlyph(bitmap);
    form->BitBtn1.SetNumGlyphs(2);
    form->Show(); // a form's widgets are made when it is first shown

    auto* withGlyph = qobject_cast<QPushButton*>(WidgetOf(form->BitBtn1));
    auto* okKind = qobject_cast<QPushButton*>(WidgetOf(form->BitBtn2));
    auto* plain = qobject_cast<QPushButton*>(WidgetOf(form->BitBtn3));
    ASSERT_TRUE(withGlyph && okKind && plain);
    EXPECT_EQ(withGlyph->iconSize(), QSize(16, 16));
    EXPECT_EQ(withGlyph->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(255, 0, 0));
    EXPECT_FALSE(okKind->icon().isNull()) << "an OK button without a glyph shows the style's OK picture";
    EXPECT_TRUE(plain->icon().isNull());
}

} // namespace
} // namespace qtbackend::testing
