/* Drawing cases shared by the two dumpers: gdi_reference.c (built for
 * Windows, run under Wine) and gdi_ours.cpp (our raster layer). Plain C so
 * that both compilers read the same table.
 *
 * Each case starts from surface 0, a 128 x 64 colour canvas filled white and
 * selected as the target, with a black 1-pixel pen, a white brush, black text
 * on a white background, no clip, and the stretch mode that drops pixels
 * (colour on colour). It runs a list of operations, then surface 0 is dumped.
 * Colours are 0x00BBGGRR. A case is one line of GDI_CASES: X(name, ops...).
 *
 * Cases named text_... hold only OP_DRAW_TEXT in black on the white canvas.
 * Fonts differ between the two sides, so those are not compared pixel for
 * pixel: each text box is compared by its lines (count, and where each sits
 * against the box's edge its format aligns it to) and by which glyph the
 * "&" underline lies under, and how far it reaches past that glyph's ink.
 * Their texts avoid letters with descenders, so the lowest ink of a line
 * with a prefix is the underline.
 */
#ifndef BRIMORA_GDI_CHECK_CASES_H
#define BRIMORA_GDI_CHECK_CASES_H

#define CANVAS_WIDTH 128
#define CANVAS_HEIGHT 64
#define MAX_SURFACES 8
#define MAX_REGIONS 8

enum {
    OP_END = 0,
    OP_SURFACE,     /* slot, width, height, mono (0/1), fill colour; becomes nothing's target */
    OP_TARGET,      /* slot: later drawing goes to that surface's context */
    OP_PEN,         /* style, width, colour */
    OP_BRUSH,       /* colour, or NO_BRUSH */
    OP_TEXT_COLOR,  /* colour */
    OP_BK_COLOR,    /* colour */
    OP_MOVE,        /* x, y */
    OP_LINE,        /* x, y */
    OP_RECT,        /* left, top, right, bottom */
    OP_ELLIPSE,     /* left, top, right, bottom */
    OP_POLYLINE,    /* n, x1, y1, ..., xn, yn */
    OP_POLYGON,     /* fill mode, n, x1, y1, ... */
    OP_FILL_RECT,   /* left, top, right, bottom, colour */
    OP_FRAME_RECT,  /* left, top, right, bottom, colour */
    OP_PIXEL,       /* x, y, colour */
    OP_RGN_RECT,    /* region slot, left, top, right, bottom */
    OP_RGN_ELLIPSE, /* region slot, left, top, right, bottom */
    OP_RGN_POLYGON, /* region slot, fill mode, n, x1, y1, ... */
    OP_RGN_COMBINE, /* destination slot, slot a, slot b, combine mode */
    OP_RGN_OFFSET,  /* region slot, dx, dy */
    OP_FILL_RGN,    /* region slot, colour */
    OP_CLIP,        /* region slot, or NO_CLIP */
    OP_PATTERN,     /* surface slot, kind (PATTERN_...) */
    OP_BLT,         /* x, y, width, height, source slot, source x, source y, rop */
    OP_STRETCH,     /* x, y, width, height, source slot, sx, sy, source width, source height, rop */
    OP_PATBLT,      /* x, y, width, height, rop */
    OP_DRAW_TEXT    /* left, top, right, bottom, format, text (index into gdiTexts) */
};

enum { PEN_SOLID = 0, PEN_DASH = 1, PEN_DOT = 2, PEN_NULL = 5, PEN_INSIDEFRAME = 6 };
enum { FILL_ALTERNATE = 1, FILL_WINDING = 2 };
enum { CMB_AND = 1, CMB_OR = 2, CMB_XOR = 3, CMB_DIFF = 4, CMB_COPY = 5 };
enum { PATTERN_RAMP = 0, PATTERN_PICTURE = 1, PATTERN_CHECKER = 2 };
enum { DT_LEFT_ = 0x0, DT_CENTER_ = 0x1, DT_RIGHT_ = 0x2, DT_WORDBREAK_ = 0x10, DT_NOPREFIX_ = 0x800 };
#define NO_BRUSH (-1)
#define NO_CLIP (-1)

#define WHITE 0xFFFFFF
#define BLACK 0x000000
#define RED 0x0000FF
#define GREEN 0x00A000
#define BLUE 0xFF0000
#define GREY 0x808080
#define MAGENTA 0xFF00FF
#define FACE 0xD8E9EC

#define R_SRCCOPY 0x00CC0020
#define R_SRCAND 0x008800C6
#define R_SRCPAINT 0x00EE0086
#define R_SRCINVERT 0x00660046
#define R_SRCERASE 0x00440328
#define R_NOTSRCCOPY 0x00330008
#define R_NOTSRCERASE 0x001100A6
#define R_MERGECOPY 0x00C000CA
#define R_MERGEPAINT 0x00BB0226
#define R_PATCOPY 0x00F00021
#define R_PATPAINT 0x00FB0A09
#define R_PATINVERT 0x005A0049
#define R_DSTINVERT 0x00550009
#define R_BLACKNESS 0x00000042
#define R_WHITENESS 0x00FF0062
#define R_DST_AND_NOT_SRC 0x00220326
#define R_PAT_MASK_SRC 0x00B8074A

/* The pattern kinds, pixel by pixel, the same on both sides. */
static inline int gdiPatternPixel(int kind, int x, int y)
{
    switch (kind) {
    case PATTERN_RAMP:
        return ((x * 37 + y * 11) & 0xFF) | (((x * 5 + y * 29) & 0xFF) << 8) | (((x ^ y) * 13 & 0xFF) << 16);
    case PATTERN_PICTURE: {
        /* a ring of magenta (the mask colour) around a blue disc on yellow, black border */
        const int cx = x * 2 - 15, cy = y * 2 - 15, d = cx * cx + cy * cy;
        if (x == 0 || y == 0 || x == 15 || y == 15)
            return ((x + y) % 3 == 0) ? MAGENTA : BLACK;
        if (d < 60)
            return BLUE;
        if (d < 120)
            return MAGENTA;
        if ((x + y) % 5 == 0)
            return 0x0F0F0F;
        return 0x00FFFF;
    }
    case PATTERN_CHECKER: return ((x / 2 + y / 3) % 2) ? WHITE : BLACK;
    }
    return BLACK;
}

/* The texts of OP_DRAW_TEXT, by index. */
static const char* const gdiTexts[] = {
    "one two three four", /* 0: every word wider than a narrow box */
    "&New",               /* 1 */
    "Ne&w",               /* 2 */
    "C&ut it",            /* 3 */
    "one\r\ntwo\nthree",  /* 4: hard breaks, CR LF and a lone LF */
    "a&&b",               /* 5: a doubled prefix shows one "&", no underline */
    "&Now",               /* 6 */
    "a&&b &c",            /* 7: the prefix after a doubled one */
    "one two",            /* 8: fits any proportional face's line in 96 pixels */
};

