/* Prints, for pens of width 2 and 3, the pixels the reference paints for a
 * line from (0, 0) to every (dx, dy) with |dx|, |dy| <= 20 (lines shorter
 * than two pixels left out), one line per case: "width dx dy x,y x,y ...".
 * The material for deriving the wide-pen rule on slopes; not part of the
 * check itself. Build and run as scripts/gdi-check.sh does the reference:
 *
 *   x86_64-w64-mingw32-gcc -O1 -o probe.exe tools/gdi-check/probe_wide_lines.c -lgdi32
 *   WINEPREFIX=build/gdi-check/wine-prefix WINEDEBUG=-all wine64 probe.exe > wide.txt
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#define SIZE 64
#define ORIGIN 32

int main(void)
{
    BITMAPINFO info;
    void* bits;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap;
    int w, dx, dy, x, y;

    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = SIZE;
    info.bmiHeader.biHeight = -SIZE;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    SelectObject(dc, bitmap);
    for (w = 2; w <= 3; ++w)
        for (dx = -20; dx <= 20; ++dx)
            for (dy = -20; dy <= 20; ++dy) {
                RECT all = {0, 0, SIZE, SIZE};
                HPEN pen;
                HGDIOBJ old;
                const unsigned* px = (const unsigned*)bits;
                if (abs(dx) < 2 && abs(dy) < 2)
                    continue;
                FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
                pen = CreatePen(PS_SOLID, w, 0);
                old = SelectObject(dc, pen);
                MoveToEx(dc, ORIGIN, ORIGIN, NULL);
                LineTo(dc, ORIGIN + dx, ORIGIN + dy);
                DeleteObject(SelectObject(dc, old));
                GdiFlush();
                printf("%d %d %d", w, dx, dy);
                for (y = 0; y < SIZE; ++y)
                    for (x = 0; x < SIZE; ++x)
                        if ((px[y * SIZE + x] & 0xFFFFFF) == 0)
                            printf(" %d,%d", x - ORIGIN, y - ORIGIN);
                printf("\n");
            }
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
