// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QOpenGLBuffer>
#include <QPointer>
#include <QScopedPointer>

class QOpenGLContextGroup;

// A piece of geometry held in buffer objects and drawn as one indexed
// triangle strip through the compatibility profile's client arrays.
class QvGeometry : public QObject
{
    Q_OBJECT

public:
    explicit QvGeometry(QObject *parent = nullptr);
    ~QvGeometry() override;

    // Both need the context that owns the buffers to be current.
    virtual void draw();
    virtual void init();

protected:
    virtual void build() = 0;

    // Gives the buffer a name in the current context, dropping one that
    // belongs to another context group.
    void createHere(QOpenGLBuffer &buffer) const;
    // Whether init has named the buffers in the current context's group.
    bool isReadyHere() const;
    static void upload(QOpenGLBuffer &buffer, const void *data, int bytes);

    int m_indexCount;
    QScopedPointer<QOpenGLBuffer> m_indexBuffer;
    QScopedPointer<QOpenGLBuffer> m_vertexBuffer;

private:
    QPointer<QOpenGLContextGroup> m_contextGroup; // where the buffer names live
};
