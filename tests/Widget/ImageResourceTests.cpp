// Every image the widgets name is a resource that decodes.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QMovie>
#include <QString>

namespace {

// Each name is looked up under the same image prefix of the resources, and every name listed must
// both exist there and decode.
const char* const kImages[] = {
    "2d_off.png",
    "2d_on.png",
    "3d_off.png",
    "3d_on.png",
    "ChangeLight.png",
    "SaveSDKconfig.png",
    "add.png",
    "checkbox_enable.png",
    "checkbox_select.png",
    "checkbox_unselect.png",
    "contract.png",
    "exit.png",
    "exit_hover.png",
    "expand.png",
    "expend.png",
    "fw_update.png",
    "grid.png",
    "horizontal.png",
    "icon_delete.png",
    "icon_save_setting_black.png",
    "importSDKConfig.png",
    "info_off.png",
    "info_on.png",
    "logo.png",
    "panel_left.png",
    "panel_right.png",
    "play_off.png",
    "play_on.png",
    "question.png",
    "replace.png",
    "restore.png",
    "save.png",
    "search.png",
    "see_off.png",
    "see_on.png",
    "switch_off.png",
    "switch_on.png",
    "triangle_down.png",
    "triangle_up.png",
    "update_ip.png",
    "vertical.png",
};

}  // namespace

TEST(ImageResourceTest, EveryNamedImageDecodes)
{
    for (const char* name : kImages) {
        // The Latin-1 name is joined to the resource prefix, so "add.png" becomes
        // ":/MainFrame/Image/add.png".
        const QString path = QStringLiteral(":/MainFrame/Image/") + QString::fromLatin1(name);
        QImageReader reader(path);
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << name << ": " << reader.errorString().toStdString();
        // Decoding is not enough: each image must also carry an alpha channel, so an opaque PNG
        // fails here even though it reads.
        EXPECT_TRUE(image.hasAlphaChannel()) << name << " must lie on any background";
    }
}

TEST(ImageResourceTest, LoadingAnimationHasFrames)
{
    QMovie movie(QStringLiteral(":/MainFrame/Image/loading_new.gif"));
    ASSERT_TRUE(movie.isValid());
    EXPECT_GT(movie.frameCount(), 1);
    // The size is measured on the first frame, and jumping there first gives currentImage() a
    // decoded frame to measure.
    ASSERT_TRUE(movie.jumpToFrame(0));
    EXPECT_EQ(QSize(100, 100), movie.currentImage().size())
        << "it fills the 100 x 100 loading label";
}
