/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Prints the screen's size and every visible top-level window of the
   session, one a line: its window style and extended style as the system
   keeps them (GetWindowLong), its frame and its client area on the screen,
   and its title in UTF-8. The checks of the Windows build read the frame of
   the program's message boxes from it:

     screen=1024,768
     style=0x96C80000 exstyle=0x00000101 frame=X,Y,W,H client=X,Y,W,H title=...
*/
#include <stdio.h>
#include <windows.h>

static BOOL CALLBACK PrintOneWindow(HWND window, LPARAM unused) {
    (void)unused;
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    wchar_t title[512];
    char utf8[2048];
    GetWindowTextW(window, title, 512);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, (int)sizeof utf8, NULL, NULL);
    RECT frame;
    RECT client;
    POINT origin = {0, 0};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    printf("style=0x%08lX exstyle=0x%08lX frame=%ld,%ld,%ld,%ld client=%ld,%ld,%ld,%ld title=%s\n",
           (unsigned long)GetWindowLongW(window, GWL_STYLE),
           (unsigned long)GetWindowLongW(window, GWL_EXSTYLE), frame.left, frame.top,
           frame.right - frame.left, frame.bottom - frame.top, origin.x, origin.y, client.right,
           client.bottom, utf8);
    return TRUE;
}

int main(void) {
    printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EnumWindows(PrintOneWindow, 0);
    return 0;
}
