/* Draws every case of cases.h with the Windows drawing calls on memory
 * contexts and writes each case's canvas as <name>.ppm into the folder named
 * on the command line. Built with mingw-w64, run under Wine; needs no
 * display. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "cases.h"

/* Same expansion as in gdi_check.cpp, so both programs draw identical operation lists. */
#define X_OPS(name, ...) static const int name##_ops[] = {__VA_ARGS__, OP_END};
GDI_CASES(X_OPS)
#undef X_OPS

typedef struct {
    const char* name;
    const int* ops;
} Case;

#define X_ENTRY(name, ...) {#name, name##_ops},
static const Case kCases[] = {GDI_CASES(X_ENTRY)};
#undef X_ENTRY

/* One memory context, its bitmap, and the objects first selected into it, kept so releaseAll can
   select them back before deleting what was created. bits is set only for colour surfaces. */
typedef struct {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ savedBitmap;
    HGDIOBJ savedPen;
    HGDIOBJ savedBrush;
    HGDIOBJ savedFont;
    void* bits; /* colour surfaces: 32-bit top-down DIB */
    int width, height;
} Surface;

/* Both tables start zeroed, and releaseAll zeroes them after each case; a NULL dc marks an unused
   surface slot. */
static Surface surfaces[MAX_SURFACES];
static HRGN regions[MAX_REGIONS];

static void fillSurface(Surface* s, int colour)
{
    RECT r = {0, 0, s->width, s->height};
    HBRUSH brush = CreateSolidBrush((COLORREF)colour);
    FillRect(s->dc, &r, brush);
    DeleteObject(brush);
}

static void createSurface(int slot, int width, int height, int mono, int colour)
{
    Surface* s = &surfaces[slot];
    /* A memory context with no device; the bitmap selected below gives it its size and format. */
    s->dc = CreateCompatibleDC(NULL);
    s->width = width;
    s->height = height;
    s->bits = NULL;
    if (mono) {
        /* One plane, one bit per pixel; bits stays NULL, so only a colour surface such as slot 0
           can be dumped. */
        s->bitmap = CreateBitmap(width, height, 1, 1, NULL);
    } else {
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        /* A negative height makes the rows top-down, so dump can read bits[y * width + x] starting
           from the top. */
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        s->bitmap = CreateDIBSection(s->dc, &info, DIB_RGB_COLORS, &s->bits, NULL, 0);
    }
    s->savedBitmap = SelectObject(s->dc, s->bitmap);
    s->savedPen = NULL;
    s->savedBrush = NULL;
    /* COLORONCOLOR drops rows and columns when shrinking instead of blending them, which keeps
       stretched pixels exact. */
    SetStretchBltMode(s->dc, COLORONCOLOR);
    /* Any proportional face will do: text is compared by its layout only. */
    s->savedFont = SelectObject(s->dc, CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                                    NONANTIALIASED_QUALITY, 0, "Tahoma"));
    fillSurface(s, colour);
}

static void selectPen(Surface* s, HPEN pen)
{
    /* The first call keeps the context's original pen for releaseAll; after that, each call
       deletes the pen it replaces, which an earlier call created. */
    HGDIOBJ old = SelectObject(s->dc, pen);
    if (s->savedPen)
        DeleteObject(old);
    else
        s->savedPen = old;
}

static void selectBrush(Surface* s, HBRUSH brush)
{
    HGDIOBJ old = SelectObject(s->dc, brush);
    if (s->savedBrush)
        DeleteObject(old); /* deleting a stock brush is harmless */
    else
        s->savedBrush = old;
}

/* Selects the original objects back before deleting the created ones, then deletes the bitmap and
   the context, and zeroes the slot so the next case starts empty. */