/* One case per row reads better than any layout a formatter picks. */
/* clang-format off */
#define GDI_CASES(X) \
    /* Lines of one pixel in each octant; the first four slopes have points exactly halfway. */ \
    X(line_octant1, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 28, 22, OP_MOVE, 48, 16, OP_LINE, 62, 23, \
      OP_MOVE, 80, 16, OP_LINE, 92, 19, OP_MOVE, 112, 16, OP_LINE, 122, 21, \
      OP_MOVE, 16, 48, OP_LINE, 29, 53, OP_MOVE, 48, 48, OP_LINE, 59, 52, \
      OP_MOVE, 80, 48, OP_LINE, 94, 57, OP_MOVE, 112, 48, OP_LINE, 121, 56) \
    X(line_octant2, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 22, 28, OP_MOVE, 48, 16, OP_LINE, 55, 30, \
      OP_MOVE, 80, 16, OP_LINE, 83, 28, OP_MOVE, 112, 16, OP_LINE, 117, 26, \
      OP_MOVE, 16, 48, OP_LINE, 21, 61, OP_MOVE, 48, 48, OP_LINE, 52, 59, \
      OP_MOVE, 80, 48, OP_LINE, 89, 62, OP_MOVE, 112, 48, OP_LINE, 120, 57) \
    X(line_octant3, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 10, 28, OP_MOVE, 48, 16, OP_LINE, 41, 30, \
      OP_MOVE, 80, 16, OP_LINE, 77, 28, OP_MOVE, 112, 16, OP_LINE, 107, 26, \
      OP_MOVE, 16, 48, OP_LINE, 11, 61, OP_MOVE, 48, 48, OP_LINE, 44, 59, \
      OP_MOVE, 80, 48, OP_LINE, 71, 62, OP_MOVE, 112, 48, OP_LINE, 104, 57) \
    X(line_octant4, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 4, 22, OP_MOVE, 48, 16, OP_LINE, 34, 23, \
      OP_MOVE, 80, 16, OP_LINE, 68, 19, OP_MOVE, 112, 16, OP_LINE, 102, 21, \
      OP_MOVE, 16, 48, OP_LINE, 3, 53, OP_MOVE, 48, 48, OP_LINE, 37, 52, \
      OP_MOVE, 80, 48, OP_LINE, 66, 57, OP_MOVE, 112, 48, OP_LINE, 103, 56) \
    X(line_octant5, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 4, 10, OP_MOVE, 48, 16, OP_LINE, 34, 9, \
      OP_MOVE, 80, 16, OP_LINE, 68, 13, OP_MOVE, 112, 16, OP_LINE, 102, 11, \
      OP_MOVE, 16, 48, OP_LINE, 3, 43, OP_MOVE, 48, 48, OP_LINE, 37, 44, \
      OP_MOVE, 80, 48, OP_LINE, 66, 39, OP_MOVE, 112, 48, OP_LINE, 103, 40) \
    X(line_octant6, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 10, 4, OP_MOVE, 48, 16, OP_LINE, 41, 2, \
      OP_MOVE, 80, 16, OP_LINE, 77, 4, OP_MOVE, 112, 16, OP_LINE, 107, 6, \
      OP_MOVE, 16, 48, OP_LINE, 11, 35, OP_MOVE, 48, 48, OP_LINE, 44, 37, \
      OP_MOVE, 80, 48, OP_LINE, 71, 34, OP_MOVE, 112, 48, OP_LINE, 104, 39) \
    X(line_octant7, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 22, 4, OP_MOVE, 48, 16, OP_LINE, 55, 2, \
      OP_MOVE, 80, 16, OP_LINE, 83, 4, OP_MOVE, 112, 16, OP_LINE, 117, 6, \
      OP_MOVE, 16, 48, OP_LINE, 21, 35, OP_MOVE, 48, 48, OP_LINE, 52, 37, \
      OP_MOVE, 80, 48, OP_LINE, 89, 34, OP_MOVE, 112, 48, OP_LINE, 120, 39) \
    X(line_octant8, OP_PEN, PEN_SOLID, 1, RED, \
      OP_MOVE, 16, 16, OP_LINE, 28, 10, OP_MOVE, 48, 16, OP_LINE, 62, 9, \
      OP_MOVE, 80, 16, OP_LINE, 92, 13, OP_MOVE, 112, 16, OP_LINE, 122, 11, \
      OP_MOVE, 16, 48, OP_LINE, 29, 43, OP_MOVE, 48, 48, OP_LINE, 59, 44, \
      OP_MOVE, 80, 48, OP_LINE, 94, 39, OP_MOVE, 112, 48, OP_LINE, 121, 40) \
    /* Axis-parallel, diagonal, single-step and zero-length lines, partly off the canvas. */ \
    X(line_straight_and_diagonal, OP_PEN, PEN_SOLID, 1, BLUE, \
      OP_MOVE, 2, 2, OP_LINE, 40, 2, OP_MOVE, 40, 5, OP_LINE, 2, 5, \
      OP_MOVE, 2, 8, OP_LINE, 2, 40, OP_MOVE, 5, 40, OP_LINE, 5, 8, \
      OP_MOVE, 10, 10, OP_LINE, 30, 30, OP_MOVE, 60, 10, OP_LINE, 40, 30, \
      OP_MOVE, 60, 50, OP_LINE, 40, 30, OP_MOVE, 70, 50, OP_LINE, 90, 30, \
      OP_MOVE, 100, 10, OP_LINE, 101, 11, OP_MOVE, 100, 20, OP_LINE, 101, 20, \
      OP_MOVE, 110, 20, OP_LINE, 110, 20, OP_MOVE, 120, -10, OP_LINE, 140, 70, \
      OP_MOVE, -5, 60, OP_LINE, 30, 62) \
    X(line_near_tie_lengths, OP_PEN, PEN_SOLID, 1, GREEN, \
      OP_MOVE, 2, 2, OP_LINE, 4, 3, OP_MOVE, 8, 2, OP_LINE, 12, 4, \
      OP_MOVE, 16, 2, OP_LINE, 22, 3, OP_MOVE, 26, 2, OP_LINE, 28, 5, \
      OP_MOVE, 34, 2, OP_LINE, 32, 3, OP_MOVE, 40, 4, OP_LINE, 36, 2, \
      OP_MOVE, 50, 2, OP_LINE, 48, 7, OP_MOVE, 52, 12, OP_LINE, 54, 2, \
      OP_MOVE, 60, 2, OP_LINE, 100, 22, OP_MOVE, 100, 30, OP_LINE, 60, 10, \
      OP_MOVE, 2, 30, OP_LINE, 22, 60, OP_MOVE, 42, 60, OP_LINE, 22, 30, \
      OP_MOVE, 110, 60, OP_LINE, 126, 28) \
    X(line_dotted, OP_PEN, PEN_DOT, 1, RED, OP_MOVE, 2, 2, OP_LINE, 100, 2, \
      OP_MOVE, 2, 6, OP_LINE, 2, 60, OP_MOVE, 10, 10, OP_LINE, 60, 40, \
      OP_PEN, PEN_DASH, 1, BLUE, OP_MOVE, 10, 50, OP_LINE, 120, 50, OP_MOVE, 120, 10, OP_LINE, 70, 40) \
    /* Wide pens on lines: ends, joins and centring. */ \
    X(line_width2, OP_PEN, PEN_SOLID, 2, RED, \
      OP_MOVE, 4, 4, OP_LINE, 40, 4, OP_MOVE, 40, 10, OP_LINE, 4, 10, \
      OP_MOVE, 4, 16, OP_LINE, 4, 50, OP_MOVE, 12, 50, OP_LINE, 12, 16, \
      OP_MOVE, 20, 16, OP_LINE, 50, 46, OP_MOVE, 60, 16, OP_LINE, 90, 30, \
      OP_MOVE, 120, 10, OP_LINE, 100, 50, OP_MOVE, 60, 50, OP_LINE, 61, 50, OP_MOVE, 70, 50, OP_LINE, 70, 50) \
    X(line_width3, OP_PEN, PEN_SOLID, 3, RED, \
      OP_MOVE, 4, 4, OP_LINE, 40, 4, OP_MOVE, 40, 10, OP_LINE, 4, 10, \
      OP_MOVE, 4, 16, OP_LINE, 4, 50, OP_MOVE, 12, 50, OP_LINE, 12, 16, \
      OP_MOVE, 20, 16, OP_LINE, 50, 46, OP_MOVE, 60, 16, OP_LINE, 90, 30, \
      OP_MOVE, 120, 10, OP_LINE, 100, 50, OP_MOVE, 60, 50, OP_LINE, 61, 50, OP_MOVE, 70, 50, OP_LINE, 70, 50) \
    X(line_wide_slopes, OP_PEN, PEN_SOLID, 2, RED, \
      OP_MOVE, 3, 15, OP_LINE, 13, 18, OP_MOVE, 19, 18, OP_LINE, 29, 15, OP_MOVE, 39, 11, OP_LINE, 42, 21, \
      OP_MOVE, 58, 11, OP_LINE, 55, 21, OP_MOVE, 68, 13, OP_LINE, 77, 19, OP_MOVE, 93, 13, OP_LINE, 84, 19, \
      OP_MOVE, 101, 21, OP_LINE, 107, 12, OP_MOVE, 116, 12, OP_LINE, 124, 20, \
      OP_PEN, PEN_SOLID, 3, BLUE, \
      OP_MOVE, 3, 47, OP_LINE, 13, 50, OP_MOVE, 19, 50, OP_LINE, 29, 47, OP_MOVE, 39, 43, OP_LINE, 42, 53, \
      OP_MOVE, 58, 43, OP_LINE, 55, 53, OP_MOVE, 68, 45, OP_LINE, 77, 51, OP_MOVE, 93, 45, OP_LINE, 84, 51, \
      OP_MOVE, 101, 53, OP_LINE, 107, 44, OP_MOVE, 116, 44, OP_LINE, 124, 52) \
    X(polyline_width1_2_3, OP_PEN, PEN_SOLID, 1, BLUE, OP_POLYLINE, 5, 4, 20, 20, 4, 36, 20, 20, 36, 8, 24, \
      OP_PEN, PEN_SOLID, 2, BLUE, OP_POLYLINE, 5, 44, 20, 60, 4, 76, 20, 60, 36, 48, 24, \
      OP_PEN, PEN_SOLID, 3, BLUE, OP_POLYLINE, 6, 84, 30, 100, 4, 124, 30, 90, 58, 110, 50, 120, 60) \
    /* Rectangles: pen, brush, null pen, degenerate and reversed boxes. */ \
    X(rect_width1, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, BLUE, \
      OP_RECT, 2, 2, 20, 12, OP_RECT, 24, 2, 25, 12, OP_RECT, 28, 2, 40, 3, OP_RECT, 44, 2, 46, 4, \
      OP_RECT, 50, 2, 52, 12, OP_RECT, 70, 12, 56, 2, OP_RECT, 74, 2, 74, 12, \
      OP_BRUSH, NO_BRUSH, OP_RECT, 2, 20, 30, 40, \
      OP_PEN, PEN_NULL, 1, 0, OP_BRUSH, GREEN, OP_RECT, 40, 20, 60, 40, OP_RECT, 64, 20, 65, 40, OP_RECT, 70, 20, 72, 22, \
      OP_PEN, PEN_SOLID, 0, RED, OP_RECT, 80, 20, 100, 40) \
    X(rect_wide_pens, OP_BRUSH, BLUE, \
      OP_PEN, PEN_SOLID, 2, RED, OP_RECT, 2, 2, 22, 16, OP_RECT, 26, 2, 30, 6, OP_RECT, 34, 2, 37, 16, \
      OP_PEN, PEN_SOLID, 3, RED, OP_RECT, 42, 2, 62, 16, OP_RECT, 66, 2, 70, 6, \
      OP_PEN, PEN_INSIDEFRAME, 2, RED, OP_RECT, 2, 24, 22, 38, OP_RECT, 26, 24, 30, 28, \
      OP_PEN, PEN_INSIDEFRAME, 3, RED, OP_RECT, 42, 24, 62, 38, OP_RECT, 66, 24, 70, 28, \
      OP_BRUSH, NO_BRUSH, OP_PEN, PEN_SOLID, 2, GREEN, OP_RECT, 80, 4, 120, 30, \
      OP_PEN, PEN_SOLID, 3, GREEN, OP_RECT, 80, 36, 120, 60) \
    X(fill_and_frame_rect, OP_FILL_RECT, 2, 2, 30, 20, RED, OP_FILL_RECT, 40, 2, 40, 20, BLUE, \
      OP_FILL_RECT, 50, 20, 45, 2, BLUE, OP_FILL_RECT, -10, 30, 10, 80, GREEN, \
      OP_FRAME_RECT, 60, 2, 90, 20, BLUE, OP_FRAME_RECT, 100, 2, 101, 20, RED, OP_FRAME_RECT, 110, 2, 112, 4, RED, \
      OP_PIXEL, 20, 40, RED, OP_PIXEL, 127, 63, BLUE, OP_PIXEL, 128, 10, RED) \
    /* Ellipses, small to long, with and without a pen and a brush. Wine 8 paints stray spans \
     * far outside ellipses three or four pixels wide and over ten high (at some heights \
     * only), so the table keeps clear of those sizes; our layer does not copy that. */ \
    X(ellipse_small, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, BLUE, \
      OP_ELLIPSE, 2, 2, 3, 3, OP_ELLIPSE, 6, 2, 8, 4, OP_ELLIPSE, 12, 2, 15, 5, OP_ELLIPSE, 18, 2, 22, 6, \
      OP_ELLIPSE, 26, 2, 31, 7, OP_ELLIPSE, 34, 2, 40, 8, OP_ELLIPSE, 44, 2, 51, 9, OP_ELLIPSE, 54, 2, 62, 10, \
      OP_ELLIPSE, 66, 2, 75, 12, OP_ELLIPSE, 80, 2, 92, 14, OP_ELLIPSE, 96, 2, 101, 20, OP_ELLIPSE, 104, 2, 124, 6, \
      OP_PEN, PEN_NULL, 1, 0, \
      OP_ELLIPSE, 2, 32, 3, 33, OP_ELLIPSE, 6, 32, 8, 34, OP_ELLIPSE, 12, 32, 15, 35, OP_ELLIPSE, 18, 32, 22, 36, \
      OP_ELLIPSE, 26, 32, 31, 37, OP_ELLIPSE, 34, 32, 40, 38, OP_ELLIPSE, 44, 32, 51, 39, OP_ELLIPSE, 54, 32, 62, 40, \
      OP_ELLIPSE, 66, 32, 75, 42, OP_ELLIPSE, 80, 32, 92, 44, OP_ELLIPSE, 96, 32, 101, 50, OP_ELLIPSE, 104, 32, 124, 36) \
    X(ellipse_circles, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, NO_BRUSH, \
      OP_ELLIPSE, 1, 1, 32, 32, OP_ELLIPSE, 34, 1, 64, 31, OP_ELLIPSE, 66, 1, 82, 17, OP_ELLIPSE, 84, 1, 99, 16, \
      OP_ELLIPSE, 101, 1, 127, 27, OP_ELLIPSE, 1, 34, 61, 63, OP_ELLIPSE, 64, 34, 120, 62) \
    X(ellipse_75x25_pen, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, BLUE, OP_ELLIPSE, 0, 0, 75, 25, \
      OP_BRUSH, NO_BRUSH, OP_ELLIPSE, 3, 30, 72, 49) \
    X(ellipse_75x25_nopen, OP_PEN, PEN_NULL, 1, 0, OP_BRUSH, BLUE, OP_ELLIPSE, 0, 0, 75, 25, \
      OP_ELLIPSE, 0, 30, 76, 56) \
    X(ellipse_91x21, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, NO_BRUSH, OP_ELLIPSE, 0, 0, 91, 21, \
      OP_PEN, PEN_NULL, 1, 0, OP_BRUSH, BLUE, OP_ELLIPSE, 0, 24, 91, 45, OP_ELLIPSE, 95, 2, 116, 60) \
    X(ellipse_120x12_and_tall, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, GREEN, OP_ELLIPSE, 2, 2, 122, 14, \
      OP_ELLIPSE, 2, 20, 122, 23, OP_ELLIPSE, 2, 28, 10, 63, OP_ELLIPSE, 14, 28, 16, 63) \
    X(ellipse_wide_pens, OP_BRUSH, BLUE, \
      OP_PEN, PEN_SOLID, 2, RED, OP_ELLIPSE, 2, 2, 40, 26, OP_ELLIPSE, 44, 2, 50, 8, \
      OP_PEN, PEN_SOLID, 3, RED, OP_ELLIPSE, 54, 2, 92, 26, OP_ELLIPSE, 96, 2, 104, 10, \
      OP_PEN, PEN_INSIDEFRAME, 2, RED, OP_ELLIPSE, 2, 32, 40, 56, \
      OP_PEN, PEN_INSIDEFRAME, 3, RED, OP_ELLIPSE, 54, 32, 92, 56, \
      OP_BRUSH, NO_BRUSH, OP_PEN, PEN_SOLID, 2, GREEN, OP_ELLIPSE, 96, 30, 126, 62) \
    /* Thin and small boxes, and inside-frame pens wider than their box; no \
     * brush where the reference leaves stray brush spans beside thin ellipses. */ \
    X(ellipse_wide_thin_and_small, OP_BRUSH, NO_BRUSH, OP_PEN, PEN_SOLID, 2, RED, \
      OP_ELLIPSE, 2, 2, 5, 5, OP_ELLIPSE, 8, 2, 10, 14, OP_ELLIPSE, 14, 2, 30, 5, OP_ELLIPSE, 34, 2, 37, 20, \
      OP_ELLIPSE, 42, 2, 43, 12, OP_PEN, PEN_SOLID, 3, BLUE, OP_ELLIPSE, 50, 2, 53, 5, OP_ELLIPSE, 58, 2, 60, 14, \
      OP_ELLIPSE, 66, 2, 90, 5, OP_ELLIPSE, 96, 2, 99, 22, OP_ELLIPSE, 106, 3, 107, 4, \
      OP_BRUSH, GREEN, OP_PEN, PEN_INSIDEFRAME, 3, RED, OP_ELLIPSE, 4, 30, 6, 44, OP_ELLIPSE, 12, 30, 13, 31, \
      OP_ELLIPSE, 20, 30, 34, 50, OP_PEN, PEN_INSIDEFRAME, 2, BLUE, OP_ELLIPSE, 40, 30, 41, 44, \
      OP_ELLIPSE, 48, 30, 70, 60, OP_PEN, PEN_SOLID, 3, RED, OP_ELLIPSE, 76, 30, 92, 46, OP_ELLIPSE, 98, 30, 124, 60) \
    /* Polylines and polygons, both fill modes, with a pen and without. */ \
    X(polygon_shapes, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, BLUE, \
      OP_POLYGON, FILL_ALTERNATE, 3, 2, 2, 30, 10, 10, 30, \
      OP_POLYGON, FILL_ALTERNATE, 5, 50, 2, 58, 28, 36, 12, 64, 12, 42, 28, \
      OP_POLYGON, FILL_WINDING, 5, 84, 2, 92, 28, 70, 12, 98, 12, 76, 28, \
      OP_POLYGON, FILL_ALTERNATE, 4, 104, 2, 124, 2, 124, 20, 104, 20, \
      OP_PEN, PEN_NULL, 1, 0, \
      OP_POLYGON, FILL_ALTERNATE, 3, 2, 34, 30, 42, 10, 62, \
      OP_POLYGON, FILL_ALTERNATE, 5, 50, 34, 58, 60, 36, 44, 64, 44, 42, 60, \
      OP_POLYGON, FILL_WINDING, 5, 84, 34, 92, 60, 70, 44, 98, 44, 76, 60, \
      OP_POLYGON, FILL_ALTERNATE, 4, 104, 34, 124, 34, 124, 52, 104, 52) \
    X(polygon_with_wide_pen, OP_BRUSH, GREEN, OP_PEN, PEN_SOLID, 2, RED, \
      OP_POLYGON, FILL_ALTERNATE, 3, 4, 4, 40, 14, 14, 50, \
      OP_PEN, PEN_SOLID, 3, RED, OP_POLYGON, FILL_WINDING, 4, 60, 4, 120, 4, 100, 58, 50, 40) \
    /* Regions: every kind, every combination, filled and as a clip. */ \
    X(region_shapes, OP_RGN_RECT, 0, 2, 2, 30, 20, OP_FILL_RGN, 0, RED, \
      OP_RGN_ELLIPSE, 1, 34, 2, 110, 28, OP_FILL_RGN, 1, BLUE, \
      OP_RGN_ELLIPSE, 2, 2, 32, 93, 54, OP_FILL_RGN, 2, GREEN, \
      OP_RGN_ELLIPSE, 3, 100, 32, 104, 36, OP_FILL_RGN, 3, RED, \
      OP_RGN_ELLIPSE, 4, 110, 32, 127, 63, OP_FILL_RGN, 4, RED) \
    X(region_polygons, OP_RGN_POLYGON, 0, FILL_ALTERNATE, 5, 20, 2, 28, 28, 6, 12, 34, 12, 12, 28, OP_FILL_RGN, 0, RED, \
      OP_RGN_POLYGON, 1, FILL_WINDING, 5, 60, 2, 68, 28, 46, 12, 74, 12, 52, 28, OP_FILL_RGN, 1, BLUE, \
      OP_RGN_POLYGON, 2, FILL_WINDING, 3, 80, 2, 82, 2, 80, 4, OP_FILL_RGN, 2, RED, \
      OP_RGN_POLYGON, 3, FILL_WINDING, 4, 90, 2, 120, 9, 100, 30, 84, 20, OP_FILL_RGN, 3, GREEN, \
      OP_RGN_POLYGON, 4, FILL_ALTERNATE, 6, 2, 34, 60, 34, 60, 62, 30, 40, 2, 62, 20, 48, OP_FILL_RGN, 4, BLUE, \
      OP_RGN_POLYGON, 5, FILL_WINDING, 3, 70, 62, 126, 36, 70, 36, OP_FILL_RGN, 5, RED) \
    X(region_combine, OP_RGN_ELLIPSE, 0, 0, 0, 30, 30, OP_RGN_RECT, 1, 14, 8, 40, 24, \
      OP_RGN_COMBINE, 2, 0, 1, CMB_AND, OP_RGN_COMBINE, 3, 0, 1, CMB_OR, OP_RGN_COMBINE, 4, 0, 1, CMB_XOR, \
      OP_RGN_COMBINE, 5, 0, 1, CMB_DIFF, OP_RGN_COMBINE, 6, 0, 1, CMB_COPY, \
      OP_RGN_OFFSET, 3, 42, 0, OP_RGN_OFFSET, 4, 84, 0, OP_RGN_OFFSET, 5, 0, 32, OP_RGN_OFFSET, 6, 42, 32, \
      OP_FILL_RGN, 2, RED, OP_FILL_RGN, 3, BLUE, OP_FILL_RGN, 5, GREEN, OP_FILL_RGN, 6, GREY, \
      OP_CLIP, 4, OP_FILL_RECT, 0, 0, 128, 64, RED, OP_PATBLT, 80, 10, 40, 10, R_DSTINVERT, OP_CLIP, NO_CLIP, \
      OP_RGN_RECT, 7, 90, 40, 90, 60, OP_RGN_COMBINE, 7, 7, 0, CMB_OR, OP_RGN_OFFSET, 7, 90, 33, OP_FILL_RGN, 7, BLUE) \
    X(region_clip_drawing, OP_RGN_ELLIPSE, 0, 10, 4, 118, 60, OP_RGN_RECT, 1, 50, 0, 70, 64, \
      OP_RGN_COMBINE, 2, 0, 1, CMB_DIFF, OP_CLIP, 2, OP_PEN, PEN_SOLID, 1, RED, OP_BRUSH, BLUE, \
      OP_RECT, 0, 0, 128, 64, OP_PEN, PEN_SOLID, 3, GREEN, OP_MOVE, 0, 0, OP_LINE, 128, 64, \
      OP_ELLIPSE, 20, 10, 110, 54, OP_PIXEL, 11, 32, BLACK, OP_PIXEL, 10, 2, BLACK) \
    /* Block copies: the raster operations, colour and monochrome. */ \
    X(blt_rops_colour, OP_SURFACE, 1, 16, 16, 0, WHITE, OP_PATTERN, 1, PATTERN_RAMP, \
      OP_FILL_RECT, 0, 0, 128, 64, 0x3C5A78, OP_FILL_RECT, 0, 32, 128, 64, 0xC3A5F0, OP_BRUSH, 0x6699CC, \
      OP_BLT, 0, 0, 16, 16, 1, 0, 0, R_SRCCOPY, OP_BLT, 16, 0, 16, 16, 1, 0, 0, R_SRCAND, \
      OP_BLT, 32, 0, 16, 16, 1, 0, 0, R_SRCPAINT, OP_BLT, 48, 0, 16, 16, 1, 0, 0, R_SRCINVERT, \
      OP_BLT, 64, 0, 16, 16, 1, 0, 0, R_SRCERASE, OP_BLT, 80, 0, 16, 16, 1, 0, 0, R_NOTSRCCOPY, \
      OP_BLT, 96, 0, 16, 16, 1, 0, 0, R_NOTSRCERASE, OP_BLT, 112, 0, 16, 16, 1, 0, 0, R_MERGECOPY, \
      OP_BLT, 0, 16, 16, 16, 1, 0, 0, R_MERGEPAINT, OP_BLT, 16, 16, 16, 16, 1, 0, 0, R_DST_AND_NOT_SRC, \
      OP_BLT, 32, 16, 16, 16, 1, 0, 0, R_PAT_MASK_SRC, OP_BLT, 48, 16, 16, 16, 1, 0, 0, R_PATPAINT, \
      OP_PATBLT, 64, 16, 16, 16, R_PATCOPY, OP_PATBLT, 80, 16, 16, 16, R_PATINVERT, \
      OP_PATBLT, 96, 16, 16, 16, R_DSTINVERT, OP_PATBLT, 112, 16, 8, 16, R_BLACKNESS, OP_PATBLT, 120, 16, 8, 16, R_WHITENESS, \
      OP_BLT, 0, 32, 16, 16, 1, 0, 0, 0x00E20746, OP_BLT, 16, 32, 16, 16, 1, 0, 0, 0x001D0000, \
      OP_BLT, 32, 32, 16, 16, 1, 0, 0, 0x00960000, OP_BLT, 48, 32, 16, 16, 1, 0, 0, 0x006A0000, \
      OP_BLT, 64, 32, 16, 16, 1, 4, 4, R_SRCCOPY, OP_BLT, 80, 32, 16, 16, 1, -4, -4, R_SRCCOPY, \
      OP_BLT, 100, 40, 40, 40, 1, 0, 0, R_SRCCOPY, OP_BLT, 20, 50, 16, 16, 0, 0, 0, R_SRCCOPY) \
    X(blt_mono_and_colour, OP_SURFACE, 1, 16, 16, 1, WHITE, OP_PATTERN, 1, PATTERN_CHECKER, \
      OP_SURFACE, 2, 16, 16, 0, WHITE, OP_PATTERN, 2, PATTERN_PICTURE, OP_SURFACE, 3, 16, 16, 1, BLACK, \
      OP_FILL_RECT, 0, 0, 128, 64, 0x5AA55A, \
      OP_BLT, 0, 0, 16, 16, 1, 0, 0, R_SRCCOPY, OP_TEXT_COLOR, RED, OP_BK_COLOR, BLUE, \
      OP_BLT, 16, 0, 16, 16, 1, 0, 0, R_SRCCOPY, OP_BLT, 32, 0, 16, 16, 1, 0, 0, R_SRCAND, \
      OP_BLT, 48, 0, 16, 16, 1, 0, 0, R_SRCPAINT, OP_BLT, 64, 0, 16, 16, 1, 0, 0, R_DST_AND_NOT_SRC, \
      OP_BRUSH, 0x9C9C9C, OP_BLT, 80, 0, 16, 16, 1, 0, 0, R_PAT_MASK_SRC, OP_BLT, 96, 0, 16, 16, 1, 0, 0, R_SRCINVERT, \
      OP_TARGET, 2, OP_BK_COLOR, MAGENTA, OP_TARGET, 3, OP_BLT, 0, 0, 16, 16, 2, 0, 0, R_SRCCOPY, \
      OP_TARGET, 0, OP_TEXT_COLOR, BLACK, OP_BK_COLOR, WHITE, OP_BLT, 0, 20, 16, 16, 3, 0, 0, R_SRCCOPY, \
      OP_TARGET, 2, OP_BK_COLOR, 0x0F0F0F, OP_TARGET, 3, OP_BLT, 0, 0, 16, 16, 2, 0, 0, R_SRCCOPY, \
      OP_TARGET, 0, OP_BLT, 20, 20, 16, 16, 3, 0, 0, R_SRCCOPY, \
      OP_TARGET, 3, OP_PEN, PEN_SOLID, 1, GREY, OP_BRUSH, 0xC0C0C0, OP_RECT, 2, 2, 14, 14, \
      OP_PEN, PEN_SOLID, 1, 0x7F7F80, OP_MOVE, 0, 15, OP_LINE, 16, 15, OP_PIXEL, 0, 0, 0x808080, \
      OP_TARGET, 0, OP_BLT, 40, 20, 16, 16, 3, 0, 0, R_SRCCOPY, \
      OP_TARGET, 3, OP_BLT, 0, 0, 16, 16, 1, 0, 0, R_SRCINVERT, OP_TARGET, 0, OP_BLT, 60, 20, 16, 16, 3, 0, 0, R_SRCCOPY) \
    /* Stretching up and down, mirrored, and a monochrome mask stretched. */ \
    X(stretch_up, OP_SURFACE, 1, 16, 16, 0, WHITE, OP_PATTERN, 1, PATTERN_RAMP, \
      OP_STRETCH, 0, 0, 48, 48, 1, 0, 0, 16, 16, R_SRCCOPY, OP_STRETCH, 50, 0, 37, 23, 1, 0, 0, 16, 16, R_SRCCOPY, \
      OP_STRETCH, 90, 0, 21, 50, 1, 2, 3, 7, 11, R_SRCCOPY, OP_STRETCH, 112, 0, 16, 17, 1, 0, 0, 16, 16, R_SRCCOPY, \
      OP_STRETCH, 50, 30, 29, 33, 1, 0, 0, 16, 16, R_SRCCOPY) \
    X(stretch_down, OP_SURFACE, 1, 64, 48, 0, WHITE, OP_PATTERN, 1, PATTERN_RAMP, \
      OP_STRETCH, 0, 0, 32, 24, 1, 0, 0, 64, 48, R_SRCCOPY, OP_STRETCH, 34, 0, 21, 17, 1, 0, 0, 64, 48, R_SRCCOPY, \
      OP_STRETCH, 58, 0, 7, 5, 1, 0, 0, 64, 48, R_SRCCOPY, OP_STRETCH, 70, 0, 16, 16, 1, 0, 0, 48, 48, R_SRCCOPY, \
      OP_STRETCH, 90, 0, 30, 10, 1, 3, 5, 31, 41, R_SRCCOPY, OP_STRETCH, 0, 30, 63, 33, 1, 0, 0, 64, 48, R_SRCCOPY, \
      OP_STRETCH, 70, 30, 50, 20, 1, 0, 0, 64, 19, R_SRCCOPY) \
    X(stretch_mirrored, OP_SURFACE, 1, 16, 16, 0, WHITE, OP_PATTERN, 1, PATTERN_RAMP, \
      OP_STRETCH, 15, 0, -16, 16, 1, 0, 0, 16, 16, R_SRCCOPY, OP_STRETCH, 20, 15, 16, -16, 1, 0, 0, 16, 16, R_SRCCOPY, \
      OP_STRETCH, 40, 0, 16, 16, 1, 15, 15, -16, -16, R_SRCCOPY, OP_STRETCH, 90, 0, -30, 40, 1, 0, 0, 16, 16, R_SRCCOPY, \
      OP_STRETCH, 100, 0, 8, -8, 1, 0, 0, 16, 16, R_SRCCOPY) \
    X(stretch_mask_and_or, OP_SURFACE, 1, 16, 16, 0, WHITE, OP_PATTERN, 1, PATTERN_PICTURE, \
      OP_SURFACE, 2, 16, 16, 1, BLACK, OP_TARGET, 1, OP_BK_COLOR, MAGENTA, OP_TARGET, 2, OP_BLT, 0, 0, 16, 16, 1, 0, 0, R_SRCCOPY, \
      OP_SURFACE, 3, 16, 16, 0, WHITE, OP_TARGET, 3, OP_BLT, 0, 0, 16, 16, 1, 0, 0, R_SRCCOPY, \
      OP_BLT, 0, 0, 16, 16, 2, 0, 0, R_DST_AND_NOT_SRC, OP_TARGET, 0, \
      OP_FILL_RECT, 0, 0, 128, 64, 0x30A0E0, \
      OP_STRETCH, 0, 0, 40, 40, 2, 0, 0, 16, 16, R_SRCAND, OP_STRETCH, 0, 0, 40, 40, 3, 0, 0, 16, 16, R_SRCPAINT, \
      OP_STRETCH, 50, 0, 11, 11, 2, 0, 0, 16, 16, R_SRCAND, OP_STRETCH, 50, 0, 11, 11, 3, 0, 0, 16, 16, R_SRCPAINT, \
      OP_STRETCH, 70, 0, 24, 24, 2, 0, 0, 16, 16, R_SRCAND, OP_STRETCH, 70, 0, 24, 24, 3, 0, 0, 16, 16, R_SRCPAINT, \
      OP_STRETCH, 100, 0, 7, 9, 2, 0, 0, 16, 16, R_SRCAND, OP_STRETCH, 100, 0, 7, 9, 3, 0, 0, 16, 16, R_SRCPAINT) \
    /* The transparent picture: mask from the mask colour, black holes, AND, OR, copy back. */ \
    X(transparent_picture, OP_FILL_RECT, 0, 0, 128, 64, 0x808040, OP_FILL_RECT, 0, 20, 128, 64, 0x2040C0, \
      OP_SURFACE, 1, 16, 16, 0, WHITE, OP_PATTERN, 1, PATTERN_PICTURE, \
      OP_SURFACE, 4, 16, 16, 0, WHITE, OP_TARGET, 4, OP_BLT, 0, 0, 16, 16, 0, 10, 12, R_SRCCOPY, \
      OP_SURFACE, 5, 16, 16, 0, WHITE, OP_TARGET, 5, OP_BLT, 0, 0, 16, 16, 1, 0, 0, R_SRCCOPY, \
      OP_SURFACE, 6, 16, 16, 1, WHITE, OP_TARGET, 5, OP_BK_COLOR, MAGENTA, OP_TEXT_COLOR, WHITE, \
      OP_TARGET, 6, OP_BLT, 0, 0, 16, 16, 5, 0, 0, R_SRCCOPY, \
      OP_TARGET, 5, OP_TEXT_COLOR, BLACK, OP_BK_COLOR, WHITE, OP_BLT, 0, 0, 16, 16, 6, 0, 0, R_DST_AND_NOT_SRC, \
      OP_TARGET, 4, OP_BLT, 0, 0, 16, 16, 6, 0, 0, R_SRCAND, OP_BLT, 0, 0, 16, 16, 5, 0, 0, R_SRCPAINT, \
      OP_TARGET, 0, OP_BLT, 10, 12, 16, 16, 4, 0, 0, R_SRCCOPY, \
      OP_BLT, 40, 12, 16, 16, 5, 0, 0, R_SRCCOPY, OP_BLT, 60, 12, 16, 16, 6, 0, 0, R_SRCCOPY, \
      OP_BLT, 80, 12, 16, 16, 1, 0, 0, R_SRCCOPY) \
    X(engraved_picture, OP_FILL_RECT, 0, 0, 128, 64, 0xFAFFFF, \
      OP_SURFACE, 1, 16, 16, 0, WHITE, OP_PATTERN, 1, PATTERN_PICTURE, \
      OP_BRUSH, 0xE4E4E4, OP_BLT, 9, 9, 16, 16, 1, 0, 0, R_PAT_MASK_SRC, \
      OP_BRUSH, 0x9C9C9C, OP_BLT, 10, 10, 16, 16, 1, 0, 0, R_PAT_MASK_SRC, \
      OP_SURFACE, 2, 16, 16, 0, WHITE, OP_PATTERN, 2, PATTERN_CHECKER, \
      OP_BLT, 40, 10, 16, 16, 2, 0, 0, R_PAT_MASK_SRC) \
    /* The push button's shapes: window outlines, border lines, oval rings. */ \
    X(button_rect_outline, OP_RGN_POLYGON, 0, FILL_WINDING, 4, 0, 0, 0, 22, 92, 22, 92, 0, \
      OP_RGN_POLYGON, 1, FILL_WINDING, 3, 0, 0, 2, 0, 0, 2, OP_RGN_COMBINE, 0, 0, 1, CMB_DIFF, \
      OP_RGN_POLYGON, 1, FILL_WINDING, 3, 0, 21, 3, 21, 0, 18, OP_RGN_COMBINE, 0, 0, 1, CMB_DIFF, \
      OP_RGN_POLYGON, 1, FILL_WINDING, 3, 91, 0, 89, 0, 91, 2, OP_RGN_COMBINE, 0, 0, 1, CMB_DIFF, \
      OP_RGN_POLYGON, 1, FILL_WINDING, 3, 91, 21, 88, 21, 91, 18, OP_RGN_COMBINE, 0, 0, 1, CMB_DIFF, \
      OP_FILL_RGN, 0, FACE, \
      OP_RGN_POLYGON, 2, FILL_WINDING, 4, 0, 30, 0, 61, 41, 61, 10, 30, OP_FILL_RGN, 2, BLUE) \
    X(button_slant_outlines, OP_RGN_POLYGON, 0, FILL_WINDING, 4, 0, 0, 22, 22, 101, 22, 101, 0, \
      OP_RGN_POLYGON, 1, FILL_WINDING, 3, 100, 0, 98, 0, 100, 2, OP_RGN_COMBINE, 0, 0, 1, CMB_DIFF, \
      OP_RGN_POLYGON, 1, FILL_WINDING, 3, 100, 21, 97, 21, 100, 18, OP_RGN_COMBINE, 0, 0, 1, CMB_DIFF, \
      OP_FILL_RGN, 0, FACE, \
      OP_RGN_POLYGON, 2, FILL_WINDING, 4, 0, 30, 22, 52, 101, 52, 79, 30, OP_FILL_RGN, 2, GREEN, \
      OP_RGN_POLYGON, 3, FILL_WINDING, 4, 104, 30, 104, 52, 127, 52, 117, 30, OP_FILL_RGN, 3, RED) \
    X(button_slant_border, OP_FILL_RECT, 0, 0, 128, 64, FACE, \
      OP_PEN, PEN_SOLID, 1, 0xF0D0B0, OP_POLYLINE, 2, 20, 18, 4, 2, OP_POLYLINE, 2, 4, 2, 97, 2, \
      OP_POLYLINE, 2, 97, 2, 97, 18, OP_POLYLINE, 2, 97, 18, 19, 18, \
      OP_PEN, PEN_SOLID, 1, 0xC08060, OP_POLYLINE, 2, 20, 19, 2, 1, OP_POLYLINE, 2, 2, 1, 98, 1, \
      OP_POLYLINE, 2, 98, 1, 98, 19, OP_POLYLINE, 2, 98, 19, 18, 19, \
      OP_PEN, PEN_SOLID, 1, 0x503010, OP_POLYLINE, 2, 21, 21, 0, 0, OP_POLYLINE, 2, 0, 0, 99, 0, \
      OP_POLYLINE, 2, 99, 0, 99, 20, OP_POLYLINE, 2, 99, 20, 19, 20, OP_POLYLINE, 2, 19, 20, 99, 20, \
      OP_PEN, PEN_SOLID, 1, RED, OP_POLYLINE, 2, 2, 58, 26, 34, OP_POLYLINE, 2, 26, 34, 60, 34, \
      OP_POLYLINE, 2, 60, 34, 84, 58, OP_POLYLINE, 2, 84, 58, 0, 58) \
    X(button_oval_outlines, OP_RGN_ELLIPSE, 0, 0, 0, 76, 26, OP_FILL_RGN, 0, FACE, \
      OP_RGN_ELLIPSE, 1, 2, 2, 74, 24, OP_FILL_RGN, 1, GREY, \
      OP_RGN_ELLIPSE, 2, 0, 30, 92, 52, OP_FILL_RGN, 2, FACE, \
      OP_RGN_ELLIPSE, 3, 1, 31, 91, 51, OP_FILL_RGN, 3, GREY, \
      OP_RGN_ELLIPSE, 4, 96, 2, 124, 30, OP_FILL_RGN, 4, BLUE) \
    X(button_oval_rings, OP_BRUSH, NO_BRUSH, OP_PEN, PEN_SOLID, 2, BLACK, OP_ELLIPSE, 0, 0, 75, 25, \
      OP_PEN, PEN_SOLID, 1, RED, OP_ELLIPSE, 2, 2, 73, 23, \
      OP_PEN, PEN_SOLID, 1, BLUE, OP_ELLIPSE, 3, 33, 88, 51, \
      OP_PEN, PEN_SOLID, 2, BLACK, OP_ELLIPSE, 92, 2, 126, 24, OP_PEN, PEN_SOLID, 1, RED, OP_ELLIPSE, 94, 4, 124, 22) \
    X(button_face_rows, OP_PEN, PEN_SOLID, 1, 0xE0E0E0, OP_BRUSH, 0xE0E0E0, OP_RECT, 1, 1, 90, 2, \
      OP_PEN, PEN_SOLID, 1, 0xD0D0D0, OP_BRUSH, 0xD0D0D0, OP_RECT, 1, 2, 90, 3, \
      OP_PEN, PEN_SOLID, 1, BLACK, OP_BRUSH, FACE, OP_RECT, 1, 5, 90, 20, \
      OP_PEN, PEN_SOLID, 2, BLUE, OP_RECT, 1, 24, 90, 40, \
      OP_PEN, PEN_DOT, 1, RED, OP_RECT, 1, 44, 90, 60) \
    /* The tab strip's shapes: body frame, cut-corner tab outlines, bands and the raised tab. */ \
    X(tabstrip_outlines, OP_FRAME_RECT, 0, 22, 128, 64, GREY, \
      OP_PEN, PEN_SOLID, 1, GREY, OP_MOVE, 2, 2, OP_LINE, 2, 22, OP_MOVE, 4, 0, OP_LINE, 41, 0, \
      OP_MOVE, 42, 2, OP_LINE, 42, 22, OP_PIXEL, 3, 1, GREY, OP_PIXEL, 41, 1, GREY, \
      OP_MOVE, 44, 2, OP_LINE, 44, 22, OP_MOVE, 46, 0, OP_LINE, 83, 0, \
      OP_MOVE, 84, 2, OP_LINE, 84, 22, OP_PIXEL, 45, 1, GREY, OP_PIXEL, 83, 1, GREY, \
      OP_FILL_RECT, 45, 4, 84, 5, 0xE8E8E8, OP_FILL_RECT, 45, 5, 84, 6, 0xE0E0E0, OP_FILL_RECT, 45, 6, 84, 22, 0xD8D8D8, \
      OP_FILL_RECT, 0, 0, 44, 24, FACE, \
      OP_MOVE, 0, 2, OP_LINE, 0, 23, OP_MOVE, 44, 2, OP_LINE, 44, 23, OP_MOVE, 2, 0, OP_LINE, 43, 0, \
      OP_PIXEL, 0, 23, GREY, OP_PIXEL, 1, 1, GREY, OP_PIXEL, 43, 1, GREY, \
      OP_PEN, PEN_SOLID, 1, 0x3CC7FF, OP_MOVE, 2, 0, OP_LINE, 43, 0, OP_PEN, PEN_SOLID, 1, 0x0089E6, OP_MOVE, 2, 1, OP_LINE, 43, 1, \
      OP_PEN, PEN_SOLID, 1, 0x5AC0FF, OP_MOVE, 1, 2, OP_LINE, 44, 2, \
      OP_PEN, PEN_SOLID, 2, BLUE, OP_MOVE, 90, 10, OP_LINE, 120, 10, OP_MOVE, 90, 40, OP_LINE, 120, 56) \
    X(tabstrip_picture_over_bands, OP_FILL_RECT, 0, 0, 128, 64, FACE, \
      OP_FILL_RECT, 0, 4, 64, 5, 0xE8E8E8, OP_FILL_RECT, 0, 5, 64, 6, 0xE0E0E0, OP_FILL_RECT, 0, 6, 64, 22, 0xC8C8C8, \
      OP_SURFACE, 1, 16, 16, 0, WHITE, OP_PATTERN, 1, PATTERN_PICTURE, \
      OP_SURFACE, 4, 16, 16, 0, WHITE, OP_TARGET, 4, OP_BLT, 0, 0, 16, 16, 0, 6, 3, R_SRCCOPY, \
      OP_SURFACE, 5, 16, 16, 0, WHITE, OP_TARGET, 5, OP_BLT, 0, 0, 16, 16, 1, 0, 0, R_SRCCOPY, \
      OP_SURFACE, 6, 16, 16, 1, WHITE, OP_BK_COLOR, MAGENTA, OP_TEXT_COLOR, WHITE, \
      OP_TARGET, 6, OP_BLT, 0, 0, 16, 16, 5, 0, 0, R_SRCCOPY, \
      OP_TARGET, 5, OP_TEXT_COLOR, BLACK, OP_BK_COLOR, WHITE, OP_BLT, 0, 0, 16, 16, 6, 0, 0, R_DST_AND_NOT_SRC, \
      OP_TARGET, 4, OP_BLT, 0, 0, 16, 16, 6, 0, 0, R_SRCAND, OP_BLT, 0, 0, 16, 16, 5, 0, 0, R_SRCPAINT, \
      OP_TARGET, 0, OP_BLT, 6, 3, 16, 16, 4, 0, 0, R_SRCCOPY) \
    /* Text: word breaks into a box narrower than any word, hard breaks, and the "&" underline \
     * left, centred and right, after a doubled "&" and with prefixes turned off. */ \
    X(text_word_breaks, OP_DRAW_TEXT, 4, 2, 14, 62, DT_WORDBREAK_, 0, \
      OP_DRAW_TEXT, 30, 2, 126, 20, DT_WORDBREAK_, 8, OP_DRAW_TEXT, 30, 22, 60, 62, DT_LEFT_, 4, \
      OP_DRAW_TEXT, 64, 22, 126, 62, DT_WORDBREAK_ | DT_RIGHT_, 4) \
    X(text_prefix_underline, OP_DRAW_TEXT, 4, 2, 60, 18, DT_LEFT_, 1, OP_DRAW_TEXT, 64, 2, 124, 18, DT_LEFT_, 2, \
      OP_DRAW_TEXT, 4, 22, 60, 38, DT_CENTER_, 3, OP_DRAW_TEXT, 64, 22, 124, 38, DT_RIGHT_, 6, \
      OP_DRAW_TEXT, 4, 44, 60, 60, DT_LEFT_, 5, OP_DRAW_TEXT, 64, 44, 124, 60, DT_LEFT_, 7) \
    X(text_no_prefix, OP_DRAW_TEXT, 4, 2, 60, 18, DT_NOPREFIX_, 1, OP_DRAW_TEXT, 64, 2, 124, 18, DT_NOPREFIX_ | DT_CENTER_, 5)
/* clang-format on */

#endif
