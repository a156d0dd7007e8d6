// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QOpenGLBuffer>
#include <QScopedPointer>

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

    static void upload(QOpenGLBuffer &buffer, const void *data, int bytes);

    int m_indexCount;
    QScopedPointer<QOpenGLBuffer> m_indexBuffer;
    QScopedPointer<QOpenGLBuffer> m_vertexBuffer;
};