static void releaseAll(void)
{
    int i;
    for (i = 0; i < MAX_SURFACES; ++i) {
        Surface* s = &surfaces[i];
        if (!s->dc)
            continue;
        if (s->savedPen)
            DeleteObject(SelectObject(s->dc, s->savedPen));
        if (s->savedBrush)
            DeleteObject(SelectObject(s->dc, s->savedBrush));
        DeleteObject(SelectObject(s->dc, s->savedFont));
        SelectObject(s->dc, s->savedBitmap);
        DeleteObject(s->bitmap);
        DeleteDC(s->dc);
        memset(s, 0, sizeof *s);
    }
    for (i = 0; i < MAX_REGIONS; ++i) {
        if (regions[i])
            DeleteObject(regions[i]);
        regions[i] = NULL;
    }
}

/* Writes n points into out and returns the pointer just past the pairs it read. */
static const int* readPoints(const int* p, int n, POINT* out)
{
    int i;
    for (i = 0; i < n; ++i) {
        out[i].x = *p++;
        out[i].y = *p++;
    }
    return p;
}

/* The region previously in the slot is deleted, so replacing a region leaves nothing behind. */
static void setRegion(int slot, HRGN region)
{
    if (regions[slot])
        DeleteObject(regions[slot]);
    regions[slot] = region;
}

static int run(const int* p)
{
    Surface* t;
    /* One buffer shared by every operation that reads a point list. */
    POINT points[64];
    createSurface(0, CANVAS_WIDTH, CANVAS_HEIGHT, 0, WHITE);
    t = &surfaces[0];
    for (;;) {
        const int op = *p++;
        switch (op) {
        /* 1 reports a finished case, 0 an unknown operation. */
        case OP_END: return 1;
        case OP_SURFACE: createSurface(p[0], p[1], p[2], p[3], p[4]); p += 5; break;
        case OP_TARGET: t = &surfaces[p[0]]; p += 1; break;
        /* Operands: style, width, colour. */
        case OP_PEN: selectPen(t, CreatePen(p[0], p[1], (COLORREF)p[2])); p += 3; break;
        case OP_BRUSH:
            selectBrush(t, p[0] == NO_BRUSH ? (HBRUSH)GetStockObject(NULL_BRUSH) : CreateSolidBrush((COLORREF)p[0]));
            p += 1;
            break;
        case OP_TEXT_COLOR: SetTextColor(t->dc, (COLORREF)p[0]); p += 1; break;
        case OP_BK_COLOR: SetBkColor(t->dc, (COLORREF)p[0]); p += 1; break;
        case OP_MOVE: MoveToEx(t->dc, p[0], p[1], NULL); p += 2; break;
        case OP_LINE: LineTo(t->dc, p[0], p[1]); p += 2; break;
        case OP_RECT: Rectangle(t->dc, p[0], p[1], p[2], p[3]); p += 4; break;
        case OP_ELLIPSE: Ellipse(t->dc, p[0], p[1], p[2], p[3]); p += 4; break;
        case OP_POLYLINE: {
            const int n = p[0];
            p = readPoints(p + 1, n, points);
            Polyline(t->dc, points, n);
            break;
        }
        case OP_POLYGON: {
            const int mode = p[0], n = p[1];
            p = readPoints(p + 2, n, points);
            /* The fill mode stays set on the context for later polygons. */
            SetPolyFillMode(t->dc, mode);
            Polygon(t->dc, points, n);
            break;
        }
        case OP_FILL_RECT:
        case OP_FRAME_RECT: {
            RECT r = {p[0], p[1], p[2], p[3]};
            HBRUSH brush = CreateSolidBrush((COLORREF)p[4]);
            if (op == OP_FILL_RECT)
                FillRect(t->dc, &r, brush);
            else
                FrameRect(t->dc, &r, brush);
            DeleteObject(brush);
            p += 5;
            break;
        }
        case OP_PIXEL: SetPixel(t->dc, p[0], p[1], (COLORREF)p[2]); p += 3; break;
        case OP_RGN_RECT: setRegion(p[0], CreateRectRgn(p[1], p[2], p[3], p[4])); p += 5; break;
        case OP_RGN_ELLIPSE: setRegion(p[0], CreateEllipticRgn(p[1], p[2], p[3], p[4])); p += 5; break;
        case OP_RGN_POLYGON: {
            const int slot = p[0], mode = p[1], n = p[2];
            p = readPoints(p + 3, n, points);
            setRegion(slot, CreatePolygonRgn(points, n, mode));
            break;
        }
        case OP_RGN_COMBINE: {
            /* CombineRgn writes into an existing region, so an empty one is made first; with
               CMB_COPY only the first source is used and the second is passed as NULL. */
            HRGN result = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(result, regions[p[1]], p[3] == CMB_COPY ? NULL : regions[p[2]], p[3]);
            setRegion(p[0], result);
            p += 4;
            break;
        }
        case OP_RGN_OFFSET: OffsetRgn(regions[p[0]], p[1], p[2]); p += 3; break;
        case OP_FILL_RGN: {
            HBRUSH brush = CreateSolidBrush((COLORREF)p[1]);
            FillRgn(t->dc, regions[p[0]], brush);
            DeleteObject(brush);
            p += 2;
            break;
        }
        /* SelectClipRgn selects a copy of the region, so later changes to that slot do not change
           the clip. */
        case OP_CLIP: SelectClipRgn(t->dc, p[0] == NO_CLIP ? NULL : regions[p[0]]); p += 1; break;
        case OP_PATTERN: {
            Surface* s = &surfaces[p[0]];
            int x, y;
            for (y = 0; y < s->height; ++y)
                for (x = 0; x < s->width; ++x)
                    SetPixelV(s->dc, x, y, (COLORREF)gdiPatternPixel(p[1], x, y));
            p += 2;
            break;
        }
        case OP_BLT: BitBlt(t->dc, p[0], p[1], p[2], p[3], surfaces[p[4]].dc, p[5], p[6], (DWORD)p[7]); p += 8; break;
        case OP_STRETCH:
            StretchBlt(t->dc, p[0], p[1], p[2], p[3], surfaces[p[4]].dc, p[5], p[6], p[7], p[8], (DWORD)p[9]);
            p += 10;
            break;
        case OP_PATBLT: PatBlt(t->dc, p[0], p[1], p[2], p[3], (DWORD)p[4]); p += 5; break;
        case OP_DRAW_TEXT: {
            RECT r = {p[0], p[1], p[2], p[3]};
            DrawTextA(t->dc, gdiTexts[p[5]], -1, &r, (UINT)p[4]);
            p += 6;
            break;
        }
        default: fprintf(stderr, "unknown operation %d\n", op); return 0;
        }
    }
}

