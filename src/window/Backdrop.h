#pragma once

#include "common/OleColor.h"

#include <QImage>

#include <vector>

class QPainter;
class QRegion;

namespace brimora::window {

// What the backdrop painter draws on: a surface measured in its own scale
// units (twips for a picture box), which fills boxes with their outline
// included, as a filled line box does.
class BackdropSurface {
public:
    virtual ~BackdropSurface() = default;
    virtual int scaleWidth() const = 0;
    virtual int scaleHeight() const = 0;
    // Fills from (x1, y1) to (x2, y2), both corners included.
    virtual void fillBox(int x1, int y1, int x2, int y2, RgbColor color) = 0;
};

// The vertical blend from white to light steel blue (169, 209, 222), one
// band every 15 units, each 16 units high so that neighbours overlap and no
// row is left out. A surface without height gets nothing.
void Pintar_Fundo(BackdropSurface& surface);

// A picture box that keeps what is drawn on it, at the box's size in
// device pixels, so that on a scaled screen every band covers whole device
// rows and stays crisp. While every fill spans the whole width, as the
// backdrop's bands do, it keeps one colour per row rather than every
// pixel: a picture of 439 x 237 pixels is then 237 colours, and showing a
// part of it writes only that part.
class PictureSurface : public BackdropSurface {
public:
    PictureSurface(int widthTwips, int heightTwips, int twipsPerPixel, qreal devicePixelRatio);

    int scaleWidth() const override { return m_widthTwips; }
    int scaleHeight() const override { return m_heightTwips; }
    void fillBox(int x1, int y1, int x2, int y2, RgbColor color) override;

    // The whole picture, with the device pixel ratio it was drawn for.
    const QImage& image() const;
    // Draws what lies in `exposed` (the box's own pixels) as drawing
    // image() at the box's corner would.
    void draw(QPainter& painter, const QRegion& exposed) const;

private:
    int m_widthTwips;
    int m_heightTwips;
    double m_devicePerTwip;
    qreal m_devicePixelRatio;
    int m_width;
    int m_height;
    // Each device row's colour, while the picture is rows alone.
    std::vector<QRgb> m_rows;
    // The pixels, made from the rows when asked for or when a fill does
    // not span the width; from then on they are the picture.
    QImage& pixels() const;
    mutable QImage m_image;
};

} // namespace brimora::window
