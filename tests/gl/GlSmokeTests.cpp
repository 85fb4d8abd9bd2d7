// Proves the gl harness (Xvfb + Mesa): a 3.3 core-profile context can be created and a
// framebuffer rendered into and read back. The stream views' renderer tests build on this.
#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>

#include "GlTestSupport.h"

TEST(GlHarness, CoreProfile33ContextRendersAndReadsBack)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    ASSERT_TRUE(context.create());
    const QSurfaceFormat actual = context.format();
    EXPECT_GE(qMakePair(actual.majorVersion(), actual.minorVersion()), qMakePair(3, 3));
    EXPECT_EQ(actual.profile(), QSurfaceFormat::CoreProfile);

    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(surface.isValid());
    ASSERT_TRUE(context.makeCurrent(&surface));
    KeepGlDriverLoaded();

    auto* gl = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->initializeOpenGLFunctions());

    QOpenGLFramebufferObject fbo(64, 32);
    ASSERT_TRUE(fbo.isValid());
    ASSERT_TRUE(fbo.bind());
    gl->glViewport(0, 0, 64, 32);
    gl->glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // A scissored second colour proves that pixels are really rendered, not just cleared.
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, 0, 16, 8);
    gl->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glFinish();
    EXPECT_EQ(gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const QImage image = fbo.toImage();
    fbo.release();
    ASSERT_EQ(image.size(), QSize(64, 32));
    const QColor top = image.pixelColor(40, 5);  // toImage is top-down
    EXPECT_EQ(top.red(), 255);
    EXPECT_NEAR(top.green(), 128, 1);
    EXPECT_EQ(top.blue(), 0);
    const QColor corner = image.pixelColor(2, 30);  // GL's origin is the bottom-left
    EXPECT_EQ(corner.red(), 0);
    EXPECT_EQ(corner.blue(), 255);
    context.doneCurrent();
}
