// HVOpenGLWidget: draws a coloured point cloud and lets the user orbit, pan and zoom it.
//
// How a view uses it: place one on the 3D page (object name "openGLWidget" in the form) and, on
// the GUI thread, hand it each displayed cloud with updatePointCloud(points, count) while holding
// the view's own point-buffer mutex (lock order: the view's mutex, then this widget's). The widget
// copies the points into the GPU buffer before it returns; the view keeps its buffer.
//
// Point layout: 6 floats per point, tightly packed: x, y, z, r, g, b (colour 0..1).
//
// GL readiness: nothing is called through the GL function table until initializeGL has resolved
// the 3.3 core functions and linked the point program. Until then (page never shown, no display,
// a context below 3.3) updatePointCloud only records the count and paintGL draws nothing; the
// failure is logged once.
//
// Threads: GUI thread only. Lifetime: GL objects are released with the context
// (QOpenGLContext::aboutToBeDestroyed) or in the destructor, whichever comes first.
#pragma once

#include <QMutex>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

#include <memory>

class HVOpenGLWidget : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core {
    Q_OBJECT
public:
    explicit HVOpenGLWidget(QWidget* parent = nullptr);
    ~HVOpenGLWidget() override;

    // Uploads `count` points from `points` (6 floats each) and schedules a repaint. Writes
    // "Render time: <ms> ms" to standard output for every upload. GUI thread.
    void updatePointCloud(float* const& points, int count);

    // Camera and state, as the user set them (read by tests and the views).
    bool IsGLReady() const { return m_bGLReady; }
    int VertexCount() const { return m_nVertexCount; }
    float RotateX() const { return m_fRotateX; }
    float RotateY() const { return m_fRotateY; }
    float RotateZ() const { return m_fRotateZ; }
    float TranslateX() const { return m_fTranslateX; }
    float TranslateY() const { return m_fTranslateY; }
    float Fov() const { return m_fFov; }

    static constexpr int kInitialPoints = 640 * 480;
    static constexpr int kFloatsPerPoint = 6;
    static constexpr float kMinFov = 1.0f;    // below, the projection degenerates
    static constexpr float kMaxFov = 179.0f;  // beyond, the view flips

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ReleaseGL();
    void ReportNotReady(const char* what);

    QOpenGLShaderProgram m_program;
    GLuint m_vbo = 0;
    GLuint m_vao = 0;
    int m_nVertexCount = kInitialPoints;
    std::unique_ptr<float[]> m_pInitialData;  // zero points of the first upload; freed after it
    float m_fRotateX = 0.0f;
    float m_fRotateY = 0.0f;
    float m_fRotateZ = 180.0f;
    float m_fTranslateX = 0.0f;
    float m_fTranslateY = 0.0f;
    float m_fFov = 30.0f;
    bool m_bFirstMove = true;
    bool m_bLeftPressed = false;
    bool m_bMiddlePressed = false;
    bool m_bRightPressed = false;
    bool m_bGLReady = false;
    bool m_bNotReadyLogged = false;
    QMutex m_mutex;  // held by updatePointCloud and paintGL

    static QPoint s_lastPos;  // shared by all renderers; reset at the start of every drag
};
