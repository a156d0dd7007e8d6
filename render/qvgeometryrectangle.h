// SPDX-License-Identifier: MIT
#pragma once

#include "qvgeometry.h"

// A unit square centred on the origin, with texture coordinates whose t
// runs downwards (0 along the top edge).
class QvGeometryRectangle : public QvGeometry
{
    Q_OBJECT

public:
    explicit QvGeometryRectangle(QObject *parent = nullptr);
    ~QvGeometryRectangle() override;

    void draw() override;
    void init() override;

protected:
    void build() override;

private:
    QScopedPointer<QOpenGLBuffer> m_texCoordBuffer;
};
