/*
 * Draws a point cloud with an OpenGL 3.3 core shader program and turns mouse drags and wheel steps
 * into the camera values that paintGL reads. initializeGL builds the program, one vertex array and
 * one buffer of 6 floats per point (position in attribute 0, colour in attribute 1).
 * updatePointCloud replaces the buffer's contents and schedules a repaint. m_bGLReady gates
 * resizeGL, paintGL and updatePointCloud, and m_mutex keeps an upload and a paint from
 * overlapping. GL objects are released when the context announces its destruction or in the
 * destructor.
 */
#include "HVOpenGLWidget.h"

#include "LogEvent.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <algorithm>
#include <iostream>

// One position is shared by every renderer, but each drag starts from a fresh value because
// m_bFirstMove resets it on the first move.
QPoint HVOpenGLWidget::s_lastPos;

HVOpenGLWidget::HVOpenGLWidget(QWidget* parent)
    : QOpenGLWidget(parent), m_pInitialData(new float[kInitialPoints * kFloatsPerPoint]())
{}

HVOpenGLWidget::~HVOpenGLWidget()
{
    ReleaseGL();
    // QOpenGLWidget's destructor destroys the context after this object is gone: the release
    // slot must not be called then.
    if (QOpenGLContext* ctx = context())
        disconnect(ctx, nullptr, this, nullptr);
}

void HVOpenGLWidget::ReleaseGL()
{
    // Nothing was ever created, so there is nothing to delete and no context needs to be made
    // current.
    if (!m_bGLReady && m_vbo == 0 && m_vao == 0)
        return;
    if (!context())
        return;
    // ReleaseGL runs from the destructor or the context's destruction signal, outside paintGL, so
    // the context must be made current before GL objects can be deleted.
    makeCurrent();
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    m_vbo = 0;
    m_vao = 0;
    m_program.removeAllShaders();
    m_bGLReady = false;
    doneCurrent();
}

void HVOpenGLWidget::ReportNotReady(const char* what)
{
    if (m_bNotReadyLogged)
        return;
    m_bNotReadyLogged = true;
    LOG_ERROR << "point-cloud renderer: " << what << "; the 3D page draws nothing";
}

void HVOpenGLWidget::initializeGL()
{
    m_bGLReady = false;
    // This fails on contexts below 3.3; m_bGLReady then stays false and every later paint and
    // upload returns early.
    if (!initializeOpenGLFunctions()) {
        ReportNotReady("OpenGL 3.3 core functions are not available");
        return;
    }
    // initializeGL runs again for each new context, and UniqueConnection keeps a context from
    // getting a second release connection.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &HVOpenGLWidget::ReleaseGL,
            Qt::UniqueConnection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    const bool shadersOk = m_program.addShaderFromSourceFile(QOpenGLShader::Vertex,
                                                             ":/shaders/shader/shader_point.vs") &&
                           m_program.addShaderFromSourceFile(QOpenGLShader::Fragment,
                                                             ":/shaders/shader/shader_point.fs") &&
                           m_program.link();
    if (!shadersOk) {
        ReportNotReady("the point shader program did not build");
        return;
    }
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    if (m_pInitialData) {
        // For example, 307200 points × 6 floats × 4 bytes gives a 7,372,800-byte initial buffer.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kInitialPoints) * kFloatsPerPoint * sizeof(float),
                     m_pInitialData.get(), GL_STREAM_DRAW);
        m_pInitialData.reset();  // needed for the first upload only
    } else {
        // A context made again (the widget moved to another window): start empty.
        glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
        m_nVertexCount = 0;
    }
    const GLsizei stride = kFloatsPerPoint * sizeof(float);
    // Stride 24 bytes: the position starts at byte 0 and the colour at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_bGLReady = true;
}

void HVOpenGLWidget::resizeGL(int w, int h)
{
    if (!m_bGLReady)
        return;
    glViewport(0, 0, w, h);
}

