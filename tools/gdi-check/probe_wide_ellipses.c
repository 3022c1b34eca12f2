/* Prints, for pens of width 2 and 3, the pixels the reference paints for
 * Ellipse(0, 0, W, H) with a blue brush, for every W and H from 1 to the
 * size given (40 by default), one line per box: "width W H P x,y ... B x,y
 * ...", the pen's pixels after P and the brush's after B. The first argument
 * is the pen style (0 solid, 6 inside frame). The material the wide-pen
 * ellipse rule was derived from, alongside probe_wide_lines.c; not part of
 * the check itself. Build and run as scripts/gdi-check.sh does the
 * reference:
 *
 *   x86_64-w64-mingw32-gcc -O1 -o probe.exe tools/gdi-check/probe_wide_ellipses.c -lgdi32
 *   WINEPREFIX=build/gdi-check/wine-prefix WINEDEBUG=-all wine64 probe.exe 0 40 > ellipses.txt
 *
 * Thin boxes (three or four pixels across and long) show brush spans well
 * outside the ellipse in the reference; our layer does not copy those.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#define SIZE 96
#define ORIGIN 16

int main(int argc, char** argv)
{
    BITMAPINFO info;
    void* bits;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap;
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ savedBrush;
    const int style = argc > 1 ? atoi(argv[1]) : PS_SOLID;
    const int largest = argc > 2 ? atoi(argv[2]) : 40;
    int w, width, height, x, y;

    if (largest < 1 || largest > SIZE - 2 * ORIGIN)
        return 2;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = SIZE;
    info.bmiHeader.biHeight = -SIZE;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    SelectObject(dc, bitmap);
    savedBrush = SelectObject(dc, blue);
    for (w = 2; w <= 3; ++w)
        for (width = 1; width <= largest; ++width)
            for (height = 1; height <= largest; ++height) {
                RECT all = {0, 0, SIZE, SIZE};
                const unsigned* px = (const unsigned*)bits;
                HPEN pen;
                HGDIOBJ old;
                FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
                pen = CreatePen(style, w, 0);
                old = SelectObject(dc, pen);
                Ellipse(dc, ORIGIN, ORIGIN, ORIGIN + width, ORIGIN + height);
                DeleteObject(SelectObject(dc, old));
                GdiFlush();
                printf("%d %d %d P", w, width, height);
                for (y = 0; y < SIZE; ++y)
                    for (x = 0; x < SIZE; ++x)
                        if ((px[y * SIZE + x] & 0xFFFFFF) == 0)
                            printf(" %d,%d", x - ORIGIN, y - ORIGIN);
                printf(" B");
                for (y = 0; y < SIZE; ++y)
                    for (x = 0; x < SIZE; ++x)
                        if ((px[y * SIZE + x] & 0xFFFFFF) == 0xFF)
                            printf(" %d,%d", x - ORIGIN, y - ORIGIN);
                printf("\n");
            }
    SelectObject(dc, savedBrush);
    DeleteObject(blue);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