static int dump(const char* folder, const char* name)
{
    char path[1024];
    FILE* f;
    int x, y;
    const unsigned int* bits = (const unsigned int*)surfaces[0].bits;
    /* Makes sure all queued drawing has reached bits before they are read. */
    GdiFlush();
    snprintf(path, sizeof path, "%s/%s.ppm", folder, name);
    f = fopen(path, "wb");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path);
        return 0;
    }
    /* Binary PPM: a P6 header, then three bytes per pixel in red, green, blue order, row by row. */
    fprintf(f, "P6\n%d %d\n255\n", CANVAS_WIDTH, CANVAS_HEIGHT);
    for (y = 0; y < CANVAS_HEIGHT; ++y)
        for (x = 0; x < CANVAS_WIDTH; ++x) {
            const unsigned int v = bits[y * CANVAS_WIDTH + x]; /* 0x00RRGGBB in a DIB */
            fputc((v >> 16) & 0xFF, f);
            fputc((v >> 8) & 0xFF, f);
            fputc(v & 0xFF, f);
        }
    fclose(f);
    return 1;
}

int main(int argc, char** argv)
{
    size_t i;
    if (argc != 2) {
        fprintf(stderr, "usage: gdi_reference OUTPUT-FOLDER\n");
        return 2;
    }
    for (i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        /* && skips the dump when drawing failed; releaseAll runs either way before the next case. */
        const int ok = run(kCases[i].ops) && dump(argv[1], kCases[i].name);
        releaseAll();
        /* The first failing case stops the program with status 1. */
        if (!ok)
            return 1;
    }
    printf("%u cases drawn\n", (unsigned)(sizeof kCases / sizeof kCases[0]));
    return 0;
}