void HVOpenGLWidget::paintGL()
{
    QMutexLocker lock(&m_mutex);
    if (!m_bGLReady)
        return;
    glClear(GL_COLOR_BUFFER_BIT);
    QMatrix4x4 projection;
    // max(1, height) keeps a zero-height widget from dividing by zero. Points closer than 100 or
    // farther than 100000 units from the camera are clipped.
    projection.perspective(m_fFov, float(width()) / float(std::max(1, height())), 100.0f,
                           100000.0f);
    QMatrix4x4 view;
    view.lookAt(QVector3D(0, 0, -10000), QVector3D(0, 0, 1), QVector3D(0, 1, 0));
    QMatrix4x4 model;
    // QMatrix4x4 post-multiplies, so points are rotated about the origin (Z, then Y, then X)
    // before being translated.
    model.translate(m_fTranslateX, m_fTranslateY, 0.0f);
    model.rotate(m_fRotateX, 1, 0, 0);
    model.rotate(m_fRotateY, 0, 1, 0);
    model.rotate(m_fRotateZ, 0, 0, 1);
    m_program.bind();
    m_program.setUniformValue("projection", projection);
    m_program.setUniformValue("view", view);
    m_program.setUniformValue("model", model);
    glBindVertexArray(m_vao);
    glPointSize(1.0f);
    if (m_nVertexCount > 0)
        glDrawArrays(GL_POINTS, 0, m_nVertexCount);
    glBindVertexArray(0);
    m_program.release();
}

void HVOpenGLWidget::updatePointCloud(float* const& points, int count)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QMutexLocker lock(&m_mutex);
    // A negative count is treated as zero points.
    const int n = std::max(0, count);
    if (!m_bGLReady) {
        // Nothing to upload into yet: keep the count so a later paint stays consistent.
        ReportNotReady("points arrived before OpenGL was ready");
        m_nVertexCount = 0;
        return;
    }
    // Uploads happen outside paintGL, so the widget's context must be current for the buffer
    // calls.
    makeCurrent();
    m_nVertexCount = n;
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // With n = 0 the buffer is resized to empty and no data pointer is read.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n) * kFloatsPerPoint * sizeof(float),
                 n > 0 ? points : nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    update();
    doneCurrent();
    std::cout << "Render time: " << elapsed.nsecsElapsed() / 1e6 << " ms" << std::endl;
}

void HVOpenGLWidget::mousePressEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        m_bFirstMove = true;
        m_bLeftPressed = true;
        break;
    case Qt::MiddleButton:
        m_bFirstMove = true;
        m_bMiddlePressed = true;
        break;
    case Qt::RightButton:
        m_bFirstMove = true;
        m_bRightPressed = true;
        break;
    default: break;
    }
    event->accept();  // the drag turns the cloud, it does not move the tile
}

void HVOpenGLWidget::mouseReleaseEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: m_bLeftPressed = false; break;
    case Qt::MiddleButton: m_bMiddlePressed = false; break;
    case Qt::RightButton: m_bRightPressed = false; break;
    default: break;
    }
    event->accept();
}

void HVOpenGLWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bLeftPressed || m_bMiddlePressed || m_bRightPressed) {
        const QPoint pos = event->pos();
        if (m_bFirstMove) {
            s_lastPos = pos;
            m_bFirstMove = false;
        }
        const QPoint d = pos - s_lastPos;
        s_lastPos = pos;
        if (m_bLeftPressed) {
            // 0.3 degrees per pixel: a 10-pixel drag downward adds 3 to RotateX. When several
            // buttons are held, left wins over middle, and middle over right.
            m_fRotateX = float(m_fRotateX + 0.3 * d.y());
            m_fRotateY = float(m_fRotateY + 0.3 * d.x());
        } else if (m_bMiddlePressed) {
            // The middle button pans 2 units per pixel against the pointer; the right button pans
            // 1 unit per pixel with the pointer horizontally and against it vertically.
            m_fTranslateX = float(m_fTranslateX - 2.0 * d.x());
            m_fTranslateY = float(m_fTranslateY - 2.0 * d.y());
        } else {
            m_fTranslateX = float(m_fTranslateX + 1.0 * d.x());
            m_fTranslateY = float(m_fTranslateY - 1.0 * d.y());
        }
    }
    event->accept();
    update();
}

void HVOpenGLWidget::wheelEvent(QWheelEvent* event)
{
    // One notch (120) forward narrows the field of view by 1 degree, which zooms in. Deltas
    // smaller than 120 give 0 and change nothing. The clamp keeps the value between 1 and 179.
    const int notches = event->angleDelta().y() / 120;  // truncates toward zero
    m_fFov = std::clamp(m_fFov - float(notches), kMinFov, kMaxFov);
    event->accept();
    update();
}
